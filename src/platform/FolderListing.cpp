#include "platform/FolderListing.h"

#include "platform/FileFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace FolderListing {

std::optional<QStringList> names(const QString& folder, bool throughLink)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(FileFacts::encode(folder).constData(), flags);
    if (fd < 0)
        return std::nullopt;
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
        out << FileFacts::decode(n);
    }
    ::closedir(dir);
    return out;
}

} // namespace FolderListing
