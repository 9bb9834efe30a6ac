/*
 * Derives a group's reclaimable bytes and orders copies and groups; both orderings use stable
 * sorts, so equal keys keep the order they came in.
 */
#include "tools/duplicates/DuplicateRecords.h"

#include <algorithm>

qint64 DuplicateGroup::reclaimableBytes() const
{
    if (files.size() < 2)
        return 0;
    qint64 sum = 0;
    // Sizes 4, 9 and 9 give 22 minus 9, or 13: only one copy of the largest size is spared.
    qint64 largest = files.first().size;
    for (const DuplicateFile& file : files) {
        sum += file.size;
        largest = std::max(largest, file.size);
    }
    return sum - largest;
}

void DuplicateOrder::newestFirst(QList<DuplicateFile>& files)
{
    std::stable_sort(files.begin(), files.end(), [](const DuplicateFile& a, const DuplicateFile& b) {
        // An undated a never goes first, so undated copies end up after every dated one.
        if (!a.modifiedDate)
            return false;
        if (!b.modifiedDate)
            return true;
        return *a.modifiedDate > *b.modifiedDate;
    });
}

void DuplicateOrder::largestReclaimableFirst(QList<DuplicateGroup>& groups)
{
    // Each group's figure once, not once per comparison.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        keys.append({groups.at(i).reclaimableBytes(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<DuplicateGroup> sorted;
    sorted.reserve(groups.size());
    for (const auto& key : keys)
        sorted.append(std::move(groups[key.second]));
    groups = std::move(sorted);
}
