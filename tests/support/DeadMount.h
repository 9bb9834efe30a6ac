#pragma once

#include "MountNamespace.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A volume that never answers, as a network share whose server is gone: a
// FUSE file system whose requests nobody reads, mounted in the test's own
// mount namespace (MountNamespace::enter() first) on a folder or a file. Any
// look at its root (a stat, a listing) waits until the connection closes:
// release() (or the destructor) closes it, which ends every such wait with an
// error, and detaches the mount. So that a fault never hangs a test run, the
// connection also closes by itself after `kLifetime`. Needs /dev/fuse;
// without it mount() notes the mounts missing (the program ends as skipped).
class DeadMount {
public:
    static constexpr std::chrono::seconds kLifetime{120};

    DeadMount() = default;
    ~DeadMount() { release(); }
    DeadMount(const DeadMount&) = delete;
    DeadMount& operator=(const DeadMount&) = delete;

    // Mounts it at `point` (a folder or a file) as the file system type
    // `type` ("fuse.stub", or a network one such as "fuse.sshfs"); false
    // (errno set) when it cannot be made.
    bool mount(const QString& point, const QByteArray& type)
    {
        const QByteArray where = QFile::encodeName(point);
        struct stat st {};
        if (::lstat(where.constData(), &st) != 0)
            return MountNamespace::noted(false);
        const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return MountNamespace::noted(false);
        const QByteArray options = "fd=" + QByteArray::number(fd) + ",rootmode="
                                   + QByteArray::number(S_ISDIR(st.st_mode) ? 040000 : 0100000, 8)
                                   + ",user_id=0,group_id=0";
        if (::mount("dead", where.constData(), type.constData(), 0, options.constData()) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return MountNamespace::noted(false);
        }
        m_point = point;
        m_closed = false;
        m_keeper = std::thread([this, fd] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kLifetime, [this] { return m_closed; });
            ::close(fd);
        });
        return true;
    }

    // Ends every wait on it and takes it away.
    void release()
    {
        if (m_keeper.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_closed = true;
            }
            m_wake.notify_all();
            m_keeper.join();
        }
        if (!m_point.isEmpty())
            MountNamespace::unmount(m_point);
        m_point.clear();
    }

private:
    QString m_point;
    std::thread m_keeper; // owns the connection's descriptor
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_closed = true;
};
