#pragma once

#include "tools/largefiles/LargeFile.h"
#include "tools/largefiles/LargeFileSort.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// The reference the large-file list is held to: what sorting every file found
// so far afresh gives, and records whose keys clash in every order.

// `files` (in the order they were found) largest first, stable, then stably by
// the key of `order`; narrowed to `kind` when given. As ids.
inline std::vector<LargeFile::Id> freshOrder(QList<LargeFile> files, LargeFileSort::Order order,
                                             const std::optional<QString>& kind = std::nullopt)
{
    std::stable_sort(files.begin(), files.end(),
                     [](const LargeFile& a, const LargeFile& b) { return a.size > b.size; });
    if (order == LargeFileSort::Date) {
        std::stable_sort(files.begin(), files.end(), [](const LargeFile& a, const LargeFile& b) {
            return LargeFileSort::openedKey(a) < LargeFileSort::openedKey(b);
        });
    } else if (order == LargeFileSort::Name) {
        std::stable_sort(files.begin(), files.end(), [](const LargeFile& a, const LargeFile& b) {
            return LargeFileSort::nameKey(a.name()).compare(LargeFileSort::nameKey(b.name())) < 0;
        });
    }
    std::vector<LargeFile::Id> ids;
    for (const LargeFile& f : files) {
        if (!kind || f.kind() == *kind)
            ids.push_back(f.id);
    }
    return ids;
}

// `count` records, numbered from `first`, drawn from three sizes, three
// last-opened dates (one missing) and names equal but for case, in several
// kinds: most keys are shared with other records.
inline QList<LargeFile> clashingFiles(int first, int count)
{
    static const char* const names[] = {"a.iso", "A.iso", "b.mkv", "B.MKV", "c.zip", "movie.mkv", "Movie.MKV"};
    const QDateTime day = QDateTime(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC);
    QList<LargeFile> list;
    for (int n = first; n < first + count; ++n) {
        LargeFile f;
        f.id = LargeFile::nextId();
        f.url = QStringLiteral("/h/%1/%2").arg(n % 13).arg(QLatin1String(names[(n * 5) % 7]));
        f.size = qint64(100 + 50 * ((n * 7) % 3)) * 1'048'576;
        if (n % 3 != 0)
            f.lastOpened = day.addDays(n % 2);
        list.append(f);
    }
    return list;
}
