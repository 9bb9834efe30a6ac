/*
 * Holds the scan, selection and clean state that the interface binds to. beginScan() resets that
 * state, advances a run number and starts the engine on a pool thread. Progress and each finished
 * category are posted back to the main thread tagged with that run, so values from a stopped or
 * replaced scan are dropped. finishScan() then installs the whole list and picks the selection.
 * The selection is a set of item ids read in place by the results model, and every edit ends in
 * selectionEdited(). A 100 ms timer samples the engine's running byte count while a scan runs.
 */
#include "core/AppState.h"

#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ScanResultsModel.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/Defaults.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString kTool = QString::fromLatin1(AppState::toolKey);
// When set by setShared(), shared() returns it instead of the lazily made instance.
AppState* g_override = nullptr;

qint64 itemCount(const QList<CleanCategory>& categories)
{
    qint64 n = 0;
    for (const CleanCategory& c : categories)
        n += c.items.size();
    return n;
}

qint64 totalSize(const QList<CleanCategory>& categories)
{
    qint64 sum = 0;
    for (const CleanCategory& c : categories)
        sum += c.totalSize();
    return sum;
}

// The guard's refusal of each item that may never be removed. Any thread.
QHash<QUuid, QString> refusalsOf(const SmartScanEngine& engine, const QList<CleanCategory>& categories)
{
    QHash<QUuid, QString> refusals;
    for (const CleanCategory& c : categories) {
        for (const JunkItem& item : c.items) {
            if (std::optional<QString> reason = engine.refusalReason(item))
                refusals.insert(item.id, *reason);
        }
    }
    return refusals;
}

} // namespace

AppState::AppState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_results(new ScanResultsModel(m_selectedItems, m_expandedCategories, m_lockedItems, this)),
      m_walkSampler(new QTimer(this))
{
    m_walkSampler->setInterval(std::chrono::milliseconds(100));
    connect(m_walkSampler, &QTimer::timeout, this, &AppState::sampleWalk);
    connect(&m_services.diskEvents, &DiskEvents::diskChanged, this, &AppState::diskChanged);
}

AppState::~AppState()
{
    // Cancelling first lets the workers stop early, so the waits below are short.
    if (m_scanTask)
        m_scanTask->cancel();
    if (m_cleanTask)
        m_cleanTask->cancel();
    // The workers post to this object; they must be done before it goes.
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
}

AppState& AppState::shared()
{
    if (g_override)
        return *g_override;
    // Made once on first use and never deleted.
    static AppState* instance = [] {
        auto* state = new AppState(Services{nullptr, ToolActivity::shared(), ScanCoordinator::shared(),
                                            ScanHistory::shared(), DiskEvents::shared(), &makeScannerEngine});
        state->setTrashMonitor(&TrashMonitor::shared());
        return state;
    }();
    return *instance;
}

void AppState::setShared(AppState* state) { g_override = state; }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    AppState* state = &shared();
    // QML must never delete the shared state, which outlives every engine.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

const QList<CleanCategory>& AppState::scanResults() const { return m_results->categories(); }

// --- scan ---------------------------------------------------------------------------

void AppState::startSmartScan() { beginScan(false); }

void AppState::beginScan(bool afterUndo)
{
    if (!canStartScan())
        return;
    // After an undo, the choices are kept so finishScan() restores the user's selection instead of
    // the defaults.
    if (!afterUndo)
        m_scanChoices.reset();
    if (m_scanTask)
        m_scanTask->cancel();
    // Advancing the run makes every value still in flight from the previous scan fail isCurrent()
    // and be ignored.
    const quint64 run = m_scanRun.advance();
    setScanState(ScanState::scanning(0, QStringLiteral("Starting scan")));
    m_results->clear();
    m_expandedCategories.clear();
    m_results->expansionUpdated();
    emit expandedCategoriesChanged();
    setSelectedItems({});
    clearItemNotes();
    resultsChanged();
    setTotalSpaceFreeable(0);
    setScanActivity({});
    setLastClean(std::nullopt);
    setNotRemovedCount(0);
    // After an undo the put-back problems stay on show.
    if (!afterUndo)
        setPutBackProblems({});
    setScanStopped(false);
    m_pruneAfterScan = false; // this scan measures afresh
    m_services.activity.markRunning(kTool);

    const CancelToken token;
    m_scanTask = token;
    runSmartScan(run, token);
}

