#pragma once

#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"
#include "platform/Mounts.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// What the threads of one measurement share. Internal to the walk.
//
// The calling thread walks alone until it has read `poolAfterEntries`
// entries, then starts the helper threads. A thread without work waits in
// take(); a busy thread that sees one waiting (hungry()) gives it a piece of
// its own work with donate(): a subfolder it has just opened, or the records
// of one folder it has not looked at yet (a batch). The thread reading a
// large folder also queues parts of each read ahead (donate(work, true)), so that
// the others find work waiting instead of waiting to be woken. The queue
// never holds more items than there are threads, so descriptors and memory
// stay bounded.
// The walk is over when every thread waits and nothing is queued, or when
// the cancel token is set.
//
// Descriptors: once the helpers run, the walk's threads together stay within
// a budget taken from the open-file limit and what the process has open.
// Past the budget less two per thread, a thread closes folders of its own
// before it opens one; so each thread can always open the two it needs (its
// current folder and the next, or the one it goes back up to), however many
// the others hold.

namespace FolderWalkDetail {

// Everything one measurement needs: the tuning, resolved, and the settings.
struct Plan {
    int threads = 1;
    qint64 poolAfterEntries = 0;
    int descriptorWindow = 2;  // open folders per thread, at least 2
    size_t pendingBudget = 0;  // unread records kept per thread, in bytes
    bool helpersFirst = false;
    AllocatedSizeWalk::OpenHook openHook;

    bool logical = false;
    bool countHidden = false;
    bool enterPackages = false;
    bool oneFileSystem = false;
    dev_t device = 0; // the location's, for oneFileSystem
    CancelToken cancel;
    std::vector<FileFacts::FileId> skipFolders; // sorted
    std::shared_ptr<FolderWalk::HardLinkSet> hardLinks; // never null
    // Mount points below the location, by the mount table: never looked at.
    std::shared_ptr<const Mounts::PointsBelow> mountPoints; // null: none
    std::atomic<qint64>* runningBytes = nullptr;

    bool skips(dev_t device, ino_t inode) const;
};

// The tuning of AllocatedSizeWalk resolved for this process (threads from its
// processors, the descriptor window from its open-file limit).
Plan tunedPlan();

// One piece of work handed from a thread to another: the open folder `fd`
// (owned by the item), walked whole, or only the directory records
// `records` (raw dirent64 records read from it) when there are any.
struct Work {
    int fd = -1;
    std::vector<char> records;
};

struct Outcome {
    qint64 bytes = 0;
    qint64 entries = 0;
    bool cancelled = false;
    int threads = 1;
    int shares = 0; // batches of records handed out
};

// Walks below the open folder `fd`, which it closes. Any thread.
Outcome sumBelow(int fd, const Plan& plan);

inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

class FolderWalkPool {
public:
    explicit FolderWalkPool(const Plan& plan) : m_plan(plan) {}

    ~FolderWalkPool()
    {
        for (const Work& work : m_queue)
            ::close(work.fd);
    }

    const Plan& plan() const { return m_plan; }

    // True when a thread holding `ownOpen` descriptors may open one more.
    bool mayOpen(int ownOpen) const
    {
        return ownOpen < 2 || m_held.load(std::memory_order_relaxed) + m_reserve < m_budget;
    }
    void opened() { m_held.fetch_add(1, std::memory_order_relaxed); }
    void closed() { m_held.fetch_sub(1, std::memory_order_relaxed); }

    // True when the calling thread, having read `entries`, should start the
    // helpers now.
    bool poolWanted(qint64 entries) const
    {
        return m_plan.threads > 1 && !m_poolStarted && entries >= m_plan.poolAfterEntries;
    }

    // True when a thread waits for work (a hint, read without the lock).
    bool hungry() const { return m_wanted.load(std::memory_order_relaxed) > 0; }
    // How many threads wait for work and have none queued yet (a hint).
    int wanted() const { return m_wanted.load(std::memory_order_relaxed); }

