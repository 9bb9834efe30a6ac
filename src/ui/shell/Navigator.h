#pragma once

#include "ui/components/Sections.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The main window's only navigation state: the tool that is shown. Every
// launch starts on the Smart Scan; the section is never stored. Writers: the
// sidebar rows, and the window answering a pane that asks for another tool
// (panes never write it themselves). Readers:
// the detail area, the sidebar's highlight, panes that react when they are
// chosen.
//
// Main thread only.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Sections::Section section READ section WRITE setSection NOTIFY sectionChanged)

public:
    // No default argument: QML (Qt 6.4) makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit Navigator(QObject* parent);

    // The application's one navigator, made on first use.
    static Navigator& shared();
    // The QML singleton: shared(), owned by C++.
    static Navigator* create(QQmlEngine*, QJSEngine*);

    Sections::Section section() const { return m_section; }
    // Shows `section`; a value outside the seven is ignored.
    void setSection(Sections::Section section);
    // The same for QML and callers holding a plain number.
    Q_INVOKABLE void select(int section);
    // Shows the tool of a tool key ("largeFiles"); any other text is ignored.
    Q_INVOKABLE void openTool(const QString& toolKey);

signals:
    void sectionChanged();

private:
    Sections::Section m_section = Sections::SmartScan;
};
