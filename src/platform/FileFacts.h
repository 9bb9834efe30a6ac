#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <sys/types.h>

// Facts about one file-system entry, read with lstat: a symbolic link is never
// followed. Every call absorbs failures: an entry that cannot be read gives
// nothing (nullopt, false or 0). Safe from any thread.
namespace FileFacts {

// Identity of a file, so that hard links and overlapping folders are counted once.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct Entry {
    bool isLink = false;
    bool isDir = false;
    qint64 allocated = 0;   // st_blocks * 512
    qint64 logicalSize = 0; // st_size
    QDateTime modified;     // content modification date
    FileId id;
};

// The bytes handed to system calls for `path`, and the text of a name read from
// the file system. Names are UTF-8; a byte that is not part of valid UTF-8 is
// kept as the lone surrogate U+DC80..U+DCFF, so every name read with decode()
// reaches the same entry through encode() (QFile's own encoding turns such
// bytes into U+FFFD and loses them).
//
// encode() also drops trailing "/" and "/." pieces, so the path names the entry
// itself and a link at its end is never followed ("link/" would name the
// link's target). A path holding a NUL character gives an empty result, which
// every system call refuses (it would otherwise be cut short at the NUL).
QByteArray encode(const QString& path);
QString decode(const char* name);
QString decode(const QByteArray& name);

// lstat of the path; nullopt when it cannot be read.
std::optional<Entry> stat(const QString& path);

// True when something exists at the path (a broken link exists).
bool exists(const QString& path);
bool isLink(const QString& path);
bool isDir(const QString& path); // a real folder, not a link to one
// The entry's own allocated size (st_blocks * 512); 0 when unreadable.
qint64 allocatedSize(const QString& path);
// Content modification date; nullopt when unreadable.
std::optional<QDateTime> modificationDate(const QString& path);

// A folder whose extension is in the fixed list of packages (app, bundle,
// framework, plugin, kext, photoslibrary, ...): shown and measured as one item.
bool isPackageName(const QString& name);

// The folder that absolute system locations (/Library, /var/log, ...) are
// joined to: "/" by default, a fixture folder in tests.
QString systemRoot();
void setSystemRoot(const QString& root);
// `absolute` (beginning with "/") joined to the system root.
QString systemPath(const QString& absolute);

} // namespace FileFacts
