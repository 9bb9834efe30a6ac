/*
 * Backs a two-level list whose groups are categories and whose detail rows are findings, through
 * TwoLevelModel signals. setItems rebuilds the groups, the total, the name index and the per-group
 * Sums. removeItems compacts only the affected groups in place, then drops empty groups, reorders
 * the rest and refreshes every group. The selection is a set of ids in m_selected whose counts and
 * bytes are mirrored in each group's Sums, so every change to m_selected must also adjust those
 * Sums. Open groups are remembered by display name in m_expanded, and m_compaction lets
 * detailCount and itemAt show views a consistent list while a group's rows are removed.
 */
#include "tools/systemdata/SystemDataRows.h"

#include "platform/FileFacts.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "tools/systemdata/SystemDataRules.h"
#include "ui/components/PaneKit.h"

// More runs of removed findings in an open group than this are taken out by
// replacing the group's rows.
constexpr qsizetype kMostRowRemovals = 256;

SystemDataRows::SystemDataRows(QObject* parent) : TwoLevelModel(parent) {}

void SystemDataRows::setItems(const QList<SystemDataItem>& items, Opening opening)
{
    // m_groups, m_total, m_index and m_sums are replaced inside one reset bracket, and recount
    // runs after reindex.
    beginResetGroups();
    m_groups = SystemData::orderedGroups(items);
    m_total = SystemData::totalSize(items);
    reindex();
    // Counts selection against the existing m_selected, so ids that are still present stay
    // selected across a setItems call.
    recount();
    endResetGroups();
    bool openChanged = false;
    // Largest replaces the whole remembered set with the first group's name alone.
    if (opening == Opening::Largest && !m_groups.isEmpty()) {
        const QSet<QString> largest{SystemDataCategories::displayName(m_groups.first().category)};
        openChanged = largest != m_expanded;
        m_expanded = largest;
    }
    // Opening is applied by name after the reset, so groups whose names were remembered open
    // again.
    for (int g = 0; g < int(m_groups.size()); ++g) {
        if (m_expanded.contains(SystemDataCategories::displayName(m_groups[g].category)))
            setExpanded(g, true);
    }
    if (openChanged)
        emit expandedChanged();
    emit selectionChanged();
}

void SystemDataRows::removeItems(const QList<SystemDataItem>& removed)
{
    QSet<QUuid> ids;
    ids.reserve(removed.size());
    // A group is compacted only when some removed item's subCategory equals its category.
    QSet<SystemDataSubCategory> touched;
    for (const SystemDataItem& item : removed) {
        ids.insert(item.id);
        touched.insert(item.subCategory);
    }
    for (int g = 0; g < int(m_groups.size()); ++g) {
        if (touched.contains(m_groups[g].category))
            compact(g, ids);
    }
    // Ids of findings no longer listed leave the selection too.
    for (const QUuid& id : std::as_const(ids))
        m_selected.remove(id);
    // The lowest dropped index. Groups at or after it may have moved up.
    const int shifted = dropEmptyGroups();
    reorder();
    reindex();
    // The total is rebuilt from the remaining group sizes with addSizes.
    m_total = 0;
    for (const SystemDataGroup& group : std::as_const(m_groups))
        m_total = SystemData::addSizes(m_total, group.size);
    for (int g = 0; g < int(m_groups.size()); ++g) {
        // compact adjusts the review and shownOnly counts but not the tag, so every group's tag is
        // recomputed here.
        retag(m_sums[size_t(g)], m_groups[g].items.size());
        // Every group's share changed with the total; the details of a group
        // that moved up past a dropped one have a new group index.
        groupChanged(g, g >= shifted);
    }
    emit selectionChanged();
}

