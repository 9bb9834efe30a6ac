/*
 * Builds the two-level review table from the results model and AppState. Each results row becomes
 * an Entry in m_groups at the same index, holding a copy of the category, its total size, its
 * show-all flag and its number of detail rows. setAppState connects the results model's reset,
 * insert, remove, move and change signals to methods that keep m_groups in step row for row. It
 * connects AppState's expansion, selection and note signals to the follow methods, which open,
 * close or refresh rows. Role data is read only when asked for, from the Entry, the results model
 * or AppState. Actions go through AppState, and their effect comes back through its signals.
 */
#include "tools/smartscan/ReviewTableModel.h"

#include "core/AppState.h"
#include "core/ScanResultsModel.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"

#include <QVariantMap>

#include <algorithm>
#include <numeric>

ReviewTableModel::ReviewTableModel(QObject* parent) : TwoLevelModel(parent) {}

void ReviewTableModel::setAppState(AppState* state)
{
    // Setting the same state again does nothing, so no connection is made twice.
    if (m_state == state)
        return;
    // Both old sources are cut loose before the new ones are connected; without this a replaced
    // AppState would still drive this model.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    if (m_results)
        disconnect(m_results, nullptr, this, nullptr);
    m_state = state;
    // The results model is taken from the state; a null state leaves both pointers null, and the
    // reset at the end empties the table.
    m_results = state ? state->results() : nullptr;
    if (m_results) {
        ScanResultsModel* r = m_results;
        connect(r, &QAbstractItemModel::modelReset, this, &ReviewTableModel::resetFromResults);
        connect(r, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { insertFromResults(first, last); });
        connect(r, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { removeGroups(first, last); });
        connect(r, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int start, int end, const QModelIndex&, int row) {
                    moveFromResults(start, end, row);
                });
        connect(r, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    using R = ScanResultsModel::Role;
                    // An empty role list counts as a full change. A change that only touches
                    // selection, expansion or selectability leaves the items as they are, so no
                    // rebuild is needed. For example, roles {SelectionStateRole} give false, and
                    // only the category row's box and selectable roles are refreshed.
                    const bool contentChanged = roles.isEmpty() || std::any_of(roles.begin(), roles.end(), [](int role) {
                        return role != R::SelectedCountRole && role != R::SelectionStateRole && role != R::ExpandedRole
                               && role != R::SelectableRole;
                    });
                    // Each changed row is handled on its own; refreshGroup returns early when the
                    // copied category still equals the results' one.
                    for (int row = from.row(); row <= to.row(); ++row) {
                        if (contentChanged)
                            refreshGroup(row);
                        else if (roles.contains(R::SelectionStateRole) || roles.contains(R::SelectableRole))
                            groupChanged(row, false, {SelectionStateRole, SelectableRole});
                    }
                });
        // Item selection has no per-row signal, so every shown item row is refreshed.
        connect(r, &ScanResultsModel::selectionChanged, this, &ReviewTableModel::followSelection);
    }
    if (m_state) {
        connect(m_state, &AppState::expandedCategoriesChanged, this,
                [this] { followExpansion(0, groupCount() - 1); });
        connect(m_state, &AppState::itemNotesChanged, this, &ReviewTableModel::followNotes);
        // When the AppState is destroyed, the model drops both sources and empties itself.
        connect(m_state, &QObject::destroyed, this, [this] { setAppState(nullptr); });
    }
    // The table is rebuilt from the new results in every case, and a null state gives an empty
    // table.
    resetFromResults();
    emit appStateChanged();
}

QVariantList ReviewTableModel::columns()
{
    // Each column is a map of title, width and alignment; CATEGORY passes an invalid QVariant as
    // its width, so it has no fixed width.
    auto column = [](const QString& title, QVariant width, Qt::Alignment alignment) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("width"), width},
                           {QStringLiteral("alignment"), int(alignment)}};
    };
    return {column({}, 16, Qt::AlignLeft), column(QStringLiteral("CATEGORY"), {}, Qt::AlignLeft),
            column(QStringLiteral("SAFETY"), 84, Qt::AlignLeft), column(QStringLiteral("ITEMS"), 56, Qt::AlignRight),
            column(QStringLiteral("SIZE"), 80, Qt::AlignRight)};
}

// --- rules -------------------------------------------------------------------------

