/*
 * Finds the mounted volumes that may hold a trash of this user and looks at each one, under
 * VolumeLooks' time bound, for its trashes. volumes() reads a mount table (the system's cached
 * one, or a file set by setMountTable under g_tableMutex). It drops pseudo and network file
 * systems and repeated mount points, and keys each volume by mount id and point. lookForTrashes()
 * runs volumeTrashes() per volume, gathering trash paths with device:inode identities, and sorts
 * the volumes into those that answered with trashes and those that stayed silent.
 */
#include "platform/TrashPlaces.h"

#include "platform/FileFacts.h"
#include "platform/MountTable.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/VolumeLooks.h"

#include <QMutex>
#include <QSet>

#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashPlaces {
namespace {

QMutex g_tableMutex;
// Written by setMountTable and read by volumes(), possibly on other threads, so both go through
// g_tableMutex.
QString g_table; // empty: the system's

QByteArray uidText() { return QByteArray::number(::getuid()); }

QString joined(const QString& top, const char* rest)
{
    // Keeps the root volume from giving a doubled slash: top "/" with "/.Trash" gives "/.Trash",
    // not "//.Trash".
    return (top == QLatin1String("/") ? QString() : top) + QLatin1String(rest);
}

bool isPseudo(const QByteArray& type)
{
    static const QSet<QByteArray> types = {
        "proc",   "sysfs",   "cgroup",  "cgroup2", "devpts",     "securityfs", "debugfs", "tracefs",
        "pstore", "bpf",     "mqueue",  "hugetlbfs", "configfs", "fusectl",    "autofs",  "binfmt_misc",
        "nsfs",   "efivarfs", "rpc_pipefs", "selinuxfs",
    };
    return types.contains(type);
}

// A real folder (not a link) of this user holding a real files/ folder.
bool isUsableTrash(const QString& root)
{
    // Both checks use lstat, so a link as the trash or as its files folder makes it unusable;
    // info/ is not looked at here.
    return isOwnFolder(FileFacts::encode(root)) && isOwnFolder(FileFacts::encode(root + QStringLiteral("/files")));
}

} // namespace