// Removes the findings whose ids are in ids from one group, keeping order. It moves kept items
// down in runs and updates Sums and the group size as it goes.
void SystemDataRows::compact(int group, const QSet<QUuid>& ids)
{
    SystemDataGroup& g = m_groups[group];
    QList<SystemDataItem>& items = g.items;
    const qsizetype n = items.size();
    // Marks each item to be removed and counts runs, meaning maximal stretches of removed items.
    // For example, the flags 0 1 1 0 1 give two runs.
    std::vector<char> gone(static_cast<size_t>(n));
    qsizetype runs = 0;
    for (qsizetype i = 0; i < n; ++i) {
        gone[size_t(i)] = ids.contains(items[i].id);
        runs += gone[size_t(i)] && (i == 0 || !gone[size_t(i - 1)]);
    }
    if (runs == 0)
        return;
    // A list view's cost for each row removal grows with the removals it
    // has taken in the same turn; past a few hundred runs the group's rows
    // are replaced in two changes instead.
    const bool shown = isExpanded(group);
    // Row signals are sent only for an open group. A closed group is compacted without any view
    // signals.
    const bool replace = shown && runs > kMostRowRemovals;
    const bool perRun = shown && !replace;
    if (replace) {
        // All n rows leave in one change. With kept 0 and gap n, detailCount reports 0 once the
        // removal ends.
        beginRemoveDetails(group, 0, int(n) - 1);
        m_compaction = {group, 0, n};
        endRemoveDetails();
    }
    Sums& sums = m_sums[size_t(group)];
    qsizetype kept = 0;
    qsizetype read = 0; // always kept + the findings taken out so far
    qint64 size = 0;
    // Each pass moves a stretch of kept items down to index kept, then walks the stretch of
    // removed items that follows.
    while (read < n) {
        qsizetype end = read;
        // Only kept items add to size, which becomes the group's new size.
        for (; end < n && !gone[size_t(end)]; ++end)
            size = SystemData::addSizes(size, items[end].size);
        // Nothing needs moving until the first removed item has opened a gap.
        if (read > kept)
            std::move(items.begin() + read, items.begin() + end, items.begin() + kept);
        kept += end - read;
        read = end;
        // Removed items lower the counts. Protected items were never selectable, so only review
        // and shownOnly change for them.
        for (; end < n && gone[size_t(end)]; ++end) {
            const SystemDataItem& item = items[end];
            const ItemSafety safety = item.effectiveSafety();
            sums.review -= safety == ItemSafety::review;
            sums.shownOnly -= safety == ItemSafety::protected_;
            if (safety == ItemSafety::protected_)
                continue;
            --sums.selectable;
            if (m_selected.remove(item.id)) {
                --sums.selected;
                sums.selectedBytes -= item.size;
            }
        }
        // No removed items follow this kept stretch, so the walk has reached the end.
        if (end == read)
            break;
        // Before the begin call the gap is read-kept, so view row kept still maps to the first
        // removed item. After it the gap is end-kept, so that row maps to the next unprocessed
        // item. For example, with flags 0 1 1 0 1 the first run removes rows 1 to 2 and the gap
        // goes from 0 to 2.
        if (perRun) {
            m_compaction = {group, kept, read - kept};
            beginRemoveDetails(group, int(kept), int(kept + (end - read)) - 1);
            m_compaction.gap = end - kept;
        }
        read = end;
        if (perRun)
            endRemoveDetails();
    }
    // Drops the tail of moved-from entries left past the kept items.
    items.erase(items.begin() + kept, items.end());
    g.size = size;
    // The kept rows are inserted again. While the begin call runs, the gap equal to kept makes the
    // count read 0.
    if (replace && kept > 0) {
        m_compaction = {group, 0, kept};
        beginInsertDetails(group, 0, int(kept) - 1);
        m_compaction = {};
        endInsertDetails();
    }
    // Cleared so that detailCount and itemAt read the items directly again.
    m_compaction = {};
}

// Walks backwards so that removeAt never shifts an index still to be visited. m_sums is erased at
// the same index to stay parallel with m_groups. For example, groups with 3, 0, 2 and 0 items lose
// indexes 3 and then 1, and the method returns 1.
int SystemDataRows::dropEmptyGroups()
{
    int first = int(m_groups.size());
    for (int g = int(m_groups.size()) - 1; g >= 0; --g) {
        if (!m_groups[g].items.isEmpty())
            continue;
        beginRemoveGroups(g, g);
        m_groups.removeAt(g);
        m_sums.erase(m_sums.begin() + g);
        endRemoveGroups();
        first = g;
    }
    return first;
}

// A selection sort that sends one move signal per displaced group. Ties in size fall back to
// category order, which keeps the result fixed.
void SystemDataRows::reorder()
{
    const auto before = [](const SystemDataGroup& a, const SystemDataGroup& b) {
        return SystemData::largerGroupFirst(a, b) || (a.size == b.size && a.category < b.category);
    };
    for (int at = 0; at < int(m_groups.size()); ++at) {
        int next = at;
        for (int g = at + 1; g < int(m_groups.size()); ++g) {
            if (before(m_groups[g], m_groups[next]))
                next = g;
        }
        if (next == at)
            continue;
        beginMoveGroup(next, at);
        m_groups.move(next, at);
        // Matches QList::move: the entry at next goes to at and the entries from at to next-1
        // shift up by one.
        std::rotate(m_sums.begin() + at, m_sums.begin() + next, m_sums.begin() + next + 1);
        endMoveGroup();
    }
}

// Maps each display name to its group index. It must run again after any change to group order.
void SystemDataRows::reindex()
{
    m_index.clear();
    for (int g = 0; g < int(m_groups.size()); ++g)
        m_index.insert(SystemDataCategories::displayName(m_groups[g].category), g);
}

