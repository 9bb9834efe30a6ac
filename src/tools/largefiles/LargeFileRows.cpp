/*
 * Presents the visible files as a flat list model whose rows are file ids, reading each row's data
 * live from the list, the selection and the lock map it refers to. show() counts the runs of rows
 * leaving and arriving. It then either replaces the one changed span, or removes runs from the
 * end, reorders the kept rows as a layout change and inserts new runs from the start. refresh()
 * and refreshAll() only signal changed roles.
 */
#include "tools/largefiles/LargeFileRows.h"
#include "tools/largefiles/LargeFileList.h"

#include "platform/Texts.h"

#include <algorithm>
#include <unordered_set>

LargeFileRows::LargeFileRows(const LargeFileList& list, const QSet<LargeFile::Id>& selected,
                             const QHash<LargeFile::Id, QString>& locks, QObject* parent)
    : QAbstractListModel(parent), m_list(list), m_selected(selected), m_locks(locks)
{
}

int LargeFileRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children, one row per shown id.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QDateTime LargeFileRows::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QVariant LargeFileRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LargeFile::Id id = m_ids[size_t(index.row())];
    const LargeFile* file = m_list.find(id);
    // A row whose id the list no longer holds answers every role with an empty value.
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
        return m_locks.value(id);
    case LockedRole:
        return m_locks.contains(id);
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
            {SelectedRole, "selected"},     {ReasonRole, "reason"},
            {LockedRole, "locked"}};
}

int LargeFileRows::rowOf(LargeFile::Id id) const
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    return at == m_ids.end() ? -1 : int(at - m_ids.begin());
}

// Membership of ids: a bit per id over their range when it is dense (ids are
// handed out in sequence), else a hash set.
class LargeFileRows::IdSet {
public:
    explicit IdSet(const std::vector<LargeFile::Id>& ids)
    {
        if (ids.empty())
            return;
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        // Dense when the span is below 8 bits per id plus 1024: 100 ids from 1 to 1500 span 1499 <
        // 1824, so 1500 bits replace a hash set.
        if (*high - *low < 8 * ids.size() + 1024) {
            m_low = *low;
            m_bits.assign(size_t(*high - *low) + 1, false);
            for (LargeFile::Id id : ids)
                m_bits[size_t(id - m_low)] = true;
        } else {
            m_dense = false;
            m_set.reserve(ids.size());
            m_set.insert(ids.begin(), ids.end());
        }
    }
    bool contains(LargeFile::Id id) const
    {
        if (!m_dense)
            return m_set.count(id) > 0;
        // The lower bound is checked first, so the subtraction is only taken for ids at or above
        // the range start.
        return id >= m_low && id - m_low < m_bits.size() && m_bits[size_t(id - m_low)];
    }

private:
    bool m_dense = true;
    LargeFile::Id m_low = 0;
    std::vector<bool> m_bits;
    std::unordered_set<LargeFile::Id> m_set;
};

namespace {

// The number of runs of ids that `set` does not hold.
int runsOutside(const std::vector<LargeFile::Id>& ids, const LargeFileRows::IdSet& set)
{
    int runs = 0;
    bool inRun = false;
    for (LargeFile::Id id : ids) {
        const bool outside = !set.contains(id);
        // A run is counted at each switch into outside: for ids 1 to 5 with the set holding 1 and
        // 4, the runs {2,3} and {5} give 2.
        runs += outside && !inRun;
        inRun = outside;
    }
    return runs;
}

// Beyond this many runs of rows leaving or arriving, one removal and one
// insertion of the span between the first and the last change cost the
// views less than a signal per run.
constexpr int maxRuns = 64;
// When rows only arrive (a publication), the views keep every row they have
// made: up to this many runs are still worth a signal each.
constexpr int maxInsertionRuns = 1024;

} // namespace

void LargeFileRows::show(const std::vector<LargeFile::Id>& ids)
{
    // The same ids in the same order send no signal at all, not even countChanged.
    if (ids == m_ids)
        return;
    const int before = int(m_ids.size());
    const IdSet wanted(ids);
    const IdSet kept(m_ids);
    const int leaving = runsOutside(m_ids, wanted);
    const int arriving = runsOutside(ids, kept);
    // For example, 40 runs leaving and 30 arriving exceed 64 and take the span path, while 500
    // arriving runs with none leaving stay under 1024 and go run by run.
    if (leaving + arriving > (leaving == 0 ? maxInsertionRuns : maxRuns)) {
        replaceSpan(ids);
    } else {
        showRuns(ids, wanted, kept);
    }
    if (int(m_ids.size()) != before)
        emit countChanged();
}

