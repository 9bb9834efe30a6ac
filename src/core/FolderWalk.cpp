#include "core/FolderWalkPool.h"

#include "platform/FileFacts.h"
#include "platform/Mounts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The walk below one folder, as FolderWalk::measure() runs it.
//
// Each thread walks depth first with a stack of the folders it is in (one
// Level each). A level reads its folder's directory records with getdents64
// into the thread's buffer and looks at them one by one: one fstatat per
// entry (no link followed, no automount; a mount point is left out, one the
// mount table names without being looked at), its size added to the thread's sum,
// and a subfolder opened and pushed. Records still to look at when the walk
// goes down are kept with their level ("pending"), up to a budget per thread;
// past it the level only keeps its position and reads them again later.
//
// Work is shared with idle threads (FolderWalkPool.h) in two ways: a
// subfolder just opened is handed over whole, and the records a level still
// has to look at are handed over in batches (with a duplicate of the
// folder's descriptor): equal parts from the end, one per waiting thread. A
// level that hands out batches simply stops earlier; a thread that takes one
// splits it again for the next idle one. A large folder is read in larger
// pieces from its third read on, and each piece is queued ahead in parts. So
// one flat folder of 40,000 files is stat'ed by every thread, and no record
// is looked at twice or marked.
//
// Descriptors: a thread keeps at most `descriptorWindow` folders open. When it
// needs more, it closes the shallowest of its levels, noting the position; it
// goes back into it through ".." (checking that it is still the same folder)
// and seeks to where it left off. Trees of any depth are walked this way.
//
// The sum does not depend on the order, so each thread keeps its own and the
// pool adds them up at the end; the running count is fed every few hundred
// entries. Every entry looks at the cancel token.

using FolderWalkDetail::FolderWalkPool;
using FolderWalkDetail::Plan;
using FolderWalkDetail::Work;

namespace {

constexpr size_t kReadBuffer = 32 * 1024; // one read of a folder's records
constexpr size_t kLargeRead = 256 * 1024;  // from the third read of a folder on
constexpr int kFlushEvery = 256; // entries between additions to the running count
constexpr size_t kMinShare = 16; // records in a batch that holds no folder
// A folder entered weighs as much as this many entries toward starting the
// helpers: trees of many small folders cost their opens and reads.
constexpr qint64 kFolderWeight = 16;

const dirent64* recordAt(const char* p) { return reinterpret_cast<const dirent64*>(p); }

size_t countRecords(const char* p, const char* end)
{
    size_t n = 0;
    for (; p < end; p += recordAt(p)->d_reclen)
        ++n;
    return n;
}

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

bool mayBeFolder(unsigned char type) { return type == DT_DIR || type == DT_UNKNOWN; }

bool isPackage(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot[1] == 0)
        return false;
    return FileFacts::isPackageName(FileFacts::decode(name));
}

class Walker {
public:
    explicit Walker(FolderWalkPool& pool, bool caller = false)
        : m_pool(pool), m_plan(pool.plan()), m_buffer(kReadBuffer), m_caller(caller)
    {
    }

    // Walks one piece of work to its end, or until the walk is cancelled.
    void walk(Work work)
    {
        struct stat st {};
        if (::fstat(work.fd, &st) != 0) {
            closeDescriptor(work.fd);
            return;
        }
        push(work.fd, st);
        if (!work.records.empty()) {
            Level& level = m_stack.back();
            level.batchOnly = true;
            level.pending = std::move(work.records);
            m_pendingBytes += level.pending.size();
        }
        while (!m_stack.empty())
            step();
    }

    // Hands this thread's totals to the pool.
    void finish()
    {
        flush();
        m_pool.add(m_sum, m_entries);
    }

private:
    struct Level {
        int fd = -1; // -1 while closed to spare descriptors
        dev_t device = 0;
        ino_t inode = 0;
        off_t resume = 0;   // position after the last record looked at
        off_t readFrom = 0; // where the next read starts when `seek` is set
        bool seek = false;
        bool batchOnly = false;    // a batch: its pending records are all it has to look at
        int reads = 0;             // of its records so far
        std::vector<char> pending; // records of the last read still to look at, from `pos`
        size_t pos = 0;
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
    }

