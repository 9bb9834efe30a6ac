#include "core/AllocatedSizeWalk.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The sum is independent of the order of the walk, so a large folder is
// shared out between a few threads: the time of a warm walk is the kernel's
// stat calls, which scale with the threads. Memory stays flat: each thread
// holds one read buffer, a bounded number of unread directory records and one
// small record per level of the folder it is in.

namespace AllocatedSizeWalk {
namespace {
std::mutex g_mutex;
Tuning g_tuning;
OpenHook g_openHook;
std::atomic<bool> g_hasHook{false};
std::atomic<int> g_lastThreads{0};
} // namespace

Tuning tuning()
{
    std::lock_guard lock(g_mutex);
    return g_tuning;
}

void setTuning(const Tuning& t)
{
    std::lock_guard lock(g_mutex);
    g_tuning = t;
}

void setOpenHook(OpenHook hook)
{
    std::lock_guard lock(g_mutex);
    g_openHook = std::move(hook);
    g_hasHook.store(bool(g_openHook));
}

int lastWalkThreads() { return g_lastThreads.load(); }

} // namespace AllocatedSizeWalk

namespace {

using namespace AllocatedSizeWalk;

constexpr size_t kReadBuffer = 32 * 1024;

struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
    size_t operator()(const FileKey& k) const noexcept { return std::hash<ino_t>()(k.inode) ^ (size_t(k.device) << 1); }
};

int allowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool isPackage(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot[1] == 0)
        return false;
    return FileFacts::isPackageName(FileFacts::decode(name));
}

// What the threads of one walk share: the folders handed out, the sum, and
// the files with several hard links seen so far.
class SharedWalk {
public:
    SharedWalk(int threads, qint64 poolAfter, int window, size_t pendingBudget)
        : m_threads(threads), m_poolAfter(poolAfter), m_window(window), m_pendingBudget(pendingBudget)
    {
    }

    ~SharedWalk()
    {
        for (int fd : m_queue)
            ::close(fd);
    }

    int window() const { return m_window; }
    size_t pendingBudget() const { return m_pendingBudget; }
    bool poolWanted(qint64 entries) const { return m_threads > 1 && !m_poolStarted && entries >= m_poolAfter; }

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

