#pragma once

#include <QString>

#include <optional>

// Firefox keeps history and bookmarks in one database (places.sqlite): its
// history is cleared inside it, the bookmarks stay. The file is opened without
// following a link and without waiting for a lock; its statements are fixed
// texts (nothing read from outside reaches SQL). Any thread.
namespace FirefoxHistory {

// True when `path` is a regular SQLite file holding a moz_places table. A
// database another program holds locked counts when its header is SQLite's.
bool looksLikeHistory(const QString& path);

// In one transaction: removes every visit, every place no bookmark or keyword
// names, the annotations, input history and origins of no remaining place
// (those tables where present), and marks the rest unvisited; then compacts
// the file and truncates its write-ahead log. Any error rolls the transaction
// back and answers nothing: the history is untouched. Otherwise answers the
// bytes the database and its companions shrank by (0 or more).
std::optional<qint64> clear(const QString& path);

// What clear() would do now, found by clearing a copy made in memory (the
// file is only read): whether the database holds history at all (a visit, a
// place no bookmark or keyword keeps, a place marked visited), and the bytes
// the database and its companions would shrink by, as clear() reports them;
// the database kept for the bookmarks is not counted. Nothing when it cannot be read (its
// running browser holds it locked) or is no history database.
struct Clearable {
    bool holdsHistory = false;
    qint64 frees = 0;
};
std::optional<Clearable> clearable(const QString& path);

} // namespace FirefoxHistory
