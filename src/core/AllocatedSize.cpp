#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace AllocatedSizeWalk {
namespace {
std::mutex g_mutex;
Tuning g_tuning;
OpenHook g_openHook;
std::atomic<int> g_lastThreads{0};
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

namespace {

// The settings of one walk: the tuning, with what it leaves open taken from
// the processors this process may run on and its open-file limit.
FolderWalk::Settings settings()
{
    std::lock_guard lock(g_mutex);
    FolderWalk::Settings s;
    int processors = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    s.threads = std::clamp(g_tuning.threads > 0 ? g_tuning.threads : std::min(processors, 8), 1, 64);
    s.poolAfterEntries = g_tuning.poolAfterEntries;
    if (g_tuning.descriptorWindow > 0) {
        s.descriptorWindow = std::max(2, g_tuning.descriptorWindow);
    } else {
        // An eighth of the open-file limit for the walk, shared by its threads.
        struct rlimit limit {};
        rlim_t soft = 1024;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            soft = limit.rlim_cur;
        const qint64 budget = std::clamp<qint64>(qint64(soft) / 8, 8, 512);
        s.descriptorWindow = int(std::clamp<qint64>(budget / s.threads, 2, 64));
    }
    s.pendingBudget = size_t(std::max<qint64>(0, g_tuning.pendingBudget));
    s.openHook = g_openHook;
    return s;
}

} // namespace
} // namespace AllocatedSizeWalk

qint64 ScannerEngine::allocatedSize(const QString& path)
{
    const auto entry = FileFacts::stat(path);
    if (!entry || entry->isLink)
        return 0;
    if (!entry->isDir)
        return entry->allocated;
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entry->allocated;
    const FolderWalk::Result result = FolderWalk::sumBelow(fd, AllocatedSizeWalk::settings());
    AllocatedSizeWalk::g_lastThreads.store(result.threads);
    return result.bytes;
}
