#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct stat;

// The freedesktop Trash (trash-spec 1.0): the home trash in
// $XDG_DATA_HOME/Trash (~/.local/share/Trash), and for items on another file
// system the trash of that file system's top folder ($top/.Trash/$uid when an
// administrator made $top/.Trash, else $top/.Trash-$uid, created when missing).
// Each device's trash is found once per process and remembered; a move that
// finds a remembered folder gone looks again.
//
// A trash's own folder may be a link (a Trash moved to another disk is a
// normal setup); its files/ and info/ folders may not: a trash whose
// subfolders are links is neither moved into nor emptied. Items are reached
// without following links (Beneath). Every call absorbs failures and reports
// them in its result; where a call takes `error`, a failure stores the errno
// value that says why. No move, put-back or removal takes an item that is the
// root of a mount or a folder holding one (EXDEV; FileOps::takesNoMount); an
// item moved into a trash is looked at again there, and one that a mount was
// made in meanwhile goes back to its place (EXDEV). Safe from any thread.
namespace Trash {

// What a failed move reports beyond the system's errno values.
inline constexpr int isTrashError = 0x10001;     // the item is a trash's own folder
inline constexpr int inTrashError = 0x10002;     // the item lies in a trash already
inline constexpr int noTrashError = 0x10003;     // its volume has no trash this user can use
inline constexpr int mountedAgainError = 0x10004; // it lies where a folder of its disk is mounted again
                                                  // (a bind mount), out of the trash's reach

// Called on the item's own fstatat right before it is renamed into the
// trash: false leaves the item where it is (moveToTrash fails with ECANCELED).
using EntryCheck = std::function<bool(const struct stat& item)>;

// Moves the item at `path` into the trash of its file system. Writes the
// .trashinfo record first with an exclusive create, then renames the item; a
// clashing name gets a number ("name 2.ext"), and a name too long to carry
// ".trashinfo" is shortened (the extension kept, the stem cut; the record
// keeps the full original path). A folder its owner may not write is moved
// all the same and keeps its mode. Returns the item's new path, or nullopt
// when it was not moved (nothing is left behind then). A trash, or anything
// in one (where it really lies, TrashLocation), is not moved (isTrashError,
// inTrashError); nor is an item whose volume has no trash it can go to
// (noTrashError, EROFS when the volume is read-only) or which lies on a bind
// mount whose files the trash cannot take (mountedAgainError, EROFS for a
// read-only one).
std::optional<QString> moveToTrash(const QString& path, int* error = nullptr, const EntryCheck& check = {});

// Puts the trashed item at `trashedPath` back at `originalPath`: false when no
// item is at `trashedPath` or something already lies at `originalPath` (never
// overwritten). Missing parent folders are recreated, never through a link.
// On success the item's .trashinfo record is removed. Only a direct entry of
// a trash's files folder has a record: for any other path no other file is
// touched.
bool putBack(const QString& trashedPath, const QString& originalPath, int* error = nullptr);

// Removes a trashed item for good, with its .trashinfo record when it has
// one. `removed`, when given, gets the allocated bytes of what went, also
// when the removal stopped midway. An item inside the files folder of one of
// this user's trashes (where it really lies, TrashLocation) is first renamed
// into that trash's private "expunged" folder and cleared there, so that a put-back
// racing the removal either wins (the item is skipped, ENOENT) or fails; it
// never has the removal follow the item back to its former place. An item
// that is or holds a mount point is not taken; one that cannot be cleared
// whole (a mount made inside meanwhile) goes back where it was.
// Other paths are removed with FileOps::removeForGood.
bool removeForGood(const QString& trashedPath, int* error = nullptr, qint64* removed = nullptr);

// The home trash's folders ($XDG_DATA_HOME/Trash/files and .../info). They are
// created on first use of moveToTrash(), not by these getters.
QString homeTrashPath();
QString filesPath();
QString infoPath();

// Every trash of the current user: the home trash, then the trashes of the
// mounted volumes ($top/.Trash/$uid below a sticky, real $top/.Trash, and
// $top/.Trash-$uid; each a real folder of this user with real files/ and
// info/ folders), each once. Volumes are read from /proc/self/mountinfo;
// while the system root (FileFacts) is a test folder, only mounts at or below
// it count. Network volumes are not searched, and a volume that does not
// answer within VolumeLooks' bound is left out (TrashPlaces::lookForTrashes).
// Never call it on the window's thread.
struct Roots {
    QStringList roots;
    int silentVolumes = 0; // volumes left out for not answering
};
Roots findRoots();
QStringList trashRoots();

// The same trashes by volume, for work that looks at each volume's trashes
// under VolumeLooks' bound again (listing, measuring, emptying them): the home
// trash, then each volume that answered with its trashes (a trash already
// found, the home trash or one shown by another mount, is not found again),
// and the top folders of the volumes that did not answer.
struct VolumeTrashes {
    QString top;     // the volume's top folder
    QByteArray key;  // what tells the volume from another (VolumeLooks' key)
    QStringList roots;
};
struct Layout {
    QString home; // homeTrashPath() when it is a folder; empty otherwise
    QList<VolumeTrashes> volumes;
    QStringList silent;
    QStringList roots() const; // the home trash (when there is one), then every volume's, in order
};
Layout findLayout();

// Absolute paths of the entries of the home trash's files folder, hidden ones
// included, in listing order; nullopt when the folder cannot be listed.
std::optional<QStringList> entries();
// The entries of every trash (trashRoots(), or the `roots` found by one call
// of it, which a caller that asks several of these reads once); nullopt when
// none can be listed.
std::optional<QStringList> allEntries();
std::optional<QStringList> allEntries(const QStringList& roots);

// Content modification date of the home trash's files folder; nullopt when unreadable.
std::optional<QDateTime> modificationDate();
// A value that changes when any trash's files folder changes, appears or goes
// (of trashRoots(), or of the `roots` found by one call of it).
QByteArray stamp();
QByteArray stamp(const QStringList& roots);

// True when `path` really lies inside the files folder of one of this
// user's trashes (the home trash, or a volume's trash at its top folder), as
// TrashLocation tells: never by the path's text alone.
bool liesInTrash(const QString& path);
// The same for this user's trashes on volumes only.
bool liesInVolumeTrash(const QString& path);

// Orphaned .trashinfo records (no matching item) of every trash, removed.
// A record written by a move of this process that is still under way is not
// an orphan.
void removeOrphanedRecords();
void removeOrphanedRecords(const QStringList& roots);
// Clears what earlier removals left in the trashes' "expunged" folders (a
// crash in the middle of one); entries of removals still under way in this
// or another running process are left alone.
void clearExpunged();
void clearExpunged(const QStringList& roots);

// Test hooks.
enum class RemovalStage { beforeTaking, beforeClearing };
// Called by removeForGood() for an item of a trash's files folder, before it
// is taken into the expunged folder and again before that is cleared.
using RemovalHook = std::function<void(RemovalStage stage, const QString& trashedPath)>;
void setRemovalHook(RemovalHook hook);
// The mount table read instead of /proc/self/mountinfo (every mount in it
// counts); empty restores the system's.
void setMountTable(const QString& path);

} // namespace Trash
