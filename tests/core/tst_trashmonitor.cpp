/*
 * Checks TrashMonitor, which reads the user's trashes on a worker: the home Trash and the trash of
 * each mounted volume listed in the mount table. It then measures the allocated size of what it
 * found and publishes itemCount, bytes, readability and the silent volumes. An unforced refresh
 * lists only when a trash's stamp changed, while a forced one always lists. A forced refresh
 * during a measurement is dropped, and refreshes during a reading lead to one more reading. The
 * reader, the measurer and the emptying can be replaced, so tests can hold them on a semaphore and
 * look at the states in between. The helpers settled and read wait for those phases to end.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/DiskEvents.h"
#include "core/TrashMonitor.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QSemaphore>

#include <cerrno>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Gives the Trash folder a modification date of its own, so that a test does
// not depend on the file system's clock granularity.
void stampTrash(const FixtureHome& fx, int n)
{
    // Sets the date of the files folder to a fixed base plus n seconds. Two calls with the same n
    // give the same stamp even if items were added in between, and a new n gives a change of
    // exactly that many seconds.
    FixtureHome::setModified(fx.trashFiles(), QDateTime(QDate(2025, 3, 1), QTime(12, 0)).addSecs(n));
}

QString inTrash(const QString& name) { return QStringLiteral(".local/share/Trash/files/") + name; }

qint64 allocated(const QString& path) { return FileFacts::allocatedSize(path); }

// Waits until the monitor has read the trashes (on its worker) and measured
// what it found.
bool settled(const TrashMonitor& monitor)
{
    // qWaitFor processes events while it polls, so whatever the worker delivers to the main thread
    // can arrive. The 30 s bound fails the test instead of letting it hang.
    return QTest::qWaitFor([&] { return !monitor.isReading() && !monitor.isMeasuring(); }, 30'000);
}

// Waits for the reading only: a measurement may run after it.
bool read(const TrashMonitor& monitor)
{
    // Used where a gated measurer would keep isMeasuring true, so settled would never return true.
    return QTest::qWaitFor([&] { return !monitor.isReading(); }, 30'000);
}

// A measurer that blocks until the test releases it.
struct GatedMeasurer {
    // Each measurement acquires one permit, and the test releases one permit for each measurement
    // it lets finish.
    QSemaphore gate;
    // Atomic, because measurements run off the main thread while the test reads the count.
    std::atomic_int calls{0};
    // The value every measurement returns. When bytes shows 777, the figure came from this
    // measurer and not from the disk.
    qint64 result = 777;
    // Releases permits on destruction, so a measurement still blocked in acquire can return before
    // the struct goes away. 100 is far more than the number of calls in these tests.
    ~GatedMeasurer() { gate.release(100); }
    TrashMonitor::Measurer fn()
    {
        // The paths, the cancel token and the progress counter are ignored. The call is counted
        // before it blocks, so calls shows that a measurement started even while it is still
        // waiting.
        return [this](const QStringList&, const CancelToken&, std::atomic<qint64>*) {
            ++calls;
            gate.acquire();
            return result;
        };
    }
};

} // namespace

class TrashMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Workspace::setHandler({}); }

    void folderIsMeasuredAsEverythingBelowIt()
    {
        FixtureHome fx;
        const QString outside = fx.writeFile("big.bin", 1'000'000);
        const QString folder = fx.makeDir(inTrash("Folder"));
        const QString a = fx.writeFile(inTrash("Folder/a.bin"), 100'000);
        const QString hidden = fx.writeFile(inTrash("Folder/.hidden"), 20'000);
        const QString inPackage = fx.writeFile(inTrash("Folder/Thing.app/Contents/MacOS/thing"), 30'000);
        const QString link = fx.makeLink(inTrash("Folder/outside"), outside);
        QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(folder + "/a-again.bin").constData()), 0);
        const QString file = fx.writeFile(inTrash("plain.bin"), 50'000);
        const QString topLink = fx.makeLink(inTrash("topLink"), outside);

        // A folder's size is the allocated size of every entry below it, nested directories
        // included, but not the folder's own entry. The second hard link of a.bin adds nothing,
        // and the symlink is measured as the link itself.
        const qint64 below = allocated(a) + allocated(hidden) + allocated(inPackage) + allocated(link)
                             + allocated(folder + "/Thing.app") + allocated(folder + "/Thing.app/Contents")
                             + allocated(folder + "/Thing.app/Contents/MacOS");
        // The lower bound is the three files written (100,000 + 20,000 + 30,000). Staying under
        // 1,000,000 shows that the symlink's 1 MB target was not added.
        QVERIFY(below >= 150'000 && below < 1'000'000); // the link's target is not counted
        QCOMPARE(TrashMonitor::totalAllocatedSize({folder}), below);
        QCOMPARE(TrashMonitor::totalAllocatedSize({file}), allocated(file));
        QCOMPARE(TrashMonitor::totalAllocatedSize({topLink}), allocated(topLink));
        // A path that does not exist adds nothing and does not spoil the rest of the total.
        QCOMPARE(TrashMonitor::totalAllocatedSize({folder, file, topLink, fx.path(inTrash("gone"))}),
                 below + allocated(file) + allocated(topLink));

        CancelToken cancelled;
        cancelled.cancel();
        // A token cancelled before the call gives 0, not a partial sum.
        QCOMPARE(TrashMonitor::totalAllocatedSize({folder, file}, cancelled), 0);

        // Two trashed entries that are hard links of one file count it once.
        const QString twice = fx.writeFile(inTrash("twice.bin"), 70'000);
        const QString again = fx.path(inTrash("twice 2.bin"));
        QCOMPARE(::link(QFile::encodeName(twice).constData(), QFile::encodeName(again).constData()), 0);
        // Hard links are counted once across separate trashed entries, not only within one folder.
        QCOMPARE(TrashMonitor::totalAllocatedSize({twice, again}), allocated(twice));
        QCOMPARE(TrashMonitor::totalAllocatedSize({file, twice, again}), allocated(file) + allocated(twice));
    }

    void measuresTheTrashOffTheMainThread()
    {
        FixtureHome fx;
        const QString hidden = fx.writeFile(inTrash(".hidden"), 40'000);
        TrashMonitor monitor(nullptr);
        // Straight after construction the monitor already shows itself measuring, before any
        // reading has run.
        QVERIFY(monitor.isMeasuring()); // until the first reading
        QVERIFY(settled(monitor));
        // A single hidden file at the top of the files folder counts as one item.
        QCOMPARE(monitor.itemCount(), 1); // the hidden entry counts
        QVERIFY(monitor.isReadable());
        QCOMPARE(monitor.bytes(), allocated(hidden));
    }

    // Held, a monitor reads nothing (a refresh is no reading either) and
    // shows itself measuring; the start reads the Trash as it is then.
    void heldFirstReading()
    {
        FixtureHome fx;
        // The hold is static, so the guard lifts it even when a check fails, and monitors built by
        // later tests are not held.
        TrashMonitor::holdFirstReading(true);
        auto release = qScopeGuard([] { TrashMonitor::holdFirstReading(false); });
        TrashMonitor monitor(nullptr);
        fx.writeFile(inTrash("a.bin"), 1000);
        fx.writeFile(inTrash("b.bin"), 1000);
        // While the hold is on, a forced refresh reads nothing. The two new files are not counted,
        // and the monitor keeps showing itself measuring.
        monitor.refresh(true);
        QCOMPARE(monitor.itemCount(), 0);
        QVERIFY(monitor.isMeasuring());
        // Starting the held reading sees the files written after construction.
        monitor.startReading();
        QVERIFY(monitor.isMeasuring());
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
        QVERIFY(monitor.bytes() > 0);
    }

    void emptyTrashStartsNoSizeTask()
    {
        FixtureHome fx;
        const QString file = fx.writeFile(inTrash("a.bin"), 10'000);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QVERIFY(monitor.bytes() > 0);

        GatedMeasurer measurer;
        // Set after the first measurement has settled. If an empty Trash were measured, calls
        // would rise and the reading would stay blocked on the gate.
        monitor.setMeasurer(measurer.fn());
        QVERIFY(FileOps::removeForGood(file));
        QSignalSpy measuring(&monitor, &TrashMonitor::isMeasuringChanged);
        // The Trash is now empty, so the reading publishes 0 items and 0 bytes without starting a
        // measurement. That is why read is enough to wait on here: no isMeasuringChanged is
        // emitted and the measurer is never called.
        monitor.refresh(true);
        QVERIFY(read(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        QCOMPARE(monitor.bytes(), 0);
        QCOMPARE(measuring.count(), 0);
        QCOMPARE(measurer.calls.load(), 0);
    }

    void unforcedRefreshListsOnlyWhenTheStampChanged()
    {
        FixtureHome fx;
        fx.writeFile(inTrash("a.bin"), 1000);
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);

        fx.writeFile(inTrash("b.bin"), 1000);
        stampTrash(fx, 0);
        // The stamp is still 0, so the unforced refresh skips listing and b.bin stays uncounted.
        // The forced refresh below lists anyway, and stamp 1 lets an unforced refresh list again.
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1); // not published

        monitor.refresh(true);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);

        fx.writeFile(inTrash("c.bin"), 1000);
        stampTrash(fx, 1);
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 3);
    }

    // A forced refresh lists whatever the stamp and keeps the stamp it
    // listed under: an unforced one after it with that stamp lists nothing.
    void unforcedRefreshAfterAForcedOne()
    {
        FixtureHome fx;
        fx.writeFile(inTrash("a.bin"), 1000);
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);

        fx.writeFile(inTrash("b.bin"), 1000);
        stampTrash(fx, 1);
        monitor.refresh(true);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);

        fx.writeFile(inTrash("c.bin"), 1000);
        stampTrash(fx, 1); // the stamp the forced refresh listed under
        // The stamp is 1 again, the stamp the forced refresh listed under, so c.bin is not listed.
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
    }

    // The Trash becoming unreadable, or readable again, changes no date of
    // its folder: an unforced refresh still sees it, and says so.
    void readabilityChangeWithAnUnchangedStamp()
    {
        FixtureHome fx;
        fx.writeFile(inTrash("a.bin"), 10'000);
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QVERIFY(monitor.isReadable());
        QCOMPARE(monitor.itemCount(), 1);
        const qint64 bytes = monitor.bytes();

        // The listing now fails, under the very same stamp.
        const QString files = fx.trashFiles();
        // The files folder is replaced by a plain file of the same name and the stamp is put back
        // to 0. Only the failing listing can reveal this change.
        QVERIFY(QDir().rename(files, files + ".away"));
        fx.writeText(".local/share/Trash/files", "not a folder");
        stampTrash(fx, 0);
        QSignalSpy readable(&monitor, &TrashMonitor::isReadableChanged);
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(readable.count(), 1);
        QVERIFY(!monitor.isReadable());
        QCOMPARE(monitor.itemCount(), 0);
        // An unreadable Trash shows no items but keeps the last bytes figure. An empty, readable
        // Trash would show 0 bytes instead.
        QCOMPARE(monitor.bytes(), bytes);

        QVERIFY(QFile::remove(files));
        QVERIFY(QDir().rename(files + ".away", files));
        stampTrash(fx, 0);
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        // Becoming readable again is a second isReadableChanged. The same file is measured again,
        // so bytes comes back to the earlier figure.
        QCOMPARE(readable.count(), 2);
        QVERIFY(monitor.isReadable());
        QCOMPARE(monitor.itemCount(), 1);
        QCOMPARE(monitor.bytes(), bytes);
    }

    // Every trash of the user counts: the home trash and those on mounted
    // volumes. A volume's trash changing, or the volume going, is seen by an
    // unforced refresh.
    void countsTheTrashOfEveryVolume()
    {
        FixtureHome fx;
        stampTrash(fx, 0);
        const QString volume = fx.makeDir("/media/usb");
        const QString files = fx.makeDir("/media/usb/.Trash-" + QString::number(::getuid()) + "/files");
        fx.makeDir("/media/usb/.Trash-" + QString::number(::getuid()) + "/info");
        const QString onVolume = fx.writeFile(files.mid(fx.root().size()) + "/v.bin", 30'000);
        const QString atHome = fx.writeFile(inTrash("h.bin"), 10'000);
        // A one-line table in mountinfo format that names the fixture's /media/usb as an ext4
        // mount. Trash reads it through setMountTable, and the guard restores the default table
        // after the test.
        const QString table = fx.writeText("/mountinfo", "50 1 8:17 / " + QFile::encodeName(volume)
                                                             + " rw - ext4 /dev/sdb1 rw\n");
        Trash::setMountTable(table);
        const auto restore = qScopeGuard([] { Trash::setMountTable({}); });

        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        // One item from each trash, with bytes summed across both trashes.
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.bytes(), allocated(onVolume) + allocated(atHome));

        fx.writeFile(files.mid(fx.root().size()) + "/w.bin", 1000);
        // Only the volume's files folder gets a new date, while the home stamp stays the same. The
        // unforced refresh lists because the volume's stamp changed.
        FixtureHome::setModified(files, QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 3);

        // An empty table means the volume is no longer mounted. The unforced refresh drops its
        // item and bytes although no stamp changed.
        fx.writeText("/mountinfo", ""); // the volume was unmounted
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);
        QCOMPARE(monitor.bytes(), allocated(atHome));
    }

    void refreshTriggers_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addRow("disk changed") << 0;
        QTest::addRow("application became active") << 1;
        QTest::addRow("timer") << 2;
    }

    void refreshTriggers()
    {
        QFETCH(int, trigger);
        FixtureHome fx;
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        QCOMPARE(monitor.itemCount(), 0);
        fx.writeFile(inTrash("a.bin"), 1000);
        stampTrash(fx, 1);
        // Each trigger must cause a refresh without the test calling refresh: a DiskEvents post,
        // the application becoming active, or the periodic timer set to 10 ms.
        switch (trigger) {
        case 0: DiskEvents::shared().post(); break;
        case 1: emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); break;
        case 2: monitor.setRefreshInterval(10ms); break;
        }
        // The long timeout allows for a slow worker. Bytes is checked separately because the
        // measurement runs after the reading that publishes the count.
        QTRY_COMPARE_WITH_TIMEOUT(monitor.itemCount(), 1, 30000);
        QTRY_VERIFY(monitor.bytes() > 0);
    }

    void forcedRefreshDuringMeasurementIsDropped()
    {
        FixtureHome fx;
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        GatedMeasurer measurer;
        monitor.setMeasurer(measurer.fn());

        fx.writeFile(inTrash("a.bin"), 1000);
        stampTrash(fx, 1);
        // The reading ends and publishes one item. The measurement then blocks on the gate, with
        // isMeasuring still true.
        monitor.refresh(true);
        QVERIFY(read(monitor));
        QVERIFY(monitor.isMeasuring());
        QCOMPARE(monitor.itemCount(), 1);

        fx.writeFile(inTrash("b.bin"), 1000);
        stampTrash(fx, 2);
        // A forced refresh during a measurement is dropped, not queued: no reading starts and the
        // count stays at 1.
        monitor.refresh(true);
        QVERIFY(!monitor.isReading()); // dropped
        QCOMPARE(monitor.itemCount(), 1);

        QSignalSpy bytes(&monitor, &TrashMonitor::bytesChanged);
        // One permit ends the single measurement, and its 777 is published as bytes.
        measurer.gate.release();
        QVERIFY(bytes.wait());
        QCOMPARE(monitor.bytes(), 777);
        QVERIFY(!monitor.isMeasuring());
        // Still one call, because the dropped refresh left no measurement behind it.
        QCOMPARE(measurer.calls.load(), 1);

        // The measurement kept the stamp it listed under, so the change after
        // it is still seen by the next unforced refresh.
        measurer.gate.release();
        // The permit released just before lets the measurement that follows this reading end too,
        // so settled can return.
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
    }

    // A refresh while a reading runs on its worker makes one more reading
    // after it (however many came), whose figures are published, not those
    // of the reading it followed.
    void refreshDuringAReadingReadsAgain()
    {
        FixtureHome fx;
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QSemaphore gate;
        auto release = qScopeGuard([&] { gate.release(10); });
        std::atomic_int readings{0};
        // This reader replaces the real listing. The first call blocks until the gate opens and
        // reports five silent volumes. Later calls report one silent volume. Each call carries its
        // own homeStamp.
        monitor.setReader([&] {
            const int n = ++readings;
            if (n == 1)
                gate.acquire();
            TrashMonitor::Reading reading;
            reading.homeStamp = QByteArray::number(n);
            reading.homeEntries = QStringList();
            for (int i = 0; i < (n == 1 ? 5 : 1); ++i)
                reading.silent << QStringLiteral("/media/v%1").arg(i);
            return reading;
        });
        QSignalSpy silent(&monitor, &TrashMonitor::silentVolumesChanged);
        // The forced refresh starts the first reading. The three unforced refreshes then arrive
        // while that reading is still held.
        monitor.refresh(true);
        QVERIFY(monitor.isReading());
        for (int i = 0; i < 3; ++i)
            monitor.refresh(false);
        QTRY_COMPARE(readings.load(), 1); // held
        gate.release();
        QVERIFY(settled(monitor));
        // Two readings in all: the three refreshes made during the first reading collapse into a
        // single extra reading.
        QCOMPARE(readings.load(), 2);
        QCOMPARE(monitor.silentVolumes(), 1);
        // One signal, for the final figure of 1. The first reading's five were replaced by the
        // second reading's result before being published.
        QCOMPARE(silent.count(), 1); // the first reading's 5 was never published
    }

    void unreadableOrMissingTrash_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("readable");
        // When the listing fails, the Trash is unreadable and bytes keeps its last figure. When
        // the files folder was never made, the Trash counts as readable and empty, with 0 bytes.
        QTest::addRow("listing fails") << false << false;
        QTest::addRow("Trash folder never made") << true << true;
    }

    void unreadableOrMissingTrash()
    {
        QFETCH(bool, missing);
        QFETCH(bool, readable);
        FixtureHome fx;
        fx.writeFile(inTrash("a.bin"), 10'000);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        const qint64 before = monitor.bytes();
        QVERIFY(before > 0);

        const QString files = fx.trashFiles();
        QVERIFY(QDir().rename(files, files + ".away"));
        if (!missing)
            fx.writeText(".local/share/Trash/files", "not a folder"); // the listing fails
        monitor.refresh(true);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.isReadable(), readable);
        QCOMPARE(monitor.itemCount(), 0);
        QCOMPARE(monitor.bytes(), readable ? 0 : before);
    }

    void emptyReportsProgressThenRefreshes()
    {
        FixtureHome fx;
        for (const char* name : {"a.bin", "b.bin", ".c"})
            fx.writeFile(inTrash(name), 5000);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 3);

        // The job ends only when the test has seen its reports.
        QSemaphore gate;
        auto release = qScopeGuard([&] { gate.release(); });
        // The job removes each entry and reports completed, total, name and freed, with freed
        // growing by 4096 each time (4096, 8192, 12288). It then blocks, so the test sees all
        // three reports while the emptying is still running.
        monitor.setEmptyJob([&fx, &gate](const ScannerEngine::ProgressSink& progress, const CancelToken&) {
            const QStringList names{"a.bin", "b.bin", ".c"};
            for (int i = 0; i < names.size(); ++i) {
                FileOps::removeForGood(fx.path(inTrash(names.at(i))));
                progress({i + 1, 3, names.at(i), 4096 * (i + 1)});
            }
            gate.acquire();
            return qint64(12288);
        });
        QList<std::optional<TrashMonitor::Progress>> seen;
        QList<bool> emptyingWhenSeen;
        connect(&monitor, &TrashMonitor::emptyProgressChanged, this, [&] {
            seen << monitor.emptyProgress();
            emptyingWhenSeen << monitor.isEmptying();
        });
        QSignalSpy diskChanged(&DiskEvents::shared(), &DiskEvents::diskChanged);

        auto task = monitor.empty();
        // The emptying starts as soon as empty() is called, before the task is awaited.
        QVERIFY(monitor.isEmptying());
        QTRY_COMPARE(seen.size(), 3);
        // No disk change is posted while the job is still running.
        QCOMPARE(diskChanged.count(), 0);
        // The gate is released here, once, instead of by the guard at the end of the scope.
        release.dismiss();
        gate.release();
        QCOMPARE(QCoro::waitFor(task), qint64(12288));

        // The fourth report clears progress to nullopt while isEmptying is still true. After that,
        // one diskChanged is posted, and the refresh that follows finds the Trash empty.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(0)->completed, 1);
        QCOMPARE(seen.at(2)->currentName, QStringLiteral(".c"));
        QCOMPARE(seen.at(2)->freed, 12288);
        QCOMPARE(seen.at(3), std::nullopt);
        QCOMPARE(emptyingWhenSeen, QList<bool>({true, true, true, true}));
        QVERIFY(!monitor.isEmptying());
        QCOMPARE(diskChanged.count(), 1);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        QCOMPARE(monitor.bytes(), 0);
    }

    // What an emptying left is kept to be told: the items that stayed (the
    // first with its reason) and the volumes left out; it holds while the
    // Trash stays as the emptying left it, goes once the Trash changes, and
    // an emptying that leaves nothing keeps nothing.
    void emptyReportHoldsUntilTheTrashChanges()
    {
        FixtureHome fx;
        fx.writeFile(inTrash("a.bin"), 5000);
        stampTrash(fx, 0);
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        // A kept outcome for a.bin, carrying the reason for EACCES. The work lists it twice, so
        // the report counts 2 items and names the first one.
        ScannerEngine::DeletionOutcome stayed{0, fx.path(inTrash("a.bin")), std::nullopt,
                                              ScannerEngine::notRemovedReason(EACCES), ScannerEngine::Fate::kept};
        monitor.setEmptyWork([stayed](const ScannerEngine::ProgressSink&, const CancelToken&) {
            return ScannerEngine::EmptyOutcome{0, {stayed, stayed}, {"/media/backup"}};
        });
        QSignalSpy reported(&monitor, &TrashMonitor::emptyReportChanged);
        // The work frees nothing, so the task yields 0, yet the report is still kept.
        QCOMPARE(QCoro::waitFor(monitor.empty()), 0);
        QVERIFY(monitor.hasEmptyReport());
        QCOMPARE(*monitor.emptyReport(),
                 (TrashMonitor::EmptyReport{2, "a.bin", "Could not be removed: you may not change the folder it lies in",
                                            {"/media/backup"}}));
        QVERIFY(settled(monitor));
        // A forced refresh that finds the same stamp and the same items leaves the report alone
        // and emits no second signal.
        monitor.refresh(true); // read again, nothing changed
        QVERIFY(settled(monitor));
        QVERIFY(monitor.hasEmptyReport());
        QCOMPARE(reported.count(), 1);

        fx.writeFile(inTrash("b.bin"), 5000);
        stampTrash(fx, 1);
        // A new item under a new stamp removes the report, which costs one more signal.
        monitor.refresh(false);
        QVERIFY(settled(monitor));
        QVERIFY(!monitor.hasEmptyReport());
        QCOMPARE(reported.count(), 2);

        monitor.setEmptyWork([](const ScannerEngine::ProgressSink&, const CancelToken&) {
            return ScannerEngine::EmptyOutcome{4096, {}, {}};
        });
        // An emptying that leaves nothing sets no report. Since none was held, no signal is
        // emitted either.
        QCOMPARE(QCoro::waitFor(monitor.empty()), 4096);
        QVERIFY(!monitor.hasEmptyReport());
        QCOMPARE(reported.count(), 2);
    }

    void emptyWhileEmptyingReturnsZero()
    {
        FixtureHome fx;
        TrashMonitor monitor(nullptr);
        QSemaphore gate;
        auto release = qScopeGuard([&] { gate.release(); });
        monitor.setEmptyJob([&gate](const ScannerEngine::ProgressSink&, const CancelToken&) {
            gate.acquire();
            return qint64(500);
        });
        QSignalSpy diskChanged(&DiskEvents::shared(), &DiskEvents::diskChanged);
        QSignalSpy emptying(&monitor, &TrashMonitor::isEmptyingChanged);

        // The first emptying is not awaited and stays held on the gate. A second call while it
        // runs yields 0 straight away and starts no job of its own.
        auto first = monitor.empty();
        QCOMPARE(QCoro::waitFor(monitor.empty()), qint64(0));
        QVERIFY(monitor.isEmptying());
        QCOMPARE(emptying.count(), 1);
        QCOMPARE(diskChanged.count(), 0);

        release.dismiss();
        gate.release();
        QCOMPARE(QCoro::waitFor(first), qint64(500));
        QCOMPARE(diskChanged.count(), 1);
        // Ending the first emptying posts a single disk change and gives the second
        // isEmptyingChanged, as isEmptying turns false.
        QCOMPARE(emptying.count(), 2);
    }

    void emptyWithTheRealEngine()
    {
        FixtureHome fx;
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/report.pdf", 40'000)));
        fx.writeFile("Documents/Folder/.hidden", 8'000);
        fx.writeFile("Documents/Folder/photo.jpg", 60'000);
        QVERIFY(Trash::moveToTrash(fx.path("Documents/Folder")));
        fx.writeFile(inTrash(".left-behind"), 5'000); // an entry without a record
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        // Three top entries: the trashed file, the trashed folder and the entry that has no
        // record.
        QCOMPARE(monitor.itemCount(), 3);
        // The four files written add up to 113,000 bytes (40,000 + 8,000 + 60,000 + 5,000).
        // Allocation may round each of them up.
        QVERIFY(monitor.bytes() >= 113'000);

        const std::optional<QStringList> entries = Trash::entries();
        QVERIFY(entries);
        // What the row showed is what goes: hidden files inside folders too.
        const qint64 expected = TrashMonitor::totalAllocatedSize(*entries);
        QCOMPARE(monitor.bytes(), expected);
        QList<qint64> totals;
        connect(&monitor, &TrashMonitor::emptyProgressChanged, this, [&] {
            if (monitor.hasEmptyProgress())
                totals << monitor.emptyTotal();
        });
        QSignalSpy diskChanged(&DiskEvents::shared(), &DiskEvents::diskChanged);

        QCOMPARE(QCoro::waitFor(monitor.empty()), expected);
        // Every progress report gives 3 as the total, the same count that the row showed.
        QVERIFY(std::all_of(totals.cbegin(), totals.cend(), [](qint64 t) { return t == 3; }));
        QCOMPARE(diskChanged.count(), 1);
        QVERIFY(!monitor.isEmptying());
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        QCOMPARE(monitor.bytes(), 0);
        // Both the files and the info folders end up empty, hidden and system entries included.
        QVERIFY(QDir(fx.trashFiles()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(QDir(fx.trashInfo()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    void openTrashOpensTheFilesFolder()
    {
        FixtureHome fx;
        QList<std::pair<Workspace::Action, QString>> calls;
        // The handler records the call instead of opening a window, and cleanup resets it after
        // each test.
        Workspace::setHandler([&](Workspace::Action action, const QString& target) {
            calls.append({action, target});
            return true;
        });
        TrashMonitor monitor(nullptr);
        monitor.openTrash();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, Workspace::Action::OpenFolder);
        // The folder opened is the Trash's files folder, not the Trash folder above it.
        QCOMPARE(calls.first().second, fx.trashFiles());
    }
};

MORVANE_TEST_MAIN(TrashMonitorTest)
#include "tst_trashmonitor.moc"
