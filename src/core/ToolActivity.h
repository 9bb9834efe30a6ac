#pragma once

#include "core/Clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QQmlEngine;
class QJSEngine;

// What each tool is doing right now, under its tool key ("smartScan",
// "storage", …), for the sidebar and the smart scan's strip of other tools.
// A finished run shows its one-line summary for clearDelay() (6 s) and then
// returns to idle by itself, unless something newer was written for the key.
// The wait is measured against a Clock (the system's unless a test sets one).
//
// Main thread only.
class ToolActivity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // key -> {"kind": "idle"|"running"|"progress"|"finished", "fraction": number,
    // "summary": text}; an absent key is idle.
    Q_PROPERTY(QVariantMap states READ statesForQml NOTIFY statesChanged)
public:
    struct State {
        enum class Kind { progress, finished, idle, running };
        Kind kind = Kind::idle;
        double fraction = 0; // progress only, 0 to 1
        QString summary;     // finished only

        static State idle() { return {}; }
        static State running() { return {Kind::running, 0, {}}; }
        static State progress(double fraction) { return {Kind::progress, fraction, {}}; }
        static State finished(const QString& summary) { return {Kind::finished, 0, summary}; }

        // Same kind and equal payload.
        friend bool operator==(const State& a, const State& b);
    };

    // No default argument: Qt 6.4 builds a QML singleton with a public default
    // constructor when there is one, instead of asking create().
    explicit ToolActivity(QObject* parent);
    ~ToolActivity() override;

    static ToolActivity& shared();
    static ToolActivity* create(QQmlEngine*, QJSEngine*);

    // The state of `key`; idle when absent.
    State state(const QString& key) const;
    const QHash<QString, State>& states() const { return m_states; }

    // The run started with no fraction to show yet. Cancels a pending return to idle.
    Q_INVOKABLE void markRunning(const QString& key);
    // The run was stopped or has nothing to show. Cancels a pending return to idle.
    Q_INVOKABLE void markIdle(const QString& key);
    // The run ended with `summary`; the key returns to idle after clearDelay()
    // if it still shows a finished state then. Replaces an earlier pending return.
    Q_INVOKABLE void finish(const QString& key, const QString& summary);

    // Direct writes while a run goes on; they leave a pending return to idle alone.
    void writeState(const QString& key, const State& state);
    // Writes progress with `fraction` clamped into 0 to 1.
    Q_INVOKABLE void writeProgress(const QString& key, double fraction);

    // How long a finished summary stays; tests shorten it.
    std::chrono::milliseconds clearDelay() const { return m_clearDelay; }
    void setClearDelay(std::chrono::milliseconds delay) { m_clearDelay = delay; }
    // The clock the wait is measured against; it must outlive its use here
    // (null restores the system clock). Pending waits are measured anew.
    void setClock(Clock* clock);

    static QString kindName(State::Kind kind);

signals:
    void statesChanged();

private:
    void setState(const QString& key, const State& state);
    void cancelClear(const QString& key);
    // Returns to idle every key whose wait has ended, then arms the timer for
    // the next one.
    void clearDue();
    void armTimer();
    Clock::TimePoint now() const;
    QVariantMap statesForQml() const;

    QHash<QString, State> m_states;
    // When each finished key returns to idle.
    QHash<QString, Clock::TimePoint> m_clearAt;
    QTimer m_clearTimer;
    QPointer<Clock> m_clock;
    QMetaObject::Connection m_clockConnection;
    std::chrono::milliseconds m_clearDelay{6000};
};
