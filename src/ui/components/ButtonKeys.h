#pragma once

#include <QObject>

// A focused button takes Return and Enter as it takes Space: pressed while
// the key is down, clicked when it comes up. A button whose own key handler
// takes Return keeps it. A focused button also keeps Return from any
// shortcut, so a window's or dialog's default button (DefaultButtonShortcut)
// takes Return only while no button has the focus, and Return never presses
// another button than the one whose ring shows.
//
// install() puts one filter on the application (later calls do nothing);
// main() and the shared test main call it before any window is made.
class ButtonKeys : public QObject {
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool m_resending = false;
};
