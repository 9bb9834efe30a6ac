/*
 * Tests the duplicate finder's engine on real files in a fresh FixtureHome per test, and pure data
 * where a stage can be fed directly. Files flow through DuplicateStages::collect (the walk),
 * candidatesBySize (same-size files, largest size first), FileDigest (a prefix read, then a full
 * hash, each refused when the file no longer matches its collected facts) and buildGroups (a last
 * re-stat), and come out as groups ordered by the bytes they would free. DuplicateSelection then
 * picks the copy to keep and the copies to delete, and DuplicateRemoval moves copies to the
 * fixture's Trash after re-checking both each copy and its keeper. The helpers scan, collected and
 * shape run a stage and turn its output into home-relative paths, and Stages hooks (open failures,
 * chunk reads, thread count) steer each run.
 */
#include "TestMain.h"

#include "ActingUser.h"
#include "FixtureHome.h"

#include "core/DeletionGuard.h"
#include "core/RemovalCheck.h"
#include "core/ScannerEngine.h"
#include "tools/duplicates/DuplicateFinderTexts.h"
#include "tools/duplicates/DuplicateRemoval.h"
#include "tools/duplicates/DuplicateScanner.h"
#include "tools/duplicates/DuplicateSelection.h"
#include "tools/duplicates/FileDigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>

#include <atomic>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Setup = std::function<QStringList(FixtureHome&)>; // builds a fixture, returns the folders to scan
// Registering the fixture builder and the list of copies as metatypes lets QTest carry them in
// data columns, which QFETCH needs.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(QList<DuplicateFile>)

namespace {

using Stages = DuplicateStages::Settings;

// `size` bytes that differ from those of another seed at every position.
QByteArray content(qint64 size, char seed)
{
    // Uninitialized skips a fill that the loop below would overwrite at every position.
    QByteArray bytes(size, Qt::Uninitialized);
    // The byte depends only on the seed and on i modulo 61, so equal size and seed give identical
    // files: for seed 'a', position 1 is 'h' (97 + 7) and position 9 is 'c' (63 mod 61 = 2, 97 + 2
    // = 99).
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7) % 61);
    return bytes;
}

QString sha256(const QByteArray& bytes)
{
    // toHex gives lowercase hex, the form the group hash is compared in, and the 64-character
    // pattern in threeIdenticalFilesMakeOneGroup checks the same form.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QDateTime day(int year, int month, int dayOfMonth)
{
    // Noon UTC keeps the calendar date the same in any time zone up to twelve hours away, and only
    // the order of these dates matters to the tests.
    return QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0), Qt::UTC);
}

// One scan's reports, in order.
struct Report {
    // Share of the scan done; every expected value here lies between 0.05 and 1.0.
    double fraction;
    // Groups found so far, as reported at that moment.
    int found;
    // Either a step's text or, while hashing, the name of the file about to be hashed.
    QString label;
    bool operator==(const Report& o) const
    {
        // qFuzzyCompare lets a fraction the scanner derives by arithmetic, such as 0.47, equal its
        // literal; it cannot match zero, which no expected report holds.
        return qFuzzyCompare(fraction, o.fraction) && found == o.found && label == o.label;
    }
};

// QCOMPARE prints two unequal Reports through this overload, found by argument-dependent lookup,
// and frees the qstrdup buffer itself.
char* toString(const Report& r)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3)").arg(r.fraction).arg(r.found).arg(r.label)));
}

// One scan's whole output, so a test can check the progress stream and the result of the same
// call.
struct Run {
    // In the order the callback received them, which is what the expected lists compare against.
    QList<Report> reports;
    QList<DuplicateGroup> groups;
};

// Runs the full pipeline with the given settings; minSize is the smallest file size collected,
// inclusive.
Run scan(const QStringList& folders, qint64 minSize, const Stages& settings = {})
{
    Run run;
    // Settings carry the thread count, the chunk size and the hooks that fail opens or count them.
    DuplicateScanner scanner(settings);
    run.groups = scanner.findDuplicates(folders, minSize, [&](double f, int found, const QString& label) {
        // Appends each report in arrival order; the callback is the only place reports are kept.
        run.reports.append({f, found, label});
    });
    return run;
}

// The groups as lists of home-relative paths, for comparing; `sorted`: by
// name within a group (when the copies' dates are too close to order them).
QList<QStringList> shape(const QList<DuplicateGroup>& groups, const QString& home, bool sorted = false)
{
    // Maps each group to its files' paths with the home prefix taken off: "<home>/s/b" becomes
    // "s/b".
    QList<QStringList> out;
    for (const DuplicateGroup& g : groups) {
        QStringList paths;
        for (const DuplicateFile& f : g.files)
            paths.append(QString(f.url).remove(home + QLatin1Char('/')));
        // Sorting drops the date order the scanner gave, so it fits only where the copies' dates
        // cannot order them.
        if (sorted)
            paths.sort();
        out.append(paths);
    }
    return out;
}

// Runs only the collect stage, so a walk rule is tested without hashing or grouping.
QStringList collected(const QStringList& folders, qint64 minSize, const QString& home, const Stages& settings = {})
{
    QStringList out;
    // The stage yields raw byte paths; decode turns them back into the QString the expected lists
    // use.
    for (const DuplicateStages::Collected& c : DuplicateStages::collect(folders, minSize, settings, {}))
        out.append(FileFacts::decode(c.path).remove(home + QLatin1Char('/')));
    return out;
}

// A copy that exists only as data: 10 bytes, unselected, empty facts; the fresh id is what keep
// rules and overrides match on, so two copies are told apart even with the same url.
DuplicateFile copy(const QString& url, std::optional<QDateTime> date)
{
    return DuplicateFile{QUuid::createUuid(), url, 10, date, false, {}};
}

} // namespace

// The duplicate finder's engine, stage by stage, over real files in a
// fixture home; the keep rules; the re-check before a removal.
class DuplicateEngineTest : public QObject {
    Q_OBJECT

private slots:
    // --- collect ---------------------------------------------------------------------

