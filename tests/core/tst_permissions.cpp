/*
 * Exercises PermissionsManager's full-disk-access probe and the request flow built on it, in a
 * fixture home, with the static probe opener and the workspace URL handler replaced per test and
 * emptied again in cleanup. The probe rows show how access is judged: it counts as granted when no
 * probe file exists or when any existing one opens, and as denied when every existing one refuses.
 * requestAccess parks work while the sheet shows, and refresh later runs it once. Polling, the
 * settings URLs and relaunch are driven through a settable interval, limit, launcher and quitter,
 * so no real waiting, settings window or process start is needed.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/PermissionsManager.h"
#include "platform/Workspace.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

// The two relative entries resolve under the fixture home and the one with a leading slash under
// the fixture's root; probePathsLieInHomeAndSystemRoot expects them in exactly this order.
const char* const kProbeFiles[3] = {
    "Library/Application Support/com.apple.TCC/TCC.db",
    "Library/Safari/CloudTabs.db",
    "/Library/Application Support/com.apple.TCC/TCC.db",
};

// Makes the probe files that exist refuse to open (tests run as root, so a
// file cannot be made unreadable with chmod).
void refuseToOpen(const QStringList& paths)
{
    // The opener is installed statically, so it holds for every manager made afterwards until
    // cleanup empties it. Any path not listed falls back to a real read-only open.
    PermissionsManager::setProbeOpener([paths](const QString& path) {
        if (paths.contains(path))
            return false;
        return QFile(path).open(QIODevice::ReadOnly);
    });
}

// A home folder whose permission database exists but cannot be opened.
void withoutAccess(const FixtureHome& fx)
{
    // Writing the file makes it exist, so the probe meets an existing database that refuses to
    // open; with the other two absent, this is the "home database unreadable, others absent" case,
    // which reads as no access.
    const QString db = fx.writeText(kProbeFiles[0], "x");
    refuseToOpen({db});
}

} // namespace

class PermissionsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function. Emptying both hooks keeps one test's refusing opener or
    // recording URL handler from leaking into the next.
    void cleanup()
    {
        PermissionsManager::setProbeOpener({});
        Workspace::setHandler({});
    }

    void probePathsLieInHomeAndSystemRoot()
    {
        FixtureHome fx(Places::Table::macOS);
        QCOMPARE(PermissionsManager::probePaths(),
                 QStringList({fx.path(kProbeFiles[0]), fx.path(kProbeFiles[1]), fx.path(kProbeFiles[2])}));
    }

    // Linux has no such permission: nothing is probed, access counts as
    // granted, even where the macOS probe files happen to lie.
    void linuxHasNoProbe()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.writeText(kProbeFiles[0], "db");
        // Even an opener that refuses everything changes nothing here: the Linux table yields no
        // probe paths, so there is nothing to refuse.
        PermissionsManager::setProbeOpener([](const QString&) { return false; });
        QCOMPARE(PermissionsManager::probePaths(), QStringList());
        QVERIFY(PermissionsManager::probeFullDiskAccess());
    }

    void probe_data()
    {
        QTest::addColumn<QList<int>>("existing");   // indices into kProbeFiles
        QTest::addColumn<QList<int>>("unreadable"); // of those, the ones that do not open
        QTest::addColumn<bool>("expected");
        QTest::addRow("none exists") << QList<int>{} << QList<int>{} << true;
        QTest::addRow("home database readable") << QList<int>{0} << QList<int>{} << true;
        QTest::addRow("home database unreadable, others absent") << QList<int>{0} << QList<int>{0} << false;
        // One existing file that opens is enough for access, even when an earlier one refused.
        QTest::addRow("first unreadable, third readable") << QList<int>{0, 2} << QList<int>{0} << true;
        // The second entry decides on its own as well: any existing file that refuses counts
        // against access, whichever slot it is in.
        QTest::addRow("only the browser file, unreadable") << QList<int>{1} << QList<int>{1} << false;
        QTest::addRow("all three unreadable") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << false;
    }

    void probe()
    {
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, unreadable);
        QFETCH(bool, expected);
        FixtureHome fx(Places::Table::macOS);
        for (int i : existing)
            fx.writeText(kProbeFiles[i], "sqlite");
        QStringList refused;
        for (int i : unreadable)
            refused << fx.path(kProbeFiles[i]);
        // An opener is only installed when something must refuse; otherwise the default from
        // cleanup opens the real files.
        if (!refused.isEmpty())
            refuseToOpen(refused);
        QCOMPARE(PermissionsManager::probeFullDiskAccess(), expected);
        // A manager built over the same fixture must agree with the static probe.
        PermissionsManager manager(nullptr);
        QCOMPARE(manager.hasFullDiskAccess(), expected);
    }

    void parkedWorkRunsOnceWhenSheetCloses_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addRow("dismissed without access") << false;
        QTest::addRow("dismissed after granting") << true;
    }

    void parkedWorkRunsOnceWhenSheetCloses()
    {
        QFETCH(bool, granted);
        FixtureHome fx(Places::Table::macOS);
        withoutAccess(fx);
        PermissionsManager manager(nullptr);
        QSignalSpy requesting(&manager, &PermissionsManager::isRequestingAccessChanged);
        int runs = 0;
        bool accessWhenRun = false;
        // Without access the callback is parked rather than run; the sheet shows, and the launch
        // is marked as asked.
        manager.requestAccess([&] {
            ++runs;
            accessWhenRun = manager.hasFullDiskAccess();
        });
        QCOMPARE(runs, 0);
        QVERIFY(manager.isRequestingAccess());
        QVERIFY(manager.hasAskedThisLaunch());
        QVERIFY(manager.hasPendingWork());

        // Emptying the opener lets the database open, so the parked work sees granted access when
        // refresh runs it.
        if (granted)
            PermissionsManager::setProbeOpener({});
        // refresh runs the parked work exactly once, whatever the probe now says, and ends the
        // request.
        manager.refresh();
        QCOMPARE(runs, 1);
        QCOMPARE(accessWhenRun, granted);
        QVERIFY(!manager.isRequestingAccess());
        QVERIFY(!manager.hasPendingWork());
        // Two emissions: one when the request began and one when refresh ended it.
        QCOMPARE(requesting.count(), 2);

        // Dismissed again: nothing left to run.
        manager.refresh();
        QCOMPARE(runs, 1);

        // Asked once per launch: the next request runs at once, without the sheet.
        PermissionsManager::setProbeOpener({});
        // Access is refused again, so the next request would show the sheet if this were not the
        // launch's second ask.
        withoutAccess(fx);
        int secondRuns = 0;
        manager.requestAccess([&] { ++secondRuns; });
        QCOMPARE(secondRuns, 1);
        QVERIFY(!manager.isRequestingAccess());
        // Still 2: the second request never toggled isRequestingAccess.
        QCOMPARE(requesting.count(), 2);
    }

    void secondRequestWhileSheetShowsRunsAtOnce()
    {
        FixtureHome fx(Places::Table::macOS);
        withoutAccess(fx);
        PermissionsManager manager(nullptr);
        QStringList ran;
        manager.requestAccess([&] { ran << "first"; });
        // While the sheet already shows, a further request runs at once and the first stays parked
        // until refresh. The order in ran, "second" before "first", proves it.
        manager.requestAccess([&] { ran << "second"; });
        QCOMPARE(ran, QStringList{"second"});
        QVERIFY(manager.isRequestingAccess());
        manager.refresh();
        QCOMPARE(ran, QStringList({"second", "first"}));
    }

    void workRunsAtOnceWithAccess()
    {
        FixtureHome fx(Places::Table::macOS);
        PermissionsManager manager(nullptr);
        int runs = 0;
        manager.requestAccess([&] { ++runs; });
        QCOMPARE(runs, 1);
        QVERIFY(!manager.isRequestingAccess());
        // With access, nothing is asked, so the launch is not marked.
        QVERIFY(!manager.hasAskedThisLaunch());
    }

    void openSettingsTriesBothFormsThenPolls_data()
    {
        QTest::addColumn<bool>("firstOpens");
        QTest::addColumn<QStringList>("expected");
        const QString first = PermissionsManager::settingsUrl().toString();
        const QString second = PermissionsManager::legacySettingsUrl().toString();
        QTest::addRow("newer form opens") << true << QStringList{first};
        QTest::addRow("falls back to the older form") << false << QStringList{first, second};
    }

    void openSettingsTriesBothFormsThenPolls()
    {
        QFETCH(bool, firstOpens);
        QFETCH(QStringList, expected);
        FixtureHome fx(Places::Table::macOS);
        QStringList opened;
        // Records every URL opened. Only the first attempt can succeed, and only when firstOpens
        // is set; any later attempt reports failure.
        Workspace::setHandler([&](Workspace::Action action, const QString& target) {
            if (action != Workspace::Action::OpenUrl)
                return false;
            opened << target;
            return opened.size() == 1 ? firstOpens : false;
        });
        PermissionsManager manager(nullptr);
        // The newer URL is tried first and the older one only after it fails; polling starts in
        // both cases.
        manager.openFullDiskAccessSettings();
        QCOMPARE(opened, expected);
        QVERIFY(opened.first().contains("Privacy_AllFilesAccess"));
        QVERIFY(manager.isPolling());
    }

    void pollingStopsWhenAccessIsGranted()
    {
        FixtureHome fx(Places::Table::macOS);
        withoutAccess(fx);
        PermissionsManager manager(nullptr);
        // A 10 ms interval lets polling notice the grant well within QSignalSpy::wait's default
        // timeout.
        manager.setPollInterval(10ms);
        manager.requestAccess([] {});
        QVERIFY(manager.isRequestingAccess());
        manager.startPolling();
        QVERIFY(manager.isPolling());

        PermissionsManager::setProbeOpener({});
        QSignalSpy granted(&manager, &PermissionsManager::hasFullDiskAccessChanged);
        // The poll that sees access emits the change and stops polling, but it leaves the request
        // and its parked work alone.
        QVERIFY(granted.wait());
        QVERIFY(manager.hasFullDiskAccess());
        QVERIFY(!manager.isPolling());
        // The parked work still waits for the sheet.
        QVERIFY(manager.isRequestingAccess());
        QVERIFY(manager.hasPendingWork());
    }

    void pollingStopsAfterItsLimit()
    {
        FixtureHome fx(Places::Table::macOS);
        const QString db = fx.writeText(kProbeFiles[0], "x");
        int probes = 0;
        // Counts every probe call; only the home database refuses.
        PermissionsManager::setProbeOpener([&](const QString& path) {
            ++probes;
            return path != db;
        });
        PermissionsManager manager(nullptr);
        manager.setPollInterval(10ms);
        manager.setPollLimit(150ms);
        manager.startPolling();
        // With a 10 ms interval and a 150 ms limit, at least three probes are expected before
        // polling gives up by itself.
        QTRY_VERIFY(probes >= 3);
        QTRY_VERIFY(!manager.isPolling());
        QVERIFY(!manager.hasFullDiskAccess());
    }

    void restartedPollingGetsItsFullLimit()
    {
        FixtureHome fx(Places::Table::macOS);
        withoutAccess(fx);
        PermissionsManager manager(nullptr);
        manager.setPollInterval(10ms);
        manager.setPollLimit(200ms);
        QElapsedTimer sinceStart;
        sinceStart.start();
        manager.startPolling();
        // Waits until 120 of the 200 ms have passed, then restarts. If the restart kept the old
        // deadline, polling would end about 80 ms later; requiring at least 180 ms after the
        // restart shows that the limit counts again from the restart.
        QTRY_VERIFY(sinceStart.elapsed() >= 120);
        QVERIFY(manager.isPolling());
        QElapsedTimer sinceRestart;
        sinceRestart.start();
        manager.startPolling();
        QTRY_VERIFY(!manager.isPolling());
        QVERIFY2(sinceRestart.elapsed() >= 180, qPrintable(QString::number(sinceRestart.elapsed())));
    }

    void relaunchStartsThisExecutableAndQuits_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::addRow("new instance started") << true;
        QTest::addRow("start failed") << false;
    }

    void relaunchStartsThisExecutableAndQuits()
    {
        QFETCH(bool, starts);
        FixtureHome fx(Places::Table::macOS);
        PermissionsManager manager(nullptr);
        QStringList launched;
        int quits = 0;
        // Records the program and its arguments in one list, and reports the start as succeeding
        // or failing per row.
        manager.setLauncher([&](const QString& program, const QStringList& arguments) {
            launched << program << arguments;
            return starts;
        });
        manager.setQuitter([&] { ++quits; });
        manager.relaunchApp();
        // Only the executable path is launched, with no arguments, and quit is called once whether
        // or not the start succeeded.
        QCOMPARE(launched, QStringList{QCoreApplication::applicationFilePath()});
        QCOMPARE(quits, 1);
    }
};

MORVANE_TEST_MAIN(PermissionsTest)
#include "tst_permissions.moc"
