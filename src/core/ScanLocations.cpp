#include "core/ScanLocations.h"

#include "platform/FileFacts.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ScanLocations {

QString home(const QString& relative) { return QDir::homePath() + QLatin1Char('/') + relative; }

QString system(const QString& absolute)
{
    return FileFacts::systemPath(absolute.startsWith(QLatin1Char('/')) ? absolute : QLatin1Char('/') + absolute);
}

QString resolve(const QString& location)
{
    return location.startsWith(QLatin1Char('/')) ? system(location) : home(location);
}

QString lastComponent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QStringList> list(const QString& folder)
{
    const int fd = ::open(FileFacts::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    QStringList names;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names << FileFacts::decode(n);
    }
    ::closedir(dir);
    return names;
}

} // namespace ScanLocations
