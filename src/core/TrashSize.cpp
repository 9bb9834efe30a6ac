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

qint64 TrashMonitor::totalAllocatedSize(const QStringList& entries, const CancelToken& cancel)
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
    qint64 total = 0;
    for (const QString& entry : entries) {
        if (cancel.isCancelled())
            break;
        const std::optional<struct stat> st = entryFacts(entry);
        if (!st)
            continue;
        if (S_ISDIR(st->st_mode))
            total += FolderWalk::measure(entry, below).bytes;
        else if (st->st_nlink <= 1 || below.hardLinks->firstSight({st->st_dev, st->st_ino}))
            total += qint64(st->st_blocks) * 512;
    }
    return total;
}
