/*
 * Keeps the size and free space of the volume holding volumePath() current and announces changes
 * through statsChanged. Each reading from Volume::of becomes DiskStats via statsOf and goes
 * through publish, which drops readings equal to the stored ones. A repeating timer, the
 * application turning active, and the settle sequence begun by each DiskEvents notification all
 * call refresh.
 */
#include "core/DiskMonitor.h"

#include "core/DiskEvents.h"
#include "platform/Places.h"
#include "platform/PlatformWords.h"
#include "platform/Volume.h"

#include <QGuiApplication>
#include <QJSEngine>

using namespace std::chrono_literals;

namespace {

// An unknown total gives zeros; a known total with unknown available space counts all of it as
// used, e.g. total 100 gives {100, 100, 0}.
DiskStats statsOf(const Volume::Info& info)
{
    const qint64 total = info.total.value_or(0);
    if (!info.total || !info.available)
        return {total, total, 0};
    return {total, total - *info.available, *info.available};
}

} // namespace

DiskMonitor::DiskMonitor(QObject* parent)
    : QObject(parent), m_settleDelays{500ms, 1000ms, 2000ms, 4000ms}
{
    const Volume::Info volume = Volume::of(volumePath());
    m_stats = statsOf(volume);
    m_volumeName = nameOf(volume);
    connect(&DiskEvents::shared(), &DiskEvents::diskChanged, this, &DiskMonitor::settle);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
    }
    // Precise, so that no re-read comes before its delay is over.
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_settleTimer, &QTimer::timeout, this, &DiskMonitor::settleStep);

    connect(&m_timer, &QTimer::timeout, this, &DiskMonitor::refresh);
    m_timer.start(5s);
}

DiskMonitor::~DiskMonitor() = default;

DiskMonitor& DiskMonitor::shared()
{
    // Built with new and never deleted, so no static destructor runs for it.
    static DiskMonitor* instance = new DiskMonitor(nullptr); // lives until the process ends
    return *instance;
}

DiskMonitor* DiskMonitor::create(QQmlEngine*, QJSEngine*)
{
    DiskMonitor* instance = &shared();
    // Marks the shared object as C++-owned so the QML engine never deletes it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString DiskMonitor::volumePath()
{
    return Places::selected() == Places::Table::Linux ? Places::home() : QStringLiteral("/");
}

DiskStats DiskMonitor::readVolumeStats() { return statsOf(Volume::of(volumePath())); }

QString DiskMonitor::nameOf(const Volume::Info& volume)
{
    if (!volume.name.isEmpty())
        return volume.name;
    if (volume.root.isEmpty() || volume.root == QLatin1String("/"))
        return PlatformWords::bootVolumeFallbackName();
    return PlatformWords::homeVolumeFallbackName();
}

void DiskMonitor::refresh()
{
    const Volume::Info volume = Volume::of(volumePath());
    publish(statsOf(volume), nameOf(volume));
}

void DiskMonitor::adopt(const DiskStats& stats) { publish(stats, m_volumeName); }

void DiskMonitor::publish(const DiskStats& stats, const QString& volumeName)
{
    // Compares the whole struct and the name, so a refresh that changes nothing emits no signal.
    if (stats == m_stats && volumeName == m_volumeName)
        return;
    m_stats = stats;
    m_volumeName = volumeName;
    emit statsChanged();
}

void DiskMonitor::settle()
{
    refresh();
    m_settleStep = 0;
    // An empty delay list stops any running sequence, leaving only the immediate re-read.
    if (m_settleDelays.isEmpty())
        m_settleTimer.stop();
    else
        m_settleTimer.start(m_settleDelays.first());
}

void DiskMonitor::settleStep()
{
    refresh();
    // With delays of 500, 1000, 2000 and 4000 ms, re-reads land 0.5, 1.5, 3.5 and 7.5 s after
    // settle(); the step then reaches 4, and no timer starts.
    if (++m_settleStep < m_settleDelays.size())
        m_settleTimer.start(m_settleDelays.at(m_settleStep));
}
