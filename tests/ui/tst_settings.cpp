/*
 * Checks the settings window offscreen. It covers the tab model and its styling, each General-tab
 * control loaded over a FixtureHome, and at the end the real window component. Fakes go in through
 * static setters: the login service, info list, window opener, shared menu-bar controller and
 * shared Defaults. cleanup resets the first three after every test function so a fake never
 * outlives the locals its lambdas capture. Most tests read a control's isOn, text or visibility,
 * click it through the harness, then check both the stored default and the redrawn property.
 * window() is the last slot and parks its FixtureHome in m_sharedHome, so the shared update
 * manager's store survives past that test's body.
 */
#include "TestMain.h"
#include "TestPaths.h"

#include "FixtureHome.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "ViewTestTools.h"

#include "core/AppInfo.h"
#include "core/PermissionsManager.h"
#include "core/TrashMonitor.h" // MenuBarController.h needs it complete
#include "menubar/MenuBarController.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/PlatformWords.h"
#include "ui/components/Palette.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/settings/SettingsModel.h"
#include "ui/shell/WindowOpener.h"
#include "updates/UpdateManager.h"
#include "updates/Updater.h"

#include <QQmlComponent>
#include <cmath>
#include <QScopeGuard>
#include <QQuickWindow>

using namespace std::chrono_literals;
using namespace ViewTest;

namespace {

const QSize kTabSize(544, 2000); // the tab's width inside the window; tall enough to show every row

// The QML that most tests load. It builds only the General section, so its controls are found by
// objectName without the window and tab bar around them.
QByteArray sectionSource() { return "import Morvane\nGeneralSettingsSection {}"; }

// A login-item service whose answers the test sets.
struct FakeLogin {
    // What the fake reports as the current registration. The first callback returns it, and the
    // setter changes it unless refuse is set.
    bool registered = false;
    bool refuse = false; // the system keeps the registration as it is
    bool found = true;   // the service can register this copy
    QList<bool> calls;

    // Builds the three callbacks AppInfo takes: read the state, request a state, and say whether
    // registration is possible. Each lambda captures this, so the FakeLogin must outlive the
    // installed service; cleanup replaces it after every test for that reason.
    AppInfo::LoginService service()
    {
        return {[this] { return registered; },
                [this](bool on) {
                    // Every request is recorded, even a refused one, so a test can check that one
                    // click made exactly one call with the requested value.
                    calls << on;
                    if (!refuse)
                        registered = on;
                },
                [this] { return found; }};
    }
};

// The four plain switch keys. The switch test walks this list to prove that clicking one box
// writes none of the other keys.
const char* const kSwitchKeys[] = {Defaults::useTrash, Defaults::confirmDelete, Defaults::backgroundScanOnLaunch,
                                   Defaults::includeDeveloperJunk};

} // namespace

