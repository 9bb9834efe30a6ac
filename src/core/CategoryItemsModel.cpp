/*
 * Exposes the junk items of one category from a ScanResultsModel as a flat list model for QML.
 * setResults and setCategoryType both lead into refresh, which looks up the category by type and
 * rebuilds the rows only when that category's id differs from m_categoryId. When the new list is
 * the old one with some items dropped, refresh applies the change as row removals so views keep
 * the remaining rows. The selected role is read live from the results model, so selectionUpdated
 * only has to announce a data change over every row.
 */
#include "core/CategoryItemsModel.h"

#include "core/ScanResultsModel.h"
#include "platform/Texts.h"

#include <QSet>

CategoryItemsModel::CategoryItemsModel(QObject* parent) : QAbstractListModel(parent) {}

int CategoryItemsModel::rowCount(const QModelIndex& parent) const
{
    // A list model has no children, so any valid parent yields zero rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CategoryItemsModel::data(const QModelIndex& index, int role) const
{
    // checkIndex rejects indexes of other models, out-of-range rows and child indexes before
    // m_items.at is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JunkItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case ItemIdRole:
        return item.id.toString(QUuid::WithoutBraces);
    case PathRole:
        return item.path;
    case SizeRole:
        return item.size;
    case FormattedSizeRole:
        return Texts::byteCount(item.size);
    case ModifiedDateRole:
        // An unknown date comes back as an invalid QDateTime; HasModifiedDateRole lets QML tell
        // that case apart.
        return item.modifiedDate.value_or(QDateTime());
    case HasModifiedDateRole:
        return item.modifiedDate.has_value();
    case SelectedRole:
        // Selection is held by the results model and keyed by item id; with no results attached,
        // every row reads as unselected.
        return m_results && m_results->isSelected(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryItemsModel::roleNames() const
{
    return {
        {ItemIdRole, "itemId"},
        {NameRole, "name"},
        {PathRole, "path"},
        {SizeRole, "size"},
        {FormattedSizeRole, "formattedSize"},
        {ModifiedDateRole, "modifiedDate"},
        {HasModifiedDateRole, "hasModifiedDate"},
        {SelectedRole, "selected"},
    };
}

void CategoryItemsModel::setResults(ScanResultsModel* results)
{
    if (m_results == results)
        return;
    // Drops every connection from the old results to this model, the destroyed lambda included, so
    // the old model can no longer trigger refresh.
    if (m_results)
        disconnect(m_results, nullptr, this, nullptr);
    m_results = results;
    if (results) {
        connect(results, &QAbstractItemModel::rowsInserted, this, &CategoryItemsModel::refresh);
        connect(results, &QAbstractItemModel::rowsRemoved, this, &CategoryItemsModel::refresh);
        connect(results, &QAbstractItemModel::rowsMoved, this, &CategoryItemsModel::refresh);
        connect(results, &QAbstractItemModel::modelReset, this, &CategoryItemsModel::refresh);
        connect(results, &QAbstractItemModel::dataChanged, this, &CategoryItemsModel::refresh);
        connect(results, &ScanResultsModel::selectionChanged, this, &CategoryItemsModel::selectionUpdated);
        // refresh then finds no results and therefore no category, so the rows are emptied.
        connect(results, &QObject::destroyed, this, [this] {
            m_results = nullptr;
            refresh();
        });
    }
    // refresh also runs when results is null, which clears the rows.
    emit resultsChanged();
    refresh();
}

void CategoryItemsModel::setCategoryType(int type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit categoryTypeChanged();
    refresh();
}

void CategoryItemsModel::refresh()
{
    const CleanCategory* category = nullptr;
    if (m_results) {
        // A negative row means there is no category of m_type, for example when the type is -1,
        // and category stays null.
        const int row = m_results->rowOf(m_type);
        if (row >= 0)
            category = &m_results->categories().at(row);
    }
    // A category value's items never change: a new list comes with a new id.
    const QUuid id = category ? category->id : QUuid();
    // Any signal from the results that leaves this category's value untouched ends here. Two
    // lookups that both find no category also compare equal as null QUuids, so nothing happens the
    // second time.
    if (id == m_categoryId)
        return;
    m_categoryId = id;
    const QList<JunkItem> next = category ? category->items : QList<JunkItem>{};
    const int before = count();

    // When the new items are the old ones with some taken out (a clean), the
    // leavers go as row removes; anything else replaces the rows.
    QSet<QUuid> kept;
    for (const JunkItem& item : next)
        kept.insert(item.id);
    QList<JunkItem> remaining;
    for (const JunkItem& item : m_items) {
        if (kept.contains(item.id))
            remaining.append(item);
    }
    // Example: old A,B,C,D and new A,C gives remaining A,C, which equals next, so B and D leave as
    // removals. New A,C,E or a reordered C,A differs from remaining and takes the reset path, as
    // does any change from an empty list.
    if (!m_items.isEmpty() && remaining == next) {
        // Walks from the end so that removing a run does not shift rows still to be visited, and
        // each contiguous run of leavers is one remove. Example: old A,B,C,D keeping A,C removes
        // row 3, then row 1.
        int row = count() - 1;
        while (row >= 0) {
            if (kept.contains(m_items.at(row).id)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !kept.contains(m_items.at(first - 1).id))
                --first;
            beginRemoveRows({}, first, row);
            m_items.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
    } else {
        beginResetModel();
        m_items = next;
        endResetModel();
    }
    // A reset that leaves the size unchanged emits no countChanged.
    if (count() != before)
        emit countChanged();
}

void CategoryItemsModel::selectionUpdated()
{
    // An empty model has no index(0), so nothing is emitted.
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SelectedRole});
}
