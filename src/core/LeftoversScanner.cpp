#include "core/ScanLocations.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"

// Leftovers: large remains the system counts as System Data. Each source has
// its own threshold; an item is kept when it measures more than it.

using namespace ScanLocations;

const QStringList& ScannerEngine::firmwareFolders()
{
    static const QStringList folders = {
        QStringLiteral("Library/iTunes/iPhone Software Updates"),
        QStringLiteral("Library/iTunes/iPad Software Updates"),
        QStringLiteral("Library/iTunes/iPod Software Updates"),
        QStringLiteral("Library/Apple/MobileSync/Backup"),
    };
    return folders;
}

const QStringList& ScannerEngine::homebrewCachePaths()
{
    static const QStringList paths = {
        QStringLiteral("Library/Caches/Homebrew"),
        QStringLiteral("/opt/homebrew/Caches"),
        QStringLiteral("/usr/local/Homebrew/Cache"),
    };
    return paths;
}

const QStringList& ScannerEngine::diagnosticReportPaths()
{
    static const QStringList paths = {
        QStringLiteral("Library/Logs/DiagnosticReports"),
        QStringLiteral("/Library/Logs/DiagnosticReports"),
    };
    return paths;
}

const QList<std::pair<QString, QString>>& ScannerEngine::webStoragePaths()
{
    static const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Library/Cookies"), QStringLiteral("🍪 Cookies")},
        {QStringLiteral("Library/HTTPStorages"), QStringLiteral("🌐 HTTP Storage")},
    };
    return rows;
}

namespace {

constexpr qint64 kFirmwareThreshold = 100'000'000;
constexpr qint64 kHomebrewThreshold = 100'000'000;
constexpr qint64 kDiagnosticThreshold = 100'000'000;
constexpr qint64 kSavedStateThreshold = 50'000'000;
constexpr qint64 kWebStorageThreshold = 20'000'000;
const QString kSavedState = QStringLiteral("Library/Saved Application State");

// The extension of a file name: what follows its last dot, none for a name
// that only begins with one.
QString extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

std::optional<CleanCategory> ScannerEngine::scanLeftovers()
{
    QList<JunkItem> items;
    const auto keepLocation = [&](const QString& location, const QString& name, qint64 threshold) {
        if (!FileFacts::exists(location))
            return;
        if (const qint64 size = measure(location); size > threshold)
            items << JunkItem::make(name, location, size);
    };

    for (const QString& relative : firmwareFolders()) {
        const QString folder = home(relative);
        const std::optional<QStringList> names = list(folder);
        for (const QString& name : names.value_or(QStringList())) {
            const QString ext = extension(name);
            if (ext != QLatin1String("ipsw") && ext != QLatin1String("ipa"))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            if (const qint64 size = measure(path); size > kFirmwareThreshold)
                items << JunkItem::make(QStringLiteral("📱 Firmware: ") + name, path, size,
                                        FileFacts::modificationDate(path));
        }
    }
    for (const QString& location : homebrewCachePaths())
        keepLocation(resolve(location), QStringLiteral("🍺 Homebrew Cache"), kHomebrewThreshold);
    for (const QString& location : diagnosticReportPaths())
        keepLocation(resolve(location), QStringLiteral("🩺 Diagnostic Reports"), kDiagnosticThreshold);
    keepLocation(home(kSavedState), QStringLiteral("📋 Saved App State"), kSavedStateThreshold);
    for (const auto& [relative, name] : webStoragePaths())
        keepLocation(home(relative), name, kWebStorageThreshold);

    sortBySizeDescending(items);
    return CleanCategory::make(CategoryType::systemData, items);
}
