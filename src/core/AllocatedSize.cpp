#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sums the allocated sizes below the open folder `fd` (which it closes):
// hidden entries are skipped, links are not counted, packages count as their
// own entry only.
qint64 walkFolder(int fd)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    qint64 sum = 0;
    const int dfd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.')
            continue; // hidden, ".", ".."
        struct stat st {};
        if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        sum += qint64(st.st_blocks) * 512;
        if (S_ISDIR(st.st_mode) && !FileFacts::isPackageName(FileFacts::decode(name))) {
            const int child = ::openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                sum += walkFolder(child);
        }
    }
    ::closedir(dir);
    return sum;
}

} // namespace

qint64 ScannerEngine::allocatedSize(const QString& path)
{
    const auto entry = FileFacts::stat(path);
    if (!entry || entry->isLink)
        return 0;
    if (!entry->isDir)
        return entry->allocated;
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entry->allocated;
    return walkFolder(fd);
}
