/*
 * Holds the per-subcategory table of names, symbols, chart colours and default safety, and the
 * pure list helpers over findings. rowOf indexes kRows by the enum's numeric value, so the rows
 * must stay in the order of SystemDataSubCategory. Sums go through addSizes and saturate, grouping
 * orders findings largest first, and removingNestedItems and readableName work on path and name
 * text alone.
 */
#include "tools/systemdata/SystemDataModel.h"

#include "core/DiskMonitor.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Cat = SystemDataSubCategory;

struct CategoryRow {
    Cat category;
    const char* name;
    const char* symbol;
    // The colour is a function, called at each lookup, rather than a stored value.
    QColor (*color)();
    ItemSafety safety;
};

// clang-format off
const CategoryRow kRows[] = {
    {Cat::applicationSupport, "Application Support", "app.badge.fill", Palette::chart3, ItemSafety::review},
    {Cat::containers, "Containers", "shippingbox.fill", Palette::chart7, ItemSafety::review},
    {Cat::groupContainers, "Group Containers", "square.stack.3d.up.fill", Palette::chart2, ItemSafety::review},
    {Cat::developerTools, "Developer Tools", "wrench.and.screwdriver.fill", Palette::chart1, ItemSafety::safe},
    {Cat::packageManagerCaches, "Package Manager Caches", "shippingbox.and.arrow.backward.fill", Palette::chart4, ItemSafety::safe},
    {Cat::timeMachineSnapshots, "Time Machine Snapshots", "clock.arrow.2.circlepath", Palette::chart8, ItemSafety::review},
    {Cat::systemTemp, "System Temp Files", "doc.badge.clock.fill", Palette::chart9, ItemSafety::safe},
    {Cat::vmSwap, "VM & Swap", "memorychip.fill", Palette::chart10, ItemSafety::protected_},
    {Cat::systemDatabases, "System Databases", "cylinder.fill", Palette::chart10, ItemSafety::protected_},
    {Cat::mailStorage, "Mail Storage", "envelope.fill", Palette::chart5, ItemSafety::review},
    {Cat::homebrewCache, "Homebrew", "mug.fill", Palette::chart9, ItemSafety::safe},
    {Cat::firmware, "Firmware Files", "cpu.fill", Palette::chart9, ItemSafety::review},
    {Cat::spotlightIndex, "Spotlight Index", "magnifyingglass", Palette::chart10, ItemSafety::protected_},
    {Cat::diagnostics, "Diagnostic Reports", "stethoscope", Palette::chart9, ItemSafety::safe},
    {Cat::savedState, "Saved App State", "bookmark.fill", Palette::chart9, ItemSafety::safe},
    {Cat::cookiesStorage, "Cookies & Web Storage", "globe", Palette::chart9, ItemSafety::review},
    {Cat::caches, "App Caches", "archivebox.fill", Palette::chart6, ItemSafety::safe},
    {Cat::systemLibrary, "System Library Data", "building.columns.fill", Palette::chart10, ItemSafety::protected_},
    {Cat::logs, "Logs", "doc.text.fill", Palette::chart9, ItemSafety::safe},
    {Cat::preferences, "Preferences & Config", "gearshape.fill", Palette::chart10, ItemSafety::protected_},
    {Cat::icloudData, "iCloud & Mobile Docs", "icloud.fill", Palette::chart10, ItemSafety::protected_},
    {Cat::otherLibrary, "Other Library Data", "folder.fill", Palette::chart9, ItemSafety::review},
};
// clang-format on

const CategoryRow& rowOf(Cat category)
{
    const auto i = size_t(category);
    // An out-of-range value falls back to the last row, Other Library Data.
    return i < std::size(kRows) ? kRows[i] : kRows[std::size(kRows) - 1];
}

