#include "platform/FileOps.h"

#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/Mounts.h"

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif

using Beneath::Fd;

namespace FileOps {
namespace {

std::atomic_int g_descriptorBudget{48};

std::atomic_bool g_hasRenameHook{false};
QMutex g_renameHookMutex;
RenameHook g_renameHook;

std::atomic_bool g_hasClearHook{false};
QMutex g_clearHookMutex;
ClearHook g_clearHook;

void runClearHook(int folder)
{
    if (!g_hasClearHook.load(std::memory_order_relaxed))
        return;
    ClearHook hook;
    {
        QMutexLocker lock(&g_clearHookMutex);
        hook = g_clearHook;
    }
    if (hook)
        hook(folder);
}

void runRenameHook(int fromDir, const QByteArray& from)
{
    if (!g_hasRenameHook.load(std::memory_order_relaxed))
        return;
    RenameHook hook;
    {
        QMutexLocker lock(&g_renameHookMutex);
        hook = g_renameHook;
    }
    if (hook)
        hook(fromDir, from);
}

bool isDotName(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Gives the caller's own entry `name` of `dir` the mode `mode`, not following a link.
bool chmodEntry(int dir, const char* name, mode_t mode)
{
    return ::fchmodat(dir, name, mode, AT_SYMLINK_NOFOLLOW) == 0;
}

// The names in the open folder `fd` (read through a descriptor of its own).
bool readNames(int fd, std::vector<QByteArray>* names)
{
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    // Names are collected first: removing while reading a directory stream may skip entries.
    while (dirent* e = ::readdir(dir)) {
        if (!isDotName(e->d_name))
            names->emplace_back(e->d_name);
    }
    ::closedir(dir);
    return true;
}

// Opens the folder `name` of `dir` to clear it: on the same mount only, with
// the owner's permissions added when the caller owns it and they are missing.
int openToClear(int dir, const char* name)
{
    int fd = Beneath::openChild(dir, name, O_RDONLY | O_DIRECTORY, true);
    if (fd < 0 && errno == EACCES) {
        // Reading needs permission that the owner may give: make sure it is
        // the same folder on the same mount before changing its mode.
        const Fd ref(Beneath::openChild(dir, name, Beneath::kFolderRef, true));
        struct stat st {};
        if (!ref || ::fstat(ref.get(), &st) != 0 || st.st_uid != ::geteuid()) {
            errno = EACCES;
            return -1;
        }
        if (!chmodEntry(dir, name, (st.st_mode & 07777) | S_IRWXU))
            return -1;
        fd = Beneath::openChild(dir, name, O_RDONLY | O_DIRECTORY, true);
    }
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    return fd;
}

// One folder of the walk. Its descriptor may be closed while deeper levels
// are open; it is opened again through ".." of its child and checked to be
// the same folder.
struct Level {
    Fd fd;
    QByteArray nameInParent;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<QByteArray> names;
    size_t next = 0;
    bool cleared = true;
    qint64 bytes = 0; // its own allocated size
};

// The allocated bytes that removing the entry gives back: nothing for a file
// another hard link keeps.
qint64 freedBy(const struct stat& st)
{
    return !S_ISDIR(st.st_mode) && st.st_nlink > 1 ? 0 : qint64(st.st_blocks) * 512;
}

class Walk {
public:
    // Clearing removes everything inside the folder; probing removes nothing
    // and stops at the first mount point it meets (EXDEV).
    enum class Mode { clear, probe };
    explicit Walk(Mode mode = Mode::clear) : m_probe(mode == Mode::probe) {}

    // The allocated bytes of what the walk removed so far.
    qint64 removed() const { return m_removed; }

    // Walks everything inside the open folder `top`.
    bool run(Fd top, int* error)
    {
        if (!push(std::move(top), {}))
            return fail(error);
        while (!m_levels.empty()) {
            if (m_error == EXDEV && m_probe)
                return fail(error);
            Level& level = m_levels.back();
            if (level.next < level.names.size()) {
                const QByteArray& name = level.names[level.next++];
                if (m_probe)
                    probeEntry(level, name);
                else
                    removeEntry(level, name);
                continue;
            }
            Level done = std::move(m_levels.back());
            m_levels.pop_back();
            if (m_levels.empty()) {
                --m_open;
                if (!done.cleared)
                    return fail(error);
                return true;
            }
            Level& parent = m_levels.back();
            if (!parent.fd && !reopenParent(done, parent))
                return fail(error); // a folder moved away under the walk: stop
            --m_open;
            done.fd.reset();
            if (!done.cleared)
                parent.cleared = false;
            else if (!m_probe && ::unlinkat(parent.fd.get(), done.nameInParent.constData(), AT_REMOVEDIR) != 0) {
                if (errno != ENOENT)
                    note(parent);
            } else if (!m_probe) {
                m_removed += done.bytes;
            }
        }
        return true;
    }

private:
    bool fail(int* error)
    {
        if (error)
            *error = m_error ? m_error : EIO;
        return false;
    }

    void note(Level& level)
    {
        if (!m_error)
            m_error = errno;
        level.cleared = false;
    }

    bool push(Fd fd, QByteArray nameInParent)
    {
        struct stat st {};
        Level level;
        if (::fstat(fd.get(), &st) != 0 || !readNames(fd.get(), &level.names)) {
            m_error = errno;
            return false;
        }
        if (!m_probe)
            runClearHook(fd.get());
        level.fd = std::move(fd);
        level.nameInParent = std::move(nameInParent);
        level.device = st.st_dev;
        level.inode = st.st_ino;
        level.bytes = freedBy(st);
        ++m_open;
        // Keep the deepest levels open; the shallowest open one gives way.
        for (size_t i = 0; m_open > std::max(2, g_descriptorBudget.load()) && i < m_levels.size(); ++i) {
            if (m_levels[i].fd) {
                m_levels[i].fd.reset();
                --m_open;
            }
        }
        m_levels.push_back(std::move(level));
        return true;
    }

    bool reopenParent(const Level& child, Level& parent)
    {
        const int fd = ::openat(child.fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode) {
            if (fd >= 0)
                ::close(fd);
            if (!m_error)
                m_error = ESTALE;
            return false;
        }
        parent.fd.reset(fd);
        ++m_open;
        return true;
    }

    void removeEntry(Level& level, const QByteArray& name)
    {
        const int dir = level.fd.get();
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                note(level);
            return;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(dir, name.constData(), 0) == 0)
                m_removed += freedBy(st);
            else if (errno != ENOENT)
                note(level);
            return;
        }
        Fd child(openToClear(dir, name.constData()));
        if (!child) {
            note(level); // another mount (EXDEV) is never entered
            return;
        }
        if (!push(std::move(child), name))
            note(level);
    }

