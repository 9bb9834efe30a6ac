#include "platform/MountTable.h"

#include "platform/Mounts.h"

#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// `path` below `base` as "/rest" ("" for `base` itself); nullopt outside it.
std::optional<QByteArray> below(const QByteArray& path, const QByteArray& base)
{
    if (base == "/")
        return path == "/" ? QByteArray() : path;
    if (path == base)
        return QByteArray();
    if (path.startsWith(base + '/'))
        return path.mid(base.size());
    return std::nullopt;
}

// The folder `root` followed by the relative part `rest` ("" or "/...").
QByteArray joined(const QByteArray& root, const QByteArray& rest)
{
    if (root == "/")
        return rest.isEmpty() ? root : rest;
    return root + rest;
}

QByteArray child(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether a path of the sorted list is `entry` or lies below it.
bool anyWithin(const std::vector<QByteArray>& sorted, const QByteArray& entry)
{
    const auto same = std::lower_bound(sorted.begin(), sorted.end(), entry);
    if (same != sorted.end() && *same == entry)
        return true;
    const QByteArray folder = entry + '/';
    const auto inside = std::lower_bound(same, sorted.end(), folder);
    return inside != sorted.end() && inside->startsWith(folder);
}

// --- The readings of each mount namespace ------------------------------------

// The table of one mount namespace, open for as long as the process runs, and
// its last reading.
struct Watch {
    int fd = -1;
    std::shared_ptr<const MountTable> table;
    quint64 round = 0; // the readAgain() round it was read in
};

QMutex g_mutex;
QHash<quint64, Watch> g_watches; // by the namespace's inode
quint64 g_round = 0;

const char* const kThreadTable = "/proc/thread-self/mountinfo";
const char* const kProcessTable = "/proc/self/mountinfo";

// The calling thread's mount namespace; 0 when it cannot be told.
quint64 namespaceOfThread()
{
    struct stat st {};
    if (::stat("/proc/thread-self/ns/mnt", &st) == 0)
        return quint64(st.st_ino);
    return 0;
}

// The open table `fd` read from its start to its end.
QByteArray readFrom(int fd)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 ? Mounts::readToEnd(fd) : QByteArray();
}

// The thread's table read anew, kept nowhere (a system that cannot tell the
// thread's namespace).
std::shared_ptr<const MountTable> unkept()
{
    QByteArray text = Mounts::readTable(kThreadTable);
    if (text.isEmpty())
        text = Mounts::readTable(kProcessTable);
    return text.isEmpty() ? nullptr : std::make_shared<const MountTable>(text);
}

} // namespace

size_t qHash(const MountTable::Identity& id, size_t seed) noexcept
{
    return ::qHash(quint64(id.inode) ^ (quint64(id.device) << 32), seed);
}

MountTable::MountTable(const QByteArray& text)
{
    // Read in place: a table of thousands of mounts is read at each change.
    m_mounts.reserve(size_t(text.count('\n')) + 1);
    QByteArrayView fields[6];
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        // id, parent, device, root, mount point, options, then optional
        // fields that end with "-", which the file system's type follows.
        int n = 0;
        bool afterDash = false;
        QByteArrayView type;
        for (qsizetype at = 0; at <= line.size();) {
            qsizetype space = line.indexOf(' ', at);
            if (space < 0)
                space = line.size();
            const QByteArrayView field = line.sliced(at, space - at);
            at = space + 1;
            if (afterDash) {
                type = field;
                break;
            }
            if (n < 6)
                fields[n] = field;
            else if (field == "-")
                afterDash = true;
            ++n;
        }
        if (n < 5)
            continue;
        bool idOk = false, parentOk = false;
        Mount mount{fields[0].toULongLong(&idOk), fields[1].toULongLong(&parentOk), fields[2].toByteArray(),
                    Mounts::unescape(fields[3].toByteArray()), Mounts::unescape(fields[4].toByteArray()),
                    type.toByteArray()};
        if (!idOk || !parentOk || !mount.root.startsWith('/') || !mount.point.startsWith('/'))
            continue;
        m_byId.insert(mount.id, qsizetype(m_mounts.size()));
        m_mounts.push_back(std::move(mount));
    }
    m_points.reserve(m_mounts.size());
    for (const Mount& mount : m_mounts) {
        m_points.push_back(mount.point);
        // A mount point lies in the mount that holds it: its place on the
        // holder's file system says which entries hold it, through whichever
        // mount of that file system they are reached.
        const auto holder = m_byId.constFind(mount.parent);
        if (holder == m_byId.constEnd() || *holder == m_byId.value(mount.id))
            continue;
        const Mount& held = m_mounts[size_t(*holder)];
        if (const auto inHolder = below(mount.point, held.point))
            m_places[held.device].push_back(joined(held.root, *inHolder));
    }
    std::sort(m_points.begin(), m_points.end());
    for (std::vector<QByteArray>& places : m_places)
        std::sort(places.begin(), places.end());
}

