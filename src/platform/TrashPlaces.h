#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Where the current user's trashes on mounted volumes lie, for the Trash
// layer: the mount table, the freedesktop Trash checks of a volume's trash folders,
// and recognising a path inside one. Any thread.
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

// The top folders of the mounted volumes, from /proc/self/mountinfo (or the
// table set below), each once, in table order. Pseudo file systems (proc,
// sysfs, cgroup, autofs, ...) are left out. While the system root (FileFacts)
// is a test folder, only mounts at or below it count, unless a table is set.
QStringList mountPoints();
// A mount table in the form of /proc/self/mountinfo read instead of the
// system's; empty restores the system's.
void setMountTable(const QString& path);

// For the bytes of a path inside the files folder of one of this user's
// volume trashes ("/.Trash-$uid/files/" or "/.Trash/$uid/files/" in it): the
// trash's own folder and the part below files/ (never empty).
std::optional<std::pair<QByteArray, QByteArray>> volumeTrashOf(const QByteArray& path);

} // namespace TrashPlaces