    // Queues `work` for a waiting thread and returns true; false (and `work`
    // left with the caller) when none waits. `ahead`: queues it even when
    // none waits yet, as long as the queue holds fewer items than there are
    // threads.
    bool donate(Work& work, bool ahead = false)
    {
        if (!ahead && m_wanted.load(std::memory_order_relaxed) <= 0)
            return false;
        std::lock_guard lock(m_mutex);
        if (ahead ? int(m_queue.size()) >= m_plan.threads : m_idle - int(m_queue.size()) <= 0)
            return false;
        if (!work.records.empty())
            ++m_shares;
        m_queue.push_back(std::move(work));
        work = Work();
        updateWanted();
        m_wake.notify_one();
        return true;
    }

    // True once the helpers run (any thread).
    bool helpersRunning() const { return m_helpersRunning.load(std::memory_order_relaxed); }

    // Waits for the next piece of work; false once every thread waits and
    // nothing is left, or the walk is cancelled.
    bool take(Work& out)
    {
        std::unique_lock lock(m_mutex);
        ++m_idle;
        if (m_plan.helpersFirst)
            m_ready.notify_all();
        for (;;) {
            if (m_plan.cancel.isCancelled())
                m_done = true;
            if (!m_done && !m_queue.empty()) {
                out = std::move(m_queue.front());
                m_queue.pop_front();
                --m_idle;
                updateWanted();
                return true;
            }
            if (m_done || m_idle == m_running) {
                m_done = true;
                m_wanted.store(0, std::memory_order_relaxed);
                m_wake.notify_all();
                return false;
            }
            updateWanted();
            m_wake.wait(lock);
        }
    }

    // A thread's totals, when it is done.
    void add(qint64 bytes, qint64 entries)
    {
        std::lock_guard lock(m_mutex);
        m_total = saturatingAdd(m_total, bytes);
        m_entries += entries;
    }
    qint64 total()
    {
        std::lock_guard lock(m_mutex);
        return m_total;
    }
    qint64 entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    int shares()
    {
        std::lock_guard lock(m_mutex);
        return m_shares;
    }

    // Starts the helper threads, each running `body` (the calling thread only).
    template <typename Body>
    void startPool(Body body)
    {
        m_poolStarted = true;
        const int free = freeDescriptors();
        const int threads = std::clamp(free / 4, 1, m_plan.threads);
        m_budget = m_held.load() + free - threads - 2; // the queue holds at most one per thread
        m_reserve = 2 * threads;
        m_helpersRunning.store(threads > 1, std::memory_order_relaxed);
        for (int i = 1; i < threads; ++i) {
            {
                std::lock_guard lock(m_mutex);
                ++m_running;
            }
            try {
                m_helpers.emplace_back(body);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                --m_running; // no thread: the walk goes on with the ones it has
                break;
            }
        }
    }
    bool poolStarted() const { return m_poolStarted; }

    // Waits until every helper waits for work (the calling thread, with
    // Plan::helpersFirst).
    void waitForHelpers()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_idle >= m_running - 1; });
    }

    // Waits for the helpers; the number of threads the walk ran on.
    int join()
    {
        for (std::thread& t : m_helpers)
            t.join();
        return 1 + int(m_helpers.size());
    }

private:
    // Descriptors this process may still open.
    static int freeDescriptors()
    {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 64;
        const rlim_t soft = std::min<rlim_t>(limit.rlim_cur, 1 << 20);
        int open = 0;
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds)
            fds = ::opendir("/dev/fd");
        if (!fds)
            return int(soft / 2);
        while (::readdir(fds))
            ++open;
        ::closedir(fds);
        return std::max(0, int(soft) - open);
    }

    void updateWanted() { m_wanted.store(m_idle - int(m_queue.size()), std::memory_order_relaxed); }

    const Plan& m_plan;
    bool m_poolStarted = false; // the calling thread's alone
    std::vector<std::thread> m_helpers;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ready;
    std::deque<Work> m_queue;
    int m_running = 1;
    int m_idle = 0;
    bool m_done = false;
    std::atomic<int> m_wanted{0};
    std::atomic<bool> m_helpersRunning{false};
    std::atomic<int> m_held{1}; // descriptors of the walk: the location's, the levels', the queue's
    int m_budget = std::numeric_limits<int>::max();
    int m_reserve = 0;
    qint64 m_total = 0;
    qint64 m_entries = 0;
    int m_shares = 0;
};

} // namespace FolderWalkDetail
