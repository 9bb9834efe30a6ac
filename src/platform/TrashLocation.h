#pragma once

#include "platform/FileFacts.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Where a path stands to the trashes, judged where it really lies: its
// folder as the kernel names it (every link on the way resolved), against the
// home trash and the trashes at the top of the volume it lies on. A folder
// that is merely named like a trash (".Trash-0/files" deep in an
// application's cache) is none.
//
// A trash is the home trash ($XDG_DATA_HOME/Trash, its link followed), or a
// folder ".Trash-<digits>" or ".Trash/<digits>" (any user's) directly in the
// top folder of a mounted volume (the root of a mount); a ".Trash" there
// holds trashes and counts as one. This user's own trashes are the ones the
// Trash layer moves items into: the home trash, $top/.Trash-$uid (a real
// folder of this user) and $top/.Trash/$uid (below a real, sticky
// $top/.Trash). No tool offers a trash or anything in one except the Trash's
// own rows; and what lies in the files folder of an own trash is removed
// from there for good.
//
// Reads the file system (a few system calls per path); any thread.
namespace TrashLocation {

struct Standing {
    enum Kind {
        outside, // in no trash
        trash,   // a trash's own folder, or a volume's ".Trash" holding some
        inside,  // below a trash's own folder
    };
    Kind kind = outside;
    bool own = false;    // the trash is one of this user's own
    bool isHome = false; // the home trash
    // The trash's own folder: the home trash as Trash::homeTrashPath() names
    // it, a volume's as the kernel does. Empty when outside.
    QString root;
    // Inside an own trash's files folder: the part below files/ (never
    // empty); else empty.
    QByteArray inFiles;
};

// Where `path` (absolute) stands; a path whose folder cannot be reached is
// outside every trash.
Standing of(const QString& path);
// Where the entry at `path` stands as a removal reaches it: its base folder
// (Beneath::baseOf) resolved, the rest taken as written, since a removal
// follows no link below its base (one that would is refused there). No look
// at the entry itself: the base's resolution is kept per thread
// (RemovalRights::realFolder). For the removal layer, before it reaches the
// entry through Beneath.
Standing asReached(const QString& path);

// Whether `path` is a trash or lies in one (of any user).
bool isTrashOrInOne(const QString& path);

// Whether `path` lies in the files folder of one of this user's own trashes.
bool liesInOwnTrash(const QString& path);

// The identity of the home trash's own folder (its link followed); nullopt
// when there is none.
std::optional<FileFacts::FileId> homeTrash();

// The trash folders a walk of the folder `path` can meet below it, by
// identity (for FolderWalk's skipFolders): the home trash's own folder, and
// when `path` is the top of a volume, its ".Trash" and ".Trash-<digits>"
// folders. A walk never enters another mount, so no other trash lies in its
// way.
QList<FileFacts::FileId> metBelow(const QString& path);

// For a walk that looks at names in open folders: whether the entry `name`
// of the open folder `dir` is a trash it leaves out. Looks at the entry (one
// system call) only when its name may be one: ".Trash", ".Trash-<digits>"
// (a trash when `dir` is the top of a volume) or the home trash's own name.
class WalkFilter {
public:
    WalkFilter();
    bool leavesOut(int dir, const char* name) const;

private:
    std::optional<FileFacts::FileId> m_home;
    QByteArray m_homeName; // the last component of the home trash's real path
};

} // namespace TrashLocation
