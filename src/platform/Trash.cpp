#include "platform/Trash.h"

#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {
namespace {

constexpr auto kInfoSuffix = ".trashinfo";

struct TrashDir {
    QString root;    // folder holding files/ and info/
    QString topDir;  // top folder for a device trash; empty for the home trash
};

QString dataHome()
{
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty() && env.startsWith('/'))
        return QFile::decodeName(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool ensureTrashFolders(const QString& root)
{
    for (const char* sub : {"files", "info"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(sub);
        if (FileFacts::isDir(dir))
            continue;
        if (!QDir().mkpath(dir))
            return false;
        ::chmod(FileFacts::encode(root).constData(), 0700);
    }
    return FileFacts::isDir(root + QStringLiteral("/files")) && FileFacts::isDir(root + QStringLiteral("/info"));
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

std::optional<QString> deviceTrash(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString base = top == QLatin1String("/") ? QString() : top;
    // $top/.Trash made by an administrator: a real folder with the sticky bit.
    struct stat st {};
    const QByteArray admin = FileFacts::encode(base + QStringLiteral("/.Trash"));
    if (::lstat(admin.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString root = base + QStringLiteral("/.Trash/") + uid;
        ::mkdir(FileFacts::encode(root).constData(), 0700);
        if (FileFacts::isDir(root) && ensureTrashFolders(root))
            return root;
    }
    const QString root = base + QStringLiteral("/.Trash-") + uid;
    ::mkdir(FileFacts::encode(root).constData(), 0700);
    struct stat rs {};
    if (::lstat(FileFacts::encode(root).constData(), &rs) != 0 || !S_ISDIR(rs.st_mode) || rs.st_uid != ::getuid())
        return std::nullopt;
    if (!ensureTrashFolders(root))
        return std::nullopt;
    return root;
}

QMutex g_mutex;
QHash<dev_t, QString> g_deviceTrash; // device -> trash root, found once

// The trash for an item on `device`: the home trash when it lies on that
// device, else the device's own trash.
std::optional<TrashDir> trashFor(const QString& path, dev_t device)
{
    const QString home = homeTrashPath();
    QMutexLocker lock(&g_mutex);
    // The home trash is looked up afresh (its folder can change between runs of
    // a test); creating its folders is cheap once they exist.
    if (FileOps::makePath(home)) {
        const auto homeStat = FileFacts::stat(home);
        if (homeStat && homeStat->id.device == device) {
            if (ensureTrashFolders(home))
                return TrashDir{home, {}};
            return std::nullopt;
        }
    }
    if (auto it = g_deviceTrash.constFind(device); it != g_deviceTrash.constEnd()) {
        if (FileFacts::isDir(*it + QStringLiteral("/files")))
            return TrashDir{*it, {}};
    }
    const QString top = topFolderOf(path, device);
    const auto root = deviceTrash(top);
    if (!root)
        return std::nullopt;
    g_deviceTrash.insert(device, *root);
    return TrashDir{*root, top};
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

// The record of a trashed item: <trash>/info/<name>.trashinfo beside the
// item's files/ folder. Empty when the item does not lie in a files/ folder,
// so no unrelated file is taken for a record.
QString infoFor(const QString& trashedPath)
{
    const QFileInfo fi(QDir::cleanPath(trashedPath));
    const QString filesDir = fi.absolutePath();
    if (fi.fileName().isEmpty() || QFileInfo(filesDir).fileName() != QLatin1String("files"))
        return {};
    return QFileInfo(filesDir).absolutePath() + QStringLiteral("/info/") + fi.fileName() + QLatin1String(kInfoSuffix);
}

void removeRecordOf(const QString& trashedPath)
{
    const QString info = infoFor(trashedPath);
    if (!info.isEmpty())
        ::unlink(FileFacts::encode(info).constData());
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
    QString clean = QDir::cleanPath(path);
    const auto item = FileFacts::stat(clean);
    if (!item || clean == QLatin1String("/"))
        return std::nullopt;
    const auto trash = trashFor(clean, item->id.device);
    if (!trash)
        return std::nullopt;
    if (clean.startsWith(trash->root + QLatin1Char('/')) || clean == trash->root)
        return std::nullopt; // the trash itself, or something already in it

    QString recordPath = clean;
    if (!trash->topDir.isEmpty() && trash->topDir != QLatin1String("/"))
        recordPath = clean.mid(trash->topDir.size() + 1);
    const QByteArray record = QByteArrayLiteral("[Trash Info]\nPath=")
                              + FileFacts::encode(recordPath).toPercentEncoding("/")
                              + QByteArrayLiteral("\nDeletionDate=")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                              + '\n';

    const QString name = QFileInfo(clean).fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = candidateName(name, n);
        const QString info = trash->root + QStringLiteral("/info/") + candidate + QLatin1String(kInfoSuffix);
        const int fd = ::open(FileFacts::encode(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const bool written = writeAll(fd, record);
        ::close(fd);
        const QString target = trash->root + QStringLiteral("/files/") + candidate;
        if (written && FileOps::renameNoReplace(clean, target))
            return target;
        const int err = errno;
        ::unlink(FileFacts::encode(info).constData());
        if (!written || err != EEXIST)
            return std::nullopt;
        // An item without a record holds this name: try the next one.
    }
    return std::nullopt;
}

bool putBack(const QString& trashedPath, const QString& originalPath)
{
    if (!FileFacts::exists(trashedPath) || originalPath.isEmpty())
        return false;
    if (FileFacts::exists(originalPath))
        return false;
    FileOps::makePath(QFileInfo(originalPath).absolutePath());
    if (!FileOps::renameNoReplace(trashedPath, originalPath))
        return false;
    removeRecordOf(trashedPath);
    return true;
}

bool removeForGood(const QString& trashedPath)
{
    if (!FileOps::removeForGood(trashedPath))
        return false;
    removeRecordOf(trashedPath);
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
    const QString info = infoPath();
    const QString files = filesPath();
    DIR* d = ::opendir(FileFacts::encode(info).constData());
    if (!d)
        return;
    QStringList orphans;
    while (dirent* e = ::readdir(d)) {
        const QString name = FileFacts::decode(e->d_name);
        if (!name.endsWith(QLatin1String(kInfoSuffix)))
            continue;
        const QString item = files + QLatin1Char('/') + name.chopped(int(qstrlen(kInfoSuffix)));
        if (!FileFacts::exists(item))
            orphans << info + QLatin1Char('/') + name;
    }
    ::closedir(d);
    for (const QString& o : orphans)
        ::unlink(FileFacts::encode(o).constData());
}

} // namespace Trash
