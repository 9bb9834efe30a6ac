/*
 * Flattens groups and their shown details into one list model. m_rows holds each group's row count
 * (1 plus its shown details), m_tree a 1-based Fenwick tree over it and m_total the sum, so
 * firstRow() and groupOfRow() map between groups and flat rows. data() splits a row into group and
 * detail, answering the built-in roles itself and the others through the subclass. Each protected
 * begin call records its change in m_pending and starts the view notification; its end call
 * applies the change to the vectors and tree, then finishes the notification.
 */
#include "ui/components/TwoLevelModel.h"

#include <algorithm>

TwoLevelModel::TwoLevelModel(QObject* parent) : QAbstractListModel(parent) {}

int TwoLevelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_total;
}

QHash<int, QByteArray> TwoLevelModel::roleNames() const
{
    QHash<int, QByteArray> names = customRoleNames();
    names.insert(KindRole, "kind");
    names.insert(GroupIndexRole, "groupIndex");
    names.insert(DetailIndexRole, "detailIndex");
    names.insert(ExpandedRole, "isExpanded");
    names.insert(DetailCountRole, "detailCount");
    return names;
}

QVariant TwoLevelModel::data(const QModelIndex& index, int role) const
{
    // Rejects child indexes and rows outside [0, m_total), so the group below is never -1.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int group = groupOfRow(row);
    // With rows per group [1, 3, 1], group 1 starts at row 1. Row 3 gives detail 3 - 1 - 1 = 1,
    // and the group's own row gives -1.
    const int detail = row - firstRow(group) - 1;
    switch (role) {
    case KindRole:
        return detail < 0 ? Group : Detail;
    case GroupIndexRole:
        return group;
    case DetailIndexRole:
        return detail;
    case ExpandedRole:
        return bool(m_expanded[size_t(group)]);
    case DetailCountRole:
        return detailCount(group);
    default:
        return detail < 0 ? groupData(group, role) : detailData(group, detail, role);
    }
}

bool TwoLevelModel::isExpanded(int group) const
{
    return group >= 0 && group < groupTotal() && m_expanded[size_t(group)];
}

void TwoLevelModel::setExpanded(int group, bool expanded)
{
    if (group < 0 || group >= groupTotal() || bool(m_expanded[size_t(group)]) == expanded)
        return;
    const int row = firstRow(group);
    // Expanding adds every detail, with a negative count treated as none. Collapsing removes only
    // the rows now shown, which is m_rows minus the group row.
    const int n = expanded ? std::max(0, detailCount(group)) : shownDetails(group);
    if (n > 0) {
        if (expanded)
            beginInsertRows({}, row + 1, row + n);
        else
            beginRemoveRows({}, row + 1, row + n);
    }
    m_expanded[size_t(group)] = expanded;
    if (n > 0) {
        addRows(group, expanded ? n : -n);
        if (expanded)
            endInsertRows();
        else
            endRemoveRows();
        emit countChanged();
    }
    const QModelIndex at = index(row);
    // Only the group row is told. Detail rows carry the flag too, but they were just inserted or
    // removed.
    emit dataChanged(at, at, {ExpandedRole});
}

void TwoLevelModel::toggleExpanded(int group) { setExpanded(group, !isExpanded(group)); }

int TwoLevelModel::rowOfGroup(int group) const
{
    return group >= 0 && group < groupTotal() ? firstRow(group) : -1;
}

int TwoLevelModel::rowOfDetail(int group, int detail) const
{
    if (group < 0 || group >= groupTotal() || detail < 0 || detail >= shownDetails(group))
        return -1;
    return firstRow(group) + 1 + detail;
}

int TwoLevelModel::groupOfRow(int row) const
{
    if (row < 0 || row >= m_total)
        return -1;
    // Descend the tree: the number of whole groups whose rows all lie before `row`.
    const size_t n = m_rows.size();
    size_t pos = 0;
    int left = row;
    size_t step = 1;
    // step starts at the largest power of two not above the group count. Each halving tests one
    // tree node, whose sum covers the step groups after pos.
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        // A node is taken when its rows fit within `left`. With m_tree [0, 1, 4, 1], row 3 rejects
        // node 2 (4 rows), takes node 1 and ends at group 1.
        if (pos + step <= n && m_tree[pos + step] <= left) {
            pos += step;
            left -= m_tree[pos];
        }
    }
    return int(pos);
}

int TwoLevelModel::detailOfRow(int row) const
{
    const int group = groupOfRow(row);
    return group < 0 ? -1 : row - firstRow(group) - 1;
}

// --- changes of the subclass's data ---------------------------------------------------

void TwoLevelModel::beginResetGroups()
{
    beginResetModel();
    m_pending = {Pending::Reset};
}

void TwoLevelModel::endResetGroups()
{
    const size_t groups = size_t(std::max(0, groupCount()));
    m_expanded.assign(groups, 0);
    m_rows.assign(groups, 1);
    rebuildTree();
    m_pending = {};
    endResetModel();
    emit countChanged();
}

void TwoLevelModel::beginInsertGroups(int first, int last)
{
    Q_ASSERT(first >= 0 && first <= groupTotal() && last >= first);
    // New groups go before the current group `first`, or after all rows when appending. Each is
    // collapsed, so together they take exactly last - first + 1 rows.
    const int row = first < groupTotal() ? firstRow(first) : m_total;
    beginInsertRows({}, row, row + (last - first));
    m_pending = {Pending::InsertGroups, 0, first, last};
}

void TwoLevelModel::endInsertGroups()
{
    const int first = m_pending.first;
    const size_t count = size_t(m_pending.last - first + 1);
    m_expanded.insert(m_expanded.begin() + first, count, 0);
    m_rows.insert(m_rows.begin() + first, count, 1);
    rebuildTree();
    m_pending = {};
    endInsertRows();
    emit countChanged();
}