    void closeLevel(Level& level)
    {
        if (!level.seek) {
            level.readFrom = ::lseek(level.fd, 0, SEEK_CUR);
            level.seek = true;
        }
        closeDescriptor(level.fd);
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

    int openDescriptor(int dirFd, const char* name, int flags)
    {
        const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
        if (fd >= 0)
            m_pool.opened();
        return fd;
    }

    void closeDescriptor(int fd)
    {
        ::close(fd);
        m_pool.closed();
    }

    // Opens a subfolder of the current folder, closing folders further up
    // when this thread holds its share of descriptors (or the walk or the
    // process has none left).
    int openChild(int parentFd, const char* name)
    {
        flush();
        const auto& hook = m_plan.openHook;
        if (hook && hook(name))
            return -1;
        if (m_open >= m_plan.descriptorWindow)
            spareDescriptor();
        while (!m_pool.mayOpen(m_open) && spareDescriptor()) {
        }
        for (;;) {
            const int fd = openDescriptor(parentFd, name, O_NOFOLLOW);
            if (fd >= 0)
                return fd;
            if ((errno != EMFILE && errno != ENFILE) || !spareDescriptor())
                return -1;
        }
    }

    // Keeps the records [p, end) with their level for when the walk comes
    // back, or only the position to read them again from. `mustKeep`: part of
    // this read was handed out, so it cannot be read again from a position.
    void keepRemainder(Level& level, const char* p, const char* end, bool mustKeep)
    {
        const size_t n = size_t(end - p);
        if (n == 0)
            return;
        if (mustKeep || m_pendingBytes + n <= m_plan.pendingBudget) {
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
            const int fd = openDescriptor(top.fd, "..", 0);
            closeDescriptor(top.fd);
            --m_open;
            m_stack.pop_back();
            Level& p = m_stack.back();
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != p.device || st.st_ino != p.inode) {
                if (fd >= 0)
                    closeDescriptor(fd);
                abandon();
                return;
            }
            p.fd = fd;
            ++m_open;
            m_firstOpen = m_stack.size() - 1;
            return;
        }
        closeDescriptor(top.fd);
        --m_open;
        m_stack.pop_back();
        if (m_firstOpen > m_stack.size())
            m_firstOpen = m_stack.size();
    }

    // Drops the rest of this thread's walk: the tree changed under it (the
    // way back up was lost) or the walk is cancelled. What was counted stays.
    void abandon()
    {
        for (Level& level : m_stack) {
            if (level.fd >= 0)
                closeDescriptor(level.fd);
            releasePending(level);
        }
        m_stack.clear();
        m_open = 0;
        m_firstOpen = 0;
    }

    void count(qint64 bytes)
    {
        m_sum = FolderWalkDetail::saturatingAdd(m_sum, bytes);
        m_unflushed += bytes;
        if (++m_sinceFlush >= kFlushEvery)
            flush();
    }

    // Adds what this thread counted since the last time to the running count.
    void flush()
    {
        if (m_plan.runningBytes && m_unflushed != 0)
            m_plan.runningBytes->fetch_add(m_unflushed, std::memory_order_relaxed);
        m_unflushed = 0;
        m_sinceFlush = 0;
    }

