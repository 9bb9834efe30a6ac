// The System Data pane's runs: the analysis, the launch turn, the removal and
// the re-check. Each runs its work on a worker and applies the outcome on the
// main thread, reaching the model through a guarded pointer (the pane may be
// gone when the worker returns).
#include "tools/systemdata/SystemDataPaneModel.h"

#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "tools/systemdata/SystemDataEngine.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QtConcurrent>

// Each call builds a fresh engine inside the worker, so no engine is shared between runs or
// threads.
SystemDataPaneModel::Analysis SystemDataPaneModel::engineAnalysis()
{
    return [](const CancelToken& cancel, const ProgressSink& progress) {
        SystemDataEngine engine;
        return engine.analyze(cancel, progress);
    };
}

SystemDataPaneModel::Mover SystemDataPaneModel::trashMover()
{
    // Junk scope: the guard refuses the user's personal folders as it does
    // for every finding of a scan, not only what a file picker would refuse.
    return [](const QList<ScannerEngine::PickedFile>& files, const ScannerEngine::ProgressSink& progress,
              const CancelToken& cancel) {
        // A fresh engine per call, as for the analysis.
        ScannerEngine engine;
        return engine.trashFileResults(files, progress, cancel, DeletionGuard::Scope::makeJunk());
    };
}

// --- analysis ------------------------------------------------------------------------------

void SystemDataPaneModel::startAnalysis()
{
    if (m_isScanning)
        return;
    // Progress is reset and announced before scanning starts, so the bar never shows the previous
    // run's fraction.
    m_scanProgress = 0;
    m_scanLabel.clear();
    emit scanProgressChanged();
    setScanning(true);
    m_rows->clearSelection();
    m_rows->setExpandedNames({});
    // Dropping the result brings back the empty rows, while m_lastFigures keeps the header's
    // words.
    setResult(std::nullopt);
    activity().markRunning(QLatin1String(toolKey));
    // Reports and results carrying an older run number fail isCurrent and are ignored.
    const quint64 run = m_scanRun.advance();
    // A new token is needed because stopAnalysis may have cancelled the previous one.
    m_scanCancel = CancelToken();
    [[maybe_unused]] auto task = runAnalysis(run, m_scanCancel);
}

void SystemDataPaneModel::stopAnalysis()
{
    if (!m_isScanning)
        return;
    m_scanCancel.cancel();
    // Advancing the run number makes this run's late reports and its result stale, and the result
    // stays cleared, so the empty state returns.
    m_scanRun.advance();
    setScanning(false);
    activity().markIdle(QLatin1String(toolKey));
}

void SystemDataPaneModel::applyProgress(quint64 run, const QString& message, double fraction)
{
    // Both checks are needed: the run number catches replaced runs, and m_isScanning catches
    // reports that arrive after applyResult has ended scanning.
    if (!m_scanRun.isCurrent(run) || !m_isScanning)
        return;
    m_scanProgress = fraction;
    m_scanLabel = message;
    emit scanProgressChanged();
    activity().writeProgress(QLatin1String(toolKey), fraction);
}

QCoro::Task<> SystemDataPaneModel::runAnalysis(quint64 run, CancelToken cancel)
{
    QPointer<SystemDataPaneModel> self(this);
    // The sink is called on the worker; it only posts each report to the main thread, capturing
    // the guarded pointer instead of this.
    const ProgressSink sink = [self, run](const QString& message, double fraction) {
        postTo(QCoreApplication::instance(), [self, run, message, fraction] {
            if (self)
                self->applyProgress(run, message, fraction);
        });
    };
    // The worker gets a copy of the analysis, so a later setAnalysis cannot change a run that is
    // already going.
    const Analysis analysis = m_analysis;
    QFuture<QList<SystemDataItem>> job = QtConcurrent::run([analysis, cancel, sink] { return analysis(cancel, sink); });
    QList<SystemDataItem> items = co_await job;
    // Behind the reports the worker posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    // The pane was destroyed while the worker ran, so there is nothing to apply.
    if (!self)
        co_return;
    // A stopped or restarted run still returns its findings; they are dropped and reported through
    // runDropped.
    if (!self->m_scanRun.isCurrent(run) || !self->m_isScanning) {
        emit self->runDropped();
        co_return;
    }
    self->applyResult(std::move(items), SystemData::availableCapacity());
    // Files may have changed during the scan, so the fresh result is checked against the disk at
    // once.
    self->recheckFindings();
}