QCoro::Task<> AppState::runSmartScan(quint64 run, CancelToken token)
{
    QPointer<AppState> self(this);
    // Each scan gets its own engine; m_scanEngine keeps it for sampleWalk() until endScanJob()
    // drops it.
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    m_scanEngine = engine;
    setWalkBytes(0);
    m_walkSampler->start();
    // Called on the worker; each value crosses to the main thread on its own,
    // a category with the guard's verdict on its items.
    const SmartScanEngine* judge = engine.get(); // alive while the job runs
    // The run travels with each update, so applyScanUpdate() can drop one from an older scan.
    ScannerEngine::UpdateSink onUpdate = [this, run](const ScannerEngine::ScanUpdate& update) {
        postTo(this, [this, run, update] { applyScanUpdate(run, update); });
    };
    ScannerEngine::CategorySink onCategory = [this, run, judge](const CleanCategory& category) {
        // The refusals are worked out on the worker, so the main thread only copies them in.
        const QHash<QUuid, QString> refusals = refusalsOf(*judge, {category});
        postTo(this, [this, run, category, refusals] { appendScannedCategory(run, category, refusals); });
    };
    // The job holds its own shared_ptr, so the engine stays alive even after m_scanEngine is
    // reset.
    QFuture<ScanOutcome> job = QtConcurrent::run([engine, token, onUpdate, onCategory] {
        ScanOutcome outcome;
        outcome.categories = engine->scanAll(token, onUpdate, onCategory);
        outcome.refusals = refusalsOf(*engine, outcome.categories);
        return outcome;
    });
    // Tracked, so the destructor waits for this job before the object goes.
    track(QFuture<void>(job));
    const ScanOutcome found = co_await job;
    // Behind every value the engine posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    // self turns null if the object was destroyed during either wait; the run and the token catch
    // a scan that was stopped or replaced.
    if (!self || !m_scanRun.isCurrent(run) || token.isCancelled())
        co_return; // stopped or replaced: the list is dropped
    finishScan(found);
}

void AppState::applyScanUpdate(quint64 run, const ScannerEngine::ScanUpdate& update)
{
    if (!m_scanRun.isCurrent(run))
        return;
    // Read the walk again with every report, so an item just reported is not
    // also counted by the walk that measured it.
    sampleWalk();
    setScanState(ScanState::scanning(update.fraction, update.categoryName));
    m_services.activity.writeProgress(kTool, update.fraction);
    setScanActivity({update.categoryName, update.currentPath, update.partialItems, update.partialBytes,
                     update.completedCategories, update.totalCategories});
}

void AppState::appendScannedCategory(quint64 run, const CleanCategory& category,
                                     const QHash<QUuid, QString>& refusals)
{
    if (!m_scanRun.isCurrent(run))
        return;
    // Notes and refusals are recorded before the model shows the category.
    noteScannedItems({category}, refusals);
    m_results->append(category);
    resultsChanged();
    recomputeTotal();
    // Comparing sizes before and after is enough, since this loop only inserts.
    const qsizetype before = m_selectedItems.size();
    for (const JunkItem& item : category.items) {
        if (selectedOnArrival(category.type, item))
            m_selectedItems.insert(item.id);
    }
    if (m_selectedItems.size() != before)
        selectionEdited();
}

