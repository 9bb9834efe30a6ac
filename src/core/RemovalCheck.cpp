#include "core/RemovalCheck.h"

#include "core/ScannerEngine.h"
#include "platform/Beneath.h"
#include "platform/Places.h"
#include "platform/RemovalRights.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace RemovalCheck {

namespace {

bool liesBelow(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Below the home folder as named, or as it really lies (a home reached through a link).
bool liesInHome(const QString& path, const QString& home)
{
    if (liesBelow(path, home))
        return true;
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
    if (picked && Places::selected() == Places::Table::Linux && !liesInHome(path, home))
        return outsideHomeReason();

    int error = 0;
    const std::optional<Beneath::Location> where = Beneath::locate(path, &error);
    if (!where)
        return ScannerEngine::notMovedReason(error);
    struct stat entry {};
    struct stat folder {};
    if (::fstatat(where->parent.get(), where->name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || ::fstat(where->parent.get(), &folder) != 0)
        return ScannerEngine::notMovedReason(errno);
    struct statvfs volume {};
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
    unsticky.folderMode &= ~mode_t(S_ISVTX);
    if (RemovalRights::permits(unsticky, user))
        return otherAccountReason();
    return folder.st_uid == user.uid ? readOnlyFolderReason() : otherAccountFolderReason();
}

} // namespace RemovalCheck