    // Looks at one entry for a mount point, entering folders on the same
    // mount; what cannot be read leaves the answer open (its errno).
    void probeEntry(Level& level, const QByteArray& name)
    {
        struct stat st {};
        bool mountPoint = false;
        if (!Mounts::statAt(level.fd.get(), name.constData(), st, &mountPoint)) {
            if (errno != ENOENT)
                note(level);
            return;
        }
        if (mountPoint) {
            m_error = EXDEV;
            return;
        }
        if (!S_ISDIR(st.st_mode))
            return;
        Fd child(Beneath::openChild(level.fd.get(), name.constData(), O_RDONLY | O_DIRECTORY, true));
        if (!child) {
            if (errno == EXDEV)
                m_error = EXDEV;
            else if (errno != ENOENT)
                note(level);
            return;
        }
        if (!push(std::move(child), name))
            note(level);
    }

    const bool m_probe;
    std::vector<Level> m_levels;
    int m_open = 0;
    int m_error = 0;
    qint64 m_removed = 0;
};

int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to)
{
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, fromDir, from, toDir, to, 1 /*RENAME_NOREPLACE*/) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // The file system cannot refuse to replace: test first (a narrow race remains).
    struct stat st {};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromDir, from, toDir, to);
}

} // namespace

bool takesNoMount(int dir, const QByteArray& name, int* error)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    if (const std::optional<bool> holds = Mounts::holdsMount(dir, name.constData())) {
        if (*holds)
            err = EXDEV;
        return !*holds;
    }
    // No mount table to ask: the folder is walked (a mount point is never entered).
    Fd top(Beneath::openChild(dir, name.constData(), O_RDONLY | O_DIRECTORY, true));
    if (!top) {
        err = errno;
        return false;
    }
    return Walk(Walk::Mode::probe).run(std::move(top), &err);
}

