#pragma once

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <memory>

// Loads QML offscreen for a test: a component from source text (which may
// `import Morvane`) or from a qrc URL, placed in a window of the given size.
// load() fails the test (returns nullptr) when the component has errors; any
// QML warning fails the run through the shared test main.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    QQmlEngine& engine() { return *m_engine; }

    // Creates the component from QML text, with initial properties, as the
    // content of a window of `size`; shows the window and waits until it is
    // exposed. Returns the root item (owned by the harness).
    QQuickItem* loadSource(const QByteArray& qml, const QVariantMap& properties = {}, QSize size = {800, 600});
    QQuickItem* loadUrl(const QUrl& url, const QVariantMap& properties = {}, QSize size = {800, 600});

    QQuickWindow* window() const { return m_window.get(); }
    QQuickItem* root() const { return m_root; }

    // Renders the window; the image is what a user would see.
    QImage grab();
    // Saves grab() as <build>/test-artifacts/<name>.png; returns the path.
    QString savePng(const QString& name);

    // The first item below the root (visual children included, so the
    // delegates of views) whose objectName is `name`.
    QQuickItem* find(const QString& name) const;

private:
    QQuickItem* finish(QObject* created, QSize size);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
};
