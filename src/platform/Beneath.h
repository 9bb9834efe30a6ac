#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <optional>
#include <utility>

// Reaching an entry from a base folder without following links. Every
// removal, move and put-back opens its path this way: the base is opened as
// given (it may be reached through links), then each component below it in
// turn, with openat2(RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH) where the kernel
// has it and a walk of O_NOFOLLOW opens elsewhere. A link anywhere below the
// base refuses the path (ELOOP), so a cache folder that is a link to
// ~/Documents never leads a removal into ~/Documents.
//
// Failures are reported as errno values; nothing throws. Any thread.
namespace Beneath {

// open(2) flags for a folder that is only walked through or named in *at()
// calls: it needs no read permission where the system has O_PATH.
#ifdef O_PATH
inline constexpr int kFolderRef = O_PATH | O_DIRECTORY;
#else
inline constexpr int kFolderRef = O_RDONLY | O_DIRECTORY;
#endif

// One owned file descriptor, closed when it goes (errno is kept).
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }
    void reset(int fd = -1);
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The folder `path` is reached from: the home trash's folder for a path in
// it (a Trash moved to another disk through a link is a normal setup), else
// the home folder for a path below it (the home folder itself may be reached
// through a link), else "/".
QString baseOf(const QString& path);

// Opens `relative` (components separated by "/"; empty and "." components
// are skipped, ".." is refused with EXDEV) below the open folder `base`,
// following no link, the last component included. `flags` are open(2) flags;
// O_NOFOLLOW and O_CLOEXEC are added. An empty `relative` opens `base` again.
// Returns the descriptor, or -1 with errno (ELOOP: a link on the way).
int openBelow(int base, const QByteArray& relative, int flags);

// The open folder (O_PATH) that holds an entry, and the entry's name in it.
struct Location {
    Fd parent;
    QByteArray name;
};

// Locates `path` (absolute) below `base` (default: baseOf(path)). The name is
// the last component after FileFacts::encode() (a final "/" or "/." never
// leads to a link's target); it is never "." or "..". With `makeParents`,
// missing folders between the base and the entry are made (mode 0777 less the
// umask), never through a link. nullopt with *error: EINVAL for a path that
// is not absolute or names its base itself, EXDEV for a path outside its base
// or holding "..", ELOOP for a link on the way, or what the system reported.
std::optional<Location> locate(const QString& path, int* error = nullptr, bool makeParents = false);
std::optional<Location> locateFrom(const QString& base, const QString& path, int* error = nullptr,
                                   bool makeParents = false);

// Opens the entry `name` of the open folder `dir` with `flags`, without
// following a link. With `sameMount`, only when the entry lies on the mount
// of `dir`: a mount point (another file system or a bind mount) gives -1
// with EXDEV, and it is never entered.
int openChild(int dir, const char* name, int flags, bool sameMount);

// True while the kernel's resolution (openat2) is used; tests turn it off to
// run the O_NOFOLLOW walk that stands in for it on older kernels and macOS.
bool kernelResolution();
void setKernelResolution(bool enabled);

} // namespace Beneath
