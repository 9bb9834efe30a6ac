#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>

// lstat facts the privacy cleaner tests before it measures or clears a trail.
// A link is never followed. Any thread.
namespace TrailFacts {

// lstat of `path`; nullopt when it cannot be read.
std::optional<struct stat> lstatOf(const QString& path);
bool isRegularFile(const QString& path);
// The logical size of a regular file; 0 for anything else.
qint64 regularFileSize(const QString& path);
// The companions SQLite keeps beside a database: -wal, -shm, -journal.
const QStringList& databaseCompanions();

} // namespace TrailFacts
