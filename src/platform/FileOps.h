#pragma once

#include <QString>

// File operations on user data that never follow a symbolic link.
// Safe from any thread. Each reports success; none throws.
namespace FileOps {

// Removes the entry at `path` for good: a link is removed as a link, a folder
// with everything below it (links inside are removed, never followed). Folders
// without write permission for the owner are made writable first. Returns true
// when the entry existed and nothing is left at `path`; false when nothing was
// there or something stayed.
bool removeForGood(const QString& path);

// Renames `from` to `to` (same file system). Never replaces an existing `to`.
bool renameNoReplace(const QString& from, const QString& to);

// Creates `dir` with any missing parents. True when it exists afterwards.
bool makePath(const QString& dir);

} // namespace FileOps