std::vector<int> ReviewTableModel::largestFirst(const QList<JunkItem>& items)
{
    // Positions are sorted, not items, so the category keeps its own order and itemAt reaches an
    // item through this list.
    std::vector<int> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so equal sizes keep their order: sizes 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&items](int a, int b) { return items.at(a).size > items.at(b).size; });
    return order;
}

int ReviewTableModel::visibleItemCount(int itemCount, bool showAll)
{
    // A negative count is taken as zero. With showAll false, 12 items give 8 and 5 items give 5.
    itemCount = std::max(0, itemCount);
    return showAll ? itemCount : std::min(itemCount, kItemLimit);
}

QString ReviewTableModel::showMoreTitle(int hidden) { return QStringLiteral("Show %1 more").arg(hidden); }

QString ReviewTableModel::dateText(const std::optional<QDateTime>& date)
{
    // Without a date the column is an empty string.
    return date ? Texts::mediumDate(*date) : QString();
}

QString ReviewTableModel::itemSymbol(bool hasReason)
{
    return hasReason ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("folder");
}

QColor ReviewTableModel::itemSymbolColor(bool hasReason)
{
    return hasReason ? Palette::warning() : Palette::textTertiary();
}

// --- actions -------------------------------------------------------------------------

void ReviewTableModel::toggleCategorySelection(int group)
{
    // An out-of-range group or no state makes the press do nothing.
    if (!m_state || group < 0 || group >= groupCount())
        return;
    // The wish comes from the results model's current state: all selected asks to deselect, while
    // none or some asks to select.
    m_state->toggleCategory(m_groups[size_t(group)].category, selectsOnPress(selectionOf(group)));
}

void ReviewTableModel::toggleCategoryExpanded(int group)
{
    if (m_state && group >= 0 && group < groupCount())
        m_state->toggleExpanded(m_groups[size_t(group)].category.type);
}

void ReviewTableModel::toggleItemSelection(int group, int detail)
{
    if (!m_state)
        return;
    // itemAt gives null for the show-more row or a bad index, so a press there changes nothing.
    if (const JunkItem* item = itemAt(group, detail))
        m_state->toggleItem(*item);
}

void ReviewTableModel::showAllItems(int group)
{
    if (group < 0 || group >= groupCount())
        return;
    Entry& e = m_groups[size_t(group)];
    const int total = int(e.category.items.size());
    // There is no show-more row when all items already show or when the category has at most eight
    // items.
    if (e.showAll || hiddenItemCount(total, false) == 0)
        return;
    // The show-more row goes, then the rest of the items come after the first eight.
    beginRemoveDetails(group, kItemLimit, kItemLimit);
    // detailRows is set between each begin and end, so the count matches every step: 20 items go
    // from 9 rows to 8, then to 20.
    e.detailRows = kItemLimit;
    endRemoveDetails();
    // With 20 items this inserts rows 8 to 19, twelve rows.
    beginInsertDetails(group, kItemLimit, total - 1);
    e.showAll = true;
    e.detailRows = detailRowsOf(e);
    endInsertDetails();
}

int ReviewTableModel::visibleItemRows(int group) const
{
    if (group < 0 || group >= groupCount())
        return 0;
    const Entry& e = m_groups[size_t(group)];
    // Counts item rows only, never the show-more row.
    return visibleItemCount(int(e.category.items.size()), e.showAll);
}

// --- rows --------------------------------------------------------------------------------

int ReviewTableModel::detailRowsOf(const Entry& e)
{
    const int total = int(e.category.items.size());
    // 12 items without showAll give 8 + 1 = 9 rows; with showAll they give 12 + 0; 3 items give 3.
    return visibleItemCount(total, e.showAll) + (hiddenItemCount(total, e.showAll) > 0 ? 1 : 0);
}

int ReviewTableModel::detailCount(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[size_t(group)].detailRows : 0;
}

SelectionState::State ReviewTableModel::selectionOf(int group) const
{
    // The results model is read at the same row number, since m_groups mirrors its rows.
    if (!m_results || group < 0 || group >= m_results->rowCount())
        return SelectionState::None;
    const int state = m_results->data(m_results->index(group), ScanResultsModel::SelectionStateRole).toInt();
    // A role value outside None to All is clamped into that range.
    return SelectionState::State(std::clamp(state, int(SelectionState::None), int(SelectionState::All)));
}

