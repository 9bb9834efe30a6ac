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
// mount (a folder or a file mounted there), on the mount of its profile
// folder when it has one and, a folder, on the home folder's mount. nullopt
// with errno otherwise: ENOENT when nothing is there, EXDEV when it lies on
// another mount, else what the system reported.
std::optional<Found> find(const PrivacyTrail& trail);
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
