/*
 * Reads capacities, label and mount point through QStorageInfo, unless setReader installed a
 * reader, which then answers root() and of() for any path; device() ignores that reader.
 */
#include "platform/Volume.h"

#include <QMutex>
#include <QStorageInfo>

namespace Volume {
namespace {
QMutex g_mutex;
std::function<Info()> g_reader;
} // namespace

Info root() { return of(QStringLiteral("/")); }

Info of(const QString& path)
{
    {
        QMutexLocker lock(&g_mutex);
        // The reader runs with the lock held, so it must not call setReader, as the mutex is not
        // recursive.
        if (g_reader)
            return g_reader();
    }
    QStorageInfo info(path);
    Info out;
    if (!info.isValid() || !info.isReady())
        return out;
    if (info.bytesTotal() > 0)
        out.total = info.bytesTotal();
    if (info.bytesAvailable() >= 0)
        out.available = info.bytesAvailable();
    out.name = info.name();
    out.root = info.rootPath();
    return out;
}

QByteArray device(const QString& path)
{
    const QStorageInfo info(path);
    return info.isValid() ? info.device() : QByteArray();
}

void setReader(std::function<Info()> reader)
{
    QMutexLocker lock(&g_mutex);
    g_reader = std::move(reader);
}

} // namespace Volume
