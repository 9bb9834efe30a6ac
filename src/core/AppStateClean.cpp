// The clean half of AppState: confirmation, the clean task, the summary,
// pruning the results, and undo.
#include "core/AppState.h"

#include "core/DiskEvents.h"
#include "core/ScanHistory.h"
#include "core/ScanResultsModel.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

void AppState::requestClean()
{
    const std::optional<bool> confirm = defaults().boolValue(QString::fromLatin1(Defaults::confirmDelete));
    if (confirm == false || selectionIsAllSafe())
        performClean();
    else
        setPendingCleanConfirmation(true);
}

void AppState::performClean()
{
    // A second clean of the same selection while one runs would race it for
    // the same items and overwrite its summary, losing what undo needs.
    if (m_cleanTask)
        return;
    setScanState(ScanState::cleaning());
    QList<JunkItem> items;
    for (const CleanCategory& c : scanResults()) {
        for (const JunkItem& item : c.items) {
            if (m_selectedItems.contains(item.id))
                items.append(item);
        }
    }
    setCleanProgress(ScannerEngine::DeletionProgress{0, items.size(), QString(), 0});
    const CancelToken token;
    setCleanTask(token);
    runClean(std::move(items), token);
}

void AppState::stopClean()
{
    if (m_cleanTask)
        m_cleanTask->cancel();
}

QCoro::Task<> AppState::runClean(QList<JunkItem> items, CancelToken token)
{
    QPointer<AppState> self(this);
    QHash<QUuid, CategoryType> categoryOf;
    for (const CleanCategory& c : scanResults()) {
        for (const JunkItem& item : c.items)
            categoryOf.insert(item.id, c.type);
    }
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    const bool useTrash = defaults().boolValue(QString::fromLatin1(Defaults::useTrash), true);
    ScannerEngine::ProgressSink onProgress = [this, token](const ScannerEngine::DeletionProgress& progress) {
        postTo(this, [this, token, progress] { applyDeletionProgress(token, progress); });
    };
    QFuture<QList<ScannerEngine::DeletionOutcome>> job = QtConcurrent::run(
        [engine, items, useTrash, onProgress, token] { return engine->deleteItems(items, useTrash, onProgress, token); });
    track(QFuture<void>(job));
    const QList<ScannerEngine::DeletionOutcome> outcomes = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;

    // A stopped clean ends here too, with the outcomes the batch collected.
    QSet<QUuid> removed;
    CleanSummary summary = summarize(outcomes, items, categoryOf, removed);
    const qint64 freed = summary.freed;
    const QMap<CategoryType, qint64> byCategory = summary.cleanedCategories;
    setLastClean(std::move(summary));
    m_services.history.recordClean(freed, byCategory);
    removeCleanedItems(removed);
    m_services.diskEvents.post();
    m_lastCleanDate = QDateTime::currentDateTimeUtc();
    emit lastCleanDateChanged();
    setCleanProgress(std::nullopt);
    setCleanTask(std::nullopt);
    setScanState(ScanState::cleanDone(freed));
}

AppState::CleanSummary AppState::summarize(const QList<ScannerEngine::DeletionOutcome>& outcomes,
                                           const QList<JunkItem>& items,
                                           const QHash<QUuid, CategoryType>& categoryOf, QSet<QUuid>& removed) const
{
    // Outcomes carry paths; the first item of a path stands for it.
    QHash<QString, QUuid> byPath;
    for (const JunkItem& item : items) {
        if (!byPath.contains(item.path))
            byPath.insert(item.path, item.id);
    }
    CleanSummary summary;
    for (const ScannerEngine::DeletionOutcome& outcome : outcomes) {
        if (outcome.reclaimed < 1)
            continue; // refused or failed: the item stays
        const auto found = byPath.constFind(outcome.originalURL);
        if (found == byPath.cend())
            continue;
        summary.freed += outcome.reclaimed;
        removed.insert(*found);
        if (outcome.trashedURL)
            summary.restorable.append({outcome.originalURL, *outcome.trashedURL});
        const auto type = categoryOf.constFind(*found);
        if (type != categoryOf.cend())
            summary.cleanedCategories[*type] += outcome.reclaimed;
    }
    summary.itemCount = int(removed.size());
    return summary;
}

void AppState::applyDeletionProgress(const CancelToken& token, const ScannerEngine::DeletionProgress& progress)
{
    // Only the running clean's values; a report that arrives after its end is late.
    if (m_cleanTask && *m_cleanTask == token)
        setCleanProgress(progress);
}

void AppState::removeCleanedItems(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    QList<CleanCategory> kept;
    for (const CleanCategory& c : scanResults()) {
        QList<JunkItem> left;
        for (const JunkItem& item : c.items) {
            if (!ids.contains(item.id))
                left.append(item);
        }
        if (!left.isEmpty())
            kept.append(CleanCategory::make(c.type, std::move(left)));
    }
    m_results->setCategories(kept);
    resultsChanged();
    const qsizetype before = m_selectedItems.size();
    for (const QUuid& id : ids)
        m_selectedItems.remove(id);
    if (m_selectedItems.size() != before)
        selectionEdited();
    recomputeTotal();
    recordTotals();
}

QCoro::Task<int> AppState::undoLastClean()
{
    if (!m_lastClean || m_restoring)
        co_return 0;
    QPointer<AppState> self(this);
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    const QList<RestorePair> pairs = m_lastClean->restorable;
    m_restoring = true;
    emit restoringChanged();
    // One item after another, in the order of the clean.
    QFuture<int> job = QtConcurrent::run([engine, pairs] {
        int count = 0;
        for (const RestorePair& pair : pairs)
            count += engine->restore(pair.trashed, pair.original) ? 1 : 0;
        return count;
    });
    track(QFuture<void>(job));
    const int count = co_await job;
    QueuedResume behind(QCoreApplication::instance()); // never ends inside the call that started it
    co_await behind;
    if (!self)
        co_return count;
    m_restoring = false;
    emit restoringChanged();
    setLastClean(std::nullopt);
    m_services.diskEvents.post();
    if (count >= 1)
        startSmartScan();
    co_return count;
}

void AppState::restoreLastClean()
{
    [](QPointer<AppState> self) -> QCoro::Task<> {
        QCoro::Task<int> undo = self->undoLastClean();
        const int count = co_await undo;
        if (self)
            emit self->restoreFinished(count);
    }(QPointer<AppState>(this));
}
