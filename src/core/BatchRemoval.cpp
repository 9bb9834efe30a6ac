// The bounded parallel batch of ScannerEngine.
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/RemovalRights.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count(); }

// Threads that take elements while their elements finish quickly.
constexpr int kSteadyWorkers = 2;
// Results a thread lets gather before it wakes the caller.
constexpr int kResultsPerRun = 3;
// A thread on one element for longer than this is held up by it.
constexpr std::chrono::milliseconds kStall{5};

// Runs work(i) for every i in [0, count), started in input order, with at
// most `limit` elements started and not yet handed to `finished`.
// finished(i, result) runs on the calling thread, in finishing order; an
// element's slot is free for the next one only after its call. `finished`
// returns false to stop: nothing more starts, and the work under way is
// waited for, its results still handed to `finished` (what it moved or
// removed is then in the caller's answer). Returns once no work is running.
//
// The work runs on threads of this call's own (so the bound is reached
// whatever the global pool holds). Many quick elements (small files renamed
// into one Trash folder) go fastest on a few threads that keep moving: more
// threads mostly wait on each other and on the folder's lock in the kernel.
// So kSteadyWorkers threads start; each takes the next element whenever a
// slot is free and waits only when none is, and the caller is woken once per
// run of results rather than once per element. A thread that has been on one
// element for longer than kStall (a large folder) no longer counts as moving
// and another thread joins, up to `limit`: a slow element holds up only its
// own slot. Results waiting for a run are taken after kStall at the latest.
template <typename Result, typename Work, typename Finished>
void runBounded(qsizetype count, int limit, const Work& work, const Finished& finished)
{
    const int steady = std::min(kSteadyWorkers, limit);
    const qsizetype run = std::clamp<qsizetype>(kResultsPerRun, 1, std::max(1, limit - steady));
    struct Shared {
        std::mutex mutex;
        // Released once each time a thread finds the caller waiting and
        // needed; a release the caller missed (its wait ended first) only
        // ends a later wait early.
        std::counting_semaphore<> callerWoken{0};
        std::condition_variable slotFreed;
        std::deque<std::pair<qsizetype, Result>> results;
        qsizetype count = 0;
        qsizetype next = 0;
        qsizetype started = 0;
        qsizetype reported = 0;
        int threads = 0; // started so far
        int running = 0; // not yet returned
        int waitingForSlot = 0;
        bool callerWaiting = false;
        bool stopped = false;
        // When each thread began its current element (nowNs()); 0 while it has none.
        std::unique_ptr<std::atomic<qint64>[]> busySince;

        bool allStarted() const { return stopped || next >= count; }
        // Whether the caller has something to do now.
        bool callerNeeded(qsizetype run) const
        {
            if (running == 0)
                return true;
            return !results.empty()
                   && (qsizetype(results.size()) >= run || waitingForSlot > 0 || allStarted());
        }
    } s;
    s.count = count;
    s.busySince = std::make_unique<std::atomic<qint64>[]>(size_t(limit));

    // The caller is woken after the lock is let go, so that it does not wake
    // only to wait for the lock.
    const auto worker = [&s, &work, limit, run](int id) {
        // The batch reads the home and data folders once per thread, and
        // where they lead.
        const Places::EnvironmentPin pin;
        const RemovalRights::FolderPin folders;
        std::atomic<qint64>& since = s.busySince[size_t(id)];
        std::unique_lock lock(s.mutex);
        const auto wakeCaller = [&] {
            if (!s.callerWaiting || !s.callerNeeded(run))
                return false;
            s.callerWaiting = false;
            return true;
        };
        for (;;) {
            while (s.started - s.reported >= limit && !s.allStarted()) {
                ++s.waitingForSlot;
                if (wakeCaller())
                    s.callerWoken.release();
                s.slotFreed.wait(lock);
                --s.waitingForSlot;
            }
            if (s.allStarted())
                break;
            const qsizetype index = s.next++;
            ++s.started;
            const bool wake = wakeCaller();
            lock.unlock();
            if (wake)
                s.callerWoken.release();
            since.store(nowNs(), std::memory_order_relaxed);
            Result result = work(index);
            since.store(0, std::memory_order_relaxed);
            lock.lock();
            s.results.emplace_back(index, std::move(result));
        }
        --s.running;
        const bool wake = wakeCaller();
        lock.unlock();
        if (wake)
            s.callerWoken.release();
    };

    QThreadPool pool;
    pool.setMaxThreadCount(limit);
    std::unique_lock lock(s.mutex);
    const auto addThreads = [&](qsizetype n) {
        for (; n > 0 && s.threads < limit && s.threads < count; --n) {
            const int id = s.threads++;
            ++s.running;
            pool.start([&worker, id] { worker(id); });
        }
    };
    // Keeps `steady` threads moving while elements are left to start.
    const auto replaceHeldUp = [&] {
        if (s.allStarted() || s.threads >= limit)
            return;
        const qint64 heldUpSince = nowNs() - std::chrono::nanoseconds(kStall).count();
        int moving = 0;
        for (int i = 0; i < s.threads; ++i) {
            const qint64 since = s.busySince[size_t(i)].load(std::memory_order_relaxed);
            if (since == 0 || since > heldUpSince)
                ++moving;
        }
        addThreads(steady - moving);
    };
    addThreads(steady);

    std::deque<std::pair<qsizetype, Result>> batch;
    for (;;) {
        while (!s.callerNeeded(run)) {
            // Waits without the lock: a thread that wakes the caller never
            // finds it holding the lock on waking.
            s.callerWaiting = true;
            lock.unlock();
            const bool woken = s.callerWoken.try_acquire_for(kStall);
            lock.lock();
            s.callerWaiting = false;
            replaceHeldUp();
            if (!woken && !s.results.empty())
                break;
        }
        if (s.results.empty())
            break; // every thread has returned
        batch.swap(s.results);
        lock.unlock();
        bool stop = false;
        qsizetype handed = 0;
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
        if (s.waitingForSlot > 0) {
            lock.unlock();
            s.slotFreed.notify_all();
            lock.lock();
        }
    }
    lock.unlock();
    pool.waitForDone();
}

QString removalName(const QString& path)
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
    // Every removal of the batch looks for mounts in one reading of the table.
    const Mounts::SharedReading mounts;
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
    const Mounts::SharedReading mounts;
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
            report.currentName = removalName(files.at(i).url);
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
