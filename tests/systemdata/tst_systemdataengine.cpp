/*
 * Tests the System Data engine against a fake home built by FixtureHome: its folder-size walk, its
 * parsers for snapshot listings, decimal text and the swap table, how it merges duplicate findings
 * and labels them by the guard, each place's size threshold, and whole analyses on both places
 * tables. Most sizes are injected through setMeasure, as a lambda or the SizeTable functor, so a
 * test sets a place's size without writing that many bytes. FakeTools supplies the macOS command
 * line tools' output. Each finding is reduced to a fixture-relative path and a
 * "name|category|safety|size" string, so expectations read as plain maps.
 */
#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"
#include "../core/WalkTestTools.h"

#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"
#include "platform/FileFacts.h"
#include "tools/systemdata/SystemDataEngine.h"

#include <QMap>
#include <QMutex>

#include <unistd.h>

namespace {

using Cat = SystemDataSubCategory;
using Table = Places::Table;

// Decimal megabyte, the unit the expected strings print in: 6 * kMB shows as 6000000.
constexpr qint64 kMB = 1000 * 1000;

// A finding of size 1 named after the path's last segment ("/c/pip" gives "pip"). Each call gets a
// fresh QUuid, so the merge tests can tell which of two equal paths survived.
SystemDataItem item(const QString& path, Cat category = Cat::caches)
{
    return SystemDataItem{QUuid::createUuid(), path.section('/', -1), path, 1, category, std::nullopt, std::nullopt,
                          true};
}

// What a test reads of a finding: "name|category|safety|size".
QString describe(const SystemDataItem& i)
{
    // Indexed by the ItemSafety value, so this order has to follow that enum's order.
    static const char* const kSafety[] = {"safe", "review", "protected"};
    // The size takes a second arg call because it is a number; a 6 MB keyring prints
    // "Keyrings|Application Support|protected|6000000".
    return QStringLiteral("%1|%2|%3|%4")
        .arg(i.name, SystemDataCategories::displayName(i.subCategory),
             QLatin1String(kSafety[int(i.effectiveSafety())]))
        .arg(i.size);
}

// The path relative to the fixture ("~/..." or "/...").
QString relative(const FixtureHome& fx, const QString& path)
{
    // The trailing slash keeps a sibling such as "<home>-other" from matching. Home is tested
    // before root, so if the home lies inside the root, its paths read as "~/...".
    if (path.startsWith(fx.home() + '/'))
        return "~" + path.mid(fx.home().size());
    if (path.startsWith(fx.root() + '/'))
        return path.mid(fx.root().size());
    // Paths under neither come back as they were given.
    return path;
}

// Measures from a table of sizes by fixture-relative path, else by the walk;
// counts the calls per path.
struct SizeTable {
    // Must be set before the functor runs; it is dereferenced without a check.
    const FixtureHome* fx = nullptr;
    // Keys are fixture-relative, such as "~/.cache/pip" or "/var/log". A listed size of 0 still
    // counts as listed and replaces the real walk.
    QMap<QString, qint64> sizes;
    // Optional: a null pointer skips counting, as the macOS analysis does.
    QMap<QString, int>* calls = nullptr;
    qint64 operator()(const QString& path) const
    {
        const QString rel = relative(*fx, path);
        if (calls) {
            // The engine measures several places at once.
            static QMutex lock;
            // The mutex is static, so it is one lock shared by every SizeTable, and all counting
            // goes through it.
            const QMutexLocker locked(&lock);
            (*calls)[rel]++;
        }
        // A listed path wins over the disk, so an empty folder can be reported as 900 MB.
        if (sizes.contains(rel))
            return sizes.value(rel);
        // Unlisted paths, such as the written ~/.cache/pip, get their real allocated size.
        return FolderWalk::allocatedSize(path);
    }
};

// A later finding with the same relative path replaces an earlier one in this map.
QMap<QString, QString> findings(const FixtureHome& fx, const QList<SystemDataItem>& items)
{
    QMap<QString, QString> out;
    for (const SystemDataItem& i : items)
        out.insert(relative(fx, i.path), describe(i));
    return out;
}

// One progress report: the phase message and the fraction sent with it. The Linux analysis checks
// that the fractions rise strictly and end at 1.0.
struct Report {
    QString message;
    double fraction;
};

} // namespace

// The System Data engine: what it measures, the phases over both places
// tables, merging, guard labels, snapshots, swap files and cancelling.
class SystemDataEngineTest : public QObject {
    Q_OBJECT
private slots:
    // Resets the walk's open hook after each test. allocatedSize and cancelled install hooks that
    // refuse or cancel, and these must not carry into the next test.
    void cleanup() { AllocatedSizeWalk::setOpenHook({}); }

