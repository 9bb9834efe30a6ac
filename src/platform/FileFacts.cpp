#include "platform/FileFacts.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

namespace FileFacts {

QByteArray encode(const QString& path) { return QFile::encodeName(path); }
QString decode(const char* name) { return QFile::decodeName(name); }

std::optional<Entry> stat(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct ::stat st {};
    if (::lstat(encode(path).constData(), &st) != 0)
        return std::nullopt;
    Entry e;
    e.isLink = S_ISLNK(st.st_mode);
    e.isDir = S_ISDIR(st.st_mode);
    e.allocated = qint64(st.st_blocks) * 512;
    e.logicalSize = qint64(st.st_size);
    e.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
    e.id = {st.st_dev, st.st_ino};
    return e;
}

bool exists(const QString& path) { return stat(path).has_value(); }

bool isLink(const QString& path)
{
    const auto e = stat(path);
    return e && e->isLink;
}

bool isDir(const QString& path)
{
    const auto e = stat(path);
    return e && e->isDir;
}

qint64 allocatedSize(const QString& path)
{
    const auto e = stat(path);
    return e ? e->allocated : 0;
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    const auto e = stat(path);
    if (!e)
        return std::nullopt;
    return e->modified;
}

bool isPackageName(const QString& name)
{
    static const QSet<QString> extensions = {
        QStringLiteral("app"),          QStringLiteral("bundle"),       QStringLiteral("framework"),
        QStringLiteral("plugin"),       QStringLiteral("kext"),         QStringLiteral("photoslibrary"),
        QStringLiteral("musiclibrary"), QStringLiteral("tvlibrary"),    QStringLiteral("aplibrary"),
        QStringLiteral("photolibrary"), QStringLiteral("imovielibrary"), QStringLiteral("logicx"),
        QStringLiteral("band"),         QStringLiteral("xcarchive"),    QStringLiteral("pkg"),
        QStringLiteral("mpkg"),         QStringLiteral("prefPane"),     QStringLiteral("qlgenerator"),
        QStringLiteral("appex"),        QStringLiteral("xpc"),          QStringLiteral("theater"),
        QStringLiteral("rtfd"),         QStringLiteral("playground"),   QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),  QStringLiteral("fcpbundle"),    QStringLiteral("key"),
        QStringLiteral("pages"),        QStringLiteral("numbers"),
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    return extensions.contains(name.mid(dot + 1));
}

namespace {
QMutex g_rootMutex;
QString g_root = QStringLiteral("/");
} // namespace

QString systemRoot()
{
    QMutexLocker lock(&g_rootMutex);
    return g_root;
}

void setSystemRoot(const QString& root)
{
    QMutexLocker lock(&g_rootMutex);
    g_root = root.isEmpty() ? QStringLiteral("/") : root;
}

QString systemPath(const QString& absolute)
{
    const QString root = systemRoot();
    if (root == QLatin1String("/"))
        return absolute;
    QString r = root;
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return absolute.startsWith(QLatin1Char('/')) ? r + absolute : r + QLatin1Char('/') + absolute;
}

} // namespace FileFacts
