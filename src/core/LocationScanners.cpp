#include "core/ScanLocations.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"
#include "platform/Texts.h"
#include "platform/Trash.h"

#include <QTextBoundaryFinder>

// The scanners that measure fixed locations: the path lists (Xcode Cache,
// Xcode Archives, System Logs, Browser Caches) and the folders whose entries
// are the items (App Caches, iPhone Backups, Trash).

using namespace ScanLocations;

const QStringList& ScannerEngine::xcodeCachePaths()
{
    static const QStringList paths = {
        QStringLiteral("Library/Developer/Xcode/DerivedData"),
        QStringLiteral("Library/Developer/Xcode/iOS DeviceSupport"),
        QStringLiteral("Library/Developer/Xcode/watchOS DeviceSupport"),
        QStringLiteral("Library/Developer/Xcode/tvOS DeviceSupport"),
    };
    return paths;
}

const QStringList& ScannerEngine::browserCachePaths()
{
    static const QStringList paths = {
        QStringLiteral("Library/Caches/Google/Chrome"),   QStringLiteral("Library/Caches/com.google.Chrome"),
        QStringLiteral("Library/Caches/com.apple.Safari"), QStringLiteral("Library/Caches/Firefox"),
        QStringLiteral("Library/Caches/com.brave.Browser"), QStringLiteral("Library/Caches/com.microsoft.edgemac"),
    };
    return paths;
}

const QStringList& ScannerEngine::appCacheExclusions()
{
    static const QStringList prefixes = {
        QStringLiteral("com.google.Chrome"), QStringLiteral("Google"),
        QStringLiteral("com.apple.Safari"),  QStringLiteral("Firefox"),
        QStringLiteral("com.brave.Browser"), QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.apple.dt.Xcode"), QStringLiteral("org.llvm"),
        QStringLiteral("com.docker.docker"),
    };
    return prefixes;
}

namespace {

const QString kArchivesPath = QStringLiteral("Library/Developer/Xcode/Archives");
const QString kUserLogsPath = QStringLiteral("Library/Logs");
const QString kSystemLogsPath = QStringLiteral("/var/log");
const QString kAppCachesFolder = QStringLiteral("Library/Caches");
const QString kBackupFolder = QStringLiteral("Library/Application Support/MobileSync/Backup");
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

} // namespace

QList<JunkItem> ScannerEngine::scanPaths(const QStringList& paths, bool absolute)
{
    QList<JunkItem> items;
    for (const QString& relative : paths) {
        const QString location = absolute ? system(relative) : home(relative);
        if (!FileFacts::exists(location))
            continue;
        const qint64 size = measure(location);
        if (size < 1)
            continue;
        const JunkItem item =
            JunkItem::make(lastComponent(location), location, size, FileFacts::modificationDate(location));
        items << item;
        reportItem(item);
    }
    return items;
}

std::optional<CleanCategory> ScannerEngine::scanXcodeCache()
{
    return CleanCategory::make(CategoryType::xcodeCache, scanPaths(xcodeCachePaths(), false));
}

std::optional<CleanCategory> ScannerEngine::scanXcodeArchives()
{
    return CleanCategory::make(CategoryType::xcodeArchives, scanPaths({kArchivesPath}, false));
}

std::optional<CleanCategory> ScannerEngine::scanSystemLogs()
{
    QList<JunkItem> items = scanPaths({kUserLogsPath}, false);
    items << scanPaths({kSystemLogsPath}, true);
    return CleanCategory::make(CategoryType::systemLogs, items);
}

std::optional<CleanCategory> ScannerEngine::scanBrowserCaches()
{
    return CleanCategory::make(CategoryType::browserCaches, scanPaths(browserCachePaths(), false));
}

std::optional<CleanCategory> ScannerEngine::scanAppCaches()
{
    const QString folder = home(kAppCachesFolder);
    QList<JunkItem> items;
    const std::optional<QStringList> names = list(folder);
    for (const QString& name : names.value_or(QStringList())) {
        const QString path = folder + QLatin1Char('/') + name;
        const auto entry = FileFacts::stat(path);
        if (entry && entry->isLink)
            continue;
        const QStringList& excluded = appCacheExclusions();
        if (std::any_of(excluded.begin(), excluded.end(), [&](const QString& p) { return name.startsWith(p); }))
            continue;
        const qint64 size = measure(path);
        if (size <= kAppCacheThreshold)
            continue;
        const JunkItem item = JunkItem::make(name, path, size, FileFacts::modificationDate(path));
        items << item;
        reportItem(item);
    }
    sortBySizeDescending(items);
    return CleanCategory::make(CategoryType::appCaches, items);
}

std::optional<CleanCategory> ScannerEngine::scanIPhoneBackups()
{
    const QString folder = home(kBackupFolder);
    QList<JunkItem> items;
    if (FileFacts::exists(folder)) {
        const std::optional<QStringList> names = list(folder);
        for (const QString& name : names.value_or(QStringList())) {
            const QString path = folder + QLatin1Char('/') + name;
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
    const std::optional<QStringList> entries = Trash::entries();
    for (const QString& path : entries.value_or(QStringList())) {
        const qint64 size = measure(path);
        items << JunkItem::make(lastComponent(path), path, size, FileFacts::modificationDate(path));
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
