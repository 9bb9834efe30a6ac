#pragma once

#include "platform/Volume.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

// Capacity, used and free bytes of the volume that holds the home folder.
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

// Keeps the figures of the disk the application cleans current: the volume
// that holds the home folder (on macOS the start-up volume, "/"). Every view
// of that disk (the sidebar's card, the Storage pane, System Data) reads this
// one monitor, so that all show one reading. It re-reads them every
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
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY statsChanged)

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

    // The folder whose volume is read: the home folder on the Linux places
    // table, "/" on the macOS one.
    static QString volumePath();
    // The figures of that volume: zeros when it cannot be read; used = total
    // and free = 0 when only the available capacity is missing.
    static DiskStats readVolumeStats();
    // Its name: the file system's label, else the platform's name for the
    // volume mounted at "/" ("Computer"), else for a volume of its own ("Home").
    static QString nameOf(const Volume::Info& volume);

    DiskStats stats() const { return m_stats; }
    QString volumeName() const { return m_volumeName; }

    // Re-reads the volume now; publishes only a change.
    Q_INVOKABLE void refresh();
    // Takes figures read by readVolumeStats() elsewhere (a measurement of the
    // disk) as the current reading, so that the measurement and every view of
    // the disk show the same figures; publishes only a change.
    void adopt(const DiskStats& stats);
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
    void publish(const DiskStats& stats, const QString& volumeName);

    DiskStats m_stats;
    QString m_volumeName;
    QTimer m_timer;
    QTimer m_settleTimer;
    Delays m_settleDelays;
    qsizetype m_settleStep = 0;
};
