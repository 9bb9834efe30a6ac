#pragma once

#include "platform/Beneath.h"
#include "tools/privacy/PrivacyItem.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

// lstat facts the privacy cleaner tests before it measures or clears a trail.
// A link is never followed. Any thread.
namespace TrailFacts {

// A trail's entry as found where it lies: the open folder that holds it, its
// name there and its lstat.
struct Found {
    Beneath::Location at;
    struct stat st {};
};

// The trail's entry, reached without following a link (Beneath), when it is
// one the cleaner may measure and clear where it lies: not the root of a
// mount (a folder or a file mounted there) and, a trail inside its browser
// profile, on the profile's own mount (a mount below a profile is the user's
// arrangement, left alone). A trail that only lies on a mount of its own
// elsewhere (a cache folder on a tmpfs or a second disk) is like any other;
// what a folder trail holds of another mount is left by the removal itself.
// Nor is a trail that is a trash or lies in one (TrashLocation).
// nullopt with errno otherwise: ENOENT when nothing is there, EXDEV for a
// mount, EPERM for a trash (with `leftOut`, when given, set to the words a
// row shows), else what the system reported.
std::optional<Found> find(const PrivacyTrail& trail, QString* leftOut = nullptr);
// The lstat of the regular file beside a database found (its name and
// `suffix`), when it is one and not the root of a mount.
std::optional<struct stat> companionOf(const Found& database, const QString& suffix);

// lstat of `path`; nullopt when it cannot be read.
std::optional<struct stat> lstatOf(const QString& path);
bool isRegularFile(const QString& path);
// The logical size of a regular file; 0 for anything else.
qint64 regularFileSize(const QString& path);
// The companions SQLite keeps beside a database: -wal, -shm, -journal.
const QStringList& databaseCompanions();

} // namespace TrailFacts
