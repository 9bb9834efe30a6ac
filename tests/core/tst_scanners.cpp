/*
 * Tests ScannerEngine's per-category scans against files laid out by FixtureHome under the macOS
 * place table. Some tests write real files and let the engine measure allocated size. Others
 * replace the measure with table(), a lookup from path to size in which unknown paths measure 0,
 * so sizes can sit exactly on a threshold without writing that much data. An update sink collects
 * the ScanUpdate reports sent as items are added, for comparison with the returned items. The
 * cases cover which entries are kept or skipped, their order, names and dates, backup names, names
 * that are not UTF-8 and deleting such an entry, and the leftovers thresholds and order.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/ScanLocations.h"
#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Update = ScannerEngine::ScanUpdate;

namespace {

// Sizes placed exactly on the thresholds: the scanners' measure is replaced
// by a table (paths not in it measure 0).
ScannerEngine::Measure table(const QHash<QString, qint64>& sizes)
{
    // Captures the hash by value, so the returned measure stays valid after the caller's hash is
    // gone.
    return [sizes](const QString& path) { return sizes.value(path, 0); };
}

// Item names in the order the scanner returned them, for short list comparisons.
QStringList names(const QList<JunkItem>& items)
{
    QStringList out;
    for (const JunkItem& i : items)
        out << i.name;
    return out;
}

QStringList names(const std::optional<CleanCategory>& category) { return category ? names(category->items) : QStringList{"<none>"}; }

// A fixed local time set as a modification date and expected back in items and backup names.
const QDateTime kDate(QDate(2026, 3, 4), QTime(10, 20, 30));

} // namespace

// The location scanners (path lists and folder listings), the leftovers
// scanner and the names they give.
class ScannersTest : public QObject {
    Q_OBJECT
private slots:
    // Each path that exists and measures at least 1 byte, in table order,
    // named by its last component, dated, and reported as it is added.
    void scanPathsMeasuresAndReports()
    {
        FixtureHome fx(Places::Table::macOS);
        // 30000 bytes under DerivedData, so that folder measures at least 1 byte.
        const QString derived = fx.writeFile("Library/Developer/Xcode/DerivedData/App-abc/Build/x.o", 30000);
        fx.writeFile("Library/Developer/Xcode/tvOS DeviceSupport/17.0/Symbols/lib", 9000);
        // Holds data, yet its folder is not among the results.
        fx.writeFile("Library/Developer/Xcode/iOS DeviceSupport/.hidden-only", 50000);
        // A link to DerivedData standing in for a folder is not reported as an item.
        fx.makeLink("Library/Developer/Xcode/watchOS DeviceSupport", fx.path("Library/Developer/Xcode/DerivedData"));
        // Set after the files are written, since writing inside the folder would change its time.
        FixtureHome::setModified(fx.path("Library/Developer/Xcode/DerivedData"), kDate);
        Q_UNUSED(derived);

        ScannerEngine engine;
        QList<Update> updates;
        engine.setUpdateSink([&](const Update& u) { updates << u; });
        const auto category = engine.scanXcodeCache();
        QVERIFY(category);
        QCOMPARE(category->type, CategoryType::xcodeCache);
        QCOMPARE(names(category), QStringList({"DerivedData", "tvOS DeviceSupport"}));
        const JunkItem& first = category->items[0];
        QCOMPARE(first.path, fx.path("Library/Developer/Xcode/DerivedData"));
        // The size is the folder's allocated size as allocatedSize reports it.
        QCOMPARE(first.size, ScannerEngine::allocatedSize(first.path));
        QCOMPARE(first.modifiedDate, std::optional<QDateTime>(kDate));

        // One update per item added, each with running totals: after the first, 1 item and its
        // bytes; after the second, 2 items and both sizes.
        QCOMPARE(updates.size(), 2);
        QCOMPARE(updates[0].partialItems, 1);
        QCOMPARE(updates[0].partialBytes, first.size);
        QCOMPARE(updates[0].currentPath, std::optional<QString>(first.path));
        QCOMPARE(updates[1].partialItems, 2);
        QCOMPARE(updates[1].partialBytes, first.size + category->items[1].size);
        QCOMPARE(updates[1].currentPath, std::optional<QString>(category->items[1].path));
    }

    void pathListScanners_data()
    {
        QTest::addColumn<QStringList>("present"); // locations given 1 byte or more
        QTest::addColumn<int>("scanner");         // 0 archives, 1 logs, 2 browsers
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("archives as one item") << QStringList{"Library/Developer/Xcode/Archives"} << 0
                                              << QStringList{"Archives"};
        // Order follows the scanner's path list, not the order given here: the home Logs folder
        // comes before /var/log.
        QTest::addRow("logs: home first, then the computer's")
            << QStringList{"/var/log", "Library/Logs"} << 1 << QStringList{"Logs", "log"};
        QTest::addRow("computer's log alone") << QStringList{"/var/log"} << 1 << QStringList{"log"};
        // Output order follows the scanner's list, and each item is named by its last path
        // component.
        QTest::addRow("browsers in table order")
            << QStringList{"Library/Caches/com.microsoft.edgemac", "Library/Caches/Google/Chrome",
                           "Library/Caches/Firefox"}
            << 2 << QStringList{"Chrome", "Firefox", "com.microsoft.edgemac"};
        // With nothing present, a category still comes back, with no items.
        QTest::addRow("nothing there") << QStringList{} << 2 << QStringList{};
    }
    void pathListScanners()
    {
        QFETCH(QStringList, present);
        QFETCH(int, scanner);
        QFETCH(QStringList, expected);
        FixtureHome fx(Places::Table::macOS);
        for (const QString& p : present)
            fx.writeFile(p + "/data.bin", 5000);
        ScannerEngine engine;
        const auto category = scanner == 0 ? engine.scanXcodeArchives()
                              : scanner == 1 ? engine.scanSystemLogs()
                                             : engine.scanBrowserCaches();
        QCOMPARE(names(category), expected);
        for (const JunkItem& item : category->items)
            QVERIFY2(item.path.startsWith(fx.home()) || item.path.startsWith(fx.root()), qPrintable(item.path));
    }

    // App Caches: links and excluded prefixes left out, more than 1,000,000
    // bytes kept, hidden entries included, largest first.
    void appCaches()
    {
        FixtureHome fx(Places::Table::macOS);
        const QString caches = fx.makeDir("Library/Caches");
        QHash<QString, qint64> sizes;
        // Makes a real folder so it is listed, and gives its path a size in the measure table.
        const auto entry = [&](const QString& name, qint64 size) {
            fx.makeDir("Library/Caches/" + name);
            sizes[caches + "/" + name] = size;
        };
        entry("com.example.big", 5'000'000);
        entry("com.example.over", 1'000'001);
        // Exactly 1,000,000 is left out; 1,000,001 is kept.
        entry("com.example.edge", 1'000'000);
        entry(".hidden.cache", 2'000'000);
        // The next five are dropped by their name prefixes, while google-lowercase is kept, so
        // matching respects case.
        entry("com.google.Chrome", 9'000'000);
        entry("com.google.Chrome.helper", 9'000'000);
        entry("GoogleUpdater", 9'000'000);
        entry("org.llvm.clang", 9'000'000);
        entry("com.docker.docker", 9'000'000);
        entry("google-lowercase", 3'000'000);
        // The link is given 8,000,000, more than any kept entry, so only its being a link keeps it
        // out.
        fx.makeLink("Library/Caches/linked", caches + "/com.example.big");
        sizes[caches + "/linked"] = 8'000'000;

        ScannerEngine engine;
        engine.setMeasure(table(sizes));
        QList<Update> updates;
        engine.setUpdateSink([&](const Update& u) { updates << u; });
        const auto category = engine.scanAppCaches();
        QCOMPARE(category->type, CategoryType::appCaches);
        // Largest first: 5,000,000, 3,000,000, 2,000,000, then 1,000,001.
        QCOMPARE(names(category),
                 QStringList({"com.example.big", "google-lowercase", ".hidden.cache", "com.example.over"}));
        QCOMPARE(updates.size(), 4);
        // The last running total is the sum of the four kept sizes, 11,000,001.
        QCOMPARE(updates.last().partialBytes, 5'000'000 + 3'000'000 + 2'000'000 + 1'000'001);
    }

    void appCachesEqualSizesKeepListingOrder()
    {
        FixtureHome fx(Places::Table::macOS);
        QHash<QString, qint64> sizes;
        for (int i = 0; i < 6; ++i) {
            const QString p = fx.makeDir(QString("Library/Caches/c%1").arg(i));
            // c3 is the single larger entry; the other five tie at 2,000,000.
            sizes[p] = i == 3 ? 9'000'000 : 2'000'000;
        }
        ScannerEngine engine;
        engine.setMeasure(table(sizes));
        // Expected order is the listing with c3 moved to the front, so entries of equal size keep
        // their listing order.
        QStringList expected = *ScanLocations::list(fx.path("Library/Caches"));
        expected.removeAll("c3");
        expected.prepend("c3");
        QCOMPARE(names(engine.scanAppCaches()), expected);
    }

    // Every backup folder is an item, measured whole, largest first, named
    // by its date; no progress per item. The folder listed first is given
    // the smaller size, so only the sort puts the larger one first.
    void iPhoneBackups()
    {
        FixtureHome fx(Places::Table::macOS);
        const QString folder = fx.makeDir("Library/Application Support/MobileSync/Backup");
        fx.makeDir("Library/Application Support/MobileSync/Backup/00008101-aaaa");
        fx.makeDir("Library/Application Support/MobileSync/Backup/00008101-bbbb");
        // The listing order decides which backup is given the smaller size.
        const QStringList listed = *ScanLocations::list(folder);
        QCOMPARE(listed.size(), 2);
        const QString small = folder + "/" + listed[0];
        const QString large = folder + "/" + listed[1];
        // writeFile takes a path relative to home, so the home prefix and its slash are cut off.
        fx.writeFile(small.mid(fx.home().size() + 1) + "/Manifest.db", 20000);
        fx.writeFile(large.mid(fx.home().size() + 1) + "/a/b/c.db", 90000);
        // Only the smaller backup gets a date, which then appears in its name.
        FixtureHome::setModified(small, kDate);
        ScannerEngine engine;
        QList<Update> updates;
        engine.setUpdateSink([&](const Update& u) { updates << u; });
        const auto category = engine.scanIPhoneBackups();
        QCOMPARE(category->type, CategoryType::iosBackups);
        QCOMPARE(category->items.size(), 2);
        QCOMPARE(category->items[0].path, large);
        QCOMPARE(category->items[1].path, small);
        QVERIFY(category->items[0].size > category->items[1].size);
        // kDate shown after an em dash as month abbreviation, day, year and 12-hour time.
        QCOMPARE(category->items[1].name, QString("iPhone Backup \u2014 Mar 4, 2026, 10:20 AM"));
        QCOMPARE(category->items[1].size, ScannerEngine::allocatedSize(small));
        // Backups send no per-item progress.
        QVERIFY(updates.isEmpty());
    }

    void backupDisplayName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QDateTime>("date"); // invalid: none
        QTest::addColumn<QString>("name");
        QTest::addRow("with a date") << "/b/00008101-001A" << kDate << "iPhone Backup \u2014 Mar 4, 2026, 10:20 AM";
        // Without a date the name uses the first eight characters of the folder name:
        // 00008101-001A2B3C gives 00008101.
        QTest::addRow("first eight characters") << "/b/00008101-001A2B3C" << QDateTime() << "iPhone Backup \u2014 00008101";
        // A folder name of eight characters or fewer is used whole.
        QTest::addRow("shorter name whole") << "/b/abc" << QDateTime() << "iPhone Backup \u2014 abc";
        // Counting is by visible characters: the emoji (two UTF-16 units) and e with a combining
        // accent (two code points) each count once, so the eight characters end at f.
        QTest::addRow("characters, not code units")
            << "/b/\U0001F4F1e\u0301abcdefgh" << QDateTime() << "iPhone Backup \u2014 \U0001F4F1e\u0301abcdef";
    }
    void backupDisplayName()
    {
        QFETCH(QString, folder);
        QFETCH(QDateTime, date);
        QFETCH(QString, name);
        // An invalid QDateTime in the data stands for no date.
        const std::optional<QDateTime> d = date.isValid() ? std::optional(date) : std::nullopt;
        QCOMPARE(ScannerEngine::backupDisplayName(folder, d), name);
    }

    // The Trash's files folder: every entry, hidden ones too, in listing
    // order, measured whole; none when it cannot be listed.
    void trash()
    {
        FixtureHome fx(Places::Table::macOS);
        const QString big = fx.writeFile(".local/share/Trash/files/big.bin", 2'000'000);
        // A hidden file is listed like any other entry.
        fx.writeFile(".local/share/Trash/files/.DS_Store", 6000);
        fx.writeFile(".local/share/Trash/files/folder/inner.txt", 100);
        // A link to big.bin is listed but measures 0, so links are not followed when measuring.
        fx.makeLink(".local/share/Trash/files/link", big);
        ScannerEngine engine;
        const auto category = engine.scanTrash();
        QCOMPARE(category->type, CategoryType::trashBin);
        // Expected names are the fixture's own listing of the files folder, so listing order is
        // what is checked.
        QStringList expected = *ScanLocations::list(fx.trashFiles());
        QCOMPARE(names(category), expected);
        for (const JunkItem& item : category->items)
            QCOMPARE(item.size, ScannerEngine::allocatedSize(item.path));
        // For a plain file the engine's size agrees with FileFacts.
        QCOMPARE(category->items[expected.indexOf("big.bin")].size, FileFacts::allocatedSize(big));
        QCOMPARE(category->items[expected.indexOf("link")].size, qint64(0));

        // With the folder gone it cannot be listed, and the scan still returns a category, now
        // empty.
        QVERIFY(QDir(fx.trashFiles()).removeRecursively());
        QVERIFY(engine.scanTrash()->items.isEmpty());
    }

    // An entry whose name is not UTF-8 is listed by its own bytes: its item's
    // path reaches the same entry, its name shows the bytes it can, and the
    // item is removed by the same bytes.
    void namesNotUtf8AreListedByTheirBytes()
    {
        FixtureHome fx(Places::Table::macOS);
        // The name's last byte does not form valid UTF-8, so the folder can only be reached by its
        // raw bytes.
        const QByteArray raw = FileFacts::encode(fx.makeDir("Library/Caches")) + "/caf\xe9";
        // Created with the system call, so no text conversion touches the name.
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        QByteArray file = raw + "/data.bin";
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // 3,000,000 bytes lifts the folder over the more-than-1,000,000 rule of the app caches
        // scan.
        const QByteArray data(3'000'000, 'x');
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        ::close(fd);
        ScannerEngine engine;
        const auto category = engine.scanAppCaches();
        QCOMPARE(category->items.size(), 1);
        const JunkItem& item = category->items[0];
        // Encoding the item's path gives back the very bytes created.
        QCOMPARE(FileFacts::encode(item.path), raw);
        QVERIFY(item.name.startsWith("caf"));
        QVERIFY(item.size >= 3'000'000);

        // Deleting reports reclaimed bytes equal to the measured size.
        const ScannerEngine::DeletionOutcome outcome = engine.deleteItem(item, false);
        QCOMPARE(outcome.reclaimed, item.size);
        struct stat st {};
        // lstat failing on the raw bytes shows the entry is gone.
        QCOMPARE(::lstat(raw.constData(), &st), -1);
    }

    void leftoversThresholds_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<QString>("name");
        // Each row gives a leftovers source, the size it must exceed and the name its item gets.
        QTest::addRow("firmware") << "Library/iTunes/iPhone Software Updates/iPhone15,2_17.0_Restore.ipsw"
                                  << qint64(100'000'000) << "📱 Firmware: iPhone15,2_17.0_Restore.ipsw";
        QTest::addRow("app package") << "Library/Apple/MobileSync/Backup/App.ipa" << qint64(100'000'000)
                                     << "📱 Firmware: App.ipa";
        QTest::addRow("home package cache") << "Library/Caches/Homebrew" << qint64(100'000'000) << "🍺 Homebrew Cache";
        QTest::addRow("system package cache") << "/opt/homebrew/Caches" << qint64(100'000'000) << "🍺 Homebrew Cache";
        QTest::addRow("older package cache") << "/usr/local/Homebrew/Cache" << qint64(100'000'000)
                                             << "🍺 Homebrew Cache";
        QTest::addRow("diagnostics") << "Library/Logs/DiagnosticReports" << qint64(100'000'000)
                                     << "🩺 Diagnostic Reports";
        QTest::addRow("system diagnostics") << "/Library/Logs/DiagnosticReports" << qint64(100'000'000)
                                            << "🩺 Diagnostic Reports";
        QTest::addRow("saved state") << "Library/Saved Application State" << qint64(50'000'000) << "📋 Saved App State";
        QTest::addRow("cookies") << "Library/Cookies" << qint64(20'000'000) << "🍪 Cookies";
        QTest::addRow("web storage") << "Library/HTTPStorages" << qint64(20'000'000) << "🌐 HTTP Storage";
    }
    void leftoversThresholds()
    {
        QFETCH(QString, location);
        QFETCH(qint64, threshold);
        QFETCH(QString, name);
        FixtureHome fx(Places::Table::macOS);
        const QString path = fx.path(location);
        // Firmware rows are files; the other sources are folders.
        if (location.endsWith(".ipsw") || location.endsWith(".ipa"))
            fx.writeFile(location, 10);
        else
            fx.makeDir(location);
        // Only firmware items carry this date; the other sources come back with none.
        FixtureHome::setModified(path, kDate);
        const bool firmware = name.startsWith("📱");
        // A size equal to the threshold is left out; one byte more is kept.
        for (const qint64 size : {threshold, threshold + 1}) {
            // A new engine per size, each with its own measure table.
            ScannerEngine engine;
            engine.setMeasure(table({{path, size}}));
            const auto category = engine.scanLeftovers();
            QCOMPARE(category->type, CategoryType::systemData);
            if (size == threshold) {
                QVERIFY(category->items.isEmpty());
                continue;
            }
            QCOMPARE(category->items.size(), 1);
            QCOMPARE(category->items[0].name, name);
            QCOMPARE(category->items[0].path, path);
            QCOMPARE(category->items[0].size, size);
            QCOMPARE(category->items[0].modifiedDate, firmware ? std::optional(kDate) : std::nullopt);
        }
    }

    // Firmware: first level only, exact lower-case extensions, folders too;
    // all sources together come out largest first.
    void leftoversSelectionAndOrder()
    {
        FixtureHome fx(Places::Table::macOS);
        const QString updates = fx.makeDir("Library/iTunes/iPad Software Updates");
        QHash<QString, qint64> sizes;
        const auto put = [&](const QString& rel, qint64 size, bool folder = false) {
            const QString p = folder ? fx.makeDir(rel) : fx.writeFile(rel, 10);
            sizes[p] = size;
        };
        // An upper-case extension is not matched.
        put("Library/iTunes/iPad Software Updates/CAPS.IPSW", 900'000'000);
        // Below the first level, so not matched.
        put("Library/iTunes/iPad Software Updates/nested/inner.ipsw", 900'000'000);
        // A folder with the extension is matched like a file.
        put("Library/iTunes/iPad Software Updates/bundle.ipsw", 1'000'000'000, true);
        // Other extensions are skipped even when large.
        put("Library/iTunes/iPad Software Updates/notes.txt", 900'000'000);
        put("Library/Logs/DiagnosticReports", 3'000'000'000, true);
        put("/opt/homebrew/Caches", 200'000'000, true);
        put("Library/Caches/Homebrew", 200'000'000, true);
        put("Library/Cookies", 30'000'000, true);
        ScannerEngine engine;
        engine.setMeasure(table(sizes));
        const auto category = engine.scanLeftovers();
        // All sources sorted together by size: 3,000,000,000, 1,000,000,000, two at 200,000,000,
        // then 30,000,000.
        QCOMPARE(names(category), QStringList({"🩺 Diagnostic Reports", "📱 Firmware: bundle.ipsw", "🍺 Homebrew Cache",
                                               "🍺 Homebrew Cache", "🍪 Cookies"}));
        // Of the two equal-sized package caches, the home one comes first, then the one under
        // /opt.
        QCOMPARE(category->items[2].path, fx.path("Library/Caches/Homebrew"));
        QCOMPARE(category->items[3].path, fx.root() + "/opt/homebrew/Caches");
        Q_UNUSED(updates);
    }
};

MORVANE_TEST_MAIN(ScannersTest)
#include "tst_scanners.moc"
