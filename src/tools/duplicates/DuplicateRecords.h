#pragma once

#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

#include <sys/stat.h>

// What the duplicate scanner found on the disk when it built a group: the
// identity, size and content date of one copy, read with lstat. The removal
// hands them to the Trash move, which re-checks them right before it moves a
// copy, so that a copy edited or replaced since the scan is never taken for
// the one that was compared.
using ScannedFacts = ScannerEngine::ExpectedFacts;

// The facts of a stat record.
inline ScannedFacts scannedFacts(const struct stat& st)
{
    return {{st.st_dev, st.st_ino}, qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec)};
}

// One copy of a duplicated content. A fresh id is made when the copy is found.
struct DuplicateFile {
    QUuid id;
    QString url;                            // absolute path (names that are not UTF-8 as FileFacts::decode gives them)
    qint64 size = 0;                        // logical size in bytes
    std::optional<QDateTime> modifiedDate;  // content modification date; none when unreadable
    bool isSelected = false;                // never read by the scanner or the keep rules
    ScannedFacts facts;                     // as read when the group was built
    friend bool operator==(const DuplicateFile&, const DuplicateFile&) = default;
};

// Two or more files with identical content.
struct DuplicateGroup {
    QUuid id;
    QString hash; // SHA-256 of the content, 64 lower-case hexadecimal digits
    QList<DuplicateFile> files;

    // What removing all copies but one frees: the sizes of every copy but the
    // largest (stable: the first of equal sizes). 0 for fewer than two copies.
    qint64 reclaimableBytes() const;
};

namespace DuplicateOrder {
// Newest first by a stable sort on the modification date; a missing date
// counts as the distant past, so undated copies come last and copies of
// equal dates keep their order.
void newestFirst(QList<DuplicateFile>& files);
// Largest reclaimable bytes first, stable.
void largestReclaimableFirst(QList<DuplicateGroup>& groups);
} // namespace DuplicateOrder