// Rebuilds every group's Sums from scratch out of the items and m_selected.
void SystemDataRows::recount()
{
    m_sums.assign(size_t(m_groups.size()), {});
    for (int g = 0; g < int(m_groups.size()); ++g) {
        Sums& sums = m_sums[size_t(g)];
        for (const SystemDataItem& item : std::as_const(m_groups[g].items)) {
            const ItemSafety safety = item.effectiveSafety();
            sums.review += safety == ItemSafety::review;
            sums.shownOnly += safety == ItemSafety::protected_;
            if (safety == ItemSafety::protected_)
                continue;
            ++sums.selectable;
            if (m_selected.contains(item.id)) {
                ++sums.selected;
                sums.selectedBytes += item.size;
            }
        }
        retag(sums, m_groups[g].items.size());
    }
}

void SystemDataRows::retag(Sums& sums, qsizetype count) const
{
    sums.tag = int(SystemDataRules::groupTag(count, sums.review, sums.shownOnly));
}

// While a group is being compacted, the count leaves out the gap.
int SystemDataRows::detailCount(int group) const
{
    const qsizetype gap = group == m_compaction.group ? m_compaction.gap : 0;
    return int(m_groups[group].items.size() - gap);
}

// Detail rows from kept onward skip past the gap, to items that have not yet been moved down.
const SystemDataItem& SystemDataRows::itemAt(int group, int detail) const
{
    if (group == m_compaction.group && detail >= m_compaction.kept)
        return m_groups[group].items[detail + m_compaction.gap];
    return m_groups[group].items[detail];
}

// Gives -1 for a name that no group has.
int SystemDataRows::groupIndex(const QString& name) const { return m_index.value(name, -1); }

void SystemDataRows::toggleOpen(int group)
{
    if (!validGroup(group))
        return;
    const QString name = SystemDataCategories::displayName(m_groups[group].category);
    const bool open = !m_expanded.contains(name);
    if (open)
        m_expanded.insert(name);
    else
        m_expanded.remove(name);
    setExpanded(group, open);
    emit expandedChanged();
}

// The name is remembered even if no group currently has it, so a later setItems opens that group.
void SystemDataRows::open(const QString& name)
{
    if (m_expanded.contains(name))
        return;
    m_expanded.insert(name);
    setExpanded(groupIndex(name), true);
    emit expandedChanged();
}

void SystemDataRows::setExpandedNames(const QSet<QString>& names)
{
    if (names == m_expanded)
        return;
    m_expanded = names;
    for (int g = 0; g < int(m_groups.size()); ++g)
        setExpanded(g, m_expanded.contains(SystemDataCategories::displayName(m_groups[g].category)));
    emit expandedChanged();
}

// Only the previously highlighted group and the newly highlighted one are refreshed.
void SystemDataRows::setHighlighted(const QString& name)
{
    if (name == m_highlighted)
        return;
    const int before = groupIndex(m_highlighted);
    m_highlighted = name;
    if (before >= 0)
        groupChanged(before, false, {HighlightedRole});
    if (const int now = groupIndex(name); now >= 0)
        groupChanged(now, false, {HighlightedRole});
    emit highlightedChanged();
}

int SystemDataRows::selectionState(int group) const
{
    if (!validGroup(group))
        return SelectionState::None;
    const Sums& sums = m_sums[size_t(group)];
    return PaneKit::selectionState(sums.selected, sums.selectable);
}

// Selects every removable finding unless all are already selected, in which case it clears them.
// The group's Sums selection fields are reset and rebuilt.
void SystemDataRows::toggleGroup(int group)
{
    if (!validGroup(group) || m_sums[size_t(group)].selectable == 0)
        return;
    const bool select = selectionState(group) != SelectionState::All;
    Sums& sums = m_sums[size_t(group)];
    sums.selected = 0;
    sums.selectedBytes = 0;
    for (const SystemDataItem& item : std::as_const(m_groups[group].items)) {
        if (!item.isRemovable())
            continue;
        if (select) {
            m_selected.insert(item.id);
            ++sums.selected;
            sums.selectedBytes += item.size;
        } else {
            m_selected.remove(item.id);
        }
    }
    groupChanged(group, isExpanded(group), {SelectionRole, SelectedRole});
    emit selectionChanged();
}

// Indexes items directly, not through itemAt, so it assumes no compaction is in progress.
void SystemDataRows::toggleItem(int group, int detail)
{
    if (!validGroup(group) || detail < 0 || detail >= int(m_groups[group].items.size()))
        return;
    const SystemDataItem& item = m_groups[group].items[detail];
    if (!item.isRemovable())
        return;
    Sums& sums = m_sums[size_t(group)];
    if (m_selected.remove(item.id)) {
        --sums.selected;
        sums.selectedBytes -= item.size;
    } else {
        m_selected.insert(item.id);
        ++sums.selected;
        sums.selectedBytes += item.size;
    }
    detailChanged(group, detail, {SelectedRole});
    groupChanged(group, false, {SelectionRole});
    emit selectionChanged();
}

