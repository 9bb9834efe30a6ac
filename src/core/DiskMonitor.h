#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

// Capacity, used and free bytes of the start-up volume.
struct DiskStats {
    Q_GADGET
    QML_VALUE_TYPE(diskStats)
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes)
    Q_PROPERTY(qint64 usedBytes MEMBER usedBytes)
    Q_PROPERTY(qint64 freeBytes MEMBER freeBytes)
public:
    qint64 totalBytes = 0;
    qint64 usedBytes = 0; // total minus available; the total when the available capacity is unknown
    qint64 freeBytes = 0; // available capacity; 0 when unknown
    friend bool operator==(const DiskStats&, const DiskStats&) = default;
};

// Keeps the figures of the start-up volume current: re-reads them every
// refresh interval (5 s), when the application becomes active, and several
// times after DiskEvents::diskChanged while the file system catches up with a
// removal (at once, then after each of the settle delays, taken one after
// another: 0.5, 1.5, 3.5 and 7.5 s after the notification; a new notification
// starts the sequence again). Publishes `stats` only when a figure changed.
//
// Main thread only.
class DiskMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(DiskStats stats READ stats NOTIFY statsChanged)

public:
    using Delays = QList<std::chrono::milliseconds>;

    // Reads the volume at once and starts the refresh timer.
    // No default argument: QML (Qt 6.4) makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit DiskMonitor(QObject* parent);
    ~DiskMonitor() override;

    // The application's one monitor, made on first use.
    static DiskMonitor& shared();
    // The QML singleton: shared(), owned by C++.
    static DiskMonitor* create(QQmlEngine*, QJSEngine*);

    // The figures of the volume that holds "/": zeros when it cannot be read;
    // used = total and free = 0 when only the available capacity is missing.
    static DiskStats readVolumeStats();

    DiskStats stats() const { return m_stats; }

    // Re-reads the volume now; publishes only a change.
    Q_INVOKABLE void refresh();
    // Re-reads now, then after each settle delay in turn; restarts a running
    // sequence.
    void settle();
    // True while a settle sequence has re-reads left.
    bool isSettling() const { return m_settleTimer.isActive(); }

    // Durations that tests shorten.
    void setSettleDelays(Delays delays) { m_settleDelays = std::move(delays); }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

signals:
    void statsChanged();

private:
    void settleStep();

    DiskStats m_stats;
    QTimer m_timer;
    QTimer m_settleTimer;
    Delays m_settleDelays;
    qsizetype m_settleStep = 0;
};
