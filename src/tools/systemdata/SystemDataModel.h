#pragma once

#include "platform/FileFacts.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>

// The vocabulary of the System Data tool: its 22 subcategories, the three
// safety levels, the finding record, the result of one analysis, the group
// the pane lists, and the pure helpers the engine and the pane share.
// Values and pure functions only: any thread.

// How safe a finding is to remove.
enum class ItemSafety {
    safe,       // offered for removal
    review,     // offered for removal, marked for review
    protected_, // shown only: never selectable, never counted as removable
};

// The subcategories, in the order the tool lists them (allSubCategories()).
enum class SystemDataSubCategory {
    applicationSupport,
    containers,
    groupContainers,
    developerTools,
    packageManagerCaches,
    timeMachineSnapshots,
    systemTemp,
    vmSwap,
    systemDatabases,
    mailStorage,
    homebrewCache,
    firmware,
    spotlightIndex,
    diagnostics,
    savedState,
    cookiesStorage,
    caches,
    systemLibrary,
    logs,
    preferences,
    icloudData,
    otherLibrary,
};

namespace SystemDataCategories {
// Every subcategory, in table order.
const QList<SystemDataSubCategory>& all();
// The display name ("Application Support"); also the subcategory's id.
QString displayName(SystemDataSubCategory category);
// The subcategory whose display name is exactly `name` (case included).
std::optional<SystemDataSubCategory> fromDisplayName(const QString& name);
// The symbol name (Symbols table).
QString symbolName(SystemDataSubCategory category);
// The name the pane shows (PlatformWords: the display name on macOS).
QString title(SystemDataSubCategory category);
// The one-paragraph explanation shown under the subcategory's name, in the
// selected places table's words.
QString explanation(SystemDataSubCategory category);
// The chart colour (a Palette chart colour).
QColor color(SystemDataSubCategory category);
ItemSafety defaultSafety(SystemDataSubCategory category);
} // namespace SystemDataCategories

// One finding.
struct SystemDataItem {
    QUuid id;   // made fresh when the item is found
    QString name; // display name
    QString path; // absolute path of the folder or file
    qint64 size = 0;
    SystemDataSubCategory subCategory = SystemDataSubCategory::otherLibrary;
    // The safety the finding phase set; none: the subcategory's default.
    std::optional<ItemSafety> safetyOverride;
    // The (device, inode) of the location when it was measured; none when
    // nothing could be read there (a snapshot).
    std::optional<FileFacts::FileId> identity;
    // False only for an entry that is no file-system item (a local snapshot).
    bool isFile = true;

    // The override when set, else the subcategory's default. Every decision
    // that depends on safety uses this.
    ItemSafety effectiveSafety() const;
    // Not protected: may be selected and counts as removable.
    bool isRemovable() const { return effectiveSafety() != ItemSafety::protected_; }

    friend bool operator==(const SystemDataItem&, const SystemDataItem&) = default;
};

// The result of one analysis.
struct SystemDataResult {
    QList<SystemDataItem> items;        // de-nested, in the engine's order
    qint64 freeBytesAtMeasurement = 0;  // availableCapacity() when it was made
    friend bool operator==(const SystemDataResult&, const SystemDataResult&) = default;
};

// The findings of one subcategory as the pane lists them.
struct SystemDataGroup {
    SystemDataSubCategory category = SystemDataSubCategory::otherLibrary;
    qint64 size = 0;             // sum of the items' sizes
    QList<SystemDataItem> items; // largest first
    friend bool operator==(const SystemDataGroup&, const SystemDataGroup&) = default;
};

using SystemDataGrouping = std::map<SystemDataSubCategory, QList<SystemDataItem>>;

namespace SystemData {

// a + b, saturating at the qint64 range.
qint64 addSizes(qint64 a, qint64 b);
// The sum of the sizes (saturating at the qint64 range).
qint64 totalSize(const QList<SystemDataItem>& items);
// The sum of the sizes of the removable items (effective safety not protected).
qint64 removableSize(const QList<SystemDataItem>& items);
// totalSize() as a byte-count text (Texts::byteCount).
QString formattedTotal(const QList<SystemDataItem>& items);
// removableSize() as a byte-count text; no result counts as no items.
QString removableSizeText(const QList<SystemDataItem>& items);

// Each subcategory that occurs, with its items in input order.
SystemDataGrouping groupedBySubCategory(const QList<SystemDataItem>& items);
// The group of `category`: summed size, items largest first (stable).
SystemDataGroup group(SystemDataSubCategory category, const QList<SystemDataItem>& items);
// One group per entry; callers order them with largerGroupFirst().
QList<SystemDataGroup> groups(const SystemDataGrouping& grouping);
bool largerGroupFirst(const SystemDataGroup& a, const SystemDataGroup& b);
// groupedBySubCategory, groups, then stably sorted with largerGroupFirst
// (equal sizes in subcategory order).
QList<SystemDataGroup> orderedGroups(const QList<SystemDataItem>& items);

// The items whose id is not in `removed`, in order, with `freeBytes`.
SystemDataResult excludingRemoved(const QSet<QUuid>& removed, qint64 freeBytes,
                                  const QList<SystemDataItem>& items);

// Bytes available on the disk the application cleans (DiskMonitor::readVolumeStats); 0 when unknown.
qint64 availableCapacity();

// The items that do not lie strictly inside the folder of another kept item,
// ordered by path length (shortest first, stable). A plain, case-sensitive
// text prefix test: /a/b lies inside /a, /ab does not; equal paths are kept.
QList<SystemDataItem> removingNestedItems(const QList<SystemDataItem>& items);

// A display name for a folder named like a bundle identifier: one known
// vendor prefix dropped ("com.apple.Safari" -> "Safari"), then a leading
// "com.", then the first character upper-cased.
QString readableName(const QString& name);

} // namespace SystemData
