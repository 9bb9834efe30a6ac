#pragma once

#include <QByteArray>
#include <QString>

// File operations on user data that never follow a symbolic link.
// Safe from any thread. Each reports success; none throws. Where a call takes
// `error`, a failure stores the errno value that says why (ELOOP: a link on
// the path; EXDEV: another mount in the way).
namespace FileOps {

// Removes the entry at `path` for good. The path is reached below its base
// (Beneath::baseOf) without following a link on the way; a link at the end
// is removed as a link, a folder with everything below it (links inside are
// removed, never followed). The removal stays on the entry's own mount: a
// mount point inside (another file system or a bind mount) is neither entered
// nor removed, and the removal fails. However deep the tree, a bounded number
// of descriptors is held. Folders without owner permissions are given them
// first. True when the entry existed and nothing is left at `path`.
bool removeForGood(const QString& path, int* error = nullptr);
// The same for the entry `name` of the open folder `dir`.
bool removeAt(int dir, const QByteArray& name, int* error = nullptr);

// Renames the entry `from` of the open folder `fromDir` to `to` in `toDir`,
// never replacing an existing `to` (EEXIST). A folder that its owner may not
// write cannot be moved to another parent: it is given the owner's write
// permission for the move and its own mode back afterwards.
bool moveAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to, int* error = nullptr);

// Renames `from` to `to` (same file system). Never replaces an existing `to`.
bool renameNoReplace(const QString& from, const QString& to);

// Creates `dir` with any missing parents. True when it exists afterwards.
bool makePath(const QString& dir);

// The most folder descriptors one removal holds at once; tests lower it.
int descriptorBudget();
void setDescriptorBudget(int count);

} // namespace FileOps
