// The single removal steps of ScannerEngine: one finding, one picked file, and
// putting a trashed item back.
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "core/RemovalCheck.h"
#include "platform/Beneath.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/Texts.h"
#include "platform/Trash.h"
#include "platform/TrashLocation.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Local snapshots carry paths that begin with this text (none on Linux), the
// last component being the snapshot's date.
QString snapshotPrefix() { return Places::texts(Places::Key::localSnapshots).value(0); }

// The snapshot date of a snapshot item, or an empty text when it has none that
// can be handed over safely (an argument beginning with "-" would be taken for
// an option).
QString snapshotDate(const QString& path)
{
    const QString clean = DeletionGuard::standardize(path);
    const QString date = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    if (date.startsWith(QLatin1Char('-')) || clean + QLatin1Char('/') == snapshotPrefix())
        return {};
    return date;
}

// The system's reason for `error`, in words a user can act on for the
// refusals of the removal layer itself and what the Trash could not do.
QString errorText(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("a folder on its path is a link");
    case EXDEV:
        return QStringLiteral("part of it lies on another volume");
    case EROFS:
        return QStringLiteral("its volume is read-only");
    case Trash::isTrashError:
        return QStringLiteral("it is a Trash folder");
    case Trash::inTrashError:
        return QStringLiteral("it lies in a Trash already");
    case Trash::noTrashError:
        return QStringLiteral("its volume has no Trash it can go to");
    case Trash::mountedAgainError:
        return QStringLiteral("it lies where a folder of its disk is mounted again, out of the Trash's reach");
    case EACCES:
    case EPERM:
        return QStringLiteral("you may not change the folder it lies in");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("it is in use");
    case ENOTEMPTY:
    case EEXIST:
        return QStringLiteral("something was added to it meanwhile");
    case ENOENT:
        return QStringLiteral("it is no longer there");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("its volume is full");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long");
    case EIO:
        return QStringLiteral("the disk reported an error");
    case ENOTCONN:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTDOWN:
        return QStringLiteral("its volume does not answer");
    default:
        break;
    }
    // Any other: the system's own words, as a clause.
    QString text = qt_error_string(error);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

bool matches(const struct stat& st, const ScannerEngine::ExpectedFacts& facts)
{
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    return S_ISREG(st.st_mode) && st.st_dev == facts.id.device && st.st_ino == facts.id.inode
           && qint64(st.st_size) == facts.size && modified == facts.modifiedNs;
}

// The lstat of what lies at `path`, and whether it is the root of a mount.
std::optional<struct stat> lstatBeneath(const QString& path, bool* mountPoint = nullptr)
{
    const auto where = Beneath::locate(path);
    struct stat st {};
    if (!where || !Mounts::statAt(where->parent.get(), where->name.constData(), st, mountPoint))
        return std::nullopt;
    return st;
}

} // namespace

