#include "tools/privacy/TrailFacts.h"

#include "platform/FileFacts.h"

#include <QStringList>

namespace TrailFacts {

std::optional<struct stat> lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(FileFacts::encode(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isRegularFile(const QString& path)
{
    const auto st = lstatOf(path);
    return st && S_ISREG(st->st_mode);
}

qint64 regularFileSize(const QString& path)
{
    const auto st = lstatOf(path);
    return st && S_ISREG(st->st_mode) ? qint64(st->st_size) : 0;
}

const QStringList& databaseCompanions()
{
    static const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return suffixes;
}

} // namespace TrailFacts
