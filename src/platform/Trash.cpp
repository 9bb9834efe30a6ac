#include "platform/Trash.h"

#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/TrashLocation.h"
#include "platform/TrashPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using Beneath::Fd;

namespace Trash {
namespace {

constexpr auto kInfoSuffix = ".trashinfo";
// A trashed name leaves room for ".trashinfo" in its record's name.
constexpr qsizetype kMaxTrashedName = 255 - 10;
// An extension longer than this is taken for part of the stem.
constexpr qsizetype kMaxExtension = 32;

QString dataHome() { return Places::xdgHome(Places::XdgBase::data); }

// Creates files/ and info/ in `root` (itself made by the caller). Neither may
// be a link: a trash whose subfolders lead elsewhere is not used.
bool ensureTrashFolders(const QString& root)
{
    bool made = false;
    for (const char* sub : {"/files", "/info"}) {
        const QByteArray dir = FileFacts::encode(root + QLatin1String(sub));
        if (::mkdir(dir.constData(), 0700) == 0)
            made = true;
        if (!TrashPlaces::isOwnFolder(dir))
            return false;
    }
    if (made)
        ::chmod(FileFacts::encode(root).constData(), 0700);
    return true;
}

// The highest folder above `path` on the same device (the mount point).
QString topFolderOf(const QString& path, dev_t device)
{
    QString current = QFileInfo(path).absolutePath();
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).absolutePath();
        const auto e = FileFacts::stat(parent);
        if (!e || e->id.device != device)
            break;
        current = parent;
    }
    return current;
}

// The trash of the file system whose top folder is `top`: $top/.Trash/$uid
// when an administrator made $top/.Trash (a real folder with the sticky bit),
// else $top/.Trash-$uid, created when missing. Either must be a real folder
// of the current user.
std::optional<QString> deviceTrash(const QString& top)
{
    if (const auto admin = TrashPlaces::adminTrash(top)) {
        ::mkdir(FileFacts::encode(*admin).constData(), 0700);
        if (TrashPlaces::isOwnFolder(FileFacts::encode(*admin)) && ensureTrashFolders(*admin))
            return admin;
    }
    const QString root = TrashPlaces::userTrash(top);
    const QByteArray r = FileFacts::encode(root);
    ::mkdir(r.constData(), 0700);
    if (!TrashPlaces::isOwnFolder(r) || !ensureTrashFolders(root))
        return std::nullopt;
    return root;
}

// The locks of one trash, found by its own folder's identity: a trash whose
// volume does not answer holds up only the work on that trash.
struct RootLocks {
    // Moves hold it for reading between writing a record and moving the
    // item, the orphan sweep for writing: a record whose item is on its way
    // is not an orphan.
    QReadWriteLock records;
    // Removals hold it for reading while they use the expunged folder; the
    // sweep of that folder holds it for writing.
    QReadWriteLock expunge;
};

// The locks of the trash whose own folder is open as `rootFd`. Taken after
// the trash was reached, so that a look that hangs there holds no lock.
std::shared_ptr<RootLocks> locksOf(int rootFd)
{
    // Never destroyed: a look that hangs may end while the process exits.
    static auto* mutex = new QMutex;
    static auto* all = new QHash<QPair<quint64, quint64>, std::shared_ptr<RootLocks>>;
    struct stat st {};
    if (::fstat(rootFd, &st) != 0)
        return std::make_shared<RootLocks>();
    QMutexLocker lock(mutex);
    std::shared_ptr<RootLocks>& locks = (*all)[{quint64(st.st_dev), quint64(st.st_ino)}];
    if (!locks)
        locks = std::make_shared<RootLocks>();
    return locks;
}

// A trash with its files/ and info/ folders open, kept for the moves that follow.
struct OpenTrash {
    QString root;   // folder holding files/ and info/
    QString topDir; // top folder of a device trash; empty for the home trash
    Fd files;
    Fd info;
    std::shared_ptr<RootLocks> locks;
};
using TrashRef = std::shared_ptr<const OpenTrash>;