bool AppState::selectedOnArrival(CategoryType type, const JunkItem& item) const
{
    if (!preselectable(item))
        return false;
    // With no saved choices, only items in categories of the safe level are preselected.
    const bool byDefault = Category::safety(type) == SafetyLevel::safe;
    if (!m_scanChoices)
        return byDefault;
    const auto category = m_scanChoices->constFind(type);
    if (category == m_scanChoices->cend())
        return byDefault;
    // An item present in the saved choices keeps its old state. A new item is selected only if the
    // category's default selects it and the user had selected some item there: with {p1: on, p2:
    // off}, a new p3 in a safe category is selected; with both off, it is not.
    if (const auto chosen = category->constFind(item.path); chosen != category->cend())
        return *chosen;
    // New to a category the user left wholly unselected: it stays so.
    const bool anyChosen = std::any_of(category->cbegin(), category->cend(), [](bool on) { return on; });
    return byDefault && anyChosen;
}

AppState::Choices AppState::currentChoices() const
{
    Choices choices;
    for (const CleanCategory& c : scanResults()) {
        // operator[] records even a category with no items, which later counts as one where
        // nothing was chosen.
        QHash<QString, bool>& chosen = choices[c.type];
        for (const JunkItem& item : c.items)
            chosen.insert(item.path, m_selectedItems.contains(item.id));
    }
    return choices;
}

void AppState::finishScan(const ScanOutcome& outcome)
{
    const QList<CleanCategory>& categories = outcome.categories;
    // Runs first, so the sampled walk bytes read 0 before the final total is set.
    endScanJob();
    noteScannedItems(categories, outcome.refusals);
    m_results->setCategories(categories);
    resultsChanged();
    setTotalSpaceFreeable(totalSize(categories));
    if (m_scanChoices) {
        // The scan of a Restore: the choices the user had, not the defaults.
        QSet<QUuid> selection;
        for (const CleanCategory& c : categories) {
            for (const JunkItem& item : c.items) {
                if (selectedOnArrival(c.type, item))
                    selection.insert(item.id);
            }
        }
        // The choices serve only this scan; the next ordinary scan uses the defaults.
        m_scanChoices.reset();
        setNotRemovedCount(0);
        setSelectedItems(std::move(selection));
    } else {
        selectDefaults();
    }
    setScanState(ScanState::done());
    m_services.activity.finish(kTool, Texts::byteCount(m_totalSpaceFreeable));
    recordTotals();
    m_services.history.recordScan(categories);
    // The flag is cleared before diskChanged() runs, which happens once, after the new results are
    // in place.
    if (m_pruneAfterScan) {
        m_pruneAfterScan = false;
        diskChanged();
    }
}

void AppState::endScanJob()
{
    m_walkSampler->stop();
    m_scanEngine.reset();
    setWalkBytes(0);
}

void AppState::sampleWalk()
{
    // Does nothing when no scan is running.
    if (m_scanEngine)
        setWalkBytes(m_scanEngine->runningBytes());
}

void AppState::stopScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
        // Reset, so neither a later stop nor the destructor cancels it again.
        m_scanTask.reset();
    }
    // Drops anything the stopped scan still posts, including its finish.
    m_scanRun.advance();
    m_scanChoices.reset();
    endScanJob();
    m_services.activity.markIdle(kTool);
    recomputeTotal();
    // The sidebar shows what the pane shows: the partial total, or none.
    recordTotals();
    setScanStopped(true);
    // Partial results stay on show as done; with none, the state returns to idle.
    setScanState(scanResults().isEmpty() ? ScanState::idle() : ScanState::done());
}

QCoro::Task<> AppState::autoScanOnLaunch(CancelToken cancel)
{
    // Passes the coordinator three callbacks: whether a scan runs or results exist, how to start
    // one, and whether a scan is running.
    ScanCoordinator& coordinator = m_services.coordinator; // outlives this state
    co_await coordinator.runAutoScan(
        kTool, std::move(cancel), this,
        {[this] { return m_scanState.kind == Scanning || !scanResults().isEmpty(); }, [this] { startSmartScan(); },
         [this] { return m_scanState.kind == Scanning; }, m_autoScanCap, m_pollInterval});
}

// --- selection ---------------------------------------------------------------------

