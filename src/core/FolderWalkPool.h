#pragma once

#include "core/FolderWalk.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// What the threads of one folder walk share: the folders handed from busy
// threads to idle ones (open descriptors, at most one per idle thread), the
// sum, and the files with several hard links seen so far. Internal to the walk.

namespace FolderWalkDetail {

struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
    size_t operator()(const FileKey& k) const noexcept { return std::hash<ino_t>()(k.inode) ^ (size_t(k.device) << 1); }
};

class FolderWalkPool {
public:
    explicit FolderWalkPool(const FolderWalk::Settings& settings) : m_settings(settings) {}

    ~FolderWalkPool()
    {
        for (int fd : m_queue)
            ::close(fd);
    }

    const FolderWalk::Settings& settings() const { return m_settings; }
    // True when the calling thread, having read `entries`, should start the
    // helpers now.
    bool poolWanted(qint64 entries) const
    {
        return m_settings.threads > 1 && !m_poolStarted && entries >= m_settings.poolAfterEntries;
    }

    // True when a thread waits for a folder (a hint, read without the lock).
    bool hungry() const { return m_wanted.load(std::memory_order_relaxed) > 0; }

    // Hands the open folder `fd` to an idle thread; false when none waits.
    bool donate(int fd)
    {
        if (m_wanted.load(std::memory_order_relaxed) <= 0)
            return false;
        std::lock_guard lock(m_mutex);
        if (m_idle - int(m_queue.size()) <= 0)
            return false;
        m_queue.push_back(fd);
        m_wanted.store(m_idle - int(m_queue.size()), std::memory_order_relaxed);
        m_wake.notify_one();
        return true;
    }

    // The next folder to walk, waiting for one; -1 once every thread is idle
    // and nothing is left.
    int take()
    {
        std::unique_lock lock(m_mutex);
        ++m_idle;
        for (;;) {
            if (!m_queue.empty()) {
                const int fd = m_queue.front();
                m_queue.pop_front();
                --m_idle;
                m_wanted.store(m_idle - int(m_queue.size()), std::memory_order_relaxed);
                return fd;
            }
            if (m_done || m_idle == m_running) {
                m_done = true;
                m_wanted.store(0, std::memory_order_relaxed);
                m_wake.notify_all();
                return -1;
            }
            m_wanted.store(m_idle - int(m_queue.size()), std::memory_order_relaxed);
            m_wake.wait(lock);
        }
    }

    // True the first time a file with several links is seen in this walk.
    bool firstSight(const struct stat& st)
    {
        std::lock_guard lock(m_linkMutex);
        return m_links.insert(FileKey{st.st_dev, st.st_ino}).second;
    }

    void add(qint64 bytes) { m_total.fetch_add(bytes, std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(); }

    // Starts the helper threads, each running `body` (the calling thread only).
    template <typename Body>
    void startPool(Body body)
    {
        m_poolStarted = true;
        for (int i = 1; i < m_settings.threads; ++i) {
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

    // Waits for the helpers; the number of threads the walk ran on.
    int join()
    {
        for (std::thread& t : m_helpers)
            t.join();
        return 1 + int(m_helpers.size());
    }

private:
    const FolderWalk::Settings m_settings;
    bool m_poolStarted = false; // the calling thread's alone
    std::vector<std::thread> m_helpers;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_queue;
    int m_running = 1;
    int m_idle = 0;
    bool m_done = false;
    std::atomic<int> m_wanted{0};

    std::mutex m_linkMutex;
    std::unordered_set<FileKey, FileKeyHash> m_links;
    std::atomic<qint64> m_total{0};
};

} // namespace FolderWalkDetail