    // Counts one entry of the open folder of `level`. Returns the entry
    // opened when it is a folder to walk (its lstat in `st`), else -1.
    int visit(const Level& level, const char* name, unsigned char type, struct stat& st)
    {
        if (name[0] == '.' && (!m_plan.countHidden || isDotOrDotDot(name)))
            return -1;
        if (type == DT_LNK)
            return -1;
        // A mount point the table names is passed over unseen: one that does
        // not answer would hold the walk.
        if (m_plan.mountPoints && m_plan.mountPoints->contains(level.device, level.inode, name))
            return -1;
        const int dirFd = level.fd;
        bool mountPoint = false;
        if (!Mounts::statAt(dirFd, name, st, &mountPoint) || S_ISLNK(st.st_mode) || mountPoint)
            return -1;
        if (m_plan.oneFileSystem && st.st_dev != m_plan.device)
            return -1;
        const bool folder = S_ISDIR(st.st_mode);
        if (folder ? m_plan.skips(st.st_dev, st.st_ino)
                   : st.st_nlink > 1 && !m_plan.hardLinks->firstSight({st.st_dev, st.st_ino}))
            return -1;
        ++m_entries;
        if (!m_plan.logical)
            count(qint64(st.st_blocks) * 512);
        else if (!folder)
            count(qint64(st.st_size));
        if (!folder || (!m_plan.enterPackages && isPackage(name)))
            return -1;
        m_weight += kFolderWeight - 1;
        return openChild(dirFd, name);
    }

    // Hands the records [p, end) of `level` out to the waiting threads as
    // batches: equal parts from the end, one per waiting thread, this thread
    // keeping the first. Returns where this thread's part now ends (`end`
    // when nothing was handed out). A few records are handed out only when a
    // folder is among them. `inPending`: the records are the end of the
    // level's pending list, which is cut where the batches begin.
    const char* shareTail(Level& level, const char* p, const char* end, bool inPending, bool ahead = false)
    {
        const size_t n = countRecords(p, end);
        if (n < 2)
            return end;
        const size_t takers = ahead ? size_t(m_plan.threads) : size_t(std::max(m_pool.wanted(), 0)) + 1;
        size_t parts = std::min(takers, n / kMinShare);
        if (parts < 2) {
            parts = 2;
            bool folder = false;
            const char* q = p;
            for (size_t i = 0; i < n; q += recordAt(q)->d_reclen, ++i)
                folder = folder || (i >= n / 2 && mayBeFolder(recordAt(q)->d_type));
            if (!folder)
                return end;
        }
        // Where each part begins: this thread keeps the first, the largest
        // (ahead: it offers that one too, and keeps what the queue refuses).
        const size_t each = n / parts;
        const size_t first = n - each * (parts - 1);
        std::vector<const char*> starts;
        const char* q = p;
        if (ahead)
            starts.push_back(p);
        for (size_t i = 0; i < n; q += recordAt(q)->d_reclen, ++i) {
            if (i >= first && (i - first) % each == 0)
                starts.push_back(q);
        }
        const char* kept = end;
        while (!starts.empty() && m_pool.mayOpen(m_open + 2)) {
            const char* from = starts.back();
            Work work;
            work.fd = ::fcntl(level.fd, F_DUPFD_CLOEXEC, 0);
            if (work.fd < 0)
                break;
            m_pool.opened();
            work.records.assign(from, kept);
            if (!m_pool.donate(work, ahead)) {
                closeDescriptor(work.fd);
                break;
            }
            kept = from;
            starts.pop_back();
        }
        if (inPending && kept != end) {
            const size_t cut = size_t(kept - level.pending.data());
            m_pendingBytes -= level.pending.size() - cut;
            level.pending.resize(cut);
        }
        return kept;
    }

    // While threads wait, hands them records kept by the levels above the
    // current one, shallowest first: the largest pieces of work this thread
    // holds.
    void shareShallow()
    {
        for (size_t i = m_firstOpen; i + 1 < m_stack.size() && m_pool.hungry(); ++i) {
            Level& level = m_stack[i];
            while (m_pool.hungry() && level.pos < level.pending.size()) {
                const char* begin = level.pending.data() + level.pos;
                const char* end = level.pending.data() + level.pending.size();
                if (shareTail(level, begin, end, true) == end)
                    break;
            }
        }
    }