void LargeFileRows::replaceSpan(const std::vector<LargeFile::Id>& ids)
{
    size_t head = 0;
    while (head < m_ids.size() && head < ids.size() && m_ids[head] == ids[head])
        ++head;
    size_t tail = 0;
    // The tail is bounded by what remains after head in both sequences, so prefix and suffix never
    // share an element: old [a,b,c,d] and new [a,x,d] give head 1 and tail 1, removing rows 1 to 2
    // and inserting x at row 1.
    while (tail < m_ids.size() - head && tail < ids.size() - head
           && m_ids[m_ids.size() - 1 - tail] == ids[ids.size() - 1 - tail])
        ++tail;
    if (m_ids.size() > head + tail) {
        beginRemoveRows({}, int(head), int(m_ids.size() - tail) - 1);
        m_ids.erase(m_ids.begin() + qsizetype(head), m_ids.end() - qsizetype(tail));
        endRemoveRows();
    }
    if (ids.size() > head + tail) {
        beginInsertRows({}, int(head), int(ids.size() - tail) - 1);
        m_ids.insert(m_ids.begin() + qsizetype(head), ids.begin() + qsizetype(head), ids.end() - qsizetype(tail));
        endInsertRows();
    }
}

void LargeFileRows::showRuns(const std::vector<LargeFile::Id>& ids, const IdSet& wanted, const IdSet& kept)
{

    // Removals, from the end so that the rows before each run keep their numbers.
    for (int i = int(m_ids.size()) - 1; i >= 0;) {
        if (wanted.contains(m_ids[size_t(i)])) {
            --i;
            continue;
        }
        // A run of unwanted rows ends at `last`; i stops on the wanted row before it, or at -1.
        const int last = i;
        while (i >= 0 && !wanted.contains(m_ids[size_t(i)]))
            --i;
        beginRemoveRows({}, i + 1, last);
        m_ids.erase(m_ids.begin() + (i + 1), m_ids.begin() + (last + 1));
        endRemoveRows();
    }

    // The rows kept, in the new order?
    std::vector<LargeFile::Id> keptInNewOrder;
    // After the removals m_ids holds exactly the old ids still wanted, and filtering the new ids
    // by the old set gives the same ids, so a difference can only be one of order.
    keptInNewOrder.reserve(m_ids.size());
    for (LargeFile::Id id : ids) {
        if (kept.contains(id))
            keptInNewOrder.push_back(id);
    }
    if (keptInNewOrder != m_ids)
        reorder(keptInNewOrder);

    // Insertions, from the start: each run lands at its final row.
    for (size_t j = 0; j < ids.size();) {
        if (kept.contains(ids[j])) {
            ++j;
            continue;
        }
        // Every id before j is already shown by now, so `start` is the run's final row, and the
        // inserts rebuild `ids` exactly.
        const size_t start = j;
        while (j < ids.size() && !kept.contains(ids[j]))
            ++j;
        beginInsertRows({}, int(start), int(j) - 1);
        m_ids.insert(m_ids.begin() + qsizetype(start), ids.begin() + qsizetype(start), ids.begin() + qsizetype(j));
        endInsertRows();
    }
}

void LargeFileRows::reorder(const std::vector<LargeFile::Id>& ids)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList old = persistentIndexList();
    QHash<LargeFile::Id, int> rowOfId;
    // The id-to-row map is built only when views hold persistent indexes; without any, the loop
    // below does nothing.
    if (!old.isEmpty()) {
        rowOfId.reserve(qsizetype(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            rowOfId.insert(ids[i], int(i));
    }
    QModelIndexList moved;
    moved.reserve(old.size());
    for (const QModelIndex& index : old) {
        // Read through the old m_ids, which is why the assignment comes only after this loop; an
        // id missing from the new order gets an invalid index.
        const int row = rowOfId.value(m_ids[size_t(index.row())], -1);
        moved.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    m_ids = ids;
    changePersistentIndexList(old, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LargeFileRows::refresh(const QSet<LargeFile::Id>& ids)
{
    const QList<int> roles = {SelectedRole, ReasonRole, LockedRole};
    // Up to 16 ids each cost one rowOf scan; past that, a single pass emits one dataChanged per
    // run of affected rows. Ids not shown are skipped either way.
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
    // Only the date roles change with time; an empty model emits nothing, since index(-1) would be
    // invalid.
    if (!m_ids.empty())
        emit dataChanged(index(0), index(int(m_ids.size()) - 1), {LastOpenedRole, LastOpenedWarnsRole});
}
