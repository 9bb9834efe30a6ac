/*
 * A list model of scan categories, one row per category. It reads the selection, expanded and
 * locked sets by reference and caches one selected count per row, kept parallel to the category
 * list. The owner writes through append, setCategories and clear, and calls the *Updated() methods
 * after changing a shared set so that only the affected roles are announced.
 */
#include "core/ScanResultsModel.h"

// Keeps references, not copies, so the three sets must outlive the model and are read live at each
// data() call.
ScanResultsModel::ScanResultsModel(const QSet<QUuid>& selection, const QSet<CategoryType>& expanded,
                                   const QSet<QUuid>& locked, QObject* parent)
    : QAbstractListModel(parent), m_selection(selection), m_expanded(expanded), m_locked(locked)
{
}

int ScanResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant ScanResultsModel::data(const QModelIndex& index, int role) const
{
    // Rejects out-of-range rows and child indexes with an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CleanCategory& c = m_categories.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return Category::title(c.type);
    case CategoryIdRole:
        return c.id.toString(QUuid::WithoutBraces);
    case TypeRole:
        return int(c.type);
    case SymbolRole:
        return Category::symbol(c.type);
    case ColorRole:
        return Category::color(c.type);
    case SubtitleRole:
        return Category::subtitle(c.type);
    case SafetyRole:
        return int(Category::safety(c.type));
    case SafetyLabelRole:
        return safetyLabel(Category::safety(c.type));
    case ItemCountRole:
        return int(c.items.size());
    case TotalSizeRole:
        return c.totalSize();
    case FormattedSizeRole:
        return c.formattedSize();
    case SelectedCountRole:
        return m_selectedCounts.value(index.row());
    case SelectionStateRole: {
        const int selected = m_selectedCounts.value(index.row());
        // For 3 items, one locked, the selectable count is 2: 0 selected gives 0, 1 selected gives
        // 1, 2 selected gives 2.
        return selected == 0 ? 0 : selected < selectableCountOf(c) ? 1 : 2;
    }
    case ExpandedRole:
        return m_expanded.contains(c.type);
    case SelectableRole:
        return selectableCountOf(c) > 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScanResultsModel::roleNames() const
{
    return {
        {CategoryIdRole, "categoryId"},   {TypeRole, "type"},
        {NameRole, "name"},               {SymbolRole, "symbol"},
        {ColorRole, "categoryColor"},     {SubtitleRole, "subtitle"},
        {SafetyRole, "safety"},           {SafetyLabelRole, "safetyLabel"},
        {ItemCountRole, "itemCount"},     {TotalSizeRole, "totalSize"},
        {FormattedSizeRole, "formattedSize"}, {SelectedCountRole, "selectedCount"},
        {SelectionStateRole, "selectionState"}, {ExpandedRole, "expanded"},
        {SelectableRole, "selectable"},
    };
}

int ScanResultsModel::rowOf(int type) const
{
    for (int row = 0; row < m_categories.size(); ++row) {
        // The type arrives as an int from QML; the first matching row is returned.
        if (int(m_categories.at(row).type) == type)
            return row;
    }
    return -1;
}

bool ScanResultsModel::isSelected(const QString& itemId) const
{
    return m_selection.contains(QUuid::fromString(itemId));
}

void ScanResultsModel::append(const CleanCategory& category)
{
    const int row = int(m_categories.size());
    beginInsertRows({}, row, row);
    m_categories.append(category);
    // Appended inside the insert bracket so the parallel counts list matches the rows when views
    // read the new row.
    m_selectedCounts.append(selectedCountOf(category));
    endInsertRows();
    emit countChanged();
}

void ScanResultsModel::setCategories(const QList<CleanCategory>& categories)
{
    const int before = count();
    // Matching rows by type is ambiguous if either list repeats a type, so that case falls back to
    // a full reset.
    if (!typesUnique(categories) || !typesUnique(m_categories)) {
        beginResetModel();
        m_categories = categories;
        m_selectedCounts.clear();
        for (const CleanCategory& c : m_categories)
            m_selectedCounts.append(selectedCountOf(c));
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }

    QSet<CategoryType> wanted;
    for (const CleanCategory& c : categories)
        wanted.insert(c.type);
    // Removing from the back keeps the indexes of rows not yet visited valid.
    for (int row = count() - 1; row >= 0; --row) {
        if (!wanted.contains(m_categories.at(row).type)) {
            beginRemoveRows({}, row, row);
            m_categories.removeAt(row);
            m_selectedCounts.removeAt(row);
            endRemoveRows();
        }
    }
    // Every row left has a place in the new list; walk it in order.
    for (int row = 0; row < categories.size(); ++row) {
        const CleanCategory& next = categories.at(row);
        int from = -1;
        // Rows before `row` already equal categories[0..row-1], so the search starts at `row`; any
        // match therefore lies at or after it.
        for (int r = row; r < count(); ++r) {
            if (m_categories.at(r).type == next.type) {
                from = r;
                break;
            }
        }
        if (from < 0) {
            beginInsertRows({}, row, row);
            m_categories.insert(row, next);
            m_selectedCounts.insert(row, selectedCountOf(next));
            endInsertRows();
            continue;
        }
        if (from != row) {
            // `from` is always greater than `row` here, so moving to `row` is a valid destination.
            // For example, rows [B, A] and new [A, B]: A found at 1 moves to 0.
            beginMoveRows({}, from, from, {}, row);
            m_categories.move(from, row);
            m_selectedCounts.move(from, row);
            endMoveRows();
        }
        // An unchanged row emits nothing; a changed one recomputes its selected count and
        // announces every role.
        if (!(m_categories.at(row) == next)) {
            m_categories[row] = next;
            m_selectedCounts[row] = selectedCountOf(next);
            emit dataChanged(index(row), index(row));
        }
    }
    // Net size only: one row removed and one inserted emit no countChanged.
    if (count() != before)
        emit countChanged();
}

void ScanResultsModel::clear()
{
    if (m_categories.isEmpty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    m_categories.clear();
    m_selectedCounts.clear();
    endRemoveRows();
    emit countChanged();
}

void ScanResultsModel::selectionUpdated()
{
    for (int row = 0; row < count(); ++row) {
        // Only rows whose count moved emit, with just the two selection roles; selectionChanged is
        // emitted even when none did.
        const int selected = selectedCountOf(m_categories.at(row));
        if (selected != m_selectedCounts.at(row)) {
            m_selectedCounts[row] = selected;
            emit dataChanged(index(row), index(row), {SelectedCountRole, SelectionStateRole});
        }
    }
    emit selectionChanged();
}

void ScanResultsModel::expansionUpdated()
{
    // The guard avoids an invalid index range on an empty model.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {ExpandedRole});
}

void ScanResultsModel::lockUpdated()
{
    // Locking changes how many items can be selected, not how many are, so only these two roles
    // change.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {SelectionStateRole, SelectableRole});
}

int ScanResultsModel::selectableCountOf(const CleanCategory& category) const
{
    // With nothing locked, every item is selectable.
    if (m_locked.isEmpty())
        return int(category.items.size());
    int n = 0;
    for (const JunkItem& item : category.items)
        n += m_locked.contains(item.id) ? 0 : 1;
    return n;
}

int ScanResultsModel::selectedCountOf(const CleanCategory& category) const
{
    // With nothing selected, the per-item lookup is skipped.
    if (m_selection.isEmpty())
        return 0;
    int n = 0;
    for (const JunkItem& item : category.items)
        n += m_selection.contains(item.id) ? 1 : 0;
    return n;
}

bool ScanResultsModel::typesUnique(const QList<CleanCategory>& list)
{
    QSet<CategoryType> seen;
    for (const CleanCategory& c : list) {
        if (seen.contains(c.type))
            return false;
        seen.insert(c.type);
    }
    return true;
}
