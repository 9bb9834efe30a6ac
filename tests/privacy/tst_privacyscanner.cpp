/*
 * Exercises the privacy scanner end to end against throwaway home folders. Each case builds files,
 * folders, links and SQLite databases in a FixtureHome set to a Linux or macOS place table. It
 * then calls PrivacyScanner::scanAll to collect PrivacyItems and either checks their sizes and
 * counts, or passes them to clean and checks the PrivacyCleanResult against what is left on disk.
 * Helpers in the anonymous namespace turn short text lines into fixture entries, render an item
 * list as one comparable string, and pick out the item of one category. The clipboard is
 * process-wide state, so init empties it before every slot; each scan and clean uses a fresh
 * PrivacyScanner.
 */
#include "FixtureHome.h"
#include "PrivacyFixtures.h"
#include "TestMain.h"

#include "platform/Places.h"
#include "tools/privacy/BrowserProfiles.h"
#include "tools/privacy/FirefoxHistory.h"
#include "tools/privacy/PrivacyScanner.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QXmlStreamReader>

#include <unistd.h>

using namespace PrivacyFixtures;

namespace {

// Builds one entry of a fixture from a short text:
//   "f <rel> <bytes>"   a file of that many bytes
//   "d <rel>"           a folder
//   "l <rel> <target>"  a link to <target> (relative to the home folder)
//   "h <rel> <other>"   a second name (hard link) of <other>
// Names may hold spaces: the pieces are separated by "|".
void build(const FixtureHome& home, const QString& line)
{
    // Splitting on "|" rather than spaces lets names such as "Profile 1" or "Visited Links"
    // survive; p[0] chooses the kind and the later pieces must be present as listed above.
    const QStringList p = line.split(u'|');
    // Sizes are parsed with toLongLong, so "f|a/b|100" writes a 100-byte file; a kind outside f,
    // d, l and h adds nothing. A failing QVERIFY in the hard-link branch returns from build only,
    // marking the test failed while the caller's loop goes on.
    if (p[0] == u"f")
        home.writeFile(p[1], p[2].toLongLong());
    else if (p[0] == u"d")
        home.makeDir(p[1]);
    else if (p[0] == u"l")
        home.makeLink(p[1], home.path(p[2]));
    else if (p[0] == u"h")
        QVERIFY(::link(QFile::encodeName(home.path(p[2])).constData(), QFile::encodeName(home.path(p[1])).constData()) == 0);
}

// "Browser History=160, Recent Files Lists=200/1": each item's name, size and
// (when not 0) count, in scan order.
QString describe(const QList<PrivacyItem>& items)
{
    // One piece per item, so the string also pins the order in which scanAll returned the items.
    QStringList out;
    for (const PrivacyItem& item : items) {
        QString text = item.name + u'=' + QString::number(item.size);
        // A count of 0 is left out, so "Browser History=200" has no count while a recent list
        // renders as "Recent Files Lists=200/1".
        if (item.count != 0)
            text += u'/' + QString::number(item.count);
        out << text;
    }
    // An empty item list joins to an empty string, which is what rows expecting no item compare
    // against.
    return out.join(QStringLiteral(", "));
}

// Without this, text left on the clipboard by one slot would add a Clipboard Contents item to the
// next slot's scan.
void emptyClipboard() { QGuiApplication::clipboard()->clear(); }

// Returns the first item of the category in scan order, or a default-constructed item when there
// is none.
PrivacyItem onlyItem(const QList<PrivacyItem>& items, PrivacyCategory category)
{
    for (const PrivacyItem& item : items) {
        if (item.category == category)
            return item;
    }
    // The default item has a null id, so a caller can test QUuid() to mean the category was not
    // found, as historyCountsWhatClearingFrees does after clearing.
    return {};
}

} // namespace