// Opens a trash's own folder: the home trash's may be reached through links,
// a volume's trash is reached below its base without following any.
Fd openRoot(const QString& root, bool isHome, int* error)
{
    Fd fd;
    if (isHome) {
        fd.reset(::open(FileFacts::encode(root).constData(), Beneath::kFolderRef | O_CLOEXEC));
    } else if (const auto where = Beneath::locate(root, error)) {
        fd.reset(Beneath::openChild(where->parent.get(), where->name.constData(), Beneath::kFolderRef, false));
    } else {
        return fd;
    }
    if (!fd && error)
        *error = errno;
    return fd;
}

// One of a trash's own subfolders, never through a link.
Fd openSub(int root, const char* name, int flags, int* error)
{
    Fd fd(Beneath::openChild(root, name, flags, false));
    if (!fd && error)
        *error = errno;
    return fd;
}

TrashRef openTrash(const QString& root, const QString& topDir, int* error)
{
    const Fd rootFd = openRoot(root, topDir.isEmpty(), error);
    if (!rootFd)
        return nullptr;
    auto trash = std::make_shared<OpenTrash>();
    trash->root = root;
    trash->topDir = topDir;
    trash->files = openSub(rootFd.get(), "files", Beneath::kFolderRef, error);
    trash->info = openSub(rootFd.get(), "info", Beneath::kFolderRef, error);
    trash->locks = locksOf(rootFd.get());
    if (!trash->files || !trash->info)
        return nullptr;
    return trash;
}

// Where items go, remembered so that a batch of moves costs no look-up per
// item. The entries are hints: a move that finds a folder gone looks again.
QMutex g_mutex;
QString g_homeRoot; // home trash the device below belongs to
dev_t g_homeDevice = 0;
TrashRef g_homeTrash;
QHash<dev_t, TrashRef> g_deviceTrash; // device -> its trash

std::atomic<quint64> g_expungeCounter{0};

QMutex g_hookMutex;
RemovalHook g_removalHook;

TrashRef trashFor(const QString& path, dev_t device, bool lookAgain, int* error)
{
    const QString home = homeTrashPath();
    QMutexLocker lock(&g_mutex);
    if (lookAgain || g_homeRoot != home || !g_homeTrash) {
        g_homeRoot.clear();
        g_homeTrash.reset();
        g_deviceTrash.clear();
        // The home trash is made on first use, with its parents; it may be a
        // link to a folder elsewhere.
        struct stat root {};
        const bool there = ::stat(FileFacts::encode(home).constData(), &root) == 0 && S_ISDIR(root.st_mode);
        if ((!there && !FileOps::makePath(home)) || !ensureTrashFolders(home)) {
            *error = errno ? errno : EACCES;
            return nullptr;
        }
        TrashRef trash = openTrash(home, {}, error);
        struct stat st {};
        if (!trash || ::fstat(trash->files.get(), &st) != 0)
            return nullptr;
        g_homeTrash = std::move(trash);
        g_homeRoot = home;
        g_homeDevice = st.st_dev;
    }
    if (device == g_homeDevice)
        return g_homeTrash;
    if (auto it = g_deviceTrash.constFind(device); it != g_deviceTrash.constEnd())
        return *it;
    const QString top = topFolderOf(path, device);
    const auto root = deviceTrash(top);
    if (!root) {
        // The volume has no trash of this user and none can be made there.
        struct statvfs volume {};
        const bool readOnly =
            ::statvfs(FileFacts::encode(top).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
        *error = readOnly ? EROFS : noTrashError;
        return nullptr;
    }
    TrashRef trash = openTrash(*root, top, error);
    if (!trash)
        return nullptr;
    g_deviceTrash.insert(device, trash);
    return trash;
}

// `name` cut to at most `max` bytes, never inside a UTF-8 sequence.
QByteArray cutName(const QByteArray& name, qsizetype max)
{
    qsizetype n = std::min(max, name.size());
    for (int back = 0; back < 3 && n > 0 && n < name.size() && (uchar(name[n]) & 0xC0) == 0x80; ++back)
        --n;
    return name.left(n);
}

// The n-th name tried for `name` in a trash: "name", "name 2.ext", ...;
// shortened to leave room for the record's suffix.
QByteArray candidateName(const QByteArray& name, int n)
{
    QByteArray stem = name;
    QByteArray extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && name.size() - dot <= kMaxExtension) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    const QByteArray suffix = n == 1 ? QByteArray() : ' ' + QByteArray::number(n);
    const qsizetype room = kMaxTrashedName - extension.size() - suffix.size();
    if (stem.size() > room)
        stem = cutName(stem, room);
    return stem + suffix + extension;
}

