#include "TestMain.h"

#include "DeadMount.h"
#include "FixtureHome.h"
#include "MountNamespace.h"
#include "StuckVolume.h"

#include "core/ScannerEngine.h"
#include "core/TrashMonitor.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"
#include "platform/VolumeLooks.h"

#include <QCoroTask>
#include <QtConcurrent>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

// A trash that does not answer in part: a volume's trash one of whose entries
// never answers a look (a share that lists its folders but hangs on a file),
// and a dead volume mounted as an entry of the home Trash, in a mount
// namespace of the test's own. The home Trash is counted and emptied whatever
// they do, the volume is named as left out, and no look piles up on it.
namespace {

QString uid() { return QString::number(::getuid()); }

// The trash of this user on a volume: two items, the second never answering.
QList<StuckVolume::Entry> stuckTrash()
{
    const QByteArray trash = ".Trash-" + uid().toUtf8();
    return {{trash, true, 0},
            {trash + "/files", true, 0},
            {trash + "/info", true, 0},
            {trash + "/files/kept.bin", false, 40'000},
            {trash + "/files/stuck.bin", false, 40'000},
            {trash + "/info/kept.bin.trashinfo", false, 60},
            {trash + "/info/stuck.bin.trashinfo", false, 60}};
}
QList<QByteArray> stuckEntry() { return {".Trash-" + uid().toUtf8() + "/files/stuck.bin"}; }

QString inTrash(const QString& name) { return QStringLiteral(".local/share/Trash/files/") + name; }

// Runs `work` on a thread of its own and waits for its end (a generous
// bound); false when it still waits then.
bool ends(const std::function<void()>& work)
{
    QFuture<void> done = QtConcurrent::run(work);
    return QTest::qWaitFor([&] { return done.isFinished(); }, 60'000);
}

bool settled(const TrashMonitor& monitor)
{
    return QTest::qWaitFor([&] { return !monitor.isReading() && !monitor.isMeasuring(); }, 60'000);
}

} // namespace

class StuckTrashTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Before any thread starts: the threads started later share the namespace.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
    }

    // The monitor counts the home Trash and leaves the volume out once its
    // entry does not answer while measured: the count drops the volume's
    // entries, the volume is named, a file added to the home Trash is seen,
    // and however often it reads again, the volume's one hung look is not
    // joined by another, until it answers.
    void monitorLeavesTheVolumeOut()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString home = fx.writeFile(inTrash("a.bin"), 30'000);
        StuckVolume volume;
        const QString top = fx.makeDir("/media/share");
        QVERIFY2(volume.mount(top, stuckTrash(), stuckEntry()), strerror(errno));

        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);
        QCOMPARE(monitor.bytes(), FileFacts::allocatedSize(home));
        QCOMPARE(monitor.leftOutVolumes(), QStringList{top});
        QCOMPARE(VolumeLooks::hanging(), 1);
        QCOMPARE(volume.waiting(), 1);

        const QString added = fx.writeFile(inTrash("b.bin"), 20'000);
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.bytes(), FileFacts::allocatedSize(home) + FileFacts::allocatedSize(added));
        for (int i = 0; i < 3; ++i) {
            monitor.refresh(true);
            QVERIFY(settled(monitor));
        }
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.leftOutVolumes(), QStringList{top});
        QCOMPARE(VolumeLooks::hanging(), 1);
        QCOMPARE(volume.waiting(), 1);

        volume.release(); // answers at last (with an error), and goes
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
        monitor.refresh(true);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.leftOutVolumes(), QStringList());
        QCOMPARE(monitor.itemCount(), 2);
    }

    // Emptying ends beside the volume, wherever in its trash the look hangs
    // (an entry measured, the sweep of what an earlier emptying left): the
    // home Trash goes whole, the volume is named in the outcome, and the
    // Trash takes new items meanwhile (no lock stays held by the hung look).
    void emptyingEmptiesTheHomeTrash_data()
    {
        QTest::addColumn<QByteArray>("stuck"); // below the volume's trash
        QTest::addRow("an entry of its files folder") << QByteArray("files/stuck.bin");
        QTest::addRow("its folder of earlier removals") << QByteArray("expunged");
    }
    void emptyingEmptiesTheHomeTrash()
    {
        QFETCH(QByteArray, stuck);
        FixtureHome fx(Places::Table::Linux);
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/a.bin", 30'000)));
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/b.bin", 20'000)));
        const qint64 homeBytes = TrashMonitor::totalAllocatedSize(*Trash::entries());
        StuckVolume volume;
        const QString top = fx.makeDir("/media/share");
        QVERIFY2(volume.mount(top, stuckTrash(), {".Trash-" + uid().toUtf8() + '/' + stuck}), strerror(errno));

        ScannerEngine::EmptyOutcome outcome;
        QList<ScannerEngine::DeletionProgress> reports;
        QVERIFY(ends([&] {
            outcome = ScannerEngine().emptyTrashes([&](const ScannerEngine::DeletionProgress& p) { reports << p; });
        }));
        QCOMPARE(outcome.freed, homeBytes);
        QCOMPARE(outcome.leftOut, QStringList{top});
        QCOMPARE(outcome.stayed, QList<ScannerEngine::DeletionOutcome>());
        QCOMPARE(Trash::entries(), std::optional<QStringList>(QStringList()));
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.last().total, qint64(2));
        QCOMPARE(reports.last().freed, homeBytes);
        QCOMPARE(VolumeLooks::hanging(), 1);
        std::optional<QString> moved;
        QVERIFY(ends([&] { moved = Trash::moveToTrash(fx.writeFile("Documents/c.bin", 10'000)); }));
        QVERIFY(moved);
        QVERIFY(ends([&] { QVERIFY(Trash::removeForGood(*moved)); }));

        // Through the monitor, as the Trash row empties: the volume's hung
        // look is not joined by another, and the report names it.
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/c.bin", 10'000)));
        const qint64 cBytes = TrashMonitor::totalAllocatedSize(*Trash::entries());
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);
        QCOMPARE(QCoro::waitFor(monitor.empty()), cBytes);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        QVERIFY(monitor.emptyReport());
        QCOMPARE(monitor.emptyReport()->leftOut, QStringList{top});
        QCOMPARE(monitor.emptyReport()->stayed, 0);
        QCOMPARE(VolumeLooks::hanging(), 1);
        QCOMPARE(volume.waiting(), 1);
        volume.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
    }

    // A dead volume mounted as an entry of the home Trash (a share mounted
    // into a folder that was then thrown away): it is counted as an item of
    // nothing, never looked at as an entry, and an emptying keeps it and
    // says why.
    void deadMountAsAnEntryOfTheHomeTrash()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString file = fx.writeFile(inTrash("a.bin"), 30'000);
        DeadMount dead;
        const QString point = fx.makeDir(inTrash("share"));
        QVERIFY2(dead.mount(point, "fuse.stub"), strerror(errno));

        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.bytes(), FileFacts::allocatedSize(file));
        // A volume of its own: looked at for a trash of this user, it did not answer.
        QCOMPARE(monitor.leftOutVolumes(), QStringList{point});

        monitor.startEmptying();
        QVERIFY(monitor.isEmptying());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.isEmptying(), 60'000);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);
        QVERIFY(monitor.emptyReport());
        QCOMPARE(*monitor.emptyReport(),
                 (TrashMonitor::EmptyReport{1, "share", "Could not be removed: part of it lies on another volume", {point}}));
        dead.release();
    }
};

MORVANE_TEST_MAIN(StuckTrashTest)
#include "tst_stucktrash.moc"
