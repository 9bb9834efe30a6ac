/*
 * Tests DiskMonitor against a fake volume reader. It checks how raw capacity and available figures
 * become total, used and free bytes, which volume is read, and that statsChanged fires only when
 * the figures really change. It also covers how an application activation or a posted disk event
 * leads to re-reads. FakeVolume installs a reader for Volume that returns its own info and logs
 * the time of each read, so each test builds one before the monitor it drives. The settle tests
 * shorten the settle delays and set the refresh interval to an hour, so only event-driven reads
 * happen.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/DiskEvents.h"
#include "core/DiskMonitor.h"
#include "platform/Volume.h"

#include <QStorageInfo>

using namespace std::chrono_literals;

namespace {

// Decimal gigabytes, so figures such as 500 * GB match the byte counts spelled out in the expected
// DiskStats rows.
constexpr qint64 GB = 1'000'000'000;

// A volume whose figures the test sets, counting and timing every read.
struct FakeVolume {
    // Fields are total, available, name and path, in that order. With these defaults a monitor
    // starts at 500 GB total, 300 GB used and 200 GB free.
    Volume::Info info{500 * GB, 200 * GB, QStringLiteral("Disk"), QStringLiteral("/")};
    QElapsedTimer clock;
    QList<qint64> readsAt; // milliseconds on `clock`

    FakeVolume()
    {
        clock.start();
        // The lambda captures this, so a FakeVolume must not be copied or moved and must outlive
        // any monitor that reads through it. Each read appends its time on the clock before
        // returning the current info, so tests can both count reads and check their spacing.
        Volume::setReader([this] {
            readsAt << clock.elapsed();
            return info;
        });
    }
    // Clears the reader again, so the next test does not read through a destroyed object.
    ~FakeVolume() { Volume::setReader({}); }
};

} // namespace

class DiskMonitorTest : public QObject {
    Q_OBJECT
private slots:
    // Used bytes are total minus available: 500 GB and 120 GB give 380 GB used. A missing
    // available figure counts as 0 free, so the whole disk is used. A missing total gives an
    // all-zero DiskStats, even when the available figure is known.
    void readVolumeStats_data()
    {
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<qint64>>("available");
        QTest::addColumn<DiskStats>("expected");
        QTest::addRow("both readable") << std::optional<qint64>(500 * GB) << std::optional<qint64>(120 * GB)
                                       << DiskStats{500 * GB, 380 * GB, 120 * GB};
        QTest::addRow("nothing available") << std::optional<qint64>(500 * GB) << std::optional<qint64>(0)
                                           << DiskStats{500 * GB, 500 * GB, 0};
        QTest::addRow("available capacity missing") << std::optional<qint64>(500 * GB) << std::optional<qint64>()
                                                    << DiskStats{500 * GB, 500 * GB, 0};
        QTest::addRow("volume unreadable") << std::optional<qint64>() << std::optional<qint64>() << DiskStats{};
        QTest::addRow("only the capacity missing")
            << std::optional<qint64>() << std::optional<qint64>(120 * GB) << DiskStats{};
    }

    void readVolumeStats()
    {
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<qint64>, available);
        QFETCH(DiskStats, expected);
        FakeVolume volume;
        // Name and path stay empty; readVolumeStats is checked on the two figures only.
        volume.info = {total, available, {}, {}};
        const DiskStats stats = DiskMonitor::readVolumeStats();
        QCOMPARE(stats.totalBytes, expected.totalBytes);
        QCOMPARE(stats.usedBytes, expected.usedBytes);
        QCOMPARE(stats.freeBytes, expected.freeBytes);
    }

    // The disk the application cleans is the one that holds the home folder
    // (on macOS the start-up volume); a reading taken elsewhere of that disk
    // becomes the monitor's.
    void readsTheHomeFoldersVolume()
    {
        {
            FixtureHome fx(Places::Table::macOS);
            // The braces end the macOS fixture before the Linux one is built, so the two never
            // exist at once.
            QCOMPARE(DiskMonitor::volumePath(), QStringLiteral("/"));
        }
        FixtureHome fx(Places::Table::Linux);
        QCOMPARE(DiskMonitor::volumePath(), fx.home());
        QStorageInfo home(fx.home());
        // No FakeVolume exists yet, so this reading comes from the real file system and must match
        // what QStorageInfo reports for the fixture home.
        QCOMPARE(DiskMonitor::readVolumeStats().totalBytes, home.bytesTotal());

        FakeVolume volume;
        DiskMonitor monitor(nullptr);
        // An hour-long interval keeps the timer from reading during the test, so only adopt()
        // changes the figures.
        monitor.setRefreshInterval(1h);
        QCOMPARE(monitor.volumeName(), QStringLiteral("Disk"));
        QSignalSpy changed(&monitor, &DiskMonitor::statsChanged);
        // The second, identical adopt() must not emit, hence exactly one signal.
        monitor.adopt({500 * GB, 350 * GB, 150 * GB});
        QCOMPARE(monitor.stats(), (DiskStats{500 * GB, 350 * GB, 150 * GB}));
        monitor.adopt({500 * GB, 350 * GB, 150 * GB});
        QCOMPARE(changed.size(), 1);
    }

    // Runs on the real volume without a fake reader. It checks that free stays within 0 and total,
    // and that used is exactly total minus free.
    void realVolumeIsConsistent()
    {
        const DiskStats stats = DiskMonitor::readVolumeStats();
        QVERIFY(stats.totalBytes > 0);
        QVERIFY(stats.freeBytes >= 0 && stats.freeBytes <= stats.totalBytes);
        QCOMPARE(stats.usedBytes, stats.totalBytes - stats.freeBytes);
    }

    void publishesOnlyRealChanges()
    {
        FakeVolume volume;
        DiskMonitor monitor(nullptr);
        // A 10 ms interval makes the timer read repeatedly, so the test can watch several reads
        // that return the same figures.
        monitor.setRefreshInterval(10ms);
        // The constructor reads at once: 500 GB total with 200 GB available gives 300 GB used.
        QCOMPARE(monitor.stats(), (DiskStats{500 * GB, 300 * GB, 200 * GB}));
        QSignalSpy changed(&monitor, &DiskMonitor::statsChanged);

        monitor.refresh();
        QTRY_VERIFY(volume.readsAt.size() >= 3); // the timer reads too
        QCOMPARE(changed.count(), 0);

        // Dropping available to 150 GB makes the next timer read see 350 GB used and emit. The
        // three further reads that follow add no signal.
        volume.info.available = 150 * GB;
        QVERIFY(changed.wait());
        QCOMPARE(monitor.stats(), (DiskStats{500 * GB, 350 * GB, 150 * GB}));
        const qsizetype readsAfterChange = volume.readsAt.size();
        QTRY_VERIFY(volume.readsAt.size() >= readsAfterChange + 3);
        QCOMPARE(changed.count(), 1);
    }

    void refreshesWhenTheApplicationBecomesActive_data()
    {
        QTest::addColumn<Qt::ApplicationState>("state");
        QTest::addColumn<bool>("reads");
        QTest::addRow("active") << Qt::ApplicationActive << true;
        QTest::addRow("inactive") << Qt::ApplicationInactive << false;
    }

    void refreshesWhenTheApplicationBecomesActive()
    {
        QFETCH(Qt::ApplicationState, state);
        QFETCH(bool, reads);
        FakeVolume volume;
        DiskMonitor monitor(nullptr);
        volume.info.available = 100 * GB;
        // The signal is emitted by hand. Only the active state triggers a read, which picks up 100
        // GB. The inactive row keeps the 200 GB read at construction.
        emit qGuiApp->applicationStateChanged(state);
        QCOMPARE(monitor.stats().freeBytes, reads ? 100 * GB : 200 * GB);
    }

    // Re-reads at once and after each delay in turn; a second notification
    // during the sequence starts it again.
    void settleSequenceAndRestart()
    {
        FakeVolume volume;
        DiskMonitor monitor(nullptr);
        monitor.setRefreshInterval(1h);
        monitor.setSettleDelays({20ms, 40ms, 80ms, 160ms});
        // Cumulative sums of the delays: 0 for the immediate read, then 20, 20+40=60, 60+80=140
        // and 140+160=300 ms.
        const QList<qint64> offsets{0, 20, 60, 140, 300}; // from the notification

        // Drops the construction-time read, so index 0 is the notification's immediate read.
        volume.readsAt.clear();
        const qint64 firstPost = volume.clock.elapsed();
        DiskEvents::shared().post();
        // The post reads synchronously, before any timer runs.
        QCOMPARE(volume.readsAt.size(), 1);
        QVERIFY(monitor.isSettling());
        // Waits for the first delayed read at 20 ms, then posts again while the sequence is still
        // running.
        QTRY_COMPARE(volume.readsAt.size(), 2);

        const qint64 secondPost = volume.clock.elapsed();
        DiskEvents::shared().post();
        QTRY_VERIFY(!monitor.isSettling());
        // Seven reads: two from the interrupted sequence, plus five from the restarted one (the
        // immediate read and four delays). The offsets are only lower bounds, because timers can
        // fire late.
        QCOMPARE(volume.readsAt.size(), 7);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(volume.readsAt.at(i) - firstPost >= offsets.at(i), qPrintable(QString::number(i)));
        for (int i = 0; i < 5; ++i) {
            const qint64 at = volume.readsAt.at(2 + i) - secondPost;
            QVERIFY2(at >= offsets.at(i), qPrintable(QStringLiteral("read %1 at %2 ms").arg(i).arg(at)));
        }
    }

    void settleAfterARemovalPublishesTheNewFigures()
    {
        FakeVolume volume;
        DiskMonitor monitor(nullptr);
        monitor.setRefreshInterval(1h);
        monitor.setSettleDelays({10ms, 10ms, 10ms, 10ms});
        QSignalSpy changed(&monitor, &DiskMonitor::statsChanged);
        // The immediate read still sees the old figures, so no signal is emitted yet.
        DiskEvents::shared().post();
        QCOMPARE(changed.count(), 0);
        // The file system catches up only after the notification.
        volume.info.available = 260 * GB;
        // A settle read after the change sees 260 GB free and emits once.
        QVERIFY(changed.wait());
        QCOMPARE(monitor.stats().freeBytes, 260 * GB);
        QTRY_VERIFY(!monitor.isSettling());
        QCOMPARE(changed.count(), 1);
    }

    void singletonsReachQml()
    {
        FixtureHome fx;
        FakeVolume volume;
        QmlHarness qml;
        // Binds QML properties to the registered singletons, so the test can read what QML sees.
        QQuickItem* root = qml.loadSource("import QtQuick\nimport Morvane\nItem {\n"
                                          "  property real total: DiskMonitor.stats.totalBytes\n"
                                          "  property real free: DiskMonitor.stats.freeBytes\n"
                                          "  property bool readable: TrashMonitor.isReadable\n"
                                          "  property int items: TrashMonitor.itemCount\n"
                                          "  property bool access: PermissionsManager.hasFullDiskAccess\n"
                                          "}");
        QVERIFY(root);
        QCOMPARE(root->property("total").toDouble(), double(500 * GB));
        QCOMPARE(root->property("free").toDouble(), double(200 * GB));
        QCOMPARE(root->property("readable").toBool(), true);
        QCOMPARE(root->property("items").toInt(), 0);
        QCOMPARE(root->property("access").toBool(), true);
        const int type = qmlTypeId("Morvane", 1, 0, "DiskMonitor");
        // The QML singleton must be the very object DiskMonitor::shared() returns.
        QCOMPARE(qml.engine().singletonInstance<DiskMonitor*>(type), &DiskMonitor::shared());
        // The binding follows the shared monitor.
        volume.info.available = 90 * GB;
        // refresh() on the shared monitor must update the binding at once, with no event loop turn
        // before the check.
        DiskMonitor::shared().refresh();
        QCOMPARE(root->property("free").toDouble(), double(90 * GB));
    }
};

MORVANE_TEST_MAIN(DiskMonitorTest)
#include "tst_diskmonitor.moc"
