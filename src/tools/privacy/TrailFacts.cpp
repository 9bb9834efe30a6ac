#include "tools/privacy/TrailFacts.h"

#include "platform/FileFacts.h"
#include "platform/Mounts.h"
#include "platform/TrashLocation.h"

#include <QStringList>

#include <cerrno>
#include <fcntl.h>

namespace TrailFacts {

namespace {

// True when the open entry `fd` lies on the mount of the folder at `path`
// (opened as the system resolves it: a profile or home folder may be reached
// through a link).
bool onMountOf(int fd, const QString& path)
{
    const Beneath::Fd folder(::open(FileFacts::encode(path).constData(), Beneath::kFolderRef | O_CLOEXEC));
    return folder && Mounts::onSameMount(fd, folder.get());
}

} // namespace

std::optional<Found> find(const PrivacyTrail& trail, QString* leftOut)
{
    int error = 0;
    auto at = Beneath::locate(trail.path, &error);
    if (!at) {
        errno = error;
        return std::nullopt;
    }
    Found found{std::move(*at), {}};
    const int parent = found.at.parent.get();
    const auto refuse = [leftOut](const QString& words) -> std::optional<Found> {
        if (leftOut)
            *leftOut = words;
        errno = EXDEV;
        return std::nullopt;
    };
    const QString mounted = QStringLiteral("Left out: it is where another volume is mounted.");
    // Known from the mount table first: a volume that does not answer is
    // never looked at.
    if (Mounts::namedInTable(parent, found.at.name.constData()))
        return refuse(mounted);
    bool mountPoint = false;
    if (!Mounts::statAt(parent, found.at.name.constData(), found.st, &mountPoint))
        return std::nullopt;
    if (mountPoint)
        return refuse(mounted);
    if (!trail.profile.isEmpty() && trail.path.startsWith(trail.profile + u'/') && !onMountOf(parent, trail.profile))
        return refuse(QStringLiteral("Left out: it lies on another volume than its browser profile."));
    // What was thrown away is the Trash's, wherever it really lies.
    if (TrashLocation::isTrashOrInOne(trail.path)) {
        if (leftOut)
            *leftOut = QStringLiteral("Left out: it lies in a Trash.");
        errno = EPERM;
        return std::nullopt;
    }
    return found;
}

std::optional<struct stat> companionOf(const Found& database, const QString& suffix)
{
    struct stat st {};
    bool mountPoint = false;
    const QByteArray name = database.at.name + FileFacts::encode(suffix);
    if (Mounts::namedInTable(database.at.parent.get(), name.constData())
        || !Mounts::statAt(database.at.parent.get(), name.constData(), st, &mountPoint) || mountPoint
        || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

std::optional<struct stat> lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(FileFacts::encode(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isRegularFile(const QString& path)
{
    const auto st = lstatOf(path);
    return st && S_ISREG(st->st_mode);
}

qint64 regularFileSize(const QString& path)
{
    const auto st = lstatOf(path);
    return st && S_ISREG(st->st_mode) ? qint64(st->st_size) : 0;
}

const QStringList& databaseCompanions()
{
    static const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return suffixes;
}

} // namespace TrailFacts
