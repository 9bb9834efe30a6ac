#include "tools/privacy/FirefoxHistory.h"

#include "platform/FileFacts.h"
#include "tools/privacy/TrailFacts.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace FirefoxHistory {

namespace {

// One connection, closed on every path out.
class Connection {
public:
    explicit Connection(const QString& path, int flags)
    {
        const QByteArray name = FileFacts::encode(path);
        if (name.isEmpty() || sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 0);
        // A schema from outside may not run functions of its own or write
        // where a well-formed database would not.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // The primary result code of the last call that failed.
    int lastError() const { return m_db ? (sqlite3_errcode(m_db) & 0xff) : SQLITE_CANTOPEN; }
    bool exec(const char* sql) { return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Runs `sql` with `value` bound to ?1; true when it yields a row. Sets
    // `failed` when the statement could not run.
    bool yieldsRow(const char* sql, const char* value, bool* failed)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            *failed = true;
            return false;
        }
        sqlite3_bind_text(statement, 1, value, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            *failed = true;
        return rc == SQLITE_ROW;
    }
    bool hasTable(const char* table, bool* failed)
    {
        return yieldsRow("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", table, failed);
    }
    bool placesHasColumn(const char* column, bool* failed)
    {
        return yieldsRow("SELECT 1 FROM pragma_table_info('moz_places') WHERE name = ?1", column, failed);
    }
    // The integer of a one-value statement; nothing when it fails.
    std::optional<qint64> number(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        std::optional<qint64> value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

bool hasSqliteHeader(const QString& path)
{
    QFile file(path);
    if (!TrailFacts::isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

qint64 sizeWithCompanions(const QString& path)
{
    qint64 bytes = TrailFacts::regularFileSize(path);
    for (const QString& suffix : TrailFacts::databaseCompanions())
        bytes += TrailFacts::regularFileSize(path + suffix);
    return bytes;
}

// The tables of a history database that clearing reads; nothing when it has
// no history tables or they cannot be read.
struct Tables {
    bool bookmarks = false;
    bool keywords = false;
    bool annos = false;
    bool inputHistory = false;
    bool origins = false;

    // The condition of the places clearing removes: those no bookmark or
    // keyword names.
    QByteArray unkept() const
    {
        QByteArray condition = "1";
        if (bookmarks)
            condition += " AND id NOT IN (SELECT fk FROM moz_bookmarks WHERE fk IS NOT NULL)";
        if (keywords)
            condition += " AND id NOT IN (SELECT place_id FROM moz_keywords WHERE place_id IS NOT NULL)";
        return condition;
    }
};

std::optional<Tables> tablesOf(Connection& db)
{
    bool failed = false;
    if (!db.hasTable("moz_places", &failed) || !db.hasTable("moz_historyvisits", &failed) || failed)
        return std::nullopt;
    Tables tables;
    tables.bookmarks = db.hasTable("moz_bookmarks", &failed);
    tables.keywords = db.hasTable("moz_keywords", &failed);
    tables.annos = db.hasTable("moz_annos", &failed);
    tables.inputHistory = db.hasTable("moz_inputhistory", &failed);
    tables.origins = db.hasTable("moz_origins", &failed) && db.placesHasColumn("origin_id", &failed);
    if (failed)
        return std::nullopt;
    return tables;
}

// The history statements, in order, for the tables this database has.
bool clearInTransaction(Connection& db)
{
    const std::optional<Tables> found = tablesOf(db);
    if (!found)
        return false;
    const bool annos = found->annos;
    const bool inputHistory = found->inputHistory;
    const bool origins = found->origins;

    if (!db.exec("DELETE FROM moz_historyvisits"))
        return false;
    if (!db.exec(QByteArray("DELETE FROM moz_places WHERE " + found->unkept()).constData()))
        return false;
    if (annos && !db.exec("DELETE FROM moz_annos WHERE place_id NOT IN (SELECT id FROM moz_places)"))
        return false;
    if (inputHistory && !db.exec("DELETE FROM moz_inputhistory WHERE place_id NOT IN (SELECT id FROM moz_places)"))
        return false;
    if (origins
        && !db.exec("DELETE FROM moz_origins WHERE id NOT IN "
                    "(SELECT origin_id FROM moz_places WHERE origin_id IS NOT NULL)"))
        return false;
    return db.exec("UPDATE moz_places SET visit_count = 0, last_visit_date = NULL");
}

// The history a database holds: a visit, a place clearing would remove, or a
// kept place still marked visited. Nothing when it cannot be read.
std::optional<bool> holdsHistory(Connection& db)
{
    const std::optional<Tables> tables = tablesOf(db);
    if (!tables)
        return std::nullopt;
    const QByteArray sql = "SELECT EXISTS (SELECT 1 FROM moz_historyvisits) OR EXISTS (SELECT 1 FROM moz_places WHERE "
                           + tables->unkept()
                           + ") OR EXISTS (SELECT 1 FROM moz_places WHERE visit_count <> 0 OR last_visit_date IS NOT "
                             "NULL)";
    const std::optional<qint64> holds = db.number(sql.constData());
    if (!holds)
        return std::nullopt;
    return *holds != 0;
}

} // namespace

bool looksLikeHistory(const QString& path)
{
    if (!hasSqliteHeader(path))
        return false;
    Connection db(path, SQLITE_OPEN_READONLY);
    if (!db.isOpen())
        return false;
    bool failed = false;
    const bool found = db.hasTable("moz_places", &failed);
    // A database locked by its running browser cannot be read now; its header
    // says what it is.
    return found || (failed && (db.lastError() == SQLITE_BUSY || db.lastError() == SQLITE_LOCKED));
}

std::optional<qint64> clear(const QString& path)
{
    if (!hasSqliteHeader(path))
        return std::nullopt;
    const qint64 before = sizeWithCompanions(path);
    {
        Connection db(path, SQLITE_OPEN_READWRITE);
        if (!db.isOpen() || !db.exec("BEGIN IMMEDIATE"))
            return std::nullopt;
        if (!clearInTransaction(db) || !db.exec("COMMIT")) {
            db.exec("ROLLBACK");
            return std::nullopt;
        }
        // The history is gone; compacting is a bonus that a lock may refuse.
        db.exec("VACUUM");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return std::max<qint64>(0, before - sizeWithCompanions(path));
}

std::optional<Clearable> clearable(const QString& path)
{
    if (!hasSqliteHeader(path))
        return std::nullopt;
    // What the database and its companions take now: clearing leaves the
    // compacted database alone (its connection, the last, removes the others).
    const qint64 before = sizeWithCompanions(path);
    Connection source(path, SQLITE_OPEN_READONLY);
    Connection copy(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!source.isOpen() || !copy.isOpen())
        return std::nullopt;
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup)
        return std::nullopt;
    const int copied = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (copied != SQLITE_DONE)
        return std::nullopt; // held by the browser, or unreadable
    const std::optional<bool> holds = holdsHistory(copy);
    if (!holds)
        return std::nullopt;
    if (!*holds)
        return Clearable{false, 0};
    // The history never reaches a file of its own, not even a temporary one.
    if (!copy.exec("PRAGMA temp_store = MEMORY") || !copy.exec("BEGIN"))
        return std::nullopt;
    if (!clearInTransaction(copy) || !copy.exec("COMMIT") || !copy.exec("VACUUM"))
        return std::nullopt;
    const std::optional<qint64> pages = copy.number("PRAGMA page_count");
    const std::optional<qint64> pageSize = copy.number("PRAGMA page_size");
    if (!pages || !pageSize)
        return std::nullopt;
    return Clearable{true, std::max<qint64>(0, before - *pages * *pageSize)};
}

} // namespace FirefoxHistory