// Only groups that had a selection are reset and refreshed.
void SystemDataRows::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    for (int g = 0; g < int(m_groups.size()); ++g) {
        if (m_sums[size_t(g)].selected == 0)
            continue;
        m_sums[size_t(g)].selected = 0;
        m_sums[size_t(g)].selectedBytes = 0;
        groupChanged(g, isExpanded(g), {SelectionRole, SelectedRole});
    }
    emit selectionChanged();
}

// Sums the per-group counts instead of reading m_selected.
qint64 SystemDataRows::selectedCount() const
{
    qint64 count = 0;
    for (const Sums& sums : m_sums)
        count += sums.selected;
    return count;
}

qint64 SystemDataRows::selectedBytes() const
{
    qint64 bytes = 0;
    for (const Sums& sums : m_sums)
        bytes += sums.selectedBytes;
    return bytes;
}

// Keeps the order of the given list and returns only removable items whose ids are selected.
QList<SystemDataItem> SystemDataRows::selectedItems(const QList<SystemDataItem>& items) const
{
    QList<SystemDataItem> chosen;
    for (const SystemDataItem& item : items) {
        if (item.isRemovable() && m_selected.contains(item.id))
            chosen.append(item);
    }
    return chosen;
}

QVariant SystemDataRows::groupData(int group, int role) const
{
    const SystemDataGroup& g = m_groups[group];
    const SystemDataSubCategory category = g.category;
    switch (role) {
    case NameRole:
        return SystemDataCategories::displayName(category);
    case TitleRole:
        return SystemDataCategories::title(category);
    case SymbolRole:
        return SystemDataCategories::symbolName(category);
    case SymbolColorRole:
        return SystemDataCategories::color(category);
    case CountTextRole:
        return SystemDataRules::itemCount(g.items.size());
    case ExplanationRole:
        return SystemDataCategories::explanation(category);
    case TagTextRole:
    case TagColorRole: {
        const auto tag = SystemDataRules::Tag(m_sums[size_t(group)].tag);
        return role == TagTextRole ? QVariant(SystemDataRules::tagText(tag)) : QVariant(SystemDataRules::tagColor(tag));
    }
    case ShareTextRole:
        // The max with 1 avoids a division by zero when the total is 0. For example, a group of
        // 250 bytes out of 1000 gives a share of 0.25.
        return SystemDataRules::sharePercent(double(g.size) / double(std::max<qint64>(m_total, 1)));
    case BytesRole:
        return g.size;
    case SelectionRole:
        return selectionState(group);
    case HasBoxRole:
        return m_sums[size_t(group)].selectable > 0;
    case BoxHelpRole:
        return SystemDataRules::groupBoxHelp(SystemDataCategories::title(category));
    case HighlightedRole:
        // False whenever no name is highlighted.
        return !m_highlighted.isEmpty() && m_highlighted == SystemDataCategories::displayName(category);
    default:
        return {};
    }
}

QVariant SystemDataRows::detailData(int group, int detail, int role) const
{
    const SystemDataItem& item = itemAt(group, detail);
    switch (role) {
    case NameRole:
        return PlatformWords::systemDataFindingName(item.name);
    case BytesRole:
        return item.size;
    case HasBoxRole:
        return item.isRemovable();
    case SelectedRole:
        return item.isRemovable() && m_selected.contains(item.id);
    case PathRole:
        return item.path;
    case DisplayPathRole:
        return Texts::tildePath(item.path);
    case ExistsRole:
        // True only for findings marked as files that still exist on disk.
        return item.isFile && FileFacts::exists(item.path);
    default:
        return {};
    }
}

// The role names views use to read groupData and detailData.
QHash<int, QByteArray> SystemDataRows::customRoleNames() const
{
    return {
        {NameRole, "name"},
        {SymbolRole, "symbol"},
        {SymbolColorRole, "symbolColor"},
        {CountTextRole, "countText"},
        {ExplanationRole, "explanation"},
        {TagTextRole, "tagText"},
        {TagColorRole, "tagColor"},
        {ShareTextRole, "shareText"},
        {BytesRole, "bytes"},
        {SelectionRole, "selection"},
        {HasBoxRole, "hasBox"},
        {BoxHelpRole, "boxHelp"},
        {HighlightedRole, "highlighted"},
        {SelectedRole, "selected"},
        {PathRole, "path"},
        {DisplayPathRole, "displayPath"},
        {ExistsRole, "exists"},
        {TitleRole, "title"},
    };
}
