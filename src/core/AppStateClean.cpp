// The clean half of AppState: confirmation, the clean task, the summary,
// pruning the results, and undo.
#include "core/AppState.h"

#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/ScanHistory.h"
#include "core/AppStateNotes.h"
#include "core/ScanResultsModel.h"
#include "core/TrashMonitor.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

void AppState::requestClean()
{
    // The gate's rule: with the questions off, nothing is asked.
    if (!ForGoodGate::asksFirst(&defaults()) || (selectionIsAllSafe() && selectionForGood().count == 0))
        performClean();
    else
        setPendingCleanConfirmation(true);
}

void AppState::performClean()
{
    // A second clean of the same selection while one runs would race it for
    // the same items and overwrite its summary, losing what undo needs; one
    // during a put-back would lose the banner the put-back reports to.
    if (m_cleanTask || m_restoring)
        return;
    const ScanState before = m_scanState;
    m_cleanChoices = currentChoices(); // what a Restore's scan selects again
    setNotRemovedCount(0);
    setPutBackProblems({});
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
    runClean(std::move(items), token, before);
}

void AppState::stopClean()
{
    if (m_cleanTask)
        m_cleanTask->cancel();
}

QCoro::Task<> AppState::runClean(QList<JunkItem> items, CancelToken token, ScanState before)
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
    QFuture<CleanOutcome> job = QtConcurrent::run([engine, items, useTrash, onProgress, token, categoryOf] {
        // Each finding is measured as its turn comes: what went is what was
        // there, not what the scan saw. One gone, or emptied by another tool,
        // is not removed (an item of the Trash is removed whatever its size).
        CleanOutcome clean;
        QList<JunkItem> present;
        for (JunkItem item : items) {
            const bool inTrash = categoryOf.value(item.id) == CategoryType::trashBin;
            const bool gone = engine->isGone(item);
            if (!gone)
                item.size = engine->measure(item);
            if (gone || (item.size < 1 && !inTrash)) {
                clean.vanished.insert(item.id);
                continue;
            }
            present.append(item);
        }
        clean.outcomes = engine->deleteItems(present, useTrash, onProgress, token);
        // The Trash's category shows what it holds once the clean has ended.
        clean.trash = engine->readTrash();
        if (clean.trash) {
            for (const JunkItem& item : clean.trash->items) {
                if (auto reason = engine->refusalReason(item))
                    clean.trashRefusals.insert(item.id, *reason);
            }
        }
        return clean;
    });
    track(QFuture<void>(job));
    const CleanOutcome clean = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;

    // A stopped clean ends here too, with the outcomes the batch collected.
    const QList<ScannerEngine::DeletionOutcome>& outcomes = clean.outcomes;
    QSet<QUuid> removed;
    CleanSummary summary = summarize(outcomes, items, categoryOf, removed);
    const QHash<QUuid, QString> failed = notRemoved(outcomes, items, removed, *engine, useTrash, categoryOf);
    noteNotRemoved(failed);
    if (removed.isEmpty() && summary.partlyRemoved.isEmpty()) {
        // Nothing went: the last clean's summary and its undo stay, and so
        // does the state the clean started from; what was gone leaves.
        m_services.diskEvents.post(); // a failed removal may have taken part of a folder
        setCleanProgress(std::nullopt);
        setCleanTask(std::nullopt);
        setScanState(before);
        setNotRemovedCount(int(failed.size()));
        removeCleanedItems(clean.vanished);
        if (clean.trash)
            followTrash(*clean.trash, clean.trashRefusals);
        co_return;
    }
    const qint64 freed = summary.freed;
    const QMap<CategoryType, qint64> byCategory = summary.cleanedCategories;
    setLastClean(std::move(summary));
    m_services.history.recordClean(freed, byCategory);
    removeCleanedItems(removed + clean.vanished);
    if (clean.trash)
        followTrash(*clean.trash, clean.trashRefusals);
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
        if (outcome.fate == ScannerEngine::Fate::kept)
            continue; // refused or failed: the item stays (an empty file that went freed 0 bytes, and went)
        const auto found = byPath.constFind(outcome.originalURL);
        if (found == byPath.cend())
            continue;
        summary.freed += outcome.reclaimed;
        // What a removal that stopped midway freed counts; the item stays listed.
        if (outcome.fate != ScannerEngine::Fate::partlyRemoved)
            removed.insert(*found);
        else
            summary.partlyRemoved.append(outcome.originalURL);
        if (outcome.trashedURL) {
            summary.restorable.append({outcome.originalURL, *outcome.trashedURL});
            summary.freedIntoTrash += outcome.reclaimed;
        }
        const auto type = categoryOf.constFind(*found);
        if (type != categoryOf.cend())
            summary.cleanedCategories[*type] += outcome.reclaimed;
    }
    summary.itemCount = int(removed.size());
    return summary;
}

