/*
 * Keeps the walk's process-wide tuning and open hook under one mutex and turns them into a plan:
 * the thread count, the descriptors each thread may hold, and the sorted folders to skip.
 * measure() stats the location. A symlink counts nothing, a non-folder counts its own size (a
 * hard-linked file only on first sight), and a folder is opened and handed to sumBelow() with the
 * plan. The walk's thread and share counts are then stored for lastWalkThreads() and
 * lastWalkShares().
 */
#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"
#include "core/FolderWalkPool.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The entry points of the folder walk: the location itself, the settings
// turned into a plan, and the tuning that tests and benchmarks set.

namespace AllocatedSizeWalk {
namespace {
std::mutex g_mutex;
Tuning g_tuning;
OpenHook g_openHook;
// Written by measure() after each folder walk and read without the mutex, hence atomics.
std::atomic<int> g_lastThreads{0};
std::atomic<int> g_lastShares{0};
} // namespace

Tuning tuning()
{
    std::lock_guard lock(g_mutex);
    return g_tuning;
}

void setTuning(const Tuning& t)
{
    std::lock_guard lock(g_mutex);
    g_tuning = t;
}

void setOpenHook(OpenHook hook)
{
    std::lock_guard lock(g_mutex);
    g_openHook = std::move(hook);
}

int lastWalkThreads() { return g_lastThreads.load(); }
int lastWalkShares() { return g_lastShares.load(); }

} // namespace AllocatedSizeWalk

namespace FolderWalkDetail {

bool Plan::skips(dev_t dev, ino_t ino) const
{
    // binary_search needs skipFolders sorted by device, then inode; planFor() sorts it with the
    // same ordering.
    return !skipFolders.empty()
           && std::binary_search(skipFolders.begin(), skipFolders.end(), FileFacts::FileId{dev, ino},
                                 [](const FileFacts::FileId& a, const FileFacts::FileId& b) {
                                     return a.device != b.device ? a.device < b.device : a.inode < b.inode;
                                 });
}

Plan tunedPlan()
{
    using namespace AllocatedSizeWalk;
    std::lock_guard lock(g_mutex);
    Plan s;
    int processors = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can be narrower than the machine; when it cannot be read,
    // hardware_concurrency() stands.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    // With 12 usable processors and no tuning: min(12, 8) = 8 threads; a tuned 100 is clamped to
    // 64, and 0 processors still gives 1.
    s.threads = std::clamp(g_tuning.threads > 0 ? g_tuning.threads : std::min(processors, 8), 1, 64);
    s.poolAfterEntries = g_tuning.poolAfterEntries;
    if (g_tuning.descriptorWindow > 0) {
        s.descriptorWindow = std::max(2, g_tuning.descriptorWindow);
    } else {
        // An eighth of the open-file limit for the walk, shared by its threads.
        struct rlimit limit {};
        // An unlimited or unreadable limit is treated as 1024.
        rlim_t soft = 1024;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            soft = limit.rlim_cur;
        // A soft limit of 1024 gives 128 descriptors; with 8 threads that is 16 each. A limit of
        // 65536 gives 8192, clamped to 512, so 64 each.
        const qint64 budget = std::clamp<qint64>(qint64(soft) / 8, 8, 512);
        s.descriptorWindow = int(std::clamp<qint64>(budget / s.threads, 2, 64));
    }
    // A negative budget becomes 0.
    s.pendingBudget = size_t(std::max<qint64>(0, g_tuning.pendingBudget));
    s.helpersFirst = g_tuning.helpersFirst;
    s.openHook = g_openHook;
    return s;
}

} // namespace FolderWalkDetail