bool isOwnFolder(const QByteArray& path)
{
    struct stat st {};
    // lstat, so a link fails even when it points at a folder of this user.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::optional<QString> adminTrash(const QString& top)
{
    const QString admin = joined(top, "/.Trash");
    struct stat st {};
    // The shared folder must be a real folder with the sticky bit; the per-user path is returned
    // without checking that it exists.
    if (::lstat(FileFacts::encode(admin).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX))
        return std::nullopt;
    return admin + QLatin1Char('/') + QString::fromLatin1(uidText());
}

QString userTrash(const QString& top) { return joined(top, "/.Trash-") + QString::fromLatin1(uidText()); }

QStringList volumeTrashes(const QString& top)
{
    // Most volumes have neither folder: two looks in bytes tell.
    const QByteArray base = top == QLatin1String("/") ? QByteArray() : FileFacts::encode(top);
    struct stat st {};
    // Returns early only when neither name exists at all; the full checks below then decide.
    if (::lstat((base + "/.Trash").constData(), &st) != 0 && ::lstat((base + "/.Trash-" + uidText()).constData(), &st) != 0)
        return {};
    QStringList out;
    // The admin trash comes before the user's own, and callers keep that order.
    if (const auto admin = adminTrash(top); admin && isUsableTrash(*admin))
        out << *admin;
    if (const QString user = userTrash(top); isUsableTrash(user))
        out << user;
    return out;
}

bool isNetwork(const QByteArray& type)
{
    static const QSet<QByteArray> types = {
        "nfs",          "nfs4",           "cifs",          "smb3",          "smbfs",        "ncpfs",
        "9p",           "afs",            "coda",          "ceph",          "glusterfs",    "lustre",
        "gpfs",         "beegfs",         "orangefs",      "pvfs2",         "davfs",        "fuse.davfs2",
        "fuse.sshfs",   "fuse.rclone",    "fuse.glusterfs", "fuse.s3fs",    "fuse.gcsfuse", "fuse.ceph",
        "fuse.curlftpfs", "fuse.smbnetfs", "fuse.juicefs", "fuse.goofys",   "fuse.s3ql",    "fuse.httpfs",
        "fuse.onedriver", "fuse.google-drive-ocamlfuse", "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon",
    };
    return types.contains(type);
}

QList<Volume> volumes()
{
    QString table;
    {
        QMutexLocker lock(&g_tableMutex);
        table = g_table;
    }
    // Only the system's table is filtered by the system root below; a test table counts every
    // mount.
    const bool own = table.isEmpty();
    // The system's table as last read, unless the kernel reported a change
    // since (a mount point renamed with its folder is looked for where it
    // was until the next change: its trash is then not found, never another).
    const std::shared_ptr<const MountTable> read =
        own ? MountTable::current(false) : std::make_shared<const MountTable>(Mounts::readTable(FileFacts::encode(table)));
    QString root = FileFacts::systemRoot();
    // Trailing slashes are stripped so a root of "/tmp/t/" compares as "/tmp/t".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString home = Places::home();
    const auto atOrBelow = [](const QString& path, const QString& folder) {
        return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
    };
    QList<Volume> out;
    // A table that could not be read gives no volumes.
    if (!read)
        return out;
    QSet<QByteArray> seen;
    for (const MountTable::Mount& mount : read->mounts()) {
        // The first mount at a point in table order wins; later mounts at the same point are
        // skipped.
        if (isPseudo(mount.type) || isNetwork(mount.type) || seen.contains(mount.point))
            continue;
        seen.insert(mount.point);
        const QString mountPoint = FileFacts::decode(mount.point);
        // With the system root at "/tmp/t", "/tmp/t/vol" is kept, and "/media/x" is dropped unless
        // it lies under the home folder.
        if (own && root != QLatin1String("/") && !atOrBelow(mountPoint, root) && !atOrBelow(mountPoint, home))
            continue;
        // The key is the mount id and the point, e.g. "42 /media/usb".
        out << Volume{mountPoint, QByteArray::number(mount.id) + ' ' + mount.point};
    }
    return out;
}

Found lookForTrashes(const QList<Volume>& volumes)
{
    QList<QByteArray> keys;
    for (const Volume& volume : volumes)
        keys << volume.key;
    // Each look writes its own element; those of looks that answered are read
    // once they ended. Most volumes have no trash of this user: two lstat
    // calls each tell.
    const auto results = std::make_shared<std::vector<Trashes>>(size_t(volumes.size()));
    for (qsizetype i = 0; i < volumes.size(); ++i)
        (*results)[size_t(i)].volume = volumes[i];
    const std::vector<bool> answered = VolumeLooks::each(keys, [results](qsizetype i, VolumeLooks::Pulse&) {
        Trashes& found = (*results)[size_t(i)];
        for (const QString& root : volumeTrashes(found.volume.top)) {
            struct stat st {};
            // stat follows links here for the identity; the folder itself was already checked to
            // be no link.
            if (::stat(FileFacts::encode(root).constData(), &st) != 0)
                continue;
            found.roots << root;
            found.identities << QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
        }
    });
    Found found;
    for (size_t i = 0; i < answered.size(); ++i) {
        // A silent volume gets no entry in volumes; only its top folder is kept, and it is counted
        // in silent.
        if (!answered[i]) {
            found.silentTops << volumes[qsizetype(i)].top;
            continue;
        }
        Trashes& held = (*results)[i];
        // Volumes that answered without any trash are left out.
        if (held.roots.isEmpty())
            continue;
        found.trashes += held.roots;
        found.volumes << std::move(held);
    }
    found.silent = int(found.silentTops.size());
    return found;
}

void setMountTable(const QString& path)
{
    QMutexLocker lock(&g_tableMutex);
    g_table = path;
}

} // namespace TrashPlaces
