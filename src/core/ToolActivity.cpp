/*
 * Keeps each tool key's activity state in one hash and publishes it to QML as a map. Running, idle
 * and progress writes replace a key's state; finish also records a deadline in m_clearAt, and a
 * single-shot timer is armed for the earliest deadline. When the timer fires, or the clock reports
 * a jump, clearDue returns each due key to idle if it still shows finished. setState drops a key's
 * pending deadline, while writeState leaves it in place.
 */
#include "core/ToolActivity.h"

#include <QQmlEngine>
#include <QTimer>

// Only the payload that belongs to the kind counts: two progress states compare fractions, two
// finished states compare summaries, and two running or two idle states are equal whatever else
// they hold.
bool operator==(const ToolActivity::State& a, const ToolActivity::State& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ToolActivity::State::Kind::progress:
        return a.fraction == b.fraction;
    case ToolActivity::State::Kind::finished:
        return a.summary == b.summary;
    default:
        return true;
    }
}

ToolActivity::ToolActivity(QObject* parent) : QObject(parent)
{
    m_clearTimer.setSingleShot(true);
    connect(&m_clearTimer, &QTimer::timeout, this, &ToolActivity::clearDue);
    // Selects the system clock, connects its jump signal and runs clearDue, which with no deadline
    // yet just stops the timer.
    setClock(nullptr);
}

ToolActivity::~ToolActivity() = default;

ToolActivity& ToolActivity::shared()
{
    static ToolActivity* instance = new ToolActivity(nullptr);
    return *instance;
}

ToolActivity* ToolActivity::create(QQmlEngine*, QJSEngine*)
{
    ToolActivity* activity = &shared();
    // The shared instance is never deleted, so QML must not take it over.
    QQmlEngine::setObjectOwnership(activity, QQmlEngine::CppOwnership);
    return activity;
}

ToolActivity::State ToolActivity::state(const QString& key) const { return m_states.value(key); }

void ToolActivity::markRunning(const QString& key) { setState(key, State::running()); }

void ToolActivity::markIdle(const QString& key) { setState(key, State::idle()); }

void ToolActivity::finish(const QString& key, const QString& summary)
{
    writeState(key, State::finished(summary));
    m_clearAt.insert(key, now() + m_clearDelay);
    armTimer();
}

void ToolActivity::setClock(Clock* clock)
{
    disconnect(m_clockConnection);
    m_clock = clock ? clock : &Clock::system();
    m_clockConnection = connect(m_clock, &Clock::jumped, this, &ToolActivity::clearDue);
    clearDue();
}

Clock::TimePoint ToolActivity::now() const { return m_clock ? m_clock->now() : Clock::system().now(); }

void ToolActivity::clearDue()
{
    const Clock::TimePoint time = now();
    QStringList due;
    // Due keys are collected first because removing from the hash while iterating over it would
    // break the iteration.
    for (auto it = m_clearAt.cbegin(); it != m_clearAt.cend(); ++it) {
        if (it.value() <= time)
            due << it.key();
    }
    for (const QString& key : std::as_const(due)) {
        m_clearAt.remove(key);
        // writeProgress after finish leaves the deadline in place; this check keeps such a newer
        // progress state from being reset.
        if (state(key).kind == State::Kind::finished)
            writeState(key, State::idle());
    }
    armTimer();
}

void ToolActivity::armTimer()
{
    if (m_clearAt.isEmpty()) {
        m_clearTimer.stop();
        return;
    }
    Clock::TimePoint next = Clock::TimePoint::max();
    for (const Clock::TimePoint& at : std::as_const(m_clearAt))
        next = std::min(next, at);
    // Rounded up so the timer never fires early: 2.3 ms left waits 3 ms, and a deadline already
    // past waits 0 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now());
    m_clearTimer.start(std::max(left, std::chrono::milliseconds(0)));
}

void ToolActivity::writeState(const QString& key, const State& state)
{
    m_states.insert(key, state);
    emit statesChanged();
}

void ToolActivity::writeProgress(const QString& key, double fraction)
{
    // 0 or less (and a fraction that is not a number) gives 0, above 1 gives 1.
    writeState(key, State::progress(fraction > 1 ? 1.0 : fraction > 0 ? fraction : 0.0));
}

void ToolActivity::setState(const QString& key, const State& state)
{
    cancelClear(key);
    writeState(key, state);
}

void ToolActivity::cancelClear(const QString& key)
{
    if (m_clearAt.remove(key))
        armTimer();
}

QString ToolActivity::kindName(State::Kind kind)
{
    switch (kind) {
    case State::Kind::progress:
        return QStringLiteral("progress");
    case State::Kind::finished:
        return QStringLiteral("finished");
    case State::Kind::running:
        return QStringLiteral("running");
    case State::Kind::idle:
        break;
    }
    return QStringLiteral("idle");
}

QVariantMap ToolActivity::statesForQml() const
{
    QVariantMap map;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        map.insert(it.key(), QVariantMap{{QStringLiteral("kind"), kindName(it->kind)},
                                         {QStringLiteral("fraction"), it->fraction},
                                         {QStringLiteral("summary"), it->summary}});
    }
    return map;
}
