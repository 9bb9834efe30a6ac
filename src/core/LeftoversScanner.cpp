#include "core/ScanLocations.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"

// Leftovers: large remains the system counts as System Data. Each source has
// its own threshold; an item is kept when it measures more than it.

using namespace ScanLocations;
using Places::Key;

namespace {

constexpr qint64 kFirmwareThreshold = 100'000'000;
constexpr qint64 kHomebrewThreshold = 100'000'000;
constexpr qint64 kDiagnosticThreshold = 100'000'000;
constexpr qint64 kSavedStateThreshold = 50'000'000;
constexpr qint64 kWebStorageThreshold = 20'000'000;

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
    const auto keepPlaces = [&](Key key, const QString& name, qint64 threshold) {
        for (const QString& location : Places::paths(key)) {
            if (!FileFacts::exists(location) || !offers(location))
                continue;
            if (const qint64 size = measure(location); size > threshold)
                items << JunkItem::make(name, location, size);
        }
    };

    for (const QString& folder : Places::paths(Key::firmwareFolders)) {
        for (const QString& path : entries(folder)) {
            const QString name = lastComponent(path);
            const QString ext = extension(name);
            if ((ext != QLatin1String("ipsw") && ext != QLatin1String("ipa")) || !offers(path))
                continue;
            if (const qint64 size = measure(path); size > kFirmwareThreshold)
                items << JunkItem::make(QStringLiteral("📱 Firmware: ") + name, path, size,
                                        FileFacts::modificationDate(path));
        }
    }
    keepPlaces(Key::packageManagerCaches, QStringLiteral("🍺 Homebrew Cache"), kHomebrewThreshold);
    keepPlaces(Key::diagnosticReports, QStringLiteral("🩺 Diagnostic Reports"), kDiagnosticThreshold);
    keepPlaces(Key::savedAppState, QStringLiteral("📋 Saved App State"), kSavedStateThreshold);
    keepPlaces(Key::cookies, QStringLiteral("🍪 Cookies"), kWebStorageThreshold);
    keepPlaces(Key::httpStorage, QStringLiteral("🌐 HTTP Storage"), kWebStorageThreshold);

    sortBySizeDescending(items);
    return CleanCategory::make(CategoryType::systemData, items);
}
