#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The freedesktop Trash (trash-spec 1.0): the home trash in
// $XDG_DATA_HOME/Trash (~/.local/share/Trash), and for items on another file
// system the trash of that file system's top folder ($top/.Trash/$uid when an
// administrator made $top/.Trash, else $top/.Trash-$uid, created when missing).
// Each device's trash is found once per process and remembered; a move that
// finds a remembered folder gone looks again.
//
// Every call absorbs failures and reports them in its result; none follows a
// symbolic link. Safe from any thread.
namespace Trash {

// Moves the item at `path` into the trash of its file system. Writes the
// .trashinfo record first with an exclusive create, then renames the item; a
// clashing name gets a number ("name 2.ext"). Returns the item's new path, or
// nullopt when it was not moved (nothing is left behind then).
std::optional<QString> moveToTrash(const QString& path);

// Puts the trashed item at `trashedPath` back at `originalPath`: false when no
// item is at `trashedPath` or something already lies at `originalPath` (never
// overwritten). Missing parent folders are recreated. On success the item's
// .trashinfo record is removed. Only a direct entry of a trash's files folder
// has a record: for any other path no other file is touched.
bool putBack(const QString& trashedPath, const QString& originalPath);

// Removes a trashed item for good (FileOps::removeForGood: links are never
// followed) together with its .trashinfo record, under the same rule.
bool removeForGood(const QString& trashedPath);

// The home trash's folders ($XDG_DATA_HOME/Trash/files and .../info). They are
// created on first use of moveToTrash(), not by these getters.
QString homeTrashPath();
QString filesPath();
QString infoPath();

// Absolute paths of the entries of the home trash's files folder, hidden ones
// included, in listing order; nullopt when the folder cannot be listed.
std::optional<QStringList> entries();

// Content modification date of the files folder; nullopt when unreadable.
std::optional<QDateTime> modificationDate();

// True when `path` lies inside a trash files folder (the home trash or a top
// folder's trash), or contains "/.Trash/".
bool liesInTrash(const QString& path);

// Orphaned .trashinfo records (no matching item) of the home trash, removed.
// A record written by a move of this process that is still under way is not
// an orphan.
void removeOrphanedRecords();

} // namespace Trash
