#pragma once

#include "MountNamespace.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// A volume that answers everything but the look-up of some names, as a
// network share that serves its folders but hangs on one file: a small
// read-only FUSE file system served by a thread of the test (no library: the
// kernel's protocol, linux/fuse.h), mounted in the test's own mount namespace
// (MountNamespace::enter() first) on a folder. Its folders list, its entries
// answer stat and read zeros, every change is refused (EROFS); a look-up of a
// stuck name is never answered, so whatever looks at that entry (a stat, an
// open, a removal) waits until release() (or the destructor) closes the
// connection, which ends every such wait with an error, and detaches the
// mount. So that a fault never hangs a test run, the connection also closes
// by itself after `kLifetime`. Needs /dev/fuse; without it mount() notes the
// mounts missing (the program ends as skipped).
class StuckVolume {
public:
    static constexpr std::chrono::seconds kLifetime{120};

    // One entry of the volume, by its path below the top ("a/b.bin").
    struct Entry {
        QByteArray path;
        bool folder = false;
        qint64 size = 0;
    };

    StuckVolume() = default;
    ~StuckVolume() { release(); }
    StuckVolume(const StuckVolume&) = delete;
    StuckVolume& operator=(const StuckVolume&) = delete;

    // Mounts it at the folder `point`, serving `tree` (a folder's parents
    // come before it; every entry belongs to the current user), with the
    // look-ups of the entries named in `stuck` ("a/stuck") never answered.
    // False (errno set) when it cannot be made.
    bool mount(const QString& point, const QList<Entry>& tree, const QList<QByteArray>& stuck,
               const QByteArray& type = "fuse.stub")
    {
        m_nodes = {Node{{}, 0, true, 0, 040755}};
        for (const Entry& entry : tree) {
            const qsizetype slash = entry.path.lastIndexOf('/');
            const QByteArray parent = slash < 0 ? QByteArray() : entry.path.left(slash);
            const auto up = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const Node& n) { return n.path == parent; });
            if (up == m_nodes.end()) {
                errno = EINVAL;
                return false;
            }
            m_nodes.push_back({entry.path, quint64(up - m_nodes.begin()) + 1, entry.folder, entry.size,
                               entry.folder ? 040700u : 0100600u});
        }
        m_stuck = stuck;
        const QByteArray where = QFile::encodeName(point);
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return MountNamespace::noted(false);
        const QByteArray options =
            "fd=" + QByteArray::number(m_fd) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("stuck", where.constData(), type.constData(), 0, options.constData()) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            errno = error;
            return MountNamespace::noted(false);
        }
        m_point = point;
        m_server = std::thread([this] { serve(); });
        return true;
    }

    // Look-ups of stuck names that wait now.
    int waiting() const { return m_waiting.load(); }

    // Ends every wait on it and takes it away.
    void release()
    {
        if (m_server.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &stop, 1);
            m_server.join();
            ::close(m_stop[0]);
            ::close(m_stop[1]);
        }
        if (!m_point.isEmpty())
            MountNamespace::unmount(m_point);
        m_point.clear();
    }