QHash<QUuid, QString> AppState::notRemoved(const QList<ScannerEngine::DeletionOutcome>& outcomes,
                                          const QList<JunkItem>& items, const QSet<QUuid>& removed,
                                          const SmartScanEngine& engine, bool useTrash,
                                          const QHash<QUuid, CategoryType>& categoryOf) const
{
    QSet<QString> failedPaths;
    QHash<QString, QString> partly; // what a removal that stopped midway says, by path
    for (const ScannerEngine::DeletionOutcome& outcome : outcomes) {
        if (outcome.fate == ScannerEngine::Fate::kept)
            failedPaths.insert(outcome.originalURL);
        if (outcome.fate == ScannerEngine::Fate::partlyRemoved)
            partly.insert(outcome.originalURL, outcome.reason);
    }
    // Every item of a failed path that did not go (two items may share a path).
    QHash<QUuid, QString> reasons;
    for (const JunkItem& item : items) {
        if (const auto part = partly.constFind(item.path); part != partly.cend() && !removed.contains(item.id)) {
            reasons.insert(item.id, *part);
            continue;
        }
        if (!failedPaths.contains(item.path) || removed.contains(item.id))
            continue;
        if (const std::optional<QString> refusal = engine.refusalReason(item)) {
            reasons.insert(item.id, *refusal);
            continue;
        }
        const bool intoTrash = useTrash && categoryOf.value(item.id) != CategoryType::trashBin;
        reasons.insert(item.id, AppStateNotes::couldNotRemove(intoTrash, QString()));
    }
    return reasons;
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
    if (!m_lastClean || m_restoring || m_cleanTask || (m_trash && m_trash->isEmptying()))
        co_return 0;
    QPointer<AppState> self(this);
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    const QList<RestorePair> pairs = m_lastClean->restorable;
    setNotRemovedCount(0);
    setRestoring(true);
    // One item after another, in the order of the clean.
    QFuture<UndoOutcome> job = QtConcurrent::run([engine, pairs] {
        UndoOutcome outcome;
        for (const RestorePair& pair : pairs) {
            if (engine->restore(pair.trashed, pair.original)) {
                ++outcome.count;
                continue;
            }
            const PutBackProblem::Kind kind = engine->exists(pair.original) ? PutBackProblem::placeTaken
                                              : !engine->exists(pair.trashed) ? PutBackProblem::notInTrash
                                              : engine->holdsMount(pair.trashed) ? PutBackProblem::onAnotherVolume
                                                                                 : PutBackProblem::moveFailed;
            outcome.problems.append({pair.original, pair.trashed, kind});
        }
        return outcome;
    });
    track(QFuture<void>(job));
    const UndoOutcome outcome = co_await job;
    QueuedResume behind(QCoreApplication::instance()); // never ends inside the call that started it
    co_await behind;
    if (!self)
        co_return outcome.count;
    finishUndo(outcome);
    co_return outcome.count;
}

void AppState::finishUndo(const UndoOutcome& outcome)
{
    setRestoring(false);
    setLastClean(std::nullopt);
    // What stayed in the Trash is not offered again for deletion by default.
    for (const PutBackProblem& problem : outcome.problems) {
        if (problem.kind != PutBackProblem::notInTrash)
            m_heldBack.insert(problem.trashed, AppStateNotes::couldNotPutBack(problem.kind));
    }
    setPutBackProblems(outcome.problems);
    m_services.diskEvents.post();
    if (outcome.count >= 1) {
        // The new scan selects what the user had chosen before the clean
        // (and chose since among what stayed listed), not the defaults.
        Choices choices = m_cleanChoices;
        const Choices now = currentChoices();
        for (auto c = now.cbegin(); c != now.cend(); ++c)
            choices[c.key()].insert(c.value());
        m_scanChoices = std::move(choices);
        beginScan(true); // the banner keeps reporting what did not come back
    }
}

void AppState::clearLastClean()
{
    setLastClean(std::nullopt);
    setPutBackProblems({});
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
