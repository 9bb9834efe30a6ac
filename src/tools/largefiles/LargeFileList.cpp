/*
 * Keeps the files found as parallel slot arrays in order of arrival (file, kind, collator name
 * key, opened key), with an id-to-slot index, per-kind counts, the byte total and one slot order
 * per sort in m_orders. prepare() runs in the walk's sink, off the main thread: it sorts a batch
 * largest first and builds the batch's date and name orders in advance. merge() then only appends
 * the slots and merges each ready order into the list's. removeIds() closes up the slots and
 * renumbers every order, and visible() reads one order, narrowed to a kind if one is given.
 */
#include "tools/largefiles/LargeFileList.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The indices of `order` that `newIndex` keeps (not -1), renumbered.
std::vector<int> keptInOrder(const std::vector<int>& order, const std::vector<int>& newIndex, size_t kept)
{
    // Old positions map through newIndex, and the dropped ones (-1) are skipped. Example: order
    // {2,0,1} with newIndex {0,-1,1} gives {1,0}.
    std::vector<int> left;
    left.reserve(kept);
    for (int index : order) {
        if (const int to = newIndex[size_t(index)]; to >= 0)
            left.push_back(to);
    }
    return left;
}

// 0, 1, … count - 1 sorted by `less`, a strict order.
template <typename Less>
std::vector<int> sortedIndices(qsizetype count, Less less)
{
    // std::sort is not stable, so both callers break ties by index, which keeps the result the
    // same on every run.
    std::vector<int> indices(static_cast<size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    std::sort(indices.begin(), indices.end(), less);
    return indices;
}

} // namespace

LargeFileList::Batch LargeFileList::prepare(QList<LargeFile> files)
{
    // Stable, so files of equal size keep the walk's order. After this sort the arrivals are
    // already in size order, which merge() relies on when it gives them consecutive slots.
    std::stable_sort(files.begin(), files.end(),
                     [](const LargeFile& a, const LargeFile& b) { return LargeFileSort::largerFirst(a, b); });
    Batch batch;
    batch.arrivals.reserve(files.size());
    for (LargeFile& file : files) {
        const qint64 opened = LargeFileSort::openedKey(file);
        QString kind = file.kind();
        QCollatorSortKey key = LargeFileSort::nameKey(file.name());
        batch.arrivals.append(Arrival{std::move(file), std::move(kind), std::move(key), opened});
    }
    // Equal keys keep the batch's order, as the list's orders keep the list's.
    const QList<Arrival>& arrivals = std::as_const(batch.arrivals);
    // Ascending opened key, with ties going to the lower index. Within the batch that is the
    // larger file, which matches the tie rule in before().
    batch.byDate = sortedIndices(files.size(), [&arrivals](int a, int b) {
        const qint64 ka = arrivals[a].openedKey, kb = arrivals[b].openedKey;
        return ka != kb ? ka < kb : a < b;
    });
    batch.byName = sortedIndices(files.size(), [&arrivals](int a, int b) {
        const int c = arrivals[a].nameKey.compare(arrivals[b].nameKey);
        return c != 0 ? c < 0 : a < b;
    });
    return batch;
}

void LargeFileList::Batch::removeIf(const std::function<bool(const LargeFile&)>& drop)
{
    // newIndex holds each arrival's position after the drop, or -1. The byDate and byName orders
    // are renumbered through it.
    std::vector<int> newIndex(size_t(arrivals.size()), -1);
    int kept = 0;
    for (qsizetype i = 0; i < arrivals.size(); ++i) {
        if (!drop(std::as_const(arrivals)[i].file))
            newIndex[size_t(i)] = kept++;
    }
    // If nothing is dropped, the arrivals and both orders are left as they are.
    if (kept == arrivals.size())
        return;
    QList<Arrival> left;
    left.reserve(kept);
    for (qsizetype i = 0; i < arrivals.size(); ++i) {
        if (newIndex[size_t(i)] >= 0)
            left.append(std::move(arrivals[i]));
    }
    arrivals = std::move(left);
    byDate = keptInOrder(byDate, newIndex, size_t(kept));
    byName = keptInOrder(byName, newIndex, size_t(kept));
}

const LargeFile* LargeFileList::find(LargeFile::Id id) const
{
    const auto at = m_index.constFind(id);
    // The pointer points into m_files, so the next merge() or removeIds() can move what it points
    // at.
    return at == m_index.cend() ? nullptr : &m_files[size_t(*at)];
}

QString LargeFileList::kindOf(LargeFile::Id id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? QString() : m_kinds[size_t(*at)];
}

std::vector<LargeFile> LargeFileList::files() const
{
    std::vector<LargeFile> list;
    list.reserve(m_files.size());
    // This reads the Size order, so the copy comes out largest first.
    for (int slot : m_orders[LargeFileSort::Size])
        list.push_back(m_files[size_t(slot)]);
    return list;
}

// Date and Name compare their own key first. Equal keys, and the Size order, fall through to size
// and then to slot. Distinct slots never compare equal, so every order is strict and total.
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
    const LargeFile& fa = m_files[size_t(a)];
    const LargeFile& fb = m_files[size_t(b)];
    if (fa.size != fb.size)
        return LargeFileSort::largerFirst(fa, fb);
    return a < b; // the earlier arrival first
}

