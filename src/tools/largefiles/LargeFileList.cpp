#include "tools/largefiles/LargeFileList.h"

#include <algorithm>
#include <iterator>

const LargeFile* LargeFileList::find(LargeFile::Id id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? nullptr : &m_files[size_t(*at)];
}

void LargeFileList::merge(QList<LargeFile> found)
{
    if (found.isEmpty())
        return;
    std::stable_sort(found.begin(), found.end(), LargeFileSort::largerFirst);
    for (const LargeFile& file : found)
        m_kinds.insert(file.id, file.kind());
    std::vector<LargeFile> merged;
    merged.reserve(m_files.size() + size_t(found.size()));
    // std::merge takes from the first range on ties: files already listed stay ahead.
    std::merge(std::make_move_iterator(m_files.begin()), std::make_move_iterator(m_files.end()),
               std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()),
               std::back_inserter(merged), LargeFileSort::largerFirst);
    m_files = std::move(merged);
    changed();
}

int LargeFileList::removeIds(const QSet<LargeFile::Id>& ids)
{
    if (ids.isEmpty())
        return 0;
    int removed = 0;
    for (const LargeFile& f : m_files) {
        if (ids.contains(f.id)) {
            m_kinds.remove(f.id);
            m_nameKeys.remove(f.id);
            ++removed;
        }
    }
    if (removed == 0)
        return 0;
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                 [&ids](const LargeFile& f) { return ids.contains(f.id); }),
                  m_files.end());
    changed();
    return removed;
}

int LargeFileList::removePaths(const QSet<QString>& paths)
{
    if (paths.isEmpty())
        return 0;
    QSet<LargeFile::Id> ids;
    for (const LargeFile& f : m_files) {
        if (paths.contains(f.url))
            ids.insert(f.id);
    }
    return removeIds(ids);
}

void LargeFileList::clear()
{
    m_files.clear();
    m_kinds.clear();
    m_nameKeys.clear();
    changed();
}

void LargeFileList::changed()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_files.size()));
    m_totalBytes = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_index.insert(m_files[i].id, int(i));
        m_totalBytes += m_files[i].size;
    }
    for (auto& order : m_orders)
        order.reset();
    QSet<QString> kinds;
    for (const QString& kind : std::as_const(m_kinds))
        kinds.insert(kind);
    m_kindList = QStringList(kinds.begin(), kinds.end());
    std::sort(m_kindList.begin(), m_kindList.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
}

const std::vector<int>& LargeFileList::permutation(LargeFileSort::Order order) const
{
    std::optional<std::vector<int>>& cached = m_orders[int(order)];
    if (cached)
        return *cached;
    if (order == LargeFileSort::Name) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_files.size());
        for (const LargeFile& f : m_files) {
            auto key = m_nameKeys.constFind(f.id);
            if (key == m_nameKeys.cend())
                key = m_nameKeys.insert(f.id, LargeFileSort::nameKey(f.name()));
            keys.push_back(*key);
        }
        cached = LargeFileSort::permutation(m_files, order, &keys);
    } else if (order == LargeFileSort::Size) {
        // The list is kept in this order.
        std::vector<int> identity(m_files.size());
        for (size_t i = 0; i < identity.size(); ++i)
            identity[i] = int(i);
        cached = std::move(identity);
    } else {
        cached = LargeFileSort::permutation(m_files, order);
    }
    return *cached;
}

std::vector<LargeFile::Id> LargeFileList::visible(LargeFileSort::Order order, const std::optional<QString>& kind) const
{
    std::vector<LargeFile::Id> ids;
    const std::vector<int>& perm = permutation(order);
    ids.reserve(perm.size());
    for (int i : perm) {
        const LargeFile& f = m_files[size_t(i)];
        if (!kind || m_kinds.value(f.id) == *kind)
            ids.push_back(f.id);
    }
    return ids;
}

QStringList LargeFileList::kinds(int limit) const
{
    return limit >= 0 && m_kindList.size() > limit ? m_kindList.first(limit) : m_kindList;
}
