/*
 * Runs the large-file walk: opens the roots, drops trashes and duplicate folders, sets up a Lister
 * and then examines each root's tree on the calling thread in the order of its byte-sorted
 * entries. Examination keeps one frame per entered folder, holding its next entry and its path,
 * awaits each subfolder before entering it and releases each folder once its last entry is done.
 * Found files are gathered and handed to the sink in batches every publicationInterval entries and
 * once at the end. The open hook and the last thread count are process-wide, shared across walks
 * through a mutex and an atomic.
 */
#include "tools/largefiles/LargeFileWalk.h"
#include "tools/largefiles/LargeFileTree.h"

#include "core/AppInfo.h"
#include "platform/FileFacts.h"
#include "platform/FolderLooks.h"
#include "platform/Mounts.h"
#include "platform/TrashLocation.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using LargeFileTree::Folder;
using LargeFileTree::Kind;
using LargeFileTree::Lister;

namespace {

// Guards g_openHook; run copies it into each walk's settings, so a change reaches only walks
// started afterwards.
std::mutex g_hookMutex;
LargeFileWalk::OpenHook g_openHook;
std::atomic<int> g_lastThreads{0};

int defaultThreads()
{
    // hardware_concurrency may be 0; when the affinity mask can be read, its count replaces it
    // with the processors this process may run on.
    int processors = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    // The examining thread mostly waits for the folder it needs next: each
    // processor gets a listing helper besides it.
    return std::clamp(processors + 1, 1, 8);
}

// Subfolders kept open for their own subfolders: a share of the open-file limit.
int descriptorBudget()
{
    struct rlimit limit {};
    rlim_t soft = 1024;
    // Without a readable or finite soft limit, 1024 is assumed.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        soft = limit.rlim_cur;
    // An eighth of the soft limit, kept between 8 and 512: 1024 gives 128, 65,536 gives 512.
    return int(std::clamp<qint64>(qint64(soft) / 8, 8, 512));
}

struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
    // Mixes the inode with the shifted device; a hit still requires both fields equal through
    // operator==.
    size_t operator()(const FileKey& k) const noexcept { return std::hash<ino_t>()(k.inode) ^ (size_t(k.device) << 1); }
};

QDateTime dateOf(qint64 ns)
{
    // Nanoseconds truncated to milliseconds, the finest unit QDateTime keeps.
    return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000, Qt::UTC);
}

// The examination: entries in the fixed order, the count, the records met
// since the last publication and the identities found so far.
class Examination {
public:
    // Keeps references to the token and the sink; run holds both for as long as the examination
    // lives.
    Examination(const CancelToken& cancel, const LargeFileWalk::Sink& sink, QStringList leftOut)
        : m_cancel(cancel), m_sink(sink), m_leftOut(std::move(leftOut))
    {
    }

    // Examines everything below `root`; false when the walk was cancelled.
    bool walk(Lister& lister, Folder* root)
    {
        struct Frame {
            Folder* folder;
            size_t next;
            std::string path;
        };
        lister.await(root);
        std::vector<Frame> frames;
        // The root frame's path is the root's encoded full path; each child frame appends '/' and
        // its name.
        frames.push_back({root, 0, root->name()});
        while (!frames.empty()) {
            const size_t top = frames.size() - 1;
            Folder* folder = frames[top].folder;
            // All entries of this folder are done: its memory and budget share go back to the
            // lister before the parent goes on.
            if (frames[top].next == folder->entries.size()) {
                lister.release(folder);
                frames.pop_back();
                continue;
            }
            // Tested before each entry, after a finished folder has been released.
            if (m_cancel.isCancelled())
                return false;
            const LargeFileTree::Entry& entry = folder->entries[frames[top].next++];
            const char* name = folder->nameOf(entry);
            // With m_examined at 499 the coming entry is the 500th, published with progress 500 /
            // 80,000 = 0.00625.
            if ((m_examined + 1) % LargeFileWalk::publicationInterval == 0)
                publish(LargeFileWalk::progressBefore(m_examined), FileFacts::decode(name), false);
            if (entry.kind == Kind::Record)
                found(folder->records[entry.index], frames[top].path, name);
            ++m_examined;
            if (entry.kind == Kind::Folder) {
                Folder* child = folder->children[entry.index].get();
                // Waited for before its frame is pushed, so its entries are valid when the loop
                // reads them.
                lister.await(child);
                std::string path = frames[top].path;
                path += '/';
                path += name;
                frames.push_back({child, 0, std::move(path)});
            }
        }
        return true;
    }

    void end() { publish(1.0, std::nullopt, true); }

private:
    void found(const LargeFileTree::Record& record, const std::string& folder, const char* name)
    {
        if (!m_seen.insert(FileKey{record.device, record.inode}).second)
            return; // a hard link or an overlapping root: listed under the first path met
        LargeFile file;
        file.id = LargeFile::nextId();
        std::string path = folder;
        path += '/';
        path += name;
        // The path is built from encoded bytes and decoded once, for the file's URL.
        file.url = FileFacts::decode(QByteArray::fromStdString(path));
        file.size = record.size;
        file.modifiedDate = dateOf(record.modifiedNs);
        file.lastOpened = dateOf(record.accessedNs);
        file.identity = {record.device, record.inode};
        file.modifiedNs = record.modifiedNs;
        m_found.append(std::move(file));
    }

