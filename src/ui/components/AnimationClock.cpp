/*
 * The one shared clock, handed to QML by create(), runs its timer only while the subscriber set is
 * non-empty. subscribe and unsubscribe keep that set and call updateTimer, which starts or stops
 * the timer and emits tickingChanged only on a real change. Each timeout stores now() before
 * emitting tick(), so every reader of time() during that tick gets the same value.
 */
#include "ui/components/AnimationClock.h"

#include "platform/Motion.h"

#include <QDateTime>
#include <QJSEngine>

namespace {
// Seconds from the Unix epoch to 1 January 2001, 00:00:00 UTC.
constexpr double kReferenceDate = 978307200.0;
} // namespace

AnimationClock::AnimationClock(QObject* parent) : QObject(parent), m_reduceMotion(Motion::reduceMotion())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &AnimationClock::onTimer);
}

AnimationClock& AnimationClock::shared()
{
    // Never deleted and without a parent, so it lives for the whole process and QML and C++ share
    // this one object.
    static AnimationClock* clock = new AnimationClock(nullptr);
    return *clock;
}

AnimationClock* AnimationClock::create(QQmlEngine*, QJSEngine*)
{
    AnimationClock* clock = &shared();
    // CppOwnership keeps a QML engine from deleting the shared clock.
    QJSEngine::setObjectOwnership(clock, QJSEngine::CppOwnership);
    return clock;
}

// Example: 978307200000 ms since the epoch gives 978307200.0 minus kReferenceDate, which is 0.
double AnimationClock::wallTime() { return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kReferenceDate; }

double AnimationClock::now() const { return m_source ? m_source() : wallTime(); }

double AnimationClock::time() const { return isTicking() ? m_tickTime : now(); }

void AnimationClock::setTimeSource(std::function<double()> source)
{
    m_source = std::move(source);
    m_tickTime = now();
}

void AnimationClock::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void AnimationClock::subscribe(QObject* subscriber)
{
    if (!subscriber || m_subscribers.contains(subscriber))
        return;
    m_subscribers.insert(subscriber);
    // A subscriber destroyed without unsubscribing still leaves the set, so no dead pointer keeps
    // the timer running.
    connect(subscriber, &QObject::destroyed, this, [this, subscriber] { unsubscribe(subscriber); });
    updateTimer();
}

void AnimationClock::unsubscribe(QObject* subscriber)
{
    if (!m_subscribers.remove(subscriber))
        return;
    disconnect(subscriber, &QObject::destroyed, this, nullptr);
    updateTimer();
}

void AnimationClock::onTimer()
{
    m_tickTime = now();
    emit tick();
}

void AnimationClock::updateTimer()
{
    const bool wanted = !m_subscribers.isEmpty();
    if (wanted == m_timer.isActive())
        return;
    if (wanted) {
        // Seeds time() with a current value for the first 34 ms before any timeout.
        m_tickTime = now();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit tickingChanged();
}
