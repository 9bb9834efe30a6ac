#include "core/AppState.h"

#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ScanResultsModel.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kTool = QString::fromLatin1(AppState::toolKey);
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

} // namespace

AppState::AppState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_results(new ScanResultsModel(m_selectedItems, m_expandedCategories, this))
{
}

AppState::~AppState()
{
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
    static AppState* instance = new AppState(Services{nullptr, ToolActivity::shared(),
                                                      ScanCoordinator::shared(), ScanHistory::shared(),
                                                      DiskEvents::shared(), &makeScannerEngine});
    return *instance;
}

void AppState::setShared(AppState* state) { g_override = state; }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    AppState* state = &shared();
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

const QList<CleanCategory>& AppState::scanResults() const { return m_results->categories(); }

// --- scan ---------------------------------------------------------------------------

void AppState::startSmartScan()
{
    if (m_scanTask)
        m_scanTask->cancel();
    const quint64 run = m_scanRun.advance();
    setScanState(ScanState::scanning(0, QStringLiteral("Starting scan")));
    m_results->clear();
    m_expandedCategories.clear();
    m_results->expansionUpdated();
    emit expandedCategoriesChanged();
    setSelectedItems({});
    resultsChanged();
    setTotalSpaceFreeable(0);
    setScanActivity({});
    setLastClean(std::nullopt);
    m_services.activity.markRunning(kTool);

    const CancelToken token;
    m_scanTask = token;
    runSmartScan(run, token);
}

QCoro::Task<> AppState::runSmartScan(quint64 run, CancelToken token)
{
    QPointer<AppState> self(this);
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    // Called on the worker; each value crosses to the main thread on its own.
    ScannerEngine::UpdateSink onUpdate = [this, run](const ScannerEngine::ScanUpdate& update) {
        postTo(this, [this, run, update] { applyScanUpdate(run, update); });
    };
    ScannerEngine::CategorySink onCategory = [this, run](const CleanCategory& category) {
        postTo(this, [this, run, category] { appendScannedCategory(run, category); });
    };
    QFuture<QList<CleanCategory>> job =
        QtConcurrent::run([engine, token, onUpdate, onCategory] { return engine->scanAll(token, onUpdate, onCategory); });
    track(QFuture<void>(job));
    const QList<CleanCategory> found = co_await job;
    // Behind every value the engine posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self || !m_scanRun.isCurrent(run) || token.isCancelled())
        co_return; // stopped or replaced: the list is dropped
    finishScan(found);
}

void AppState::applyScanUpdate(quint64 run, const ScannerEngine::ScanUpdate& update)
{
    if (!m_scanRun.isCurrent(run))
        return;
    setScanState(ScanState::scanning(update.fraction, update.categoryName));
    m_services.activity.writeProgress(kTool, update.fraction);
    setScanActivity({update.categoryName, update.currentPath, update.partialItems, update.partialBytes,
                     update.completedCategories, update.totalCategories});
}

void AppState::appendScannedCategory(quint64 run, const CleanCategory& category)
{
    if (!m_scanRun.isCurrent(run))
        return;
    m_results->append(category);
    resultsChanged();
    recomputeTotal();
    if (Category::safety(category.type) == SafetyLevel::safe) {
        for (const JunkItem& item : category.items)
            m_selectedItems.insert(item.id);
        selectionEdited();
    }
}

void AppState::finishScan(const QList<CleanCategory>& categories)
{
    m_results->setCategories(categories);
    resultsChanged();
    setTotalSpaceFreeable(totalSize(categories));
    selectDefaults();
    setScanState(ScanState::done());
    m_services.activity.finish(kTool, Texts::byteCount(m_totalSpaceFreeable));
    recordTotals();
    m_services.history.recordScan(categories);
}

void AppState::stopScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
        m_scanTask.reset();
    }
    m_scanRun.advance();
    m_services.activity.markIdle(kTool);
    recomputeTotal();
    setScanState(scanResults().isEmpty() ? ScanState::idle() : ScanState::done());
}

QCoro::Task<> AppState::autoScanOnLaunch(CancelToken cancel)
{
    if (!scanResults().isEmpty() || m_scanState.kind == Scanning)
        co_return;
    QPointer<AppState> self(this);
    ScanCoordinator& coordinator = m_services.coordinator; // outlives this state
    QCoro::Task<bool> asking = coordinator.beginAutoScan(kTool, cancel);
    const bool turn = co_await asking;
    if (!turn)
        co_return;
    if (!self) {
        coordinator.finishTurn();
        co_return;
    }
    if (m_scanState.kind == Scanning || !scanResults().isEmpty()) {
        // A scan was started while this one waited for its turn.
        coordinator.finishTurn();
        co_return;
    }
    startSmartScan();
    const QDeadlineTimer deadline(m_autoScanCap);
    while (self && m_scanState.kind == Scanning && !deadline.hasExpired()) {
        QCoro::Task<> nap = QCoro::sleepFor(m_pollInterval);
        co_await nap;
        if (cancel.isCancelled())
            break;
    }
    coordinator.finishTurn();
}

// --- selection ---------------------------------------------------------------------

void AppState::selectDefaults()
{
    QSet<QUuid> selection;
    for (const CleanCategory& c : scanResults()) {
        if (Category::safety(c.type) != SafetyLevel::safe)
            continue;
        for (const JunkItem& item : c.items)
            selection.insert(item.id);
    }
    setSelectedItems(std::move(selection));
}

void AppState::toggleCategory(const CleanCategory& category, bool select)
{
    const qsizetype before = m_selectedItems.size();
    for (const JunkItem& item : category.items) {
        if (select)
            m_selectedItems.insert(item.id);
        else
            m_selectedItems.remove(item.id);
    }
    // Within one category a size change is the only change there can be.
    if (m_selectedItems.size() != before)
        selectionEdited();
}

void AppState::toggleCategoryAt(int row, bool select)
{
    if (row >= 0 && row < scanResults().size())
        toggleCategory(scanResults().at(row), select);
}

void AppState::toggleExpanded(CategoryType type)
{
    if (!m_expandedCategories.remove(type))
        m_expandedCategories.insert(type);
    m_results->expansionUpdated();
    emit expandedCategoriesChanged();
}

void AppState::toggleExpanded(int type)
{
    if (type >= 0 && type < Category::count)
        toggleExpanded(CategoryType(type));
}

void AppState::toggleItem(const JunkItem& item)
{
    if (!m_selectedItems.remove(item.id))
        m_selectedItems.insert(item.id);
    selectionEdited();
}

void AppState::toggleItemById(const QString& itemId)
{
    const QUuid id = QUuid::fromString(itemId);
    if (id.isNull())
        return;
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
        if (Category::safety(c.type) != SafetyLevel::caution)
            continue;
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id))
                return false;
        }
    }
    return true;
}

// --- setters --------------------------------------------------------------------------

void AppState::setScanState(const ScanState& state)
{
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
    m_services.coordinator.setTotal(
        kTool, {m_totalSpaceFreeable, itemCount(scanResults()), QDateTime::currentDateTimeUtc()});
}

Defaults& AppState::defaults() const
{
    return m_services.defaults ? *m_services.defaults : Defaults::shared();
}

void AppState::track(QFuture<void> job)
{
    m_jobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_jobs.append(std::move(job));
}
