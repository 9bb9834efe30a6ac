#include "core/FolderWalk.h"
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "core/ScanOffer.h"
#include "platform/Defaults.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/TrashLocation.h"

#include <algorithm>

// The scan driver: the table of the eleven categories, the progress fields
// and the snapshots made of them.

namespace {

using Places::Key;

struct TableEntry {
    CategoryType type;
    double weight;
    std::optional<CleanCategory> (ScannerEngine::*scan)();
    QList<Key> places; // the category is scanned when one of them has a location
};

// The categories in scan order, each with the fraction shown while it runs.
QList<TableEntry> categoryTable()
{
    return {
        {CategoryType::xcodeCache, 0.10, &ScannerEngine::scanXcodeCache, {Key::developerCaches}},
        {CategoryType::simulators, 0.22, &ScannerEngine::scanSimulators, {Key::simulatorCaches, Key::simulatorDevices}},
        {CategoryType::xcodeArchives, 0.34, &ScannerEngine::scanXcodeArchives, {Key::xcodeArchives}},
        {CategoryType::appCaches, 0.50, &ScannerEngine::scanAppCaches, {Key::appCachesFolder, Key::appCachesEach}},
        {CategoryType::systemLogs, 0.62, &ScannerEngine::scanSystemLogs, {Key::userLogs, Key::systemLogs}},
        {CategoryType::iosBackups, 0.72, &ScannerEngine::scanIPhoneBackups, {Key::deviceBackups}},
        {CategoryType::trashBin, 0.82, &ScannerEngine::scanTrash, {Key::trashFiles}},
        {CategoryType::browserCaches, 0.88, &ScannerEngine::scanBrowserCaches, {Key::browserCaches}},
        {CategoryType::dockerData, 0.91, &ScannerEngine::scanDocker, {Key::dockerProgram, Key::dockerData}},
        {CategoryType::timeMachine, 0.95, &ScannerEngine::scanTimeMachine, {Key::localSnapshots}},
        {CategoryType::systemData, 0.99, &ScannerEngine::scanLeftovers,
         {Key::firmwareFolders, Key::packageManagerCaches, Key::diagnosticReports, Key::savedAppState, Key::cookies,
          Key::httpStorage}},
    };
}

// The table of this scan: categories with a place in the selected table,
// developer ones only when asked for; weights stay as they are.
QList<TableEntry> scanTable(bool includeDeveloperJunk)
{
    QList<TableEntry> table = categoryTable();
    const QStringList& developer = ScannerEngine::developerCategoryNames();
    table.removeIf([&](const TableEntry& e) {
        const bool hasPlace = std::any_of(e.places.begin(), e.places.end(), [](Key k) { return Places::has(k); });
        return !hasPlace || (!includeDeveloperJunk && developer.contains(Category::rawValue(e.type)));
    });
    return table;
}

} // namespace

QList<CategoryType> ScannerEngine::scannedCategories(bool includeDeveloperJunk)
{
    QList<CategoryType> types;
    for (const TableEntry& e : scanTable(includeDeveloperJunk))
        types << e.type;
    return types;
}

const QStringList& ScannerEngine::developerCategoryNames()
{
    static const QStringList names = {QStringLiteral("Xcode Cache"), QStringLiteral("iOS Simulators"),
                                      QStringLiteral("Xcode Archives"), QStringLiteral("Docker")};
    return names;
}

