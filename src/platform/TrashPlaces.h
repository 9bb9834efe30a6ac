#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

// Where the current user's trashes on mounted volumes lie, for the Trash
// layer: the mount table, the freedesktop Trash checks of a volume's trash folders,
// and recognising a path inside one. Any thread; only lookForTrashes() looks
// at other volumes, and it waits on none past its bound.
namespace TrashPlaces {

// A real folder (not a link) owned by the current user.
bool isOwnFolder(const QByteArray& path);

// $top/.Trash/$uid when $top/.Trash is a real folder (not a link) with the
// sticky bit; nothing otherwise. The folder for $uid may not exist yet.
std::optional<QString> adminTrash(const QString& top);
// $top/.Trash-$uid.
QString userTrash(const QString& top);
// The trashes of this user that exist on the volume whose top folder is
// `top`: $top/.Trash/$uid (under the checks above) and $top/.Trash-$uid, each
// a real folder of this user holding a real files/ folder.
QStringList volumeTrashes(const QString& top);

// A mounted volume whose top folder may hold trashes of this user.
struct Volume {
    QString top;         // its mount point
    QByteArray key;      // tells it from another volume: mount id and mount point
};
// The mounted volumes, from /proc/self/mountinfo (or the table set below),
// each top folder once, in table order. Pseudo file systems (proc, sysfs,
// cgroup, autofs, ...) are left out, and so are network ones (isNetwork()),
// whose trashes are never looked for. While the system root (FileFacts) is a
// test folder, only mounts at or below it or the home folder count, unless a
// table is set.
// Reads the table only: no volume is looked at.
QList<Volume> volumes();
// Whether the file system type names a network file system, or a FUSE one
// over the network (nfs, cifs, fuse.sshfs, fuse.rclone, ...): a volume that
// may wait on a server.
bool isNetwork(const QByteArray& type);

// The trashes of this user on the volumes (volumeTrashes() of each), looked
// for under VolumeLooks' bound, in the volumes' order.
struct Trashes {
    Volume volume;
    QStringList roots;               // its trashes
    QList<QByteArray> identities;    // each one's device and inode, as "dev:ino"
};
struct Found {
    QList<Trashes> volumes;          // the volumes that answered and hold trashes
    QStringList trashes;             // their trashes, in order
    QStringList silentTops;          // top folders of the volumes that did not answer (left out)
    int silent = 0;                  // how many
};
Found lookForTrashes(const QList<Volume>& volumes);

// A mount table in the form of /proc/self/mountinfo read instead of the
// system's; empty restores the system's.
void setMountTable(const QString& path);

} // namespace TrashPlaces
