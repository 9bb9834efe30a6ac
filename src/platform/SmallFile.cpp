#include "platform/SmallFile.h"

#include "platform/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

std::optional<QByteArray> read(const QString& path, qint64 limit)
{
    const int fd =
        ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        // Read one byte past the limit: a file that grew meanwhile is refused.
        QByteArray data(qsizetype(limit) + 1, Qt::Uninitialized);
        qsizetype used = 0;
        bool failed = false;
        while (used < data.size()) {
            const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            used += n;
        }
        if (!failed && used <= limit) {
            data.resize(used);
            out = std::move(data);
        }
    }
    ::close(fd);
    return out;
}

} // namespace SmallFile
