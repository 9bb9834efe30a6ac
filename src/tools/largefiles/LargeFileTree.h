#pragma once

#include "core/Async.h"
#include "platform/Mounts.h"
#include "platform/TrashLocation.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// The listing half of the large-file walk (internal to it): folders listed on
// a few threads, ahead of the examination and in about the order it needs
// them, each into its entries sorted by name bytes.
//
// The folders waiting to be listed form one stack shared by the threads:
// listing a folder pushes its subfolders, first name on top, so the threads
// move through the tree depth first, a little ahead of the examination, which
// lists a folder itself when no thread has taken it yet. The threads stop
// taking folders while `pendingBudget` entries wait for the examination.
namespace LargeFileTree {

// A regular file at or above the threshold, as listed.
struct Record {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 accessedNs = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

enum class Kind : std::uint8_t {
    Plain,  // examined, nothing more: too small, not a regular file, a package, unreadable
    Record, // a file of at least the threshold: records[index]
    Folder, // a folder to enter: children[index]
};

struct Entry {
    std::uint32_t name = 0; // offset of the NUL-terminated name in `names`
    std::uint32_t index = 0;
    Kind kind = Kind::Plain;
};

// One folder of the tree. A root owns its subfolders, each its own.
class Folder {
public:
    // A root: `path` is its whole path; `fd` its open descriptor.
    Folder(std::string path, int fd);
    // A subfolder of `parent` named `name`.
    Folder(Folder* parent, std::string name);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isRoot() const { return m_parent == nullptr; }
    // A root's open descriptor (the root owns it).
    int descriptor() const { return m_fd; }
    const std::string& name() const { return m_name; }
    const char* nameOf(const Entry& entry) const { return names.data() + entry.name; }

    // Valid once listed, until released.
    std::vector<char> names;
    std::vector<Entry> entries; // by name bytes
    std::vector<Record> records;
    std::vector<std::unique_ptr<Folder>> children;

private:
    friend class Lister;
    enum State { Pending, Claimed, Listed };

    Folder* m_parent = nullptr;
    std::string m_name;
    State m_state = Pending;   // under the lister's mutex
    std::atomic<bool> m_listed{false};
    // Open while subfolders remain to be opened from it (and the descriptor
    // budget allowed keeping it); a root's stays open until it is released.
    int m_fd = -1;
    std::atomic<int> m_unopened{0};
};

class Lister {
public:
    using OpenHook = std::function<bool(const char* name)>;
    struct Settings {
        qint64 threshold = 0;
        int threads = 1;               // the examining thread and its helpers
        qint64 pendingBudget = 200'000;
        int descriptorBudget = 64;     // subfolders held open for their subfolders, over all threads
        OpenHook openHook;
        // The mount points below the roots, by the mount table: passed over
        // unseen. Null: none.
        std::shared_ptr<const Mounts::PointsBelow> mountPoints;
    };

    Lister(Settings settings, CancelToken cancel);
    // Stops and joins the helpers.
    ~Lister();
    Lister(const Lister&) = delete;
    Lister& operator=(const Lister&) = delete;

    // Queues the roots (first on top) and starts the helper threads.
    void start(const std::vector<Folder*>& roots);
    // Returns once `folder` is listed; lists it on the calling thread when no
    // helper has taken it. The examining thread only.
    void await(Folder* folder);
    // The examination is done with `folder` and everything below it: frees
    // its entries and subfolders (and closes a root). The examining thread only.
    void release(Folder* folder);
    // Ends the helpers (each finishes the folder it lists); idempotent.
    void stop();
    // Threads that listed (the calling thread included).
    int threadsUsed() const { return 1 + int(m_helpers.size()); }

private:
    void helperLoop();
    void list(Folder* folder, char* buffer);
    int openFolder(Folder* folder);
    int openBeneath(const Folder* folder) const;
    void opened(Folder* parent);
    void finishListing(Folder* folder);

    const Settings m_settings;
    const CancelToken m_cancel;
    const TrashLocation::WalkFilter m_trashes; // a trash met is left out
    std::unique_ptr<char[]> m_buffer; // the examining thread's read buffer
    std::vector<std::thread> m_helpers;

    std::mutex m_mutex;
    std::condition_variable m_work;   // helpers: a folder is queued, the budget freed, or stop
    std::condition_variable m_listed; // the examination: the folder it waits for is listed
    std::vector<Folder*> m_stack;     // pending folders, the next on top
    Folder* m_awaited = nullptr;
    qint64 m_pendingEntries = 0;
    bool m_stopping = false;
    std::atomic<int> m_openFolders{0};
};

} // namespace LargeFileTree
