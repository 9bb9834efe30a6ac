#include "core/FolderWalk.h"
#include "core/FolderWalkPool.h"

#include "platform/FileFacts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The sum is independent of the order of the walk, so a large folder is
// shared out between a few threads: the time of a warm walk is the kernel's
// stat calls, which scale with the threads. Memory stays flat: each thread
// holds one read buffer, a bounded number of unread directory records and one
// small record per level of the folder it is in.

using FolderWalkDetail::FolderWalkPool;

namespace {

constexpr size_t kReadBuffer = 32 * 1024;

bool isPackage(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot[1] == 0)
        return false;
    return FileFacts::isPackageName(FileFacts::decode(name));
}

// A depth-first walk on one thread. Each level of the folder stack keeps its
// descriptor (or, beyond the descriptor window, only its identity and read
// position), and the records of its last read batch not yet consumed.
class Walker {
public:
    explicit Walker(FolderWalkPool& pool, bool caller = false)
        : m_pool(pool), m_buffer(new char[kReadBuffer]), m_caller(caller)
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

    bool hookRefuses(const char* name) const
    {
        const auto& hook = m_pool.settings().openHook;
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
        if (m_open >= m_pool.settings().descriptorWindow)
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
        if (m_pendingBytes + n <= m_pool.settings().pendingBudget) {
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
        if (!folder && st.st_nlink > 1 && !m_pool.firstSight(st))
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
        for (size_t i = m_firstOpen; i + 1 < m_stack.size() && m_pool.hungry(); ++i) {
            Level& level = m_stack[i];
            size_t at = std::max(level.pos, level.searched);
            while (at < level.pending.size() && m_pool.hungry()) {
                auto* record = reinterpret_cast<dirent64*>(level.pending.data() + at);
                at += record->d_reclen;
                char* name = record->d_name;
                if (record->d_type != DT_DIR || name[0] == '.')
                    continue;
                struct stat st {};
                if (::fstatat(level.fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0
                    || !S_ISDIR(st.st_mode) || isPackage(name))
                    continue; // the level deals with it as with any entry
                int child = -1;
                if (hookRefuses(name))
                    errno = EACCES;
                else
                    child = openFolder(level.fd, name);
                if (child < 0 && (errno == EMFILE || errno == ENFILE))
                    continue;
                ++m_entries;
                m_sum += qint64(st.st_blocks) * 512;
                name[0] = '.';
                if (child >= 0 && !m_pool.donate(child))
                    m_deferred.push_back(child);
            }
            level.searched = at;
        }
    }

    void step()
    {
        if (m_pool.hungry())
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
            if (m_pool.donate(child))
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
        if (!m_caller || !m_pool.poolWanted(m_entries))
            return;
        FolderWalkPool* pool = &m_pool;
        m_pool.startPool([pool] {
            Walker helper(*pool);
            for (int fd = pool->take(); fd >= 0; fd = pool->take())
                helper.walk(fd);
            pool->add(helper.sum());
        });
    }

    FolderWalkPool& m_pool;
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

} // namespace

namespace FolderWalk {

Result sumBelow(int fd, const Settings& settings)
{
    FolderWalkPool pool(settings);
    Walker walker(pool, true);
    walker.walk(fd);
    Result result;
    if (pool.poolStarted()) {
        for (int next = pool.take(); next >= 0; next = pool.take())
            walker.walk(next);
        result.threads = pool.join();
    }
    pool.add(walker.sum());
    result.bytes = pool.total();
    return result;
}

} // namespace FolderWalk
