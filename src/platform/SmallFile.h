#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Reads a small text or list file whole: a settings list, a desktop entry;
// reads and replaces a file the program keeps its own data in.
// Blocking; any thread.
namespace SmallFile {

// The bytes of the regular file at `path`, at most `limit` of them. nullopt
// when it is missing, a link (never followed), not a regular file, larger than
// `limit` or cannot be read to its end.
std::optional<QByteArray> read(const QString& path, qint64 limit);

// The bound for the lists and entries the tools read: 1 MB.
constexpr qint64 kListLimit = 1 << 20;

// What readOwn() found at a name.
struct OwnFile {
    enum class State {
        Read,    // `bytes` holds the whole file
        Missing, // nothing lies at the name
        Refused, // something lies there that is not to be used; `refusal` says why
    };
    State state = State::Missing;
    QByteArray bytes;
    // Words that follow the path in a sentence: "is a link", "is not a
    // regular file", "is larger than 1 MB", "belongs to another user",
    // "cannot be read and written (<reason>)".
    QString refusal;
};

// Reads the program's own file at `path` through one descriptor, opened for
// reading and writing without following a link, blocking (a FIFO) or taking
// a terminal, and checked on that descriptor: a regular file of at most
// `limit` bytes owned by this process's user. The name is opened once;
// whatever takes its place meanwhile is never read.
OwnFile readOwn(const QString& path, qint64 limit);

// Replaces the file at `path` with `bytes`: writes them to a new file of mode
// 0600 made in the same folder (never an entry that exists), flushes it to
// the disk and renames it over the name. Whatever lies at the name (a file, a
// link, a FIFO) is replaced and never followed, opened or written; a folder
// there is left alone and the replacing fails. The folder is made when
// missing. Returns nothing on success, else words that follow the path in a
// sentence ("cannot be written (<reason>)"); nothing is left behind then.
std::optional<QString> replace(const QString& path, const QByteArray& bytes);

// Test hook: the step that flushes the new file to the disk before it is
// renamed over the name (fsync(2) when empty). It answers 0, or -1 with errno
// set; a failure leaves the old file as it was.
using SyncStep = std::function<int(int fd)>;
void setSyncStep(SyncStep step);

} // namespace SmallFile
