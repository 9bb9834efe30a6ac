#include "ui/shell/FirstFrame.h"

FirstFrame::FirstFrame(QObject* parent) : QObject(parent) {}

FirstFrame::~FirstFrame() { disconnect(m_swapped); }

void FirstFrame::setWindow(QQuickWindow* window)
{
    if (m_window || m_drawn || !window)
        return;
    m_window = window;
    emit windowChanged();
    // Queued: the swap may be signalled on the render thread.
    m_swapped = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_drawn)
                return;
            disconnect(m_swapped);
            m_drawn = true;
            emit drawnChanged();
        },
        Qt::QueuedConnection);
    // Nothing in the scene may have asked for a frame yet.
    window->update();
}