const JunkItem* ReviewTableModel::itemAt(int group, int detail) const
{
    if (group < 0 || group >= groupCount())
        return nullptr;
    const Entry& e = m_groups[size_t(group)];
    if (detail < 0 || detail >= visibleItemCount(int(e.category.items.size()), e.showAll))
        return nullptr;
    // The order is built when first needed and rebuilt whenever its size no longer matches the
    // items. makeEntry leaves it empty, and it is mutable so this const method can fill it.
    if (e.order.size() != size_t(e.category.items.size()))
        e.order = largestFirst(e.category.items);
    // order maps a shown row to the item's place in the category; detail 0 is the largest item.
    return &e.category.items.at(e.order[size_t(detail)]);
}

QVariant ReviewTableModel::groupData(int group, int role) const
{
    const Entry& e = m_groups[size_t(group)];
    const CleanCategory& c = e.category;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return Category::title(c.type);
    case RowKindRole:
        return CategoryRow;
    case CategoryIdRole:
        return c.id.toString(QUuid::WithoutBraces);
    case TypeRole:
        return int(c.type);
    case SubtitleRole:
        return Category::subtitle(c.type);
    case SafetyRole:
        return int(Category::safety(c.type));
    case ItemCountRole:
        return int(c.items.size());
    case TotalSizeRole:
        return e.totalSize;
    case SelectionStateRole:
        return int(selectionOf(group));
    case SelectableRole:
        // With no results model, or a row past its end, the category reads as not selectable.
        return m_results && group < m_results->rowCount()
               && m_results->data(m_results->index(group), ScanResultsModel::SelectableRole).toBool();
    default:
        return {};
    }
}

QVariant ReviewTableModel::detailData(int group, int detail, int role) const
{
    const Entry& e = m_groups[size_t(group)];
    // A null item means detail is past the shown items, which is the show-more row at index
    // visibleItemCount.
    const JunkItem* item = itemAt(group, detail);
    if (!item) {
        // The show-more row.
        if (role == RowKindRole)
            return MoreRow;
        if (role == NameRole || role == Qt::DisplayRole)
            return showMoreTitle(hiddenItemCount(int(e.category.items.size()), e.showAll));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item->name;
    case RowKindRole:
        return ItemRow;
    case ItemIdRole:
        return item->id.toString(QUuid::WithoutBraces);
    case PathRole:
        return item->path;
    case DisplayPathRole:
        return Texts::tildePath(item->path);
    case SizeRole:
        return item->size;
    case DateTextRole:
        return dateText(item->modifiedDate);
    case SelectedRole:
        // Selection is looked up in AppState on every read; with no state every item reads as
        // unselected.
        return m_state && m_state->selectedItems().contains(item->id);
    case SelectableRole:
        // With no state an item counts as selectable; otherwise a locked item does not.
        return !m_state || !m_state->isLocked(item->id);
    case ReasonRole:
        return m_state ? m_state->itemReason(item->id).value_or(QString()) : QString();
    case SymbolRole:
        // The optional reason is tested for a value, so any reason, even an empty one, gives the
        // warning symbol and colour.
        return itemSymbol(m_state && m_state->itemReason(item->id));
    case SymbolColorRole:
        return itemSymbolColor(m_state && m_state->itemReason(item->id));
    default:
        return {};
    }
}

QHash<int, QByteArray> ReviewTableModel::customRoleNames() const
{
    // NameRole serves category titles, item names and the show-more title alike.
    return {
        {RowKindRole, "rowKind"},       {CategoryIdRole, "categoryId"},
        {TypeRole, "type"},             {SubtitleRole, "subtitle"},
        {SafetyRole, "safety"},         {ItemCountRole, "itemCount"},
        {TotalSizeRole, "totalSize"},   {SelectionStateRole, "selectionState"},
        {ItemIdRole, "itemId"},         {PathRole, "path"},
        {DisplayPathRole, "displayPath"}, {SizeRole, "size"},
        {DateTextRole, "dateText"},     {SelectedRole, "selected"},
        {SelectableRole, "selectable"}, {ReasonRole, "reason"},
        {SymbolRole, "symbol"},         {SymbolColorRole, "symbolColor"},
        {NameRole, "name"},
    };
}

// --- following the results ----------------------------------------------------------------

ReviewTableModel::Entry ReviewTableModel::makeEntry(const CleanCategory& category, bool showAll) const
{
    Entry e;
    e.category = category;
    // The total is computed once here, so the size column does not sum the items on every read.
    e.totalSize = category.totalSize();
    e.showAll = showAll;
    // detailRows depends on showAll, so it is set after it.
    e.detailRows = detailRowsOf(e);
    return e;
}

