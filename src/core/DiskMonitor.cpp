#include "core/DiskMonitor.h"

#include "core/DiskEvents.h"
#include "platform/Volume.h"

#include <QGuiApplication>
#include <QJSEngine>

using namespace std::chrono_literals;

DiskMonitor::DiskMonitor(QObject* parent)
    : QObject(parent), m_stats(readVolumeStats()), m_settleDelays{500ms, 1000ms, 2000ms, 4000ms}
{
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
    static DiskMonitor* instance = new DiskMonitor(nullptr); // lives until the process ends
    return *instance;
}

DiskMonitor* DiskMonitor::create(QQmlEngine*, QJSEngine*)
{
    DiskMonitor* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

DiskStats DiskMonitor::readVolumeStats()
{
    const Volume::Info info = Volume::root();
    const qint64 total = info.total.value_or(0);
    if (!info.total || !info.available)
        return {total, total, 0};
    return {total, total - *info.available, *info.available};
}

void DiskMonitor::refresh()
{
    const DiskStats now = readVolumeStats();
    if (now == m_stats)
        return;
    m_stats = now;
    emit statsChanged();
}

void DiskMonitor::settle()
{
    refresh();
    m_settleStep = 0;
    if (m_settleDelays.isEmpty())
        m_settleTimer.stop();
    else
        m_settleTimer.start(m_settleDelays.first());
}

void DiskMonitor::settleStep()
{
    refresh();
    if (++m_settleStep < m_settleDelays.size())
        m_settleTimer.start(m_settleDelays.at(m_settleStep));
}
