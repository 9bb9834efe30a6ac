#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a small text or list file whole: a settings list, a desktop entry.
// Blocking; any thread.
namespace SmallFile {

// The bytes of the regular file at `path`, at most `limit` of them. nullopt
// when it is missing, a link (never followed), not a regular file, larger than
// `limit` or cannot be read to its end.
std::optional<QByteArray> read(const QString& path, qint64 limit);

// The bound for the lists and entries the tools read: 1 MB.
constexpr qint64 kListLimit = 1 << 20;

} // namespace SmallFile
