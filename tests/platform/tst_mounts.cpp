#include "TestMain.h"

#include "FileOpsTestTools.h"
#include "FixtureHome.h"
#include "MountNamespace.h"

#include "core/ScannerEngine.h"
#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/MountTable.h"
#include "platform/Mounts.h"
#include "platform/Trash.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>

using namespace FileOpsTools;

namespace {

const QString kMovedAcross = QStringLiteral("Could not be moved: part of it lies on another volume");

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Whether the entry `name` of the folder `folder` holds a mount, as the
// removal layer asks it; -1 when the table cannot tell.
int holds(const QString& folder, const char* name)
{
    const Beneath::Fd dir(::open(FileFacts::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<bool> answer = Mounts::holdsMount(dir.get(), name);
    return answer ? int(*answer) : -1;
}

} // namespace

// The removal layer against real mounts, made in a mount namespace of the
// test's own (root only; elsewhere the program reports itself skipped).
class MountsTest : public QObject {
    Q_OBJECT
private slots:
    // The mount points a walk of a folder meets first, read from the table
    // by their paths: those below another one are never reached.
    void pointsBelowAFolder_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QList<QByteArray>>("points");
        QTest::addRow("nested mounts: the outer one") << QByteArray("/home/u")
                                                      << QList<QByteArray>{"/home/u/a", "/home/u/a-b", "/home/u/c"};
        QTest::addRow("a name sorted between a mount and its inner one")
            << QByteArray("/home/u/a") << QList<QByteArray>{"/home/u/a/z"};
        QTest::addRow("the folder itself a mount point: only those below") << QByteArray("/home/u/c")
                                                                           << QList<QByteArray>{"/home/u/c/d"};
        QTest::addRow("a closing slash") << QByteArray("/home/u/c/") << QList<QByteArray>{"/home/u/c/d"};
        QTest::addRow("below the root folder") << QByteArray("/") << QList<QByteArray>{"/home/u/a", "/home/u/a-b",
                                                                                      "/home/u/c", "/mnt"};
        QTest::addRow("a name that only begins the same") << QByteArray("/home/u/a-") << QList<QByteArray>{};
        QTest::addRow("nothing below") << QByteArray("/srv") << QList<QByteArray>{};
        QTest::addRow("not a path") << QByteArray("home/u") << QList<QByteArray>{};
    }
    void pointsBelowAFolder()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QList<QByteArray>, points);
        const MountTable table("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "2 1 0:40 / /home/u/a rw - tmpfs tmpfs rw\n"
                               "3 2 0:41 / /home/u/a/z rw - tmpfs tmpfs rw\n"
                               "4 1 0:42 / /home/u/a-b rw - tmpfs tmpfs rw\n"
                               "5 1 0:43 / /home/u/c rw - fuse.sshfs u@host: rw\n"
                               "6 5 0:44 / /home/u/c/d rw - tmpfs tmpfs rw\n"
                               "7 5 0:45 / /home/u/c/d/e rw - tmpfs tmpfs rw\n"
                               "8 1 0:46 / /mnt rw - tmpfs tmpfs rw\n"
                               "9 8 0:47 / /mnt/x rw - tmpfs tmpfs rw\n");
        const std::vector<QByteArray> found = table.pointsBelow(folder);
        QCOMPARE(QList<QByteArray>(found.begin(), found.end()), points);
    }

    // An entry that is a mount point or holds one at any depth (a bind mount
    // of the same file system, a folder of another file system, a single file
    // mounted there) is neither removed nor moved, not even in part: the
    // removal fails with EXDEV, whether the mount table tells it or the
    // folder is walked where there is none, and whether statx tells a mount
    // point or (kernels before 5.8) the mount table's identities do.
    void otherMountIsNeverTaken_data()
    {
        QTest::addColumn<QString>("mounted"); // "below", "item", "file"
        QTest::addColumn<bool>("otherFileSystem");
        addResolutionColumn();
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("attribute"); // statx's STATX_ATTR_MOUNT_ROOT read
        QTest::addRow("bind mount deep below, same file system") << "below" << false << true << true << true;
        QTest::addRow("bind mount deep below, O_NOFOLLOW walk") << "below" << false << false << true << true;
        QTest::addRow("bind mount deep below, no mount table") << "below" << false << true << false << true;
        QTest::addRow("folder of another file system deep below") << "below" << true << true << true << true;
        QTest::addRow("folder of another file system deep below, no mount table") << "below" << true << true << false
                                                                                  << true;
        QTest::addRow("the item itself a mount point") << "item" << false << true << true << true;
        QTest::addRow("the item itself a mount point, O_NOFOLLOW walk") << "item" << false << false << true << true;
        QTest::addRow("the item itself a mount point, no mount table") << "item" << false << true << false << true;
        QTest::addRow("the item a single file mounted there") << "file" << false << true << true << true;
        QTest::addRow("the item a single file mounted there, no mount table") << "file" << false << true << false << true;
        // Kernels without the mount-root attribute: the table's identities tell.
        QTest::addRow("the item itself a mount point, by the table's identities") << "item" << false << true << true
                                                                                   << false;
        QTest::addRow("the item itself a mount point, by identities, O_NOFOLLOW walk")
            << "item" << false << false << true << false;
        QTest::addRow("the item a single file mounted there, by the table's identities")
            << "file" << false << true << true << false;
        QTest::addRow("the item a single file mounted there, by identities, O_NOFOLLOW walk")
            << "file" << false << false << true << false;
        QTest::addRow("the item a single file mounted there, by identities, no mount table")
            << "file" << false << true << false << false;
        QTest::addRow("a file of another file system mounted there, by the table's identities")
            << "file" << true << true << true << false;
    }
    void otherMountIsNeverTaken()
    {
        QFETCH(QString, mounted);
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, kernel);
        QFETCH(bool, table);
        QFETCH(bool, attribute);
        const ResolutionScope resolution(kernel);
        Mounts::setTableReading(table);
        Mounts::setMountRootAttribute(attribute);
        const auto readTable = qScopeGuard([] {
            Mounts::setTableReading(true);
            Mounts::setMountRootAttribute(true);
        });
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx;
        // Another file system: a tmpfs of the test's own.
        const QString source = fx.makeDir("/outside/mounted");
        if (otherFileSystem)
            QVERIFY2(MountNamespace::mountTmpfs(source), strerror(errno));
        const auto unmountSource = qScopeGuard([&] {
            if (otherFileSystem)
                MountNamespace::unmount(source);
        });
        QDir().mkpath(source + "/sub");
        for (const char* name : {"/keep.txt", "/sub/deep.txt"}) {
            QFile f(source + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mounted data");
        }
        const QByteArray before = treeDigest(source);

        const QString item = mounted == "file" ? fx.writeFile("Library/Caches/tool.bin", 10)
                                               : fx.makeDir("Library/Caches/tool");
        // What the item holds of its own (a mount on the item hides what it held).
        const QString own = mounted == "below" ? fx.writeFile("Library/Caches/tool/own.bin", 100) : item;
        const QString mountPoint = mounted == "below" ? fx.makeDir("Library/Caches/tool/a/b/mnt") : item;
        const QString shown = mounted == "file" ? source + "/keep.txt" : source;
        QVERIFY2(MountNamespace::bind(shown, mountPoint), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(mountPoint); });
        const auto unchanged = [&] {
            QCOMPARE(treeDigest(source), before);
            QVERIFY(FileFacts::exists(mountPoint));
            QVERIFY(FileFacts::exists(own)); // nothing of the item went
            QVERIFY(QDir(fx.trashFiles()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        };

        int error = 0;
        QVERIFY(!FileOps::removeForGood(item, &error));
        QCOMPARE(error, EXDEV);
        unchanged();
        if (QTest::currentTestFailed())
            return;
        error = 0;
        QVERIFY(!Trash::moveToTrash(item, &error));
        QCOMPARE(error, EXDEV);
        unchanged();
        if (QTest::currentTestFailed())
            return;

        ScannerEngine engine;
        const auto outcome = engine.deleteItem(JunkItem::make("tool", item, 5000), false);
        QCOMPARE(outcome.reclaimed, qint64(0));
        QCOMPARE(outcome.fate, ScannerEngine::Fate::kept);
        QCOMPARE(outcome.reason, QStringLiteral("Could not be removed: part of it lies on another volume"));
        const auto moved = engine.deleteItem(JunkItem::make("tool", item, 5000), true);
        QCOMPARE(moved.fate, ScannerEngine::Fate::kept);
        QCOMPARE(moved.reason, QStringLiteral("Could not be moved: part of it lies on another volume"));
        unchanged();
        if (QTest::currentTestFailed())
            return;
    }

    // The mount table is read anew for each look, or once per batch of
    // removals and again whenever the kernel reports a change: a mount made
    // or gone meanwhile is seen at the next look either way. A folder holding
    // a mount that is renamed into place is seen at once outside a batch and
    // by the first look of the next batch.
    void tableFollowsTheMounts_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addRow("each look reads the table") << false;
        QTest::addRow("a batch's looks share one reading") << true;
    }
    void tableFollowsTheMounts()
    {
        QFETCH(bool, batch);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx;
        const QString caches = fx.makeDir("Library/Caches");
        const QString inner = fx.makeDir("Library/Caches/tool/a/sub");
        std::optional<Mounts::SharedReading> reading;
        if (batch)
            reading.emplace();
        QCOMPARE(holds(caches, "tool"), 0);
        QVERIFY2(MountNamespace::mountTmpfs(inner), strerror(errno));
        QCOMPARE(holds(caches, "tool"), 1);
        QCOMPARE(holds(fx.path("Library/Caches/tool"), "a"), 1);
        MountNamespace::unmount(inner);
        QCOMPARE(holds(caches, "tool"), 0);

        const QString elsewhere = fx.makeDir("elsewhere/box/m");
        QVERIFY2(MountNamespace::mountTmpfs(elsewhere), strerror(errno));
        const QString moved = caches + "/box";
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(moved + "/m"); });
        QCOMPARE(holds(fx.path("elsewhere"), "box"), 1);
        QVERIFY(FileOps::renameNoReplace(fx.path("elsewhere/box"), moved));
        if (batch) {
            reading.reset(); // the next batch
            reading.emplace();
        }
        QCOMPARE(holds(caches, "box"), 1);
        QCOMPARE(holds(fx.path("elsewhere"), "box"), 0);
        int error = 0;
        QVERIFY(!FileOps::removeForGood(moved, &error));
        QCOMPARE(error, EXDEV);
        QVERIFY(FileFacts::isDir(moved + "/m"));
    }

    // A mount made inside an entry between the look at it and its rename into
    // the Trash is found where the entry lies then: the entry goes back to its
    // place with the mount, its record goes, and the move is refused with the
    // mount's reason.
    void mountMadeDuringTheMoveGoesBack_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("table");
        QTest::addRow("one move") << false << true;
        QTest::addRow("one move, no mount table") << false << false;
        QTest::addRow("a batch's move") << true << true;
    }
    void mountMadeDuringTheMoveGoesBack()
    {
        QFETCH(bool, batch);
        QFETCH(bool, table);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        Mounts::setTableReading(table);
        FixtureHome fx;
        const QString source = fx.makeDir("/outside/mounted");
        fx.writeText("/outside/mounted/keep.txt", "mounted data");
        const QByteArray before = treeDigest(source);
        const QString item = fx.makeDir("Library/Caches/tool");
        const QString own = fx.writeFile("Library/Caches/tool/own.bin", 100);
        const QString inner = fx.makeDir("Library/Caches/tool/a/sub");
        bool mounted = false;
        FileOps::setRenameHook([&](int, const QByteArray& name) {
            if (name == "tool" && !mounted)
                mounted = MountNamespace::bind(source, inner);
        });
        const auto restore = qScopeGuard([&] {
            FileOps::setRenameHook({});
            Mounts::setTableReading(true);
            MountNamespace::unmount(inner);
        });

        if (batch) {
            const auto results = ScannerEngine().trashFileResults(
                {{item, QStringLiteral("tool"), 100, std::nullopt, std::nullopt}}, {});
            QCOMPARE(results.size(), 1);
            QVERIFY(!results[0].moved);
            QCOMPARE(results[0].reason, kMovedAcross);
        } else {
            int error = 0;
            QVERIFY(!Trash::moveToTrash(item, &error));
            QCOMPARE(error, EXDEV);
        }
        QVERIFY(mounted);
        QVERIFY(Mounts::isMountPoint(inner)); // back in its place, the mount with it
        QVERIFY(FileFacts::exists(own));
        QCOMPARE(treeDigest(source), before);
        QCOMPARE(entriesOf(fx.trashFiles()), QStringList());
        QCOMPARE(entriesOf(fx.trashInfo()), QStringList());
    }
};

MORVANE_TEST_MAIN(MountsTest)
#include "tst_mounts.moc"
