#pragma once

#include <QObject>

// A focused button takes Return and Enter as it takes Space: it is pressed
// while the key is down and clicked when it comes up. It also keeps Return
// from a window's or dialog's default button (DefaultButtonShortcut), which
// takes Return only while no button has the focus; so Return never presses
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
};
