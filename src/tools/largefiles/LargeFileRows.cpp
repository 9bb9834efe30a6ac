#include "tools/largefiles/LargeFileRows.h"
#include "tools/largefiles/LargeFileList.h"

#include "platform/Texts.h"

#include <algorithm>
#include <unordered_set>

LargeFileRows::LargeFileRows(const LargeFileList& list, const QSet<LargeFile::Id>& selected,
                             const QHash<LargeFile::Id, QString>& reasons, QObject* parent)
    : QAbstractListModel(parent), m_list(list), m_selected(selected), m_reasons(reasons)
{
}

int LargeFileRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QDateTime LargeFileRows::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QVariant LargeFileRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LargeFile::Id id = m_ids[size_t(index.row())];
    const LargeFile* file = m_list.find(id);
    if (!file)
        return {};
    switch (role) {
    case FileIdRole:
        return QVariant::fromValue(id);
    case Qt::DisplayRole:
    case NameRole:
        return file->name();
    case FolderRole:
        return Texts::displayPath(file->url);
    case PathRole:
        return file->url;
    case KindRole:
        return m_list.kindOf(id);
    case LastOpenedRole:
        return file->lastOpenedText(now());
    case LastOpenedWarnsRole:
        return file->isLongUnopened(now());
    case SizeRole:
        return QVariant::fromValue(file->size);
    case SelectedRole:
        return m_selected.contains(id);
    case ReasonRole:
        return m_reasons.value(id);
    default:
        return {};
    }
}

QHash<int, QByteArray> LargeFileRows::roleNames() const
{
    return {{FileIdRole, "fileId"},         {NameRole, "name"},
            {FolderRole, "folder"},         {PathRole, "path"},
            {KindRole, "kind"},             {LastOpenedRole, "lastOpened"},
            {LastOpenedWarnsRole, "lastOpenedWarns"}, {SizeRole, "size"},
            {SelectedRole, "selected"},     {ReasonRole, "reason"}};
}

int LargeFileRows::rowOf(LargeFile::Id id) const
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    return at == m_ids.end() ? -1 : int(at - m_ids.begin());
}

void LargeFileRows::show(const std::vector<LargeFile::Id>& ids)
{
    const int before = int(m_ids.size());
    const std::unordered_set<LargeFile::Id> wanted(ids.begin(), ids.end());

    // Removals, from the end so that the rows before each run keep their numbers.
    for (int i = int(m_ids.size()) - 1; i >= 0;) {
        if (wanted.count(m_ids[size_t(i)])) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !wanted.count(m_ids[size_t(i)]))
            --i;
        beginRemoveRows({}, i + 1, last);
        m_ids.erase(m_ids.begin() + (i + 1), m_ids.begin() + (last + 1));
        endRemoveRows();
    }

    // The rows kept, in the new order?
    const std::unordered_set<LargeFile::Id> kept(m_ids.begin(), m_ids.end());
    std::vector<LargeFile::Id> keptInNewOrder;
    keptInNewOrder.reserve(m_ids.size());
    for (LargeFile::Id id : ids) {
        if (kept.count(id))
            keptInNewOrder.push_back(id);
    }
    if (keptInNewOrder != m_ids)
        reorder(keptInNewOrder);

    // Insertions, from the start: each run lands at its final row.
    for (size_t j = 0; j < ids.size();) {
        if (kept.count(ids[j])) {
            ++j;
            continue;
        }
        const size_t start = j;
        while (j < ids.size() && !kept.count(ids[j]))
            ++j;
        beginInsertRows({}, int(start), int(j) - 1);
        m_ids.insert(m_ids.begin() + qsizetype(start), ids.begin() + qsizetype(start), ids.begin() + qsizetype(j));
        endInsertRows();
    }
    if (int(m_ids.size()) != before)
        emit countChanged();
}

void LargeFileRows::reorder(const std::vector<LargeFile::Id>& ids)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList old = persistentIndexList();
    QHash<LargeFile::Id, int> rowOfId;
    rowOfId.reserve(qsizetype(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        rowOfId.insert(ids[i], int(i));
    QModelIndexList moved;
    moved.reserve(old.size());
    for (const QModelIndex& index : old) {
        const int row = rowOfId.value(m_ids[size_t(index.row())], -1);
        moved.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    m_ids = ids;
    changePersistentIndexList(old, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LargeFileRows::refresh(const QSet<LargeFile::Id>& ids)
{
    const QList<int> roles = {SelectedRole, ReasonRole};
    if (ids.size() <= 16) {
        for (LargeFile::Id id : ids) {
            const int row = rowOf(id);
            if (row >= 0)
                emit dataChanged(index(row), index(row), roles);
        }
        return;
    }
    // Many: one pass over the rows, one signal per run of changed rows.
    const int count = int(m_ids.size());
    for (int row = 0; row < count;) {
        if (!ids.contains(m_ids[size_t(row)])) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && ids.contains(m_ids[size_t(row)]))
            ++row;
        emit dataChanged(index(first), index(row - 1), roles);
    }
}

void LargeFileRows::refreshAll()
{
    if (!m_ids.empty())
        emit dataChanged(index(0), index(int(m_ids.size()) - 1), {LastOpenedRole, LastOpenedWarnsRole});
}
