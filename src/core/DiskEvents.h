#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The in-process "disk changed" notification: every part of the application
// that removes or moves files calls post() once afterwards, and the monitors
// of the disk and the Trash (and any other observer) connect to diskChanged().
// Delivery is synchronous, on the poster's thread (the main thread).
class DiskEvents : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // No default argument: Qt 6.4 builds a QML singleton with a public default
    // constructor when there is one, instead of asking create().
    explicit DiskEvents(QObject* parent);

    // The application's one instance, made on first use on the main thread.
    static DiskEvents& shared();
    static DiskEvents* create(QQmlEngine*, QJSEngine*);

    // Announces that files were just removed or moved.
    Q_INVOKABLE void post();

signals:
    void diskChanged();
};
