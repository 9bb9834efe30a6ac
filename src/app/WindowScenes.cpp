/*
 * Creates the application's windows from QML with the engine passed in, each on first need, and
 * keeps them in QPointers. A QPointer turns null when its window is destroyed, so the next call
 * makes that window again. loadMain() and open() both go through make(), and the destructor
 * deletes whichever windows still exist.
 */
#include "app/WindowScenes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

WindowScenes::WindowScenes(QQmlEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

WindowScenes::~WindowScenes()
{
    // data() is null for a window never made or already destroyed, and deleting null does nothing.
    delete m_settings.data();
    delete m_main.data();
}

QUrl WindowScenes::mainUrl() { return QUrl(QStringLiteral("qrc:/Morvane/ui/shell/MainWindow.qml")); }

QUrl WindowScenes::settingsUrl() { return QUrl(QStringLiteral("qrc:/Morvane/ui/settings/SettingsWindow.qml")); }

QQuickWindow* WindowScenes::make(const QUrl& url)
{
    QQmlComponent component(&m_engine, url);
    QObject* object = component.create();
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        qWarning().noquote() << "Could not make the window" << url.toString() << component.errorString();
        // create() may fail and return null, or build an object that is not a window; either way
        // it is discarded.
        delete object;
        return nullptr;
    }
    // C++ ownership keeps the QML garbage collector from deleting a window that this object holds
    // and deletes.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

bool WindowScenes::loadMain()
{
    // An existing main window is shown again, not made twice.
    if (!m_main)
        m_main = make(mainUrl());
    if (!m_main)
        return false;
    m_main->show();
    return true;
}

void WindowScenes::open(const QString& id)
{
    QQuickWindow* window = nullptr;
    if (id == QLatin1String("main")) {
        if (!m_main)
            m_main = make(mainUrl());
        window = m_main;
    } else if (id == QLatin1String("settings")) {
        if (!m_settings)
            m_settings = make(settingsUrl());
        window = m_settings;
    }
    if (!window)
        return;
    // show() alone does not restore a minimized window; showNormal() does.
    if (window->windowStates() & Qt::WindowMinimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}
