/*
 * Folds the measured buckets into the list the chart draws and gives the divisor for their shares.
 * Sums go through Saturating::add so very large totals do not overflow.
 */
#include "tools/storage/DiskComposition.h"

#include "tools/storage/Saturating.h"

#include <algorithm>
#include <cmath>
#include <limits>

QList<DiskComposition::Bucket> DiskComposition::folded(double minFraction) const
{
    QList<Bucket> sorted;
    for (const Bucket& bucket : buckets) {
        if (bucket.bytes >= 1)
            sorted.append(bucket);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Bucket& a, const Bucket& b) { return a.bytes > b.bytes; });
    // minFraction 0.01 with 150 000 used bytes gives a threshold of 1 500; with 0 or fewer used
    // bytes the base is 1, so any fraction below 1 truncates to 0 and every bucket is kept.
    const double threshold = std::trunc(minFraction * double(std::max<qint64>(usedBytes, 1)));
    QList<Bucket> kept;
    qint64 rest = 0;
    for (const Bucket& bucket : std::as_const(sorted)) {
        if (double(bucket.bytes) >= threshold)
            kept.append(bucket);
        else
            rest = Saturating::add(rest, bucket.bytes);
    }
    // The remainder bucket has no path and is added only when something was folded into it.
    if (rest >= 1)
        kept.append({smallerId(), smallerLabel(), rest, smallerColor(), {}, {}});
    return kept;
}

qint64 DiskComposition::shareBase(qint64 usedBytes, const QList<Bucket>& folded)
{
    qint64 sum = 0;
    for (const Bucket& bucket : folded)
        sum = Saturating::add(sum, std::max<qint64>(bucket.bytes, 0));
    return std::max({usedBytes, sum, qint64(1)});
}