    // Looks at the next records of the current folder until it goes down
    // into a subfolder, or reaches the end of what it has read.
    void step()
    {
        if (m_pool.hungry())
            shareShallow();
        Level* top = &m_stack.back();
        const char* p;
        const char* end;
        const bool fromPending = top->pos < top->pending.size();
        if (fromPending) {
            p = top->pending.data() + top->pos;
            end = top->pending.data() + top->pending.size();
        } else {
            releasePending(*top);
            if (top->batchOnly) {
                pop();
                return;
            }
            if (top->seek) {
                top->seek = false;
                if (::lseek(top->fd, top->readFrom, SEEK_SET) < 0) {
                    pop();
                    return;
                }
            }
            // A large folder is read in larger pieces, which are shared out
            // in parts large enough to be worth the handing over.
            if (++top->reads > 2 && m_buffer.size() < kLargeRead)
                m_buffer.resize(kLargeRead);
            const size_t size = top->reads > 2 ? m_buffer.size() : kReadBuffer;
            const ssize_t n = ::getdents64(top->fd, m_buffer.data(), size);
            if (n <= 0) { // the end, or an unreadable or vanished folder
                pop();
                return;
            }
            p = m_buffer.data();
            end = p + n;
        }

        // Part of a fresh read is handed out only when the rest of it can be
        // kept (the folder cannot be read again from a position once records
        // in its middle have gone to another thread): within the budget and
        // one large read more.
        const bool mayShare = fromPending || m_pendingBytes + size_t(end - p) <= m_plan.pendingBudget + kLargeRead;
        bool shared = false;
        if (mayShare && !fromPending && top->reads > 2 && m_pool.helpersRunning()) {
            // A large folder: most of this read goes to the queue at once, so
            // that the helpers find the next part waiting when they finish one.
            const char* kept = shareTail(*top, p, end, false, true);
            shared = kept != end;
            end = kept;
        }
        while (p < end) {
            if (m_plan.cancel.isCancelled()) {
                abandon();
                return;
            }
            if (mayShare && m_pool.hungry()) {
                const char* kept = shareTail(*top, p, end, fromPending);
                shared = shared || kept != end;
                end = kept;
            }
            const dirent64* record = recordAt(p);
            p += record->d_reclen;
            top->resume = record->d_off;
            struct stat st {};
            const int child = visit(*top, record->d_name, record->d_type, st);
            if (m_caller && (m_entries & 255) == 0)
                maybeStartPool();
            if (child < 0)
                continue;
            Work work{child, {}};
            if (m_pool.donate(work))
                continue;
            if (fromPending)
                top->pos = size_t(p - top->pending.data());
            else
                keepRemainder(*top, p, end, shared);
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
        if (!m_caller || !m_pool.poolWanted(m_entries + m_weight))
            return;
        FolderWalkPool* pool = &m_pool;
        m_pool.startPool([pool] {
            Walker helper(*pool);
            for (Work work; pool->take(work);)
                helper.walk(std::move(work));
            helper.finish();
        });
        if (m_plan.helpersFirst)
            m_pool.waitForHelpers();
    }

    FolderWalkPool& m_pool;
    const Plan& m_plan;
    std::vector<char> m_buffer;
    const bool m_caller;
    std::vector<Level> m_stack;
    size_t m_firstOpen = 0; // levels below this index are closed
    int m_open = 0;
    size_t m_pendingBytes = 0;
    qint64 m_sum = 0;
    qint64 m_entries = 0;
    qint64 m_weight = 0; // what the folders entered add to m_entries toward the pool
    qint64 m_unflushed = 0;
    int m_sinceFlush = 0;
};

} // namespace

namespace FolderWalkDetail {

Outcome sumBelow(int fd, const Plan& plan)
{
    FolderWalkPool pool(plan);
    Walker walker(pool, true);
    walker.walk(Work{fd, {}});
    Outcome outcome;
    if (pool.poolStarted()) {
        for (Work work; pool.take(work);)
            walker.walk(std::move(work));
        outcome.threads = pool.join();
    }
    walker.finish();
    outcome.bytes = pool.total();
    outcome.entries = pool.entries();
    outcome.shares = pool.shares();
    outcome.cancelled = plan.cancel.isCancelled();
    return outcome;
}

} // namespace FolderWalkDetail