struct Place {
    QString root;        // the trash's own folder
    bool isHome = false; // the home trash
    QByteArray relative; // below its files folder
};

// The trash of this user that `path` really lies in, and where in its files
// folder; nothing for a path outside the files folders of this user's trashes.
// Judged as a removal reaches it (every caller reaches it through Beneath).
std::optional<Place> placeOf(const QString& path)
{
    const TrashLocation::Standing standing = TrashLocation::asReached(path);
    if (!standing.own || standing.inFiles.isEmpty() || standing.inFiles.split('/').contains(".."))
        return std::nullopt;
    return Place{standing.root, standing.isHome, standing.inFiles};
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// The local time in the record's form. Formatted here rather than through
// QDateTime, which re-reads the time zone file on every call.
QByteArray deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text, qsizetype(n));
}

QByteArray recordFor(const QString& recordPath)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + FileFacts::encode(recordPath).toPercentEncoding("/")
           + QByteArrayLiteral("\nDeletionDate=") + deletionDate() + '\n';
}

// Removes the record of the entry `name` of a trash's files folder.
void removeRecord(int rootFd, const QByteArray& name)
{
    const Fd info = openSub(rootFd, "info", Beneath::kFolderRef, nullptr);
    if (info)
        ::unlinkat(info.get(), (name + kInfoSuffix).constData(), 0);
}

enum class MoveResult { moved, failed, lookAgain };

MoveResult moveInto(const OpenTrash& trash, const Beneath::Location& item, bool folder, const QString& clean,
                    const EntryCheck& check, QString* newPath, int* error)
{
    QString recordPath = clean;
    if (!trash.topDir.isEmpty() && trash.topDir != QLatin1String("/"))
        recordPath = clean.mid(trash.topDir.size() + 1);
    const QByteArray record = recordFor(recordPath);
    const int parent = item.parent.get();
    const char* name = item.name.constData();

    QReadLocker lock(&trash.locks->records);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray candidate = candidateName(item.name, n);
        const QByteArray infoName = candidate + kInfoSuffix;
        const int fd = ::openat(trash.info.get(), infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = errno;
            return errno == ENOENT ? MoveResult::lookAgain : MoveResult::failed;
        }
        const bool written = writeAll(fd, record);
        *error = errno;
        ::close(fd);
        const auto dropRecord = [&] { ::unlinkat(trash.info.get(), infoName.constData(), 0); };
        if (!written) {
            dropRecord();
            return MoveResult::failed;
        }
        if (check) {
            struct stat st {};
            const bool there = ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
            if (!there || !check(st)) {
                *error = there ? ECANCELED : errno;
                dropRecord();
                return MoveResult::failed;
            }
        }
        int err = 0;
        if (FileOps::moveAt(parent, item.name, trash.files.get(), candidate, &err)) {
            // A mount made in a folder between the look and the rename came
            // along: looked at again where it lies now, it goes back with its
            // record. (A mount on a file is never renamed: EBUSY.)
            int inside = 0;
            if (folder && !FileOps::takesNoMount(trash.files.get(), candidate, &inside) && inside == EXDEV
                && FileOps::moveAt(trash.files.get(), candidate, parent, item.name, &err, FileOps::MountRule::carry)) {
                dropRecord();
                *error = EXDEV;
                return MoveResult::failed;
            }
            // Otherwise (its place taken meanwhile) it stays in the trash with its record.
            *newPath = trash.root + QStringLiteral("/files/") + FileFacts::decode(candidate);
            return MoveResult::moved;
        }
        dropRecord();
        *error = err;
        if (err == EEXIST)
            continue; // an item without a record holds this name: try the next one
        // The files folder vanished, or the device's trash changed; an item
        // that takes a mount with it is refused wherever it would go.
        struct stat st {};
        if ((err == EXDEV && FileOps::takesNoMount(parent, item.name))
            || (err == ENOENT && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0))
            return MoveResult::lookAgain;
        return MoveResult::failed;
    }
    return MoveResult::failed;
}

void runHook(RemovalStage stage, const QString& path)
{
    RemovalHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_removalHook;
    }
    if (hook)
        hook(stage, path);
}