ScannerEngine::DeletionOutcome ScannerEngine::deleteItem(const JunkItem& item, bool useTrash)
{
    DeletionOutcome stayed{0, item.path, std::nullopt, {}, Fate::kept};
    if (const auto refusal =
            DeletionGuard::refusalReason(item.path, DeletionGuard::Scope::makeJunk(), QDir::homePath())) {
        stayed.reason = *refusal;
        return stayed;
    }

    if (const QString prefix = snapshotPrefix(); !prefix.isEmpty() && item.path.startsWith(prefix)) {
        const QString date = snapshotDate(item.path);
        const QString output = date.isEmpty() ? QString()
                                              : runCommand(QStringLiteral("tmutil"),
                                                           {QStringLiteral("deletelocalsnapshots"), date});
        if (output.isEmpty()) {
            stayed.reason = QStringLiteral("Could not be removed: the backup tool did not delete the snapshot");
            return stayed;
        }
        return {item.size, item.path, std::nullopt, {}, Fate::deletedForGood};
    }

    // The guard judged the standardised text; remove exactly what it judged
    // (a final "/" or "." would otherwise reach another entry).
    const QString target = DeletionGuard::standardize(item.path);
    // Where the item really lies decides, never its path's text: what lies in
    // one of this user's trashes goes from there for good; a trash itself, or
    // anything else in one, is never taken.
    const TrashLocation::Standing standing = TrashLocation::asReached(target);
    const bool inTrash = standing.own && !standing.inFiles.isEmpty();
    if (standing.kind != TrashLocation::Standing::outside && !inTrash) {
        stayed.reason =
            notRemovedReason(standing.kind == TrashLocation::Standing::trash ? Trash::isTrashError : Trash::inTrashError);
        return stayed;
    }
    int error = 0;
    if (inTrash || !useTrash) {
        qint64 removed = 0;
        const bool gone = inTrash ? Trash::removeForGood(target, &error, &removed)
                                  : FileOps::removeForGood(target, &error, &removed);
        if (gone)
            return {item.size, item.path, std::nullopt, {}, Fate::deletedForGood};
        if (removed < 1) {
            stayed.reason = notRemovedReason(error);
            return stayed;
        }
        // Part of it went before the removal stopped (a file added meanwhile,
        // a mount made inside): what went is freed, the rest stays.
        return {removed, item.path, std::nullopt, partlyRemovedReason(removed, error), Fate::partlyRemoved};
    }
    const auto trashed = Trash::moveToTrash(target, &error);
    if (!trashed) {
        stayed.reason = notMovedReason(error);
        return stayed;
    }
    return {item.size, item.path, *trashed, {}, Fate::movedToTrash};
}

ScannerEngine::PickedResult ScannerEngine::trashURL(const PickedFile& file, const DeletionGuard::Scope& scope)
{
    PickedResult result{file.url, file.size, false, {}};
    if (const auto refusal = RemovalCheck::trashRefusal(file.url, scope, QDir::homePath())) {
        result.reason = *refusal;
        return result;
    }
    QString why;
    Trash::EntryCheck check;
    if (file.expected || file.keeper) {
        check = [&file, &why](const struct stat& st) {
            if (file.expected && !matches(st, *file.expected)) {
                why = QStringLiteral("Changed since it was found.");
                return false;
            }
            if (file.keeper) {
                // A copy mounted from another volume keeps nothing once the mount goes.
                bool mounted = false;
                const auto kept = lstatBeneath(file.keeper->path, &mounted);
                if (!kept || mounted || !matches(*kept, file.keeper->facts)
                    || (kept->st_dev == st.st_dev && kept->st_ino == st.st_ino)) {
                    why = QStringLiteral("The copy to keep has changed or is gone.");
                    return false;
                }
            }
            return true;
        };
    }
    int error = 0;
    result.moved = Trash::moveToTrash(DeletionGuard::standardize(file.url), &error, check).has_value();
    if (!result.moved)
        result.reason = why.isEmpty() ? notMovedReason(error) : why;
    return result;
}

QString ScannerEngine::notRemovedReason(int error) { return QStringLiteral("Could not be removed: ") + errorText(error); }

QString ScannerEngine::partlyRemovedReason(qint64 freed, int error)
{
    return QStringLiteral("Removed in part (%1 freed); the rest stays: %2").arg(Texts::byteCount(freed), errorText(error));
}

QString ScannerEngine::notMovedReason(int error) { return QStringLiteral("Could not be moved: ") + errorText(error); }

std::optional<ScannerEngine::ExpectedFacts> ScannerEngine::factsOf(const QString& path)
{
    const auto st = lstatBeneath(DeletionGuard::standardize(path));
    if (!st || !S_ISREG(st->st_mode))
        return std::nullopt;
    return ExpectedFacts{{st->st_dev, st->st_ino},
                         qint64(st->st_size),
                         qint64(st->st_mtim.tv_sec) * 1'000'000'000 + qint64(st->st_mtim.tv_nsec)};
}

bool ScannerEngine::restore(const QString& trashedPath, const QString& originalPath)
{
    QMutexLocker lock(&m_serial);
    return Trash::putBack(trashedPath, originalPath);
}