void AppState::selectDefaults()
{
    QSet<QUuid> selection;
    for (const CleanCategory& c : scanResults()) {
        // Categories of any other safety level start unselected, as do items preselectable()
        // refuses.
        if (Category::safety(c.type) != SafetyLevel::safe)
            continue;
        for (const JunkItem& item : c.items) {
            if (preselectable(item))
                selection.insert(item.id);
        }
    }
    setNotRemovedCount(0);
    setSelectedItems(std::move(selection));
}

void AppState::toggleCategory(const CleanCategory& category, bool select)
{
    setNotRemovedCount(0);
    const qsizetype before = m_selectedItems.size();
    for (const JunkItem& item : category.items) {
        // Locked items are never added, but deselecting removes them too.
        if (select && !isLocked(item.id))
            m_selectedItems.insert(item.id);
        else if (!select)
            m_selectedItems.remove(item.id);
    }
    // Within one category a size change is the only change there can be.
    if (m_selectedItems.size() != before)
        selectionEdited();
}

void AppState::toggleCategoryAt(int row, bool select)
{
    // Rows outside the current results are ignored.
    if (row >= 0 && row < scanResults().size())
        toggleCategory(scanResults().at(row), select);
}

void AppState::toggleExpanded(CategoryType type)
{
    // remove() returns false when the type was absent, which turns the removal into an insert, so
    // one call flips the state.
    if (!m_expandedCategories.remove(type))
        m_expandedCategories.insert(type);
    m_results->expansionUpdated();
    emit expandedCategoriesChanged();
}

void AppState::toggleExpanded(int type)
{
    // Checks the range before the cast, so an out-of-range number from QML changes nothing.
    if (type >= 0 && type < Category::count)
        toggleExpanded(CategoryType(type));
}

void AppState::toggleItem(const JunkItem& item)
{
    setNotRemovedCount(0);
    // A selected item is removed; an unselected one is added unless locked. selectionEdited()
    // fires even when a locked item leaves nothing changed.
    if (!m_selectedItems.remove(item.id) && !isLocked(item.id))
        m_selectedItems.insert(item.id);
    selectionEdited();
}

void AppState::toggleItemById(const QString& itemId)
{
    // A malformed id gives a null QUuid and is ignored.
    const QUuid id = QUuid::fromString(itemId);
    if (id.isNull())
        return;
    // toggleItem() reads only the id, so the rest of the item stays empty.
    JunkItem item;
    item.id = id;
    toggleItem(item);
}

bool AppState::isSelected(const QString& itemId) const { return m_selectedItems.contains(QUuid::fromString(itemId)); }

bool AppState::isExpanded(int type) const
{
    return type >= 0 && type < Category::count && m_expandedCategories.contains(CategoryType(type));
}

qint64 AppState::selectedSize() const
{
    qint64 sum = 0;
    // Walks the current results, so ids left in the set from items no longer listed add nothing.
    for (const CleanCategory& c : scanResults()) {
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id))
                sum += item.size;
        }
    }
    return sum;
}

int AppState::selectedCount() const
{
    int n = 0;
    for (const CleanCategory& c : scanResults()) {
        for (const JunkItem& item : c.items)
            n += m_selectedItems.contains(item.id) ? 1 : 0;
    }
    return n;
}

bool AppState::selectionIsAllSafe() const
{
    for (const CleanCategory& c : scanResults()) {
        // Only categories of the caution level can make the selection not all safe.
        if (Category::safety(c.type) != SafetyLevel::caution)
            continue;
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id))
                return false;
        }
    }
    return true;
}

bool AppState::selectionHoldsTrashItems() const
{
    for (const CleanCategory& c : scanResults()) {
        if (c.type != CategoryType::trashBin)
            continue;
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id))
                return true;
        }
    }
    return false;
}

