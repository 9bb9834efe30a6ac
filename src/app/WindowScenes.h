#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QQmlEngine;
#include <QQuickWindow>

// The application's two windows: "main", loaded at start, and "settings",
// made the first time it is opened and kept (closing only hides it).
// open() brings the window of an id forward, making it when needed; it is the
// application's window-opening action.
//
// Main thread only.
class WindowScenes : public QObject {
    Q_OBJECT
public:
    explicit WindowScenes(QQmlEngine& engine, QObject* parent = nullptr);
    ~WindowScenes() override;

    static QUrl mainUrl();
    static QUrl settingsUrl();

    // Makes and shows the main window; false (with the QML errors logged)
    // when it could not be made.
    bool loadMain();
    QQuickWindow* mainWindow() const { return m_main; }

    // "main" or "settings": made when missing, shown, raised and focused.
    // Other ids do nothing.
    void open(const QString& id);

private:
    QQuickWindow* make(const QUrl& url);

    QQmlEngine& m_engine;
    QPointer<QQuickWindow> m_main;
    QPointer<QQuickWindow> m_settings;
};
