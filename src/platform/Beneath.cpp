/*
 * Opens files and folders below a base folder without following symbolic links and without leaving
 * that base. Where the kernel offers openat2 and kernelResolution is on, one call with
 * RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS does it. Otherwise, and on ENOTDIR, a
 * component-by-component O_NOFOLLOW walk does it. locate and locateFrom open a path's parent
 * folder below its base (home trash, home or "/") and return it as an Fd with the final name, for
 * openChild or other *at calls. Paths with ".." pieces fail with EXDEV, and descriptors are opened
 * close-on-exec.
 */
#include "platform/Beneath.h"

#include "platform/FileFacts.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/Trash.h"


#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace Beneath {
namespace {

// When setKernelResolution turns this off, kernelOpen reports ENOSYS so every open uses the walk.
std::atomic_bool g_kernelResolution{true};
// Whether openat2 exists: -1 not known yet, 0 missing, 1 present.
std::atomic_int g_openat2{-1};

bool isDot(const QByteArray& piece) { return piece == "."; }
bool isDotDot(const QByteArray& piece) { return piece == ".."; }

// The components of `relative`, empty and "." ones left out; false when one is "..".
bool splitPieces(const QByteArray& relative, std::vector<QByteArray>* pieces)
{
    for (const QByteArray& piece : relative.split('/')) {
        if (piece.isEmpty() || isDot(piece))
            continue;
        if (isDotDot(piece))
            return false;
        pieces->push_back(piece);
    }
    return true;
}

#ifdef SYS_openat2
// openat2, or -1 with ENOSYS when the kernel lacks it (remembered).
int kernelOpen(int dir, const char* path, int flags, quint64 resolve)
{
    // Relaxed loads suffice since these flags only cache a result. Threads racing on the first
    // call may each try the syscall once.
    if (!g_kernelResolution.load(std::memory_order_relaxed) || g_openat2.load(std::memory_order_relaxed) == 0) {
        errno = ENOSYS;
        return -1;
    }
    open_how how {};
    how.flags = quint64(flags);
    // Magic links such as those in /proc are always refused, on top of what the caller asks.
    how.resolve = resolve | RESOLVE_NO_MAGICLINKS;
    const int fd = int(::syscall(SYS_openat2, dir, path, &how, sizeof how));
    // Only ENOSYS marks openat2 missing. Any other result, even ENOENT, shows the syscall exists.
    if (fd < 0 && errno == ENOSYS) {
        g_openat2.store(0, std::memory_order_relaxed);
        return -1;
    }
    g_openat2.store(1, std::memory_order_relaxed);
    return fd;
}
#endif

// openat of one component that is not followed when it is a link.
int openPiece(int dir, const char* name, int flags)
{
    const int fd = ::openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOTDIR) {
        // O_DIRECTORY meeting a link reports ENOTDIR on some systems: say what it was.
        struct stat st {};
        // Turns ENOTDIR into ELOOP when the name is a link, so both open paths report a link the
        // same way.
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            errno = ELOOP;
    }
    return fd;
}

// The O_NOFOLLOW walk: each folder on the way opened as a reference below the last.
int walkBelow(int base, const std::vector<QByteArray>& pieces, int flags, bool makeMissing)
{
    // With no pieces the base itself is reopened with the given flags.
    if (pieces.empty())
        return ::openat(base, ".", flags | O_CLOEXEC);
    // held owns each intermediate folder, closing the previous one as the next replaces it and the
    // last on return. The caller's base is never closed.
    Fd held;
    int current = base;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        int next = openPiece(current, pieces[i].constData(), kFolderRef);
        if (next < 0 && errno == ENOENT && makeMissing) {
            // The mode is reduced by the umask. EEXIST from a racing creator is accepted, and the
            // reopen still refuses a link put there.
            if (::mkdirat(current, pieces[i].constData(), 0777) != 0 && errno != EEXIST)
                return -1;
            next = openPiece(current, pieces[i].constData(), kFolderRef);
        }
        if (next < 0)
            return -1;
        held.reset(next);
        current = next;
    }
    const char* last = pieces.back().constData();
    int fd = openPiece(current, last, flags);
    // With makeMissing, a missing final component is also created as a folder before the open is
    // retried.
    if (fd < 0 && errno == ENOENT && makeMissing) {
        if (::mkdirat(current, last, 0777) != 0 && errno != EEXIST)
            return -1;
        fd = openPiece(current, last, flags);
    }
    return fd;
}

