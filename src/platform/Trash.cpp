#include "platform/Trash.h"

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Places.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Trash {
namespace {

constexpr auto kInfoSuffix = ".trashinfo";

struct TrashDir {
    QString root;   // folder holding files/ and info/
    QString topDir; // top folder of a device trash; empty for the home trash
};

QString dataHome() { return Places::xdgHome(Places::XdgBase::data); }

// A real folder (not a link to one) owned by the current user.
bool isOwnFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Creates files/ and info/ in `root` (itself made by the caller). Neither may
// be a link: a trash whose subfolders lead elsewhere is not used.
bool ensureTrashFolders(const QString& root)
{
    bool made = false;
    for (const char* sub : {"/files", "/info"}) {
        const QByteArray dir = FileFacts::encode(root + QLatin1String(sub));
        if (::mkdir(dir.constData(), 0700) == 0)
            made = true;
        if (!isOwnFolder(dir))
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
    const QString uid = QString::number(::getuid());
    const QString base = top == QLatin1String("/") ? QString() : top;
    struct stat st {};
    const QByteArray admin = FileFacts::encode(base + QStringLiteral("/.Trash"));
    if (::lstat(admin.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString root = base + QStringLiteral("/.Trash/") + uid;
        const QByteArray r = FileFacts::encode(root);
        ::mkdir(r.constData(), 0700);
        if (isOwnFolder(r) && ensureTrashFolders(root))
            return root;
    }
    const QString root = base + QStringLiteral("/.Trash-") + uid;
    const QByteArray r = FileFacts::encode(root);
    ::mkdir(r.constData(), 0700);
    if (!isOwnFolder(r) || !ensureTrashFolders(root))
        return std::nullopt;
    return root;
}

// Where items go, remembered so that a batch of moves costs no look-up per
// item. The entries are hints: a move that finds a folder gone looks again.
QMutex g_mutex;
QString g_homeRoot;                        // home trash the device below belongs to
dev_t g_homeDevice = 0;
QHash<dev_t, TrashDir> g_deviceTrash;      // device -> its trash

// Moves hold this for reading between writing a record and moving the item,
// the orphan sweep for writing: a record whose item is on its way is not an orphan.
QReadWriteLock g_recordLock;

std::optional<TrashDir> trashFor(const QString& path, dev_t device, bool lookAgain)
{
    const QString home = homeTrashPath();
    QMutexLocker lock(&g_mutex);
    if (lookAgain || g_homeRoot != home) {
        g_homeRoot.clear();
        g_deviceTrash.clear();
        // The home trash is made on first use, with its parents.
        if (!FileOps::makePath(home) || !ensureTrashFolders(home))
            return std::nullopt;
        const auto homeStat = FileFacts::stat(home + QStringLiteral("/files"));
        if (!homeStat)
            return std::nullopt;
        g_homeRoot = home;
        g_homeDevice = homeStat->id.device;
    }
    if (device == g_homeDevice)
        return TrashDir{g_homeRoot, {}};
    if (auto it = g_deviceTrash.constFind(device); it != g_deviceTrash.constEnd())
        return *it;
    const QString top = topFolderOf(path, device);
    const auto root = deviceTrash(top);
    if (!root)
        return std::nullopt;
    const TrashDir dir{*root, top};
    g_deviceTrash.insert(device, dir);
    return dir;
}

QString candidateName(const QString& name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        return name.left(dot) + QLatin1Char(' ') + QString::number(n) + name.mid(dot);
    return name + QLatin1Char(' ') + QString::number(n);
}

// The record of a trashed item when `trashedPath` is an entry of a trash's
// files folder (the home trash, $top/.Trash-$uid or $top/.Trash/$uid), else
// nothing: an item deeper inside a trashed folder, or in a folder that only
// looks like a trash, has no record of its own.
std::optional<QString> recordOf(QString trashedPath)
{
    while (trashedPath.size() > 1 && trashedPath.endsWith(QLatin1Char('/')))
        trashedPath.chop(1);
    const qsizetype slash = trashedPath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == trashedPath.size() - 1)
        return std::nullopt;
    const QString filesDir = trashedPath.left(slash);
    const QString name = trashedPath.mid(slash + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    if (!filesDir.endsWith(QLatin1String("/files")))
        return std::nullopt;
    const QString root = filesDir.chopped(6);
    const QString uid = QString::number(::getuid());
    const bool known = root == homeTrashPath() || root.endsWith(QStringLiteral("/.Trash-") + uid)
                       || root.endsWith(QStringLiteral("/.Trash/") + uid);
    if (!known)
        return std::nullopt;
    return root + QStringLiteral("/info/") + name + QLatin1String(kInfoSuffix);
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

enum class MoveResult { moved, failed, lookAgain };

MoveResult moveInto(const TrashDir& trash, const QString& clean, QString* newPath)
{
    QString recordPath = clean;
    if (!trash.topDir.isEmpty() && trash.topDir != QLatin1String("/"))
        recordPath = clean.mid(trash.topDir.size() + 1);
    const QByteArray record = recordFor(recordPath);

    const QString name = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    QReadLocker lock(&g_recordLock);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = candidateName(name, n);
        const QByteArray info = FileFacts::encode(trash.root + QStringLiteral("/info/") + candidate
                                                  + QLatin1String(kInfoSuffix));
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno == ENOENT ? MoveResult::lookAgain : MoveResult::failed;
        }
        const bool written = writeAll(fd, record);
        ::close(fd);
        const QString target = trash.root + QStringLiteral("/files/") + candidate;
        if (written && FileOps::renameNoReplace(clean, target)) {
            *newPath = target;
            return MoveResult::moved;
        }
        const int err = errno;
        ::unlink(info.constData());
        if (written && err == EEXIST)
            continue; // an item without a record holds this name: try the next one
        // The files folder vanished, or the device's trash changed.
        if (written && (err == EXDEV || (err == ENOENT && FileFacts::exists(clean))))
            return MoveResult::lookAgain;
        return MoveResult::failed;
    }
    return MoveResult::failed;
}

} // namespace

QString homeTrashPath() { return dataHome() + QStringLiteral("/Trash"); }
QString filesPath() { return homeTrashPath() + QStringLiteral("/files"); }
QString infoPath() { return homeTrashPath() + QStringLiteral("/info"); }

std::optional<QString> moveToTrash(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // ".." is not resolved by text: through a link it names another place.
    if (path.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return std::nullopt;
    // A plain lstat: only the device is needed (FileFacts::stat also builds a
    // local date, which costs time-zone look-ups on every call).
    struct stat item {};
    if (::lstat(FileFacts::encode(clean).constData(), &item) != 0)
        return std::nullopt;
    for (const bool lookAgain : {false, true}) {
        const auto trash = trashFor(clean, item.st_dev, lookAgain);
        if (!trash)
            return std::nullopt;
        if (clean.startsWith(trash->root + QLatin1Char('/')) || clean == trash->root)
            return std::nullopt; // the trash itself, or something already in it
        QString target;
        switch (moveInto(*trash, clean, &target)) {
        case MoveResult::moved:
            return target;
        case MoveResult::failed:
            return std::nullopt;
        case MoveResult::lookAgain:
            break;
        }
    }
    return std::nullopt;
}

bool putBack(const QString& trashedPath, const QString& originalPath)
{
    if (trashedPath.isEmpty() || originalPath.isEmpty() || !originalPath.startsWith(QLatin1Char('/')))
        return false;
    if (!FileFacts::exists(trashedPath) || FileFacts::exists(originalPath))
        return false;
    FileOps::makePath(QFileInfo(originalPath).absolutePath());
    if (!FileOps::renameNoReplace(trashedPath, originalPath))
        return false;
    if (const auto record = recordOf(trashedPath))
        ::unlink(FileFacts::encode(*record).constData());
    return true;
}

bool removeForGood(const QString& trashedPath)
{
    if (!FileOps::removeForGood(trashedPath))
        return false;
    if (const auto record = recordOf(trashedPath))
        ::unlink(FileFacts::encode(*record).constData());
    return true;
}

std::optional<QStringList> entries()
{
    const QString dir = filesPath();
    DIR* d = ::opendir(FileFacts::encode(dir).constData());
    if (!d)
        return std::nullopt;
    QStringList out;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        out << dir + QLatin1Char('/') + FileFacts::decode(n);
    }
    ::closedir(d);
    return out;
}

std::optional<QDateTime> modificationDate() { return FileFacts::modificationDate(filesPath()); }

bool liesInTrash(const QString& path)
{
    if (path.contains(QLatin1String("/.Trash/")))
        return true;
    if (path.startsWith(filesPath() + QLatin1Char('/')))
        return true;
    const QString uid = QString::number(::getuid());
    return path.contains(QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/"));
}

void removeOrphanedRecords()
{
    // Works on the names' bytes: a name that is not valid text must not be
    // mistaken for a missing item.
    const int infoFd = ::open(FileFacts::encode(infoPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (infoFd < 0)
        return;
    const int filesFd = ::open(FileFacts::encode(filesPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (filesFd < 0) {
        ::close(infoFd);
        return;
    }
    QWriteLocker lock(&g_recordLock);
    DIR* d = ::fdopendir(infoFd);
    if (!d) {
        ::close(infoFd);
        ::close(filesFd);
        return;
    }
    const qsizetype suffix = qsizetype(qstrlen(kInfoSuffix));
    std::vector<QByteArray> orphans;
    while (dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.size() <= suffix || !name.endsWith(kInfoSuffix))
            continue;
        struct stat st {};
        if (::fstatat(filesFd, name.chopped(suffix).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            orphans.push_back(name);
    }
    for (const QByteArray& name : orphans)
        ::unlinkat(::dirfd(d), name.constData(), 0);
    ::closedir(d);
    ::close(filesFd);
}

} // namespace Trash
