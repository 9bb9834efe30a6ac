#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Tells, once, that `window` has put on screen a frame made after `window`
// was given: from then on, work the first frame does not need may run without
// holding it back. The window may swap frames on its render thread; `drawn`
// changes on the main thread, a turn of its event loop later.
//
//   FirstFrame { window: root.Window.window; onDrawnChanged: if (drawn) MorvaneApp.launch() }
//
// Main thread only.
class FirstFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // A frame has been put on screen since `window` was set; never false again.
    Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)

public:
    explicit FirstFrame(QObject* parent = nullptr);
    ~FirstFrame() override;

    QQuickWindow* window() const { return m_window; }
    // Watches `window` (the first one given; later ones are ignored, and so is
    // any once drawn is true).
    void setWindow(QQuickWindow* window);
    bool drawn() const { return m_drawn; }

signals:
    void windowChanged();
    void drawnChanged();

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_swapped;
    bool m_drawn = false;
};
