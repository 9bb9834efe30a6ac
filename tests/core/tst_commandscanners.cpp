/*
 * Tests for the engine's scanners that run external tools (xcrun, docker, tmutil, diskutil) and
 * for the parsers that read those tools' output. Each scan test builds a fixture home, installs
 * fake tool scripts, and gives the engine a size lookup through setMeasure in place of real disk
 * measuring. It then runs one scan and checks item names, sizes and paths, and how many times each
 * tool ran. The pure parsing functions are checked row by row through data tables. The shell
 * timeout is static and shared by every engine, so any test that lowers it relies on cleanup to
 * restore it.
 */
#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"
#include "ScanTestTools.h"

#include "core/ScannerEngine.h"

namespace {

using ScanTest::names;
using ScanTest::sizeTable;

// Relative folder under the fixture home where one folder per simulator udid is created; kDevices
// + udid is both the folder made and the key in the size table.
const QString kDevices = "Library/Developer/CoreSimulator/Devices/";

// Builds one device object for a fake listing; each argument is pasted in raw, so callers supply
// the JSON quotes themselves, e.g. device("\"A1\"", ...) yields "udid":"A1" while device("42",
// ...) yields a numeric udid.
QByteArray device(const QByteArray& udid, const QByteArray& name, const QByteArray& runtime)
{
    // Every fake device is shut down and unavailable, which is the state the engine reports as
    // "unavailable".
    QByteArray d = "{\"state\":\"Shutdown\",\"isAvailable\":false";
    // A null QByteArray omits that key entirely, letting a test drop udid, name or runtime from a
    // device.
    if (!udid.isNull())
        d += ",\"udid\":" + udid;
    if (!name.isNull())
        d += ",\"name\":" + name;
    if (!runtime.isNull())
        d += ",\"runtime\":" + runtime;
    return d + "}";
}

// Reclaimable column sums to 1.2GB + 500MB + 10kB + 0B = 1,200,000,000 + 500,000,000 + 10,000 =
// 1,700,010,000 in decimal units; two-word types and a row without a percentage make the field
// counts differ per line.
const QByteArray kDockerTable = "TYPE            TOTAL     ACTIVE    SIZE      RECLAIMABLE\n"
                                "Images          12        3         4.5GB     1.2GB (26%)\n"
                                "Containers      4         1         30MB      500MB (90%)\n"
                                "Local Volumes   2         1         40kB      10kB (25%)\n"
                                "Build Cache     0         0         0B        0B\n";

// Two snapshots: the first Size line is two lines below its Name line and lacks the "|" prefix,
// the second is three lines below, which is the farthest snapshotSizeText reads; the third tmutil
// date used later has no entry here.
const QByteArray kSnapshotListing = "Snapshots for disk1s1 (3 found)\n"
                                    "|\n"
                                    "+-- 6F0E8A3C-0000-4000-8000-000000000001\n"
                                    "|   Name:        com.apple.TimeMachine.2024-01-15-123456.local\n"
                                    "|   XID:         100\n"
                                    "    Size:        1234567 B\n"
                                    "|\n"
                                    "+-- 6F0E8A3C-0000-4000-8000-000000000002\n"
                                    "|   Name:        com.apple.TimeMachine.2024-02-01-080000.local\n"
                                    "|   XID:         200\n"
                                    "|   Purgeable:   Yes\n"
                                    "    Size:        999 B\n";

} // namespace

// The scanners that read command-line tools (fake tools first on PATH) and
// the parsing of what those tools print.
class CommandScannersTest : public QObject {
    Q_OBJECT
private slots:
    // The timeout is static, so a test that lowers it would otherwise leak the 300 ms bound into
    // every later test.
    void cleanup() { ScannerEngine::setShellTimeout(std::chrono::seconds(120)); }