    void collectFollowsTheWalkRules_data()
    {
        // A function that builds the row's tree in the given fixture and returns the folders to
        // scan.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<qint64>("minSize");
        QTest::addColumn<QStringList>("expected");
        // Empty for no failure; otherwise the open hook reports this folder's open as failed.
        QTest::addColumn<QString>("failingFolder"); // home-relative folder whose open fails

        // Entries come by name and a folder's contents stand where its name sorts, so s/a/1 and
        // s/a/2 come before s/b.
        QTest::addRow("files by name, depth first") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/b", 5);
            fx.writeFile("s/a/2", 5);
            fx.writeFile("s/a/1", 5);
            fx.writeFile("s/c/x", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/a/1", "s/a/2", "s/b", "s/c/x"} << QString();
        // Results follow the given folder order, not name order, and a folder that does not exist
        // adds nothing and stops nothing.
        QTest::addRow("folders in the order given") << Setup([](FixtureHome& fx) {
            fx.writeFile("one/z", 5);
            fx.writeFile("two/a", 5);
            return QStringList{fx.path("two"), fx.path("one"), fx.path("missing")};
        }) << qint64(1) << QStringList{"two/a", "one/z"} << QString();
        // 1 << 20 is 1,048,576 bytes: that size is admitted, 1,048,575 is not, so the minimum is
        // inclusive.
        QTest::addRow("the minimum size is admitted, one byte less is not") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/exact", 1 << 20, true);
            fx.writeFile("s/less", (1 << 20) - 1, true);
            return QStringList{fx.path("s")};
        }) << qint64(1 << 20) << QStringList{"s/exact"} << QString();
        // A minimum of 0 admits empty files; emptyFilesShareTheEmptyDigest relies on this.
        QTest::addRow("empty files at minimum 0") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/e1", 0);
            fx.writeFile("s/e2", 0);
            return QStringList{fx.path("s")};
        }) << qint64(0) << QStringList{"s/e1", "s/e2"} << QString();
        // Names starting with a dot are skipped whether file or folder, and nothing under a hidden
        // folder is reached.
        QTest::addRow("hidden files and folders") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/.hidden", 5);
            fx.writeFile("s/.cache/x", 5);
            fx.writeFile("s/seen", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/seen"} << QString();
        // These folder names are skipped wherever they lie, not only right below the scan folder.
        QTest::addRow("skipped names at any depth") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/node_modules/x", 5);
            fx.writeFile("s/a/Pods/b/y", 5);
            fx.writeFile("s/a/__pycache__/z", 5);
            fx.writeFile("s/a/kept", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/a/kept"} << QString();
        // The skip rule also looks at the scan folder's own path, so a folder picked inside a
        // skipped name yields nothing.
        QTest::addRow("a scan folder inside a skipped name") << Setup([](FixtureHome& fx) {
            fx.writeFile("node_modules/pkg/x", 5);
            return QStringList{fx.path("node_modules/pkg")};
        }) << qint64(1) << QStringList{} << QString();
        // A folder named like a package is not entered, so its contents never become candidates.
        QTest::addRow("package contents") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/Tool.app/Contents/MacOS/tool", 5);
            fx.writeFile("s/notes.txt", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/notes.txt"} << QString();
        // Neither the link to a file nor the link to a folder is collected, and the folder link is
        // not walked into.
        QTest::addRow("links are neither collected nor entered") << Setup([](FixtureHome& fx) {
            fx.writeFile("outside/x", 5);
            fx.makeLink("s/file-link", fx.path("outside/x"));
            fx.makeLink("s/folder-link", fx.path("outside"));
            fx.writeFile("s/real", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/real"} << QString();
        // Only the scan folder itself is resolved through its link: results keep the link's path
        // (via/a), while the link inside it is still not entered, so elsewhere/b is missing.
        QTest::addRow("a scan folder that is a link is followed") << Setup([](FixtureHome& fx) {
            fx.writeFile("target/a", 5);
            fx.makeLink("target/inner", fx.path("elsewhere"));
            fx.writeFile("elsewhere/b", 5);
            fx.makeLink("via", fx.path("target"));
            return QStringList{fx.path("via")};
        }) << qint64(1) << QStringList{"via/a"} << QString();
        // A FIFO is skipped even at minimum 0, where its zero size would otherwise admit it.
        QTest::addRow("FIFOs are passed over") << Setup([](FixtureHome& fx) {
            fx.makeDir("s");
            ::mkfifo(QFile::encodeName(fx.path("s/pipe")).constData(), 0600);
            fx.writeFile("s/real", 5);
            return QStringList{fx.path("s")};
        }) << qint64(0) << QStringList{"s/real"} << QString();
        // Only the failing folder's subtree is lost; the walk carries on with its siblings.
        QTest::addRow("an unreadable folder gives nothing") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/locked/x", 5);
            fx.writeFile("s/open/y", 5);
            return QStringList{fx.path("s")};
        }) << qint64(1) << QStringList{"s/open/y"} << QString("s/locked");
        // A failing scan folder gives nothing, and the next scan folder is still walked.
        QTest::addRow("an unreadable scan folder gives nothing") << Setup([](FixtureHome& fx) {
            fx.writeFile("s/x", 5);
            fx.writeFile("t/y", 5);
            return QStringList{fx.path("s"), fx.path("t")};
        }) << qint64(1) << QStringList{"t/y"} << QString("s");
    }
    void collectFollowsTheWalkRules()
    {
        QFETCH(Setup, setup);
        QFETCH(qint64, minSize);
        QFETCH(QStringList, expected);
        QFETCH(QString, failingFolder);
        FixtureHome fx;
        const QStringList folders = setup(fx);
        // Both thread counts must give the same list in the same order, so collection order does
        // not depend on the parallel work.
        for (int threads : {1, 8}) {
            Stages settings;
            settings.threads = threads;
            if (!failingFolder.isEmpty()) {
                const QString failing = fx.path(failingFolder);
                // Returning true makes the open of that exact path fail; any other path opens as
                // usual.
                settings.openHook = [failing](const QString& path) { return path == failing; };
            }
            QCOMPARE(collected(folders, minSize, fx.home(), settings), expected);
        }
    }

    // A name that is not UTF-8 is collected, reaches the same file again and
    // goes to the Trash under its own bytes.
    void namesNotUtf8RoundTrip()
    {
        FixtureHome fx;
        fx.makeDir("s");
        // 0xE9 on its own is not valid UTF-8, so this name cannot pass through a plain UTF-8
        // conversion unchanged.
        const QByteArray raw = QFile::encodeName(fx.path("s")) + "/caf\xe9.bin";
        {
            // POSIX open takes the raw bytes as they are, so the name on disk is exactly raw.
            const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
            ::close(fd);
        }
        // A plain-named file of the same five bytes, so the two form one group.
        const int fd = ::open((QFile::encodeName(fx.path("s")) + "/cafe.bin").constData(), O_CREAT | O_WRONLY, 0644);
        QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
        ::close(fd);
        const Run run = scan({fx.path("s")}, 1);
        QCOMPARE(run.groups.size(), 1);
        QStringList urls;
        for (const DuplicateFile& f : run.groups.first().files)
            urls.append(f.url);
        // The group holds the odd name as the decoded url, and encoding it again gives back the
        // original bytes, so removal can reach the same file.
        QVERIFY(urls.contains(FileFacts::decode(raw)));
        QCOMPARE(FileFacts::encode(FileFacts::decode(raw)), raw);

        const DuplicateGroup& g = run.groups.first();
        // Group order depends on dates that are almost equal here, so the odd file's index is
        // found by its url.
        const qsizetype odd = g.files.at(0).url == FileFacts::decode(raw) ? 0 : 1;
        ScannerEngine engine;
        // Each removal pairs the copy to move with the copy to keep; the odd-named file is moved
        // and cafe.bin kept.
        const DuplicateRemoval::Outcome outcome = DuplicateRemoval::run(engine, {{g.files.at(odd), g.files.at(1 - odd)}}, {}, {});
        QCOMPARE(outcome.moved, QSet<QUuid>{g.files.at(odd).id});
        struct stat st;
        // The odd name is gone from s and present in the Trash's files folder under the same
        // bytes, so the name was not rewritten on the way.
        QCOMPARE(::lstat(raw.constData(), &st), -1);
        QCOMPARE(::lstat((QFile::encodeName(fx.trashFiles()) + "/caf\xe9.bin").constData(), &st), 0);
        QVERIFY(FileFacts::exists(fx.path("s/cafe.bin")));
    }

    // --- identities ------------------------------------------------------------------------

    void oneFileIsNeverItsOwnCopy_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("groups");

        // A hard link shares its inode with the first name, so the two are one file and make no
        // group.
        QTest::addRow("hard-link pair") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(100, 'a'));
            ::link(QFile::encodeName(fx.path("s/a")).constData(), QFile::encodeName(fx.path("s/b")).constData());
            return QStringList{fx.path("s")};
        }) << 0;
        // A folder given twice is walked once in effect: its only file is not paired with itself.
        QTest::addRow("same folder twice") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(100, 'a'));
            return QStringList{fx.path("s"), fx.path("s")};
        }) << 0;
        // The inner folder overlaps the outer one, so its file is reached twice but counted once.
        QTest::addRow("nested folders") << Setup([](FixtureHome& fx) {
            fx.writeText("s/inner/a", content(100, 'a'));
            return QStringList{fx.path("s"), fx.path("s/inner")};
        }) << 0;
        // The link resolves to the same folder, so each file reached both ways is still one file.
        QTest::addRow("a folder and a link to it") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(100, 'a'));
            fx.makeLink("alias", fx.path("s"));
            return QStringList{fx.path("s"), fx.path("alias")};
        }) << 0;
        // A link to a file is not collected, so the target stands alone.
        QTest::addRow("a link beside its target") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(100, 'a'));
            fx.makeLink("s/b", fx.path("s/a"));
            return QStringList{fx.path("s")};
        }) << 0;
        // An empty file beside an empty FIFO: the FIFO is never collected, so the empty file has
        // no partner.
        QTest::addRow("a FIFO of a candidate's size") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(0, 'a'));
            ::mkfifo(QFile::encodeName(fx.path("s/pipe")).constData(), 0600);
            return QStringList{fx.path("s")};
        }) << 0;
        // a and b are one file by inode and c is a real copy, so exactly one group of two distinct
        // files results.
        QTest::addRow("a real copy beside a hard link") << Setup([](FixtureHome& fx) {
            fx.writeText("s/a", content(100, 'a'));
            ::link(QFile::encodeName(fx.path("s/a")).constData(), QFile::encodeName(fx.path("s/b")).constData());
            fx.writeText("s/c", content(100, 'a'));
            return QStringList{fx.path("s")};
        }) << 1;
    }
    void oneFileIsNeverItsOwnCopy()
    {
        QFETCH(Setup, setup);
        QFETCH(int, groups);
        FixtureHome fx;
        const Run run = scan(setup(fx), 0);
        QCOMPARE(run.groups.size(), groups);
        for (const DuplicateGroup& g : run.groups) {
            // Each group has two members whose identities differ, so the hard-linked names were
            // merged and not paired.
            QCOMPARE(g.files.size(), 2);
            QVERIFY(g.files[0].facts.id != g.files[1].facts.id);
        }
    }

    // --- group by size and hash ---------------------------------------------------------------

    void candidatesShareTheirSize()
    {
        using DuplicateStages::Collected;
        // All files share the first identity field and differ by inode, so none merge; only size
        // and index matter.
        const auto file = [](qint64 size, ino_t inode) { return Collected{"/f", {{1, inode}, size, 0}}; };
        const std::vector<Collected> files{file(10, 1), file(30, 2), file(10, 3), file(20, 4), file(30, 5),
                                           file(10, 6)};
        // Sizes by index are 10, 30, 10, 20, 30, 10: size 30 (indices 1, 4) comes first, then size
        // 10 (0, 2, 5) in collection order, and the lone size 20 (index 3) is dropped.
        QCOMPARE(DuplicateStages::candidatesBySize(files), (std::vector<int>{1, 4, 0, 2, 5}));
    }

    // Each fixture differs in one way only, so a broken stage fails its own row.
    void onlyIdenticalContentsGroup_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("opens");

        // 12,293 bytes with 4096-byte chunks: the prefix read and the full hash are separate
        // opens, and the full hash spans several chunks.
        const qint64 size = 3 * 4096 + 5; // prefix, then several chunks
        const QByteArray base = content(size, 'a');
        QByteArray firstByte = base, middleByte = base, lastByte = base;
        firstByte[0] = 'Z';
        middleByte[size / 2] = 'Z';
        lastByte[size - 1] = 'Z';
        // Different sizes never become candidates, so no file is opened.
        QTest::addRow("only the size differs") << base << base.left(size - 1) << 0 << 0;
        // The prefixes differ, so each file is opened once for its prefix and never hashed in
        // full: two opens.
        QTest::addRow("only the first byte differs") << base << firstByte << 0 << 2;
        // The prefixes agree, so each file is opened again for the full hash: four opens, and the
        // hashes differ.
        QTest::addRow("only a middle byte differs") << base << middleByte << 0 << 4;
        QTest::addRow("only the last byte differs") << base << lastByte << 0 << 4;
        QTest::addRow("identical") << base << base << 1 << 4;
        // A 100-byte file fits in the prefix read, so a second open is not needed: two opens, yet
        // one group.
        QTest::addRow("identical and shorter than the prefix") << base.left(100) << base.left(100) << 1 << 2;
    }
    void onlyIdenticalContentsGroup()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, groups);
        QFETCH(int, opens);
        FixtureHome fx;
        fx.writeText("s/one", first);
        fx.writeText("s/two", second);
        std::atomic<int> opened{0};
        Stages settings;
        settings.chunkBytes = 4096;
        // Counts opens of files only, leaving folder opens out, and never fails one.
        settings.openHook = [&](const QString& path) {
            if (!FileFacts::isDir(path))
                ++opened;
            return false;
        };
        const Run run = scan({fx.path("s")}, 0, settings);
        QCOMPARE(run.groups.size(), groups);
        QCOMPARE(opened.load(), opens);
        if (groups == 1)
            QCOMPARE(run.groups.first().hash, sha256(first));
    }

    void threeIdenticalFilesMakeOneGroup()
    {
        FixtureHome fx;
        const QByteArray bytes = content(10'000'000, 'q');
        fx.writeText("s/a.mov", bytes);
        fx.writeText("s/b.mov", bytes);
        fx.writeText("s/deep/c.mov", bytes);
        fx.writeText("s/other.mov", content(10'000'000, 'r'));
        // The 1 MiB minimum admits these 10 MB files; other.mov has the same size but other bytes,
        // so it is left out of the group.
        const Run run = scan({fx.path("s")}, 1 << 20);
        QCOMPARE(run.groups.size(), 1);
        const DuplicateGroup& g = run.groups.first();
        QCOMPARE(g.files.size(), 3);
        QCOMPARE(g.hash, sha256(bytes));
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(g.hash).hasMatch());
        // Reclaimable bytes are the size times the copies beyond one: 10,000,000 × 2 = 20,000,000.
        QCOMPARE(g.reclaimableBytes(), qint64(20'000'000));
        QVERIFY(!g.id.isNull());
        for (const DuplicateFile& f : g.files) {
            QCOMPARE(f.size, qint64(10'000'000));
            QVERIFY(f.modifiedDate.has_value());
            QVERIFY(!f.isSelected);
        }
        // hashFile gives the same digest as the scan for the same content.
        QCOMPARE(DuplicateScanner::hashFile(fx.path("s/a.mov")), std::optional<QString>(sha256(bytes)));
    }

    void emptyFilesShareTheEmptyDigest()
    {
        FixtureHome fx;
        fx.writeFile("s/a", 0);
        fx.writeFile("s/b", 0);
        fx.writeFile("s/c", 0);
        const Run run = scan({fx.path("s")}, 0);
        QCOMPARE(run.groups.size(), 1);
        QCOMPARE(run.groups.first().files.size(), 3);
        QCOMPARE(run.groups.first().hash, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        // Zero bytes times two extra copies frees nothing, yet the group is still reported.
        QCOMPARE(run.groups.first().reclaimableBytes(), qint64(0));
    }

    void copiesAreListedNewestFirst()
    {
        FixtureHome fx;
        const QByteArray bytes = content(500, 'd');
        FixtureHome::setModified(fx.writeText("s/a", bytes), day(2021, 1, 1));
        FixtureHome::setModified(fx.writeText("s/b", bytes), day(2023, 5, 1));
        FixtureHome::setModified(fx.writeText("s/c", bytes), day(2023, 5, 1));
        const Run run = scan({fx.path("s")}, 0);
        // b and c share a date and keep their collected name order ahead of the older a.
        QCOMPARE(shape(run.groups, fx.home()), (QList<QStringList>{{"s/b", "s/c", "s/a"}}));

        // An undated copy comes last; equal dates keep their order.
        QList<DuplicateFile> files{copy("/x/none", std::nullopt), copy("/x/2021", day(2021, 1, 1)),
                                   copy("/x/2023", day(2023, 1, 1)), copy("/x/2021b", day(2021, 1, 1))};
        // Ties keep their given order (2021 before 2021b) and the undated copy goes last even
        // though it started first.
        DuplicateOrder::newestFirst(files);
        QStringList order;
        for (const DuplicateFile& f : files)
            order.append(f.url);
        QCOMPARE(order, (QStringList{"/x/2023", "/x/2021", "/x/2021b", "/x/none"}));
    }

    void groupsAreOrderedByWhatTheyFree()
    {
        FixtureHome fx;
        for (const char* name : {"s/small1", "s/small2", "s/small3"})
            fx.writeText(name, content(1000, 's'));
        for (const char* name : {"s/big1", "s/big2"})
            fx.writeText(name, content(5000, 'b'));
        const Run run = scan({fx.path("s")}, 0);
        QCOMPARE(run.groups.size(), 2);
        // 5000 × 1 = 5000 comes before 1000 × 2 = 2000: ordering is by bytes freed, not by the
        // number of copies.
        QCOMPARE(run.groups[0].reclaimableBytes(), qint64(5000));
        QCOMPARE(run.groups[1].reclaimableBytes(), qint64(2000));
    }

    // --- reports -----------------------------------------------------------------------------

    void reportsWithoutCandidates()
    {
        FixtureHome fx;
        fx.writeText("s/a", content(10, 'a'));
        fx.writeText("s/b", content(20, 'a'));
        fx.writeText("t/a", content(30, 'a'));
        fx.writeText("t/b", content(30, 'b'));
        std::atomic<int> opened{0};
        Stages settings;
        settings.openHook = [&](const QString& path) {
            if (!FileFacts::isDir(path))
                ++opened;
            return false;
        };
        // Nothing to collect: one report.
        QCOMPARE(scan({}, 0).reports, (QList<Report>{{0.05, 0, "Collecting files..."}}));
        // Both files are under the 1000-byte minimum, so nothing is collected and only the first
        // report is sent, as with no folders at all.
        QCOMPARE(scan({fx.path("s")}, 1000).reports, (QList<Report>{{0.05, 0, "Collecting files..."}}));
        // Sizes all differ: no file opened.
        const Run differ = scan({fx.path("s")}, 0, settings);
        QCOMPARE(differ.reports,
                 (QList<Report>{{0.05, 0, "Collecting files..."}, {0.15, 0, "Grouping by size (2 files)..."}}));
        QVERIFY(differ.groups.isEmpty());
        QCOMPARE(opened.load(), 0);
        // Equal sizes, different contents: every report, nothing found.
        const Run unequal = scan({fx.path("t")}, 0);
        // Equal sizes lead to hashing, whose report is labelled with the candidate's name ("a");
        // the closing reports follow even though nothing was found, and "Done" carries 0.
        QCOMPARE(unequal.reports, (QList<Report>{{0.05, 0, "Collecting files..."},
                                                 {0.15, 0, "Grouping by size (2 files)..."},
                                                 {0.15, 0, "a"},
                                                 {0.97, 0, "Building results..."},
                                                 {1.0, 0, "Done"}}));
        QVERIFY(unequal.groups.isEmpty());
    }

    // 25 candidates in five sizes; candidate 12 cannot be opened. Hashing
    // reports come before candidates 0, 10 and 20 and count what 0 … i − 1 share.
    void reportsForTwentyFiveCandidates_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addRow("one thread") << 1;
        QTest::addRow("eight threads") << 8;
    }
    void reportsForTwentyFiveCandidates()
    {
        QFETCH(int, threads);
        FixtureHome fx;
        // Sizes 500 (5 files) … 100: candidates are ordered by size, largest
        // first, and by name within one size.
        // size 500: a,b identical, c,d identical, e alone        -> 2 groups by candidate 4
        // size 400: all five identical (f0 … f4)                  -> 1 more by candidate 6
        // size 300: g0 … g4, g2 (candidate 12) unreadable, rest differ
        // size 200: h0,h1 identical, h2 … h4 differ               -> 1 more by candidate 16
        // size 100: i0 … i4 identical                             -> 1 more by candidate 21
        fx.writeText("s/500/a", content(500, 'a'));
        fx.writeText("s/500/b", content(500, 'a'));
        fx.writeText("s/500/c", content(500, 'c'));
        fx.writeText("s/500/d", content(500, 'c'));
        fx.writeText("s/500/e", content(500, 'e'));
        for (int i = 0; i < 5; ++i) {
            fx.writeText(QStringLiteral("s/400/f%1").arg(i), content(400, 'f'));
            fx.writeText(QStringLiteral("s/300/g%1").arg(i), content(300, char('g' + i)));
            fx.writeText(QStringLiteral("s/200/h%1").arg(i), content(200, char(i < 2 ? 'h' : 'h' + i)));
            fx.writeText(QStringLiteral("s/100/i%1").arg(i), content(100, 'i'));
        }
        Stages settings;
        // The same expected reports and groups for both thread counts show the parallel hashing
        // still reports in candidate order.
        settings.threads = threads;
        const QString unreadable = fx.path("s/300/g2");
        // g2 fails to open, so it drops out of its size group without stopping the scan.
        settings.openHook = [unreadable](const QString& path) { return path == unreadable; };
        const Run run = scan({fx.path("s/500"), fx.path("s/400"), fx.path("s/300"), fx.path("s/200"), fx.path("s/100")},
                             0, settings);
        // The fractions fit 0.15 + 0.8 × i ÷ 25 for candidate i: i = 10 gives 0.47 and i = 20
        // gives 0.79. The counts are groups completed before that candidate: 2 + 1 = 3 before g0,
        // plus h0/h1 = 4 before i0, and 5 at the end.
        const QList<Report> expected{{0.05, 0, "Collecting files..."},
                                     {0.15, 0, "Grouping by size (25 files)..."},
                                     {0.15, 0, "a"},
                                     {0.47, 3, "g0"},
                                     {0.79, 4, "i0"},
                                     {0.97, 0, "Building results..."},
                                     {1.0, 5, "Done"}};
        QCOMPARE(run.reports, expected);
        // By what they free: 1,600, 500, 500 (in the order found), 400, 200 bytes.
        QCOMPARE(shape(run.groups, fx.home(), true),
                 (QList<QStringList>{{"s/400/f0", "s/400/f1", "s/400/f2", "s/400/f3", "s/400/f4"},
                                     {"s/500/a", "s/500/b"},
                                     {"s/500/c", "s/500/d"},
                                     {"s/100/i0", "s/100/i1", "s/100/i2", "s/100/i3", "s/100/i4"},
                                     {"s/200/h0", "s/200/h1"}}));
    }

    // --- reading a file -----------------------------------------------------------------------------

    // A file is read only while it still is the file collected, unchanged.
    void aFileChangedSinceCollectingIsLeftOut_data()
    {
        QTest::addColumn<int>("change");
        QTest::addRow("unchanged") << 0;
        QTest::addRow("resized") << 1;
        QTest::addRow("touched") << 2;
        QTest::addRow("replaced by another file") << 3;
        QTest::addRow("replaced by a link") << 4;
        QTest::addRow("replaced by a FIFO") << 5;
    }
    void aFileChangedSinceCollectingIsLeftOut()
    {
        QFETCH(int, change);
        FixtureHome fx;
        // The file's facts are taken right after writing, as collection would take them, and the
        // change below comes between that and the read.
        const QString path = fx.writeText("s/a", content(5000, 'a'));
        const QByteArray raw = FileFacts::encode(path);
        const std::optional<ScannedFacts> facts = DuplicateStages::restat(raw);
        QVERIFY(facts);
        switch (change) {
        case 1:
            // One byte longer, so the size no longer matches.
            fx.writeText("s/a", content(5001, 'a'));
            break;
        case 2:
            // Only the modification time moves; the size and bytes stay the same.
            FixtureHome::setModified(path, day(2020, 1, 1));
            break;
        case 3:
            // Same name, size and content, but a new file: the row expects changed, so identity
            // counts, not only content.
            QFile::remove(path);
            fx.writeText("s/a", content(5000, 'a'));
            break;
        case 4:
            fx.writeText("s/b", content(5000, 'a'));
            QFile::remove(path);
            // A link now stands at the path; the reader reports it unreadable rather than changed,
            // so a link is never followed to read its target.
            fx.makeLink("s/a", fx.path("s/b"));
            break;
        case 5:
            QFile::remove(path);
            ::mkfifo(raw.constData(), 0600);
            break;
        default:
            break;
        }
        FileDigest reader(4096);
        // The reader compares the file it opens against facts and stops with changed on any
        // difference.
        const FileDigest::Result result = reader.digest(raw, facts, -1);
        QCOMPARE(result.outcome, change == 0 ? FileDigest::Outcome::done
                                 : change == 4 ? FileDigest::Outcome::unreadable
                                               : FileDigest::Outcome::changed);
        // restat sees the change too, and matches the collected facts only in the unchanged row.
        QCOMPARE(DuplicateStages::restat(raw) == facts, change == 0);
    }

    // A copy that changed between hashing and building leaves its group;
    // a group left with one copy is dropped.
    void buildLeavesOutWhatChangedMeanwhile()
    {
        using namespace DuplicateStages;
        // Each collected file claims size 10 and time 1000 with its own inode, so only the re-stat
        // below can tell them apart.
        const auto file = [](const char* path, ino_t inode) { return Collected{path, {{1, inode}, 10, 1000}}; };
        const std::vector<Collected> files{file("/d/a", 1), file("/d/b", 2), file("/d/c", 3), file("/d/x", 4),
                                           file("/d/y", 5)};
        const std::vector<int> order{0, 1, 2, 3, 4};
        const QByteArray one(32, '\1'), two(32, '\2');
        // a, b and c share one digest and x, y another, so the hashing alone would give groups of
        // three and two.
        const std::vector<Digest> digests{one, one, one, two, two};
        const Restat reread = [&](const QByteArray& path) -> std::optional<ScannedFacts> {
            if (path == "/d/b")
                return ScannedFacts{{1, 2}, 11, 1000}; // grew
            if (path == "/d/y")
                return std::nullopt; // gone
            for (const Collected& c : files) {
                if (c.path == path)
                    return c.facts;
            }
            // Any path not collected reads as gone.
            return std::nullopt;
        };
        // Group one keeps a and c, two copies still; group two keeps only x and is dropped for
        // having one copy.
        const QList<DuplicateGroup> groups = buildGroups(files, order, digests, reread);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].files.size(), 2);
        QCOMPARE(groups[0].files[0].url, QStringLiteral("/d/a"));
        QCOMPARE(groups[0].files[1].url, QStringLiteral("/d/c"));
        // The hash is the digest's bytes in hex: 32 bytes of 0x01 give "01" repeated 32 times.
        QCOMPARE(groups[0].hash, QStringLiteral("01").repeated(32));
    }

    // Stop ends a large file's hash after the read under way.
    void stopEndsAHashWithinOneChunk()
    {
        FixtureHome fx;
        // A 1 GiB file read in 1 MiB chunks; without the stop it would take 1024 reads.
        const QString path = fx.writeFile("s/huge", qint64(1) << 30, true);
        FileDigest reader(1 << 20);
        const CancelToken cancel;
        int reads = 0;
        // The hook runs after each chunk read, so cancelling on the first read must stop the hash
        // before a second.
        reader.setChunkHook([&](qint64) {
            if (++reads == 1)
                cancel.cancel();
        });
        // No collected facts are passed, so nothing is compared against them here; only the stop
        // is tested.
        const FileDigest::Result result = reader.digest(FileFacts::encode(path), std::nullopt, -1, cancel);
        QCOMPARE(result.outcome, FileDigest::Outcome::cancelled);
        // Exactly one chunk was read: the cancel takes effect at the next chunk boundary, not
        // mid-read, and the partial count is reported.
        QCOMPARE(result.bytesRead, qint64(1 << 20));
        QCOMPARE(reads, 1);
    }

    void hashFileOpensRegularFilesOnly()
    {
        FixtureHome fx;
        const QString file = fx.writeText("s/a", "abc");
        fx.makeLink("s/link", file);
        ::mkfifo(QFile::encodeName(fx.path("s/pipe")).constData(), 0600);
        // A regular file yields its digest, while a link (even to that file), a FIFO, a missing
        // path and a folder each yield no value.
        QCOMPARE(DuplicateScanner::hashFile(file),
                 std::optional<QString>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QVERIFY(!DuplicateScanner::hashFile(fx.path("s/link")));
        QVERIFY(!DuplicateScanner::hashFile(fx.path("s/pipe")));
        QVERIFY(!DuplicateScanner::hashFile(fx.path("s/missing")));
        QVERIFY(!DuplicateScanner::hashFile(fx.path("s")));
    }

    // A stopped scan returns nothing and reports nothing more.
    void aStoppedScanReturnsNothing()
    {
        FixtureHome fx;
        // Thirty equal files of one size, so every one is a candidate and goes through hashing.
        for (int i = 0; i < 30; ++i)
            fx.writeText(QStringLiteral("s/f%1").arg(i), content(5000, 'a'));
        const CancelToken cancel;
        QList<Report> reports;
        Stages settings;
        settings.openHook = [&](const QString& path) {
            // The stop triggers on the first file whose path ends in "f5", which f5, f15 and f25
            // all match.
            if (path.endsWith(QLatin1String("f5")))
                cancel.cancel();
            return false;
        };
        DuplicateScanner scanner(settings);
        const QList<DuplicateGroup> groups = scanner.findDuplicates(
            {fx.path("s")}, 0, [&](double f, int n, const QString& l) { reports.append({f, n, l}); }, cancel);
        // A stopped scan returns no groups even though every file matched, and never reaches
        // building results.
        QVERIFY(groups.isEmpty());
        QVERIFY(!reports.contains(Report{0.97, 0, "Building results..."}));
    }

    // --- keep rules --------------------------------------------------------------------------------

    void keepRules_data()
    {
        QTest::addColumn<QList<DuplicateFile>>("files");
        QTest::addColumn<int>("rule");
        // -2 sets an override id that belongs to no copy in the group.
        QTest::addColumn<int>("overrideIndex"); // -1: none, -2: an id of no copy
        QTest::addColumn<int>("keeper");        // index into files; -1: none

        // 2023, 2021 and undated, in that order.
        const QList<DuplicateFile> dated{copy("/Users/a/2023", day(2023, 5, 1)), copy("/Users/a/2021", day(2021, 1, 1)),
                                         copy("/Users/a/none", std::nullopt)};
        // The same dates with the undated copy first, so a rule that simply took the first copy
        // would fail.
        const QList<DuplicateFile> undatedFirst{copy("/u/none", std::nullopt), copy("/u/2021", day(2021, 1, 1)),
                                                copy("/u/2023", day(2023, 5, 1))};
        const QList<DuplicateFile> sameDate{copy("/s/first", day(2022, 1, 1)), copy("/s/second", day(2022, 1, 1))};
        const QList<DuplicateFile> allUndated{copy("/n/first", std::nullopt), copy("/n/second", std::nullopt)};
        // The shallower path is the older copy, so shallowest and newest would pick differently.
        const QList<DuplicateFile> depths{copy("/Users/a/Documents/x.mov", day(2023, 1, 1)),
                                          copy("/Users/a/x.mov", day(2021, 1, 1))};
        // Equal depth with the newer copy second, so a tie falls to the first copy rather than to
        // the dates.
        const QList<DuplicateFile> sameDepth{copy("/Users/a/b/x.mov", day(2021, 1, 1)),
                                             copy("/Users/a/c/x.mov", day(2023, 1, 1))};
        const int newest = int(DuplicateSelection::KeepRule::newest);
        const int oldest = int(DuplicateSelection::KeepRule::oldest);
        const int shallowest = int(DuplicateSelection::KeepRule::shallowest);

        QTest::addRow("one copy is its own keeper") << QList<DuplicateFile>{dated[0]} << newest << -1 << 0;
        // An empty group has no keeper, whatever the rule.
        QTest::addRow("no copies: no keeper") << QList<DuplicateFile>{} << newest << -1 << -1;
        QTest::addRow("no copies with an override: no keeper") << QList<DuplicateFile>{} << oldest << -2 << -1;
        QTest::addRow("newest keeps 2023") << dated << newest << -1 << 0;
        QTest::addRow("oldest keeps 2021") << dated << oldest << -1 << 1;
        // An undated copy is never chosen over a dated one: newest keeps 2023 at index 2 and
        // oldest keeps 2021 at index 1.
        QTest::addRow("newest passes over an undated first copy") << undatedFirst << newest << -1 << 2;
        QTest::addRow("oldest passes over an undated first copy") << undatedFirst << oldest << -1 << 1;
        QTest::addRow("equal dates: newest keeps the first") << sameDate << newest << -1 << 0;
        QTest::addRow("equal dates: oldest keeps the first") << sameDate << oldest << -1 << 0;
        QTest::addRow("no dates: newest keeps the first") << allUndated << newest << -1 << 0;
        QTest::addRow("no dates: oldest keeps the first") << allUndated << oldest << -1 << 0;
        // "/Users/a/x.mov" lies one folder higher than ".../Documents/x.mov", so index 1 is kept
        // even though it is the older copy.
        QTest::addRow("shallowest keeps the shallower path") << depths << shallowest << -1 << 1;
        QTest::addRow("shallowest at equal depth keeps the first") << sameDepth << shallowest << -1 << 0;
        // The override picks the undated copy even though newest would keep 2023.
        QTest::addRow("an override wins over newest") << dated << newest << 2 << 2;
        QTest::addRow("an override wins over shallowest") << depths << shallowest << 0 << 0;
        // The unknown id is ignored and the rule applies: oldest keeps 2021 at index 1.
        QTest::addRow("an override of no copy changes nothing") << dated << oldest << -2 << 1;
    }
    void keepRules()
    {
        QFETCH(QList<DuplicateFile>, files);
        QFETCH(int, rule);
        QFETCH(int, overrideIndex);
        QFETCH(int, keeper);
        // A fixed 64-character hash stands in for the digest; keep rules look only at the copies.
        const DuplicateGroup group{QUuid::createUuid(), QString(64, QLatin1Char('a')), files};
        std::optional<QUuid> override;
        if (overrideIndex >= 0)
            override = files.at(overrideIndex).id;
        else if (overrideIndex == -2)
            override = QUuid::createUuid();
        const auto keepRule = DuplicateSelection::KeepRule(rule);
        const std::optional<DuplicateFile> kept = DuplicateSelection::keeper(group, keepRule, override);
        // keeper and filesToDelete are called with the same rule and override, so they must agree
        // on which copy stays.
        const QList<DuplicateFile> toDelete = DuplicateSelection::filesToDelete(group, keepRule, override);
        if (keeper < 0) {
            QVERIFY(!kept);
            QVERIFY(toDelete.isEmpty());
            return;
        }
        QVERIFY(kept);
        QCOMPARE(kept->id, files.at(keeper).id);
        // The others, in the group's order, never the keeper.
        QList<DuplicateFile> others = files;
        others.removeAt(keeper);
        QCOMPARE(toDelete, others);
    }

    // The kept copy is one the user can remove: the rule and the override
    // choose among those only, and a locked copy is neither kept nor deleted.
    // Copies dated 2024, 2022 and 2020.
    void keepRulesPassOverLockedCopies_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<int>>("locked");
        QTest::addColumn<int>("overrideIndex"); // -1: none
        QTest::addColumn<int>("keeper");        // -1: none
        QTest::addColumn<QList<int>>("toDelete");
        const int newest = int(DuplicateSelection::KeepRule::newest);
        const int oldest = int(DuplicateSelection::KeepRule::oldest);
        // The 2024 copy is locked, so newest keeps 2022 and deletes only 2020; the locked copy is
        // neither kept nor deleted.
        QTest::addRow("newest passes over a newer locked copy") << newest << QList<int>{0} << -1 << 1 << QList<int>{2};
        QTest::addRow("oldest passes over an older locked copy") << oldest << QList<int>{2} << -1 << 1 << QList<int>{0};
        // An override pointing at a locked copy is ignored, and the rule picks among the removable
        // copies.
        QTest::addRow("an override of a locked copy changes nothing")
            << newest << QList<int>{0} << 0 << 1 << QList<int>{2};
        QTest::addRow("an override of a removable copy wins") << newest << QList<int>{0} << 2 << 2 << QList<int>{1};
        // Only the 2022 copy is removable: it is kept, and the two locked ones are left alone, so
        // nothing is deleted.
        QTest::addRow("one removable copy: kept, nothing to delete")
            << newest << QList<int>{0, 2} << -1 << 1 << QList<int>{};
        // With every copy locked, keeperIndex gives -1 and nothing is marked for deletion.
        QTest::addRow("no removable copy: nothing kept, nothing deleted")
            << oldest << QList<int>{0, 1, 2} << -1 << -1 << QList<int>{};
    }
    void keepRulesPassOverLockedCopies()
    {
        QFETCH(int, rule);
        QFETCH(QList<int>, locked);
        QFETCH(int, overrideIndex);
        QFETCH(int, keeper);
        QFETCH(QList<int>, toDelete);
        const QList<DuplicateFile> files{copy("/h/Documents/a", day(2024, 1, 1)), copy("/h/Documents/b", day(2022, 1, 1)),
                                         copy("/h/Documents/c", day(2020, 1, 1))};
        const DuplicateGroup group{QUuid::createUuid(), QString(64, QLatin1Char('a')), files};
        QSet<QUuid> lockedIds;
        for (int i : locked)
            lockedIds.insert(files.at(i).id);
        // A copy counts as removable unless its id is in the locked set.
        const DuplicateSelection::Removable removable = [&](const DuplicateFile& f) { return !lockedIds.contains(f.id); };
        std::optional<QUuid> override;
        if (overrideIndex >= 0)
            override = files.at(overrideIndex).id;
        const auto keepRule = DuplicateSelection::KeepRule(rule);
        // keeperIndex is compared to -1 when no copy can be kept, so "none" is an index, not an
        // empty optional.
        QCOMPARE(DuplicateSelection::keeperIndex(group, keepRule, override, removable), qsizetype(keeper));
        QList<DuplicateFile> expected;
        for (int i : toDelete)
            expected.append(files.at(i));
        QCOMPARE(DuplicateSelection::filesToDelete(group, keepRule, override, removable), expected);
    }

    void keepRuleTexts()
    {
        using DuplicateSelection::KeepRule;
        // allRules lists the rules in this fixed order, the order the rules are offered in.
        QCOMPARE(DuplicateSelection::allRules(), (QList<KeepRule>{KeepRule::newest, KeepRule::oldest, KeepRule::shallowest}));
        // Each rule's text parses back to the same rule, so saved text restores the rule.
        for (KeepRule rule : DuplicateSelection::allRules())
            QCOMPARE(DuplicateSelection::fromText(DuplicateSelection::text(rule)), std::optional<KeepRule>(rule));
        QCOMPARE(DuplicateSelection::text(KeepRule::shallowest), QStringLiteral("Shallowest path"));
        // Text that is not a rule's own text gives no rule, as here for "newest copy" and for
        // empty text.
        QVERIFY(!DuplicateSelection::fromText("newest copy"));
        QVERIFY(!DuplicateSelection::fromText(""));
        // The depths shown: "/Users/a/x.mov" counts 4, and the root alone counts 1.
        QCOMPARE(DuplicateSelection::pathDepth("/Users/a/x.mov"), 4);
        QCOMPARE(DuplicateSelection::pathDepth("/"), 1);
    }

    // --- the re-check right before a removal -------------------------------------------------------

    void removalRechecksTheCopyAndItsKeeper_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("reason"); // empty: trashed
        const QString copyChanged = QStringLiteral("Changed since it was found.");
        const QString keeperChanged = QStringLiteral("The copy to keep has changed or is gone.");
        QTest::addRow("unchanged: trashed") << 0 << QString();
        QTest::addRow("copy resized") << 1 << copyChanged;
        QTest::addRow("copy touched") << 2 << copyChanged;
        QTest::addRow("copy replaced by a file") << 3 << copyChanged;
        QTest::addRow("copy replaced by a link") << 4 << copyChanged;
        QTest::addRow("keeper deleted") << 5 << keeperChanged;
        QTest::addRow("keeper moved") << 6 << keeperChanged;
        QTest::addRow("keeper modified") << 7 << keeperChanged;
    }
    void removalRechecksTheCopyAndItsKeeper()
    {
        QFETCH(int, change);
        QFETCH(QString, reason);
        const bool moved = reason.isEmpty();
        FixtureHome fx;
        const QByteArray bytes = content(4000, 'k');
        const QString keeperPath = fx.writeText("Documents/keep.bin", bytes);
        const QString copyPath = fx.writeText("Documents/copy.bin", bytes);
        // The keeper is dated 2024 and the copy 2020, so newest-first puts the keeper first, as
        // checked below.
        FixtureHome::setModified(keeperPath, day(2024, 1, 1));
        FixtureHome::setModified(copyPath, day(2020, 1, 1));
        const Run run = scan({fx.path("Documents")}, 0);
        QCOMPARE(run.groups.size(), 1);
        const DuplicateGroup& g = run.groups.first();
        QCOMPARE(g.files.first().url, keeperPath);
        switch (change) {
        case 1:
            // One byte added, so the size no longer matches.
            fx.writeText("Documents/copy.bin", bytes + "x");
            break;
        case 2:
            FixtureHome::setModified(copyPath, day(2021, 1, 1));
            break;
        case 3:
            // Same name, size and content, yet still refused: the copy must be the very file
            // found.
            QFile::remove(copyPath); // a new file of the same size and content in its place
            fx.writeText("Documents/copy.bin", bytes);
            break;
        case 4:
            QFile::remove(copyPath);
            // A link to the keeper stands in the copy's place; moving it must not count as moving
            // the copy.
            fx.makeLink("Documents/copy.bin", keeperPath);
            break;
        case 5:
            QFile::remove(keeperPath);
            break;
        case 6:
            // The keeper still exists, under a new name, yet the copy is refused: the check is
            // tied to the keeper's path.
            QVERIFY(QFile::rename(keeperPath, fx.path("Documents/moved.bin")));
            break;
        case 7:
            // Same size, other bytes: the keeper no longer holds the content the copy shares.
            fx.writeText("Documents/keep.bin", content(4000, 'm'));
            break;
        default:
            break;
        }
        ScannerEngine engine;
        // Each removal pairs the copy to move (index 1) with the keeper it is checked against
        // (index 0).
        QList<DuplicateFindings::Removal> copies{{g.files.at(1), g.files.at(0)}};
        const DuplicateRemoval::Outcome outcome = DuplicateRemoval::run(engine, copies, {}, {});
        // A copy is in exactly one of moved and notMoved.
        QCOMPARE(outcome.moved.contains(g.files.at(1).id), moved);
        QCOMPARE(outcome.notMoved.contains(g.files.at(1).id), !moved);
        QCOMPARE(FileFacts::exists(copyPath), !moved);
        if (moved) {
            // Only copy.bin reached the Trash; the keeper was never moved with it.
            QCOMPARE(QDir(fx.trashFiles()).entryList(QDir::Files), QStringList{"copy.bin"});
        } else {
            // A refused copy carries the reason for its row, and the Trash stays empty.
            QCOMPARE(outcome.notMoved.value(g.files.at(1).id), reason);
            QVERIFY(QDir(fx.trashFiles()).entryList(QDir::Files).isEmpty());
        }
    }

    // What the removal would refuse is known before it is tried, by the
    // check the removal itself applies first: every copy judged locked is
    // refused with that reason, every other one moves. A copy of the user's
    // own in Documents is the kept one; the copy of each row, of the same
    // content, lies elsewhere. Acted as an ordinary user.
    void whatTheRemovalWouldRefuseIsKnownBeforeIt_data()
    {
        QTest::addColumn<QString>("place");    // where the copy lies
        // Two words: the copy's owner, then its folder's owner; "read-only" in second place gives
        // the folder mode 0555.
        QTest::addColumn<QString>("owner");    // "user" or "other": of the copy and of its folder
        QTest::addColumn<QString>("reason");   // empty: it moves; "guard": the guard's reason
        QTest::addRow("the user's own copy") << "Downloads" << "user user" << "";
        // A copy right in the home folder is refused by the deletion guard itself.
        QTest::addRow("a copy directly in the home folder") << "" << "user user" << "guard";
        QTest::addRow("a copy outside the home folder") << "/srv/shared" << "other other" << "guard";
        QTest::addRow("a copy of the user outside the home folder") << "/srv/mine" << "user user" << "guard";
        // The copy is another account's while its folder is the user's.
        QTest::addRow("another account's copy") << "Downloads" << "other user" << RemovalCheck::otherAccountReason();
        QTest::addRow("a copy in a folder of another account")
            << "Documents/shared" << "user other" << RemovalCheck::otherAccountFolderReason();
        QTest::addRow("a copy in a read-only folder") << "Documents/frozen" << "user read-only"
                                                      << RemovalCheck::readOnlyFolderReason();
    }
    void whatTheRemovalWouldRefuseIsKnownBeforeIt()
    {
        QFETCH(QString, place);
        QFETCH(QString, owner);
        QFETCH(QString, reason);
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FixtureHome fx;
        // Acts as an ordinary user from here on, so the ownership and mode checks apply as they
        // would outside root.
        const ActingUser user;
        const QByteArray bytes = content(5000, 'w');
        const QString kept = fx.writeText("Documents/report-2023.pdf", bytes);
        FixtureHome::setModified(kept, day(2024, 1, 1));
        const QString folder = place.isEmpty() ? fx.home() : fx.makeDir(place);
        const QString copyPath = fx.writeText(place.isEmpty() ? "report-2023.pdf" : place + "/report-2023.pdf", bytes);
        FixtureHome::setModified(copyPath, day(2020, 1, 1));
        // The kept copy and its folder are the user's in every row, so only the copy's own place
        // and owners vary.
        QVERIFY(ActingUser::own(fx.path("Documents")) && ActingUser::own(kept));
        if (owner.startsWith("user"))
            QVERIFY(ActingUser::own(copyPath));
        if (!place.isEmpty() && !owner.endsWith("other"))
            QVERIFY(ActingUser::own(folder));
        if (owner.endsWith("read-only"))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // Restoring 0755 on every exit, even a failed check, lets the fixture remove the read-only
        // folder afterwards.
        const auto restoreMode = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
        // A "guard" row takes the guard's own reason for the copy and falls back to the
        // outside-home reason when the guard raises none.
        if (reason == "guard")
            reason = DeletionGuard::refusalReason(copyPath, DeletionGuard::Scope::makePicked(), fx.home())
                         .value_or(RemovalCheck::outsideHomeReason());

        // Scanning the home and the fixture's /srv reaches the kept copy and each row's copy,
        // wherever it lies.
        const Run run = scan({fx.home(), fx.path("/srv")}, 0);
        QCOMPARE(run.groups.size(), 1);
        const DuplicateGroup& g = run.groups.first();
        QCOMPARE(g.files.size(), 2);
        // The 2024 copy is first in the group, so it is the keeper and the 2020 copy is the one to
        // remove.
        QCOMPARE(g.files.at(0).url, kept);
        const DuplicateFile& other = g.files.at(1);
        QCOMPARE(other.url, copyPath);
        // lockedCopies maps each refused copy's id to its reason; a copy absent from it reads as
        // empty, meaning it would move.
        const QHash<QUuid, QString> locked = DuplicateRemoval::lockedCopies(run.groups);
        // The reason predicted before the removal must equal what the removal gives below.
        QCOMPARE(locked.value(other.id), reason);
        // The kept copy is never reported as locked.
        QVERIFY(!locked.contains(g.files.at(0).id));

        ScannerEngine engine;
        // The removal gives the same verdict it was predicted to: moved exactly when no reason was
        // found.
        const DuplicateRemoval::Outcome outcome = DuplicateRemoval::run(engine, {{other, g.files.at(0)}}, {}, {});
        QCOMPARE(outcome.moved.contains(other.id), reason.isEmpty());
        // A moved copy has no notMoved entry, so value() gives the empty reason the row expects.
        QCOMPARE(outcome.notMoved.value(other.id), reason);
        QCOMPARE(FileFacts::exists(copyPath), !reason.isEmpty());
        // The kept copy stays in every row, whether or not the other one moved.
        QVERIFY(FileFacts::exists(kept));
    }

    // Copies the deletion guard refuses stay, with its reason.
    void refusedCopiesKeepTheGuardsReason()
    {
        FixtureHome fx;
        const QByteArray bytes = content(300, 'r');
        fx.writeText("Documents/keep.bin", bytes);
        // Directly in the home folder, a place the deletion guard refuses for a picked item.
        fx.writeText("top.bin", bytes); // directly in the home folder
        const Run run = scan({fx.home()}, 0);
        QCOMPARE(run.groups.size(), 1);
        const DuplicateGroup& g = run.groups.first();
        // Both copies have nearly equal dates, so the group order is not fixed; the top-level copy
        // is found by name.
        const qsizetype top = g.files[0].url.endsWith(QLatin1String("top.bin")) ? 0 : 1;
        ScannerEngine engine;
        const DuplicateRemoval::Outcome outcome =
            DuplicateRemoval::run(engine, {{g.files.at(top), g.files.at(1 - top)}}, {}, {});
        // Nothing moves: the refused copy stays, and the keeper is never a candidate to move.
        QVERIFY(outcome.moved.isEmpty());
        const std::optional<QString> reason =
            DeletionGuard::refusalReason(g.files.at(top).url, DeletionGuard::Scope::makePicked(), fx.home());
        QVERIFY(reason);
        // The removal reports the guard's own reason for the copy, word for word.
        QCOMPARE(outcome.notMoved.value(g.files.at(top).id), *reason);
        QVERIFY(FileFacts::exists(g.files.at(top).url));
    }
};

MORVANE_TEST_MAIN(DuplicateEngineTest)
#include "tst_engine.moc"
