#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"
#include "WalkTestTools.h"

#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <QScopeGuard>

#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using FolderWalk::Settings;
using FolderWalk::SizeKind;

using namespace WalkTest;

namespace {

// Restores the walk's tuning and its hook.
struct WalkGuard {
    ~WalkGuard()
    {
        AllocatedSizeWalk::setTuning({});
        AllocatedSizeWalk::setOpenHook({});
    }
};

void tune(int threads)
{
    AllocatedSizeWalk::Tuning t;
    t.threads = threads;
    t.poolAfterEntries = 0;
    t.helpersFirst = true;
    AllocatedSizeWalk::setTuning(t);
}

Settings settingsFor(bool hidden, bool packages, bool logical)
{
    Settings s;
    s.countHidden = hidden;
    s.enterPackages = packages;
    s.size = logical ? SizeKind::logical : SizeKind::allocated;
    return s;
}

} // namespace

// FolderWalk::measure(): each setting against an independent walk, hard links
// over several calls, folders to skip, a second file system, cancellation
// and the running count.
class FolderWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureHome> m_fx;
    QString m_tree; // one entry of every kind, a flat folder and nested ones

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<FixtureHome>();
        m_tree = m_fx->makeDir("tree");
        m_fx->writeFile("tree/a.bin", 5000);
        m_fx->writeFile("tree/sub/b.bin", 9000);
        m_fx->writeFile("tree/sub/deeper/c.bin", 13000);
        m_fx->makeDir("tree/empty");
        m_fx->writeFile("tree/empty-file", 0);
        m_fx->writeFile("tree/.hidden", 50000);
        m_fx->writeFile("tree/.config/settings", 60000);
        m_fx->writeFile("tree/sub/.git/objects/pack", 70000);
        m_fx->writeFile("tree/Tool.app/Contents/MacOS/tool", 200000);
        m_fx->writeFile("tree/.Hidden.app/inside", 30000);
        m_fx->writeFile("outside/big.bin", 300000);
        m_fx->makeLink("tree/link-to-folder", m_fx->path("outside"));
        m_fx->makeLink("tree/link-to-file", m_fx->path("outside/big.bin"));
        m_fx->makeLink("tree/broken-link", m_fx->path("nowhere"));
        m_fx->writeFile("tree/h1", 40000);
        hardLink(m_tree + "/h1", m_tree + "/sub/h2");
        m_fx->writeFile("tree/sparse.bin", 50'000'000, true);
        QCOMPARE(::mkfifo(FileFacts::encode(m_tree + "/fifo").constData(), 0644), 0);
        m_fx->writeFile("tree/locked/inside.bin", 80000);
        m_fx->writeFile("tree/.locked/inside.bin", 90000);
        writeRaw(FileFacts::encode(m_tree) + "/\xe9t\xe9.bin", 7000);
        for (int i = 0; i < 1500; ++i) {
            const QString name = QString("tree/flat/a-name-long-enough-to-fill-several-reads-%1").arg(i);
            if (i % 150 == 0)
                m_fx->writeFile(name + "/.inner/x.bin", 3000 + i);
            else
                m_fx->writeFile(name, i % 7 == 0 ? 0 : 100 + i);
        }
        // The walk reads the mount table, which stays open for the process
        // once read: open it before any test counts descriptors.
        FolderWalk::measure(m_tree);
    }

    void cleanupTestCase()
    {
        QVERIFY(FileOps::removeForGood(m_fx->home())); // names that are not UTF-8
        m_fx.reset();
    }

    // Every combination of the settings, alone and with threads sharing the
    // flat folder; two folders cannot be opened (one of them hidden).
    void settingsAgainstAnIndependentWalk_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("packages");
        QTest::addColumn<bool>("logical");
        QTest::addColumn<int>("threads");
        for (int threads : {1, 4}) {
            for (int mask = 0; mask < 8; ++mask) {
                const bool hidden = mask & 1, packages = mask & 2, logical = mask & 4;
                QTest::addRow("%s, %s, %s, %d thread(s)", logical ? "logical" : "allocated",
                              hidden ? "hidden counted" : "hidden left out",
                              packages ? "packages entered" : "packages whole", threads)
                    << hidden << packages << logical << threads;
            }
        }
    }
    void settingsAgainstAnIndependentWalk()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, packages);
        QFETCH(bool, logical);
        QFETCH(int, threads);
        WalkGuard guard;
        tune(threads);
        AllocatedSizeWalk::setOpenHook([](const char* name) { return std::strstr(name, "locked") != nullptr; });
        Oracle rules;
        rules.hidden = hidden;
        rules.packages = packages;
        rules.logical = logical;
        rules.refused = {"locked", ".locked"};
        const auto [bytes, entries] = oracle(m_tree, rules);

        std::atomic<qint64> running{0};
        Settings settings = settingsFor(hidden, packages, logical);
        settings.runningBytes = &running;
        const int descriptors = openDescriptors();
        const FolderWalk::Result result = FolderWalk::measure(m_tree, settings);
        QCOMPARE(result.bytes, bytes);
        QCOMPARE(result.entries, entries);
        QVERIFY(!result.cancelled);
        QCOMPARE(running.load(), bytes);
        QCOMPARE(result.threads, threads);
        if (threads > 1)
            QVERIFY(AllocatedSizeWalk::lastWalkShares() > 0); // the flat folder went to several threads
        QCOMPARE(openDescriptors(), descriptors);
    }

    // What a location measures by itself, counted by hand.
    void locations_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("logical");
        QTest::addColumn<QString>("expected"); // "zero", "blocks", "size" (st_size) of the location
        QTest::addRow("link to a folder") << "tree/link-to-folder" << false << "zero";
        QTest::addRow("link to a file, logical") << "tree/link-to-file" << true << "zero";
        QTest::addRow("missing") << "tree/missing" << false << "zero";
        QTest::addRow("regular file") << "tree/a.bin" << false << "blocks";
        QTest::addRow("regular file, logical") << "tree/a.bin" << true << "size";
        QTest::addRow("sparse file") << "tree/sparse.bin" << false << "blocks";
        QTest::addRow("sparse file, logical") << "tree/sparse.bin" << true << "size";
        QTest::addRow("FIFO, never opened") << "tree/fifo" << false << "blocks";
        QTest::addRow("empty folder") << "tree/empty" << false << "zero";
        QTest::addRow("empty folder, logical") << "tree/empty" << true << "zero";
    }
    void locations()
    {
        QFETCH(QString, relative);
        QFETCH(bool, logical);
        QFETCH(QString, expected);
        const QString path = m_fx->path(relative);
        const struct stat st = lstatOf(path);
        const qint64 want = expected == "zero" ? 0 : expected == "blocks" ? qint64(st.st_blocks) * 512 : st.st_size;
        QCOMPARE(FolderWalk::measure(path, settingsFor(true, true, logical)).bytes, want);
        if (relative.contains("sparse"))
            QVERIFY(qint64(st.st_blocks) * 512 < st.st_size);
    }

    // A folder logical size counts files only: no bytes for folders' own entries.
    void logicalSizeIsTheSumOfFileLengths()
    {
        const QString f = m_fx->makeDir("logical");
        m_fx->writeFile("logical/one", 1234);
        m_fx->writeFile("logical/a/b/two", 4321);
        m_fx->makeDir("logical/a/empty");
        Settings s = Settings::wholeTree();
        s.size = SizeKind::logical;
        QCOMPARE(FolderWalk::measure(f, s).bytes, qint64(1234 + 4321));
    }

    // One hard-link set shared by the calls of one measurement counts each
    // file once over all its places, also when the calls run at once.
    void hardLinksOncePerMeasurement_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("concurrent");
        QTest::addRow("a set per call") << false << false;
        QTest::addRow("one set, one call after the other") << true << false;
        QTest::addRow("one set, calls at once") << true << true;
    }
    void hardLinksOncePerMeasurement()
    {
        QFETCH(bool, shared);
        QFETCH(bool, concurrent);
        const QString a = m_fx->makeDir("links/a");
        const QString b = m_fx->makeDir("links/b");
        if (!FileFacts::exists(a + "/pair")) {
            m_fx->writeFile("links/a/pair", 400000);
            hardLink(a + "/pair", b + "/pair-again");
            m_fx->writeFile("links/a/own", 1000);
            for (int i = 0; i < 300; ++i) { // links in both, met in any order
                m_fx->writeFile(QString("links/a/many/%1").arg(i), 5000);
                hardLink(a + QString("/many/%1").arg(i), b + QString("/many-%1").arg(i));
            }
        }
        std::set<std::pair<dev_t, ino_t>> seen;
        const qint64 once = oracle(a, {}, &seen).first + oracle(b, {}, &seen).first;
        const qint64 perCall = oracle(a, {}).first + oracle(b, {}).first;
        QVERIFY(perCall > once);

        WalkGuard guard;
        tune(3);
        Settings s;
        if (shared)
            s.hardLinks = std::make_shared<FolderWalk::HardLinkSet>();
        qint64 sa = 0, sb = 0;
        if (concurrent) {
            std::thread other([&] { sb = FolderWalk::measure(b, s).bytes; });
            sa = FolderWalk::measure(a, s).bytes;
            other.join();
        } else {
            sa = FolderWalk::measure(a, s).bytes;
            sb = FolderWalk::measure(b, s).bytes;
        }
        QCOMPARE(sa + sb, shared ? once : perCall);
        // A hard-linked file as a location of its own.
        const qint64 pair = FolderWalk::measure(a + "/pair", s).bytes;
        QCOMPARE(pair, shared ? 0 : qint64(lstatOf(a + "/pair").st_blocks) * 512);
    }

    void foldersToSkip_data()
    {
        QTest::addColumn<QString>("how"); // "identity", "path", "path through a link", "the location itself"
        QTest::addColumn<bool>("skipped");
        QTest::addRow("by identity") << "identity" << true;
        QTest::addRow("by path") << "path" << true;
        QTest::addRow("a link to it: ignored") << "path through a link" << false;
        QTest::addRow("the location itself") << "the location itself" << true;
    }
    void foldersToSkip()
    {
        QFETCH(QString, how);
        QFETCH(bool, skipped);
        const QString sub = m_tree + "/sub";
        const struct stat st = lstatOf(sub);
        Settings s = Settings::wholeTree();
        if (how == "identity" || how == "the location itself")
            s.skipFolders = {FileFacts::FileId{st.st_dev, st.st_ino}};
        else if (how == "path")
            s.skipPaths = {sub};
        else
            s.skipPaths = {m_fx->makeLink("link-to-sub", sub)};
        if (how == "the location itself") {
            QCOMPARE(FolderWalk::measure(sub, s).bytes, qint64(0));
            return;
        }
        Oracle rules{true, true, false, true, {}, {}};
        if (skipped)
            rules.skip = {{st.st_dev, st.st_ino}};
        const auto [bytes, entries] = oracle(m_tree, rules);
        const FolderWalk::Result result = FolderWalk::measure(m_tree, s);
        QCOMPARE(result.bytes, bytes);
        QCOMPARE(result.entries, entries);
    }

    // A mount point below the location, another file system (a tmpfs) or a
    // bind mount of the same one (same device), counts nothing, not even its
    // own entry, and is not entered, whether or not the walk keeps to one
    // file system; measured as the location itself, it gives what it holds.
    void mountPointsAreNeverEntered_data()
    {
        QTest::addColumn<bool>("bindMount");
        QTest::addColumn<bool>("oneFileSystem");
        QTest::addRow("tmpfs, one file system") << false << true;
        QTest::addRow("tmpfs, any file system") << false << false;
        QTest::addRow("bind mount, one file system") << true << true;
        QTest::addRow("bind mount, any file system") << true << false;
    }
    void mountPointsAreNeverEntered()
    {
        QFETCH(bool, bindMount);
        QFETCH(bool, oneFileSystem);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        const QString dir = m_fx->makeDir("mounted");
        const QString here = m_fx->writeFile("mounted/here.bin", 20000);
        const QString point = m_fx->makeDir("mounted/point");
        const QString source = m_fx->makeDir("elsewhere");
        QVERIFY2(bindMount ? MountNamespace::bind(source, point) : MountNamespace::mountTmpfs(point), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(point); });
        const QString inside = m_fx->writeFile("mounted/point/inside.bin", 1'000'000);
        const qint64 insideBytes = qint64(lstatOf(inside).st_blocks) * 512;
        QVERIFY(insideBytes >= 1'000'000);

        Settings s = Settings::wholeTree();
        s.oneFileSystem = oneFileSystem;
        QCOMPARE(FolderWalk::measure(dir, s).bytes, qint64(lstatOf(here).st_blocks) * 512);
        QCOMPARE(FolderWalk::measure(point, s).bytes, insideBytes);
    }

    // Cancelled mid-folder from inside the walk (when it opens a subfolder of
    // a flat folder): every thread stops at its next entry and the call
    // returns what it had counted, its descriptors closed.
    void cancelMidFolder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("before");
        QTest::addRow("before the walk") << 1 << true;
        QTest::addRow("alone") << 1 << false;
        QTest::addRow("four threads") << 4 << false;
    }
    void cancelMidFolder()
    {
        QFETCH(int, threads);
        QFETCH(bool, before);
        const QString flat = m_fx->path("cancel-flat");
        if (!FileFacts::exists(flat)) {
            const int fd = ::open(FileFacts::encode(m_fx->makeDir("cancel-flat")).constData(), O_RDONLY | O_DIRECTORY);
            QVERIFY(fd >= 0);
            for (int i = 0; i < 20000; ++i) {
                const QByteArray name = "entry-" + QByteArray::number(i);
                if (i % 100 == 50) {
                    QCOMPARE(::mkdirat(fd, name.constData(), 0755), 0);
                } else {
                    const int file = ::openat(fd, name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    QVERIFY(file >= 0);
                    QCOMPARE(::write(file, "x", 1), ssize_t(1));
                    ::close(file);
                }
            }
            ::close(fd);
        }
        WalkGuard guard;
        tune(threads);
        Settings s;
        std::atomic<qint64> running{0};
        s.runningBytes = &running;
        if (before)
            s.cancel.cancel();
        const CancelToken cancel = s.cancel;
        auto opened = std::make_shared<std::atomic<int>>(0);
        AllocatedSizeWalk::setOpenHook([cancel, opened](const char*) {
            if (++*opened == 20) // the location, then folders every 100 entries
                cancel.cancel();
            return false;
        });
        const int descriptors = openDescriptors();
        const FolderWalk::Result result = FolderWalk::measure(flat, s);
        QVERIFY(result.cancelled);
        QVERIFY2(result.entries < 10000, qPrintable(QString::number(result.entries)));
        QCOMPARE(running.load(), result.bytes);
        if (before)
            QCOMPARE(result.entries, qint64(0));
        QCOMPARE(openDescriptors(), descriptors);
    }

    // The running count is fed before each folder is opened: a sampler sees
    // what the walk has counted so far, and after the call exactly its result,
    // added to what the counter held.
    void runningCount()
    {
        const QString f = m_fx->makeDir("running");
        for (int i = 0; i < 4; ++i)
            m_fx->writeFile(QString("running/d%1/file.bin").arg(i), 100000);
        WalkGuard guard;
        tune(1);
        std::atomic<qint64> running{5};
        QList<qint64> seen;
        AllocatedSizeWalk::setOpenHook([&](const char*) {
            seen << running.load();
            return false;
        });
        Settings s;
        s.runningBytes = &running;
        const qint64 bytes = FolderWalk::measure(f, s).bytes;
        QCOMPARE(running.load(), 5 + bytes);
        QCOMPARE(seen.size(), 5); // the location and its four folders
        QCOMPARE(seen.first(), qint64(5));
        QVERIFY(seen.last() > 5 + 100000); // at least one folder and its file before the last
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }
};

MORVANE_TEST_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