    void publish(double progress, std::optional<QString> currentPath, bool isEnd)
    {
        LargeFileWalk::Publication p;
        // The batch is moved out and the member emptied, so each record travels in one publication
        // only.
        p.found = std::exchange(m_found, {});
        p.progress = progress;
        p.currentPath = std::move(currentPath);
        p.examined = m_examined;
        p.isEnd = isEnd;
        p.leftOut = m_leftOut;
        // With an empty sink the batch is simply dropped.
        if (m_sink)
            m_sink(std::move(p));
    }

    const CancelToken& m_cancel;
    const LargeFileWalk::Sink& m_sink;
    const QStringList m_leftOut;
    qint64 m_examined = 0;
    QList<LargeFile> m_found;
    std::unordered_set<FileKey, FileKeyHash> m_seen;
};

} // namespace

LargeFileWalk::LargeFileWalk(Settings settings) : m_settings(std::move(settings)) {}

double LargeFileWalk::progressBefore(qint64 examined)
{
    // Examined 0 gives 1 / 80,000; from 75,999 on, 76,000 / 80,000 reaches the 0.95 cap.
    return std::min(double(examined + 1) / expectedEntries, progressCap);
}

const QStringList& LargeFileWalk::skippedDirectoryNames()
{
    // The same eight names the listing's isSkippedName compares as bytes.
    static const QStringList names = {QStringLiteral("node_modules"), QStringLiteral(".git"),
                                      QStringLiteral(".build"),       QStringLiteral("DerivedData"),
                                      QStringLiteral("Pods"),         QStringLiteral(".gradle"),
                                      QStringLiteral("build"),        QStringLiteral("__pycache__")};
    return names;
}

void LargeFileWalk::setOpenHook(OpenHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_openHook = std::move(hook);
}

int LargeFileWalk::lastWalkThreads() { return g_lastThreads.load(); }

void LargeFileWalk::run(const CancelToken& cancel, const Sink& sink)
{
    // The roots that answer and can be opened, each folder once. A root that
    // is a link is followed; nothing below it is.
    QStringList wanted;
    for (const QString& root : m_settings.roots) {
        // Empty roots and roots inside a media library are never opened.
        if (!root.isEmpty() && !AppInfo::isInsideMediaLibrary(root))
            wanted << root;
    }
    const FolderLooks::Opened opened = FolderLooks::open(wanted);
    std::vector<std::unique_ptr<Folder>> roots;
    std::unordered_set<FileKey, FileKeyHash> rootIds;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // `descriptors` is indexed like `wanted`; a root that did not open is skipped, and those
        // that did not answer are listed in opened.silent.
        const int fd = opened.descriptors[size_t(i)];
        if (fd < 0)
            continue;
        struct stat st {};
        // A trash, a root that cannot be stat'ed, or a folder an earlier root already is (same
        // device and inode) is closed and dropped; the first of duplicates is walked.
        if (TrashLocation::isTrashOrInOne(wanted[i]) || ::fstat(fd, &st) != 0
            || !rootIds.insert(FileKey{st.st_dev, st.st_ino}).second) {
            ::close(fd);
            continue;
        }
        // Stored encoded: the bytes that openat and the found files' paths use.
        roots.push_back(std::make_unique<Folder>(FileFacts::encode(wanted[i]).toStdString(), fd));
    }

    Lister::Settings settings;
    auto mountPoints = std::make_shared<Mounts::PointsBelow>();
    for (const auto& root : roots)
        mountPoints->add(root->descriptor());
    if (!mountPoints->isEmpty())
        settings.mountPoints = std::move(mountPoints);
    settings.threshold = m_settings.threshold;
    // A given count is capped at 64; 0 or less picks defaultThreads.
    settings.threads = m_settings.threads > 0 ? std::min(m_settings.threads, 64) : defaultThreads();
    // At least 1, so a helper's wait can always end once the examination catches up.
    settings.pendingBudget = std::max<qint64>(1, m_settings.pendingBudget);
    settings.descriptorBudget = m_settings.descriptorBudget > 0 ? m_settings.descriptorBudget : descriptorBudget();
    {
        std::lock_guard lock(g_hookMutex);
        // Copied under the mutex; the walk then uses its own copy.
        settings.openHook = g_openHook;
    }

    Examination examination(cancel, sink, opened.silent);
    {
        Lister lister(settings, cancel);
        std::vector<Folder*> queued;
        for (const auto& root : roots)
            queued.push_back(root.get());
        // No helpers start without roots or after a cancel.
        if (!roots.empty() && !cancel.isCancelled())
            lister.start(queued);
        for (const auto& root : roots) {
            // The first cancelled root ends the loop; later roots are not examined.
            if (cancel.isCancelled() || !examination.walk(lister, root.get()))
                break;
        }
        // Helpers are joined before `roots`, which owns every Folder they may touch, is freed.
        lister.stop();
        // Stored only when a walk gets this far.
        g_lastThreads.store(lister.threadsUsed());
    }
    roots.clear(); // what a stopped walk left, after its threads are gone
    // The last call to the sink, made after a cancel too, with progress 1 and no current path.
    examination.end();
}
