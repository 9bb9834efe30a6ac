/*
 * Answers whether an entry is the root of a mount or holds one below it, and opens folders without
 * crossing a mount, using statx, openat2 and the per-namespace MountTable readings. statAt is the
 * base: it takes statx's mount-root attribute where the kernel reports it, and otherwise compares
 * the entry's identity with the mount points of the thread's table. holdsMount builds on statAt,
 * then on the folder's mount id and kernel path, and asks the table's holds. All threads share
 * three atomics: two test switches, and a count of living SharedReading objects that decides
 * whether holdsMount reads its table fresh or reuses the kept reading. PointsBelow turns table
 * paths into folder identities once, so a walk can later match entries with fstat alone.
 */
#include "platform/Mounts.h"

#include "platform/FileFacts.h"
#include "platform/MountTable.h"

#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <tuple>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace Mounts {

namespace {

#ifdef __linux__
// STATX_MNT_ID and STATX_ATTR_MOUNT_ROOT (kernel 5.8), for older headers.
#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

// Copies statx's answer into a struct stat so callers see one type whichever call answered; the
// reset leaves every field statx does not fill at zero.
void fill(const struct statx& sx, struct stat& st)
{
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = off_t(sx.stx_size);
    st.st_blksize = blksize_t(sx.stx_blksize);
    st.st_blocks = blkcnt_t(sx.stx_blocks);
    st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
}
#endif

// The first two start true and change only through the test hooks; g_sharedReadings counts the
// SharedReading objects alive in any thread.
std::atomic_bool g_tableReading{true};
std::atomic_bool g_mountRootAttribute{true};
std::atomic_int g_sharedReadings{0};

// Without statx's answer: whether the entry is the root of a mount point in
// the thread's mount table, by identity. Identities do not change when a
// folder is renamed: the reading kept until the kernel reports a change is
// exact.
bool inMountTable(const struct stat& st)
{
    // A link is answered false without reading the table.
    if (S_ISLNK(st.st_mode))
        return false;
    // false: the kept reading is reused unless the kernel reported a change or readAgain ran since
    // it was read.
    const std::shared_ptr<const MountTable> table = MountTable::current(false);
    return table && table->isMountRoot({st.st_dev, st.st_ino});
}

} // namespace

QByteArray kernelPath(int fd)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink does not end the buffer with a zero; a result that fills the buffer may be cut, and
    // a target that does not start with '/' is no path in the tree, so both give empty.
    if (n <= 0 || size_t(n) >= sizeof buffer || buffer[0] != '/')
        return {};
    return QByteArray(buffer, n);
}

void PointsBelow::add(int fd)
{
    const QByteArray folder = kernelPath(fd);
    const std::shared_ptr<const MountTable> table = folder.isEmpty() ? nullptr : MountTable::current(false);
    if (!table)
        return;
    // For folder "/srv" and point "/srv/a/b", skip is 5 and below is "a/b"; for "/" skip is 1, so
    // "/a" gives "a".
    const qsizetype skip = folder == "/" ? 1 : folder.size() + 1;
    for (const QByteArray& point : table->pointsBelow(folder)) {
        // The folder holding the point lies on `fd`'s own mount: nothing
        // below `fd` is mounted on the way to it.
        const QByteArray below = point.mid(skip);
        const qsizetype slash = below.lastIndexOf('/');
        struct stat st {};
        // A point directly in the folder takes fd's own identity; for "a/b" the folder "a" is
        // opened through openFolder, which refuses to cross a mount, and "b" is kept as the name.
        if (slash < 0) {
            if (::fstat(fd, &st) != 0)
                continue;
        } else {
            const int parent = openFolder(fd, below.left(slash).constData());
            const bool read = parent >= 0 && ::fstat(parent, &st) == 0;
            if (parent >= 0)
                ::close(parent);
            if (!read)
                continue;
        }
        m_points.push_back({st.st_dev, st.st_ino, below.mid(slash + 1)});
    }
    // Sorted by device, inode and name, so one folder's entries form a single range that contains
    // finds with lower_bound.
    std::sort(m_points.begin(), m_points.end(), [](const Point& a, const Point& b) {
        return std::tie(a.device, a.inode, a.name) < std::tie(b.device, b.inode, b.name);
    });
}