void SystemDataPaneModel::applyResult(QList<SystemDataItem> items, qint64 freeBytes)
{
    // The summary is computed before the items are moved into the result.
    const QString summary = SystemData::formattedTotal(items);
    // A new analysis finds whatever is back on the disk by itself.
    if (!m_removedItems.isEmpty()) {
        m_removedItems.clear();
        emit removedChanged();
    }
    // Largest opens the rows as this value selects for a fresh analysis, whereas the re-check
    // keeps the rows' current openness.
    setResult(SystemDataResult{std::move(items), freeBytes}, SystemDataRows::Opening::Largest);
    activity().finish(QLatin1String(toolKey), summary);
    recordTotals();
    // Scanning ends last, after the result and totals are in place, so the content switch sees a
    // result.
    setScanning(false);
}

QCoro::Task<> SystemDataPaneModel::waitForTurnAndAnalyse(CancelToken cancel)
{
    ScanCoordinator& turns = coordinator(); // outlives the pane
    // The callbacks are, in order: whether scanning is under way or a result already exists, how
    // to start an analysis, and whether scanning is still running; followed by the cap and the
    // poll interval. This object is passed as the context.
    co_await turns.runAutoScan(QLatin1String(toolKey), std::move(cancel), this,
                               {[this] { return m_isScanning || hasResult(); }, [this] { startAnalysis(); },
                                [this] { return m_isScanning; }, m_autoScanCap, m_pollInterval});
}

// --- removal ---------------------------------------------------------------------------------

QCoro::Task<> SystemDataPaneModel::moveSelectionToTrash(QList<SystemDataItem> items, CancelToken cancel)
{
    QPointer<SystemDataPaneModel> self(this);
    // Each removal gets a run number, so its progress reports are checked against the current
    // removal.
    const quint64 run = m_removalRun.advance();
    QList<ScannerEngine::PickedFile> files;
    files.reserve(items.size());
    for (const SystemDataItem& item : std::as_const(items))
        files.append({item.path, item.name, item.size});
    // Reports are dropped when the pane is gone, the removal is stale, or the removal has already
    // ended.
    const ScannerEngine::ProgressSink sink = [self, run](const ScannerEngine::DeletionProgress& progress) {
        postTo(QCoreApplication::instance(), [self, run, progress] {
            if (!self || !self->m_removalRun.isCurrent(run) || !self->m_isDeleting)
                return;
            self->m_deleteProgress = progress;
            emit self->deleteProgressChanged();
        });
    };
    // The worker gets a copy of the mover, as with the analysis.
    const Mover mover = m_mover;
    QFuture<QList<ScannerEngine::PickedResult>> job =
        QtConcurrent::run([mover, files, sink, cancel] { return mover(files, sink, cancel); });
    const QList<ScannerEngine::PickedResult> finished = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;
    // A stopped removal still returns its finished entries, and these are applied the same way as
    // a complete run.
    self->applyRemoval(items, finished);
}