// The settings window: its tabs, the General tab's switches, login item, Full
// Disk Access state and About row, loaded offscreen over a fixture home.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and after every data row. It puts back the defaults of the
    // static injections so no later test reaches a fake whose captured locals are gone.
    void cleanup()
    {
        AppInfo::setLoginService({});
        AppInfo::setInfoList(std::nullopt);
        WindowOpener::set({});
    }

    // Checks the static tab list, titles and styling, and that a model starts on General.
    void tabs()
    {
        QCOMPARE(SettingsModel::allTabs(), (QList<SettingsModel::Tab>{SettingsModel::Tab::General,
                                                                      SettingsModel::Tab::Updates}));
        QCOMPARE(SettingsModel::title(SettingsModel::Tab::General), QStringLiteral("General"));
        QCOMPARE(SettingsModel::title(SettingsModel::Tab::Updates), QStringLiteral("Updates"));
        SettingsModel model;
        QCOMPARE(model.tab(), SettingsModel::Tab::General);
        QSignalSpy spy(&model, &SettingsModel::tabChanged);
        model.select(SettingsModel::Tab::Updates);
        // Selecting the tab that is already current must not signal again: two calls leave the spy
        // at a count of one.
        model.select(SettingsModel::Tab::Updates);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(SettingsModel().tab(), SettingsModel::Tab::General); // a new window starts on General

        QCOMPARE(SettingsModel::tabFont(true).weight(), QFont::Medium);
        QCOMPARE(SettingsModel::tabFont(false).weight(), QFont::Normal);
        QCOMPARE(SettingsModel::tabFont(false).pixelSize(), 13);
        QCOMPARE(SettingsModel::tabColor(true), Palette::textPrimary());
        QCOMPARE(SettingsModel::tabColor(false), Palette::textSubtitle());
        QCOMPARE(hex(SettingsModel::tabFill(true)), hex(QColor::fromRgbF(1, 1, 1, 0.12f)));
        QCOMPARE(SettingsModel::tabFill(false).alpha(), 0);
    }

    // Each row pairs a box's objectName with the Defaults key it owns.
    void switchesReadAbsentAsOnAndWriteTheirKey_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addRow("Move to Trash") << "useTrashBox" << Defaults::useTrash;
        QTest::addRow("Ask before removing") << "confirmDeleteBox" << Defaults::confirmDelete;
        QTest::addRow("Measure every tool") << "backgroundScanBox" << Defaults::backgroundScanOnLaunch;
        QTest::addRow("Developer caches") << "developerJunkBox" << Defaults::includeDeveloperJunk;
    }
    // An absent key reads as on. The first click writes an explicit false rather than removing the
    // key, and the second click writes true.
    void switchesReadAbsentAsOnAndWriteTheirKey()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        FixtureHome home;
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QQuickItem* item = qml.find(box);
        QVERIFY(item);
        const QByteArray name = box.toLatin1();

        // Precondition: the fixture home starts with none of these keys, so isOn being true here
        // comes only from the absent-as-on rule.
        QVERIFY(!home.defaults().contains(key));
        QCOMPARE(item->property("isOn").toBool(), true);

        QVERIFY(click(qml, name));
        // boolValue gives an optional, so comparing with optional(false) tells a written false
        // apart from an absent key.
        QCOMPARE(home.defaults().boolValue(key), std::optional<bool>(false));
        QCOMPARE(item->property("isOn").toBool(), false);
        QVERIFY(click(qml, name));
        QCOMPARE(home.defaults().boolValue(key), std::optional<bool>(true));
        QCOMPARE(item->property("isOn").toBool(), true);

        // Another writer of the key shows at once; the other keys stay unwritten.
        home.defaults().setBool(key, false);
        // Plain QCOMPARE with no waiting: a write from outside the view must reach the box's isOn
        // before setBool returns.
        QCOMPARE(item->property("isOn").toBool(), false);
        // Only the key under test may exist. Each other key of kSwitchKeys is checked, and its
        // name is reported if present.
        for (const char* other : kSwitchKeys) {
            if (key != QLatin1String(other))
                QVERIFY2(!home.defaults().contains(other), other);
        }
    }

    // The menu-bar box is the menu-bar controller's switch: it shows
    // isEnabled (on while showMenuBar is absent), assigns it (which writes the
    // default), and follows another writer of the default.
    void menuBarBoxIsTheControllersSwitch()
    {
        // The controller works on the fixture's defaults. Its tray probe always answers false, and
        // it is attached to no window.
        FixtureHome home;
        MenuBarController controller(home.defaults(), nullptr);
        controller.setTrayProbe([] { return false; });
        controller.attach(nullptr);
        MenuBarController::setShared(&controller);
        // The controller is a local, so the guard clears the shared pointer even when a failing
        // QVERIFY returns from the function early.
        auto restore = qScopeGuard([] { MenuBarController::setShared(nullptr); });
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QQuickItem* box = item(qml, "menuBarBox");
        QVERIFY(box);
        QCOMPARE(box->property("isOn").toBool(), true);
        QVERIFY(click(qml, "menuBarBox"));
        QCOMPARE(controller.isEnabled(), false);
        QCOMPARE(home.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
        QCOMPARE(box->property("isOn").toBool(), false);
        home.defaults().setBool(Defaults::showMenuBar, true);
        // Waits until the outside write has passed through the controller and the box shows it
        // again.
        QTRY_COMPARE(box->property("isOn").toBool(), true);
    }

    // "Settings…" and its shortcut open the window by its id.
    void settingsCommandOpensTheWindow()
    {
        // The opener records each requested window id instead of opening anything.
        QStringList opened;
        WindowOpener::set([&](const QString& id) { opened << id; });
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nimport QtQuick\nItem { SettingsWindowButton { objectName: \"command\" } }",
                               {}, QSize(200, 60)));
        QCOMPARE(text(qml, "command"), QStringLiteral("Settings…"));
        QVERIFY(click(qml, "command"));
        QCOMPARE(opened, QStringList{"settings"});
        // The shortcut sent to the harness window must run the same command, so the recorded list
        // grows to two identical ids.
        QTest::keyClick(qml.window(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(opened, (QStringList{"settings", "settings"}));
    }

    // Six keys are written, two of them onboarding keys and the rest unrelated, before the tab is
    // loaded.
    void showOnboardingAgainRemovesOnlyTheOnboardingKeys()
    {
        FixtureHome home;
        Defaults& d = home.defaults();
        d.setBool(Defaults::onboardingComplete, true);
        d.setBool(Defaults::fdaPromptShown, true);
        d.setBool(Defaults::showMenuBar, false);
        d.setBool(Defaults::useTrash, false);
        d.setBool(Defaults::confirmDelete, true);
        d.setData(Defaults::scanHistory, "[]");
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        // Snapshot of the rendered tab before the click, compared pixel for pixel at the end.
        const QImage before = qml.grab();

        QSignalSpy changes(&d, &Defaults::changed);
        QVERIFY(click(qml, "resetOnboardingButton"));
        // Exactly two change signals, in this order, means the reset removes onboardingComplete
        // and then fdaPromptShown and writes no other key.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(0).at(0).toString(), QString(Defaults::onboardingComplete));
        QCOMPARE(changes.at(1).at(0).toString(), QString(Defaults::fdaPromptShown));
        QVERIFY(!d.contains(Defaults::onboardingComplete));
        QVERIFY(!d.contains(Defaults::fdaPromptShown));
        QCOMPARE(d.boolValue(Defaults::showMenuBar), std::optional<bool>(false));
        QCOMPARE(d.boolValue(Defaults::useTrash), std::optional<bool>(false));
        QCOMPARE(d.boolValue(Defaults::confirmDelete), std::optional<bool>(true));
        QCOMPARE(d.data(Defaults::scanHistory), QByteArray("[]"));
        // Nothing on screen changes until the next launch (the pointer moved
        // off the button, whose hover fill would show).
        QTest::mouseMove(qml.window(), QPoint(1, 1));
        // QTRY lets the hover state clear before the two images must match.
        QTRY_COMPARE(qml.grab(), before);
    }

    // Row trace for "refused registration shows off": registered false, so the click asks for
    // true. refuse keeps the fake at false, and the box, which shows what the service reports,
    // stays off. The caption appears only when found is false.
    void launchAtLoginShowsWhatTheServiceReports_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("after");      // the box after one click
        QTest::addColumn<bool>("caption");    // "Unavailable: …" shown
        QTest::addRow("registration takes") << false << false << true << true << false;
        QTest::addRow("refused registration shows off") << false << true << true << false << false;
        QTest::addRow("copy the service cannot find") << false << true << false << false << true;
        QTest::addRow("unregistration takes") << true << false << true << false << false;
        QTest::addRow("refused unregistration shows on") << true << true << true << true << false;
    }
    // Installs the fake and loads the tab, then checks the box and caption before and after one
    // click. A second harness is loaded at the end.
    void launchAtLoginShowsWhatTheServiceReports()
    {
        QFETCH(bool, registered);
        QFETCH(bool, refuse);
        QFETCH(bool, found);
        QFETCH(bool, after);
        QFETCH(bool, caption);
        FixtureHome home;
        FakeLogin fake;
        fake.registered = registered;
        fake.refuse = refuse;
        fake.found = found;
        AppInfo::setLoginService(fake.service());
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QQuickItem* box = item(qml, "launchAtLoginBox");
        QVERIFY(box);
        // Before any click the box mirrors the service's current answer, not a stored default.
        QCOMPARE(box->property("isOn").toBool(), registered);
        QCOMPARE(shown(qml, "loginItemCaption"), caption);

        QVERIFY(click(qml, "launchAtLoginBox"));
        // One click makes exactly one call, asking for the opposite of the starting state.
        QCOMPARE(fake.calls, QList<bool>{!registered});
        QCOMPARE(box->property("isOn").toBool(), after);
        QCOMPARE(shown(qml, "loginItemCaption"), caption);
        // The caption's text is checked whether or not it is shown. Only the visibility comes from
        // the service's found answer.
        QCOMPARE(text(qml, "loginItemCaption"),
                 QStringLiteral("Unavailable: your account cannot write the autostart folder ~/.config/autostart."));
        if (caption)
            qml.savePng("settings-general-login-unavailable");

        // Changed behind the view's back: the next showing reads it again.
        fake.registered = !after;
        QmlHarness again;
        QVERIFY(again.loadSource(sectionSource(), {}, kTabSize));
        QCOMPARE(again.find("launchAtLoginBox")->property("isOn").toBool(), !after);
    }

    // The platform layer itself: an autostart entry in the fixture home.
    void launchAtLoginThroughTheAutostartEntry()
    {
        // No fake is installed (cleanup cleared it), so the platform layer writes and removes an
        // autostart entry inside the fixture home.
        FixtureHome home;
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QVERIFY(!shown(qml, "loginItemCaption"));
        QVERIFY(click(qml, "launchAtLoginBox"));
        QVERIFY(QFile::exists(LoginItem::entryPath()));
        QCOMPARE(item(qml, "launchAtLoginBox")->property("isOn").toBool(), true);
        QVERIFY(click(qml, "launchAtLoginBox"));
        QVERIFY(!QFile::exists(LoginItem::entryPath()));
        QCOMPARE(item(qml, "launchAtLoginBox")->property("isOn").toBool(), false);
    }

    void launchAtLoginWhereNoEntryCanBeMade()
    {
        FixtureHome home;
        // A plain file sits at the autostart folder's path, so no entry can be written there. The
        // caption shows before any click, and a click leaves the box off.
        home.writeText(".config/autostart", "a file where the folder belongs");
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QVERIFY(shown(qml, "loginItemCaption"));
        // The Linux reason, not the macOS one.
        QCOMPARE(text(qml, "loginItemCaption"),
                 QStringLiteral("Unavailable: your account cannot write the autostart folder ~/.config/autostart."));
        QVERIFY(click(qml, "launchAtLoginBox"));
        QCOMPARE(item(qml, "launchAtLoginBox")->property("isOn").toBool(), false);
        QVERIFY(shown(qml, "loginItemCaption"));
    }

    // A store that cannot keep its file says why in one line at the top of
    // the tab; a store that keeps it shows no line.
    void settingsNotKeptLine_data()
    {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::addRow("kept") << false;
        QTest::addRow("a folder where the file belongs") << true;
    }
    // When folderInTheWay is set, a directory is created where the config file belongs, and a
    // Defaults over that path becomes the shared store.
    void settingsNotKeptLine()
    {
        QFETCH(bool, folderInTheWay);
        FixtureHome home;
        // Declared before the harness, so the harness and its views are destroyed before the store
        // they read.
        std::unique_ptr<Defaults> blocked;
        if (folderInTheWay) {
            blocked = std::make_unique<Defaults>(home.makeDir(".config/Morvane/Morvane.conf"));
            Defaults::setShared(blocked.get());
        }
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        QQuickItem* line = qml.find("settingsNotKept");
        QVERIFY(line);
        // The line is visible only when the store cannot keep its file.
        QCOMPARE(line->isVisible(), folderInTheWay);
        if (folderInTheWay)
            QCOMPARE(line->property("text").toString(),
                     "Settings are not saved: " + home.home() + "/.config/Morvane/Morvane.conf is not a regular file.");
    }

    // Every text of the General tab, in the words of each system: the
    // developer caches' examples, where the tray item shows and the access
    // row differ.
    void generalTabTexts_data()
    {
        // Places::Table selects the platform word table. Each row carries the strings that differ
        // between the two systems.
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QString>("developerJunk");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<QString>("access");
        // What the tools besides Smart Scan delete for good, whatever the settings.
        QTest::addColumn<QString>("forGood");
        // What each tool does in the personal folders.
        QTest::addColumn<QString>("personal");
        // Why launch at login cannot be switched on.
        QTest::addColumn<QString>("login");
        QTest::addRow("macOS") << Places::Table::macOS << "Include developer caches (Xcode, npm, Docker)"
                               << "Show in the menu bar" << "Full Disk Access" << "what Privacy clears"
                               << "Your personal folders are never cleaned as junk: only files you pick there in "
                                  "Duplicates or Large Files move to the Trash."
                               << "Unavailable until Morvane is signed and in /Applications.";
        // The Uninstaller moves an AppImage it finds in Downloads too.
        QTest::addRow("Linux") << Places::Table::Linux
                               << "Include developer caches (pip, npm, yarn, Go build, Cargo, Gradle)"
                               << "Show in the system tray" << "Folders"
                               << "what Privacy clears and the Flatpak apps you uninstall"
                               << "Smart Scan, System Data and Privacy never touch your personal folders (Documents, "
                                  "Downloads and the like); Duplicates and Large Files move only the files you pick "
                                  "there to the Trash, and the Uninstaller moves an AppImage you uninstall to the "
                                  "Trash wherever it lies, Downloads included."
                               << "Unavailable: your account cannot write the autostart folder ~/.config/autostart.";
    }
    // Loads the tab under the row's word table, then compares one property per listed item with
    // its expected text.
    void generalTabTexts()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, developerJunk);
        QFETCH(QString, tray);
        QFETCH(QString, access);
        QFETCH(QString, forGood);
        QFETCH(QString, personal);
        QFETCH(QString, login);
        FixtureHome home(table);
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        // Entries are objectName, property and expected text. Rows are read through label, boxes
        // and links through title, and notes and captions through text.
        const struct {
            const char* item;
            const char* property;
            QString text;
        } texts[] = {
            {"startupRow", "label", "Startup"},
            {"launchAtLoginBox", "title", "Launch at login"},
            {"loginItemCaption", "text", login},
            {"menuBarBox", "title", tray},
            {"deletingRow", "label", "Deleting"},
            {"useTrashBox", "title", "Move to Trash instead of deleting"},
            {"confirmDeleteBox", "title", "Ask before deleting for good or removing Review items"},
            // True of every tool: moving to the Trash is Smart Scan's setting,
            // asking first holds for whatever goes for good, what each tool
            // does in the personal folders, and what goes for good.
            {"deletingNote", "text",
             "Moving to the Trash is for Smart Scan's clean: the other tools move files to the Trash, except "
                 + forGood + ", which go for good. Asking first holds for everything that goes for good, emptying "
                             "the Trash too. System folders and other user accounts are always refused. "
                 + personal},
            {"accessRow", "label", access},
            {"openSettingsLink", "title", "Open System Settings"},
            {"reopenLink", "title", "Reopen Morvane"},
            {"scanningRow", "label", "Scanning"},
            {"backgroundScanBox", "title", "Measure every tool when Morvane opens"},
            {"developerJunkBox", "title", developerJunk},
            {"scanningNote", "text",
             QString::fromUtf8("Turn this off if you do not write software — those categories will stop appearing.")},
            {"aboutRow", "label", "About"},
            {"privacyLink", "title", "Privacy"},
            {"termsLink", "title", "Terms"},
            {"supportLink", "title", "Support"},
            {"resetOnboardingButton", "title", "Show onboarding again"},
        };
        // QVERIFY2 names the item whose objectName was not found.
        for (const auto& t : texts) {
            QQuickItem* target = item(qml, t.item);
            QVERIFY2(target, t.item);
            QCOMPARE(target->property(t.property).toString(), t.text);
        }
    }

    // Linux has no page where Full Disk Access is granted: the row tells
    // which folders Morvane reads, with neither "Open System Settings" nor
    // "Reopen Morvane".
    void fullDiskAccessOnLinux()
    {
        // Under the Linux table the access row shows the folders read, in the success colour, and
        // both links are hidden. The PermissionsManager is passed in as the section's
        // "permissions" property.
        FixtureHome home(Places::Table::Linux);
        PermissionsManager permissions(nullptr);
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {{"permissions", QVariant::fromValue(&permissions)}}, kTabSize));
        QCOMPARE(text(qml, "accessStatus"), QStringLiteral("every folder your account can read"));
        QCOMPARE(color(qml, "accessStatus"), hex(Palette::success()));
        QVERIFY(!shown(qml, "openSettingsLink"));
        QVERIFY(!shown(qml, "reopenLink"));
        qml.savePng("settings-general-linux");
    }

    // InjectedAccess decides what the access probe answers. The 10 ms poll interval lets polling
    // show up within a QTRY. The launcher and quitter only record calls, so "Reopen" neither
    // starts a process nor quits the test.
    void fullDiskAccessFollowsTheSharedState()
    {
        FixtureHome home(Places::Table::macOS);
        InjectedAccess access(home, false);
        OpenedAddresses opened;
        PermissionsManager permissions(nullptr);
        permissions.setPollInterval(10ms);
        QStringList launched;
        int quits = 0;
        permissions.setLauncher([&](const QString& program, const QStringList&) {
            launched << program;
            return true;
        });
        permissions.setQuitter([&] { ++quits; });

        // The stored value says granted; showing the tab probes again.
        access.set(true);
        // Stores "granted" while the probe agrees, then turns the probe off. The tab must then
        // show "Not granted", which proves that loading the tab probes again instead of trusting
        // the stored value.
        permissions.updateAccess();
        access.set(false);
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {{"permissions", QVariant::fromValue(&permissions)}}, kTabSize));
        QCOMPARE(text(qml, "accessStatus"), QStringLiteral("Not granted"));
        QCOMPARE(color(qml, "accessStatus"), hex(Palette::warning()));
        QVERIFY(shown(qml, "reopenLink"));
        QVERIFY(shown(qml, "openSettingsLink"));
        qml.savePng("settings-general-access-missing");

        // Clicking the settings link opens the permissions page through the opened-address
        // recorder and starts polling.
        QVERIFY(click(qml, "openSettingsLink"));
        QCOMPARE(opened.list, QStringList{PermissionsManager::settingsUrl().toString()});
        QVERIFY(permissions.isPolling());

        // Switched on in the system's settings: the polling finds it.
        access.set(true);
        // Only polling can see the new probe answer, so this waits for the 10 ms timer.
        QTRY_COMPARE(text(qml, "accessStatus"), QStringLiteral("Granted"));
        QCOMPARE(color(qml, "accessStatus"), hex(Palette::success()));
        QVERIFY(!shown(qml, "reopenLink"));
        // Once access is granted the reopen link hides, while the settings link stays.
        QVERIFY(shown(qml, "openSettingsLink"));

        // Any other writer of the shared state shows too.
        permissions.setHasFullDiskAccess(false);
        QCOMPARE(text(qml, "accessStatus"), QStringLiteral("Not granted"));
        QVERIFY(click(qml, "reopenLink"));
        // Reopen launches the running executable's own path and then asks to quit exactly once.
        QCOMPARE(launched, QStringList{QCoreApplication::applicationFilePath()});
        QCOMPARE(quits, 1);
    }

    void aboutRow()
    {
        FixtureHome home;
        // The injected info list replaces the application's own. cleanup resets it with nullopt.
        AppInfo::setInfoList(QVariantMap{{"version", "2.1.0"}, {"buildNumber", "57"}});
        OpenedAddresses opened;
        QmlHarness qml;
        QVERIFY(qml.loadSource(sectionSource(), {}, kTabSize));
        // The version line joins the app name, version and build number in parentheses.
        QCOMPARE(text(qml, "versionLine"), QStringLiteral("Morvane 2.1.0 (57)"));
        QCOMPARE(text(qml, "systemLine"), GeneralSettingsModel::systemLine());
        QVERIFY(!GeneralSettingsModel::systemLine().isEmpty());

        // The three links are clicked in order, and the recorder must hold their addresses in that
        // same order.
        QVERIFY(click(qml, "privacyLink"));
        QVERIFY(click(qml, "termsLink"));
        QVERIFY(click(qml, "supportLink"));
        QCOMPARE(opened.list, (QStringList{"https://morvane.app/privacy", "https://morvane.app/terms",
                                           "mailto:support@morvane.app"}));
    }

    // Labels line up in a right-aligned column on the first line of their
    // row's content; notes wrap within 320 px.
    void rowLayout()
    {
        // Walks the five rows top to bottom and checks the shared column layout and row spacing.
        // It then checks that both notes wrap.
        FixtureHome home;
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(sectionSource(), {}, kTabSize);
        QVERIFY(root);
        const char* rows[] = {"startupRow", "deletingRow", "accessRow", "scanningRow", "aboutRow"};
        const char* firsts[] = {"launchAtLoginBox", "useTrashBox", "accessStatus", "backgroundScanBox", "versionLine"};
        // -1 marks that no row has been seen yet, so the spacing check starts at the second row.
        qreal previousBottom = -1;
        for (int i = 0; i < 5; ++i) {
            QQuickItem* row = item(qml, rows[i]);
            QQuickItem* label = child(row, "label");
            QQuickItem* first = child(row, firsts[i]);
            QVERIFY2(row && label && first, rows[i]);
            const QRectF labelBox = label->mapRectToScene(QRectF(QPointF(0, 0), label->size()));
            QCOMPARE(labelBox.left(), 0.0);
            QCOMPARE(labelBox.width(), 150.0);
            QCOMPARE(label->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
            const qreal labelBaseline = label->mapToScene(QPointF(0, label->baselineOffset())).y();
            const qreal firstBaseline = first->mapToScene(QPointF(0, first->baselineOffset())).y();
            // A 0.51 px tolerance lets the label and first control sit on baselines that differ
            // only by half-pixel rounding.
            QVERIFY2(qAbs(labelBaseline - firstBaseline) < 0.51,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(rows[i]).arg(labelBaseline).arg(firstBaseline)));
            QVERIFY(first->mapToScene(QPointF(0, 0)).x() >= 166 - 0.5);
            const qreal top = row->mapToScene(QPointF(0, 0)).y();
            // Each row's top must lie exactly 22 px below the previous row's bottom.
            if (previousBottom >= 0)
                QCOMPARE(top - previousBottom, 22.0);
            previousBottom = top + row->height();
        }
        for (const char* note : {"deletingNote", "scanningNote"}) {
            QQuickItem* n = item(qml, note);
            QVERIFY(n);
            // At most 320 px wide and at least two lines: the note wraps inside its width.
            QVERIFY2(n->width() <= 320 && n->property("lineCount").toInt() >= 2, note);
        }
    }

    // The window: 600 wide and as tall as its tab (at least 420), not
    // resizable, dark, found by its id, and fresh content
    // (General) each time it is shown. Last of the tests that load the
    // Updates tab: the shared update manager keeps its store to the end.
    void window()
    {
        // The fixture home lives in a member, so it survives until the test object is destroyed.
        // Automatic update checks are turned off in its store before the Updates tab can read it.
        m_sharedHome = std::make_unique<FixtureHome>();
        m_sharedHome->defaults().setBool(Updater::automaticChecksKey, false);
        // Access is injected as granted and the shared PermissionsManager probes again, so the
        // status must read PlatformWords::accessGranted().
        InjectedAccess access(*m_sharedHome, true);
        PermissionsManager::shared().updateAccess();
        AppInfo::setInfoList(QVariantMap{{"version", "2.1.0"}, {"buildNumber", "57"}});

        // The window fits its content once shown: size limits the offscreen
        // platform only notes.
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support propagateSizeHints")));
        // Loads the real window component from resources with its own engine instead of the
        // harness, created already visible.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/settings/SettingsWindow.qml")));
        std::unique_ptr<QObject> created(component.createWithInitialProperties({{"visible", true}}));
        QVERIFY2(created, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(created.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->objectName(), QStringLiteral("settings"));
        QCOMPARE(window->property("windowId").toString(), QStringLiteral("settings"));
        QCOMPARE(window->title(), QStringLiteral("Settings"));
        QCOMPARE(hex(window->color()), hex(Palette::background()));

        // find searches below the window's content item, save writes a grab of the whole window to
        // the artifacts folder, and clickOn clicks the centre of an item in scene coordinates.
        auto find = [&](const char* name) { return descendant(window->contentItem(), name); };
        auto save = [&](const char* name) {
            const QString dir = MorvaneTest::artifactsDir();
            QDir().mkpath(dir);
            QVERIFY(window->grabWindow().save(dir + "/" + name + ".png"));
        };
        auto clickOn = [&](QQuickItem* target) {
            QVERIFY(target);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        };
        QQuickItem* view = find("settingsView");
        QVERIFY(view);
        // The window grows to the whole General tab: nothing is cut or scrolled.
        QTRY_COMPARE(window->height(), qMax(420, int(std::ceil(view->implicitHeight()))));
        QVERIFY(window->height() > 420);
        QCOMPARE(window->width(), 600);
        // Minimum and maximum both equal the current size, so the window cannot be resized.
        QCOMPARE(window->minimumSize(), window->size());
        QCOMPARE(window->maximumSize(), window->size());
        QCOMPARE(view->size(), QSizeF(window->size()));
        QCOMPARE(view->property("tab").toInt(), int(SettingsModel::Tab::General));
        QVERIFY(find("startupRow"));
        QCOMPARE(find("accessStatus")->property("text").toString(), PlatformWords::accessGranted());
        QQuickItem* content = find("tabContent");
        // The content fits its viewport and the scroll bar is hidden: nothing is cut or needs
        // scrolling.
        QVERIFY(content->property("contentHeight").toReal() <= content->height());
        QVERIFY(!find("scrollBar")->isVisible());
        save("settings-general");

        // Opened, the General tab's button has the focus, its ring drawn.
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        // Once the window is active, focus starts on the General tab button.
        QTRY_COMPARE(window->activeFocusItem(), find("tabGeneral"));
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        save("settings-opened-focus");

        // Tab alone reaches every control of the tab and draws its ring.
        const KeyboardWalk general = KeyboardWalk::run(window);
        QVERIFY2(general.ok() && general.reachedName("tabUpdates"), qPrintable(general.report()));

        clickOn(find("tabUpdates"));
        QCOMPARE(view->property("tab").toInt(), int(SettingsModel::Tab::Updates));
        QQuickItem* updates = find("autoCheckRow");
        QVERIFY(updates);
        QVERIFY(!find("startupRow"));
        // The loaded Updates tab gets the process-wide update manager, not one of its own.
        QCOMPARE(find("tabLoader")->property("item").value<QQuickItem*>()->property("updateManager").value<UpdateManager*>(),
                 &UpdateManager::shared());
        save("settings-updates");
        const KeyboardWalk updatesWalk = KeyboardWalk::run(window);
        QVERIFY2(updatesWalk.ok() && updatesWalk.reachedName("tabGeneral"), qPrintable(updatesWalk.report()));

        // Closed and opened again: General, built afresh.
        window->hide();
        // Hiding unloads the view, so find returns null. Showing again builds it afresh, on
        // General, with focus back on its button.
        QTRY_VERIFY(!find("settingsView"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(find("settingsView")->property("tab").toInt(), int(SettingsModel::Tab::General));
        QVERIFY(find("startupRow"));
        window->requestActivate();
        QTRY_COMPARE(window->activeFocusItem(), find("tabGeneral"));
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
    }

private:
    // Owns the fixture home created by window(). It is released only when the test object is
    // destroyed, after all slots.
    std::unique_ptr<FixtureHome> m_sharedHome;
};

MORVANE_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