bool PointsBelow::contains(dev_t device, ino_t inode, const char* name) const
{
    const QByteArrayView wanted(name);
    // The key compares device and inode only; the loop then scans that range for the name.
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), std::tie(device, inode),
                                     [](const Point& p, const std::tuple<dev_t&, ino_t&>& key) {
                                         return std::tie(p.device, p.inode) < key;
                                     });
    for (auto it = at; it != m_points.end() && it->device == device && it->inode == inode; ++it) {
        if (it->name == wanted)
            return true;
    }
    return false;
}

bool PointsBelow::contains(int dir, const char* name) const
{
    struct stat st {};
    return !m_points.empty() && ::fstat(dir, &st) == 0 && contains(st.st_dev, st.st_ino, name);
}

bool namedInTable(int dir, const char* name)
{
    const QByteArray folder = kernelPath(dir);
    const std::shared_ptr<const MountTable> table = folder.isEmpty() ? nullptr : MountTable::current(false);
    if (!table || !*name || std::strchr(name, '/'))
        return false;
    // A direct child cannot lie below another point strictly below the folder, so pointsBelow's
    // pruning never drops it, and its sorted result allows binary_search.
    const QByteArray entry = (folder == "/" ? folder : folder + '/') + name;
    const std::vector<QByteArray> below = table->pointsBelow(folder);
    return std::binary_search(below.begin(), below.end(), entry);
}

QByteArray readTable(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out = readToEnd(fd);
    ::close(fd);
    return out;
}

QByteArray readToEnd(int fd)
{
    QByteArray out;
    char buffer[65536];
    for (;;) {
        // Reads until end of file (0) or an error other than EINTR; an error stops quietly and
        // keeps what was read so far.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

QByteArray unescape(const QByteArray& field)
{
    if (!field.contains('\\'))
        return field;
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three digits after the backslash: "\040" gives 32, a space, and i moves
        // past the digits; text that is not octal, or "\777" (511), is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

QByteArray pathOf(int fd) { return kernelPath(fd); }

bool statAt(int dir, const char* name, struct stat& st, bool* mountPoint)
{
#ifdef __linux__
    struct statx sx {};
    // What the system holds of the entry, without a request to its file
    // system where that keeps it: a mount root is known without asking the
    // volume mounted there (which may never answer), and a local file
    // system's values are exact either way.
    if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &sx) == 0) {
        fill(sx, st);
        if (mountPoint) {
            // The attribute is trusted only when stx_attributes_mask says the kernel supports it
            // and the test hook allows it; otherwise the table's identities answer.
            if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && g_mountRootAttribute.load(std::memory_order_relaxed))
                *mountPoint = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
            else
                *mountPoint = inMountTable(st);
        }
        return true;
    }
    // Any failure other than ENOSYS belongs to the entry itself and returns false with errno; only
    // a kernel without statx falls through to fstatat.
    if (errno != ENOSYS)
        return false;
#endif
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
        return false;
    if (mountPoint)
        *mountPoint = inMountTable(st);
    return true;
}

quint64 mountId(int fd)
{
#ifdef __linux__
    struct statx sx {};
    // AT_EMPTY_PATH asks about the descriptor itself; stx_mask must confirm the mount id, since
    // older kernels leave it unfilled.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID))
        return sx.stx_mnt_id;
    // Kernels before statx's mount id tell it in the descriptor's information.
    for (const QByteArray& line : readTable("/proc/self/fdinfo/" + QByteArray::number(fd)).split('\n')) {
        // "mnt_id:" is 7 characters long, so mid(7) is the number that follows.
        if (line.startsWith("mnt_id:"))
            return line.mid(7).trimmed().toULongLong();
    }
#endif
    (void)fd;
    return 0;
}

std::optional<bool> holdsMountIn(const QByteArray& table, quint64 mountId, const QByteArray& folderPath,
                                 const QByteArray& name)
{
    return MountTable(table).holds(mountId, folderPath, name);
}