void SystemDataPaneModel::applyRemoval(const QList<SystemDataItem>& items,
                                       const QList<ScannerEngine::PickedResult>& finished)
{
    QSet<QString> movedPaths;
    qint64 notMoved = 0;
    // Moved entries are keyed by their url, which is matched below against each finding's path;
    // every other entry counts as not moved.
    for (const ScannerEngine::PickedResult& entry : finished) {
        if (entry.moved)
            movedPaths.insert(entry.url);
        else
            ++notMoved;
    }
    QList<SystemDataItem> moved;
    QSet<QUuid> movedIds;
    qint64 bytes = 0;
    for (const SystemDataItem& item : items) {
        // One move per path: a second finding of the same path did not move.
        if (!movedPaths.remove(item.path))
            continue;
        moved.append(item);
        movedIds.insert(item.id);
        bytes += item.size;
    }
    // The moved findings leave the result and their rows; the rest stays as
    // it is shown.
    if (m_result) {
        // Moved findings leave the result by id, and free space is measured again after the move.
        m_result->items.removeIf([&movedIds](const SystemDataItem& item) { return movedIds.contains(item.id); });
        m_result->freeBytesAtMeasurement = SystemData::availableCapacity();
    }
    m_rows->removeItems(moved);
    // Advancing the result version voids any re-check whose worker is still looking at the items
    // from before the move.
    if (m_result)
        resultEdited();
    m_removedItems += moved;
    emit removedChanged();
    // For example, 3 moved findings of 1 MB each and 1 entry not moved give Removal{3, 3 MB, 1}.
    m_lastRemoval = Removal{moved.size(), bytes, notMoved};
    emit removalChanged();
    m_isDeleting = false;
    m_deleteProgress.reset();
    emit deletingChanged();
    emit deleteProgressChanged();
    recordTotals();
    // The posted disk change reaches recheckFindings through the constructor's connection, and it
    // runs against the result that was just edited.
    DiskEvents::shared().post();
}

// --- re-check ----------------------------------------------------------------------------------

bool SystemDataPaneModel::inPlace(const SystemDataItem& item)
{
    // A finding that is not a file-system item is always counted as present.
    return !item.isFile || SystemDataEngine::stillPresent(item);
}

SystemDataPaneModel::Recheck SystemDataPaneModel::evaluate(const QList<SystemDataItem>& items,
                                                           const QList<SystemDataItem>& removed)
{
    Recheck outcome;
    // Free space is measured on the worker, together with the checks.
    outcome.freeBytes = SystemData::availableCapacity();
    for (const SystemDataItem& item : items) {
        if (inPlace(item))
            outcome.present.append(item);
        else
            outcome.gone.append(item);
    }
    for (const SystemDataItem& item : removed) {
        // Only file items can come back from the removed list.
        if (item.isFile && SystemDataEngine::stillPresent(item))
            outcome.back.append(item);
    }
    return outcome;
}

void SystemDataPaneModel::recheckFindings()
{
    // Nothing is checked without a result; runRecheck relies on this, because it reads m_result
    // without a check.
    if (!m_result)
        return;
    // Requests made during a run collapse into one pending flag, so any number of them cause a
    // single follow-up re-check.
    if (m_recheckRunning) {
        m_recheckPending = true;
        return;
    }
    [[maybe_unused]] auto task = runRecheck();
}

QCoro::Task<> SystemDataPaneModel::runRecheck()
{
    QPointer<SystemDataPaneModel> self(this);
    m_recheckRunning = true;
    m_recheckPending = false;
    // The version and copies of both lists are taken now, so the worker never touches the model's
    // lists.
    const quint64 version = m_resultVersion;
    const QList<SystemDataItem> items = m_result->items;
    const QList<SystemDataItem> removed = m_removedItems;
    QFuture<Recheck> job = QtConcurrent::run([items, removed] { return evaluate(items, removed); });
    Recheck outcome = co_await job;
    if (!self)
        co_return;
    self->m_recheckRunning = false;
    // A result replaced meanwhile (analysis, removal) is newer than what the
    // worker looked at.
    if (self->m_result && version == self->m_resultVersion) {
        const bool changed = !outcome.back.isEmpty() || !outcome.gone.isEmpty();
        if (changed) {
            QSet<QUuid> backIds;
            for (const SystemDataItem& item : std::as_const(outcome.back))
                backIds.insert(item.id);
            // Findings back from the Trash are appended after those still in place.
            outcome.present += outcome.back;
            self->m_removedItems.removeIf([&backIds](const SystemDataItem& item) { return backIds.contains(item.id); });
            // What another tool moved away (a clean, a put-back undone) comes
            // back with its file, as this pane's own removals do.
            self->m_removedItems += outcome.gone;
            emit self->removedChanged();
        }
        if (changed) {
            // The default Keep opening leaves the user's expanded groups as they are.
            self->setResult(SystemDataResult{std::move(outcome.present), outcome.freeBytes});
            self->recordTotals();
        }
    }
    emit self->recheckFinished();
    // A request that came in during this run starts a new re-check against the current result.
    if (self->m_recheckPending)
        self->recheckFindings();
}
