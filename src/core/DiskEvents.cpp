#include "core/DiskEvents.h"

#include <QQmlEngine>

DiskEvents::DiskEvents(QObject* parent) : QObject(parent) {}

DiskEvents& DiskEvents::shared()
{
    static DiskEvents* instance = new DiskEvents(nullptr);
    return *instance;
}

DiskEvents* DiskEvents::create(QQmlEngine*, QJSEngine*)
{
    DiskEvents* events = &shared();
    QQmlEngine::setObjectOwnership(events, QQmlEngine::CppOwnership);
    return events;
}

void DiskEvents::post() { emit diskChanged(); }