private:
    struct Node {
        QByteArray path;
        quint64 parent = 0; // node id of its folder
        bool folder = false;
        qint64 size = 0;
        quint32 mode = 0;
    };

    // Node ids are 1 (the top) and up, in tree order.
    const Node* node(quint64 id) const { return id >= 1 && id <= m_nodes.size() ? &m_nodes[id - 1] : nullptr; }

    fuse_attr attrOf(quint64 id) const
    {
        const Node& n = m_nodes[id - 1];
        fuse_attr attr {};
        attr.ino = id;
        attr.size = quint64(n.size);
        attr.blocks = quint64((n.size + 511) / 512);
        attr.atime = attr.mtime = attr.ctime = 1'700'000'000;
        attr.mode = n.mode;
        attr.nlink = n.folder ? 2 : 1;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        attr.blksize = 4096;
        return attr;
    }

    void reply(quint64 unique, int error, const void* data = nullptr, size_t size = 0)
    {
        fuse_out_header out {};
        out.len = quint32(sizeof out + size);
        out.error = -error;
        out.unique = unique;
        iovec parts[2] = {{&out, sizeof out}, {const_cast<void*>(data), size}};
        [[maybe_unused]] const ssize_t n = ::writev(m_fd, parts, size > 0 ? 2 : 1);
    }

    void serve()
    {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        const auto end = std::chrono::steady_clock::now() + kLifetime;
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(fds, 2, int(left.count())) < 0 || (fds[1].revents & POLLIN))
                break;
            if (!(fds[0].revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN))
                continue;
            if (n < ssize_t(sizeof(fuse_in_header)))
                break;
            const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
            answer(*in, buffer.data() + sizeof *in);
        }
        // Closing the connection ends every request still waiting.
        ::close(m_fd);
        m_fd = -1;
        m_waiting.store(0);
    }

    void answer(const fuse_in_header& in, const char* payload)
    {
        switch (in.opcode) {
        case FUSE_INIT: {
            const auto* init = reinterpret_cast<const fuse_init_in*>(payload);
            fuse_init_out out {};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init->max_readahead;
            out.max_background = 16;
            out.congestion_threshold = 12;
            out.max_write = 65536;
            out.time_gran = 1;
            out.max_pages = 16;
            reply(in.unique, 0, &out, sizeof out);
            return;
        }
        case FUSE_LOOKUP: {
            const Node* parent = node(in.nodeid);
            const QByteArray name(payload);
            const QByteArray path = parent && !parent->path.isEmpty() ? parent->path + '/' + name : name;
            if (m_stuck.contains(path)) {
                ++m_waiting; // never answered
                return;
            }
            const auto found = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const Node& n) { return n.path == path; });
            if (!parent || found == m_nodes.end() || found == m_nodes.begin()) {
                reply(in.unique, ENOENT);
                return;
            }
            fuse_entry_out out {};
            out.nodeid = quint64(found - m_nodes.begin()) + 1;
            out.attr = attrOf(out.nodeid);
            reply(in.unique, 0, &out, sizeof out);
            return;
        }
        case FUSE_GETATTR: {
            if (!node(in.nodeid)) {
                reply(in.unique, ENOENT);
                return;
            }
            fuse_attr_out out {};
            out.attr = attrOf(in.nodeid);
            reply(in.unique, 0, &out, sizeof out);
            return;
        }
        case FUSE_OPENDIR:
        case FUSE_OPEN: {
            fuse_open_out out {};
            out.fh = in.nodeid;
            reply(in.unique, 0, &out, sizeof out);
            return;
        }
        case FUSE_READDIR: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(payload);
            std::vector<char> out;
            quint64 index = 0;
            for (size_t i = 1; i < m_nodes.size(); ++i) {
                if (m_nodes[i].parent != in.nodeid)
                    continue;
                if (index++ < read->offset)
                    continue;
                const QByteArray name = m_nodes[i].path.mid(m_nodes[i].path.lastIndexOf('/') + 1);
                const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + size_t(name.size()));
                if (out.size() + size > read->size)
                    break;
                const size_t at = out.size();
                out.resize(at + size, 0);
                auto* entry = reinterpret_cast<fuse_dirent*>(out.data() + at);
                entry->ino = i + 1;
                entry->off = index;
                entry->namelen = quint32(name.size());
                entry->type = m_nodes[i].folder ? DT_DIR : DT_REG;
                std::memcpy(out.data() + at + FUSE_NAME_OFFSET, name.constData(), size_t(name.size()));
            }
            reply(in.unique, 0, out.data(), out.size());
            return;
        }
        case FUSE_READ: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(payload);
            const Node* n = node(in.nodeid);
            const qint64 left = n ? std::max<qint64>(0, n->size - qint64(read->offset)) : 0;
            const std::vector<char> zeros(size_t(std::min<qint64>(left, read->size)), 0);
            reply(in.unique, 0, zeros.data(), zeros.size());
            return;
        }
        case FUSE_STATFS: {
            fuse_statfs_out out {};
            out.st.blocks = 1000;
            out.st.bsize = 4096;
            out.st.frsize = 4096;
            out.st.namelen = 255;
            reply(in.unique, 0, &out, sizeof out);
            return;
        }
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_FLUSH:
        case FUSE_FSYNC:
        case FUSE_FSYNCDIR:
        case FUSE_ACCESS:
        case FUSE_DESTROY:
            reply(in.unique, 0);
            return;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return; // no answer expected
        case FUSE_GETXATTR:
        case FUSE_LISTXATTR:
        case FUSE_SETXATTR:
        case FUSE_REMOVEXATTR:
        case FUSE_GETLK:
        case FUSE_BMAP:
            reply(in.unique, ENOSYS);
            return;
        default:
            reply(in.unique, EROFS); // every change
            return;
        }
    }

    std::vector<Node> m_nodes;
    QList<QByteArray> m_stuck;
    QString m_point;
    int m_fd = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_server;
    std::atomic_int m_waiting{0};
};
