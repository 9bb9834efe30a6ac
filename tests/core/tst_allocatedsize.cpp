/*
 * Checks ScannerEngine::allocatedSize against the nftw oracle of WalkTestTools, applying the smart
 * scan's rules. initTestCase builds two fixtures once and every test reads them: a tree of a few
 * thousand entries holding every case the rules cover, and a chain 400 folders deep. The tests
 * then change the walk's tuning (threads, pool threshold, descriptor window, pending records), its
 * open hook or the open-file limit, and expect the same total. WalkGuard puts all three back, so a
 * test that fails part way leaves none of them to the tests after it.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "WalkTestTools.h"

#include "core/AllocatedSizeWalk.h"
#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using WalkTest::openDescriptors;
using WalkTest::writeRaw;

namespace {

// The independent walk by the smart scan's rules (hidden entries and package
// contents left out, links not counted, a file with several links once, the
// location's own entry not).
qint64 oracle(const QString& root) { return WalkTest::oracle(root, {}).first; }

// The blocks of the entry itself, with no walk below it; the hand counts use it for files and for
// a folder's own entry.
qint64 own(const QString& path) { return FileFacts::allocatedSize(path); }

// Restores the walk's tuning, its hook and the open-file limit.
struct WalkGuard {
    // Read at construction, so the destructor can restore the limit even after a QCOMPARE has
    // returned early.
    rlimit limit{};
    WalkGuard() { ::getrlimit(RLIMIT_NOFILE, &limit); }
    ~WalkGuard()
    {
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Empty tuning and an empty hook are set again, so the next test does not inherit this
        // one's.
        AllocatedSizeWalk::setTuning({});
        AllocatedSizeWalk::setOpenHook({});
    }
};

} // namespace

// ScannerEngine::allocatedSize(): what counts, and the walk that sums it
// alone, with threads, with few descriptors and on a tree that changes.
class AllocatedSizeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureHome> m_fx;
    QString m_tree;    // a generated tree of a few thousand entries
    QString m_deep;    // a chain of folders deeper than the open-file limit allows
    qint64 m_expected; // its measure by the oracle

private slots:
    void initTestCase()
    {
        // Held by pointer so that cleanupTestCase can remove the home with FileOps before the
        // fixture itself goes.
        m_fx = std::make_unique<FixtureHome>();
        m_tree = m_fx->makeDir("tree");
        // Folders of files with subfolders, a chain, and one folder large
        // enough to take several reads, with folders among its files.
        for (int d = 0; d < 6; ++d) {
            // Sizes vary by file: f = 3 gives 2931 bytes, and f = 0 gives an empty file.
            for (int f = 0; f < 20; ++f)
                m_fx->writeFile(QString("tree/d%1/file-%2.bin").arg(d).arg(f), (f * 977) % 20000);
            for (int s = 0; s < 4; ++s) {
                for (int f = 0; f < 10; ++f)
                    m_fx->writeFile(QString("tree/d%1/s%2/f%3").arg(d).arg(s).arg(f), 100 + f);
                // Five nested folders under each subfolder add depth to every branch.
                m_fx->writeFile(QString("tree/d%1/s%2/c1/c2/c3/c4/c5/leaf").arg(d).arg(s), 5000);
            }
        }
        // 2000 long names in one folder fill several directory reads; every hundredth entry (20 in
        // all) is a folder, so folders come between files.
        for (int i = 0; i < 2000; ++i) {
            const QString name = QString("tree/flat/a-rather-long-name-to-fill-the-read-buffer-%1").arg(i);
            if (i % 100 == 0)
                m_fx->writeFile(name + "/inner/x.bin", 3000);
            else
                m_fx->writeFile(name, 100);
        }
        // Hidden entries and package contents are large, so counting any of them by mistake would
        // show clearly in the total.
        m_fx->writeFile("tree/quiet/.hidden.bin", 400000);
        m_fx->writeFile("tree/quiet/.dir/inside.bin", 400000);
        m_fx->writeFile("tree/d0/.git/objects/pack.bin", 400000);
        m_fx->writeFile("tree/Tool.app/Contents/MacOS/tool", 600000);
        m_fx->writeFile("tree/d1/Kit.framework/Versions/A/Kit", 300000);
        // Links to a folder outside, to the tree itself and to nowhere must add nothing; following
        // the loop would never end.
        m_fx->writeFile("outside/big.bin", 2'000'000);
        m_fx->makeLink("tree/d2/outside-link", m_fx->path("outside"));
        m_fx->makeLink("tree/d2/loop", m_tree);
        m_fx->makeLink("tree/d3/broken", m_fx->path("nowhere"));
        m_fx->writeFile("tree/d3/linked.bin", 250000);
        // A second hard link to linked.bin, in another folder, must be counted once.
        QCOMPARE(::link(FileFacts::encode(m_fx->path("tree/d3/linked.bin")).constData(),
                        FileFacts::encode(m_fx->path("tree/d4/linked-again.bin")).constData()), 0);
        // The oracle counts st_blocks times 512, so a sparse file adds what is allocated, not its
        // length.
        m_fx->writeFile("tree/sparse.bin", 50'000'000, true);
        // Written from raw bytes, because a name that is not UTF-8 cannot come from a QString
        // path.
        writeRaw(FileFacts::encode(m_tree + "/d5/") + "\xff\xfe-not-utf8.bin", 7000);
        // Computed once; the tree must stay unchanged for every test that compares against
        // m_expected.
        m_expected = oracle(m_tree);
        QVERIFY(m_expected > 0);

        // A chain of 400 folders, each with a file, and a side branch every 50.
        m_deep = m_fx->makeDir("deep");
        // Built with openat relative to the last folder, so no path string grows 400 levels long
        // and at most three descriptors are open at once.
        int fd = ::open(FileFacts::encode(m_deep).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        for (int level = 0; level < 400; ++level) {
            const int file = ::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(file >= 0);
            QCOMPARE(::write(file, "12345678", 8), ssize_t(8));
            ::close(file);
            // Levels 0, 50, … 350 (eight in all) get a side branch side/more.
            if (level % 50 == 0) {
                QCOMPARE(::mkdirat(fd, "side", 0755), 0);
                const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                QCOMPARE(::mkdirat(side, "more", 0755), 0);
                ::close(side);
            }
            QCOMPARE(::mkdirat(fd, "d", 0755), 0);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(next >= 0);
            ::close(fd);
            fd = next;
        }
        ::close(fd);
    }

    // Removes the whole home, both fixtures included.
    void cleanupTestCase()
    {
        // The fixture's own clean-up cannot remove names that are not UTF-8,
        // nor deep chains quickly.
        QVERIFY(FileOps::removeForGood(m_fx->home()));
        m_fx.reset();
    }

    void locations_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected"); // "zero", "own" (the entry's blocks) or "walk"
        QTest::addRow("nothing there") << "tree/missing" << "zero";
        QTest::addRow("plain file") << "tree/d3/linked.bin" << "own";
        QTest::addRow("sparse file") << "tree/sparse.bin" << "own";
        // A link given as the location itself counts zero, like a link found inside a tree.
        QTest::addRow("link to a folder") << "tree/d2/outside-link" << "zero";
        QTest::addRow("link to the tree itself") << "tree/d2/loop" << "zero";
        QTest::addRow("broken link") << "tree/d3/broken" << "zero";
        QTest::addRow("folder of hidden entries only") << "tree/quiet" << "zero";
        // The oracle only records the device at level 0, so a package given as the root is walked,
        // while one found inside a tree is not.
        QTest::addRow("package as the location is walked") << "tree/Tool.app" << "walk";
        QTest::addRow("folder") << "tree/d0" << "walk";
    }
    void locations()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        const QString path = m_fx->path(relative);
        const qint64 size = ScannerEngine::allocatedSize(path);
        if (expected == "zero")
            QCOMPARE(size, qint64(0));
        else if (expected == "own")
            QCOMPARE(size, own(path));
        else
            QCOMPARE(size, oracle(path));
    }

    // Every rule at once, counted by hand: hidden entries, package contents,
    // links and a second hard link add nothing; a name that is not UTF-8 counts.
    void rulesCountedByHand()
    {
        const QString f = m_fx->makeDir("rules");
        m_fx->writeFile("rules/a.bin", 5000);
        m_fx->writeFile("rules/sub/b.bin", 9000);
        m_fx->writeFile("rules/.hidden", 50000);
        m_fx->writeFile("rules/.git/x", 50000);
        m_fx->writeFile("rules/App.app/big", 200000);
        m_fx->writeFile("elsewhere/big", 300000);
        m_fx->makeLink("rules/link", m_fx->path("elsewhere"));
        m_fx->makeLink("rules/link-to-file", m_fx->path("elsewhere/big"));
        m_fx->writeFile("rules/h1", 40000);
        QCOMPARE(::link(FileFacts::encode(f + "/h1").constData(), FileFacts::encode(f + "/h2").constData()), 0);
        m_fx->writeFile("rules/empty", 0);
        const QByteArray latin1Name = FileFacts::encode(f) + "/\xe9t\xe9.bin";
        writeRaw(latin1Name, 7000);
        struct stat raw {};
        QCOMPARE(::lstat(latin1Name.constData(), &raw), 0);
        // The root's own entry and both links count nothing; sub and App.app count their own
        // entries only, h2 adds nothing after h1, and the Latin-1 name counts through its raw
        // blocks.
        const qint64 expected = own(f + "/a.bin") + own(f + "/sub") + own(f + "/sub/b.bin") + own(f + "/App.app")
                                + own(f + "/h1") + own(f + "/empty") + qint64(raw.st_blocks) * 512;
        // A zero-length file must allocate no blocks, so its term in the sum really is zero.
        QCOMPARE(own(f + "/empty"), qint64(0));
        QCOMPARE(ScannerEngine::allocatedSize(f), expected);
    }

    void configurations_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("poolAfter");
        QTest::addColumn<int>("window");
        QTest::addColumn<qint64>("pending");
        // The columns feed setTuning in the order {threads, poolAfter, window, pending}.
        QTest::addRow("calling thread alone") << 1 << qint64(0) << 0 << qint64(256 * 1024);
        QTest::addRow("pool from the first entry") << 4 << qint64(0) << 0 << qint64(256 * 1024);
        QTest::addRow("pool after a while") << 3 << qint64(500) << 0 << qint64(256 * 1024);
        QTest::addRow("two descriptors per thread") << 1 << qint64(0) << 2 << qint64(256 * 1024);
        QTest::addRow("no records kept, folders re-read") << 1 << qint64(0) << 0 << qint64(0);
        QTest::addRow("pool, two descriptors, re-reads") << 4 << qint64(0) << 2 << qint64(0);
    }
    void configurations()
    {
        QFETCH(int, threads);
        QFETCH(qint64, poolAfter);
        QFETCH(int, window);
        QFETCH(qint64, pending);
        WalkGuard guard;
        AllocatedSizeWalk::setTuning({threads, poolAfter, window, pending});
        // Three runs in a row catch state that one walk leaves to the next.
        for (int run = 0; run < 3; ++run)
            QCOMPARE(ScannerEngine::allocatedSize(m_tree), m_expected);
        // The walk reports more than one thread exactly when more than one was allowed.
        QCOMPARE(AllocatedSizeWalk::lastWalkThreads() > 1, threads > 1);
    }

    // The pool is only for large locations.
    void smallFolderWalksAlone()
    {
        WalkGuard guard;
        // With the pool starting after 2048, d0 (under a hundred entries) walks alone, while the
        // whole tree, with 2000 names in flat alone, uses all four threads.
        AllocatedSizeWalk::setTuning({4, 2048, 0, 256 * 1024});
        QCOMPARE(ScannerEngine::allocatedSize(m_fx->path("tree/d0")), oracle(m_fx->path("tree/d0")));
        QCOMPARE(AllocatedSizeWalk::lastWalkThreads(), 1);
        QCOMPARE(ScannerEngine::allocatedSize(m_tree), m_expected);
        QCOMPARE(AllocatedSizeWalk::lastWalkThreads(), 4);
    }

    void deeperThanTheOpenFileLimit_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("window");
        QTest::addRow("window from the limit") << 1 << 0;
        QTest::addRow("pool, window from the limit") << 4 << 0;
        QTest::addRow("window above the limit") << 1 << 64;
        QTest::addRow("pool, window above the limit") << 4 << 64;
    }
    void deeperThanTheOpenFileLimit()
    {
        QFETCH(int, threads);
        QFETCH(int, window);
        const QString root = m_deep;
        const qint64 expected = oracle(root);
        // Confirms that the chain was built and measured all the way down, at more than 4096 bytes
        // per level.
        QVERIFY(expected > 400 * 4096);

        WalkGuard guard;
        AllocatedSizeWalk::setTuning({threads, 0, window, 256 * 1024});
        rlimit low = guard.limit;
        // The limit is 24 descriptors above those already open, far fewer than 400 levels, so the
        // walk cannot keep one descriptor open per level.
        low.rlim_cur = rlim_t(openDescriptors() + 24);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const qint64 size = ScannerEngine::allocatedSize(root);
        ::setrlimit(RLIMIT_NOFILE, &guard.limit);
        QCOMPARE(size, expected);
    }

    // A folder that cannot be opened counts as its own entry; one that
    // vanishes while the walk runs counts what was read before it went.
    void unreadableAndVanishingFolders_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addRow("alone") << 1;
        QTest::addRow("pool") << 4;
    }
    void unreadableAndVanishingFolders()
    {
        QFETCH(int, threads);
        // A folder for each row, so that the alone and pool rows never share entries.
        const QString f = m_fx->makeDir(QString("changing-%1").arg(threads));
        m_fx->writeFile(f.mid(m_fx->home().size() + 1) + "/kept.bin", 30000);
        const QString rel = f.mid(m_fx->home().size() + 1);
        m_fx->writeFile(rel + "/locked/inside.bin", 500000);
        m_fx->writeFile(rel + "/vanishing/inside.bin", 700000);
        m_fx->writeFile(rel + "/vanishing/sub/deeper.bin", 700000);
        // The locked and vanishing folders each add only their own entry: none of their contents
        // is read.
        const qint64 expected = own(f + "/kept.bin") + own(f + "/locked") + own(f + "/vanishing");

        WalkGuard guard;
        AllocatedSizeWalk::setTuning({threads, 0, 0, 256 * 1024});
        const QString vanishing = f + "/vanishing";
        // The hook deletes vanishing just as the walk opens it, and makes the open of locked fail
        // by returning true for that name.
        AllocatedSizeWalk::setOpenHook([vanishing](const char* name) {
            if (qstrcmp(name, "vanishing") == 0)
                FileOps::removeForGood(vanishing);
            return qstrcmp(name, "locked") == 0;
        });
        QCOMPARE(ScannerEngine::allocatedSize(f), expected);
        // Confirms that the hook ran and the folder really went while the walk was running.
        QVERIFY(!FileFacts::exists(vanishing));
    }
};

MORVANE_TEST_MAIN(AllocatedSizeTest)
#include "tst_allocatedsize.moc"