AppState::ForGood AppState::selectionForGood() const
{
    // An unset preference means the Trash is used. Then only categories that
    // Category::removedForGood() names count; without the Trash, every selected item counts.
    const bool useTrash = defaults().boolValue(QString::fromLatin1(Defaults::useTrash), true);
    ForGood forGood;
    for (const CleanCategory& c : scanResults()) {
        if (useTrash && !Category::removedForGood(c.type))
            continue;
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id)) {
                ++forGood.count;
                forGood.bytes += item.size;
            }
        }
    }
    return forGood;
}

// --- setters --------------------------------------------------------------------------

void AppState::setScanState(const ScanState& state)
{
    // Each setter compares first, so its signal fires only on a real change.
    if (m_scanState == state)
        return;
    m_scanState = state;
    emit scanStateChanged();
}

void AppState::setTotalSpaceFreeable(qint64 total)
{
    if (m_totalSpaceFreeable == total)
        return;
    m_totalSpaceFreeable = total;
    emit totalSpaceFreeableChanged();
}

void AppState::recomputeTotal() { setTotalSpaceFreeable(totalSize(scanResults())); }

void AppState::setSelectedItems(QSet<QUuid> ids)
{
    if (ids == m_selectedItems)
        return;
    m_selectedItems = std::move(ids);
    selectionEdited();
}

void AppState::selectionEdited()
{
    m_results->selectionUpdated();
    emit selectedItemsChanged();
    emit selectionChanged();
}

void AppState::setPendingCleanConfirmation(bool pending)
{
    if (m_pendingCleanConfirmation == pending)
        return;
    m_pendingCleanConfirmation = pending;
    emit pendingCleanConfirmationChanged();
}

void AppState::setLastClean(std::optional<CleanSummary> summary)
{
    if (m_lastClean == summary)
        return;
    m_lastClean = std::move(summary);
    emit lastCleanChanged();
}

void AppState::setRestoring(bool restoring)
{
    if (m_restoring == restoring)
        return;
    m_restoring = restoring;
    // The trash monitor, when one is set, is told before the signal fires.
    if (m_trash)
        m_trash->setRestoring(restoring);
    emit restoringChanged();
}

void AppState::setScanStopped(bool stopped)
{
    if (m_scanStopped == stopped)
        return;
    m_scanStopped = stopped;
    emit scanStoppedChanged();
}

void AppState::setWalkBytes(qint64 bytes)
{
    if (m_walkBytes == bytes)
        return;
    m_walkBytes = bytes;
    emit walkBytesChanged();
}

std::chrono::milliseconds AppState::walkSampleInterval() const { return m_walkSampler->intervalAsDuration(); }

void AppState::setWalkSampleInterval(std::chrono::milliseconds interval) { m_walkSampler->setInterval(interval); }

void AppState::setScanActivity(const ScanActivity& activity)
{
    if (m_scanActivity == activity)
        return;
    m_scanActivity = activity;
    emit scanActivityChanged();
}

void AppState::setCleanProgress(std::optional<ScannerEngine::DeletionProgress> progress)
{
    if (m_cleanProgress == progress)
        return;
    m_cleanProgress = std::move(progress);
    emit cleanProgressChanged();
}

void AppState::setCleanTask(std::optional<CancelToken> token)
{
    // The signal fires only when a token appears or goes, not when one replaces another.
    const bool changed = m_cleanTask.has_value() != token.has_value();
    m_cleanTask = std::move(token);
    if (changed)
        emit cleanTaskChanged();
}

void AppState::resultsChanged()
{
    emit scanResultsChanged();
    emit selectionChanged(); // the derived selection values read the results too
}

void AppState::recordTotals()
{
    // Each recorded total carries the current time in UTC.
    m_services.coordinator.setTotal(
        kTool, {m_totalSpaceFreeable, itemCount(scanResults()), QDateTime::currentDateTimeUtc()});
}

Defaults& AppState::defaults() const
{
    // A Defaults given in the services wins over the shared one.
    return m_services.defaults ? *m_services.defaults : Defaults::shared();
}

void AppState::track(QFuture<void> job)
{
    // Finished jobs are dropped on each new one, so the list does not grow from scan to scan.
    m_jobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_jobs.append(std::move(job));
}
