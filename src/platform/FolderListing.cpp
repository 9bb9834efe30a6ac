/*
 * Lists one level of a folder through a single descriptor: it is opened without following a link
 * at the folder unless asked, read with fdopendir, and "." and ".." are skipped, as are, when
 * asked, the names the mount table puts below it.
 */
#include "platform/FolderListing.h"

#include "platform/FileFacts.h"
#include "platform/Mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderListing {

std::optional<QStringList> names(const QString& folder, bool throughLink, MountPoints mountPoints)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(FileFacts::encode(folder).constData(), flags);
    if (fd < 0)
        return std::nullopt;
    Mounts::PointsBelow mounted;
    struct stat self {};
    if (mountPoints == MountPoints::leftOut) {
        mounted.add(fd);
        // The folder's own stat is needed only when something is mounted below; if fstat fails,
        // nothing is left out.
        if (!mounted.isEmpty() && ::fstat(fd, &self) != 0)
            mounted = {};
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    QStringList out;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (!mounted.isEmpty() && mounted.contains(self, n))
            continue;
        out << FileFacts::decode(n);
    }
    ::closedir(dir);
    return out;
}

} // namespace FolderListing
