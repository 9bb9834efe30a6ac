/*
 * Flat list model behind the pane. update() turns items into rows through PrivacyTexts::sections,
 * a header row per section followed by one row per item with its tick and reason, and data()
 * answers each role from the stored row. Header rows give empty or false values for the roles that
 * only trail rows use.
 */
#include "tools/privacy/PrivacyRows.h"

#include "tools/privacy/PrivacyTexts.h"

#include <algorithm>

PrivacyRows::PrivacyRows(QObject* parent) : QAbstractListModel(parent) {}

// A flat list: a valid parent has no children.
int PrivacyRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PrivacyRows::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and any index with a parent before m_rows is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    const bool trail = row.kind == Trail;
    switch (role) {
    case KindRole: return int(row.kind);
    case TitleRole: return trail ? row.item.name : row.title;
    case ItemIdRole: return trail ? row.item.id.toString(QUuid::WithoutBraces) : QString();
    case CostRole: return trail ? PrivacyTexts::costText(row.item.category) : QString();
    case CostWarnsRole: return trail && PrivacyTexts::isRisky(row.item.category);
    case CountRole: return trail ? PrivacyTexts::countText(row.item.count) : QString();
    case SizeRole: return trail ? row.item.size : 0;
    case SelectedRole: return row.selected;
    case ReasonRole: return row.reason;
    // Items whose every trail was left out cannot be ticked, and SizeTextRole shows leftOutSize in
    // place of their size.
    case ClearableRole: return trail && !row.item.offersNothing();
    case SizeTextRole: return trail && row.item.offersNothing() ? PrivacyTexts::leftOutSize() : QString();
    default: return {};
    }
}

QHash<int, QByteArray> PrivacyRows::roleNames() const
{
    return {{KindRole, "kind"},         {TitleRole, "title"}, {ItemIdRole, "itemId"},
            {CostRole, "cost"},         {CostWarnsRole, "costWarns"}, {CountRole, "countText"},
            {SizeRole, "size"},         {SelectedRole, "selected"}, {ReasonRole, "reason"},
            {ClearableRole, "clearable"}, {SizeTextRole, "sizeText"}};
}

void PrivacyRows::update(const QList<PrivacyItem>& items, const QSet<QUuid>& selected,
                         const QHash<QUuid, QString>& reasons)
{
    QList<Row> rows;
    for (const PrivacyTexts::Section& section : PrivacyTexts::sections(items)) {
        // A header row carries only its title; item, tick and reason stay default.
        rows.append({Section, section.title, {}, false, {}});
        for (const PrivacyItem& item : section.items)
            rows.append({Trail, {}, item, selected.contains(item.id), reasons.value(item.id)});
    }
    // Rows match when kind, title and item id agree one by one; e.g. a toggled tick keeps the
    // shape and becomes one dataChanged over all rows, while an item removed after a clear resets
    // the model.
    const bool sameShape = rows.size() == m_rows.size()
                           && std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const Row& a, const Row& b) {
                                  return a.kind == b.kind && a.title == b.title && a.item.id == b.item.id;
                              });
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    // Guards against index(-1) when there are no rows.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}
