/*
 * Drives the Storage pane: measuring the disk's composition and turning the last composition and
 * the disk monitor's reading into what QML binds to. The constructor chains signals so that a new
 * disk reading, state, progress or composition re-raises the properties built from it.
 * startMeasuring gives runMeasurement a run number from m_run and a fresh CancelToken; the engine
 * runs on a QtConcurrent worker and the coroutine resumes on the main thread. Stop or a newer
 * start advances the number, so late reports and results change nothing. launch runs
 * waitForTurnAndMeasure once, measuring only after the coordinator grants the tool a turn.
 */
#include "tools/storage/StoragePaneModel.h"

#include "tools/storage/Saturating.h"

#include "core/DiskMonitor.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Texts.h"
#include "platform/Workspace.h"
#include "tools/storage/DiskCompositionEngine.h"
#include "ui/components/DonutChart.h"
#include "ui/components/Fonts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTimer>

#include <algorithm>
#include <limits>

namespace {


StoragePaneModel::Services sharedServices()
{
    // The factory makes a fresh engine for each measurement, so runs share no engine state.
    return {ToolActivity::shared(), ScanCoordinator::shared(), PermissionsManager::shared(), DiskMonitor::shared(),
            [] { return std::make_shared<DiskCompositionEngine>(); }};
}

} // namespace

StoragePaneModel::StoragePaneModel(QObject* parent) : StoragePaneModel(sharedServices(), parent) {}

StoragePaneModel::StoragePaneModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(&m_services.diskMonitor, &DiskMonitor::statsChanged, this, &StoragePaneModel::headerChanged);
    connect(&m_services.diskMonitor, &DiskMonitor::statsChanged, this, &StoragePaneModel::usageChanged);
    // A new composition also refreshes the usage strip, whose figures are empty until a
    // composition exists.
    connect(this, &StoragePaneModel::compositionChanged, this, &StoragePaneModel::usageChanged);
    connect(&m_services.permissions, &PermissionsManager::hasFullDiskAccessChanged, this,
            &StoragePaneModel::emptyMessageChanged);
    connect(this, &StoragePaneModel::stateChanged, this, &StoragePaneModel::headerChanged);
    connect(this, &StoragePaneModel::progressChanged, this, &StoragePaneModel::headerChanged);
    connect(this, &StoragePaneModel::compositionChanged, this, &StoragePaneModel::highlightChanged);
    // The "measured … ago" text changes with time alone; the clock, started after the first
    // completed run, re-raises headerChanged every 30 seconds.
    m_clock.setInterval(std::chrono::seconds(30));
    connect(&m_clock, &QTimer::timeout, this, &StoragePaneModel::headerChanged);
}

StoragePaneModel::~StoragePaneModel()
{
    // m_alive ends the launch task's wait at the coordinator; the run token stops a worker still
    // walking.
    m_alive.cancel();
    if (m_token)
        m_token->cancel();
}

StoragePaneModel::State StoragePaneModel::state() const
{
    // Keeping the old composition while measuring is what makes Remeasuring: the previous ring
    // stays on screen.
    if (m_isMeasuring)
        return m_composition ? Remeasuring : Measuring;
    return m_composition ? Measured : Empty;
}

QList<DiskComposition::Bucket> StoragePaneModel::foldedBuckets() const
{
    // Slices, legend rows, the centre label and reveal all go through this one call, so they agree
    // on bucket ids; without a composition it is empty.
    return m_composition ? m_composition->folded(minFraction) : QList<DiskComposition::Bucket>{};
}

std::optional<DiskComposition::Bucket> StoragePaneModel::foldedBucket(const QString& id) const
{
    for (const DiskComposition::Bucket& b : foldedBuckets()) {
        if (b.id == id)
            return b;
    }
    return std::nullopt;
}

QString StoragePaneModel::headerLine() const
{
    // While measuring, the header shows the engine's current step instead of free space.
    if (m_isMeasuring)
        return QStringLiteral("Measuring ") + m_measureLabel + QChar(0x2026);
    const DiskStats stats = m_services.diskMonitor.stats();
    QString line = Texts::byteCount(stats.freeBytes) + QStringLiteral(" free of ") + Texts::byteCount(stats.totalBytes);
    if (m_composition)
        line += QStringLiteral(" \u00B7 measured ")
                + Texts::relativeDate(m_composition->measuredAt, Texts::RelativeStyle::Abbreviated);
    return line;
}

QString StoragePaneModel::buttonTitle() const
{
    if (m_isMeasuring)
        return QStringLiteral("Stop");
    return m_composition ? QStringLiteral("Re-measure") : QStringLiteral("Measure");
}

QString StoragePaneModel::measuringText() const { return QStringLiteral("Measuring ") + m_measureLabel; }

QString StoragePaneModel::emptyMessage() const
{
    if (m_services.permissions.hasFullDiskAccess())
        return QStringLiteral("Nothing measured yet. Walking your folders takes about a minute and reads sizes only.");
    return QStringLiteral("Nothing measured yet. Measuring reads Documents, Desktop and Downloads, which macOS "
                          "guards separately, so Morvane waits for you to ask. It reads sizes only.");
}

