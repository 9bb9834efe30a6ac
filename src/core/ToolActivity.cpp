#include "core/ToolActivity.h"

#include <QQmlEngine>
#include <QTimer>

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

ToolActivity::ToolActivity(QObject* parent) : QObject(parent) {}

ToolActivity::~ToolActivity() = default;

ToolActivity& ToolActivity::shared()
{
    static ToolActivity* instance = new ToolActivity(nullptr);
    return *instance;
}

ToolActivity* ToolActivity::create(QQmlEngine*, QJSEngine*)
{
    ToolActivity* activity = &shared();
    QQmlEngine::setObjectOwnership(activity, QQmlEngine::CppOwnership);
    return activity;
}

ToolActivity::State ToolActivity::state(const QString& key) const { return m_states.value(key); }

void ToolActivity::markRunning(const QString& key) { setState(key, State::running()); }

void ToolActivity::markIdle(const QString& key) { setState(key, State::idle()); }

void ToolActivity::finish(const QString& key, const QString& summary)
{
    writeState(key, State::finished(summary));
    cancelClear(key);
    // The timer is a child of this object, so it goes away with it (the clear
    // holds the activity only weakly).
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key, timer] {
        if (m_clearTimers.value(key) != timer)
            return; // superseded meanwhile
        if (state(key).kind == State::Kind::finished)
            writeState(key, State::idle());
    });
    m_clearTimers.insert(key, timer);
    timer->start(m_clearDelay);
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
    if (QTimer* timer = m_clearTimers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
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