namespace FolderWalk {

bool HardLinkSet::firstSight(const FileFacts::FileId& id)
{
    // Only the shard this id hashes to is locked, so threads seeing different files rarely wait on
    // each other.
    Shard& shard = m_shards[Hash()(id) % m_shards.size()];
    std::lock_guard lock(shard.mutex);
    // insert() reports true only when the id was not there yet, so the same (device, inode)
    // answers true once per set.
    return shard.seen.insert(id).second;
}

Settings Settings::wholeTree()
{
    Settings s;
    s.countHidden = true;
    s.enterPackages = true;
    s.oneFileSystem = true;
    return s;
}

namespace {

FolderWalkDetail::Plan planFor(const Settings& settings)
{
    FolderWalkDetail::Plan plan = FolderWalkDetail::tunedPlan();
    plan.logical = settings.size == SizeKind::logical;
    plan.countHidden = settings.countHidden;
    plan.enterPackages = settings.enterPackages;
    plan.oneFileSystem = settings.oneFileSystem;
    plan.cancel = settings.cancel;
    plan.runningBytes = settings.runningBytes;
    // A set passed in by the caller can be shared across several measurements, so a file linked in
    // more than one of them counts once; otherwise each call gets a fresh set.
    plan.hardLinks = settings.hardLinks ? settings.hardLinks : std::make_shared<HardLinkSet>();
    plan.skipFolders.assign(settings.skipFolders.begin(), settings.skipFolders.end());
    for (const QString& path : settings.skipPaths) {
        const std::optional<FileFacts::Entry> entry = FileFacts::stat(path);
        // Skip paths that do not exist, are not folders, or are symlinks are dropped without
        // notice.
        if (entry && entry->isDir && !entry->isLink)
            plan.skipFolders.push_back(entry->id);
    }
    std::sort(plan.skipFolders.begin(), plan.skipFolders.end(),
              [](const FileFacts::FileId& a, const FileFacts::FileId& b) {
                  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
              });
    return plan;
}

// The part of a location's own entry that counts for it.
qint64 ownSize(const struct stat& st, bool logical)
{
    // Logical size gives a folder's own entry 0 and a file its apparent length. Allocated size
    // counts 512-byte blocks, so 8 blocks give 4096 bytes whatever st_size says.
    if (logical)
        return S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    return qint64(st.st_blocks) * 512;
}

QByteArray lastName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A path with no slash is its own last name.
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

Result measure(const QString& path, const Settings& settings)
{
    Result result;
    result.cancelled = settings.cancel.isCancelled();
    const QByteArray encoded = FileFacts::encode(path);
    struct stat st {};
    // A cancelled call, an unencodable path, a failed lstat or a symlink all return 0 bytes; only
    // the cancelled case sets the flag.
    if (result.cancelled || encoded.isEmpty() || ::lstat(encoded.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return result;
    FolderWalkDetail::Plan plan = planFor(settings);
    const auto counted = [&](qint64 bytes) {
        result.bytes = bytes;
        if (settings.runningBytes)
            settings.runningBytes->fetch_add(bytes, std::memory_order_relaxed);
        return result;
    };
    if (!S_ISDIR(st.st_mode)) {
        // A later sight of a hard-linked file returns 0 bytes and does not touch runningBytes.
        if (st.st_nlink > 1 && !plan.hardLinks->firstSight({st.st_dev, st.st_ino}))
            return result;
        return counted(ownSize(st, plan.logical));
    }
    // A skipped folder counts nothing, not even its own entry.
    if (plan.skips(st.st_dev, st.st_ino))
        return result;
    // The hook sees only the last name, and a refusal is treated like a failed open.
    const bool refused = plan.openHook && plan.openHook(lastName(encoded).constData());
    const int fd = refused ? -1 : ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // An unopenable folder counts only its own entry. O_NOFOLLOW makes the open fail if a symlink
    // replaced the folder after lstat.
    if (fd < 0)
        return counted(ownSize(st, plan.logical));
    struct stat opened {};
    // Takes the device of the folder actually opened, falling back to lstat's when fstat fails.
    plan.device = ::fstat(fd, &opened) == 0 ? opened.st_dev : st.st_dev;
    auto points = std::make_shared<Mounts::PointsBelow>();
    points->add(fd);
    // The plan gets the set of mount points only when it holds any.
    if (!points->isEmpty())
        plan.mountPoints = std::move(points);
    const FolderWalkDetail::Outcome outcome = FolderWalkDetail::sumBelow(fd, plan);
    // Only folder walks update these; measuring a single file leaves the previous values.
    AllocatedSizeWalk::g_lastThreads.store(outcome.threads);
    AllocatedSizeWalk::g_lastShares.store(outcome.shares);
    result.bytes = outcome.bytes;
    result.entries = outcome.entries;
    result.cancelled = outcome.cancelled;
    result.threads = outcome.threads;
    return result;
}

qint64 allocatedSize(const QString& path, const Settings& settings)
{
    // Forces allocated size, whatever the given settings ask for.
    Settings allocated = settings;
    allocated.size = SizeKind::allocated;
    return measure(path, allocated).bytes;
}

} // namespace FolderWalk

// Measures with default Settings.
qint64 ScannerEngine::allocatedSize(const QString& path) { return FolderWalk::measure(path).bytes; }
