#pragma once

#include "platform/FileFacts.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One file found by the large-file walk. Identified by `id` alone: two records
// are the same finding only when their ids are equal. Plain value; any thread.
struct LargeFile {
    using Id = quint64;

    Id id = 0;                              // made fresh when the file is found (nextId())
    QString url;                            // absolute path
    qint64 size = 0;                        // st_size (a sparse file counts at its size)
    std::optional<QDateTime> modifiedDate;  // content modification date
    std::optional<QDateTime> lastOpened;    // content access date
    bool isDirectory = false;               // the walk always sets false
    FileFacts::FileId identity;             // (device, inode), for the re-check before a move
    qint64 modifiedNs = 0;                  // st_mtim in nanoseconds, same purpose

    // A new id, never given out before in this process. Thread-safe.
    static Id nextId();

    // The last path component of `url`.
    QString name() const;

    // The kind shown in the list, from the extension of the name (lower-cased,
    // the text after its last "."): "Video", "Audio", "Archive", "Disk image",
    // "Developer", "Document", "Design"; otherwise "Folder" for a folder and
    // "Other" for anything else.
    QString kind() const { return kindOf(url, isDirectory); }
    static QString kindOf(const QString& path, bool isDirectory);

    // When it was last opened, relative to `now` ("3 days ago"); "never"
    // without a date.
    QString lastOpenedText(const QDateTime& now) const;
    QString lastOpenedText() const { return lastOpenedText(QDateTime::currentDateTimeUtc()); }

    // Never opened, or last opened more than a year (365 days) before `now`:
    // the list shows its last-opened text in the warning colour.
    bool isLongUnopened(const QDateTime& now) const;

    static constexpr qint64 longUnopenedSeconds = 31'536'000;
};
