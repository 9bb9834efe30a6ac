#pragma once

#include "core/Async.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <deque>
#include <memory>

class Defaults;
class QQmlEngine;
class QJSEngine;

// Keeps the tools' automatic scans of a launch from measuring the disk all at
// once (one turn, handed on in a fixed tool order), and holds each tool's
// latest totals under its tool key for the sidebar and the smart scan.
//
// A tool's automatic scan: beginAutoScan(key); on true run the scan, wait
// until it has ended, then finishTurn() exactly once. Scans the user starts
// never take the turn.
//
// Main thread only.
class ScanCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // key -> {"bytes": number, "items": number, "measuredAt": date}
    Q_PROPERTY(QVariantMap totals READ totalsForQml NOTIFY totalsChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
public:
    struct Total {
        qint64 bytes = 0;
        qint64 items = 0;
        QDateTime measuredAt;
        friend bool operator==(const Total&, const Total&) = default;
    };

    // The order in which queued tools get the turn; other keys rank after all.
    static const QStringList& toolPriority();
    static int rank(const QString& key);

    // `defaults` is read at every beginAutoScan(); it must outlive the
    // coordinator. The shared instance reads the shared store of that moment.
    explicit ScanCoordinator(Defaults& defaults, QObject* parent = nullptr);
    // Answers every automatic scan still waiting for the turn (or being handed
    // it) with false at once, so no waiting coroutine is left suspended.
    ~ScanCoordinator() override;

    static ScanCoordinator& shared();
    static ScanCoordinator* create(QQmlEngine*, QJSEngine*);

    // --- totals ------------------------------------------------------------
    const QHash<QString, Total>& totals() const { return m_totals; }
    std::optional<Total> total(const QString& key) const;
    // Replaces the key's total.
    void setTotal(const QString& key, const Total& total);

    // --- the turn ------------------------------------------------------------
    // True: the automatic scan of `key` may run now and the caller holds the
    // turn. False: do not scan, no turn is held. False at once when the setting
    // backgroundScanOnLaunch is off or the key already had its automatic scan
    // in this process; otherwise waits for the turn. A caller whose `cancel`
    // was set while it waited still gets its turn in order, gives it on at once
    // and gets false.
    QCoro::Task<bool> beginAutoScan(QString key, CancelToken cancel = {});
    // Returns true when the caller holds the turn; false when the coordinator
    // was destroyed while the caller waited (it must not be touched then).
    // Only beginAutoScan() calls it.
    QCoro::Task<bool> waitForTurn(QString key);
    // Gives the turn up: the waiting tool of the best rank (the earliest queued
    // among equals) gets it, resumed from the event loop; nothing when the turn
    // is free.
    void finishTurn();

    // A tool's automatic scan from start to end. `isBusy`: a run under way
    // or a result in hand, so there is nothing to start; `start`: starts the
    // run; `isRunning`: the run has not ended yet.
    struct AutoScan {
        std::function<bool()> isBusy;
        std::function<void()> start;
        std::function<bool()> isRunning;
        std::chrono::milliseconds cap{std::chrono::seconds(900)};
        std::chrono::milliseconds pollInterval{250};
    };
    // Waits for the turn of `key` (beginAutoScan); with it, unless `owner` is
    // gone or the tool is busy by then (the user started a run meanwhile),
    // starts the run and holds the turn while it runs: at most `cap`, looking
    // every `pollInterval`, until `cancel` is set or `owner` goes. The turn is
    // always given back. The functions are called only while `owner` lives.
    QCoro::Task<> runAutoScan(QString key, CancelToken cancel, QPointer<QObject> owner, AutoScan scan);

    // The setting backgroundScanOnLaunch, read now; on when absent or not a Boolean.
    bool isBackgroundScanOnLaunchEnabled() const;

    bool isBusy() const { return m_busy; }
    // Keys queued for the turn, in order of arrival.
    QStringList waitingKeys() const;
    const QSet<QString>& completedAutoScans() const { return m_completedAutoScans; }

signals:
    void totalsChanged();
    void busyChanged();

private:
    // One waiting coroutine: resumed exactly once, with or without the turn.
    struct Turn {
        std::coroutine_handle<> handle;
        bool granted = false;
        bool resumed = false;
        void resume(bool withTurn);
    };
    struct Waiter {
        QString key;
        std::shared_ptr<Turn> turn;
    };
    class TurnAwaiter;

    void setBusy(bool busy);
    QVariantMap totalsForQml() const;

    ScanCoordinator() = default;
    Defaults& defaults() const;

    Defaults* m_defaults = nullptr; // nullptr: Defaults::shared()
    QHash<QString, Total> m_totals;
    bool m_busy = false;
    std::deque<Waiter> m_waiting;
    // Waiters handed the turn whose resumption is queued on the event loop.
    QList<std::shared_ptr<Turn>> m_handingOver;
    QSet<QString> m_completedAutoScans;
};
