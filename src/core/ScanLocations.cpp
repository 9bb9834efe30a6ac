/*
 * Names findings by path text alone and lists one folder level. list passes the link and
 * mount-point choices on to FolderListing, and entries turns the names it gives into full paths.
 */
#include "core/ScanLocations.h"

#include "platform/FolderListing.h"
#include "platform/Places.h"

namespace ScanLocations {

QString lastComponent(const QString& path)
{
    QString p = path;
    // Trailing slashes go, but a lone "/" stays: "/var/log/" gives "log", and a bare name with no
    // slash comes back whole.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString itemName(const QString& path)
{
    for (const QString& apps : Places::paths(Places::Key::sandboxedApps)) {
        if (!path.startsWith(apps + QLatin1Char('/')))
            continue;
        const QString below = path.mid(apps.size() + 1);
        const qsizetype slash = below.indexOf(QLatin1Char('/'));
        // A path exactly one level below the root has no further slash, so it falls through to
        // lastComponent.
        if (slash > 0)
            return below.left(slash);
    }
    return lastComponent(path);
}

std::optional<QStringList> list(const QString& folder, AtLink atLink)
{
    // A mount point is never offered: it is left out unseen, so one that
    // does not answer holds nothing up.
    return FolderListing::names(folder, atLink == AtLink::listThrough, FolderListing::MountPoints::leftOut);
}

QStringList entries(const QString& folder, AtLink atLink)
{
    QStringList out;
    for (const QString& name : list(folder, atLink).value_or(QStringList()))
        out << folder + QLatin1Char('/') + name;
    return out;
}

} // namespace ScanLocations