QList<CleanCategory> ScannerEngine::scanAll(const CancelToken& cancel, UpdateSink onUpdate, CategorySink onCategory)
{
    // Read once per scan, so a change applies at the next scan. The store is
    // read only (QSettings guards its data with its own lock).
    const QList<TableEntry> table =
        scanTable(Defaults::shared().boolValue(QString::fromLatin1(Defaults::includeDeveloperJunk), true));

    m_updateSink = std::move(onUpdate);
    m_cancel = cancel;
    m_completedCount = 0;
    m_totalCount = table.size();
    m_kept.clear();
    QList<CleanCategory> found;
    // The findings' looks at the mount table share one reading.
    const Mounts::SharedReading mounts;

    for (const TableEntry& entry : std::as_const(table)) {
        if (cancel.isCancelled())
            break;
        m_currentName = Category::title(entry.type);
        m_currentFraction = entry.weight;
        m_currentPath.reset();
        m_partialItems = 0;
        m_partialBytes = 0;
        emitUpdate();

        m_measureCut = false;
        const std::optional<CleanCategory> scanned = (this->*entry.scan)();
        if (m_measureCut)
            break; // a location was measured in part: the category is dropped
        if (scanned) {
            // A finding counted twice (App Caches and the package cache, the
            // logs folder and the crash reports inside it) would count its
            // bytes twice and its second removal would reclaim nothing: the
            // first one kept stands.
            QList<JunkItem> kept;
            for (const JunkItem& item : scanned->items) {
                // One that holds another mount is never removed whole: not offered.
                const bool offered =
                    (entry.type == CategoryType::trashBin ? offersFromTrash(item.path) : offers(item.path))
                    && !ScanOffer::holdsMount(item.path);
                if (item.size >= 1 && offered) {
                    kept << item;
                    m_kept << DeletionGuard::standardize(item.path);
                }
            }
            if (!kept.isEmpty()) {
                const CleanCategory category = CleanCategory::make(scanned->type, kept);
                found << category;
                if (onCategory)
                    onCategory(category);
            }
        }
        ++m_completedCount;
    }

    m_currentName = cancel.isCancelled() ? QStringLiteral("Scan stopped") : QStringLiteral("Scan complete");
    m_currentFraction = 1.0;
    m_currentPath.reset();
    m_partialItems = 0;
    m_partialBytes = 0;
    emitUpdate();

    std::stable_sort(found.begin(), found.end(), [](const CleanCategory& a, const CleanCategory& b) {
        return a.totalSize() > b.totalSize();
    });
    m_updateSink = nullptr;
    m_cancel = CancelToken();
    return found;
}

void ScannerEngine::emitUpdate()
{
    if (m_updateSink)
        m_updateSink(currentUpdate());
}

ScannerEngine::ScanUpdate ScannerEngine::currentUpdate() const
{
    ScanUpdate u;
    u.fraction = m_currentFraction;
    u.categoryName = m_currentName;
    u.currentPath = m_currentPath;
    u.partialItems = m_partialItems;
    u.partialBytes = m_partialBytes;
    u.completedCategories = m_completedCount;
    u.totalCategories = m_totalCount;
    return u;
}

void ScannerEngine::setUpdateSink(UpdateSink sink) { m_updateSink = std::move(sink); }

void ScannerEngine::setMeasure(Measure measure) { m_measure = std::move(measure); }

qint64 ScannerEngine::measure(const QString& path) const
{
    if (m_measure)
        return std::max<qint64>(0, m_measure(path));
    FolderWalk::Settings settings;
    settings.cancel = m_cancel;
    settings.skipFolders = TrashLocation::metBelow(path);
    settings.runningBytes = &m_walkedBytes;
    m_walkedBytes.store(0, std::memory_order_relaxed);
    const FolderWalk::Result walked = FolderWalk::measure(path, settings);
    m_walkedBytes.store(0, std::memory_order_relaxed);
    m_measureCut = m_measureCut || walked.cancelled;
    return walked.bytes;
}

bool ScannerEngine::offers(const QString& path) const
{
    return !overlapsKept(path) && ScanOffer::offers(path) && !TrashLocation::isTrashOrInOne(path);
}

bool ScannerEngine::offersFromTrash(const QString& path) const
{
    return !overlapsKept(path) && ScanOffer::offers(path) && TrashLocation::liesInOwnTrash(path);
}

bool ScannerEngine::overlapsKept(const QString& rawPath) const
{
    const QString path = DeletionGuard::standardize(rawPath);
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const QString& kept) {
        const auto within = [](const QString& inner, const QString& outer) {
            return inner == outer || inner.startsWith(outer == QLatin1String("/") ? outer : outer + QLatin1Char('/'));
        };
        return within(path, kept) || within(kept, path);
    });
}

qint64 ScannerEngine::walkedBytes() const { return m_walkedBytes.load(std::memory_order_relaxed); }

void ScannerEngine::reportItem(const JunkItem& item)
{
    m_partialItems += 1;
    m_partialBytes += item.size;
    m_currentPath = item.path;
    emitUpdate();
}
