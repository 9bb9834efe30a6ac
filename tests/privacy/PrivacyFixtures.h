#pragma once

#include "FixtureHome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// Browser profiles and databases made in a fixture home for the privacy tests.
namespace PrivacyFixtures {

// A Firefox profile (prefs.js inside) below ~/.mozilla/firefox (or `root`);
// returns its folder.
inline QString firefoxProfile(const FixtureHome& home, const QString& name,
                              const QString& root = QStringLiteral(".mozilla/firefox"))
{
    home.writeText(root + u'/' + name + QStringLiteral("/prefs.js"), "// prefs\n");
    return home.path(root + u'/' + name);
}

// Runs SQL on a database made (or opened) at `path`; false on any error.
inline bool runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The first column of the first row of `sql` as text; "<error>" when it fails.
inline QString queryText(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QString out = QStringLiteral("<error>");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            out = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                                 : QString();
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return out;
}

// A places.sqlite with the tables history clearing reads: one bookmarked
// place, two places only visited, three visits, an annotation and input
// history for the visited ones, and an origin each.
inline bool makePlaces(const QString& path)
{
    return runSql(path,
                  "CREATE TABLE moz_origins (id INTEGER PRIMARY KEY, host TEXT);"
                  "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_count INTEGER,"
                  " last_visit_date INTEGER, origin_id INTEGER);"
                  "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, place_id INTEGER, visit_date INTEGER);"
                  "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, fk INTEGER, title TEXT);"
                  "CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY, keyword TEXT, place_id INTEGER);"
                  "CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER, content TEXT);"
                  "CREATE TABLE moz_inputhistory (place_id INTEGER, input TEXT);"
                  "INSERT INTO moz_origins VALUES (1, 'kept.example'), (2, 'visited.example'), (3, 'other.example');"
                  "INSERT INTO moz_places VALUES (1, 'https://kept.example/', 'Kept', 1, 100, 1),"
                  " (2, 'https://visited.example/', 'Visited', 1, 200, 2),"
                  " (3, 'https://other.example/', 'Other', 1, 300, 3);"
                  "INSERT INTO moz_historyvisits VALUES (1, 1, 100), (2, 2, 200), (3, 3, 300);"
                  "INSERT INTO moz_bookmarks VALUES (1, 1, 'Kept');"
                  "INSERT INTO moz_annos VALUES (1, 2, 'note');"
                  "INSERT INTO moz_inputhistory VALUES (3, 'oth');");
}

} // namespace PrivacyFixtures