// The privacy engine over fixture homes: what each step finds and measures,
// and what clearing each kind of trail does on disk.
class PrivacyScannerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot.
    void init() { emptyClipboard(); }

    // Each row lists fixture lines for build and the describe string the scan must yield on the
    // Linux table.
    void scanLinux_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected");
        const QString chrome = QStringLiteral(".config/google-chrome/");
        const QString firefox = QStringLiteral(".mozilla/firefox/a.default/");
        QTest::addRow("nothing present gives no item") << QStringList() << QString();
        // History and its -wal, -shm and -journal companions plus Visited Links go into one item:
        // 100 + 50 + 7 + 3 + 40 = 200.
        QTest::addRow("a database counts its companions")
            << QStringList{"f|" + chrome + "Default/History|100", "f|" + chrome + "Default/History-wal|50",
                           "f|" + chrome + "Default/History-shm|7", "f|" + chrome + "Default/History-journal|3",
                           "f|" + chrome + "Default/Visited Links|40"}
            << "Browser History=200";
        // Profile 1/Cookies is a hard link to Default/Cookies, so the same 100 bytes are reachable
        // twice and must be counted once, not as 200.
        QTest::addRow("a file with two names counts once")
            << QStringList{"f|" + chrome + "Default/Cookies|100", "d|" + chrome + "Profile 1",
                           "h|" + chrome + "Profile 1/Cookies|" + chrome + "Default/Cookies"}
            << "Browser Cookies=100";
        // System Profile is rejected by name and Profile 2 is a link, so neither History counts;
        // only Profile 3's Network/Cookies (9 bytes) is found.
        QTest::addRow("System Profile and a link named Profile 2 are no profiles")
            << QStringList{"f|" + chrome + "System Profile/History|100", "f|elsewhere/History|100",
                           "l|" + chrome + "Profile 2|elsewhere", "f|" + chrome + "Profile 3/Network/Cookies|9"}
            << "Browser Cookies=9";
        // The History path is a link to a real 100-byte file, yet the scan measures nothing and
        // gives no item.
        QTest::addRow("a link where a file is expected is not measured")
            << QStringList{"f|elsewhere/History|100", "d|" + chrome + "Default",
                           "l|" + chrome + "Default/History|elsewhere/History"}
            << QString();
        // History exists only as a folder holding a file, so there is no History file to measure.
        QTest::addRow("a folder where a file is expected is not measured")
            << QStringList{"f|" + chrome + "Default/History/inside|100"} << QString();
        // A Flatpak root and a Snap root, each with prefs.js: cookies add 30 + 12 = 42, and the
        // Snap cache folder adds 500.
        QTest::addRow("Flatpak and Snap Firefox")
            << QStringList{"f|.var/app/org.mozilla.firefox/.mozilla/firefox/x.default/prefs.js|1",
                           "f|.var/app/org.mozilla.firefox/.mozilla/firefox/x.default/cookies.sqlite|30",
                           "f|snap/firefox/common/.mozilla/firefox/y.default/prefs.js|1",
                           "f|snap/firefox/common/.mozilla/firefox/y.default/cookies.sqlite|12",
                           "f|snap/firefox/common/.cache/mozilla/firefox/y.default/cache2/a|500"}
            << "Browser Cookies=42, Browser Cache=500";
        // Without prefs.js neither the cookies nor the matching cache folder count, so the scan is
        // empty.
        QTest::addRow("a Firefox folder without prefs.js is no profile")
            << QStringList{"f|.mozilla/firefox/z/cookies.sqlite|30", "f|.cache/mozilla/firefox/z/cache2/a|500"}
            << QString();
        // The Firefox cache folder counts its nested and hidden files, 1000 + 24; Chrome's Default
        // cache adds 76, giving 1100. The 5000 bytes under Other are not counted because there is
        // no Other profile under .config.
        QTest::addRow("cache folders count their content, hidden files too")
            << QStringList{"f|" + firefox + "prefs.js|1", "f|.cache/mozilla/firefox/a.default/cache2/entries/x|1000",
                           "f|.cache/mozilla/firefox/a.default/.hidden|24", "f|.cache/google-chrome/Default/Cache/y|76",
                           "d|" + chrome + "Default", "f|.cache/google-chrome/Other/Cache/z|5000"}
            << "Browser Cache=1100";
        // The first list is a 200-byte file; .recently-used.xbel is a folder and adds neither size
        // nor count.
        QTest::addRow("recent lists: files counted, a folder of that name skipped")
            << QStringList{"f|.local/share/recently-used.xbel|200", "d|.recently-used.xbel"}
            << "Recent Files Lists=200/1";
        // Two zero-byte lists still yield an item, with size 0 and count 2.
        QTest::addRow("an empty recent list still gives the item")
            << QStringList{"f|.local/share/recently-used.xbel|0", "f|.recently-used.xbel|0"}
            << "Recent Files Lists=0/2";
        // A places.sqlite that fails the history check gives no history item, and prefs.js alone
        // yields nothing either.
        QTest::addRow("garbage places.sqlite is not counted")
            << QStringList{"f|" + firefox + "prefs.js|1", "f|" + firefox + "places.sqlite|4096"} << QString();
    }
    void scanLinux()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        // The fixture home is built with the Linux place table.
        FixtureHome home(Places::Table::Linux);
        for (const QString& entry : entries)
            build(home, entry);
        // An empty callback: this scan takes no progress reports.
        const QList<PrivacyItem> items = PrivacyScanner().scanAll({});
        QCOMPARE(describe(items), expected);
        // For every found item, its size must equal the sum of its trails' sizes, and it must
        // start out selected.
        for (const PrivacyItem& item : items) {
            qint64 sum = 0;
            for (const PrivacyTrail& trail : item.trails)
                sum += trail.size;
            QCOMPARE(item.size, sum);
            QVERIFY(item.isSelected);
        }
    }

    // Firefox keeps its history in the database that also holds the
    // bookmarks: the history trail counts what clearing it frees, exactly
    // what the clear then reports, never the database kept for the
    // bookmarks; once cleared it is no trail (nothing to tick again).
    void historyCountsWhatClearingFrees_data()
    {
        // Extra visits inserted on top of the three the fixture database already holds.
        QTest::addColumn<int>("visits");
        QTest::addColumn<bool>("inLog"); // the history lies in a write-ahead log beside the database
        // With no extra visits, only the fixture's own rows are there and the database stays
        // small.
        QTest::addRow("three visits") << 0 << false;
        QTest::addRow("three thousand more visits") << 3000 << false;
        QTest::addRow("visits in the write-ahead log") << 3000 << true;
    }
    // Measures the history trail of a real places database, then clears it and checks the reported
    // and freed sizes agree.
    void historyCountsWhatClearingFrees()
    {
        QFETCH(int, visits);
        QFETCH(bool, inLog);
        FixtureHome home(Places::Table::Linux);
        const QString profile = firefoxProfile(home, QStringLiteral("p.default"));
        const QString places = profile + QStringLiteral("/places.sqlite");
        QVERIFY(makePlaces(places));
        // Write-ahead mode must be set before the rows are added, so that they land in the -wal
        // file.
        if (inLog)
            QVERIFY(runSql(places, "PRAGMA journal_mode = WAL;"));
        if (visits > 0) {
            // The visits are written through SQLite directly rather than through the code under
            // test.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(places.toUtf8().constData(), &db), SQLITE_OK);
            // Closed without copying the log into the database: the log stays.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            // The recursive query yields ids 10 to visits + 9, one per visit; for 3000 that is 10
            // to 3009. Each place gets a long URL and a title, and each gets one row in
            // moz_historyvisits.
            const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                   + QByteArray::number(visits + 9)
                                   + ") INSERT INTO moz_places SELECT i, 'https://site' || i || '.example/some/long/"
                                     "path/to/a/page', 'A page title', 1, i, 2 FROM n;"
                                     "INSERT INTO moz_historyvisits SELECT id, id, id FROM moz_places WHERE id >= 10;";
            // Turning off automatic checkpoints keeps the new rows in the log during the insert;
            // together with NO_CKPT_ON_CLOSE the -wal file is still there after close.
            QCOMPARE(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // The log file exists exactly in the inLog row, so that row really measures a history held
        // in the log.
        QCOMPARE(QFileInfo::exists(places + QStringLiteral("-wal")), inLog);
        // A second SQLite database with an unrelated table checks that looksLikeHistory does not
        // accept any database.
        QVERIFY(runSql(home.path(QStringLiteral("other.sqlite")), "CREATE TABLE t (x);"));
        QVERIFY(FirefoxHistory::looksLikeHistory(places));
        QVERIFY(!FirefoxHistory::looksLikeHistory(home.path(QStringLiteral("other.sqlite"))));

        // Database plus companions as they lie on disk; QFileInfo reports 0 for a companion that
        // does not exist.
        const qint64 onDisk = QFileInfo(places).size() + QFileInfo(places + QStringLiteral("-wal")).size()
                              + QFileInfo(places + QStringLiteral("-shm")).size();
        const PrivacyItem history = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserHistory);
        // Firefox history is one trail of kind places, not a set of files to delete.
        QCOMPARE(history.trails.size(), 1);
        QCOMPARE(history.trails[0].kind, PrivacyTrail::Kind::places);
        // The measured size stays below the files' total because the database is kept for the
        // bookmarks.
        QVERIFY2(history.size < onDisk, qPrintable(QString::number(history.size)));
        // With 3000 extra visits the history must account for more than half of what is on disk.
        if (visits > 0)
            QVERIFY2(history.size > onDisk / 2, qPrintable(QString::number(history.size)));
        // Scanning only reads: the history is all there.
        QCOMPARE(queryText(places, "SELECT count(*) FROM moz_historyvisits"), QString::number(visits + 3));

        // The cleaner must report freeing exactly the size the scan showed, so the user sees the
        // same number before and after.
        const PrivacyCleanResult result = PrivacyScanner().clean({history});
        QCOMPARE(result.cleared, QList<QUuid>{history.id});
        QCOMPARE(result.freed, history.size);
        // The bookmark titled Kept in the fixture database survives the clear.
        QCOMPARE(queryText(places, "SELECT title FROM moz_bookmarks"), QStringLiteral("Kept"));
        // Cleared, the database kept for the bookmarks is no trail.
        QVERIFY(FirefoxHistory::looksLikeHistory(places));
        // A rescan finds no history item, so onlyItem returns the default item whose id is null.
        QCOMPARE(onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserHistory).id, QUuid());
    }

    // Checks the progress labels and fractions a Linux scan reports and the order of the items it
    // returns.
    void stepsAndOrder()
    {
        FixtureHome home(Places::Table::Linux);
        home.writeFile(QStringLiteral(".config/chromium/Default/Cookies"), 10);
        home.writeFile(QStringLiteral(".config/chromium/Default/History"), 20);
        home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/a"), 30);
        home.writeFile(QStringLiteral(".local/share/recently-used.xbel"), 40);
        // Clipboard text makes the clipboard step produce an item, here with size 0 and count 1.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
        QStringList reports;
        const QList<PrivacyItem> items = PrivacyScanner().scanAll(
            [&reports](const QString& label, double fraction) { reports << label + u' ' + QString::number(fraction); });
        // All nine steps report even on Linux, where the quarantine and location steps find
        // nothing, and the scan ends with "Done 1". The items come back in the same order as the
        // steps.
        QCOMPARE(reports, (QStringList{"Scanning browser history... 0.1", "Scanning browser cookies... 0.22",
                                       "Scanning browser cache... 0.34", "Scanning recent files... 0.45",
                                       "Scanning recent apps... 0.55", "Scanning downloads list... 0.65",
                                       "Scanning clipboard... 0.73", "Scanning quarantine database... 0.83",
                                       "Scanning location cache... 0.93", "Done 1"}));
        QCOMPARE(describe(items), QStringLiteral("Browser History=20, Browser Cookies=10, Browser Cache=30, "
                                                 "Recent Files Lists=40/1, Clipboard Contents=0/1"));
    }

    // Checks how a macOS scan files each shared-file list and preference file into its category.
    void macOSCountsEachListOnce()
    {
        FixtureHome home(Places::Table::macOS);
        const QString lists = QStringLiteral("Library/Application Support/com.apple.sharedfilelist/");
        // Only a.sfl2 makes up Recent Files Lists (10 bytes, count 1); b.SFL2 and c.sfl3 are not
        // counted there.
        home.writeFile(lists + QStringLiteral("a.sfl2"), 10);
        home.writeFile(lists + QStringLiteral("b.SFL2"), 20);
        home.writeFile(lists + QStringLiteral("c.sfl3"), 30);
        // The RecentDownloads list appears only as Downloads History=40, not also among the recent
        // files.
        home.writeFile(lists + QStringLiteral("com.apple.LSSharedFileList.RecentDownloads.sfl2"), 40);
        home.writeFile(QStringLiteral("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2"), 100);
        // A zero-byte Dock preference file still yields an item, shown as "Recent Apps (Dock)=0"
        // with no count.
        home.writeFile(QStringLiteral("Library/Preferences/com.apple.dock.plist"), 0);
        home.writeFile(QStringLiteral("Library/Safari/History.db"), 60);
        home.writeFile(QStringLiteral("Library/Caches/com.apple.Safari/x"), 70);
        home.writeFile(QStringLiteral("Library/Caches/locationd/y"), 5);
        // No clipboard item appears because init emptied the clipboard.
        QCOMPARE(describe(PrivacyScanner().scanAll({})),
                 QStringLiteral("Browser History=60, Browser Cache=70, Recent Files Lists=10/1, Recent Apps (Dock)=0, "
                                "Downloads History=40, Quarantine Database=100, Location Cache=5"));
    }

    void rootsAndCachesPairUp_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addRow("Linux") << Places::Table::Linux;
        QTest::addRow("macOS") << Places::Table::macOS;
    }
    // On both tables, each browser's root list must hold as many entries as its cache list.
    void rootsAndCachesPairUp()
    {
        QFETCH(Places::Table, table);
        using K = Places::Key;
        QCOMPARE(Places::texts(K::privacyChromiumRoots, table).size(), Places::texts(K::privacyChromiumCaches, table).size());
        QCOMPARE(Places::texts(K::privacyFirefoxRoots, table).size(), Places::texts(K::privacyFirefoxCaches, table).size());
    }

    // Only "Default" or "Profile " followed by digits alone name a Chromium profile; a trailing
    // non-digit or a missing number fails.
    void chromiumProfileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("profile");
        QTest::addRow("Default") << "Default" << true;
        QTest::addRow("Profile 12") << "Profile 12" << true;
        QTest::addRow("System Profile") << "System Profile" << false;
        QTest::addRow("Guest Profile") << "Guest Profile" << false;
        QTest::addRow("Profile without number") << "Profile " << false;
        QTest::addRow("Profile 1x") << "Profile 1x" << false;
    }
    void chromiumProfileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, profile);
        QCOMPARE(BrowserProfiles::isChromiumProfileName(name), profile);
    }

    // --- clearing -----------------------------------------------------------------------

    void clearsCookiesWithCompanions()
    {
        FixtureHome home(Places::Table::Linux);
        const QString profile = firefoxProfile(home, QStringLiteral("p.default"));
        home.writeFile(QStringLiteral(".mozilla/firefox/p.default/cookies.sqlite"), 8192);
        home.writeFile(QStringLiteral(".mozilla/firefox/p.default/cookies.sqlite-wal"), 268000);
        home.writeFile(QStringLiteral(".mozilla/firefox/p.default/cookies.sqlite-shm"), 32768);
        const PrivacyItem cookies = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserCookies);
        // 8192 + 268000 + 32768 = 308960 bytes in one item.
        QCOMPARE(cookies.size, 8192 + 268000 + 32768);
        const PrivacyCleanResult result = PrivacyScanner().clean({cookies});
        QCOMPARE(result.cleared, QList<QUuid>{cookies.id});
        QCOMPARE(result.freed, cookies.size);
        for (const char* name : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-shm"})
            QVERIFY(!QFileInfo::exists(profile + u'/' + QLatin1String(name)));
        // prefs.js, written by firefoxProfile, remains, so the folder is still a profile.
        QVERIFY(QFileInfo::exists(profile + QStringLiteral("/prefs.js")));
    }

    // Of two Firefox profiles, only the idle one is cleared when the other is marked as running.
    void runningProfileIsNotTouched()
    {
        FixtureHome home(Places::Table::Linux);
        const QString running = firefoxProfile(home, QStringLiteral("run.default"));
        const QString idle = firefoxProfile(home, QStringLiteral("idle.default"));
        home.writeFile(QStringLiteral(".mozilla/firefox/run.default/cookies.sqlite"), 100);
        home.writeFile(QStringLiteral(".mozilla/firefox/idle.default/cookies.sqlite"), 50);
        // Firefox's lock is a link to "address:+pid", which never exists.
        home.makeLink(QStringLiteral(".mozilla/firefox/run.default/lock"), QStringLiteral("127.0.0.1:+4242"));
        const PrivacyItem cookies = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserCookies);
        // The scan still counts both profiles: 100 + 50 = 150.
        QCOMPARE(cookies.size, 150);
        const PrivacyCleanResult result = PrivacyScanner().clean({cookies});
        // The item as a whole is not cleared, yet the idle trail's 50 bytes are freed and
        // browserRan is set.
        QVERIFY(result.cleared.isEmpty());
        QVERIFY(result.browserRan);
        QCOMPARE(result.freed, 50);
        QCOMPARE(result.notCleared.size(), 1);
        // The item returned as not cleared carries only the running profile's 100 bytes, with the
        // browser-running reason naming Firefox.
        QCOMPARE(result.notCleared[0].item.size, 100);
        QCOMPARE(result.notCleared[0].reason, PrivacyScanner::browserRunningReason(QStringLiteral("Firefox")));
        QCOMPARE(QFileInfo(running + QStringLiteral("/cookies.sqlite")).size(), 100);
        QVERIFY(!QFileInfo::exists(idle + QStringLiteral("/cookies.sqlite")));
    }

    // Trails are cleared several at a time: each item still gets exactly the
    // outcome of its own trails, whatever order they finish in.
    void manyProfilesClearedTogether()
    {
        FixtureHome home(Places::Table::Linux);
        qint64 total = 0;
        // Profile p gets a cookies file of 10 * (p + 1) bytes, 10 to 120, which adds up to 780.
        for (int p = 0; p < 12; ++p) {
            const QString name = QStringLiteral("p%1.default").arg(p);
            firefoxProfile(home, name);
            home.writeFile(QStringLiteral(".mozilla/firefox/%1/cookies.sqlite").arg(name), 10 * (p + 1));
            total += 10 * (p + 1);
        }
        // Only p7 is locked; its cookies file holds 10 * 8 = 80 bytes.
        home.makeLink(QStringLiteral(".mozilla/firefox/p7.default/lock"), QStringLiteral("127.0.0.1:+4242"));
        home.makeDir(QStringLiteral(".config/chromium/Default"));
        for (int f = 0; f < 40; ++f) {
            // Forty 100-byte files spread over folders d0 to d6, adding 4000, so total is 4780.
            home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/d%1/f").arg(f % 7) + QString::number(f), 100);
            total += 100;
        }
        const QList<PrivacyItem> found = PrivacyScanner().scanAll({});
        const PrivacyItem cookies = onlyItem(found, PrivacyCategory::browserCookies);
        const PrivacyItem cache = onlyItem(found, PrivacyCategory::browserCache);
        QCOMPARE(cookies.trails.size(), 12);
        QCOMPARE(cookies.size + cache.size, total);

        const PrivacyCleanResult result = PrivacyScanner().clean({cookies, cache});
        // Cache is fully cleared; cookies are not, because of p7.
        QCOMPARE(result.cleared, QList<QUuid>{cache.id});
        // Everything except p7's 80 bytes is freed: 4780 - 80 = 4700.
        QCOMPARE(result.freed, total - 80);
        QCOMPARE(result.notCleared.size(), 1);
        QCOMPARE(result.notCleared[0].item.id, cookies.id);
        QCOMPARE(result.notCleared[0].item.size, 80);
        // The leftover cookies item is cut down to p7's single trail, with its size recomputed to
        // 80.
        QCOMPARE(result.notCleared[0].item.trails.size(), 1);
        QVERIFY(result.notCleared[0].item.trails[0].path.endsWith(QStringLiteral("p7.default/cookies.sqlite")));
        QCOMPARE(QFileInfo(home.path(QStringLiteral(".mozilla/firefox/p7.default/cookies.sqlite"))).size(), 80);
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral(".mozilla/firefox/p6.default/cookies.sqlite"))));
        // The chromium cache folder is left with no entries of any kind, hidden or system.
        QVERIFY(QDir(home.path(QStringLiteral(".cache/chromium/Default"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // A token cancelled before clean starts must leave every item and file as it was.
    void cancelledCleanTouchesNothing()
    {
        FixtureHome home(Places::Table::Linux);
        firefoxProfile(home, QStringLiteral("p.default"));
        const QString cookiesFile = home.writeFile(QStringLiteral(".mozilla/firefox/p.default/cookies.sqlite"), 100);
        home.makeDir(QStringLiteral(".config/chromium/Default"));
        const QString cached = home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/a"), 100);
        const QList<PrivacyItem> found = PrivacyScanner().scanAll({});
        QCOMPARE(found.size(), 2);
        CancelToken cancel;
        cancel.cancel();
        const PrivacyCleanResult result = PrivacyScanner().clean(found, cancel);
        QVERIFY(result.cleared.isEmpty());
        QCOMPARE(result.freed, 0);
        // Both items come back whole, each with the not-cleared reason and its full 100 bytes.
        QCOMPARE(result.notCleared.size(), 2);
        for (const auto& left : result.notCleared) {
            QCOMPARE(left.reason, PrivacyScanner::notClearedReason());
            QCOMPARE(left.item.size, 100);
        }
        QVERIFY(QFileInfo::exists(cookiesFile));
        QVERIFY(QFileInfo::exists(cached));
    }

    // Clearing Firefox history must empty the visit tables yet keep the bookmarked place and its
    // data.
    void historyClearedBookmarksKept()
    {
        FixtureHome home(Places::Table::Linux);
        const QString places = firefoxProfile(home, QStringLiteral("p.default")) + QStringLiteral("/places.sqlite");
        QVERIFY(makePlaces(places));
        const PrivacyItem history = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserHistory);
        const PrivacyCleanResult result = PrivacyScanner().clean({history});
        QCOMPARE(result.cleared, QList<QUuid>{history.id});
        // Only a non-negative amount is required, since the database itself stays on disk.
        QVERIFY(result.freed >= 0);
        QCOMPARE(queryText(places, "SELECT count(*) FROM moz_historyvisits"), QStringLiteral("0"));
        QCOMPARE(queryText(places, "SELECT group_concat(url) FROM moz_places"), QStringLiteral("https://kept.example/"));
        // The kept place is reset to a visit count of 0 with no last visit date.
        QCOMPARE(queryText(places, "SELECT visit_count || '/' || ifnull(last_visit_date, 'none') FROM moz_places"),
                 QStringLiteral("0/none"));
        QCOMPARE(queryText(places, "SELECT title FROM moz_bookmarks"), QStringLiteral("Kept"));
        // The origins table keeps only the bookmarked host, and annotations and input history end
        // up empty.
        QCOMPARE(queryText(places, "SELECT group_concat(host) FROM moz_origins"), QStringLiteral("kept.example"));
        QCOMPARE(queryText(places, "SELECT count(*) FROM moz_annos"), QStringLiteral("0"));
        QCOMPARE(queryText(places, "SELECT count(*) FROM moz_inputhistory"), QStringLiteral("0"));
    }

    void historyUntouchedWhenItCannotBeCleared_data()
    {
        // Each row is SQL that builds a database clear cannot fully process.
        QTest::addColumn<QByteArray>("setup");
        QTest::addRow("no moz_places table") << QByteArray("CREATE TABLE moz_historyvisits (id INTEGER);");
        QTest::addRow("a statement fails midway")
            << QByteArray("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
                          "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, place_id INTEGER);"
                          "INSERT INTO moz_places VALUES (1, 'https://a.example/');"
                          "INSERT INTO moz_historyvisits VALUES (1, 1);");
    }
    void historyUntouchedWhenItCannotBeCleared()
    {
        QFETCH(QByteArray, setup);
        FixtureHome home(Places::Table::Linux);
        const QString places = home.path(QStringLiteral("places.sqlite"));
        // Written at the home's top level, outside any profile, since FirefoxHistory::clear is
        // called on the path directly.
        QVERIFY(runSql(places, setup.constData()));
        // The second case lacks visit_count: the last statement fails and the
        // visits deleted before it come back.
        QVERIFY(!FirefoxHistory::clear(places));
        // Only the second row has moz_places; there its single visit must be back after the failed
        // clear.
        if (queryText(places, "SELECT count(*) FROM sqlite_master WHERE name = 'moz_places'") == u"1")
            QCOMPARE(queryText(places, "SELECT count(*) FROM moz_historyvisits"), QStringLiteral("1"));
    }

    // A database locked by another connection makes clear fail rather than block.
    void busyHistoryIsNotWaitedFor()
    {
        FixtureHome home(Places::Table::Linux);
        const QString places = home.path(QStringLiteral("places.sqlite"));
        QVERIFY(makePlaces(places));
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(places.toUtf8().constData(), &holder), SQLITE_OK);
        // An exclusive transaction held by a second connection keeps the database busy while clear
        // runs.
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(!FirefoxHistory::clear(places));
        // The lock is released before reading, so the query below can run; the fixture's three
        // visits must still be there.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QCOMPARE(queryText(places, "SELECT count(*) FROM moz_historyvisits"), QStringLiteral("3"));
    }

    // A file of 5000 'g' bytes named places.sqlite must come through clear byte for byte, with no
    // -journal file left beside it.
    void garbageHistoryIsUntouched()
    {
        FixtureHome home(Places::Table::Linux);
        const QByteArray garbage(5000, 'g');
        const QString places = home.writeText(QStringLiteral("places.sqlite"), garbage);
        QVERIFY(!FirefoxHistory::clear(places));
        QFile file(places);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
        QVERIFY(!QFileInfo::exists(places + QStringLiteral("-journal")));
    }

    // Clearing a recent list rewrites it as an empty list rather than deleting it.
    void recentListBecomesEmptyList()
    {
        FixtureHome home(Places::Table::Linux);
        // One bookmark padded with 3000 spaces makes the rewritten file clearly smaller.
        const QString list = home.writeText(QStringLiteral(".local/share/recently-used.xbel"),
                                            QByteArray("<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"file:///a\"/>")
                                                + QByteArray(3000, ' ') + "</xbel>");
        const PrivacyItem recent = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::recentFiles);
        const PrivacyCleanResult result = PrivacyScanner().clean({recent});
        QCOMPARE(result.cleared, QList<QUuid>{recent.id});
        // The file stays, so what is freed is the old size minus the new one.
        QCOMPARE(result.freed, recent.size - QFileInfo(list).size());
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList elements;
        // The rewritten file must parse cleanly and hold only the xbel root element.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                elements << xml.name().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(elements, QStringList{QStringLiteral("xbel")});
        // No other file, hidden or not, is left beside the list in .local/share.
        QCOMPARE(QDir(home.path(QStringLiteral(".local/share"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("recently-used.xbel")});
    }

    // Paths swapped for links between scan and clean must not be followed or cleared.
    void trailSwappedForLinkIsNotFollowed()
    {
        FixtureHome home(Places::Table::Linux);
        home.writeFile(QStringLiteral(".config/chromium/Default/Cookies"), 100);
        home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/a"), 100);
        const QString target = home.writeFile(QStringLiteral("keep/Cookies"), 10);
        const QString keptFolder = home.writeFile(QStringLiteral("keep/folder/a"), 10);
        const QList<PrivacyItem> items = PrivacyScanner().scanAll({});
        // After the scan, the cookies file becomes a link to keep/Cookies and the cache folder a
        // link to keep/folder.
        QFile::remove(home.path(QStringLiteral(".config/chromium/Default/Cookies")));
        home.makeLink(QStringLiteral(".config/chromium/Default/Cookies"), target);
        QDir(home.path(QStringLiteral(".cache/chromium/Default"))).removeRecursively();
        home.makeLink(QStringLiteral(".cache/chromium/Default"), home.path(QStringLiteral("keep/folder")));
        const PrivacyCleanResult result = PrivacyScanner().clean(items);
        QVERIFY(result.cleared.isEmpty());
        QCOMPARE(result.freed, 0);
        // Both items are refused with the changed reason, nothing is freed, and both link targets
        // still exist.
        QCOMPARE(result.notCleared.size(), 2);
        QCOMPARE(result.notCleared[0].reason, PrivacyScanner::changedReason());
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(QFileInfo::exists(keptFolder));
    }

    // A cache folder is emptied of its own entries, hidden ones included, without reaching through
    // a link inside it.
    void cacheFolderEmptiedAndKept()
    {
        FixtureHome home(Places::Table::Linux);
        home.writeFile(QStringLiteral(".cache/chromium/Default/Cache/a"), 100);
        home.writeFile(QStringLiteral(".cache/chromium/Default/.b"), 20);
        home.writeFile(QStringLiteral("outside/c"), 5);
        home.makeLink(QStringLiteral(".cache/chromium/Default/link"), home.path(QStringLiteral("outside")));
        home.makeDir(QStringLiteral(".config/chromium/Default"));
        const PrivacyItem cache = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserCache);
        // Only a (100) and .b (20) count; the link to outside adds nothing.
        QCOMPARE(cache.size, 120);
        const PrivacyCleanResult result = PrivacyScanner().clean({cache});
        QCOMPARE(result.cleared, QList<QUuid>{cache.id});
        QCOMPARE(result.freed, 120);
        // After clearing, no entries of any kind remain in the folder, and the file the link
        // pointed to is still there.
        QVERIFY(QDir(home.path(QStringLiteral(".cache/chromium/Default"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral("outside/c"))));
    }

    // Both macOS items lie under Library/Preferences, and clean refuses both, giving a reason that
    // names that folder.
    void guardRefusalKeepsTheItem()
    {
        FixtureHome home(Places::Table::macOS);
        home.writeFile(QStringLiteral("Library/Preferences/com.apple.dock.plist"), 300);
        home.writeFile(QStringLiteral("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2"), 200);
        QList<PrivacyItem> items = PrivacyScanner().scanAll({});
        QCOMPARE(items.size(), 2);
        const PrivacyCleanResult result = PrivacyScanner().clean(items);
        QVERIFY(result.cleared.isEmpty());
        QCOMPARE(result.freed, 0);
        QCOMPARE(result.notCleared.size(), 2);
        QVERIFY(result.notCleared[0].reason.contains(QStringLiteral("Library/Preferences")));
        // The Dock preference file is still on disk after the refusal.
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral("Library/Preferences/com.apple.dock.plist"))));
    }

    // A clipboard item counts as cleared only if the clipboard is still empty after clean.
    void clipboardCountsOnlyWhenEmptied()
    {
        FixtureHome home(Places::Table::Linux);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("secret"));
        const PrivacyItem item = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::clipboard);
        QCOMPARE(item.count, 1);
        // With no owner refilling it, the clear succeeds and the text is gone.
        QCOMPARE(PrivacyScanner().clean({item}).cleared, QList<QUuid>{item.id});
        QVERIFY(clipboard->text().isEmpty());

        // An owner that fills it again at once.
        clipboard->setText(QStringLiteral("again"));
        // The handler puts the text back whenever the clipboard turns empty, so clean sees it
        // refilled.
        const auto refill = connect(clipboard, &QClipboard::dataChanged, this, [clipboard] {
            if (clipboard->text().isEmpty())
                clipboard->setText(QStringLiteral("again"));
        });
        const PrivacyCleanResult refilled = PrivacyScanner().clean({item});
        // Disconnected before the checks so the refill cannot outlive this slot; init empties the
        // clipboard before the next one.
        disconnect(refill);
        QVERIFY(refilled.cleared.isEmpty());
        QCOMPARE(refilled.notCleared.size(), 1);
    }

    // A trail whose file disappears before clean still leaves its item cleared, with 0 bytes
    // freed.
    void vanishedTrailCountsAsCleared()
    {
        FixtureHome home(Places::Table::Linux);
        home.writeFile(QStringLiteral(".config/chromium/Default/History"), 100);
        const PrivacyItem history = onlyItem(PrivacyScanner().scanAll({}), PrivacyCategory::browserHistory);
        QFile::remove(home.path(QStringLiteral(".config/chromium/Default/History")));
        const PrivacyCleanResult result = PrivacyScanner().clean({history});
        QCOMPARE(result.cleared, QList<QUuid>{history.id});
        QCOMPARE(result.freed, 0);
    }
};

MORVANE_TEST_MAIN(PrivacyScannerTest)
#include "tst_privacyscanner.moc"
