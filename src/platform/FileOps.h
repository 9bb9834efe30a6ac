#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// File operations on user data that never follow a symbolic link.
// Safe from any thread. Each reports success; none throws. Where a call takes
// `error`, a failure stores the errno value that says why (ELOOP: a link on
// the path; EXDEV: another mount in the way).
namespace FileOps {

// No removal and no move takes another mount with it: an entry that is the
// root of a mount (a folder or a single file mounted there) or a folder with
// one anywhere below it is refused whole (EXDEV) and left as it is, looked at
// on the open folder right before the removal or move.

// Removes the entry at `path` for good. The path is reached below its base
// (Beneath::baseOf) without following a link on the way; a link at the end
// is removed as a link, a folder with everything below it (links inside are
// removed, never followed). The removal stays on the entry's own mount: an
// entry that is or holds a mount point is refused (see above), and a mount
// made below it while it is cleared is neither entered nor removed (the
// removal then fails). However deep the tree, a bounded number of descriptors
// is held. Folders without owner permissions are given them first. True when
// the entry existed and nothing is left at `path`. `removed`, when given,
// gets the allocated bytes of what went, also when the removal stopped
// midway (a file another hard link keeps counts nothing).
bool removeForGood(const QString& path, int* error = nullptr, qint64* removed = nullptr);
// The same for the entry `name` of the open folder `dir`.
bool removeAt(int dir, const QByteArray& name, int* error = nullptr, qint64* removed = nullptr);

// Renames the entry `from` of the open folder `fromDir` to `to` in `toDir`,
// never replacing an existing `to` (EEXIST), never an entry that is or holds
// a mount point (EXDEV). A folder that its owner may not write cannot be
// moved to another parent: it is given the owner's write permission for the
// move and its own mode back afterwards. `carry` moves an entry with a mount
// inside all the same: only for undoing a move of this process (an item
// taken out of view that could not be cleared goes back to its place).
enum class MountRule { refuse, carry };
bool moveAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to, int* error = nullptr,
            MountRule rule = MountRule::refuse);

// True when taking the entry `name` of the open folder `dir` takes no other
// mount with it: it is not the root of a mount and, a folder, holds none at
// any depth (Mounts::holdsMount; where the mount table cannot tell, the
// folder is walked without entering a mount). False with EXDEV when it does,
// or with the errno of a folder the walk could not read (then it cannot be
// told, and the entry is not taken either). A missing entry holds nothing.
bool takesNoMount(int dir, const QByteArray& name, int* error = nullptr);

// Renames `from` to `to` (same file system). Never replaces an existing `to`.
bool renameNoReplace(const QString& from, const QString& to);

// Creates `dir` with any missing parents. True when it exists afterwards.
bool makePath(const QString& dir);

// The most folder descriptors one removal holds at once; tests lower it.
int descriptorBudget();
void setDescriptorBudget(int count);

// Test hook: called by moveAt() with the entry about to be renamed, after it
// was found to take no mount and right before the rename (a mount made there
// is one the move cannot have seen). Empty: none.
using RenameHook = std::function<void(int fromDir, const QByteArray& from)>;
void setRenameHook(RenameHook hook);

// Test hook: called by a removal for good with each folder it clears, right
// after it read the folder's names and before it removes them (what is made
// there now is what a writer adds during the removal). Empty: none.
using ClearHook = std::function<void(int folder)>;
void setClearHook(ClearHook hook);

} // namespace FileOps
