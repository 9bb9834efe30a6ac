#include "platform/AppIcons.h"

#include "platform/FileFacts.h"
#include "platform/LinksWithin.h"
#include "platform/Places.h"
#include "platform/SmallFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

namespace AppIcons {

namespace {

constexpr qint64 kFileLimit = 4 << 20;

// A regular file at `path` once links are followed.
QString regularFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return info.canonicalFilePath();
}

// An Icon value as a theme icon's name: no folder, no image extension; empty
// when it names a path.
QString themeName(const QString& icon)
{
    if (icon.isEmpty() || icon.contains(QLatin1Char('/')))
        return {};
    QString name = icon;
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            name.chop(4);
    }
    return name;
}

// The first file of the theme icon `name` below the icon folders, in folder
// order, then size order; `existing` turns a candidate into the file it
// names, or empty.
template <typename Existing>
QString findInFolders(const QString& name, const QStringList& folders, const Existing& existing)
{
    static const char* const sizes[] = {"48x48", "64x64",   "96x96", "128x128", "256x256", "512x512",
                                        "scalable", "32x32", "24x24", "22x22",   "16x16"};
    for (const QString& folder : folders) {
        for (const char* size : sizes) {
            const QString base = folder + QStringLiteral("/hicolor/") + QLatin1String(size) + QStringLiteral("/apps/") + name;
            for (const char* extension : {".png", ".svg"}) {
                const QString file = existing(base + QLatin1String(extension));
                if (!file.isEmpty())
                    return file;
            }
        }
    }
    return {};
}

} // namespace

QString findFile(const QString& icon)
{
    if (icon.startsWith(QLatin1Char('/')))
        return regularFile(icon);
    const QString name = themeName(icon);
    if (name.isEmpty())
        return {};
    return findInFolders(name, Places::paths(Places::Key::uninstallerIconFolders), regularFile);
}

QString findFileWithin(const QString& icon, const QString& installation)
{
    const QString name = themeName(icon);
    if (name.isEmpty() || installation.isEmpty())
        return {};
    return findInFolders(name, {installation + QStringLiteral("/exports/share/icons")}, [&](const QString& candidate) {
        const auto resolved = LinksWithin::resolve(installation, candidate);
        const auto facts = resolved ? FileFacts::stat(*resolved) : std::nullopt;
        return facts && !facts->isLink && !facts->isDir ? *resolved : QString();
    });
}

QImage load(const QString& path, int pixels)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QString key = QString::number(pixels) + QLatin1Char(':') + path;
    {
        QMutexLocker lock(&mutex);
        if (const auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    QImage image;
    const QString file = regularFile(path);
    // Read whole first (bounded, never a pipe or device), then decoded.
    if (const auto bytes = file.isEmpty() ? std::nullopt : SmallFile::read(file, kFileLimit)) {
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > pixels || size.height() > pixels || file.endsWith(QLatin1String(".svg"))))
            reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
        image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QMutexLocker lock(&mutex);
    cache.insert(key, image);
    return image;
}

} // namespace AppIcons