std::optional<bool> MountTable::holds(quint64 mountId, const QByteArray& folderPath, const QByteArray& name) const
{
    const auto own = m_byId.constFind(mountId);
    if (own == m_byId.constEnd() || name.isEmpty() || name.contains('/'))
        return std::nullopt;
    const Mount& mount = m_mounts[size_t(*own)];
    const auto inOwn = below(folderPath, mount.point);
    if (!inOwn)
        return std::nullopt;
    // The entry as the mount table names places, and as its file system does.
    if (anyWithin(m_points, child(folderPath, name)))
        return true;
    const auto places = m_places.constFind(mount.device);
    return places != m_places.constEnd() && anyWithin(*places, child(joined(mount.root, *inOwn), name));
}

bool MountTable::isMountRoot(const Identity& identity) const
{
    std::call_once(m_rootsMade, [this] {
        // A bind mount's root has the identity of the folder (or file) it
        // shows, so that one reads as a mount point too where it is walked:
        // the walk then stops early, never late.
        // What the system holds of each point: a volume that never answers
        // is not asked.
        for (const QByteArray& point : m_points) {
            if (point == "/")
                continue;
#ifdef __linux__
            struct statx sx {};
            if (::statx(AT_FDCWD, point.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                        STATX_INO, &sx) == 0)
                m_roots.insert({makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino});
#else
            struct stat st {};
            if (::fstatat(AT_FDCWD, point.constData(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0)
                m_roots.insert({st.st_dev, st.st_ino});
#endif
        }
    });
    return m_roots.contains(identity);
}

std::vector<QByteArray> MountTable::pointsBelow(const QByteArray& folder) const
{
    std::vector<QByteArray> out;
    if (!folder.startsWith('/'))
        return out;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QSet<QByteArray> kept;
    for (auto it = std::upper_bound(m_points.begin(), m_points.end(), prefix);
         it != m_points.end() && it->startsWith(prefix); ++it) {
        // Sorted, so a point's folders above it came first.
        bool inKept = kept.contains(*it);
        for (qsizetype slash = it->indexOf('/', prefix.size()); !inKept && slash > 0; slash = it->indexOf('/', slash + 1))
            inKept = kept.contains(it->left(slash));
        if (inKept)
            continue;
        kept.insert(*it);
        out.push_back(*it);
    }
    return out;
}

std::shared_ptr<const MountTable> MountTable::current(bool fresh)
{
    const quint64 space = namespaceOfThread();
    if (space == 0)
        return unkept();
    QMutexLocker lock(&g_mutex);
    Watch& watch = g_watches[space];
    if (watch.fd < 0) {
        // Opened by a thread of this namespace: the open table stays this
        // namespace's whichever thread reads it later.
        watch.fd = ::open(kThreadTable, O_RDONLY | O_CLOEXEC);
        if (watch.fd < 0)
            return unkept();
        watch.table.reset();
    }
    // Polled under the lock: a change is reported once, so whoever sees it
    // reads the table before anyone else takes the reading.
    pollfd changes{watch.fd, POLLPRI, 0};
    const bool changed = ::poll(&changes, 1, 0) > 0 && (changes.revents & (POLLPRI | POLLERR));
    if (!watch.table || changed || fresh || watch.round != g_round) {
        const QByteArray text = readFrom(watch.fd);
        if (text.isEmpty())
            return nullptr;
        watch.table = std::make_shared<const MountTable>(text);
        watch.round = g_round;
    }
    return watch.table;
}

void MountTable::readAgain()
{
    QMutexLocker lock(&g_mutex);
    ++g_round;
}
