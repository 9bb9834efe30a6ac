/*
 * Tests first-run onboarding, both as OnboardingModel values for each step and as the
 * OnboardingView in a QML harness driven by clicks and keys. Each test builds a FixtureHome with
 * its own defaults and an Access wrapper whose PermissionsManager reads injected Full Disk Access,
 * so a test flips the grant with injected.set and counts relaunches and quits instead of
 * performing them. OpenedAddresses records the addresses the view opens. The tests cover the three
 * steps and their texts on macOS and Linux, probing of access on showing, the Trash setting's
 * wording, keyboard reach, and the order of the defaults written on finishing.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "ViewTestTools.h"

#include "core/PermissionsManager.h"
#include "platform/Defaults.h"
#include "platform/PlatformWords.h"
#include "ui/components/Palette.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QFont>

using namespace std::chrono_literals;
using namespace ViewTest;
using Page = OnboardingModel::Page;

namespace {

// Window size for every loaded view; walk checks that the root fills it.
const QSize kWindow(520, 560);

// Smallest QML that builds the view; the permission manager is passed in as an initial property.
QByteArray viewSource() { return "import Morvane\nOnboardingView {}"; }

// A permission manager over injected access, polling fast, relaunching into
// counters.
struct Access {
    Access(const FixtureHome& home, bool granted) : injected(home, granted)
    {
        // A 10 ms poll lets QTRY_ waits see a flipped grant quickly.
        permissions.setPollInterval(10ms);
        // Relaunch and quit become counters, so a reopen is counted without leaving the test
        // process; the launcher always returns true.
        permissions.setLauncher([this](const QString&, const QStringList&) {
            ++launches;
            return true;
        });
        permissions.setQuitter([this] { ++quits; });
    }
    InjectedAccess injected;
    PermissionsManager permissions{nullptr};
    int launches = 0;
    int quits = 0;
};

// Initial properties holding a pointer to the manager, not a copy; in each test Access is declared
// before the harness, so it is destroyed after the view that points at it.
QVariantMap with(Access& access) { return {{"permissions", QVariant::fromValue(&access.permissions)}}; }

// Returns null if the view's model property is not an OnboardingModel.
OnboardingModel* modelOf(QQuickItem* view) { return view->property("model").value<OnboardingModel*>(); }

// The title of the step shown (every step has one; only one step shows).
QString stepTitle(QmlHarness& qml)
{
    // Checks the pages in step order and returns the title of the first visible one.
    for (const char* step : {"welcomeStep", "accessStep", "readyStep"}) {
        QQuickItem* page = ViewTest::item(qml, step);
        if (page && page->isVisible())
            return ViewTest::descendant(page, "stepTitle")->property("text").toString();
    }
    // A readable marker, so a failing comparison shows that no step was visible.
    return QStringLiteral("<no step shown>");
}

} // namespace

// The first-run walk, over a fixture home with Full Disk Access injected.
class OnboardingTest : public QObject {
    Q_OBJECT
private slots:
    // Resets the Workspace handler after each test so nothing set during one test stays in place
    // for the next.
    void cleanup() { Workspace::setHandler({}); }

    void stepTable_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<bool>("later");
        QTest::addRow("welcome, access missing") << 0 << false << Page::Welcome << "Continue" << false;
        QTest::addRow("welcome, access granted") << 0 << true << Page::Welcome << "Continue" << false;
        QTest::addRow("access step, missing") << 1 << false << Page::FullDiskAccess << "Open System Settings" << false;
        QTest::addRow("access step, granted") << 1 << true << Page::FullDiskAccess << "Continue" << false;
        QTest::addRow("ready, granted") << 2 << true << Page::Ready << "Run first scan" << true;
        QTest::addRow("ready, missing") << 2 << false << Page::Ready << "Run first scan" << true;
        // Step 5 still shows the Ready page, but its button reads Continue and Later is hidden,
        // unlike the step 2 rows, so page and buttons are worked out separately.
        QTest::addRow("any other step value") << 5 << false << Page::Ready << "Continue" << false;
    }
    void stepTable()
    {
        QFETCH(int, step);
        QFETCH(bool, granted);
        QFETCH(Page, page);
        QFETCH(QString, primary);
        QFETCH(bool, later);
        FixtureHome home(Places::Table::macOS);
        Access access(home, granted);
        OnboardingModel model(home.defaults(), &access.permissions);
        // setStep sets the index directly; the "ready, missing" row shows it does not check
        // access.
        model.setStep(step);
        QCOMPARE(model.hasFullDiskAccess(), granted);
        QCOMPARE(model.page(), page);
        QCOMPARE(model.primaryTitle(), primary);
        QCOMPARE(model.showsLater(), later);

        // Three dots; the current one wide and in the accent colour.
        const QVariantList dots = model.dots();
        QCOMPARE(dots.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QVariantMap dot = dots.at(i).toMap();
            // The current dot is 18 wide and the others 6; for step 5 none is current, so all
            // three are 6 wide and faint white.
            QCOMPARE(dot.value("width").toInt(), i == step ? 18 : 6);
            QCOMPARE(hex(dot.value("color").value<QColor>()),
                     hex(i == step ? Palette::accent() : QColor::fromRgbF(1, 1, 1, 0.2f)));
        }

        // The access step's first instruction is current while access is missing.
        const QVariantList rows = model.instructions();
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows.at(i).toMap().value("number").toInt(), i + 1);
            // Only the first instruction is ever current, and only while access is missing.
            QCOMPARE(rows.at(i).toMap().value("isCurrent").toBool(), i == 0 && !granted);
        }
        QCOMPARE(model.accessStatusText(),
                 granted ? QStringLiteral("Full Disk Access granted. Morvane can see everything it measures.")
                         : QStringLiteral("Waiting for permission — status updates automatically."));
        QCOMPARE(model.accessStatusColor(), granted ? Palette::success() : Palette::warning());

        // Two rows, access state first and removals second; only the access row uses medium
        // weight.
        const QVariantList summary = model.summaryRows();
        QCOMPARE(summary.size(), 2);
        const QVariantMap access0 = summary.at(0).toMap();
        const QVariantMap trash = summary.at(1).toMap();
        QCOMPARE(access0.value("label").toString(), QStringLiteral("Full Disk Access"));
        QCOMPARE(access0.value("value").toString(), granted ? QStringLiteral("Granted") : QStringLiteral("Not granted"));
        QCOMPARE(access0.value("color").value<QColor>(), granted ? Palette::success() : Palette::warning());
        QCOMPARE(access0.value("weight").toInt(), int(QFont::Medium));
        QCOMPARE(trash.value("label").toString(), QStringLiteral("Most removals go to"));
        QCOMPARE(trash.value("value").toString(), QStringLiteral("Trash"));
        QCOMPARE(trash.value("color").value<QColor>(), Palette::textSubtitle());
        QCOMPARE(trash.value("weight").toInt(), int(QFont::Normal));
    }

    void badges()
    {
        QCOMPARE(OnboardingModel::badgeFill(true), Palette::accent());
        // An inactive badge has a fully transparent fill and shows only its 25% white outline.
        QCOMPARE(OnboardingModel::badgeFill(false).alpha(), 0);
        QCOMPARE(hex(OnboardingModel::badgeOutline(false)), hex(QColor::fromRgbF(1, 1, 1, 0.25f)));
        QCOMPARE(OnboardingModel::badgeNumberColor(true), QColor(Qt::white));
        QCOMPARE(OnboardingModel::badgeNumberColor(false), Palette::textSubtitle());
        // The expected colour carries alpha 0.28, the factor passed to tint.
        QCOMPARE(hex(OnboardingModel::tint(Palette::warning(), 0.28)),
                 hex(QColor::fromRgbF(1.0f, 0.624f, 0.039f, 0.28f)));
        QCOMPARE(hex(OnboardingModel::listText()), hex(QColor::fromRgbF(0.89f, 0.89f, 0.89f)));
    }

    // The whole walk through the window, clicking as a user does.
    void walk_data()
    {
        QTest::addColumn<bool>("grantedAtStart");
        QTest::addRow("access granted at first run") << true;
        QTest::addRow("access missing, granted while waiting") << false;
    }
    void walk()
    {
        QFETCH(bool, grantedAtStart);
        FixtureHome home(Places::Table::macOS);
        Access access(home, grantedAtStart);
        OpenedAddresses opened;
        const QString tag = grantedAtStart ? "granted" : "missing";
        QmlHarness qml;
        // Loads the view at kWindow with the Access manager as its permissions property.
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        QCOMPARE(view->size(), QSizeF(520, 560));
        QCOMPARE(hex(view->property("color").value<QColor>()), hex(Palette::background()));
        OnboardingModel* model = modelOf(view);
        QVERIFY(model);

        QCOMPARE(model->step(), 0);
        QVERIFY(shown(qml, "welcomeStep"));
        QCOMPARE(stepTitle(qml), QStringLiteral("Morvane finds what the Finder hides"));
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
        QVERIFY(!shown(qml, "laterButton"));
        // Each screenshot is saved from only one of the two rows, so each file name is written
        // once.
        if (grantedAtStart)
            qml.savePng("onboarding-welcome");

        QVERIFY(click(qml, "primaryButton"));
        QCOMPARE(model->step(), 1);
        QVERIFY(shown(qml, "accessStep"));
        QCOMPARE(stepTitle(qml), QStringLiteral("Give it Full Disk Access"));
        QVERIFY(!shown(qml, "laterButton"));
        if (!grantedAtStart) {
            QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Open System Settings"));
            // Badge 1 is accent-filled while access is missing, marking the first instruction as
            // current.
            QCOMPARE(item(qml, "badge1")->property("color").value<QColor>(), Palette::accent());
            QCOMPARE(text(qml, "statusText"), QStringLiteral("Waiting for permission — status updates automatically."));
            QCOMPARE(color(qml, "statusText"), hex(Palette::warning()));
            QVERIFY(shown(qml, "reopenLine"));
            qml.savePng("onboarding-access-missing");

            // Every click opens the settings page again and restarts polling;
            // the step stays.
            QVERIFY(click(qml, "primaryButton"));
            // Two clicks give two openings of the settings address, so each click opens it again,
            // not only the first.
            QVERIFY(click(qml, "primaryButton"));
            QCOMPARE(opened.list, QStringList(2, PermissionsManager::settingsUrl().toString()));
            QVERIFY(access.permissions.isPolling());
            QCOMPARE(model->step(), 1);

            // Switched on: the step turns to its granted form by itself.
            access.injected.set(true);
            // Nothing is clicked here: the fast poll picks up the grant, so QTRY_COMPARE waits for
            // the button text to change.
            QTRY_COMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
            // The grant changes the step's form but does not advance it.
            QCOMPARE(model->step(), 1);
        }
        // Both rows reach this point in the granted state.
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
        // Badge 1 now has alpha 0: no instruction is current.
        QCOMPARE(item(qml, "badge1")->property("color").value<QColor>().alpha(), 0);
        QCOMPARE(text(qml, "statusText"), QStringLiteral("Full Disk Access granted. Morvane can see everything it measures."));
        QCOMPARE(color(qml, "statusText"), hex(Palette::success()));
        QVERIFY(!shown(qml, "reopenLine"));
        if (grantedAtStart)
            qml.savePng("onboarding-access-granted");

        QVERIFY(click(qml, "primaryButton"));
        QCOMPARE(model->step(), 2);
        QVERIFY(shown(qml, "readyStep"));
        QCOMPARE(stepTitle(qml), QStringLiteral("Ready when you are"));
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Run first scan"));
        QVERIFY(shown(qml, "laterButton"));
        QCOMPARE(text(qml, "summaryValue0"), QStringLiteral("Granted"));
        QCOMPARE(color(qml, "summaryValue0"), hex(Palette::success()));
        QCOMPARE(text(qml, "summaryValue1"), QStringLiteral("Trash"));
        if (grantedAtStart)
            qml.savePng("onboarding-ready");
        // Reaching the ready step writes no completion flag; only finishing does.
        QVERIFY(!home.defaults().contains(Defaults::onboardingComplete));

        // Access lost again: the ready step simply shows it.
        access.injected.set(false);
        // updateAccess makes the manager read the injected value at once rather than waiting for a
        // poll.
        access.permissions.updateAccess();
        QCOMPARE(text(qml, "summaryValue0"), QStringLiteral("Not granted"));
        QCOMPARE(color(qml, "summaryValue0"), hex(Palette::warning()));
        if (!grantedAtStart)
            qml.savePng("onboarding-ready-access-missing");
    }

    // The steps' texts, in the words of each system; on Linux, where there is
    // no access to grant, the access step shows it granted.
    void stepTexts_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<QString>("firstReassurance");
        QTest::addColumn<QString>("accessTitle");
        QTest::addColumn<QString>("accessStatus");
        QTest::addColumn<QString>("accessRow");
        QTest::addColumn<QString>("trayTitle");
        // Where removals go, truly for every tool: the Trash's own items, what
        // Privacy clears (and on Linux an uninstalled Flatpak app) go for good.
        QTest::addColumn<QString>("removals");
        QTest::addRow("macOS") << Places::Table::macOS << "Morvane finds what the Finder hides"
                               << "Nothing of yours leaves your Mac. No account, no telemetry."
                               << "Give it Full Disk Access"
                               << "Full Disk Access granted. Morvane can see everything it measures."
                               << "Full Disk Access: Granted" << "Keep Morvane in the menu bar"
                               << "Most removals go to the Trash and can be put back. The Trash's own items, local "
                                  "snapshots and what Privacy clears go for good.";
        QTest::addRow("Linux") << Places::Table::Linux << "Morvane finds what the file manager hides"
                               << "Nothing of yours leaves your computer. No account, no telemetry."
                               << "What Morvane can see" << "Morvane can see every folder your account can read."
                               << "Folders: every folder your account can read" << "Keep Morvane in the system tray"
                               << "Most removals go to the Trash and can be put back. The Trash's own items, what "
                                  "Privacy clears and the Flatpak apps you uninstall go for good.";
    }
    void stepTexts()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, welcome);
        QFETCH(QString, firstReassurance);
        QFETCH(QString, accessTitle);
        QFETCH(QString, accessStatus);
        QFETCH(QString, accessRow);
        QFETCH(QString, trayTitle);
        QFETCH(QString, removals);
        FixtureHome home(table);
        // A plain PermissionsManager with nothing injected; on both tables the access step is
        // expected in its granted form, with Continue as its button.
        PermissionsManager permissions(nullptr);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), {{"permissions", QVariant::fromValue(&permissions)}}, kWindow);
        QVERIFY(view);
        OnboardingModel* model = modelOf(view);
        // Reads the stepLead text inside the given step page.
        auto lead = [&](const char* step) {
            return descendant(item(qml, step), "stepLead")->property("text").toString();
        };

        QCOMPARE(stepTitle(qml), welcome);
        QCOMPARE(lead("welcomeStep"), PlatformWords::welcomeLead(table));
        // Three reassurances: the platform's privacy line, one fixed Smart Scan line, and the
        // platform's removals line.
        QCOMPARE(model->reassurances(),
                 QStringList({firstReassurance, "Smart Scan labels every finding Safe or Review before anything moves.",
                              removals}));
        if (table == Places::Table::Linux)
            qml.savePng("onboarding-welcome-linux");

        QVERIFY(click(qml, "primaryButton"));
        QCOMPARE(stepTitle(qml), accessTitle);
        QCOMPARE(lead("accessStep"), PlatformWords::accessLead(table));
        // No settings page on Linux: no steps leading to one.
        QCOMPARE(shown(qml, "instructions"), table == Places::Table::macOS);
        QCOMPARE(text(qml, "reopenQuestion"), QStringLiteral("Already switched it on?"));
        QCOMPARE(item(qml, "reopenButton")->property("title").toString(), QStringLiteral("Reopen Morvane"));
        QCOMPARE(text(qml, "statusText"), accessStatus);
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
        QVERIFY(!shown(qml, "reopenLine"));
        if (table == Places::Table::Linux)
            qml.savePng("onboarding-access-linux");

        QVERIFY(click(qml, "primaryButton"));
        QCOMPARE(stepTitle(qml), QStringLiteral("Ready when you are"));
        QCOMPARE(lead("readyStep"),
                 QStringLiteral("The first scan takes about a minute and deletes nothing. You will see everything it "
                                "found, grouped and labelled, before any button becomes destructive."));
        QCOMPARE(item(qml, "menuBarSwitch")->property("title").toString(), trayTitle);
        // Label and shown value are joined as "label: value", for example "Full Disk Access" + ":
        // " + "Granted" against the macOS row.
        QCOMPARE(model->summaryRows().at(0).toMap().value("label").toString() + ": " + text(qml, "summaryValue0"),
                 accessRow);
        QCOMPARE(item(qml, "laterButton")->property("title").toString(), QStringLiteral("Later"));
        if (table == Places::Table::Linux)
            qml.savePng("onboarding-ready-linux");
    }

    // Where removals go follows the Trash setting, as the clean footer does,
    // also while the ready step is shown.
    void removalsFollowTheTrashSetting_data()
    {
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("valueColor");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("reassurance");
        // The setting is Smart Scan's: the other tools still move to the Trash
        // (the macOS words: the access is injected there).
        QTest::addRow("to the Trash") << true << "Most removals go to" << "Trash" << Palette::textSubtitle()
                                      << int(QFont::Normal)
                                      << "Most removals go to the Trash and can be put back. The Trash's own items, "
                                         "local snapshots and what Privacy clears go for good.";
        QTest::addRow("deleted permanently")
            << false << "Smart Scan's cleans" << "deleted permanently" << Palette::warning() << int(QFont::Medium)
            << "Smart Scan deletes what it cleans for good. The other tools move files to the Trash, except what "
               "Privacy clears.";
    }
    void removalsFollowTheTrashSetting()
    {
        QFETCH(bool, useTrash);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QColor, valueColor);
        QFETCH(int, weight);
        QFETCH(QString, reassurance);
        FixtureHome home;
        Access access(home, true);
        // Stores the opposite value first, so the later write is a real change that must reach the
        // ready step while it is shown.
        home.defaults().setBool(Defaults::useTrash, !useTrash);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        OnboardingModel* model = modelOf(view);
        model->setStep(2);
        // viewChanged is how the model tells the view to refresh; a write that did not emit it
        // would leave the shown row stale.
        QSignalSpy changed(model, &OnboardingModel::viewChanged);
        home.defaults().setBool(Defaults::useTrash, useTrash);
        QVERIFY(!changed.isEmpty());

        const QVariantMap row = model->summaryRows().at(1).toMap();
        QCOMPARE(row.value("label").toString(), label);
        QCOMPARE(row.value("value").toString(), value);
        QCOMPARE(row.value("color").value<QColor>(), valueColor);
        QCOMPARE(row.value("weight").toInt(), weight);
        // Index 2 is the removals reassurance, which follows the same setting.
        QCOMPARE(model->reassurances().at(2), reassurance);
        QCOMPARE(text(qml, "summaryValue1"), value);
        QCOMPARE(color(qml, "summaryValue1"), hex(valueColor));
        if (!useTrash)
            qml.savePng("onboarding-ready-deleting");
    }

    // With access missing the ready step cannot be reached.
    // Each step by keyboard alone: Tab reaches every control and draws its
    // ring; Return presses the focused button, here the filled one (missing
    // access: it opens the settings page and the step stays).
    void keyboard_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addRow("access granted") << true;
        QTest::addRow("access missing") << false;
    }
    void keyboard()
    {
        QFETCH(bool, granted);
        FixtureHome home(Places::Table::macOS);
        Access access(home, granted);
        OpenedAddresses opened;
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        OnboardingModel* model = modelOf(view);
        qml.window()->requestActivate();
        // Key clicks go to the window, and focus moves only once it is active, so the test waits
        // for activation before sending keys.
        QTRY_VERIFY(qml.window()->isActive());

        // Presses Tab at most ten times until the primary button has focus and returns whether it
        // got there, so a broken focus chain fails instead of looping forever.
        const auto focusPrimary = [&] {
            for (int i = 0; i < 10 && !qml.find("primaryButton")->hasActiveFocus(); ++i)
                QTest::keyClick(qml.window(), Qt::Key_Tab);
            return qml.find("primaryButton")->hasActiveFocus();
        };
        // Controls each step must reach by Tab; on the access step reopenButton is expected only
        // while access is missing, and with access granted the second entry repeats primaryButton
        // and checks nothing more.
        const QList<QStringList> controls = {{"primaryButton"},
                                             {"primaryButton", granted ? "primaryButton" : "reopenButton"},
                                             {"primaryButton", "laterButton", "menuBarSwitch"}};
        for (int step = 0; step < 3; ++step) {
            QCOMPARE(model->step(), step);
            const KeyboardWalk walk = KeyboardWalk::run(qml.window());
            // The walk's report is the failure message, naming where Tab went.
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
            for (const QString& name : controls[step])
                QVERIFY2(walk.reachedName(name), qPrintable(name + QStringLiteral(": ") + walk.report()));
            if (step == 2)
                qml.savePng(QStringLiteral("onboarding-ready-focus-") + (granted ? "granted" : "missing"));
            // The ready step stops the loop, because pressing its primary button finishes
            // onboarding and is checked after the loop.
            if (step == 2)
                break;
            QVERIFY(focusPrimary());
            QTest::keyClick(qml.window(), Qt::Key_Return);
            // With access missing, Return opened the settings page once and the step stayed;
            // granting then turns the button to Continue, and Enter, the keypad key, advances
            // while focus is still on it.
            if (step == 1 && !granted) {
                QCOMPARE(model->step(), 1);
                QCOMPARE(opened.list, QStringList{PermissionsManager::settingsUrl().toString()});
                access.injected.set(true);
                QTRY_COMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
                QTest::keyClick(qml.window(), Qt::Key_Enter);
            }
        }
        QVERIFY(!home.defaults().contains(Defaults::onboardingComplete));
        // finish is a signal declared on the QML view, so the string form of SIGNAL is used to spy
        // on it.
        QSignalSpy finished(view, SIGNAL(finish()));
        QVERIFY(focusPrimary());
        QTest::keyClick(qml.window(), Qt::Key_Return);
        // Return on the ready step's focused primary button finishes exactly once.
        QCOMPARE(finished.size(), 1);
    }

    void accessStepIsLeftOnlyWithAccess()
    {
        FixtureHome home;
        Access access(home, false);
        OpenedAddresses opened;
        OnboardingModel model(home.defaults(), &access.permissions);
        // The first advance leaves the welcome step for the access step.
        model.advance();
        for (int i = 0; i < 5; ++i)
            model.advance();
        QCOMPARE(model.step(), 1);
        // Each of the five advances without access opened the settings page once and left the step
        // at 1.
        QCOMPARE(opened.list.size(), 5);
        QVERIFY(!home.defaults().contains(Defaults::onboardingComplete));
    }

    // Access is probed again when the view is shown and when the access step
    // is entered, so a grant made before shows at once.
    void reprobes()
    {
        FixtureHome home;
        Access access(home, false);
        // Stores "not granted" in the manager before anything is shown.
        access.permissions.updateAccess();

        // The stored value is stale: showing the view probes again.
        access.injected.set(true);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        // Loading the view probed again and picked up the grant made after the stored reading.
        QVERIFY(access.permissions.hasFullDiskAccess());

        // Revoked while on the welcome step: entering the access step shows it.
        access.injected.set(false);
        // The stored value stays true until the next probe, even though access is now revoked.
        QVERIFY(access.permissions.hasFullDiskAccess());
        QVERIFY(click(qml, "primaryButton"));
        // Entering the access step probed and found the revocation.
        QVERIFY(!access.permissions.hasFullDiskAccess());
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Open System Settings"));

        // Hidden and shown again probes again.
        access.injected.set(true);
        view->setVisible(false);
        // Hiding alone does not probe: the stored value is still false although access is granted
        // again.
        QVERIFY(!access.permissions.hasFullDiskAccess());
        view->setVisible(true);
        // Showing the view again probed and found the grant.
        QVERIFY(access.permissions.hasFullDiskAccess());
        QCOMPARE(text(qml, "primaryButton"), QStringLiteral("Continue"));
    }

    void finishing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("scans");
        QTest::addRow("Run first scan") << "primaryButton" << 1;
        QTest::addRow("Later") << "laterButton" << 0;
    }
    void finishing()
    {
        QFETCH(QString, button);
        QFETCH(int, scans);
        FixtureHome home;
        Access access(home, true);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        QVERIFY(click(qml, "primaryButton"));
        // With access granted, two clicks move from welcome through the access step to ready.
        QVERIFY(click(qml, "primaryButton"));
        QCOMPARE(modelOf(view)->step(), 2);
        QVERIFY(!view->property("isComplete").toBool());

        // When the scan is asked for, both defaults and the flag are in place.
        int finishes = 0;
        QStringList order;
        // Records each default key in the order it is written.
        QObject::connect(&home.defaults(), &Defaults::changed, view, [&](const QString& key) { order << key; });
        QSignalSpy complete(view, SIGNAL(isCompleteChanged()));
        QSignalSpy finish(view, SIGNAL(finish()));
        // These checks run during the signal, proving both defaults and isComplete are set before
        // the scan is asked for.
        connect(modelOf(view), &OnboardingModel::firstScanRequested, this, [&] {
            ++finishes;
            QCOMPARE(home.defaults().boolValue(Defaults::onboardingComplete), std::optional<bool>(true));
            QCOMPARE(home.defaults().boolValue(Defaults::fdaPromptShown), std::optional<bool>(true));
            QVERIFY(view->property("isComplete").toBool());
        });

        QVERIFY(click(qml, button.toLatin1()));
        // Both buttons write onboardingComplete first and fdaPromptShown second.
        QCOMPARE(order, (QStringList{Defaults::onboardingComplete, Defaults::fdaPromptShown}));
        QCOMPARE(complete.count(), 1);
        QVERIFY(view->property("isComplete").toBool());
        // Only Run first scan emits finish and firstScanRequested; Later completes onboarding
        // without them.
        QCOMPARE(finish.count(), scans);
        QCOMPARE(finishes, scans);

        // A second click before the window has moved on does nothing more.
        QVERIFY(click(qml, button.toLatin1()));
        QCOMPARE(finish.count(), scans);
        // No new default writes and no second finish.
        QCOMPARE(order.size(), 2);
    }

    void menuBarSwitchWritesTheDefault()
    {
        FixtureHome home(Places::Table::macOS);
        Access access(home, true);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        modelOf(view)->setStep(2);
        QQuickItem* box = item(qml, "menuBarSwitch");
        QVERIFY(box);
        QCOMPARE(box->property("title").toString(), QStringLiteral("Keep Morvane in the menu bar"));

        // With nothing stored, the switch shows on.
        QVERIFY(!home.defaults().contains(Defaults::showMenuBar));
        QCOMPARE(box->property("isOn").toBool(), true);
        QVERIFY(click(qml, "menuBarSwitch"));
        QCOMPARE(home.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
        QCOMPARE(box->property("isOn").toBool(), false);
        qml.savePng("onboarding-ready-menu-bar-off");

        // Another writer of the default (the menu-bar controller) shows too.
        home.defaults().setBool(Defaults::showMenuBar, true);
        // The switch follows the default whoever writes it, not only its own clicks.
        QCOMPARE(box->property("isOn").toBool(), true);

        // A click on the gap between box and title counts.
        QQuickItem* title = child(box, "title");
        QVERIFY(title);
        // A point 4 px left of the title, halfway down it, in the gap between box and title.
        const QPointF gap = title->mapToScene(QPointF(-4, title->height() / 2));
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, gap.toPoint());
        // The gap click toggled the switch from on back to off.
        QCOMPARE(home.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
    }

    void reopenRelaunches()
    {
        FixtureHome home;
        Access access(home, false);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource(viewSource(), with(access), kWindow);
        QVERIFY(view);
        QVERIFY(click(qml, "primaryButton"));
        // The first click reaches the access step with access missing, where the reopen button is
        // shown.
        QVERIFY(click(qml, "reopenButton"));
        QCOMPARE(access.launches, 1);
        // The reopen click launched once and quit once, both through the counters.
        QCOMPARE(access.quits, 1);
    }
};

MORVANE_TEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