int openPieces(int base, const std::vector<QByteArray>& pieces, int flags, bool makeMissing)
{
#ifdef SYS_openat2
    // openat2 cannot create folders, so makeMissing always takes the walk. An empty piece list
    // takes it too, opening the base.
    if (!makeMissing && !pieces.empty()) {
        const QByteArray joined = QByteArrayList(pieces.begin(), pieces.end()).join('/');
        const int fd = kernelOpen(base, joined.constData(), flags | O_NOFOLLOW | O_CLOEXEC,
                                  RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH);
        // A link as the last component meets O_DIRECTORY as ENOTDIR: the walk
        // tells the two apart.
        if (fd >= 0 || (errno != ENOSYS && errno != ENOTDIR))
            return fd;
    }
#endif
    return walkBelow(base, pieces, flags, makeMissing);
}


} // namespace

// errno is kept across close so a caller reading it after a failed open sees that open's error. A
// negative fd leaves the Fd empty.
void Fd::reset(int fd)
{
    if (m_fd >= 0) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    m_fd = fd;
}

QString baseOf(const QString& path)
{
    // The home trash is checked before the home because it usually lies inside it. A home of "/"
    // is never used as a base, so such paths get "/".
    const QString trash = Trash::homeTrashPath();
    if (path.startsWith(trash + QLatin1Char('/')))
        return trash;
    const QString home = Places::home();
    if (home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return home;
    return QStringLiteral("/");
}

// A ".." piece fails with EXDEV before anything is opened. No folders are created.
int openBelow(int base, const QByteArray& relative, int flags)
{
    std::vector<QByteArray> pieces;
    if (!splitPieces(relative, &pieces)) {
        errno = EXDEV;
        return -1;
    }
    return openPieces(base, pieces, flags, false);
}

std::optional<Location> locate(const QString& path, int* error, bool makeParents)
{
    return locateFrom(baseOf(path), path, error, makeParents);
}

// Base "/home/u" and path "/home/u/a/b/c" open "a/b" below the base and return it with name "c". A
// path equal to the base gives EINVAL (no name), and one outside it gives EXDEV. Testing b + '/'
// keeps "/home/user2" from counting as inside "/home/u". *error is written only on failure.
std::optional<Location> locateFrom(const QString& base, const QString& path, int* error, bool makeParents)
{
    int ignored = 0;
    int& err = error ? *error : ignored;
    const QByteArray p = FileFacts::encode(path);
    const QByteArray b = FileFacts::encode(base);
    if (p.isEmpty() || b.isEmpty() || !p.startsWith('/') || !b.startsWith('/')) {
        err = EINVAL;
        return std::nullopt;
    }
    QByteArray relative;
    if (b == "/")
        relative = p.mid(1);
    else if (p.startsWith(b + '/'))
        relative = p.mid(b.size() + 1);
    else {
        err = p == b ? EINVAL : EXDEV;
        return std::nullopt;
    }
    std::vector<QByteArray> pieces;
    if (!splitPieces(relative, &pieces)) {
        err = EXDEV;
        return std::nullopt;
    }
    if (pieces.empty()) {
        err = EINVAL;
        return std::nullopt;
    }
    const QByteArray name = pieces.back();
    pieces.pop_back();

    // The base path itself is opened with plain open, so links in the base's own path are
    // followed.
    Fd baseFd(::open(b.constData(), kFolderRef | O_CLOEXEC));
    if (!baseFd) {
        err = errno;
        return std::nullopt;
    }
    // With no intermediate pieces the base itself is the parent.
    Fd parent = pieces.empty() ? std::move(baseFd)
                               : Fd(openPieces(baseFd.get(), pieces, kFolderRef, makeParents));
    if (!parent) {
        err = errno;
        return std::nullopt;
    }
    return Location{std::move(parent), name};
}

// Opens one name in dir without following it if it is a link. sameMount refuses one on another
// mount. With openat2, any result other than ENOSYS is returned. The fallback rejects names with a
// slash, "." or "..", and checks the mount after opening, closing the descriptor on a mismatch.
int openChild(int dir, const char* name, int flags, bool sameMount)
{
#ifdef SYS_openat2
    const quint64 resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | (sameMount ? RESOLVE_NO_XDEV : 0);
    const int fd = kernelOpen(dir, name, flags | O_NOFOLLOW | O_CLOEXEC, resolve);
    if (fd >= 0 || errno != ENOSYS)
        return fd;
#endif
    if (QByteArray(name).contains('/') || isDotDot(name) || isDot(name)) {
        errno = EXDEV;
        return -1;
    }
    Fd fd2(openPiece(dir, name, flags));
    if (!fd2)
        return -1;
    if (sameMount && !Mounts::onSameMount(dir, fd2.get())) {
        errno = EXDEV;
        return -1;
    }
    // The caller takes ownership of the descriptor.
    return fd2.release();
}

bool kernelResolution() { return g_kernelResolution.load(); }
// Stores with the default sequentially consistent order. It is read by the next kernelOpen in any
// thread.
void setKernelResolution(bool enabled) { g_kernelResolution.store(enabled); }

} // namespace Beneath