void ReviewTableModel::resetFromResults()
{
    // Every new entry starts without showAll.
    beginResetGroups();
    m_groups.clear();
    if (m_results) {
        for (const CleanCategory& c : m_results->categories())
            m_groups.push_back(makeEntry(c, false));
    }
    endResetGroups();
    // Expansion is applied after the reset, opening the categories AppState has expanded.
    followExpansion(0, groupCount() - 1);
}

void ReviewTableModel::insertFromResults(int first, int last)
{
    beginInsertGroups(first, last);
    // Entries go in one at a time in rising order, so each one lands at its results index.
    for (int row = first; row <= last; ++row)
        m_groups.insert(m_groups.begin() + row, makeEntry(m_results->categories().at(row), false));
    endInsertGroups();
    followExpansion(first, last);
}

void ReviewTableModel::removeGroups(int first, int last)
{
    beginRemoveGroups(first, last);
    // The range is inclusive, hence last + 1.
    m_groups.erase(m_groups.begin() + first, m_groups.begin() + last + 1);
    endRemoveGroups();
}

void ReviewTableModel::moveFromResults(int start, int end, int destination)
{
    // The moved categories leave and come back at their new place (the results
    // model reorders its rows one at a time, after a clean or a final sort).
    const int n = end - start + 1;
    // destination counts positions with the moved rows still present: moving rows 2 to 3 to 6
    // gives at = 4, and moving them to 0 gives at = 0.
    const int at = destination <= start ? destination : destination - n;
    // showAll is saved before removal, so a moved category keeps its show-more state.
    std::vector<bool> showAll;
    for (int row = start; row <= end; ++row)
        showAll.push_back(m_groups[size_t(row)].showAll);
    removeGroups(start, end);
    beginInsertGroups(at, at + n - 1);
    for (int i = 0; i < n; ++i)
        m_groups.insert(m_groups.begin() + at + i, makeEntry(m_results->categories().at(at + i), showAll[size_t(i)]));
    endInsertGroups();
    // The reinserted rows take their expansion from AppState again.
    followExpansion(at, at + n - 1);
}

void ReviewTableModel::refreshGroup(int group)
{
    // Also skips a row the results model does not have yet, while m_groups is longer than it.
    if (!m_results || group < 0 || group >= groupCount() || group >= m_results->rowCount())
        return;
    const CleanCategory& now = m_results->categories().at(group);
    Entry& e = m_groups[size_t(group)];
    if (e.category == now)
        return;
    // The item rows are taken down and shown anew from the new items; the
    // category's own row stays.
    const bool wasExpanded = isExpanded(group);
    // Closing first takes the old item rows down, so the detail count changes only while the group
    // is closed; reopening shows the new rows.
    setExpanded(group, false);
    // showAll is kept only when the category type stays the same.
    e = makeEntry(now, e.showAll && e.category.type == now.type);
    groupChanged(group);
    setExpanded(group, wasExpanded);
}

void ReviewTableModel::followExpansion(int first, int last)
{
    // first is clamped at 0 and last at the group count, so followExpansion(0, -1) on an empty
    // table does nothing.
    for (int group = std::max(0, first); group <= last && group < groupCount(); ++group) {
        Entry& e = m_groups[size_t(group)];
        const bool wanted = m_state && m_state->expandedCategories().contains(e.category.type);
        if (wanted == isExpanded(group))
            continue;
        if (!wanted) {
            setExpanded(group, false);
            // A collapsed category forgets "Show more": it opens with eight items again.
            e.showAll = false;
            // 20 items go back from 20 rows to 9.
            e.detailRows = detailRowsOf(e);
        } else {
            setExpanded(group, true);
        }
    }
}

void ReviewTableModel::followSelection()
{
    // Only the shown item rows can change; the category rows follow the
    // results model's own changes.
    for (int group = 0; group < groupCount(); ++group) {
        // Closed groups and groups without rows are skipped: they show no item rows.
        if (isExpanded(group) && m_groups[size_t(group)].detailRows > 0)
            groupChanged(group, true, {SelectedRole});
    }
}

void ReviewTableModel::followNotes()
{
    // The category rows follow the results model's lock changes; the shown
    // item rows are told here.
    for (int group = 0; group < groupCount(); ++group) {
        // Only the item roles that depend on AppState's notes and locks are named.
        if (isExpanded(group) && m_groups[size_t(group)].detailRows > 0)
            groupChanged(group, true, {SelectableRole, ReasonRole, SymbolRole, SymbolColorRole});
    }
}
