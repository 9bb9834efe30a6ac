#include "core/TrashMonitor.h"

#include "core/FolderWalk.h"
#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/Mounts.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The entry at `path` as lstat sees it (links on the way to it followed, as
// a Trash folder may be one), unless the mount table names it a mount point:
// then it is not looked at, as it may not answer.
std::optional<struct stat> entryFacts(const QString& path)
{
    const QByteArray encoded = FileFacts::encode(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    if (slash < 0 || slash + 1 >= encoded.size())
        return std::nullopt;
    const QByteArray name = encoded.mid(slash + 1);
    const Beneath::Fd parent(::open(slash == 0 ? "/" : encoded.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!parent || Mounts::namedInTable(parent.get(), name.constData())
        || ::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

} // namespace

QList<qint64> ScannerEngine::trashEntrySizes(const QStringList& entries, const CancelToken& cancel,
                                            std::atomic<qint64>* progress)
{
    // Everything below a folder, not the folder itself: the one walk, with
    // hidden entries and package contents, links neither followed nor
    // counted beyond their own entry, mount points passed over, and a file
    // with several hard links counted once over all the entries.
    FolderWalk::Settings below;
    below.countHidden = true;
    below.enterPackages = true;
    below.cancel = cancel;
    below.hardLinks = std::make_shared<FolderWalk::HardLinkSet>();
    below.runningBytes = progress;
    QList<qint64> sizes;
    sizes.reserve(entries.size());
    for (const QString& entry : entries) {
        if (cancel.isCancelled())
            break;
        qint64 size = 0;
        if (const std::optional<struct stat> st = entryFacts(entry)) {
            if (S_ISDIR(st->st_mode))
                size = FolderWalk::measure(entry, below).bytes;
            else if (st->st_nlink <= 1 || below.hardLinks->firstSight({st->st_dev, st->st_ino}))
                size = qint64(st->st_blocks) * 512;
        }
        // One more entry answered, whatever it measured.
        if (progress)
            progress->fetch_add(1, std::memory_order_relaxed);
        sizes.append(size);
    }
    return sizes;
}

qint64 TrashMonitor::totalAllocatedSize(const QStringList& entries, const CancelToken& cancel,
                                        std::atomic<qint64>* progress)
{
    qint64 total = 0;
    for (const qint64 size : ScannerEngine::trashEntrySizes(entries, cancel, progress))
        total += size;
    return total;
}