    template <typename Body>
    void startPool(Body body)
    {
        m_poolStarted = true;
        for (int i = 1; i < m_threads; ++i) {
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

    int join()
    {
        for (std::thread& t : m_helpers)
            t.join();
        return 1 + int(m_helpers.size());
    }

private:
    const int m_threads;
    const qint64 m_poolAfter;
    const int m_window;
    const size_t m_pendingBudget;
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

// A depth-first walk on one thread. Each level of the folder stack keeps its
// descriptor (or, beyond the descriptor window, only its identity and read
// position), and the records of its last read batch not yet consumed.
class Walker {
public:
    explicit Walker(SharedWalk& shared, bool caller = false)
        : m_shared(shared), m_buffer(new char[kReadBuffer]), m_caller(caller)
    {
    }

    // Walks everything below the open folder `fd`, which it closes.
    void walk(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return;
        }
        push(fd, st);
        while (!m_stack.empty())
            step();
        // Folders opened to be handed out when no thread took them after all.
        while (!m_deferred.empty()) {
            const int next = m_deferred.back();
            m_deferred.pop_back();
            walk(next);
        }
    }

    qint64 sum() const { return m_sum; }

private:
    struct Level {
        int fd = -1; // -1 while closed to spare descriptors
        dev_t device = 0;
        ino_t inode = 0;
        off_t resume = 0;   // position after the last record consumed
        off_t readFrom = 0; // where the next read starts when `seek` is set
        bool seek = false;
        std::vector<char> pending; // records of the last batch not consumed yet
        size_t pos = 0;
        size_t searched = 0; // pending records before this offset hold no folder to hand out
    };

    void push(int fd, const struct stat& st)
    {
        Level level;
        level.fd = fd;
        level.device = st.st_dev;
        level.inode = st.st_ino;
        m_stack.push_back(std::move(level));
        ++m_open;
    }

    void releasePending(Level& level)
    {
        m_pendingBytes -= level.pending.size();
        std::vector<char>().swap(level.pending);
        level.pos = 0;
        level.searched = 0;
    }

    void closeLevel(Level& level)
    {
        if (!level.seek) {
            level.readFrom = ::lseek(level.fd, 0, SEEK_CUR);
            level.seek = true;
        }
        ::close(level.fd);
        level.fd = -1;
        --m_open;
        ++m_firstOpen;
    }

    // Closes the lowest open folder that is not the current one.
    bool spareDescriptor()
    {
        if (m_firstOpen + 1 >= m_stack.size())
            return false;
        closeLevel(m_stack[m_firstOpen]);
        return true;
    }

    static bool hookRefuses(const char* name)
    {
        if (!g_hasHook.load(std::memory_order_relaxed))
            return false;
        std::unique_lock lock(g_mutex);
        const OpenHook hook = g_openHook;
        lock.unlock();
        return hook && hook(name);
    }

    static int openFolder(int parentFd, const char* name)
    {
        return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    // Opens a subfolder of the current folder, closing folders further up
    // when this thread holds its share of descriptors (or the process has
    // none left).
    int openChild(int parentFd, const char* name)
    {
        if (hookRefuses(name))
            return -1;
        if (m_open >= m_shared.window())
            spareDescriptor();
        for (;;) {
            const int fd = openFolder(parentFd, name);
            if (fd >= 0)
                return fd;
            if ((errno != EMFILE && errno != ENFILE) || !spareDescriptor())
                return -1;
        }
    }

    void keepRemainder(Level& level, const char* p, const char* end)
    {
        const size_t n = size_t(end - p);
        if (n == 0)
            return;
        if (m_pendingBytes + n <= m_shared.pendingBudget()) {
            level.pending.assign(p, end);
            level.pos = 0;
            m_pendingBytes += n;
        } else {
            level.readFrom = level.resume;
            level.seek = true;
        }
    }

    void pop()
    {
        Level& top = m_stack.back();
        releasePending(top);
        const size_t parent = m_stack.size() - 2; // wraps when top is the last level
        if (m_stack.size() >= 2 && m_stack[parent].fd < 0) {
            // The parent was closed to spare descriptors: open it again through
            // "..", and go on only if it is still the same folder.
            const int fd = ::openat(top.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(top.fd);
            --m_open;
            m_stack.pop_back();
            Level& p = m_stack.back();
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != p.device || st.st_ino != p.inode) {
                if (fd >= 0)
                    ::close(fd);
                abandon();
                return;
            }
            p.fd = fd;
            ++m_open;
            m_firstOpen = m_stack.size() - 1;
            return;
        }
        ::close(top.fd);
        --m_open;
        m_stack.pop_back();
        if (m_firstOpen > m_stack.size())
            m_firstOpen = m_stack.size();
    }

    // The way back up was lost (the tree changed under the walk): what was
    // counted stays, the rest of this branch is not counted.
    void abandon()
    {
        for (Level& level : m_stack) {
            if (level.fd >= 0)
                ::close(level.fd);
            releasePending(level);
        }
        m_stack.clear();
        m_open = 0;
        m_firstOpen = 0;
    }

    // Counts one entry of the open folder `dirFd`. Returns the entry opened
    // when it is a folder to walk, else -1.
    int visit(int dirFd, const char* name, unsigned char type, struct stat& st)
    {
        if (name[0] == '.' || type == DT_LNK)
            return -1; // hidden entries (and "." ".."), links: not counted
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
            return -1;
        ++m_entries;
        if (S_ISLNK(st.st_mode))
            return -1;
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && st.st_nlink > 1 && !m_shared.firstSight(st))
            return -1;
        m_sum += qint64(st.st_blocks) * 512;
        if (!folder || isPackage(name))
            return -1;
        return openChild(dirFd, name);
    }

    // While threads wait, hands them the folders still to come in the
    // shallowest levels: the largest pieces of work this thread holds. A
    // record dealt with here is marked hidden so that its level passes over
    // it; one that cannot be opened for want of descriptors is left to the
    // level.
    void handOutShallow()
    {
        for (size_t i = m_firstOpen; i + 1 < m_stack.size() && m_shared.hungry(); ++i) {
            Level& level = m_stack[i];
            size_t at = std::max(level.pos, level.searched);
            while (at < level.pending.size() && m_shared.hungry()) {
                auto* record = reinterpret_cast<dirent64*>(level.pending.data() + at);
                at += record->d_reclen;
                char* name = record->d_name;
                if (record->d_type != DT_DIR || name[0] == '.')
                    continue;
                struct stat st {};
                if (::fstatat(level.fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0
                    || !S_ISDIR(st.st_mode) || isPackage(name))
                    continue; // the level deals with it as with any entry
                const int child = hookRefuses(name) ? -1 : openFolder(level.fd, name);
                if (child < 0 && (errno == EMFILE || errno == ENFILE))
                    continue;
                ++m_entries;
                m_sum += qint64(st.st_blocks) * 512;
                name[0] = '.';
                if (child >= 0 && !m_shared.donate(child))
                    m_deferred.push_back(child);
            }
            level.searched = at;
        }
    }

    void step()
    {
        if (m_shared.hungry())
            handOutShallow();
        Level* top = &m_stack.back();
        const char* p;
        const char* end;
        const bool fromPending = top->pos < top->pending.size();
        if (fromPending) {
            p = top->pending.data() + top->pos;
            end = top->pending.data() + top->pending.size();
        } else {
            releasePending(*top);
            if (top->seek) {
                top->seek = false;
                if (::lseek(top->fd, top->readFrom, SEEK_SET) < 0) {
                    pop();
                    return;
                }
            }
            const ssize_t n = ::getdents64(top->fd, m_buffer.get(), kReadBuffer);
            if (n <= 0) { // the end, or an unreadable or vanished folder
                pop();
                return;
            }
            p = m_buffer.get();
            end = p + n;
        }

        while (p < end) {
            const auto* record = reinterpret_cast<const dirent64*>(p);
            p += record->d_reclen;
            top->resume = record->d_off;
            struct stat st {};
            const int child = visit(top->fd, record->d_name, record->d_type, st);
            if (child < 0)
                continue;
            if (m_shared.donate(child))
                continue;
            if (fromPending)
                top->pos = size_t(p - top->pending.data());
            else
                keepRemainder(*top, p, end);
            push(child, st);
            maybeStartPool();
            return;
        }
        if (fromPending)
            releasePending(*top);
        maybeStartPool();
    }

    void maybeStartPool()
    {
        if (!m_caller || !m_shared.poolWanted(m_entries))
            return;
        SharedWalk* shared = &m_shared;
        m_shared.startPool([shared] {
            Walker helper(*shared);
            for (int fd = shared->take(); fd >= 0; fd = shared->take())
                helper.walk(fd);
            shared->add(helper.sum());
        });
    }

    SharedWalk& m_shared;
    std::unique_ptr<char[]> m_buffer;
    const bool m_caller;
    std::vector<Level> m_stack;
    std::vector<int> m_deferred;
    size_t m_firstOpen = 0; // levels below this index are closed
    int m_open = 0;
    size_t m_pendingBytes = 0;
    qint64 m_sum = 0;
    qint64 m_entries = 0;
};

int descriptorWindow(int threads, int configured)
{
    if (configured > 0)
        return std::max(2, configured);
    struct rlimit limit {};
    rlim_t soft = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        soft = limit.rlim_cur;
    const qint64 budget = std::clamp<qint64>(qint64(soft) / 8, 8, 512);
    return int(std::clamp<qint64>(budget / threads, 2, 64));
}

qint64 walkFolder(int fd)
{
    const Tuning t = AllocatedSizeWalk::tuning();
    const int threads = std::clamp(t.threads > 0 ? t.threads : std::min(allowedProcessors(), 8), 1, 64);
    SharedWalk shared(threads, t.poolAfterEntries, descriptorWindow(threads, t.descriptorWindow),
                      size_t(std::max<qint64>(0, t.pendingBudget)));
    Walker walker(shared, true);
    walker.walk(fd);
    int used = 1;
    if (shared.poolStarted()) {
        for (int next = shared.take(); next >= 0; next = shared.take())
            walker.walk(next);
        used = shared.join();
    }
    shared.add(walker.sum());
    g_lastThreads.store(used);
    return shared.total();
}

} // namespace

qint64 ScannerEngine::allocatedSize(const QString& path)
{
    const auto entry = FileFacts::stat(path);
    if (!entry || entry->isLink)
        return 0;
    if (!entry->isDir)
        return entry->allocated;
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entry->allocated;
    return walkFolder(fd);
}