QVariantList StoragePaneModel::slices() const
{
    QVariantList out;
    for (const DiskComposition::Bucket& b : foldedBuckets())
        out.append(DonutSlice{b.id, b.label, b.bytes, b.color}.toMap());
    return out;
}

QVariantList StoragePaneModel::legendRows() const
{
    if (!m_composition)
        return {};
    const QList<DiskComposition::Bucket> folded = foldedBuckets();
    // Every row's share divides by one base built from the used bytes and the folded buckets.
    const double base = double(DiskComposition::shareBase(m_composition->usedBytes, folded));
    QVariantList out;
    for (const DiskComposition::Bucket& b : folded) {
        QStringList shown;
        for (const QString& path : b.paths)
            shown.append(Texts::tildePath(path));
        out.append(QVariantMap{{QStringLiteral("id"), b.id},
                               {QStringLiteral("slice"), DonutSlice{b.id, b.label, b.bytes, b.color}.toMap()},
                               {QStringLiteral("share"), double(b.bytes) / base},
                               {QStringLiteral("subtitle"), shown.join(QStringLiteral(", "))},
                               {QStringLiteral("canReveal"), !b.path.isEmpty()}});
    }
    return out;
}

QString StoragePaneModel::centerTitle() const
{
    return m_composition ? Texts::byteCount(m_composition->usedBytes) : QString();
}

QString StoragePaneModel::centerSubtitle() const
{
    if (!m_highlighted.isEmpty()) {
        // A highlighted id that is no longer among the folded buckets, as after a new composition,
        // falls back to "in use".
        if (const auto b = foldedBucket(m_highlighted))
            return b->label;
    }
    return QStringLiteral("in use");
}

void StoragePaneModel::setHighlighted(const QString& id)
{
    if (m_highlighted == id)
        return;
    m_highlighted = id;
    emit highlightChanged();
}

double StoragePaneModel::usedFraction() const
{
    if (!m_composition)
        return 0;
    const DiskStats disk = m_services.diskMonitor.stats();
    // Negative readings count as 0 and the whole as at least 1, so the fraction stays within 0 to
    // 1; used 300 GB and free 200 GB give 0.6.
    const qint64 used = std::max<qint64>(disk.usedBytes, 0);
    const qint64 whole = std::max<qint64>(Saturating::add(used, std::max<qint64>(disk.freeBytes, 0)), 1);
    return double(used) / double(whole);
}

QString StoragePaneModel::usageText() const
{
    if (!m_composition)
        return {};
    const DiskStats disk = m_services.diskMonitor.stats();
    // The total is used plus free, as in usedFraction, not the monitor's totalBytes that the
    // header shows.
    return Texts::byteCount(disk.freeBytes) + QStringLiteral(" free of ")
           + Texts::byteCount(Saturating::add(disk.usedBytes, disk.freeBytes));
}

QString StoragePaneModel::leftOutNote() const
{
    if (!m_composition || m_composition->leftOut.isEmpty())
        return {};
    return Texts::leftOut(m_composition->leftOut) + QLatin1Char('.');
}

