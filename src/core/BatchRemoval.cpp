// The bounded parallel batch of ScannerEngine and the Trash emptying built on it.
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/Trash.h"

#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// Runs work(i) for every i in [0, count), in input order, at most `limit` at
// once on threads of this call's own (so the bound is reached whatever the
// global pool holds). Each result goes to finished(i, result) on the calling
// thread as soon as it is in, in finishing order; the next element starts only
// after that call. `finished` returns false to stop: nothing more starts, and
// the work under way is waited for, its results still handed to `finished`
// (what it moved or removed is then in the caller's answer). Returns once no
// work is running.
template <typename Result, typename Work, typename Finished>
void runBounded(qsizetype count, int limit, const Work& work, const Finished& finished)
{
    struct Done {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<qsizetype, Result>> results;
    } done;

    QThreadPool pool;
    pool.setMaxThreadCount(limit);
    qsizetype next = 0;
    qsizetype running = 0;
    const auto startNext = [&] {
        const qsizetype index = next++;
        ++running;
        pool.start([&done, &work, index] {
            Result result = work(index);
            const std::lock_guard lock(done.mutex);
            done.results.emplace_back(index, std::move(result));
            done.ready.notify_one();
        });
    };

    while (next < count && running < limit)
        startNext();
    bool stopped = false;
    while (running > 0) {
        std::unique_lock lock(done.mutex);
        done.ready.wait(lock, [&] { return !done.results.empty(); });
        auto [index, result] = std::move(done.results.front());
        done.results.pop_front();
        lock.unlock();
        --running;
        if (!finished(index, std::move(result)))
            stopped = true;
        if (!stopped && next < count)
            startNext();
    }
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
