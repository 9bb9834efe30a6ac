#pragma once

#include "core/Async.h"
#include "platform/FileFacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

// How much room a file or a folder tree takes: the one walk every tool
// measures with. Blocking; any thread (a worker, never the main thread).
//
// What every measurement does, whatever the settings:
// - The location itself is read with lstat. A link measures 0 and is never
//   followed; a file (or any entry that is not a folder) measures its own
//   size; a folder measures the entries below it, not its own entry. A folder
//   that cannot be opened measures its own allocated size (0 in logical mode).
// - Below a folder, links are neither counted nor followed, FIFOs, sockets and
//   devices are never opened (they count their own size), a file with several
//   hard links counts once, and folders that cannot be read or that vanish
//   during the walk count their own entry and nothing below it.
// - A mount point below the location (another file system, or a bind mount
//   of the same one: told by the mount, not the device) counts nothing, not
//   even its own entry, and is not entered. The location itself may be one.
//   One that the mount table names is not even looked at, so a mount that
//   does not answer (a network share whose server is gone) costs nothing.
// - Names are passed as bytes: names that are not UTF-8 count like any other.
// - Trees of any depth are walked within the open-file limit; memory stays
//   flat (a few hundred kilobytes per thread).
// - Large folders are walked by several threads inside the call (the
//   entries of one folder are shared out in batches); see AllocatedSizeWalk.h
//   for the tuning.
// - Sums saturate at the largest qint64 instead of overflowing.
namespace FolderWalk {

enum class SizeKind {
    allocated, // st_blocks * 512 of every entry counted, folders included
    logical,   // st_size of every entry counted except folders (a folder adds 0)
};

// The files with several hard links that one measurement has counted, shared
// by several calls so that each (device, inode) counts once over all the
// places of a run. Thread-safe; share it with std::shared_ptr.
class HardLinkSet {
public:
    // True the first time `id` is offered to this set.
    bool firstSight(const FileFacts::FileId& id);

private:
    struct Hash {
        size_t operator()(const FileFacts::FileId& id) const noexcept
        {
            return std::hash<quint64>()(quint64(id.inode) * 0x9E3779B97F4A7C15ull ^ quint64(id.device));
        }
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_set<FileFacts::FileId, Hash> seen;
    };
    std::array<Shard, 16> m_shards;
};

// What to count. The defaults are the smart scan's.
struct Settings {
    SizeKind size = SizeKind::allocated;

    // Entries whose name begins with "." are counted and entered. Off: they
    // are neither counted nor entered.
    bool countHidden = false;

    // Package folders (FileFacts::isPackageName) are entered. Off: a package
    // counts its own entry only.
    bool enterPackages = false;

    // Stay on the location's file system (like du -x): an entry on another
    // device (a mount, FUSE or overlay below the location) counts nothing,
    // not even its own entry, and is not entered.
    bool oneFileSystem = false;

    // Looked at before the walk and at every entry by every thread: once it is
    // cancelled the walk returns within one entry per thread, with what it had
    // counted and `cancelled` set.
    CancelToken cancel;

    // Folders never entered and not counted, not even their own entry: by
    // identity, and by path (read with lstat when the call starts; a path that
    // is missing or not a folder is ignored). A location that is one of them
    // measures 0.
    QList<FileFacts::FileId> skipFolders;
    QStringList skipPaths;

    // The hard-link set of the measurement this call belongs to; null: a set
    // of the call's own (hard links count once within the call only).
    std::shared_ptr<HardLinkSet> hardLinks;

    // When set, the walk adds to it as it goes (every few hundred entries and
    // before opening each folder), any thread may sample it; by the time the
    // call returns it has grown by exactly Result::bytes. Owned by the caller,
    // who keeps it alive during the call.
    std::atomic<qint64>* runningBytes = nullptr;

    // Hidden entries and package contents counted, one file system: a place's
    // whole content as it takes room on its disk.
    static Settings wholeTree();
};

struct Result {
    qint64 bytes = 0;
    qint64 entries = 0;     // entries counted below the location
    bool cancelled = false; // the walk stopped early on `cancel`
    int threads = 1;        // threads the walk ran on
};

// Measures `path` as the settings say.
Result measure(const QString& path, const Settings& settings = {});

// The allocated bytes of `path` (`settings.size` is ignored).
qint64 allocatedSize(const QString& path, const Settings& settings = Settings::wholeTree());

} // namespace FolderWalk
