/*
 * Drives the update manager and the updater end to end against a FeedServer, checking statuses,
 * texts, stored check dates, callback order and the update alert. Rig wires each test's pieces: a
 * fixture home for settings, a server, a fixed clock the updater reads through a lambda, and a
 * user driver that records items instead of showing them. Tests either go through
 * UpdateManager::checkNow() and poll with QTRY_* until the asynchronous check settles, or drive an
 * Updater directly with a Recorder as delegate to see the raw callbacks. cleanup() runs after
 * every test function and resets the shared workspace handler.
 */
#include "TestMain.h"
#include "TestPaths.h"

#include "FeedServer.h"
#include "FixtureHome.h"

#include "platform/Workspace.h"
#include "updates/UpdateAlert.h"
#include "updates/UpdateManager.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace std::chrono_literals;
using Status = UpdateManager::Status;

namespace {

// Failure subtitles are expected to end with this suffix, the same text feedAddress() gives in
// this build.
const QString unconfigured = QStringLiteral(" · not configured");

// A fixture home, a feed server, a settable clock and an update manager over
// an updater that fetches from the server. The running build is "41".
struct Rig {
    FixtureHome home;
    FeedServer server;
    // A fixed instant, so "Checked now", stored dates and next-check times all compare exactly.
    QDateTime now{QDate(2026, 12, 14), QTime(14, 0), Qt::UTC};
    QList<UpdateFeed::Item> shown;
    std::unique_ptr<UpdateManager> manager;

    // The setting is written before any updater exists, so the updater already sees it when
    // started.
    explicit Rig(bool automatic = false) { home.defaults().setBool(Updater::automaticChecksKey, automatic); }

    std::unique_ptr<Updater> makeUpdater(const QString& feed)
    {
        // "41" is the running build's version. The clock lambda reads now on each call, so
        // assigning to now moves the updater's time.
        auto updater = std::make_unique<Updater>(home.defaults(), feed, QStringLiteral("41"), [this] { return now; });
        updater->setUserDriver([this](const UpdateFeed::Item& item) { shown.append(item); });
        updater->setTimeout(5s);
        return updater;
    }
    UpdateManager& start(const QString& feed)
    {
        // Replaces any earlier manager, so each call starts from a fresh updater.
        manager = std::make_unique<UpdateManager>(makeUpdater(feed));
        return *manager;
    }
    UpdateManager& start() { return start(server.url().toString()); }

    void recordLastCheck(qint64 secondsAgo)
    {
        // For 60 this stores the instant one minute before now, as ISO text with milliseconds.
        home.defaults().setValue(Updater::lastCheckKey, now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs));
    }
    bool hasRecordedCheck() { return home.defaults().contains(Updater::lastCheckKey); }
};

// Records the updater's callbacks in order, with the thread each came on.
struct Recorder : UpdaterDelegate {
    QStringList calls;
    bool allOnMainThread = true;

    void note(const QString& call)
    {
        calls << call;
        // The flag is AND-ed on every call, so one callback off the main thread leaves it false
        // for good.
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    }
    void handleUpdateFound(const UpdateFeed::Item& item) override { note("found " + item.displayVersion); }
    void handleNoUpdateFound() override { note("no update"); }
    void handleAbort(const UpdateError& error) override { note("abort " + QString::number(error.code)); }
    void handleCycleFinished(const std::optional<UpdateError>& error) override
    {
        note(error ? "finished " + QString::number(error->code) : QStringLiteral("finished"));
    }
};

} // namespace

class UpdateManagerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The alert test installs a handler that captures a local list by reference. Clearing it
        // here stops later tests from calling into that finished frame. The next line then checks
        // that every warning a test said it expected did appear.
        Workspace::setHandler({});
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
    }

    // One check against each kind of reply ends in the status and texts the
    // Updates tab shows.
    void checkEndsInStatus_data()
    {
        QTest::addColumn<int>("replyStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("redirect");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");

        const QString missing = QStringLiteral("The update feed is missing or malformed.");
        const QString unreachable = QStringLiteral("Could not reach the update server.");
        // Rows expect running build 41 to treat only a strictly greater version as an update.
        // Every error ends in Failed, and only the rows that read a feed say "Checked now".
        QTest::addRow("newer version") << 200 << feedOf("42", "1.2.0") << QByteArray() << false << false
                                       << Status::UpdateAvailable << "Version 1.2.0 available" << "Checked now"
                                       << "Install";
        QTest::addRow("same version") << 200 << feedOf("41", "1.1.0") << QByteArray() << false << false
                                      << Status::UpToDate << "Up to date" << "Checked now" << "Check Now";
        QTest::addRow("older version") << 200 << feedOf("40.9", "1.0.9") << QByteArray() << false << false
                                       << Status::UpToDate << "Up to date" << "Checked now" << "Check Now";
        QTest::addRow("nothing released") << 200 << QByteArray("{\"items\":[]}") << QByteArray() << false << false
                                          << Status::UpToDate << "Up to date" << "Checked now" << "Check Now";
        QTest::addRow("404") << 404 << QByteArray("no such page") << QByteArray() << false << false
                             << Status::Failed << "Could not check" << missing + unconfigured << "Check Now";
        QTest::addRow("server error") << 500 << QByteArray("oops") << QByteArray() << false << false
                                      << Status::Failed << "Could not check" << missing + unconfigured
                                      << "Check Now";
        QTest::addRow("malformed feed") << 200 << QByteArray("<rss><item/></rss>") << QByteArray() << false << false
                                        << Status::Failed << "Could not check" << missing + unconfigured
                                        << "Check Now";
        // Ten bytes over the limit, all spaces, so size is the only possible reason for the
        // failure.
        QTest::addRow("oversized feed") << 200 << QByteArray(UpdateFeed::maxFeedBytes + 10, ' ') << QByteArray()
                                        << false << false << Status::Failed << "Could not check"
                                        << missing + unconfigured << "Check Now";
        QTest::addRow("stalls past the time-out")
            << 200 << QByteArray() << QByteArray() << true << false << Status::Failed << "Could not check"
            << "The update server timed out." + unconfigured << "Check Now";
        QTest::addRow("closed port") << 200 << QByteArray() << QByteArray() << false << true << Status::Failed
                                     << "Could not check" << unreachable + unconfigured << "Check Now";
        // The relative Location is made absolute below and points at /moved.json, which serves
        // version 42. A followed redirect therefore ends in an update.
        QTest::addRow("redirect on the same machine")
            << 302 << QByteArray() << QByteArray("/moved.json") << false << false << Status::UpdateAvailable
            << "Version 1.2.0 available" << "Checked now" << "Install";
        // A redirect to ftp is refused even on loopback and is reported as unreachable.
        QTest::addRow("redirect to another scheme")
            << 302 << QByteArray() << QByteArray("ftp://127.0.0.1/feed.json") << false << false << Status::Failed
            << "Could not check" << unreachable + unconfigured << "Check Now";
    }
    void checkEndsInStatus()
    {
        QFETCH(int, replyStatus);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, redirect);
        QFETCH(bool, stall);
        QFETCH(bool, closedPort);
        QFETCH(Status, status);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);

        Rig rig;
        FeedServer::Reply reply{replyStatus, body, redirect, stall, false};
        if (!redirect.isEmpty() && redirect.startsWith('/'))
            reply.location = rig.server.url(QString::fromLatin1(redirect)).toEncoded();
        rig.server.setReply("/feed.json", reply);
        // Registered in every row, but requested only when a redirect leads there.
        rig.server.setReply("/moved.json", {200, feedOf("42", "1.2.0"), {}, false, false});
        const QString feed = closedPort ? QStringLiteral("http://127.0.0.1:%1/feed.json").arg(FeedServer::closedPort())
                                        : rig.server.url().toString();
        UpdateManager& manager = rig.start(feed);
        // Rig's five-second time-out would not fire before QTRY_COMPARE gives up after its own
        // five-second default, so the stalling row shortens it.
        if (stall)
            manager.updater().setTimeout(150ms);

        QCOMPARE(manager.status(), Status::Unknown);
        QCOMPARE(manager.statusTitle(), QStringLiteral("Not checked yet"));
        QCOMPARE(manager.statusSubtitle(), QStringLiteral("Never checked"));

        manager.checkNow();
        // The switch to Checking is expected synchronously, before any event is processed.
        QCOMPARE(manager.status(), Status::Checking);
        QVERIFY(manager.isChecking());
        QCOMPARE(manager.statusTitle(), QStringLiteral("Checking…"));
        QCOMPARE(manager.checkButtonTitle(), QStringLiteral("Check Now"));

        QTRY_COMPARE(manager.status(), status);
        QCOMPARE(manager.statusTitle(), title);
        QCOMPARE(manager.statusSubtitle(), subtitle);
        QCOMPARE(manager.checkButtonTitle(), button);
        QVERIFY(!manager.isChecking());
        // Every row, failures included, expects the check to be stored at the rig's clock time.
        QTRY_COMPARE(manager.lastCheckDate(), std::optional<QDateTime>(rig.now));
        QVERIFY(rig.hasRecordedCheck());
        QCOMPARE(rig.shown.size(), status == Status::UpdateAvailable ? 1 : 0);
        if (status == Status::UpdateAvailable) {
            QCOMPARE(rig.shown.first().displayVersion, QStringLiteral("1.2.0"));
            QCOMPARE(manager.statusTone(), UpdateManager::Tone::Positive);
            QCOMPARE(manager.checkButtonTone(), UpdateManager::Tone::Positive);
        }
        if (status == Status::Failed)
            QCOMPARE(manager.statusTone(), UpdateManager::Tone::Caution);
        // A closed port receives nothing. The redirect rows make two requests, hence at least one
        // rather than exactly one.
        if (!closedPort)
            QVERIFY(rig.server.requestCount() >= 1);
    }

    void secondCheckWhileOneRuns()
    {
        Rig rig;
        rig.server.setReply("/feed.json", {200, feedOf("42", "1.2.0"), {}, false, true});
        UpdateManager& manager = rig.start();

        manager.checkNow();
        // Waiting until the server holds the request proves the first check is in flight before
        // the second one starts.
        QTRY_COMPARE(rig.server.heldCount(), 1);
        manager.checkNow();
        // The refused second check overwrites the visible status at once but does not cancel the
        // first.
        QCOMPARE(manager.status(), Status::Failed);
        QCOMPARE(manager.statusDetail(), QStringLiteral("A check is already running."));
        QCOMPARE(manager.statusTitle(), QStringLiteral("Could not check"));
        QCOMPARE(manager.statusSubtitle(), "A check is already running." + unconfigured);

        // The running check goes on and sets the status when it ends.
        rig.server.release();
        QTRY_COMPARE(manager.status(), Status::UpdateAvailable);
        QCOMPARE(manager.statusDetail(), QStringLiteral("1.2.0"));
        // A single request shows that the refused check never reached the network.
        QCOMPARE(rig.server.requestCount(), 1);
    }

    void callbacksInOrderOnMainThread_data()
    {
        QTest::addColumn<int>("replyStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("newer version") << 200 << feedOf("42", "1.2.0") << QStringList{"found 1.2.0", "finished"};
        // Rows expect "no update" to be followed by an abort and a finish carrying the same code;
        // a found update finishes without an error.
        QTest::addRow("same version") << 200 << feedOf("41", "1.1.0")
                                      << QStringList{"no update", "abort 1001", "finished 1001"};
        QTest::addRow("404") << 404 << QByteArray() << QStringList{"abort 1002", "finished 1002"};
        QTest::addRow("malformed") << 200 << QByteArray("{") << QStringList{"abort 1000", "finished 1000"};
    }
    void callbacksInOrderOnMainThread()
    {
        QFETCH(int, replyStatus);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, calls);
        Rig rig;
        rig.server.setReply("/feed.json", {replyStatus, body, {}, false, false});
        std::unique_ptr<Updater> updater = rig.makeUpdater(rig.server.url().toString());
        Recorder recorder;
        updater->setDelegate(&recorder);
        // canCheckForUpdates() is expected to be false while the check runs and true again once
        // the last callback has arrived.
        updater->start();
        QVERIFY(updater->canCheckForUpdates());
        updater->checkForUpdates();
        QVERIFY(!updater->canCheckForUpdates());
        // Waits until as many calls as expected have arrived, then compares the whole sequence.
        QTRY_COMPARE(recorder.calls.size(), calls.size());
        QCOMPARE(recorder.calls, calls);
        QVERIFY(recorder.allOnMainThread);
        QVERIFY(updater->canCheckForUpdates());
    }

    void notConfigured()
    {
        Rig rig;
        // With an empty feed address, no automatic check is scheduled, and a manual check fails
        // without storing a date, unlike the failed fetches above.
        UpdateManager& manager = rig.start(QString());
        QVERIFY(!manager.updater().nextAutomaticCheck().has_value());
        manager.checkNow();
        QTRY_COMPARE(manager.status(), Status::Failed);
        QCOMPARE(manager.statusSubtitle(), "This build has no update feed." + unconfigured);
        QVERIFY(!rig.hasRecordedCheck());
    }

    void plainHttpElsewhereIsRefused()
    {
        // Automatic checks are on, so the missing schedule below comes from refusing the address
        // rather than from the setting.
        Rig rig(true);
        UpdateManager& manager = rig.start(QStringLiteral("http://updates.morvane.invalid/feed.json"));
        // Automatic checks leave such a feed alone instead of failing again and again.
        QVERIFY(!manager.updater().nextAutomaticCheck().has_value());
        // Lets any work queued at start-up run; the updater must still be idle afterwards.
        QCoreApplication::processEvents();
        QVERIFY(manager.updater().canCheckForUpdates());
        manager.checkNow();
        QTRY_COMPARE(manager.status(), Status::Failed);
        QCOMPARE(manager.statusDetail(), QStringLiteral("Could not reach the update server."));
        // Refused before any request, so no check date is stored.
        QVERIFY(!rig.hasRecordedCheck());
    }

    void lastCheckedText()
    {
        {
            Rig rig;
            UpdateManager& manager = rig.start();
            QVERIFY(!manager.lastCheckDate().has_value());
            QCOMPARE(manager.lastCheckedText(), QStringLiteral("Never checked"));
        }
        {
            Rig rig;
            // 60 seconds before now reads "Checked 1 min. ago", and with no check run yet the
            // subtitle shows the same text.
            rig.recordLastCheck(60);
            UpdateManager& manager = rig.start();
            QCOMPARE(manager.lastCheckDate(), std::optional<QDateTime>(rig.now.addSecs(-60)));
            QCOMPARE(manager.lastCheckedText(), QStringLiteral("Checked 1 min. ago"));
            QCOMPARE(manager.statusSubtitle(), QStringLiteral("Checked 1 min. ago"));
        }
    }

    // The manager's answers to the component's callbacks, called directly.
    void callbackSequences()
    {
        Rig rig;
        // The held reply keeps the real fetch begun by checkNow() from answering, so only the
        // direct calls below change the status; release() at the end answers it.
        rig.server.setReply("/feed.json", {200, feedOf("41", "1.1.0"), {}, false, true});
        UpdateManager& manager = rig.start();
        QSignalSpy dates(&manager, &UpdateManager::lastCheckDateChanged);

        // A check that finds nothing: no-update, then the cycle without error.
        manager.checkNow();
        QCOMPARE(manager.status(), Status::Checking);
        manager.handleNoUpdateFound();
        manager.handleCycleFinished(std::nullopt);
        // The test expects this finished cycle to emit two date notifications.
        QTRY_COMPARE(dates.size(), 2);
        QCOMPARE(manager.status(), Status::UpToDate);
        QCOMPARE(manager.lastCheckDate(), std::optional<QDateTime>(rig.now));

        // No internet, as the underlying error of the component's error.
        UpdateError offline = UpdateError::updater(UpdateError::FeedLoadFailed, "load failed");
        offline.underlying = std::make_shared<const UpdateError>(
            UpdateError::urlLoading(UpdateError::NotConnectedToInternet));
        manager.handleAbort(offline);
        QTRY_COMPARE(manager.status(), Status::Failed);
        QCOMPARE(manager.statusDetail(), QStringLiteral("No internet connection."));

        // An error of another kind keeps its own description.
        manager.handleCycleFinished(UpdateError::updater(77, "The feed's signature is wrong."));
        QTRY_COMPARE(manager.statusDetail(), QStringLiteral("The feed's signature is wrong."));

        // "No update" reported as an abort is up to date, not a failure.
        manager.handleAbort(UpdateError::updater(UpdateError::NoUpdate, "none"));
        QTRY_COMPARE(manager.status(), Status::UpToDate);

        // A found update stays found when its cycle ends without error ...
        manager.handleUpdateFound({"42", "1.2.0", QUrl("https://morvane.app/download"), {}});
        manager.handleCycleFinished(std::nullopt);
        // Two more notifications, from this found-update cycle.
        QTRY_COMPARE(dates.size(), 4);
        QCOMPARE(manager.status(), Status::UpdateAvailable);
        QCOMPARE(manager.statusDetail(), QStringLiteral("1.2.0"));

        // ... and an installation cancelled or put off leaves no verdict.
        for (int code : {int(UpdateError::InstallCancelled), int(UpdateError::InstallDeferred)}) {
            manager.handleUpdateFound({"42", "1.2.0", QUrl("https://morvane.app/download"), {}});
            QTRY_COMPARE(manager.status(), Status::UpdateAvailable);
            // Reported through handleUpdateError; the status goes back to Unknown and the title to
            // its never-checked text.
            manager.handleUpdateError(UpdateError::updater(code, "cancelled"));
            QCOMPARE(manager.status(), Status::Unknown);
            QCOMPARE(manager.statusTitle(), QStringLiteral("Not checked yet"));
        }
        rig.server.release();
    }

    // Once started, the updater checks by itself at most once a day while its
    // automatic checks are on.
    void automaticChecks_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<qint64>("lastCheckSecondsAgo"); // -1: never checked
        QTest::addColumn<bool>("checksNow");
        QTest::addRow("never checked") << true << qint64(-1) << true;
        QTest::addRow("checked an hour ago") << true << qint64(3600) << false;
        QTest::addRow("checked 25 hours ago") << true << qint64(25 * 3600) << true;
        // A check stored five hours in the future is treated as due rather than as recent.
        QTest::addRow("last check in the future") << true << qint64(-3600 * 5) << true;
        QTest::addRow("automatic checks off") << false << qint64(-1) << false;
    }
    void automaticChecks()
    {
        QFETCH(bool, automatic);
        QFETCH(qint64, lastCheckSecondsAgo);
        QFETCH(bool, checksNow);
        Rig rig(automatic);
        rig.server.setReply("/feed.json", {200, feedOf("41", "1.1.0"), {}, false, false});
        if (lastCheckSecondsAgo != -1)
            rig.recordLastCheck(lastCheckSecondsAgo);

        std::unique_ptr<Updater> updater = rig.makeUpdater(rig.server.url().toString());
        Recorder recorder;
        updater->setDelegate(&recorder);
        QVERIFY(!updater->nextAutomaticCheck().has_value()); // nothing before start
        updater->start();

        if (!automatic) {
            QVERIFY(!updater->nextAutomaticCheck().has_value());
        } else if (!checksNow) {
            // The next check is due 24 hours after the last one; for 3600 seconds ago, that is now
            // plus 23 hours.
            QCOMPARE(*updater->nextAutomaticCheck(), rig.now.addSecs(24 * 3600 - lastCheckSecondsAgo));
        }
        // Lets a due check begin, so canCheckForUpdates() is false exactly when one has started.
        QCoreApplication::processEvents();
        QCOMPARE(updater->canCheckForUpdates(), !checksNow);
        if (!checksNow) {
            QCOMPARE(rig.server.requestCount(), 0);
            return;
        }
        // The feed offers the same version, so the three calls are no update, abort and finish.
        QTRY_COMPARE(recorder.calls.size(), 3);
        QCOMPARE(recorder.calls.first(), QStringLiteral("no update"));
        QCOMPARE(rig.server.requestCount(), 1);
        QCOMPARE(updater->lastUpdateCheckDate(), std::optional<QDateTime>(rig.now));
        // The next one is due a day later, and nothing runs before.
        QCOMPARE(*updater->nextAutomaticCheck(), rig.now.addDays(1));
        QCoreApplication::processEvents();
        QVERIFY(updater->canCheckForUpdates());
    }

    void automaticCheckSetting()
    {
        Rig rig(false);
        rig.server.setReply("/feed.json", {200, feedOf("42", "1.2.0"), {}, false, false});
        UpdateManager& manager = rig.start();
        QVERIFY(!manager.automaticallyChecks());
        QSignalSpy changed(&manager, &UpdateManager::automaticallyChecksChanged);

        // Turning it on starts the overdue check; the background check changes
        // the status as a user-initiated one does.
        manager.setAutomaticallyChecks(true);
        // Exactly one emission for each change of the setting.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rig.home.defaults().boolValue(Updater::automaticChecksKey), std::optional<bool>(true));
        // The updater has never checked, so switching the setting on makes a check due at once,
        // and it runs in the background.
        QTRY_COMPARE(manager.status(), Status::UpdateAvailable);
        QCOMPARE(rig.shown.size(), 1);

        manager.setAutomaticallyChecks(false);
        QCOMPARE(changed.size(), 2);
        // Switching off leaves no automatic check scheduled.
        QVERIFY(!manager.updater().nextAutomaticCheck().has_value());

        // An absent setting counts as on.
        rig.home.defaults().remove(Updater::automaticChecksKey);
        // The absent key reads as on, and the test expects its removal to emit a change
        // notification as well.
        QVERIFY(manager.automaticallyChecks());
        QCOMPARE(changed.size(), 3);
    }

    void alertOpensTheDownloadPage()
    {
        QStringList opened;
        // Records every URL the alert asks to open and reports success, so no real browser is
        // started.
        Workspace::setHandler([&](Workspace::Action action, const QString& target) {
            if (action == Workspace::Action::OpenUrl)
                opened << target;
            return true;
        });
        // The offscreen platform cannot size or raise native windows.
        MorvaneTest::expectWarning(QRegularExpression("does not support propagateSizeHints"));
        UpdateAlert alert;
        // The display version carries markup, to check that the message shows it exactly as given.
        alert.setItem({"42", "1.2.0 <b>beta</b>", QUrl("https://morvane.app/download"),
                       QUrl("https://morvane.app/releases/42")});
        alert.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        QVERIFY(alert.message().contains("Morvane 1.2.0 <b>beta</b> is available"));
        QVERIFY(alert.releaseNotesButton()->isVisible());
        QDir().mkpath(MorvaneTest::artifactsDir());
        // Saves a screenshot of the alert into the artifacts folder.
        QVERIFY(alert.grab().save(MorvaneTest::artifactsDir() + QStringLiteral("/update-alert.png")));

        // The release-notes button opens its page and leaves the alert open. The download button
        // opens the download page, then closes and accepts the alert.
        alert.releaseNotesButton()->click();
        QCOMPARE(opened, QStringList{"https://morvane.app/releases/42"});
        QVERIFY(alert.isVisible());

        alert.downloadButton()->click();
        QCOMPARE(opened.last(), QStringLiteral("https://morvane.app/download"));
        QVERIFY(!alert.isVisible());
        QCOMPARE(alert.result(), int(QDialog::Accepted));

        // With no release-notes URL the button is hidden, and "later" opens nothing, so the list
        // stays at two entries.
        alert.setItem({"43", "1.3.0", QUrl("https://morvane.app/download"), {}});
        alert.show();
        QVERIFY(!alert.releaseNotesButton()->isVisible());
        alert.laterButton()->click();
        QCOMPARE(opened.size(), 2);
    }

    void foundUpdateShowsTheAlert()
    {
        Rig rig;
        rig.server.setReply("/feed.json", {200, feedOf("42", "1.2.0"), {}, false, false});
        // Built without setUserDriver, unlike Rig's updater, so the found update is expected to
        // surface as a visible UpdateAlert.
        auto updater = std::make_unique<Updater>(rig.home.defaults(), rig.server.url().toString(), "41",
                                                 [&rig] { return rig.now; });
        UpdateManager manager(std::move(updater));
        MorvaneTest::expectWarning(QRegularExpression("does not support propagateSizeHints"));
        // Showing the alert after a check also raises it, and the offscreen platform warns about
        // that.
        MorvaneTest::expectWarning(QRegularExpression("does not support raise"));
        manager.checkNow();
        QTRY_COMPARE(manager.status(), Status::UpdateAvailable);
        UpdateAlert* alert = nullptr;
        // The alert is found among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* a = qobject_cast<UpdateAlert*>(w); a && a->isVisible())
                alert = a;
        }
        QVERIFY(alert);
        QCOMPARE(alert->item().displayVersion, QStringLiteral("1.2.0"));
        QPointer<UpdateAlert> guard(alert);
        alert->laterButton()->click();
        // The test expects a closed alert to be deleted, which the QPointer reports by going null.
        QTRY_VERIFY(!guard); // closed windows are deleted
    }
};

MORVANE_TEST_MAIN(UpdateManagerTest)
#include "tst_updatemanager.moc"
