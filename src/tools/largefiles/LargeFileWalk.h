#pragma once

#include "core/Async.h"
#include "tools/largefiles/LargeFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The large-file walk: finds the regular files of at least a threshold size
// below a list of roots, and publishes what it has found every 500 entries.
//
// Each root's folders are listed with lstat semantics (fstatat with
// AT_SYMLINK_NOFOLLOW) by a few threads that share them out; the entries are
// then examined on the calling thread in one fixed order, depth first with
// each folder's names in byte order, so what the walk publishes never depends
// on the threads. Left out, neither counted nor entered: hidden names (a
// leading "."), entries named as one of skippedDirectoryNames() (only names
// below the root count: a home under /home/build is walked), media
// libraries (AppInfo::isInsideMediaLibrary), and trashes (the home trash met
// below a root, a root that is or lies in a trash: TrashLocation). A package
// (FileFacts::isPackageName) is one entry and is not entered. A link is an
// entry and is never followed, except a root that is itself a link. FIFOs and
// devices are never opened. Only regular files make records, each
// (device, inode) once: under the first path met. An entry that cannot be
// read is counted and makes no record; a folder that cannot be opened or read
// contributes nothing more.
//
// Each root is opened under FolderLooks' bound: one that does not answer (a
// share whose server is gone) is left out and named in every publication,
// and the walk goes on with the others. Below the roots no other volume is
// entered, and an entry is looked at without a request to a volume mounted
// on it since the walk began (Mounts::statAt), so such a volume cannot hold
// the walk either.
//
// Memory stays bounded: the threads list at most `pendingBudget` entries ahead
// of the examination, and each holds a bounded number of folders open.
class LargeFileWalk {
public:
    struct Settings {
        QStringList roots;    // absolute paths, walked in this order
        qint64 threshold = 0; // bytes: a file at least this large is found
        int threads = 0;      // listing threads; 0: one more than the processors this process may use, at most 8
        qint64 pendingBudget = 200'000; // entries listed ahead of the examination
        // Folders held open for their subfolders, over all threads; 0: a
        // share of the open-file limit. Beyond it a folder is reached again
        // from its root, one name at a time, no link followed.
        int descriptorBudget = 0;
    };

    // One report to the pane. The records travel once: each publication holds
    // those found since the previous one, in the order met, and the receiver
    // keeps the list.
    struct Publication {
        QList<LargeFile> found;
        double progress = 0;                // min((examined + 1) / 80,000, 0.95); 1 at the end
        std::optional<QString> currentPath; // the name of the entry about to be examined; none at the end
        qint64 examined = 0;                // entries examined before this publication
        bool isEnd = false;
        // The roots that did not answer and were left out, in the order given.
        QStringList leftOut;
    };
    using Sink = std::function<void(Publication&&)>;

    explicit LargeFileWalk(Settings settings);

    // Walks every root, calling `sink` on the calling thread before the 500th,
    // 1,000th, … entry examined (counted across the roots) and once at the
    // end, also after a cancellation: the end's is always the last call.
    // `cancel` is tested before each root and before each entry examined.
    // Blocks until done; any thread; never throws.
    void run(const CancelToken& cancel, const Sink& sink);

    static constexpr qint64 publicationInterval = 500;
    static constexpr double expectedEntries = 80'000;
    static constexpr double progressCap = 0.95;
    // The progress published before examining entry number `examined + 1`.
    static double progressBefore(qint64 examined);

    // "node_modules", ".git", ".build", "DerivedData", "Pods", ".gradle",
    // "build", "__pycache__".
    static const QStringList& skippedDirectoryNames();

    // Test seam: called with a subfolder's name before the walk opens it;
    // true makes the open fail as for an unreadable folder. Called from the
    // listing threads. Set it while no walk runs; empty removes it.
    using OpenHook = std::function<bool(const char* name)>;
    static void setOpenHook(OpenHook hook);

    // Threads the last finished walk listed on (the calling thread included).
    static int lastWalkThreads();

private:
    Settings m_settings;
};