void LargeFileList::merge(Batch batch)
{
    if (batch.isEmpty())
        return;
    // The batch takes the slots that start here. Example: if the list holds 5 files, a batch of 3
    // gets slots 5 to 7, and its byDate {2,0,1} becomes {7,5,6}.
    const int first = int(m_files.size());
    for (Arrival& a : batch.arrivals) {
        m_totalBytes += a.file.size;
        ++m_kindCounts[a.kind];
        m_index.insert(a.file.id, int(m_files.size()));
        m_openedKeys.push_back(a.openedKey);
        m_files.push_back(std::move(a.file));
        m_kinds.push_back(std::move(a.kind));
        m_nameKeys.push_back(std::move(a.nameKey));
    }
    // The new files take the next slots in the batch's order (largest first,
    // stable), so the batch's own orders hold for their slots.
    const auto slotsOf = [first](const std::vector<int>& indices) {
        std::vector<int> fresh(indices);
        for (int& index : fresh)
            index += first;
        return fresh;
    };
    std::vector<int> bySize(size_t(batch.arrivals.size()));
    std::iota(bySize.begin(), bySize.end(), first);
    mergeOrder(LargeFileSort::Size, std::move(bySize));
    mergeOrder(LargeFileSort::Date, slotsOf(batch.byDate));
    mergeOrder(LargeFileSort::Name, slotsOf(batch.byName));
}

void LargeFileList::mergeOrder(LargeFileSort::Order order, std::vector<int> fresh)
{
    // When the list was empty, the batch's order is already sorted and is taken as it is.
    std::vector<int>& current = m_orders[int(order)];
    if (current.empty()) {
        current = std::move(fresh);
        return;
    }
    const auto less = [this, order](int a, int b) { return before(order, a, b); };
    std::vector<int> merged;
    merged.reserve(current.size() + fresh.size());
    // This picks the cheaper of the two ways. With 1000 listed and 3 new, 3 × log2(1001) ≈ 30 is
    // less than 1003, so binary searches are used. With 500 new, about 5000 is more than 1500, so
    // the linear merge is used.
    const double searches = double(fresh.size()) * std::log2(double(current.size()) + 1);
    if (searches < double(current.size() + fresh.size())) {
        // A few among many: each new file finds its place by a binary search
        // from where the one before it went.
        auto from = current.cbegin();
        for (int slot : fresh) {
            // The new slots arrive sorted, so each search can start where the previous one
            // stopped, never before it.
            const auto at = std::lower_bound(from, current.cend(), slot, less);
            merged.insert(merged.end(), from, at);
            merged.push_back(slot);
            from = at;
        }
        merged.insert(merged.end(), from, current.cend());
    } else {
        std::merge(current.cbegin(), current.cend(), fresh.cbegin(), fresh.cend(), std::back_inserter(merged), less);
    }
    current = std::move(merged);
}

int LargeFileList::removeIds(const QSet<LargeFile::Id>& ids)
{
    if (ids.isEmpty())
        return 0;
    // newSlot gives each kept file's slot after the removal, in arrival order, or -1 for a file
    // that leaves.
    std::vector<int> newSlot(m_files.size(), -1);
    int kept = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (!ids.contains(m_files[i].id))
            newSlot[i] = kept++;
    }
    const int removed = int(m_files.size()) - kept;
    // None of the ids was listed: the list stays unchanged.
    if (removed == 0)
        return 0;
    // The files left close up, keeping their order of arrival.
    for (size_t i = 0; i < m_files.size(); ++i) {
        const int to = newSlot[i];
        if (to < 0) {
            m_index.remove(m_files[i].id);
            m_totalBytes -= m_files[i].size;
            // A kind whose count reaches zero is removed, so kinds() offers only kinds still
            // listed.
            if (--m_kindCounts[m_kinds[i]] == 0)
                m_kindCounts.remove(m_kinds[i]);
            continue;
        }
        if (size_t(to) == i)
            continue;
        m_index[m_files[i].id] = to;
        m_files[size_t(to)] = std::move(m_files[i]);
        m_kinds[size_t(to)] = std::move(m_kinds[i]);
        m_nameKeys[size_t(to)] = std::move(m_nameKeys[i]);
        m_openedKeys[size_t(to)] = m_openedKeys[i];
    }
    m_files.erase(m_files.begin() + kept, m_files.end());
    m_kinds.erase(m_kinds.begin() + kept, m_kinds.end());
    m_nameKeys.erase(m_nameKeys.begin() + kept, m_nameKeys.end());
    m_openedKeys.erase(m_openedKeys.begin() + kept, m_openedKeys.end());
    // Every order drops the removed slots and keeps its relative order, so nothing needs to be
    // sorted again.
    for (std::vector<int>& order : m_orders)
        order = keptInOrder(order, newSlot, size_t(kept));
    return removed;
}

int LargeFileList::removePaths(const QSet<QString>& paths)
{
    if (paths.isEmpty())
        return 0;
    QSet<LargeFile::Id> ids;
    // Every listed file with that path is removed, under whatever id it has.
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
    m_index.clear();
    for (auto& order : m_orders)
        order.clear();
}

std::vector<LargeFile::Id> LargeFileList::visible(LargeFileSort::Order order, const std::optional<QString>& kind) const
{
    std::vector<LargeFile::Id> ids;
    ids.reserve(m_files.size());
    // The slots are read in the chosen order. With a kind given, only files whose kind matches it
    // exactly are kept.
    for (int slot : m_orders[int(order)]) {
        if (!kind || m_kinds[size_t(slot)] == *kind)
            ids.push_back(m_files[size_t(slot)].id);
    }
    return ids;
}

QStringList LargeFileList::kinds(int limit) const
{
    QStringList list;
    // A negative limit takes every kind. Otherwise the list stops after that many, in the map's
    // iteration order.
    for (auto it = m_kindCounts.cbegin(); it != m_kindCounts.cend() && (limit < 0 || list.size() < limit); ++it)
        list.append(it.key());
    return list;
}
