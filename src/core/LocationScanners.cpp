#include "core/ScanLocations.h"
#include "core/ScanOffer.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "platform/Texts.h"

#include <QTextBoundaryFinder>

#include <algorithm>

// The scanners that measure fixed locations: the path lists (Xcode Cache,
// Xcode Archives, System Logs, Browser Caches) and the folders whose entries
// are the items (App Caches, iPhone Backups, Trash).

using namespace ScanLocations;
using Places::Key;

namespace {

constexpr qint64 kAppCacheThreshold = 1'000'000; // kept when larger

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

// The one location of a single-place key; empty when the table has none.
QString onlyPath(Key key) { return Places::paths(key).value(0); }

// The places other rows of the smart scan name (pip in the developer caches,
// a browser's cache, the package manager's cache).
QStringList placesNamedElsewhere()
{
    QStringList places;
    for (const Key key : {Key::developerCaches, Key::userLogs, Key::trashFiles, Key::browserCaches,
                          Key::packageManagerCaches, Key::diagnosticReports})
        places << Places::paths(key);
    return places;
}

// Whether `path` is, lies inside or holds one of `places`.
bool overlapsAny(const QString& path, const QStringList& places)
{
    return std::any_of(places.begin(), places.end(), [&](const QString& place) {
        return place == path || place.startsWith(path + QLatin1Char('/')) || path.startsWith(place + QLatin1Char('/'));
    });
}

} // namespace

QList<JunkItem> ScannerEngine::scanPaths(const QStringList& paths)
{
    QList<JunkItem> items;
    for (const QString& location : paths) {
        if (!FileFacts::exists(location) || !offers(location))
            continue;
        const qint64 size = measure(location);
        if (size < 1)
            continue;
        const JunkItem item =
            JunkItem::make(itemName(location), location, size, FileFacts::modificationDate(location));
        items << item;
        reportItem(item);
    }
    return items;
}

std::optional<CleanCategory> ScannerEngine::scanXcodeCache()
{
    return CleanCategory::make(CategoryType::xcodeCache, scanPaths(Places::paths(Key::developerCaches)));
}

std::optional<CleanCategory> ScannerEngine::scanXcodeArchives()
{
    return CleanCategory::make(CategoryType::xcodeArchives, scanPaths(Places::paths(Key::xcodeArchives)));
}

std::optional<CleanCategory> ScannerEngine::scanSystemLogs()
{
    QList<JunkItem> items = scanPaths(Places::paths(Key::userLogs));
    items << scanPaths(Places::paths(Key::systemLogs));
    return CleanCategory::make(CategoryType::systemLogs, items);
}

std::optional<CleanCategory> ScannerEngine::scanBrowserCaches()
{
    return CleanCategory::make(CategoryType::browserCaches, scanPaths(Places::paths(Key::browserCaches)));
}

std::optional<CleanCategory> ScannerEngine::scanAppCaches()
{
    // Every entry of the caches folder is a candidate, and each place of
    // appCachesEach (a sandboxed application's cache) is one.
    QStringList candidates;
    const AtLink atLink = ScanOffer::onlyRemovable() ? AtLink::listThrough : AtLink::stop;
    for (const QString& folder : Places::paths(Key::appCachesFolder))
        candidates << entries(folder, atLink);
    candidates << Places::paths(Key::appCachesEach);
    const QStringList leftOut = Places::paths(Key::appCachesLeftOut);
    // Linux names some caches folder entries in other rows: they are left
    // to those rows. The macOS table leaves them out by its own list.
    const QStringList namedElsewhere = ScanOffer::onlyRemovable() ? placesNamedElsewhere() : QStringList();

    QList<JunkItem> items;
    for (const QString& path : std::as_const(candidates)) {
        const auto entry = FileFacts::stat(path);
        if (!entry || entry->isLink)
            continue;
        if (leftOut.contains(path) || overlapsAny(path, namedElsewhere) || !offers(path))
            continue;
        const qint64 size = measure(path);
        if (size <= kAppCacheThreshold)
            continue;
        const JunkItem item = JunkItem::make(itemName(path), path, size, entry->modified);
        items << item;
        reportItem(item);
    }
    sortBySizeDescending(items);
    return CleanCategory::make(CategoryType::appCaches, items);
}

std::optional<CleanCategory> ScannerEngine::scanIPhoneBackups()
{
    const QString folder = onlyPath(Key::deviceBackups);
    QList<JunkItem> items;
    if (!folder.isEmpty() && FileFacts::exists(folder)) {
        for (const QString& path : entries(folder)) {
            if (!offers(path))
                continue;
            const qint64 size = measure(path);
            const std::optional<QDateTime> date = FileFacts::modificationDate(path);
            items << JunkItem::make(backupDisplayName(path, date), path, size, date);
        }
    }
    sortBySizeDescending(items);
    return CleanCategory::make(CategoryType::iosBackups, items);
}

std::optional<CleanCategory> ScannerEngine::scanTrash()
{
    QList<JunkItem> items;
    for (const QString& folder : Places::paths(Key::trashFiles)) {
        for (const QString& path : entries(folder)) {
            if (offersFromTrash(path))
                items << JunkItem::make(lastComponent(path), path, measure(path), FileFacts::modificationDate(path));
        }
    }
    return CleanCategory::make(CategoryType::trashBin, items);
}

QString ScannerEngine::backupDisplayName(const QString& folder, const std::optional<QDateTime>& modified)
{
    const QString prefix = QStringLiteral("iPhone Backup \u2014 ");
    if (modified && modified->isValid())
        return prefix + Texts::mediumDateShortTime(*modified);
    return prefix + leadingCharacters(lastComponent(folder), 8);
}
