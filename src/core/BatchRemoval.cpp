// The bounded parallel batch of ScannerEngine and the Trash emptying built on it.
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/Trash.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// Runs work(i) for every i in [0, count), in input order, at most `limit` at
// once on threads of this call's own (so the bound is reached whatever the
// global pool holds). Each result goes to finished(i, result) on the calling
// thread, in finishing order (those that came in meanwhile together); an
// element's slot is free for the next one only after its call. `finished` returns false to stop: nothing more starts, and
// the work under way is waited for, its results still handed to `finished`
// (what it moved or removed is then in the caller's answer). Returns once no
// work is running.
template <typename Result, typename Work, typename Finished>
void runBounded(qsizetype count, int limit, const Work& work, const Finished& finished)
{
    // `limit` workers of the call's own take the next index while they hold a
    // slot; a slot comes back when the caller has been handed the result, so
    // no more than `limit` elements are ever started and not yet reported.
    // The caller takes every result that came in at once and gives the slots
    // back together, and each side wakes the other only when it waits: a
    // batch of many small moves is not a wake-up per file in each direction.
    struct Shared {
        std::mutex mutex;
        std::condition_variable resultsReady;
        std::condition_variable slotFreed;
        std::deque<std::pair<qsizetype, Result>> results;
        qsizetype next = 0;
        qsizetype started = 0;
        qsizetype reported = 0;
        int openSlots = 0;
        int workersWaiting = 0;
        bool callerWaiting = false;
        bool stopped = false;
    } s;
    s.openSlots = limit;

    const auto worker = [&s, &work, count] {
        std::unique_lock lock(s.mutex);
        for (;;) {
            while (s.openSlots == 0 && !s.stopped && s.next < count) {
                ++s.workersWaiting;
                s.slotFreed.wait(lock);
                --s.workersWaiting;
            }
            if (s.stopped || s.next >= count)
                return;
            --s.openSlots;
            const qsizetype index = s.next++;
            ++s.started;
            lock.unlock();
            Result result = work(index);
            lock.lock();
            s.results.emplace_back(index, std::move(result));
            if (s.callerWaiting)
                s.resultsReady.notify_one();
        }
    };

    QThreadPool pool;
    const int threads = int(std::min<qsizetype>(limit, count));
    pool.setMaxThreadCount(threads);
    for (int i = 0; i < threads; ++i)
        pool.start(worker);

    std::deque<std::pair<qsizetype, Result>> batch;
    std::unique_lock lock(s.mutex);
    for (;;) {
        while (s.results.empty() && !(s.reported == s.started && (s.stopped || s.next >= count))) {
            s.callerWaiting = true;
            s.resultsReady.wait(lock);
            s.callerWaiting = false;
        }
        if (s.results.empty())
            break;
        batch.swap(s.results);
        lock.unlock();
        bool stop = false;
        int handed = 0;
        for (auto& [index, result] : batch) {
            ++handed;
            if (!finished(index, std::move(result)))
                stop = true;
        }
        batch.clear();
        lock.lock();
        s.reported += handed;
        if (stop)
            s.stopped = true;
        else
            s.openSlots += handed;
        if (s.workersWaiting > 0)
            s.slotFreed.notify_all();
    }
    s.stopped = true;
    s.slotFreed.notify_all();
    lock.unlock();
    pool.waitForDone();
}

QString lastComponent(const QString& path)
{
    const QString clean = DeletionGuard::standardize(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void ScannerEngine::setRemovalStartHook(RemovalStartHook hook) { m_removalStartHook = std::move(hook); }

QList<ScannerEngine::DeletionOutcome> ScannerEngine::deleteItems(const QList<JunkItem>& items, bool useTrash,
                                                                 const ProgressSink& progress,
                                                                 const CancelToken& cancel)
{
    QList<DeletionOutcome> outcomes;
    if (items.isEmpty())
        return outcomes;
    outcomes.reserve(items.size());
    const RemovalStartHook hook = m_removalStartHook;
    DeletionProgress report{0, items.size(), {}, 0};
    runBounded<DeletionOutcome>(
        items.size(), maxRemovalsInFlight,
        [&](qsizetype i) {
            if (hook)
                hook(i);
            return deleteItem(items.at(i), useTrash);
        },
        [&](qsizetype i, DeletionOutcome outcome) {
            ++report.completed;
            report.freed += outcome.reclaimed;
            report.currentName = items.at(i).name;
            outcomes.append(std::move(outcome));
            if (progress)
                progress(report);
            return !cancel.isCancelled();
        });
    return outcomes;
}

QList<ScannerEngine::PickedResult> ScannerEngine::trashFileResults(const QList<PickedFile>& files,
                                                                    const ProgressSink& progress,
                                                                    const CancelToken& cancel,
                                                                    const DeletionGuard::Scope& scope)
{
    QList<PickedResult> results;
    if (files.isEmpty())
        return results;
    results.reserve(files.size());
    const RemovalStartHook hook = m_removalStartHook;
    DeletionProgress report{0, files.size(), {}, 0};
    runBounded<PickedResult>(
        files.size(), maxRemovalsInFlight,
        [&](qsizetype i) {
            if (hook)
                hook(i);
            return trashURL(files.at(i), scope);
        },
        [&](qsizetype i, PickedResult result) {
            ++report.completed;
            if (result.moved)
                report.freed += result.size;
            report.currentName = lastComponent(files.at(i).url);
            results.append(std::move(result));
            if (progress)
                progress(report);
            return !cancel.isCancelled();
        });
    return results;
}

QSet<QString> ScannerEngine::trashFiles(const QList<PickedFile>& files, const ProgressSink& progress,
                                        const CancelToken& cancel, const DeletionGuard::Scope& scope)
{
    QSet<QString> trashed;
    for (const PickedResult& result : trashFileResults(files, progress, cancel, scope)) {
        if (result.moved)
            trashed.insert(result.url);
    }
    return trashed;
}

qint64 ScannerEngine::emptyTrash(const ProgressSink& progress, const CancelToken& cancel)
{
    // What an earlier emptying could not finish (a crash midway) goes first.
    Trash::clearExpunged();
    const auto children = Trash::allEntries();
    if (!children)
        return 0;
    QList<JunkItem> items;
    items.reserve(children->size());
    for (const QString& path : *children) {
        if (cancel.isCancelled())
            return 0; // stopped while measuring: nothing was removed
        items.append(JunkItem::make(lastComponent(path), path, allocatedSize(path)));
    }
    qint64 freed = 0;
    for (const DeletionOutcome& outcome : deleteItems(items, false, progress, cancel))
        freed += outcome.reclaimed;
    if (!cancel.isCancelled())
        Trash::removeOrphanedRecords();
    return freed;
}

qint64 ScannerEngine::emptyTrash() { return emptyTrash(ProgressSink{}, CancelToken{}); }
