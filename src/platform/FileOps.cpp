#include "platform/FileOps.h"

#include "platform/FileFacts.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FileOps {
namespace {

// Removes everything inside the open folder `dirFd` (which it closes). The walk
// holds one descriptor per level; a level that cannot be opened fails the removal.
bool clearFolder(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    // Names are collected first: removing while reading a directory stream may skip entries.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names.emplace_back(n);
    }
    const int fd = ::dirfd(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 && errno == EACCES) {
                ::fchmodat(fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
                child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (child < 0) {
                ok = false;
                continue;
            }
            if ((st.st_mode & S_IWUSR) == 0)
                ::fchmod(child, (st.st_mode & 07777) | S_IRWXU);
            if (!clearFolder(child)) {
                ok = false;
                continue;
            }
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                ok = false;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool removeForGood(const QString& path)
{
    // A final "/" would make the system follow a link to a folder, and a final
    // "." or ".." names another entry than the last one written.
    QStringView text(path);
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QStringView last = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return false;
    const QByteArray p = FileFacts::encode(text.toString());
    if (p.isEmpty() || p == "/")
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(p.constData()) == 0;
    int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        ::chmod(p.constData(), (st.st_mode & 07777) | S_IRWXU);
        fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    if ((st.st_mode & S_IWUSR) == 0)
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    clearFolder(fd);
    return ::rmdir(p.constData()) == 0;
}

bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = FileFacts::encode(from);
    const QByteArray t = FileFacts::encode(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), 1 /*RENAME_NOREPLACE*/) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // The file system cannot refuse to replace: test first (a narrow race remains).
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST; // callers tell "name taken" from other failures by errno
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

bool makePath(const QString& dir)
{
    const QByteArray p = FileFacts::encode(dir);
    if (p.isEmpty())
        return false;
    if (FileFacts::isDir(dir))
        return true;
    // mkdir each ancestor in turn with the encoded bytes (QDir would re-encode
    // names that are not UTF-8 and create folders of another name).
    for (qsizetype i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        if (p[i - 1] == '/')
            continue;
        ::mkdir(p.left(i).constData(), 0777);
    }
    return FileFacts::isDir(dir);
}

} // namespace FileOps