QFont StoragePaneModel::sectionFont()
{
    QFont font = Fonts::text(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

void StoragePaneModel::appear() { m_services.diskMonitor.refresh(); }

void StoragePaneModel::mainAction()
{
    if (m_isMeasuring)
        stopMeasuring();
    else
        requestMeasure();
}

void StoragePaneModel::requestMeasure()
{
    PermissionsManager& permissions = m_services.permissions;
    // The recorded access is refreshed from a new probe before requestAccess decides.
    permissions.setHasFullDiskAccess(PermissionsManager::probeFullDiskAccess());
    QPointer<StoragePaneModel> self(this);
    // The callback can come after the model is gone; the QPointer makes it do nothing then.
    permissions.requestAccess([self] {
        if (self)
            self->startMeasuring();
    });
}

void StoragePaneModel::startMeasuring()
{
    // Cancelling stops the previous walk; advancing the run makes its late reports and result
    // no-ops even before that walk notices.
    if (m_token)
        m_token->cancel();
    const quint64 run = m_run.advance();
    const CancelToken token;
    m_token = token;
    m_measureProgress = 0;
    // Progress is reset and announced before the state flips, so the bar never opens on the
    // previous run's fraction.
    emit progressChanged();
    setMeasuring(true);
    m_services.activity.markRunning(toolKey());
    // The coroutine is started and not awaited; it carries on by itself after its first
    // suspension.
    runMeasurement(run, token);
}

QCoro::Task<> StoragePaneModel::runMeasurement(quint64 run, CancelToken token)
{
    QPointer<StoragePaneModel> self(this);
    const std::shared_ptr<DiskCompositionEngine> engine = m_services.engineFactory();
    // Called on the worker; each report is posted to the model rather than applied there, and is
    // dropped if the model is gone.
    DiskCompositionEngine::Progress progress = [self, run](const QString& label, double fraction) {
        postTo(self.data(), [self, run, label, fraction] {
            if (self)
                self->applyProgress(run, label, fraction);
        });
    };
    QFuture<DiskComposition> job
        = QtConcurrent::run([engine, token, progress] { return engine->measure(token, progress); });
    const DiskComposition result = co_await job;
    // Behind every report the engine posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    // Without this hop, a report still queued could land after the result is applied and overwrite
    // the label and progress.
    co_await behind;
    if (self)
        emit self->workerReturned();
    // self is tested first, so m_run is never read on a destroyed model.
    if (!self || !m_run.isCurrent(run) || token.isCancelled())
        co_return; // stopped or replaced: the result is dropped
    m_composition = result;
    // The measurement's reading of the disk becomes everyone's, so that the
    // header, the card and the sidebar show the figures the ring was made of.
    m_services.diskMonitor.adopt(
        {Saturating::add(result.usedBytes, result.freeBytes), result.usedBytes, result.freeBytes});
    m_clock.start();
    emit compositionChanged();
    // The composition is set before the state flips, so the state goes straight to Measured.
    setMeasuring(false);
    m_services.activity.finish(toolKey(), finishedSummary());
}

void StoragePaneModel::applyProgress(quint64 run, const QString& label, double fraction)
{
    if (!m_run.isCurrent(run))
        return; // a report of a stopped or replaced run
    m_measureProgress = fraction;
    m_measureLabel = label;
    emit progressChanged();
    m_services.activity.writeProgress(toolKey(), fraction);
}

void StoragePaneModel::stopMeasuring()
{
    if (m_token) {
        m_token->cancel();
        m_token.reset();
    }
    // Advancing even without a token keeps the stopped run's result and late reports from
    // applying.
    m_run.advance();
    setMeasuring(false);
    m_services.activity.markIdle(toolKey());
}

void StoragePaneModel::setMeasuring(bool measuring)
{
    if (m_isMeasuring == measuring)
        return;
    m_isMeasuring = measuring;
    emit stateChanged();
}

void StoragePaneModel::hover(const QString& id, bool inside) { setHighlighted(inside ? id : QString()); }

bool StoragePaneModel::canReveal(const QString& id) const
{
    const auto b = foldedBucket(id);
    // Buckets with an empty path, and unknown ids, cannot be revealed.
    return b && !b->path.isEmpty();
}

void StoragePaneModel::reveal(const QString& id)
{
    const auto b = foldedBucket(id);
    if (b && !b->path.isEmpty())
        Workspace::reveal(b->path);
}

void StoragePaneModel::launch()
{
    if (m_launched)
        return;
    // The flag is set at once, so repeated calls never start a second launch task.
    m_launched = true;
    waitForTurnAndMeasure();
}

QCoro::Task<> StoragePaneModel::waitForTurnAndMeasure()
{
    QPointer<StoragePaneModel> self(this);
    m_launchRunning = true;
    // Clears m_launchRunning and emits launchFinished; it may run after the model is gone, hence
    // the QPointer check.
    const auto finished = [self] {
        if (!self)
            return;
        self->m_launchRunning = false;
        emit self->launchFinished();
    };
    if (m_isMeasuring || m_composition) {
        finished();
        co_return;
    }
    PermissionsManager& permissions = m_services.permissions;
    permissions.setHasFullDiskAccess(PermissionsManager::probeFullDiskAccess());
    // Without full disk access, no measurement starts at launch; the user has to press Measure.
    if (!permissions.hasFullDiskAccess()) {
        finished();
        co_return;
    }
    ScanCoordinator& coordinator = m_services.coordinator; // outlives the pane
    const CancelToken alive = m_alive;
    QCoro::Task<bool> asking = coordinator.beginAutoScan(toolKey(), alive);
    const bool turn = co_await asking;
    // No turn was granted, so none is handed back.
    if (!turn) {
        finished();
        co_return;
    }
    // Once a turn is granted it is always handed back, even when the model is gone.
    if (!self || alive.isCancelled()) {
        coordinator.finishTurn();
        co_return;
    }
    if (m_isMeasuring || m_composition) {
        // The user measured while this waited.
        coordinator.finishTurn();
        finished();
        co_return;
    }
    startMeasuring();
    // Polls every m_pollInterval (250 ms by default) while measuring, for at most m_turnCap (900
    // 000 ms); reaching the cap hands the turn back without stopping the measurement.
    const QDeadlineTimer deadline(m_turnCap);
    while (self && m_isMeasuring && !deadline.hasExpired()) {
        QCoro::Task<> nap = QCoro::sleepFor(m_pollInterval);
        co_await nap;
        // Cancelled by the destructor: the loop ends and the turn is handed back.
        if (alive.isCancelled())
            break;
    }
    coordinator.finishTurn();
    finished();
}