std::optional<bool> holdsMount(int dir, const char* name)
{
    struct stat st {};
    bool mountPoint = false;
    // An entry that cannot be read (a missing one) holds nothing: false, not nullopt.
    if (!statAt(dir, name, st, &mountPoint))
        return false;
    if (mountPoint)
        return true;
    // Only a folder can hold a mount below it, so a file or link that is not a mount root gives
    // false.
    if (!S_ISDIR(st.st_mode))
        return false;
    if (!g_tableReading.load(std::memory_order_relaxed))
        return std::nullopt;
    const quint64 id = mountId(dir);
    const QByteArray folder = kernelPath(dir);
    if (id == 0 || folder.isEmpty())
        return std::nullopt;
    // This thread's own table: a thread may have a mount namespace of its own.
    const std::shared_ptr<const MountTable> table = MountTable::current(g_sharedReadings.load() == 0);
    if (!table)
        return std::nullopt;
    return table->holds(id, folder, name);
}

SharedReading::SharedReading()
{
    // Batches that overlap (an emptying and the batch it runs) share the
    // reading the first of them began with.
    if (g_sharedReadings.fetch_add(1) == 0)
        MountTable::readAgain();
}

// Once the last one ends, the count is 0 and each look reads the table fresh again.
SharedReading::~SharedReading() { --g_sharedReadings; }

void setTableReading(bool enabled) { g_tableReading.store(enabled); }

void setMountRootAttribute(bool used) { g_mountRootAttribute.store(used); }

bool onSameMount(int a, int b)
{
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0)
        return false;
    if (sa.st_dev != sb.st_dev)
        return false;
    // A bind mount of the same file system keeps the device: ask for the mount.
    const quint64 ma = mountId(a), mb = mountId(b);
    // A mount id of 0 means the kernel could not tell, and then equal devices alone decide.
    return ma == 0 || mb == 0 || ma == mb;
}

int openFolder(int dir, const char* relative)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
#ifdef SYS_openat2
    open_how how{};
    how.flags = flags;
    // RESOLVE_BENEATH keeps resolution below dir; RESOLVE_NO_XDEV fails with EXDEV where a mount
    // would be crossed.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_XDEV;
    const long opened = ::syscall(SYS_openat2, dir, relative, &how, sizeof how);
    // ENOSYS and EPERM fall back to openat; any other error, such as ELOOP or EXDEV, is returned
    // as it is.
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM))
        return int(opened);
#endif
    const int fd = ::openat(dir, relative, flags);
    // The fallback compares the opened folder's mount with dir's and reports EXDEV when they
    // differ.
    if (fd < 0 || onSameMount(dir, fd))
        return fd;
    ::close(fd);
    errno = EXDEV;
    return -1;
}

bool isMountPoint(const QString& path)
{
    const QByteArray encoded = FileFacts::encode(path);
    if (encoded.isEmpty())
        return false;
    // "/" is answered as a mount root without a look.
    if (encoded == "/")
        return true;
    struct stat st {};
    bool mountPoint = false;
    return statAt(AT_FDCWD, encoded.constData(), st, &mountPoint) && mountPoint;
}

QString mountRoot(const QString& path)
{
    const QByteArray encoded = FileFacts::encode(path);
    // realpath follows every link, so for "/home/u/x" with a mount at /home the climb looks at
    // /home/u/x, /home/u, then /home and stops there.
    char* real = encoded.isEmpty() ? nullptr : ::realpath(encoded.constData(), nullptr);
    if (!real)
        return {};
    // Climb from the real location up to the first mount point.
    QByteArray at(real);
    ::free(real);
    while (at != "/") {
        bool mountPoint = false;
        struct stat st {};
        if (!statAt(AT_FDCWD, at.constData(), st, &mountPoint))
            return {};
        if (mountPoint)
            break;
        const qsizetype slash = at.lastIndexOf('/');
        // "/home".lastIndexOf('/') is 0, so the parent of a top-level folder becomes "/", which
        // ends the loop.
        at = slash <= 0 ? QByteArray("/") : at.left(slash);
    }
    return FileFacts::decode(at);
}

} // namespace Mounts