// The path text without a closing "/" (the root stays "/").
QString pathText(const QString& path)
{
    QString text = path;
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

namespace SystemDataCategories {

const QList<SystemDataSubCategory>& all()
{
    // Built once, on first use, in table order.
    static const QList<SystemDataSubCategory> list = [] {
        QList<SystemDataSubCategory> out;
        for (const CategoryRow& row : kRows)
            out << row.category;
        return out;
    }();
    return list;
}

QString displayName(SystemDataSubCategory category) { return QString::fromUtf8(rowOf(category).name); }

std::optional<SystemDataSubCategory> fromDisplayName(const QString& name)
{
    for (const CategoryRow& row : kRows) {
        // Exact comparison, case included; a name that matches no row gives none.
        if (name == QLatin1String(row.name))
            return row.category;
    }
    return std::nullopt;
}

QString symbolName(SystemDataSubCategory category) { return QString::fromUtf8(rowOf(category).symbol); }
// The display name is passed through PlatformWords, so title and explanation depend on it.
QString title(SystemDataSubCategory category) { return PlatformWords::systemDataGroupTitle(displayName(category)); }
QString explanation(SystemDataSubCategory category) { return PlatformWords::systemDataExplanation(displayName(category)); }
QColor color(SystemDataSubCategory category) { return rowOf(category).color(); }
ItemSafety defaultSafety(SystemDataSubCategory category) { return rowOf(category).safety; }

} // namespace SystemDataCategories

ItemSafety SystemDataItem::effectiveSafety() const
{
    // Once an override is set, the category default no longer applies.
    return safetyOverride.value_or(SystemDataCategories::defaultSafety(subCategory));
}

namespace SystemData {

qint64 addSizes(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow is only possible when both operands share a sign, so the sign of b chooses the
    // limit: max + 1 gives max.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 totalSize(const QList<SystemDataItem>& items)
{
    qint64 sum = 0;
    for (const SystemDataItem& item : items)
        sum = addSizes(sum, item.size);
    return sum;
}

qint64 removableSize(const QList<SystemDataItem>& items)
{
    qint64 sum = 0;
    for (const SystemDataItem& item : items) {
        if (item.isRemovable())
            sum = addSizes(sum, item.size);
    }
    return sum;
}

QString formattedTotal(const QList<SystemDataItem>& items) { return Texts::byteCount(totalSize(items)); }
QString removableSizeText(const QList<SystemDataItem>& items) { return Texts::byteCount(removableSize(items)); }

SystemDataGrouping groupedBySubCategory(const QList<SystemDataItem>& items)
{
    SystemDataGrouping grouping;
    for (const SystemDataItem& item : items)
        grouping[item.subCategory].append(item);
    return grouping;
}

SystemDataGroup group(SystemDataSubCategory category, const QList<SystemDataItem>& items)
{
    // A copy of the items is sorted; the caller's list keeps its order.
    SystemDataGroup g{category, totalSize(items), items};
    std::stable_sort(g.items.begin(), g.items.end(),
                     [](const SystemDataItem& a, const SystemDataItem& b) { return a.size > b.size; });
    return g;
}

QList<SystemDataGroup> groups(const SystemDataGrouping& grouping)
{
    QList<SystemDataGroup> out;
    // The map iterates in enum order, so the groups come out in subcategory order.
    for (const auto& [category, items] : grouping)
        out << group(category, items);
    return out;
}

bool largerGroupFirst(const SystemDataGroup& a, const SystemDataGroup& b) { return a.size > b.size; }

QList<SystemDataGroup> orderedGroups(const QList<SystemDataItem>& items)
{
    // The order is found on (size, position) keys, then each finding is
    // copied once into a list of its final size: a result holds 100,000.
    struct Key {
        qint64 size;
        qsizetype at;
    };
    // A map keyed by the enum, so the groups start in subcategory order before the final sort.
    std::map<SystemDataSubCategory, std::vector<Key>> members;
    for (qsizetype i = 0; i < items.size(); ++i)
        members[items[i].subCategory].push_back({items[i].size, i});
    QList<SystemDataGroup> out;
    out.reserve(qsizetype(members.size()));
    for (auto& [category, keys] : members) {
        SystemDataGroup g{category, 0, {}};
        for (const Key& key : keys)
            g.size = addSizes(g.size, key.size);
        // Largest first, equal sizes in input order.
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.size != b.size ? a.size > b.size : a.at < b.at; });
        g.items.reserve(qsizetype(keys.size()));
        for (const Key& key : keys)
            g.items.append(items[key.at]);
        out.append(std::move(g));
    }
    // Stable, so groups of equal size stay in subcategory order.
    std::stable_sort(out.begin(), out.end(), largerGroupFirst);
    return out;
}

SystemDataResult excludingRemoved(const QSet<QUuid>& removed, qint64 freeBytes, const QList<SystemDataItem>& items)
{
    SystemDataResult result{{}, freeBytes};
    result.items.reserve(items.size());
    for (const SystemDataItem& item : items) {
        // Items are matched by id, so a removal marked on one finding never touches another
        // finding with the same path.
        if (!removed.contains(item.id))
            result.items << item;
    }
    return result;
}

// A negative reading, meaning unknown, becomes 0.
qint64 availableCapacity() { return std::max<qint64>(0, DiskMonitor::readVolumeStats().freeBytes); }

QList<SystemDataItem> removingNestedItems(const QList<SystemDataItem>& items)
{
    QList<SystemDataItem> sorted = items;
    // Shorter paths come first, so a possible parent is always seen before anything inside it.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SystemDataItem& a, const SystemDataItem& b) {
        return pathText(a.path).size() < pathText(b.path).size();
    });
    QList<SystemDataItem> kept;
    QStringList keptFolders; // each kept path with a closing "/"
    for (const SystemDataItem& item : sorted) {
        const QString text = pathText(item.path);
        const bool inside = std::any_of(keptFolders.cbegin(), keptFolders.cend(),
                                        [&](const QString& folder) { return text.startsWith(folder); });
        if (inside)
            continue;
        kept << item;
        keptFolders << (text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/'));
    }
    return kept;
}

QString readableName(const QString& name)
{
    static const char* const kVendorPrefixes[] = {"com.apple.", "com.google.", "com.microsoft.", "com.docker.",
                                                  "org.mozilla.", "com.brave.", "group."};
    QString rest = name;
    for (const char* prefix : kVendorPrefixes) {
        if (rest.startsWith(QLatin1String(prefix))) {
            rest.remove(0, qsizetype(qstrlen(prefix)));
            // Only the first matching prefix is removed.
            break;
        }
    }
    // A further "com." goes too: "group.com.foo" becomes "com.foo", then "foo", and finally "Foo".
    if (rest.startsWith(QLatin1String("com.")))
        rest.remove(0, 4);
    if (rest.isEmpty())
        return rest;
    // Upper-case the first character (a surrogate pair counts as one).
    const qsizetype first = rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1;
    // A surrogate pair is upper-cased as a whole so the character is not split.
    return rest.left(first).toUpper() + rest.mid(first);
}

} // namespace SystemData