void TwoLevelModel::beginRemoveGroups(int first, int last)
{
    Q_ASSERT(first >= 0 && last < groupTotal() && last >= first);
    const int row = firstRow(first);
    // The removed span ends where the next group starts, or at the list's end, so it covers each
    // removed group's shown details.
    const int end = last + 1 < groupTotal() ? firstRow(last + 1) : m_total;
    beginRemoveRows({}, row, end - 1);
    m_pending = {Pending::RemoveGroups, 0, first, last};
}

void TwoLevelModel::endRemoveGroups()
{
    const int first = m_pending.first;
    const int last = m_pending.last;
    m_expanded.erase(m_expanded.begin() + first, m_expanded.begin() + last + 1);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    rebuildTree();
    m_pending = {};
    endRemoveRows();
    emit countChanged();
}

void TwoLevelModel::beginRemoveDetails(int group, int first, int last)
{
    Q_ASSERT(group >= 0 && group < groupTotal() && first >= 0 && last >= first);
    // rowsChanged records whether the group is expanded now. The end call uses it, since only an
    // expanded group's details are rows.
    m_pending = {Pending::RemoveDetails, group, first, last, bool(m_expanded[size_t(group)])};
    if (m_pending.rowsChanged) {
        const int row = firstRow(group) + 1;
        beginRemoveRows({}, row + first, row + last);
    }
}

void TwoLevelModel::endRemoveDetails()
{
    const Pending done = m_pending;
    m_pending = {};
    if (done.rowsChanged) {
        addRows(done.group, -(done.last - done.first + 1));
        endRemoveRows();
        emit countChanged();
    }
    // The group's count changed, and so did the indices of the details after the gap.
    groupChanged(done.group, true, {DetailCountRole, DetailIndexRole});
}

void TwoLevelModel::beginInsertDetails(int group, int first, int last)
{
    Q_ASSERT(group >= 0 && group < groupTotal() && first >= 0 && last >= first);
    m_pending = {Pending::InsertDetails, group, first, last, bool(m_expanded[size_t(group)])};
    if (m_pending.rowsChanged) {
        const int row = firstRow(group) + 1;
        beginInsertRows({}, row + first, row + last);
    }
}

void TwoLevelModel::endInsertDetails()
{
    const Pending done = m_pending;
    m_pending = {};
    if (done.rowsChanged) {
        addRows(done.group, done.last - done.first + 1);
        endInsertRows();
        emit countChanged();
    }
    groupChanged(done.group, true, {DetailCountRole, DetailIndexRole});
}

void TwoLevelModel::beginMoveGroup(int from, int to)
{
    Q_ASSERT(from >= 0 && from < groupTotal() && to >= 0 && to < groupTotal() && from != to);
    const int first = firstRow(from);
    // The row the block lands before, counted before the move.
    const int before = to < from ? firstRow(to) : firstRow(to) + m_rows[size_t(to)];
    beginMoveRows({}, first, first + m_rows[size_t(from)] - 1, {}, before);
    m_pending = {Pending::MoveGroup, 0, from, to};
}

void TwoLevelModel::endMoveGroup()
{
    const Pending done = m_pending;
    m_pending = {};
    const auto move = [&done](auto& list) {
        const auto at = list.begin();
        // Moves the entry at `from` to `to` and shifts the entries between by one: [a, b, c] with
        // 0 to 2 becomes [b, c, a].
        if (done.first < done.last)
            std::rotate(at + done.first, at + done.first + 1, at + done.last + 1);
        else
            std::rotate(at + done.last, at + done.first, at + done.first + 1);
    };
    move(m_rows);
    move(m_expanded);
    // Prefix sums change for every group between the two places, so the tree is rebuilt rather
    // than patched.
    rebuildTree();
    endMoveRows();
    // The groups between the two places changed index, and so did their details.
    const int low = std::min(done.first, done.last);
    const int high = std::max(done.first, done.last);
    emit dataChanged(index(firstRow(low)), index(firstRow(high) + m_rows[size_t(high)] - 1), {GroupIndexRole});
}

void TwoLevelModel::groupChanged(int group, bool withDetails, const QList<int>& roles)
{
    if (group < 0 || group >= groupTotal())
        return;
    const int row = firstRow(group);
    const int last = withDetails ? row + shownDetails(group) : row;
    emit dataChanged(index(row), index(last), roles);
}

void TwoLevelModel::detailChanged(int group, int detail, const QList<int>& roles)
{
    const int row = rowOfDetail(group, detail);
    if (row >= 0)
        emit dataChanged(index(row), index(row), roles);
}

// --- positions --------------------------------------------------------------------------

int TwoLevelModel::firstRow(int group) const
{
    int sum = 0;
    // Sums the Fenwick nodes covering groups [0, group), where i & (~i + 1) is i's lowest set bit.
    // With m_tree [0, 1, 4, 1], firstRow(3) adds node 3 (1) and node 2 (4) for 5.
    for (size_t i = size_t(group); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

void TwoLevelModel::addRows(int group, int delta)
{
    // Updates node group + 1 and each node above it, and keeps m_rows and m_total in step with the
    // tree.
    for (size_t i = size_t(group) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
    m_rows[size_t(group)] += delta;
    m_total += delta;
}

void TwoLevelModel::rebuildTree()
{
    // Linear construction: each node passes its sum on to its parent.
    const size_t n = m_rows.size();
    m_tree.assign(n + 1, 0);
    m_total = 0;
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_rows[i - 1];
        m_total += m_rows[i - 1];
        // Node i covers a span of groups as long as its lowest set bit, and the next node covering
        // it is i plus that bit. m_tree[0] stays 0 and is unused.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}
