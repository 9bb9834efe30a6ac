#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One level of a folder. Safe from any thread.
namespace FolderListing {

// What a listing does with the mount points among the folder's entries.
enum class MountPoints {
    listed,  // named like any other entry
    leftOut, // those the mount table names are left out, unseen (Mounts::PointsBelow)
};

// The names in a folder, hidden ones included, in listing order ("." and ".."
// left out; names that are not UTF-8 as FileFacts::decode gives them);
// nullopt when it cannot be listed. A link at `folder` itself is listed
// through only when `throughLink`; nothing below it is ever followed.
std::optional<QStringList> names(const QString& folder, bool throughLink = false,
                                 MountPoints mountPoints = MountPoints::listed);

} // namespace FolderListing
