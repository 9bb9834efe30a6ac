#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// Opens one of the application's windows by its id ("main", "settings"). The
// application installs the function that knows its windows; until then an
// open() does nothing (and says nothing). The settings gear of the sidebar,
// and later the menu bar, call it.
//
// Main thread only. QML: the `WindowOpener` singleton, WindowOpener.open("settings").
class WindowOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using Handler = std::function<void(const QString& id)>;

    explicit WindowOpener(QObject* parent);

    static WindowOpener& shared();
    static WindowOpener* create(QQmlEngine*, QJSEngine*);

    // Replaces the opening function; an empty one makes open() do nothing.
    static void setHandler(Handler handler);
    static bool hasHandler();

    // Opens the window `id` through the installed function.
    Q_INVOKABLE static void open(const QString& id);
};