    // The walk counts hidden entries and package contents, a link 0, a file
    // its own blocks, hard links once, an unreadable folder its own entry.
    void allocatedSize_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addRow("hidden file") << "hidden";
        QTest::addRow("package contents") << "package";
        QTest::addRow("inner link") << "link";
        QTest::addRow("hard-link pair") << "hardlinks";
        QTest::addRow("regular file") << "file";
        QTest::addRow("sparse file") << "sparse";
        QTest::addRow("location is a link") << "location link";
        QTest::addRow("unreadable folder") << "unreadable";
        QTest::addRow("non-UTF-8 name") << "bytes";
    }
    void allocatedSize()
    {
        QFETCH(QString, fixture);
        FixtureHome fx(Table::Linux);
        const QString place = fx.makeDir("place");
        // plain.bin gives every case one ordinary file beside whatever the case adds.
        fx.writeFile("place/plain.bin", 30000);
        WalkTest::Oracle rules;
        // The oracle is a separate walk. These flags make it count hidden entries and package
        // contents and stay on one file system, which is what the engine is expected to do.
        rules.hidden = rules.packages = rules.oneFileSystem = true;
        QString measured = place;
        // -1 lets the oracle compute the expectation once the case is built; cases that set a
        // value skip the oracle.
        qint64 expected = -1;
        if (fixture == "hidden") {
            fx.writeFile("place/.secret/inner.bin", 200000);
            fx.writeFile("place/.dotfile", 70000);
        } else if (fixture == "package") {
            // A package-style folder's contents count like any other files.
            fx.writeFile("place/Tool.app/Contents/MacOS/tool", 400000);
        } else if (fixture == "link") {
            fx.writeFile("outside/big.bin", 900000);
            // The link's target holds 900000 bytes, so a walk that followed the link would come
            // out too large.
            fx.makeLink("place/to-outside", fx.path("outside"));
        } else if (fixture == "hardlinks") {
            const QString a = fx.writeFile("place/a.bin", 500000);
            // A second name for a.bin, made with link(2). The expectation counts a.bin once plus
            // plain.bin, so b.bin must add nothing.
            QCOMPARE(::link(FileFacts::encode(a).constData(), FileFacts::encode(place + "/b.bin").constData()), 0);
            expected = FileFacts::allocatedSize(a) + FileFacts::allocatedSize(place + "/plain.bin");
        } else if (fixture == "file") {
            // Measuring a file itself rather than a folder. 123457 bytes is not a block multiple,
            // so the expectation comes from the file's own block count.
            measured = fx.writeFile("place/file.bin", 123457);
            expected = FileFacts::allocatedSize(measured);
            QVERIFY(expected > 0);
        } else if (fixture == "sparse") {
            // The third argument makes the file sparse; the check that its allocated size is below
            // 50'000'000 confirms it.
            measured = fx.writeFile("place/sparse.bin", 50'000'000, true);
            expected = FileFacts::allocatedSize(measured);
            QVERIFY(expected < 50'000'000);
        } else if (fixture == "location link") {
            // The measured location is itself a symbolic link to the folder, and it must count 0
            // rather than the folder's contents.
            measured = fx.makeLink("linked", place);
            expected = 0;
        } else if (fixture == "unreadable") {
            fx.writeFile("place/locked/inner.bin", 300000);
            rules.refused = {"locked"};
            // The hook returns true for "locked", so the engine's walk cannot open that folder.
            // The oracle is told the same, and only the folder's own entry counts.
            AllocatedSizeWalk::setOpenHook([](const char* name) { return qstrcmp(name, "locked") == 0; });
        } else if (fixture == "bytes") {
            // A name holding a byte that is not valid UTF-8, turned into a QString by
            // FileFacts::decode. The walk must round-trip it to reach the file.
            const QString name = FileFacts::decode(QByteArray("place/caf\xe9-dir"));
            fx.writeFile(name + "/inner.bin", 250000);
        }
        // The oracle returns a pair; its first member is the size.
        if (expected < 0)
            expected = WalkTest::oracle(measured, rules).first;
        SystemDataEngine engine;
        QCOMPARE(engine.allocatedSize(measured), expected);
        // A second call answers from memory.
        fx.writeFile("place/later.bin", 100000);
        // later.bin would change a fresh walk, so an equal second result shows the engine answered
        // from its memory of the path.
        QCOMPARE(engine.allocatedSize(measured), expected);
    }

    void snapshotListing_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("names");
        // Leading blanks and a trailing tab are trimmed and the snapshot prefix is cut off. The
        // heading has no full stop, so it is passed over.
        QTest::addRow("heading and stamps")
            << "Snapshots for disk /:\ncom.apple.TimeMachine.2024-01-15-123456.local\n"
               "  com.apple.TimeMachine.2024-02-01-080000.local\t\n"
            << QStringList{"2024-01-15-123456.local", "2024-02-01-080000.local"};
        // Lines without a full stop, blank lines included, are not taken as names.
        QTest::addRow("no full stop passed over") << "nothing here\n\n" << QStringList{};
        // A line holding only the prefix gives nothing, not an empty name.
        QTest::addRow("prefix only") << "com.apple.TimeMachine.\n" << QStringList{};
        // Names without the prefix are kept whole.
        QTest::addRow("other names kept") << "my.snapshot\n" << QStringList{"my.snapshot"};
        QTest::addRow("empty") << "" << QStringList{};
    }
    void snapshotListing()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, names);
        QCOMPARE(SystemDataEngine::snapshotNames(listing), names);
    }

    void snapshotSize_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Snapshot A's size line comes three lines after its name. Snapshot B's upper-case SIZE
        // comes six lines after, past the five-line window.
        const QString listing = "+-- A\n|   Name: com.apple.TimeMachine.2024-01-15-123456.local\n|   XID: 1\n"
                                "|   Size: 1.2 GB (1234567890 Bytes)\n"
                                "+-- B\n|   Name: com.apple.TimeMachine.2024-02-01-080000.local\n"
                                "|   XID: 2\n|   a\n|   b\n|   c\n|   d\n|   SIZE: 1 GB (42 Bytes)\n";
        // Only the digits inside the parentheses come back: "(1234567890 Bytes)" gives
        // "1234567890".
        QTest::addRow("size within five lines") << listing << "2024-01-15-123456.local" << "1234567890";
        QTest::addRow("size six lines on") << listing << "2024-02-01-080000.local" << "";
        QTest::addRow("unknown name") << listing << "2099-01-01-000000.local" << "";
        // The number must sit inside parentheses; a bare 12 gives an empty string.
        QTest::addRow("no parenthesis") << "x\n size: 12\n" << "x" << "";
        // "size" matches in any case, and the number is read up to the unit: "(77 B)" gives "77".
        QTest::addRow("any case") << "x\n Purgeable SiZe: (77 B)\n" << "x" << "77";
        // The name is matched literally, so shell-like text in it is neither run nor read as a
        // pattern.
        QTest::addRow("name is plain text") << "a$(b)c\n size (9)\n" << "a$(b)c" << "9";
        // Read as a regular expression, "x*y" could match inside "x.y". Read literally it finds no
        // line, so the result is empty.
        QTest::addRow("regex characters") << "x.y\n size (9)\n" << "x*y" << "";
    }
    void snapshotSize()
    {
        QFETCH(QString, listing);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(SystemDataEngine::snapshotSizeText(listing, name), text);
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::addRow("plain") << "1234" << true << qint64(1234);
        QTest::addRow("plus") << "+12" << true << qint64(12);
        QTest::addRow("minus") << "-3" << true << qint64(-3);
        QTest::addRow("zero") << "0" << true << qint64(0);
        QTest::addRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // One past the qint64 maximum is refused rather than wrapped.
        QTest::addRow("too large") << "9223372036854775808" << false << qint64(0);
        QTest::addRow("empty") << "" << false << qint64(0);
        // After an optional sign the whole text must be digits, so a point or a blank anywhere
        // refuses it.
        QTest::addRow("decimal point") << "1.5" << false << qint64(0);
        QTest::addRow("blank inside") << "1 2" << false << qint64(0);
        QTest::addRow("sign only") << "-" << false << qint64(0);
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        // An invalid row carries a placeholder 0, so the value is compared only when a number was
        // expected.
        const auto parsed = SystemDataEngine::parseDecimal(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void swapFiles_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("files");
        // The heading row of the table is passed over, and fields split on any run of blanks or
        // tabs.
        const QByteArray heading = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
        // Only rows of type "file" give swap files; the partition row is dropped.
        QTest::addRow("file and partition")
            << heading + "/swapfile                               file\t\t2097148\t\t0\t\t-2\n"
                         "/dev/sda2                               partition\t1000\t0\t-3\n"
            << QStringList{"/swapfile"};
        // Octal escapes as the kernel writes them: \040 is a blank, so the first field holds the
        // whole name including the blank.
        QTest::addRow("escaped blank") << heading + "/var/my\\040swap file 10 0 -2\n" << QStringList{"/var/my swap"};
        // \134 is a backslash.
        QTest::addRow("escaped backslash") << heading + "/a\\134b file 10 0 -2\n" << QStringList{"/a\\b"};
        // A non-octal digit in an escape refuses the whole line.
        QTest::addRow("bad escape") << heading + "/a\\09x file 10 0 -2\n" << QStringList{};
        // \000 would put a NUL into the path, so the line is refused.
        QTest::addRow("NUL escape") << heading + "/a\\000x file 10 0 -2\n" << QStringList{};
        // Only absolute paths are taken.
        QTest::addRow("relative") << heading + "swapfile file 10 0 -2\n" << QStringList{};
        // A row that has no type field is dropped.
        QTest::addRow("short line") << heading + "/swapfile\n" << QStringList{};
        QTest::addRow("empty") << QByteArray() << QStringList{};
        // \351 escapes a byte that is not valid UTF-8 on its own. The path is kept and equals
        // FileFacts::decode of the same raw byte.
        QTest::addRow("non-UTF-8 kept")
            << heading + "/caf\\351 file 10 0 -2\n" << QStringList{FileFacts::decode(QByteArray("/caf\xe9"))};
    }
    void swapFiles()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, files);
        QCOMPARE(SystemDataEngine::swapFiles(table), files);
    }

    // Findings of one path or identity: a dedicated phase's wins over a
    // listing's, else the earlier one's.
    void mergeDuplicates_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<bool>>("listed");
        QTest::addColumn<QList<int>>("kept");
        // A listing found it first and a dedicated phase second, so index 1 is kept.
        QTest::addRow("listing then dedicated") << QStringList{"/c/pip", "/c/pip"} << QList<bool>{true, false}
                                                << QList<int>{1};
        QTest::addRow("dedicated then listing") << QStringList{"/l/Android", "/l/Android"}
                                                << QList<bool>{false, true} << QList<int>{0};
        QTest::addRow("two dedicated: earlier") << QStringList{"/x", "/x"} << QList<bool>{false, false}
                                                << QList<int>{0};
        // "/x" and "/x/" are one path, so the trailing slash makes no second finding.
        QTest::addRow("two listings: earlier") << QStringList{"/x", "/x/"} << QList<bool>{true, true}
                                               << QList<int>{0};
        QTest::addRow("different paths") << QStringList{"/x", "/y"} << QList<bool>{true, false} << QList<int>{0, 1};
        // The two paths differ but share a FileId, so they are one entry, and the dedicated
        // phase's finding wins.
        QTest::addRow("same identity") << QStringList{"/x", "=/x"} << QList<bool>{true, false} << QList<int>{1};
    }
    void mergeDuplicates()
    {
        QFETCH(QStringList, paths);
        QFETCH(QList<bool>, listed);
        QFETCH(QList<int>, kept);
        QList<SystemDataItem> items;
        for (QString p : paths) {
            SystemDataItem i = item(p);
            if (p.startsWith('=')) { // another path to the same entry
                // The "=" path moves under /elsewhere and gets the first item's FileId {7, 9}, so
                // only the identity links the two.
                i.path = "/elsewhere" + p.mid(1);
                i.identity = FileFacts::FileId{7, 9};
                items.first().identity = FileFacts::FileId{7, 9};
            }
            items << i;
        }
        // Ids are compared as lists, so the order of the kept findings matters as well as which
        // ones are kept.
        QList<QUuid> expected;
        for (int k : kept)
            expected << items[k].id;
        QList<QUuid> got;
        // listed[k] says whether items[k] came from a listing rather than from a dedicated phase.
        for (const SystemDataItem& i : SystemDataEngine::mergeDuplicates(items, listed))
            got << i.id;
        QCOMPARE(got, expected);
    }

    // Every finding the guard refuses as junk is shown only; system places
    // are judged where they lie in the real system.
    void guardLabels_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("protect");
        // Children of the cache and data folders keep their phase's label unless named below.
        QTest::addRow("linux cache child") << Table::Linux << "~/.cache/pip" << false;
        QTest::addRow("linux data child") << Table::Linux << "~/.local/share/someapp" << false;
        QTest::addRow("linux keyrings") << Table::Linux << "~/.local/share/keyrings" << true;
        QTest::addRow("linux Trash") << Table::Linux << "~/.local/share/Trash" << true;
        QTest::addRow("linux evolution") << Table::Linux << "~/.local/share/evolution" << true;
        QTest::addRow("linux ssh") << Table::Linux << "~/.ssh" << true;
        // A hidden entry directly in home, found whole, is protected.
        QTest::addRow("linux whole home entry") << Table::Linux << "~/.rustup" << true;
        QTest::addRow("linux android avd") << Table::Linux << "~/.android/avd" << false;
        QTest::addRow("linux flatpak app") << Table::Linux << "~/.var/app/org.example.App" << true;
        QTest::addRow("linux tmp") << Table::Linux << "/tmp" << true;
        QTest::addRow("linux var log") << Table::Linux << "/var/log" << true;
        QTest::addRow("linux var crash") << Table::Linux << "/var/crash" << true;
        QTest::addRow("mac cache child") << Table::macOS << "~/Library/Caches/com.example.app" << false;
        QTest::addRow("mac keychains") << Table::macOS << "~/Library/Keychains" << true;
        QTest::addRow("mac messages") << Table::macOS << "~/Library/Messages" << true;
        QTest::addRow("mac safari") << Table::macOS << "~/Library/Safari" << true;
        QTest::addRow("mac photos") << Table::macOS << "~/Library/Photos" << true;
        QTest::addRow("mac cloud storage") << Table::macOS << "~/Library/CloudStorage" << true;
        QTest::addRow("mac mobile sync") << Table::macOS << "~/Library/Application Support/MobileSync" << true;
        QTest::addRow("mac mail") << Table::macOS << "~/Library/Mail" << true;
        QTest::addRow("mac npm") << Table::macOS << "~/.npm" << true;
        QTest::addRow("mac var folders") << Table::macOS << "/private/var/folders" << true;
    }
    void guardLabels()
    {
        QFETCH(Table, table);
        QFETCH(QString, path);
        QFETCH(bool, protect);
        FixtureHome fx(table);
        // Home paths drop "~/" and are made under the fixture home; absolute ones go to makeDir as
        // they are.
        const QString full = path.startsWith('~') ? fx.makeDir(path.mid(2)) : fx.makeDir(path);
        QList<SystemDataItem> items = {item(full, Cat::caches)};
        // labelByGuard changes the list in place. Every item starts in caches with no override.
        SystemDataEngine::labelByGuard(items);
        QCOMPARE(items[0].effectiveSafety() == ItemSafety::protected_, protect);
        // A path the guard accepts must carry no override, so it keeps its phase's label.
        QVERIFY(protect || !items[0].safetyOverride);
    }

    // A location exactly at its threshold is no finding, one byte more is;
    // a listed child qualifies at its minimum.
    void thresholds_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("edge"); // the largest size that is no finding
        // Here the edge equals the threshold: exactly 10 MB is no finding, and 10000001 bytes is.
        QTest::addRow("package cache") << Table::Linux << "~/.npm/_cacache" << 10 * kMB;
        // Listed children qualify at their minimum, so 5 MB itself is found and the largest size
        // that is not found is one byte less.
        QTest::addRow("cache child") << Table::Linux << "~/.cache/thing" << 5 * kMB - 1;
        QTest::addRow("data child") << Table::Linux << "~/.local/share/thing" << 5 * kMB - 1;
        QTest::addRow("system logs") << Table::Linux << "/var/log" << 5 * kMB;
        QTest::addRow("system databases") << Table::Linux << "/var/lib" << 100 * kMB;
        QTest::addRow("system library") << Table::Linux << "/usr/share" << 20 * kMB;
        QTest::addRow("linuxbrew") << Table::Linux << "/home/linuxbrew/.linuxbrew" << 100 * kMB;
        QTest::addRow("hidden home child") << Table::Linux << "~/.thing" << 10 * kMB;
        QTest::addRow("mac command line tools") << Table::macOS << "/Library/Developer/CommandLineTools" << 50 * kMB;
        QTest::addRow("mac derived data") << Table::macOS << "~/Library/Developer/Xcode/DerivedData" << 10 * kMB;
        QTest::addRow("mac mobile documents child") << Table::macOS << "~/Library/Mobile Documents/x" << 10 * kMB - 1;
        QTest::addRow("mac other library") << Table::macOS << "~/Library/Thing" << 10 * kMB;
    }
    void thresholds()
    {
        QFETCH(Table, table);
        QFETCH(QString, path);
        QFETCH(qint64, edge);
        FixtureHome fx(table);
        fx.makeDir(path.startsWith('~') ? path.mid(2) : path);
        // Each size gets a fresh engine, because an engine remembers sizes it has already
        // measured.
        for (qint64 size : {edge, edge + 1}) {
            SystemDataEngine engine;
            // Every other place measures 0, so only the tested path can cross its threshold.
            engine.setMeasure([&](const QString& p) { return relative(fx, p) == path ? size : 0; });
            // A default cancel token and an empty progress callback.
            const QMap<QString, QString> found = findings(fx, engine.analyze({}, {}));
            QCOMPARE(found.contains(path), size > edge);
        }
    }

    // Snapshots come from the tools' output, read by argument lists: a
    // name holding shell text runs nothing. Shown only, never offered.
    void snapshots()
    {
        FixtureHome fx(Table::macOS);
        FakeTools tools;
        // The file the shell text would create if any tool passed the name through a shell. The
        // test ends by checking that it does not exist.
        const QString marker = fx.path("pwned");
        // FakeTools makes tmutil print this listing; the middle name carries shell text.
        tools.printing("tmutil", "Snapshots for disk /:\n"
                                 "com.apple.TimeMachine.2024-01-15-123456.local\n"
                                 "com.apple.TimeMachine.$(touch " + marker.toUtf8() + ").local\n"
                                 "com.apple.TimeMachine.2024-03-01-000000.local\n");
        // diskutil gives sizes for the first and third snapshots only, and the third's is 0.
        tools.printing("diskutil", "+-- A\n|   Name: com.apple.TimeMachine.2024-01-15-123456.local\n"
                                   "|   Size: 1.2 GB (1234567890 B)\n"
                                   "+-- C\n|   Name: com.apple.TimeMachine.2024-03-01-000000.local\n"
                                   "|   Size: (0 B)\n");
        SystemDataEngine engine;
        const QList<SystemDataItem> items = engine.scanTimeMachineSnapshots();
        // All three listed names become findings, including the one diskutil gives no size for.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].name, QString("Snapshot: 2024-01-15-123456.local"));
        QCOMPARE(items[0].path, QString("/.MobileBackups/2024-01-15-123456.local"));
        QCOMPARE(items[0].size, 1234567890);
        // Without a size the name is cut to 30 characters and marked "(size unknown)", and the
        // size is 0.
        QCOMPARE(items[1].name, "Snapshot: " + QString("$(touch " + marker + ").local").left(30) + " (size unknown)");
        QCOMPARE(items[1].size, 0);
        // "(0 B)" is a known zero, so this name gets no "size unknown" mark, unlike the middle
        // one.
        QCOMPARE(items[2].size, 0);
        QCOMPARE(items[2].name, QString("Snapshot: 2024-03-01-000000.local"));
        for (const SystemDataItem& i : items) {
            QVERIFY(!i.isFile);
            QCOMPARE(i.effectiveSafety(), ItemSafety::protected_);
            QCOMPARE(i.subCategory, Cat::timeMachineSnapshots);
            QVERIFY(SystemDataEngine::stillPresent(i));
        }
        QVERIFY(!FileFacts::exists(marker));
        // diskutil runs once for all snapshots, not once per name.
        QCOMPARE(tools.runs("diskutil"), 1);

        // Linux: no snapshot phase, no command.
        FixtureHome linux(Table::Linux);
        // On a Linux fixture the phase returns nothing, and tmutil's run count stays at the 1 from
        // the macOS call.
        QVERIFY(SystemDataEngine().scanTimeMachineSnapshots().isEmpty());
        QCOMPARE(tools.runs("tmutil"), 1);
    }

    // One analysis over a Linux home: each place found once, in its own
    // group, labelled by its phase and the guard.
    void analysisLinux()
    {
        FixtureHome fx(Table::Linux);
        fx.writeFile(".cache/pip/wheels/w.bin", 11 * kMB);   // a cache child and a package cache
        fx.writeFile(".cache/thumbnails/t.bin", 6 * kMB);    // a cache child
        fx.writeFile(".cache/small/s.bin", 1 * kMB);         // too small
        fx.makeLink(".cache/linked", fx.makeDir("elsewhere")); // a link: passed over
        // Sizes set by path. The folders are created below but left empty, so only this table
        // makes them large.
        QMap<QString, qint64> sizes = {
            {"~/.local/share/keyrings", 6 * kMB},   {"~/.local/share/someapp", 6 * kMB},
            {"~/.local/share/Trash", 900 * kMB},    {"~/.local/share/baloo", 200 * kMB},
            {"~/.local/share/pnpm/store", 30 * kMB}, {"~/.var/app/org.example.App", 7 * kMB},
            {"~/Android/Sdk", 20 * kMB},            {"~/.android/avd", 20 * kMB},
            {"~/.mystery", 20 * kMB},               {"~/.ssh", 20 * kMB},
            {"~/visible", 20 * kMB},                {"~/.config", 6 * kMB},
            {"/var/log", 6 * kMB},                  {"/var/lib", 300 * kMB},
            {"/tmp", 11 * kMB},                     {"/usr/share", 30 * kMB},
        };
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            fx.makeDir(it.key().startsWith('~') ? it.key().mid(2) : it.key());
        // A sparse 200 MB swap file. Its finding expects 200000000, the file's length.
        fx.writeFile("/swap/my swap", 200 * kMB, true);
        // The fixture's own swap table. Its escaped file row (\040 for the blank) leads to the
        // swap file, and the partition row is passed over.
        fx.writeText("/proc/swaps", "Filename Type Size Used Priority\n/swap/my\\040swap file 195312 0 -2\n"
                                    "/dev/sda2 partition 1000 0 -3\n");
        QMap<QString, int> calls;
        SystemDataEngine engine;
        // Counting calls lets the test prove that ~/.cache/pip is walked only once.
        engine.setMeasure(SizeTable{&fx, sizes, &calls});
        QList<Report> reports;
        const QList<SystemDataItem> items =
            engine.analyze({}, [&](const QString& m, double f) { reports << Report{m, f}; });

        QStringList messages;
        for (const Report& r : reports)
            messages << r.message;
        // Linux runs only the phases its table has, so macOS-only ones such as Group Containers
        // and Firmware send no message.
        QCOMPARE(messages, QStringList({"Scanning Application Support...", "Scanning Containers...",
                                        "Scanning App Caches...", "Scanning Developer Tools...",
                                        "Scanning Package Manager Caches...", "Scanning System Temp...",
                                        "Scanning VM & Swap...", "Scanning System Databases...",
                                        "Scanning System Library...", "Scanning Mail Storage...",
                                        "Scanning Homebrew...", "Scanning Logs...", "Scanning Spotlight...",
                                        "Scanning Diagnostics...", "Scanning Preferences...",
                                        "Scanning remaining Library data...", "Analysis complete"}));
        for (qsizetype i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].fraction > reports[i - 1].fraction);
        QCOMPARE(reports.last().fraction, 1.0);

        // pip and thumbnails hold real files, so their expected sizes are walked here the same way
        // the engine walks them.
        const qint64 pip = FolderWalk::allocatedSize(fx.path(".cache/pip"));
        const qint64 thumbs = FolderWalk::allocatedSize(fx.path(".cache/thumbnails"));
        // pip is met by both App Caches and Package Manager Caches, and its kept finding is the
        // package-cache one. Trash, ~/visible, the small cache and the link are no finding.
        const QMap<QString, QString> expected = {
            {"~/.cache/pip", QString("pip Cache|Package Manager Caches|safe|%1").arg(pip)},
            {"~/.cache/thumbnails", QString("Thumbnails|App Caches|safe|%1").arg(thumbs)},
            {"~/.local/share/keyrings", "Keyrings|Application Support|protected|6000000"},
            {"~/.local/share/someapp", "Someapp|Application Support|review|6000000"},
            {"~/.local/share/baloo", "Spotlight Index|Spotlight Index|protected|200000000"},
            {"~/.local/share/pnpm/store", "pnpm Store|Package Manager Caches|safe|30000000"},
            {"~/.var/app/org.example.App", "Org.example.App|Containers|protected|7000000"},
            {"~/Android/Sdk", "Android SDK Core|Developer Tools|review|20000000"},
            {"~/.android/avd", "Android AVD & Config|Developer Tools|review|20000000"},
            {"~/.mystery", ".mystery|Other Library Data|protected|20000000"}, // a whole home entry
            {"~/.ssh", ".ssh|Other Library Data|protected|20000000"},
            {"~/.config", "User Preferences|Preferences & Config|protected|6000000"},
            {"/var/log", "System Logs|Logs|protected|6000000"},
            {"/var/lib", "System Databases|System Databases|protected|300000000"},
            {"/tmp", "Temp Files|System Temp Files|protected|11000000"},
            {"/usr/share", "/usr/share Data|System Library Data|protected|30000000"},
            {"/swap/my swap", "my swap|VM & Swap|protected|200000000"},
        };
        const QMap<QString, QString> found = findings(fx, items);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(found.value(it.key()), it.value());
        // Comparing keys catches extra findings, such as Trash despite its 900 MB.
        QCOMPARE(found.keys(), expected.keys());
        // Each place walked once, though two phases meet ~/.cache/pip.
        QCOMPARE(calls.value("~/.cache/pip"), 1);
        // Each finding here is marked isFile and carries an identity, and stillPresent accepts it
        // right after the scan.
        for (const SystemDataItem& i : items) {
            QVERIFY(i.isFile);
            QVERIFY(i.identity);
            QVERIFY(SystemDataEngine::stillPresent(i));
        }
        // Shortest paths first.
        for (qsizetype i = 1; i < items.size(); ++i)
            QVERIFY(items[i - 1].path.size() <= items[i].path.size());
    }

    // The same over a macOS home: listings and dedicated phases meet, inner
    // findings go, personal folders are shown only.
    void analysisMacOS()
    {
        FixtureHome fx(Table::macOS);
        FakeTools tools;
        tools.silent("tmutil");
        // Both snapshot tools print nothing, so the snapshot phase adds no finding.
        tools.silent("diskutil");
        // Places lying inside other findings, such as the sdk and DiagnosticReports, must not
        // appear. ~/Library/Caches/big measures 0.
        const QMap<QString, qint64> sizes = {
            {"~/Library/Caches/Homebrew", 60 * kMB},     {"~/Library/Caches/com.apple.Safari", 6 * kMB},
            {"~/Library/Android", 30 * kMB},             {"~/Library/Android/sdk", 20 * kMB},
            {"~/Library/Keychains", 20 * kMB},           {"~/Library/Logs", 40 * kMB},
            {"~/Library/Logs/DiagnosticReports", 20 * kMB}, {"~/Library/Application Support/MobileSync", 9 * kMB},
            {"~/Library/com.example.thing", 11 * kMB},   {"~/Library/Caches/big", 0},
            {"/private/var/vm", 0},
        };
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            fx.makeDir(it.key().startsWith('~') ? it.key().mid(2) : it.key());
        fx.writeFile("/private/var/vm/swapfile0", 150 * kMB, true);
        // The swap file in /private/var/vm is found; the sleep image is not among the expected
        // findings.
        fx.writeFile("/private/var/vm/sleepimage", 10 * kMB, true);
        SystemDataEngine engine;
        engine.setMeasure(SizeTable{&fx, sizes, nullptr});
        QStringList messages;
        // arg prints the fraction in its default format, so 0.2 and 1 appear without trailing
        // zeros.
        const QList<SystemDataItem> items = engine.analyze({}, [&](const QString& m, double fraction) {
            messages << m + QStringLiteral(" %1").arg(fraction);
        });
        // Every phase runs on macOS, each announced with its message and
        // fraction, then the closing report.
        const QStringList phases = {
            "Scanning Application Support... 0.04", "Scanning Containers... 0.08",
            "Scanning Group Containers... 0.12",    "Scanning App Caches... 0.16",
            "Scanning Developer Tools... 0.2",      "Scanning Package Manager Caches... 0.25",
            "Scanning Time Machine... 0.3",         "Scanning System Temp... 0.34",
            "Scanning VM & Swap... 0.38",           "Scanning System Databases... 0.42",
            "Scanning System Library... 0.47",      "Scanning Mail Storage... 0.52",
            "Scanning Homebrew... 0.56",            "Scanning Logs... 0.6",
            "Scanning Firmware... 0.64",            "Scanning Spotlight... 0.68",
            "Scanning Diagnostics... 0.72",         "Scanning Preferences... 0.76",
            "Scanning Saved State... 0.8",          "Scanning Cookies... 0.84",
            "Scanning iCloud Data... 0.88",         "Scanning remaining Library data... 0.92",
            "Analysis complete 1",
        };
        QCOMPARE(messages, phases);

        // Keychains falls to the remaining-Library phase and is protected by the guard; MobileSync
        // is protected though its phase is Application Support.
        const QMap<QString, QString> expected = {
            {"~/Library/Caches/Homebrew", "Homebrew Cache|Homebrew|safe|60000000"},
            {"~/Library/Caches/com.apple.Safari", "Safari|App Caches|safe|6000000"},
            {"~/Library/Android", "Android SDK|Developer Tools|review|30000000"},
            {"~/Library/Keychains", "Keychains|Other Library Data|protected|20000000"},
            {"~/Library/Logs", "User Logs|Logs|safe|40000000"},
            {"~/Library/Application Support/MobileSync", "MobileSync|Application Support|protected|9000000"},
            {"~/Library/com.example.thing", "Example.thing|Other Library Data|review|11000000"},
            {"/private/var/vm/swapfile0", "swapfile0|VM & Swap|protected|150000000"},
        };
        const QMap<QString, QString> found = findings(fx, items);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(found.value(it.key()), it.value());
        QCOMPARE(found.keys(), expected.keys());
    }

    // Stop: no further phase, no result, no closing report; a walk under
    // way ends early.
    void cancelled_data()
    {
        QTest::addColumn<bool>("duringWalk");
        QTest::addRow("between phases") << false;
        QTest::addRow("during a walk") << true;
    }
    void cancelled()
    {
        QFETCH(bool, duringWalk);
        FixtureHome fx(Table::Linux);
        // Many entries under ~/.cache/big give the walk something to stop in.
        for (int i = 0; i < 200; ++i)
            fx.writeFile(QString(".cache/big/f%1").arg(i), 100);
        fx.writeFile(".cache/pip/x.bin", 11 * kMB);
        // The hook holds a copy of this token, so a cancel made through the copy has to reach the
        // token given to analyze.
        CancelToken cancel;
        QStringList messages;
        SystemDataEngine engine;
        if (duringWalk) {
            // Returning false refuses nothing; the hook only cancels when the walk opens "big".
            AllocatedSizeWalk::setOpenHook([cancel](const char* name) {
                if (qstrcmp(name, "big") == 0)
                    cancel.cancel();
                return false;
            });
        }
        const QList<SystemDataItem> items = engine.analyze(cancel, [&](const QString& m, double) {
            messages << m;
            // The cancel is made inside the second report, so that phase's message is the last
            // one.
            if (!duringWalk && messages.size() == 2)
                cancel.cancel();
        });
        QVERIFY(items.isEmpty());
        QVERIFY(!messages.contains("Analysis complete"));
        // Between phases there are two messages. During a walk the third phase (App Caches)
        // starts, its walk of "big" cancels, and no fourth message follows.
        QCOMPARE(messages.size(), duringWalk ? 3 : 2);
    }

    // A finding whose entry went, or was replaced, is no longer there.
    void stillPresent()
    {
        FixtureHome fx(Table::Linux);
        const QString path = fx.writeFile(".cache/x/a.bin", 10);
        const QString folder = fx.path(".cache/x");
        SystemDataItem i = item(folder);
        // The finding records the folder's FileId, as the analysis does.
        i.identity = FileFacts::stat(folder)->id;
        QVERIFY(SystemDataEngine::stillPresent(i));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().rmdir(folder));
        // The path no longer exists, so the finding is gone.
        QVERIFY(!SystemDataEngine::stillPresent(i));
        fx.writeFile(".cache/x/other.bin", 10);
        const auto replaced = FileFacts::stat(folder)->id;
        // A new folder at the same path may or may not reuse the old id. stillPresent must be
        // false exactly when the id differs.
        QCOMPARE(SystemDataEngine::stillPresent(i), replaced == *i.identity);
    }
};

// The .moc include after this line brings in the code moc generates for the Q_OBJECT class defined
// in this .cpp file.
MORVANE_TEST_MAIN(SystemDataEngineTest)
#include "tst_systemdataengine.moc"