// This trash's private folder for removals, made when missing: a real folder
// of the current user.
Fd expungedFolder(int rootFd, int* error)
{
    ::mkdirat(rootFd, "expunged", 0700);
    Fd fd = openSub(rootFd, "expunged", Beneath::kFolderRef, error);
    struct stat st {};
    if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
        *error = EPERM;
        return Fd();
    }
    return fd;
}

// Takes the item into the trash's expunged folder, then clears it there;
// `removed` gets the allocated bytes of what went.
bool expunge(const Place& place, const QString& path, int* error, qint64* removed)
{
    const Fd root = openRoot(place.root, place.isHome, error);
    if (!root)
        return false;
    const std::shared_ptr<RootLocks> locks = locksOf(root.get());
    QReadLocker lock(&locks->expunge);
    const Fd files = openSub(root.get(), "files", Beneath::kFolderRef, error);
    if (!files)
        return false;
    const qsizetype slash = place.relative.lastIndexOf('/');
    const QByteArray name = place.relative.mid(slash + 1);
    Fd inner;
    if (slash > 0) {
        inner.reset(Beneath::openBelow(files.get(), place.relative.left(slash), Beneath::kFolderRef));
        if (!inner) {
            *error = errno;
            return false;
        }
    }
    const int parent = inner ? inner.get() : files.get();
    // A mount point the mount table names is not looked at: its volume may
    // not answer. It is not taken either.
    if (Mounts::namedInTable(parent, name.constData())) {
        *error = EXDEV;
        return false;
    }
    struct stat st {};
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = errno;
        return false;
    }
    const Fd expunged = expungedFolder(root.get(), error);
    if (!expunged)
        return false;

    runHook(RemovalStage::beforeTaking, path);
    const QByteArray prefix = QByteArray::number(::getpid()) + '-';
    QByteArray taken;
    for (;;) {
        taken = prefix + QByteArray::number(++g_expungeCounter);
        if (FileOps::moveAt(parent, name, expunged.get(), taken, error))
            break;
        if (*error != EEXIST)
            return false; // ENOENT: put back or removed meanwhile, skipped
    }
    runHook(RemovalStage::beforeClearing, path);
    if (FileOps::removeAt(expunged.get(), taken, error, removed)) {
        if (slash < 0)
            removeRecord(root.get(), name);
        return true;
    }
    // Something inside could not go (a mount made meanwhile): the rest goes
    // back in view, with its record, unless its place was taken meanwhile.
    int ignored = 0;
    FileOps::moveAt(expunged.get(), taken, parent, name, &ignored, FileOps::MountRule::carry);
    return false;
}

// The entries of the files folder of the trash at `root`.
std::optional<QStringList> listTrash(const QString& root, bool isHome)
{
    const Fd rootFd = openRoot(root, isHome, nullptr);
    if (!rootFd)
        return std::nullopt;
    const int fd = Beneath::openChild(rootFd.get(), "files", O_RDONLY | O_DIRECTORY, false);
    if (fd < 0)
        return std::nullopt;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return std::nullopt;
    }
    const QString dir = root + QStringLiteral("/files/");
    QStringList out;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        out << dir + FileFacts::decode(n);
    }
    ::closedir(d);
    return out;
}

