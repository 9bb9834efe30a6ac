#include "tools/largefiles/LargeFileList.h"

#include <algorithm>
#include <numeric>

LargeFileList::Arrival LargeFileList::prepare(LargeFile file)
{
    QString kind = file.kind();
    QCollatorSortKey key = LargeFileSort::nameKey(file.name());
    return Arrival{std::move(file), std::move(kind), std::move(key)};
}

const LargeFile* LargeFileList::find(LargeFile::Id id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? nullptr : &m_files[size_t(*at)];
}

QString LargeFileList::kindOf(LargeFile::Id id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? QString() : m_kinds[size_t(*at)];
}

void LargeFileList::merge(const QList<LargeFile>& found)
{
    QList<Arrival> arrivals;
    arrivals.reserve(found.size());
    for (const LargeFile& file : found)
        arrivals.append(prepare(file));
    merge(std::move(arrivals));
}

bool LargeFileList::before(LargeFileSort::Order order, int a, int b) const
{
    switch (order) {
    case LargeFileSort::Size:
        break;
    case LargeFileSort::Date: {
        const qint64 ka = m_openedKeys[size_t(a)], kb = m_openedKeys[size_t(b)];
        if (ka != kb)
            return ka < kb;
        break;
    }
    case LargeFileSort::Name:
        if (const int c = m_nameKeys[size_t(a)].compare(m_nameKeys[size_t(b)]); c != 0)
            return c < 0;
        break;
    }
    return a < b;
}

void LargeFileList::merge(QList<Arrival> found)
{
    if (found.isEmpty())
        return;
    std::stable_sort(found.begin(), found.end(),
                     [](const Arrival& a, const Arrival& b) { return LargeFileSort::largerFirst(a.file, b.file); });
    const size_t total = m_files.size() + size_t(found.size());
    std::vector<LargeFile> files;
    std::vector<QString> kinds;
    std::vector<QCollatorSortKey> nameKeys;
    std::vector<qint64> openedKeys;
    files.reserve(total);
    kinds.reserve(total);
    nameKeys.reserve(total);
    openedKeys.reserve(total);
    std::vector<int> oldTo(m_files.size()); // where each listed file goes
    std::vector<int> added;                 // where the new files go, ascending
    added.reserve(size_t(found.size()));
    // Files already listed stay ahead of new ones of the same size.
    size_t i = 0;
    qsizetype j = 0;
    while (i < m_files.size() || j < found.size()) {
        if (j < found.size() && (i == m_files.size() || LargeFileSort::largerFirst(found[j].file, m_files[i]))) {
            Arrival& a = found[j++];
            added.push_back(int(files.size()));
            openedKeys.push_back(LargeFileSort::openedKey(a.file));
            m_totalBytes += a.file.size;
            ++m_kindCounts[a.kind];
            files.push_back(std::move(a.file));
            kinds.push_back(std::move(a.kind));
            nameKeys.push_back(std::move(a.nameKey));
        } else {
            oldTo[i] = int(files.size());
            files.push_back(std::move(m_files[i]));
            kinds.push_back(std::move(m_kinds[i]));
            nameKeys.push_back(std::move(m_nameKeys[i]));
            openedKeys.push_back(m_openedKeys[i]);
            ++i;
        }
    }
    m_files = std::move(files);
    m_kinds = std::move(kinds);
    m_nameKeys = std::move(nameKeys);
    m_openedKeys = std::move(openedKeys);
    reindex();

    // Orders already made take the new files in: sorted among themselves, then merged.
    m_orders[LargeFileSort::Size].reset();
    for (LargeFileSort::Order order : {LargeFileSort::Date, LargeFileSort::Name}) {
        std::optional<std::vector<int>>& cached = m_orders[int(order)];
        if (!cached)
            continue;
        for (int& index : *cached)
            index = oldTo[size_t(index)];
        std::vector<int> fresh = added;
        const auto less = [this, order](int a, int b) { return before(order, a, b); };
        std::sort(fresh.begin(), fresh.end(), less);
        std::vector<int> merged;
        merged.reserve(cached->size() + fresh.size());
        std::merge(cached->begin(), cached->end(), fresh.begin(), fresh.end(), std::back_inserter(merged), less);
        *cached = std::move(merged);
    }
}

int LargeFileList::removeIds(const QSet<LargeFile::Id>& ids)
{
    if (ids.isEmpty())
        return 0;
    std::vector<int> newIndex(m_files.size(), -1);
    int kept = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (!ids.contains(m_files[i].id))
            newIndex[i] = kept++;
    }
    const int removed = int(m_files.size()) - kept;
    if (removed == 0)
        return 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const int to = newIndex[i];
        if (to < 0) {
            m_totalBytes -= m_files[i].size;
            if (--m_kindCounts[m_kinds[i]] == 0)
                m_kindCounts.remove(m_kinds[i]);
            continue;
        }
        if (size_t(to) == i)
            continue;
        m_files[size_t(to)] = std::move(m_files[i]);
        m_kinds[size_t(to)] = std::move(m_kinds[i]);
        m_nameKeys[size_t(to)] = std::move(m_nameKeys[i]);
        m_openedKeys[size_t(to)] = m_openedKeys[i];
    }
    m_files.erase(m_files.begin() + kept, m_files.end());
    m_kinds.erase(m_kinds.begin() + kept, m_kinds.end());
    m_nameKeys.erase(m_nameKeys.begin() + kept, m_nameKeys.end());
    m_openedKeys.erase(m_openedKeys.begin() + kept, m_openedKeys.end());
    reindex();
    m_orders[LargeFileSort::Size].reset();
    for (auto& cached : m_orders) {
        if (!cached)
            continue;
        std::vector<int> left;
        left.reserve(size_t(kept));
        for (int index : *cached) {
            if (newIndex[size_t(index)] >= 0)
                left.push_back(newIndex[size_t(index)]);
        }
        *cached = std::move(left);
    }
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
    m_openedKeys.clear();
    m_kindCounts.clear();
    m_totalBytes = 0;
    for (auto& order : m_orders)
        order.reset();
    reindex();
}

void LargeFileList::reindex()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_files.size()));
    for (size_t i = 0; i < m_files.size(); ++i)
        m_index.insert(m_files[i].id, int(i));
}

const std::vector<int>& LargeFileList::permutation(LargeFileSort::Order order) const
{
    std::optional<std::vector<int>>& cached = m_orders[int(order)];
    if (cached)
        return *cached;
    std::vector<int> indices(m_files.size());
    std::iota(indices.begin(), indices.end(), 0);
    // The list is kept in the Size order; the others sort once, then follow changes.
    if (order != LargeFileSort::Size)
        std::sort(indices.begin(), indices.end(), [this, order](int a, int b) { return before(order, a, b); });
    cached = std::move(indices);
    return *cached;
}

std::vector<LargeFile::Id> LargeFileList::visible(LargeFileSort::Order order, const std::optional<QString>& kind) const
{
    std::vector<LargeFile::Id> ids;
    const std::vector<int>& perm = permutation(order);
    ids.reserve(perm.size());
    for (int i : perm) {
        if (!kind || m_kinds[size_t(i)] == *kind)
            ids.push_back(m_files[size_t(i)].id);
    }
    return ids;
}

QStringList LargeFileList::kinds(int limit) const
{
    QStringList list;
    for (auto it = m_kindCounts.cbegin(); it != m_kindCounts.cend() && (limit < 0 || list.size() < limit); ++it)
        list.append(it.key());
    return list;
}