    // Unavailable simulator devices over 1,000,000 bytes, named with their
    // runtime; the caches folder first.
    void simulators()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        const QString caches = fx.makeDir("Library/Developer/CoreSimulator/Caches");
        // The caches folder is listed even at 7000 bytes, so the 1,000,000-byte bound applies only
        // to devices.
        QHash<QString, qint64> sizes{{caches, 7000}};
        // E5 and F6 have folders and sizes but are absent from the listing, so they must not
        // appear: only listed devices count.
        for (const char* udid : {"A1", "B2", "C3", "D4", "E5", "F6"}) {
            const QString folder = fx.makeDir(kDevices + udid);
            sizes[folder] = 5'000'000;
        }
        // The bound is strict: B2 at exactly 1,000,000 is dropped while C3 at 1,000,001 is kept.
        sizes[fx.path(kDevices + "B2")] = 1'000'000;
        sizes[fx.path(kDevices + "C3")] = 1'000'001;
        // A real, large folder outside Devices, sized under both its plain and its "../../"
        // spelling, so the "../../escape" udid is excluded by its path and not by its size.
        fx.writeFile("Library/Developer/escape/big", 10);
        sizes[fx.path("Library/Developer/escape")] = 9'000'000;
        sizes[fx.path(kDevices + "../../escape")] = 9'000'000;
        // Expected outcomes per device: A1 listed; B2 too small; C3 kept with "()" since it has no
        // runtime field; the empty object, the numeric udid and the folderless udid are skipped;
        // D4's name is a number, so it is named by its udid and takes its own runtime field, not
        // its list key "watchOS-9".
        tools.printing("xcrun",
                       "{\"devices\":{\"com.apple.CoreSimulator.SimRuntime.iOS-16-4\":["
                       + device("\"A1\"", "\"iPhone 14\"", "\"com.apple.CoreSimulator.SimRuntime.iOS-16-4\"") + ","
                       + device("\"B2\"", "\"At the edge\"", "\"x\"") + ","
                       + device("\"C3\"", "\"Over the edge\"", QByteArray()) + ",{},"
                       + device("42", "\"Numeric id\"", "\"x\"") + ","
                       + device("\"missing-folder\"", "\"Gone\"", "\"x\"") + ","
                       + device("\"../../escape\"", "\"Outside\"", "\"x\"") + "],"
                       + "\"watchOS-9\":[" + device("\"D4\"", "7", "\"com.apple.CoreSimulator.SimRuntime.watchOS-9-1\"")
                       + "]}}");
        ScannerEngine engine;
        engine.setMeasure(sizeTable(sizes));
        const auto category = engine.scanSimulators();
        QCOMPARE(category->type, CategoryType::simulators);
        // Caches come first, then devices in listing order; the runtime shows without the
        // com.apple.CoreSimulator.SimRuntime. prefix.
        QCOMPARE(names(category), QStringList({"CoreSimulator Caches", "iPhone 14 (iOS-16-4) \u2014 unavailable",
                                               "Over the edge () \u2014 unavailable", "D4 (watchOS-9-1) \u2014 unavailable"}));
        QCOMPARE(category->items[1].path, fx.path(kDevices + "A1"));
        QCOMPARE(category->items[1].size, 5'000'000);
        // None of these items carries a modified date.
        for (const JunkItem& item : category->items)
            QVERIFY(!item.modifiedDate);
        // One listing call serves every device.
        QCOMPARE(tools.runs("xcrun"), 1);
    }

    void simulatorListingUnusable_data()
    {
        QTest::addColumn<QByteArray>("script");
        const QByteArray valid = "{\"devices\":{\"r\":[" + device("\"A1\"", "\"Phone\"", "\"r\"") + "]}}";
        // Every row must leave only the caches item, whether the tool is missing, silent,
        // malformed, wrongly shaped, badly encoded or too slow.
        QTest::addRow("no developer tools") << QByteArray("exit 127");
        QTest::addRow("empty") << QByteArray("exit 0");
        QTest::addRow("not JSON") << QByteArray("echo 'xcrun: error: unable to find utility'");
        // Each shape row breaks one level: devices must be an object, each runtime a list and each
        // device an object; one bad device rejects the whole listing.
        QTest::addRow("devices is a list") << QByteArray("echo '{\"devices\":[]}'");
        QTest::addRow("a runtime is not a list") << QByteArray("echo '{\"devices\":{\"r\":{}}}'");
        QTest::addRow("a device is not an object")
            << QByteArray("echo '{\"devices\":{\"r\":[" + device("\"A1\"", "\"Phone\"", "\"r\"") + ",3]}}'");
        // Valid JSON followed by the byte 0xFF, so the otherwise usable listing is rejected for
        // its encoding.
        QTest::addRow("not UTF-8") << QByteArray("printf '" + valid + "\\377'");
        // exec makes sleep the tool process itself, so the valid output printed first is still
        // discarded once the timeout kills it.
        QTest::addRow("hangs past the bound") << QByteArray("echo '" + valid + "'; exec sleep 60");
    }
    void simulatorListingUnusable()
    {
        QFETCH(QByteArray, script);
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        tools.add("xcrun", script);
        const QString caches = fx.makeDir("Library/Developer/CoreSimulator/Caches");
        const QString a1 = fx.makeDir(kDevices + "A1");
        // Keeps the hanging row short; cleanup puts the timeout back.
        ScannerEngine::setShellTimeout(std::chrono::milliseconds(300));
        ScannerEngine engine;
        // A1 at 5,000,000 bytes would be listed if the listing were accepted, so its absence
        // proves rejection.
        engine.setMeasure(sizeTable({{caches, 4096}, {a1, 5'000'000}}));
        QCOMPARE(names(engine.scanSimulators()), QStringList({"CoreSimulator Caches"}));
    }

    // A listing larger than a pipe holds is read whole.
    void simulatorListingLargerThanAPipe()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        QByteArray list;
        for (int i = 0; i < 3000; ++i)
            list += device("\"absent-" + QByteArray::number(i) + "\"", "\"Old device with a long name\"",
                           "\"com.apple.CoreSimulator.SimRuntime.iOS-12-0\"") + ",";
        // The only device with a folder sits at the very end, so it is found only if the whole
        // output was read.
        list += device("\"LAST\"", "\"Last\"", "\"r\"");
        const QByteArray json = "{\"devices\":{\"r\":[" + list + "]}}";
        QVERIFY(json.size() > 300'000);
        tools.printing("xcrun", json);
        ScannerEngine engine;
        // The 3000 "absent-" devices have no folders and are skipped.
        engine.setMeasure(sizeTable({{fx.makeDir(kDevices + "LAST"), 2'000'000}}));
        QCOMPARE(names(engine.scanSimulators()), QStringList({"Last (r) \u2014 unavailable"}));
    }

    void dockerDaemonAnswers_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("size");
        // The single item's size is the sum of the reclaimable column, 1,700,010,000.
        QTest::addRow("reclaimable") << kDockerTable
                                     << QStringList{"Docker reclaimable (images, containers, volumes, cache)"}
                                     << qint64(1'700'010'000);
        // A table whose reclaimable total is zero yields no item.
        QTest::addRow("nothing reclaimable") << QByteArray("TYPE TOTAL ACTIVE SIZE RECLAIMABLE\nImages 0 0 0B 0B\n")
                                             << QStringList{} << qint64(0);
        // An unreadable table also yields no item, and the data folders are still not consulted.
        QTest::addRow("table unreadable") << QByteArray("Cannot connect") << QStringList{} << qint64(0);
    }
    // With the daemon answering, its table decides; the data folders are not
    // looked at even when large.
    void dockerDaemonAnswers()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, names);
        QFETCH(qint64, size);
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        // "info" prints an id, which the engine treats as a running daemon; "system" prints the
        // table through a quoted heredoc, so the shell expands nothing in it.
        tools.add("docker", "case \"$1\" in info) echo 3f2a-daemon-id;; system) cat <<'EOF'\n" + table + "\nEOF\n;; esac");
        QStringList measured;
        ScannerEngine engine;
        // Records every measured path and returns a size above any bound, so an empty record
        // proves no folder was looked at.
        engine.setMeasure([&](const QString& p) {
            measured << p;
            return qint64(900'000'000);
        });
        // A large data folder exists, yet it must not appear while the daemon answers.
        fx.makeDir("Library/Containers/com.docker.docker/Data/cache");
        const auto category = engine.scanDocker();
        QCOMPARE(category->type, CategoryType::dockerData);
        QCOMPARE(::names(category), names);
        if (!names.isEmpty()) {
            QCOMPARE(category->items[0].size, size);
            // The item points at the docker binary path, not at a data folder.
            QCOMPARE(category->items[0].path, QString("/usr/local/bin/docker"));
        }
        QVERIFY(measured.isEmpty());
        // Two runs: the info probe and the table.
        QCOMPARE(tools.runs("docker"), 2);
    }

    // Without the daemon: each data folder of more than 100,000 bytes.
    void dockerDataFolders()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        // The probe prints nothing, which sends the engine to the data folders.
        tools.silent("docker");
        const QString cache = fx.makeDir("Library/Containers/com.docker.docker/Data/cache");
        const QString log = fx.makeDir("Library/Containers/com.docker.docker/Data/log");
        // The bound is strict: 100,001 is kept, 100,000 is dropped; items are named by folder and
        // listed cache before log.
        for (const auto& [cacheSize, logSize, expected] :
             {std::tuple{100'001, 100'000, QStringList{"cache"}}, std::tuple{100'000, 5'000'000, QStringList{"log"}},
              std::tuple{200'000, 300'000, QStringList{"cache", "log"}}}) {
            ScannerEngine engine;
            engine.setMeasure(sizeTable({{cache, cacheSize}, {log, logSize}}));
            QCOMPARE(names(engine.scanDocker()), expected);
        }
        QCOMPARE(tools.runs("docker"), 3); // only the probe
    }

    void parseDockerSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        // Units are decimal (1GB = 1,000,000,000 bytes), only a lower-case k is read as kilo, and
        // every unreadable form gives 0.
        QTest::addRow("gigabytes") << "1.2GB" << qint64(1'200'000'000);
        QTest::addRow("megabytes") << "500MB" << qint64(500'000'000);
        QTest::addRow("kilobytes, lower-case k") << "10kB" << qint64(10'000);
        QTest::addRow("bytes") << "0B" << qint64(0);
        QTest::addRow("plain bytes") << "345B" << qint64(345);
        QTest::addRow("terabytes") << "1.5TB" << qint64(1'500'000'000'000);
        // A comma is taken as the decimal point, so "1,5GB" equals "1.5GB".
        QTest::addRow("decimal comma") << "1,5GB" << qint64(1'500'000'000);
        // 4.1 times 1e9 in double arithmetic falls just under 4,100,000,000, and the result is
        // truncated toward zero to 4,099,999,999.
        QTest::addRow("product truncated") << "4.1GB" << qint64(4'099'999'999);
        QTest::addRow("upper-case K does not read") << "10KB" << qint64(0);
        QTest::addRow("number unreadable") << "xGB" << qint64(0);
        QTest::addRow("suffix alone") << "GB" << qint64(0);
        QTest::addRow("no suffix") << "12" << qint64(0);
        QTest::addRow("empty") << "" << qint64(0);
        QTest::addRow("binary suffix") << "1.5GiB" << qint64(0);
        // The number part accepts an exponent: 1e3 times 1000 gives 1,000,000.
        QTest::addRow("exponent") << "1e3kB" << qint64(1'000'000);
        // A product beyond the qint64 range, infinity and NaN all give 0 rather than a wrapped
        // count.
        QTest::addRow("too large for a count") << "1e30GB" << qint64(0);
        QTest::addRow("infinite") << "infGB" << qint64(0);
        QTest::addRow("not a number") << "nanMB" << qint64(0);
    }
    void parseDockerSize()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QCOMPARE(ScannerEngine::parseDockerSize(text), bytes);
    }

    void dockerReclaimableBytes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("bytes");
        QTest::addRow("the disk table") << QString(kDockerTable) << qint64(1'700'010'000);
        // A two-word type and a missing percentage still read the reclaimable value.
        QTest::addRow("two-word type, no percentage")
            << "TYPE TOTAL ACTIVE SIZE RECLAIMABLE\nBuild Cache 3 0 300MB 300MB\n" << qint64(300'000'000);
        // Tabs separate columns like blanks; the first line is a header and is skipped whatever it
        // says.
        QTest::addRow("tabs between columns") << "H\nImages\t1\t1\t2GB\t1GB\t(50%)" << qint64(1'000'000'000);
        // A header alone adds nothing.
        QTest::addRow("header alone") << "TYPE TOTAL ACTIVE SIZE RECLAIMABLE" << qint64(0);
        // Lines with too few fields, and blank lines, add nothing.
        QTest::addRow("short lines add nothing") << "H\nImages 1GB (1%)\n\n" << qint64(0);
        QTest::addRow("empty") << "" << qint64(0);
        QTest::addRow("garbage") << "H\nthis is not a table at all\nnor this one here" << qint64(0);
    }
    void dockerReclaimableBytes()
    {
        QFETCH(QString, table);
        QFETCH(qint64, bytes);
        QCOMPARE(ScannerEngine::dockerReclaimableBytes(table), bytes);
    }

    // One item per listed date, sized from the disk utility's listing, named
    // by the date; the date never reaches a shell.
    void timeMachine()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        QTemporaryDir scratch;
        // Path of a file that the injected line would create if its text were ever run by a shell.
        const QByteArray marker = QFile::encodeName(scratch.filePath("injected"));
        // tmutil output: surrounding blanks and tabs are trimmed, the blank line is skipped, and
        // "short-1" yields no item.
        tools.printing("tmutil", "Snapshot dates for all disks:\n"
                                 "2024-01-15-123456\n"
                                 "  2024-02-01-080000\t\n"
                                 "\n"
                                 "2024-03-01-000000\n"
                                 "not-a-date-at-all\n"
                                 "$(touch " + marker + ")-x\n"
                                 "short-1\n");
        // The fake diskutil appends its arguments to a file in the tools folder, so the test can
        // see each call's command line.
        tools.add("diskutil", "echo \"$*\" >> '" + QFile::encodeName(tools.binDir()) + "/diskutil.args'\ncat <<'EOF'\n"
                                  + kSnapshotListing + "EOF");
        ScannerEngine engine;
        const auto category = engine.scanTimeMachine();
        QCOMPARE(category->type, CategoryType::timeMachine);
        QCOMPARE(names(category),
                 QStringList({"Snapshot \u2014 Jan 15, 2024, 12:34 PM", "Snapshot \u2014 Feb 1, 2024, 8:00 AM",
                              "Snapshot \u2014 Mar 1, 2024, 12:00 AM", "Snapshot \u2014 not-a-date-at-all",
                              "Snapshot \u2014 $(touch " + QString(marker) + ")-x"}));
        // Sizes are the byte counts found for each date in the listing.
        QCOMPARE(category->items[0].size, 1234567);
        QCOMPARE(category->items[1].size, 999);
        // 524,288,000 is 500 × 1024 × 1024, used when a date has no size in the listing.
        QCOMPARE(category->items[2].size, 524'288'000); // not in the listing
        QCOMPARE(category->items[0].path, QString("/.MobileBackups/2024-01-15-123456"));
        QCOMPARE(category->items[1].path, QString("/.MobileBackups/2024-02-01-080000"));
        // The marker file never appears, so the date text was never run by a shell.
        QVERIFY(!QFile::exists(scratch.filePath("injected")));
        QFile args(tools.binDir() + "/diskutil.args");
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QList<QByteArray> calls = args.readAll().trimmed().split('\n');
        // One call per item (five), each with the same fixed arguments, so no date is ever passed
        // to diskutil.
        QCOMPARE(calls.size(), 5);
        for (const QByteArray& call : calls)
            QCOMPARE(call, QByteArray("apfs listSnapshots /"));
    }

    void timeMachineWithoutSnapshots()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        // Only the header, no dates.
        tools.printing("tmutil", "Snapshot dates for all disks:\n");
        tools.silent("diskutil");
        ScannerEngine engine;
        QVERIFY(engine.scanTimeMachine()->items.isEmpty());
        // With no dates, diskutil is never run.
        QCOMPARE(tools.runs("diskutil"), 0);
    }

    void snapshotSizeText_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        // Lines containing "Size" from the matching line through the three lines after it yield
        // their second whitespace-separated field.
        QTest::addRow("size within three lines") << QString(kSnapshotListing) << "2024-01-15-123456" << "1234567";
        // Four lines after the match is outside the window, so nothing is returned.
        QTest::addRow("size four lines on is not read")
            << "Name: 2024-x\na\nb\nc\nSize: 5 B" << "2024-x" << "";
        // The matching line itself is in the window; its second field happens to be "Size".
        QTest::addRow("size on the matching line") << "2024-x Size 77" << "2024-x" << "Size";
        QTest::addRow("no match") << QString(kSnapshotListing) << "2031-01-01-000000" << "";
        // Each matching line opens its own window, and the found values are joined with a newline.
        QTest::addRow("two snapshots matched") << QString(kSnapshotListing) << "com.apple.TimeMachine"
                                               << "1234567\n999";
        // A Size line with no second field is skipped rather than giving an empty value.
        QTest::addRow("size line with one field") << "d-1\nSize:\nSize: 42" << "d-1" << "42";
        // The dot in the date is matched literally, so "2024x01" does not match "2024.01".
        QTest::addRow("date matched as plain text") << "2024x01\nSize: 1\n2024.01\nSize: 2" << "2024.01" << "2";
        QTest::addRow("blanks and tabs split fields") << "d-1\n \t Size:\t\t 12 B" << "d-1" << "12";
        QTest::addRow("contexts overlap") << "d-1\nSize: 1\nd-1\nx\ny\nSize: 3\nSize: 4" << "d-1" << "1\n3";
    }
    void snapshotSizeText()
    {
        QFETCH(QString, listing);
        QFETCH(QString, date);
        QFETCH(QString, text);
        QCOMPARE(ScannerEngine::snapshotSizeText(listing, date), text);
    }
};

MORVANE_TEST_MAIN(CommandScannersTest)
#include "tst_commandscanners.moc"
