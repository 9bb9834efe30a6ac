/*
 * The single-shot timer runs only while active; its timeout sets shown, and deactivation stops it
 * and clears shown at once.
 */
#include "ui/components/AppearanceDelay.h"

#include <algorithm>

AppearanceDelay::AppearanceDelay(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDelay);
    connect(&m_timer, &QTimer::timeout, this, [this] { setShown(true); });
}

void AppearanceDelay::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_timer.start();
    } else {
        m_timer.stop();
        setShown(false);
    }
    emit activeChanged();
}

void AppearanceDelay::setDelay(int ms)
{
    // A negative delay becomes 0; the timer still fires from the event loop, not inside setActive.
    ms = std::max(0, ms);
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit delayChanged();
}

void AppearanceDelay::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}
