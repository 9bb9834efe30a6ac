#pragma once

#include "platform/FileFacts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the duplicate scanner found on the disk when it built a group: the
// identity, size and content date of one copy, read with lstat. The removal
// re-checks them right before it moves a copy, so that a copy edited or
// replaced since the scan is never taken for the one that was compared.
struct ScannedFacts {
    FileFacts::FileId id;
    qint64 size = 0;
    qint64 mtimeNs = 0; // content modification time, nanoseconds since the epoch
    friend bool operator==(const ScannedFacts&, const ScannedFacts&) = default;
};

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