bool removeAt(int dir, const QByteArray& name, int* error, qint64* removed)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    qint64 none = 0;
    qint64& gone = removed ? *removed : none;
    gone = 0;
    if (name.isEmpty() || name.contains('/') || isDotName(name.constData())) {
        err = EINVAL;
        return false;
    }
    if (!takesNoMount(dir, name, &err))
        return false;
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(dir, name.constData(), 0) == 0) {
            gone = freedBy(st);
            return true;
        }
        err = errno;
        return false;
    }
    Fd top(openToClear(dir, name.constData()));
    if (!top) {
        err = errno;
        return false;
    }
    Walk walk;
    const bool cleared = walk.run(std::move(top), &err);
    gone = walk.removed();
    if (!cleared)
        return false;
    if (::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0) {
        gone += freedBy(st);
        return true;
    }
    err = errno;
    return false;
}

bool removeForGood(const QString& path, int* error, qint64* removed)
{
    if (removed)
        *removed = 0;
    // A final "." or ".." names another entry than the last one written.
    QStringView text(path);
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QStringView last = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (last == QLatin1String(".") || last == QLatin1String("..")) {
        if (error)
            *error = EINVAL;
        return false;
    }
    const QString clean = text.toString();
    const auto where = Beneath::locate(clean, error);
    if (!where)
        return false;
    return removeAt(where->parent.get(), where->name, error, removed);
}

bool moveAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to, int* error, MountRule rule)
{
    if (rule == MountRule::refuse && !takesNoMount(fromDir, from, error))
        return false;
    runRenameHook(fromDir, from);
    if (renameNoReplaceAt(fromDir, from.constData(), toDir, to.constData()) == 0)
        return true;
    int err = errno;
    struct stat st {};
    if ((err == EACCES || err == EPERM) && ::fstatat(fromDir, from.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR) && st.st_uid == ::geteuid()) {
        // Moving a folder to another parent rewrites its ".." entry, which
        // needs write permission on the folder itself.
        const mode_t mode = st.st_mode & 07777;
        if (chmodEntry(fromDir, from.constData(), mode | S_IWUSR)) {
            if (renameNoReplaceAt(fromDir, from.constData(), toDir, to.constData()) == 0) {
                chmodEntry(toDir, to.constData(), mode);
                return true;
            }
            err = errno;
            chmodEntry(fromDir, from.constData(), mode);
        }
    }
    if (error)
        *error = err;
    return false;
}

bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = FileFacts::encode(from);
    const QByteArray t = FileFacts::encode(to);
    if (f.isEmpty() || t.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    return renameNoReplaceAt(AT_FDCWD, f.constData(), AT_FDCWD, t.constData()) == 0;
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

int descriptorBudget() { return g_descriptorBudget.load(); }
void setDescriptorBudget(int count) { g_descriptorBudget.store(count); }

void setClearHook(ClearHook hook)
{
    QMutexLocker lock(&g_clearHookMutex);
    g_hasClearHook.store(bool(hook));
    g_clearHook = std::move(hook);
}

void setRenameHook(RenameHook hook)
{
    QMutexLocker lock(&g_renameHookMutex);
    g_hasRenameHook.store(bool(hook));
    g_renameHook = std::move(hook);
}

} // namespace FileOps
