/*
 * Decides, before any move to the Trash is tried, whether the move would leave an item where it
 * is, and words the refusal. trashRefusal() runs the deletion guard and the Linux home rule, then
 * stats the entry and its parent through what Beneath::locate() opens, and asks RemovalRights
 * whether that parent lets the current user unlink it. trashRefusals() applies it to many
 * candidates: those on the home's device are judged inline, and the rest are grouped by device and
 * handed to VolumeLooks::each, one look per volume, reporting through a mutex-guarded shared
 * record.
 */
#include "core/RemovalCheck.h"

#include "core/ScannerEngine.h"
#include "platform/Beneath.h"
#include "platform/Places.h"
#include "platform/FileFacts.h"
#include "platform/RemovalRights.h"
#include "platform/VolumeLooks.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace RemovalCheck {

namespace {

bool liesBelow(const QString& path, const QString& folder)
{
    // The added "/" keeps look-alike siblings out: with folder "/home/a", "/home/a/x" lies below
    // but "/home/ab/x" does not. A folder never lies below itself, and an empty folder matches
    // nothing.
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Below the home folder as named, or as it really lies (a home reached through a link).
bool liesInHome(const QString& path, const QString& home)
{
    if (liesBelow(path, home))
        return true;
    // Tried only when the home as written does not contain the path; the real folder is
    // standardised like the path. No real folder means outside.
    const std::optional<QString> real = RemovalRights::realFolder(home);
    return real && liesBelow(path, DeletionGuard::standardize(*real));
}

} // namespace

QString outsideHomeReason() { return QStringLiteral("It lies outside your home folder, where nothing is moved."); }
QString otherAccountReason() { return QStringLiteral("It belongs to another account."); }
QString otherAccountFolderReason() { return QStringLiteral("Its folder belongs to another account."); }

QString readOnlyFolderReason() { return QStringLiteral("Its folder is read-only."); }

std::optional<QString> trashRefusal(const QString& rawPath, const DeletionGuard::Scope& scope, const QString& rawHome)
{
    if (std::optional<QString> refusal = DeletionGuard::refusalReason(rawPath, scope, rawHome))
        return refusal;
    const QString path = DeletionGuard::standardize(rawPath);
    const QString home = DeletionGuard::standardize(rawHome);
    const bool picked = scope.kind == DeletionGuard::Scope::picked;
    // Only picked files on the Linux table are held to the home; other scopes and tables go on to
    // the file-system checks.
    if (picked && Places::selected() == Places::Table::Linux && !liesInHome(path, home))
        return outsideHomeReason();

    int error = 0;
    // The stats below use the parent descriptor and name that locate() gives, reaching the entry
    // as the move would; a failure is worded with locate's own error.
    const std::optional<Beneath::Location> where = Beneath::locate(path, &error);
    if (!where)
        return ScannerEngine::notMovedReason(error);
    struct stat entry {};
    struct stat folder {};
    // The entry is read without following a final link. Its owner feeds the picked-file and sticky
    // rules, and the folder's owner, group and mode feed the unlink rule.
    if (::fstatat(where->parent.get(), where->name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || ::fstat(where->parent.get(), &folder) != 0)
        return ScannerEngine::notMovedReason(errno);
    struct statvfs volume {};
    // A failing fstatvfs refuses nothing; only a volume known to be read-only does.
    if (::fstatvfs(where->parent.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return ScannerEngine::notMovedReason(EROFS);

    const RemovalRights::User user = RemovalRights::currentUser();
    if (picked && entry.st_uid != user.uid)
        return otherAccountReason();
    const RemovalRights::Facts facts{folder.st_uid, folder.st_gid, folder.st_mode, entry.st_uid};
    if (RemovalRights::permits(facts, user))
        return std::nullopt;
    // Which part of the rule refused: the folder's own rights, or its sticky bit.
    RemovalRights::Facts unsticky = facts;
    // Clearing just the sticky bit and asking again tells the refusals apart: if the folder then
    // permits, the sticky bit refused because the entry is someone else's.
    unsticky.folderMode &= ~mode_t(S_ISVTX);
    if (RemovalRights::permits(unsticky, user))
        return otherAccountReason();
    return folder.st_uid == user.uid ? readOnlyFolderReason() : otherAccountFolderReason();
}

QString silentVolumeReason() { return ScannerEngine::notMovedReason(ETIMEDOUT); }

QHash<qsizetype, QString> trashRefusals(const QList<Candidate>& files, const CancelToken& cancel)
{
    QHash<qsizetype, QString> refusals;
    if (files.isEmpty())
        return refusals;
    const QString home = QDir::homePath();
    const DeletionGuard::Scope picked = DeletionGuard::Scope::makePicked();
    // The home's own volume is judged here, as everything the window does
    // with the home relies on it; each other one on a look of its own.
    struct stat homeFacts {};
    // When the home cannot be stat'ed, every file, the home's too, goes to a per-volume look.
    const bool homeKnown = ::stat(FileFacts::encode(home).constData(), &homeFacts) == 0;
    // Shared with the look threads, which read the lists by volume index and may outlive this
    // call.
    auto volumes = std::make_shared<std::vector<QList<std::pair<qsizetype, QString>>>>();
    QList<QByteArray> keys;
    QHash<dev_t, qsizetype> volumeOf;
    {
        const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
        for (qsizetype i = 0; i < files.size(); ++i) {
            // A cancel here returns the home files judged so far, and no look is started.
            if (cancel.isCancelled())
                return refusals;
            const Candidate& file = files.at(i);
            if (homeKnown && file.device == homeFacts.st_dev) {
                if (std::optional<QString> why = trashRefusal(file.path, picked, home))
                    refusals.insert(i, std::move(*why));
                continue;
            }
            auto at = volumeOf.constFind(file.device);
            if (at == volumeOf.cend()) {
                // Each new device takes the next index, keeping keys[v] and (*volumes)[v] paired
                // with the v the look receives.
                at = volumeOf.insert(file.device, qsizetype(volumes->size()));
                volumes->emplace_back();
                keys << QByteArrayLiteral("removal check of volume ") + QByteArray::number(quint64(file.device));
            }
            (*volumes)[size_t(*at)].append({i, file.path});
        }
    }
    // Every file lay on the home's volume.
    if (volumes->empty())
        return refusals;

    // What the looks judged, shared with their threads: a look that outran
    // the bound may still write here after this call has returned.
    struct Verdicts {
        std::mutex mutex;
        QHash<qsizetype, QString> refusals;
        QSet<qsizetype> judged;
    };
    const auto verdicts = std::make_shared<Verdicts>();
    const std::vector<bool> answered = VolumeLooks::each(
        keys,
        [volumes, verdicts, home, cancel](qsizetype v, VolumeLooks::Pulse& pulse) {
            const Places::EnvironmentPin environment;
            const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
            for (const auto& [index, path] : (*volumes)[size_t(v)]) {
                // A look that was left out, or a cancel, stops before its next file.
                if (pulse.leftOut() || cancel.isCancelled())
                    return;
                std::optional<QString> why = trashRefusal(path, DeletionGuard::Scope::makePicked(), home);
                {
                    std::lock_guard lock(verdicts->mutex);
                    if (why)
                        verdicts->refusals.insert(index, std::move(*why));
                    // Every file looked at is recorded, refused or not, so the pass below can tell
                    // judged files from unreached ones.
                    verdicts->judged.insert(index);
                }
                pulse.beat();
            }
        },
        [cancel] { return cancel.isCancelled(); });

    // Held to the end, since a late look may still write.
    std::lock_guard lock(verdicts->mutex);
    refusals.insert(verdicts->refusals);
    // On cancel, files never judged stay out of the result.
    if (cancel.isCancelled())
        return refusals;
    for (size_t v = 0; v < answered.size(); ++v) {
        if (answered[v])
            continue;
        for (const auto& [index, path] : std::as_const((*volumes)[v])) {
            // A silent volume keeps the verdicts it already gave; only its unjudged files get the
            // silent refusal.
            if (!verdicts->judged.contains(index))
                refusals.insert(index, silentVolumeReason());
        }
    }
    return refusals;
}

} // namespace RemovalCheck