void removeOrphansOf(const QString& root, bool isHome)
{
    // Works on the names' bytes: a name that is not valid text must not be
    // mistaken for a missing item.
    const Fd rootFd = openRoot(root, isHome, nullptr);
    if (!rootFd)
        return;
    const std::shared_ptr<RootLocks> locks = locksOf(rootFd.get());
    QWriteLocker lock(&locks->records);
    const int infoFd = Beneath::openChild(rootFd.get(), "info", O_RDONLY | O_DIRECTORY, false);
    if (infoFd < 0)
        return;
    const Fd files = openSub(rootFd.get(), "files", Beneath::kFolderRef, nullptr);
    DIR* d = files ? ::fdopendir(infoFd) : nullptr;
    if (!d) {
        ::close(infoFd);
        return;
    }
    const qsizetype suffix = qsizetype(qstrlen(kInfoSuffix));
    std::vector<QByteArray> orphans;
    while (dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.size() <= suffix || !name.endsWith(kInfoSuffix))
            continue;
        struct stat st {};
        if (::fstatat(files.get(), name.chopped(suffix).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            orphans.push_back(name);
    }
    for (const QByteArray& name : orphans)
        ::unlinkat(::dirfd(d), name.constData(), 0);
    ::closedir(d);
}

// True when the expunged entry `name` may be cleared now: it was left by this
// process (no removal of it runs: the sweep holds the lock) or by one that
// is no longer running. Names of other programs are left alone.
bool isLeftOver(const QByteArray& name)
{
    const qsizetype dash = name.indexOf('-');
    bool pidOk = false, counterOk = false;
    const qint64 pid = name.left(dash).toLongLong(&pidOk);
    name.mid(dash + 1).toULongLong(&counterOk);
    if (dash <= 0 || !pidOk || !counterOk || pid <= 0)
        return false;
    return pid == ::getpid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

} // namespace

QString homeTrashPath() { return dataHome() + QStringLiteral("/Trash"); }
QString filesPath() { return homeTrashPath() + QStringLiteral("/files"); }
QString infoPath() { return homeTrashPath() + QStringLiteral("/info"); }

std::optional<QString> moveToTrash(const QString& path, int* error, const EntryCheck& check)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = EINVAL;
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // ".." is not resolved by text: through a link it names another place.
    if (path.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return std::nullopt;
    const auto item = Beneath::locate(clean, &err);
    if (!item)
        return std::nullopt;
    struct stat st {};
    bool mountPoint = false;
    if (!Mounts::statAt(item->parent.get(), item->name.constData(), st, &mountPoint)) {
        err = errno;
        return std::nullopt;
    }
    // A mount point goes nowhere: no trash is looked for (or made) on its volume.
    if (mountPoint) {
        err = EXDEV;
        return std::nullopt;
    }
    // A trash, or something already in one, wherever it really lies: no link
    // led from its base (Beneath) to where it was found.
    switch (TrashLocation::asReached(clean).kind) {
    case TrashLocation::Standing::trash:
        err = isTrashError;
        return std::nullopt;
    case TrashLocation::Standing::inside:
        err = inTrashError;
        return std::nullopt;
    case TrashLocation::Standing::outside:
        break;
    }
    for (const bool lookAgain : {false, true}) {
        const TrashRef trash = trashFor(clean, st.st_dev, lookAgain, &err);
        if (!trash)
            return std::nullopt;
        if (clean.startsWith(trash->root + QLatin1Char('/')) || clean == trash->root) {
            err = inTrashError;
            return std::nullopt; // the trash itself, or something already in it
        }
        QString target;
        switch (moveInto(*trash, *item, S_ISDIR(st.st_mode), clean, check, &target, &err)) {
        case MoveResult::moved:
            return target;
        case MoveResult::failed:
            return std::nullopt;
        case MoveResult::lookAgain:
            break;
        }
    }
    // Twice the trash was out of the item's reach, the item taking no mount
    // with it: it lies on a mount of its own of the same file system (a bind
    // mount), from which nothing can be renamed into the trash.
    if (err == EXDEV) {
        struct statvfs volume {};
        const bool readOnly = ::fstatvfs(item->parent.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
        err = readOnly ? EROFS : mountedAgainError;
    }
    return std::nullopt;
}

bool putBack(const QString& trashedPath, const QString& originalPath, int* error)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = EINVAL;
    if (trashedPath.isEmpty() || originalPath.isEmpty() || !originalPath.startsWith(QLatin1Char('/')))
        return false;
    const auto from = Beneath::locate(trashedPath, &err);
    if (!from)
        return false;
    struct stat st {};
    if (::fstatat(from->parent.get(), from->name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
        return false;
    }
    // Refused before any folder of its former place is made again.
    if (!FileOps::takesNoMount(from->parent.get(), from->name, &err))
        return false;
    const auto to = Beneath::locate(originalPath, &err, true);
    if (!to)
        return false;
    if (::fstatat(to->parent.get(), to->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        err = EEXIST;
        return false;
    }
    if (!FileOps::moveAt(from->parent.get(), from->name, to->parent.get(), to->name, &err))
        return false;
    if (const auto place = placeOf(trashedPath); place && !place->relative.contains('/')) {
        if (const Fd root = openRoot(place->root, place->isHome, nullptr))
            removeRecord(root.get(), place->relative);
    }
    return true;
}

bool removeForGood(const QString& trashedPath, int* error, qint64* removed)
{
    if (removed)
        *removed = 0;
    if (const auto place = placeOf(trashedPath)) {
        int ignored = 0;
        qint64 none = 0;
        // Only as named: a link on the way (a cache folder that leads into
        // the trash) takes no removal there.
        if (!Beneath::locate(trashedPath, error))
            return false;
        return expunge(*place, trashedPath, error ? error : &ignored, removed ? removed : &none);
    }
    return FileOps::removeForGood(trashedPath, error, removed);
}

Layout findLayout()
{
    Layout layout;
    QSet<QByteArray> seen;
    struct stat st {};
    if (::stat(FileFacts::encode(homeTrashPath()).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        layout.home = homeTrashPath();
        seen.insert(QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)));
    }
    const TrashPlaces::Found found = TrashPlaces::lookForTrashes(TrashPlaces::volumes());
    for (const TrashPlaces::Trashes& volume : found.volumes) {
        VolumeTrashes held{volume.volume.top, volume.volume.key, {}};
        for (qsizetype i = 0; i < volume.roots.size(); ++i) {
            if (!seen.contains(volume.identities[i])) {
                seen.insert(volume.identities[i]);
                held.roots << volume.roots[i];
            }
        }
        if (!held.roots.isEmpty())
            layout.volumes << held;
    }
    layout.silent = found.silentTops;
    return layout;
}

QStringList Layout::roots() const
{
    QStringList out;
    if (!home.isEmpty())
        out << home;
    for (const VolumeTrashes& volume : volumes)
        out += volume.roots;
    return out;
}

Roots findRoots()
{
    const Layout layout = findLayout();
    return {layout.roots(), int(layout.silent.size())};
}

QStringList trashRoots() { return findRoots().roots; }

std::optional<QStringList> entries() { return listTrash(homeTrashPath(), true); }

std::optional<QStringList> allEntries() { return allEntries(trashRoots()); }

std::optional<QStringList> allEntries(const QStringList& roots)
{
    std::optional<QStringList> all;
    const QString home = homeTrashPath();
    for (const QString& root : roots) {
        if (const auto listed = listTrash(root, root == home)) {
            if (!all)
                all = QStringList();
            *all += *listed;
        }
    }
    return all;
}

std::optional<QDateTime> modificationDate() { return FileFacts::modificationDate(filesPath()); }

QByteArray stamp() { return stamp(trashRoots()); }

QByteArray stamp(const QStringList& roots)
{
    QByteArray out;
    for (const QString& root : roots) {
        struct stat st {};
        if (::stat(FileFacts::encode(root + QStringLiteral("/files")).constData(), &st) != 0)
            continue;
        out += FileFacts::encode(root) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
               + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + '\n';
    }
    return out;
}

bool liesInTrash(const QString& path) { return TrashLocation::liesInOwnTrash(path); }

bool liesInVolumeTrash(const QString& path)
{
    const TrashLocation::Standing standing = TrashLocation::of(path);
    return standing.own && !standing.isHome && !standing.inFiles.isEmpty();
}

void removeOrphanedRecords() { removeOrphanedRecords(trashRoots()); }

void removeOrphanedRecords(const QStringList& roots)
{
    const QString home = homeTrashPath();
    for (const QString& root : roots)
        removeOrphansOf(root, root == home);
}

void clearExpunged() { clearExpunged(trashRoots()); }

void clearExpunged(const QStringList& roots)
{
    const QString home = homeTrashPath();
    for (const QString& root : roots) {
        const Fd rootFd = openRoot(root, root == home, nullptr);
        if (!rootFd)
            continue;
        const std::shared_ptr<RootLocks> locks = locksOf(rootFd.get());
        QWriteLocker lock(&locks->expunge);
        const Fd expunged = openSub(rootFd.get(), "expunged", O_RDONLY | O_DIRECTORY, nullptr);
        if (!expunged)
            continue;
        std::vector<QByteArray> names;
        if (DIR* d = ::fdopendir(::dup(expunged.get()))) {
            while (dirent* e = ::readdir(d))
                names.emplace_back(e->d_name);
            ::closedir(d);
        }
        for (const QByteArray& name : names) {
            if (isLeftOver(name))
                FileOps::removeAt(expunged.get(), name);
        }
    }
}

void setRemovalHook(RemovalHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_removalHook = std::move(hook);
}

void setMountTable(const QString& path) { TrashPlaces::setMountTable(path); }

} // namespace Trash
