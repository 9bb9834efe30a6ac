#include "platform/Volume.h"

#include <QMutex>
#include <QStorageInfo>

namespace Volume {
namespace {
QMutex g_mutex;
std::function<Info()> g_reader;
} // namespace

Info root()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_reader)
            return g_reader();
    }
    QStorageInfo info(QStringLiteral("/"));
    Info out;
    if (!info.isValid() || !info.isReady())
        return out;
    if (info.bytesTotal() > 0)
        out.total = info.bytesTotal();
    if (info.bytesAvailable() >= 0)
        out.available = info.bytesAvailable();
    out.name = info.name();
    return out;
}

void setReader(std::function<Info()> reader)
{
    QMutexLocker lock(&g_mutex);
    g_reader = std::move(reader);
}

} // namespace Volume
