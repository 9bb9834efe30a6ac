#include "TestMain.h"

#include "FakeStatusItem.h"
#include "StateRig.h"

#include "core/TrashMonitor.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuBarPopover.h"
#include "platform/Texts.h"
#include "ui/shell/WindowOpener.h"

#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// A controller over a rig's defaults, a fake tray and the rig's own Trash
// monitor, with short waits.
struct ControllerRig {
    StateRig state;
    TrashMonitor trash{nullptr};
    FakeTray tray;
    std::unique_ptr<MenuBarController> controller;
    std::unique_ptr<QSignalSpy> writes; // every write of showMenuBar

    ControllerRig() { make(); }

    void make()
    {
        controller = std::make_unique<MenuBarController>(state.fx.defaults(), nullptr);
        tray.install(*controller);
        controller->setTrashMonitor(&trash);
        controller->setTrayPollInterval(10ms);
        writes = std::make_unique<QSignalSpy>(&state.fx.defaults(), &Defaults::changed);
    }

    int showMenuBarWrites() const
    {
        int n = 0;
        for (const QList<QVariant>& args : *writes)
            n += args.at(0).toString() == QLatin1String(Defaults::showMenuBar);
        return n;
    }

    // Runs what was queued (the observation of the default among it).
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

AppState::ScanState state(AppState::ScanStateKind kind, qint64 freed = 0)
{
    AppState::ScanState s;
    s.kind = kind;
    s.freed = freed;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(AppState::ScanState)

// The tray item's controller: isEnabled and the showMenuBar default in step,
// the item following the tray, its title, and the popover's opening.
class ControllerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowOpener::set({}); }

    void enabledStartsFromTheDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("absent") << QVariant() << true;
        QTest::addRow("true") << QVariant(true) << true;
        QTest::addRow("false") << QVariant(false) << false;
        QTest::addRow("the text false, as the store keeps it") << QVariant(QStringLiteral("false")) << false;
        QTest::addRow("another text") << QVariant(QStringLiteral("no")) << true;
        QTest::addRow("a number") << QVariant(0) << true;
    }

    void enabledStartsFromTheDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        FixtureHome fx;
        if (stored.isValid())
            fx.defaults().setValue(Defaults::showMenuBar, stored);
        QCOMPARE(MenuBarController::readShowMenuBarDefault(fx.defaults()), enabled);

        QSignalSpy writes(&fx.defaults(), &Defaults::changed);
        FakeTray tray;
        MenuBarController controller(fx.defaults(), nullptr);
        tray.install(controller);
        QCOMPARE(controller.isEnabled(), enabled);
        // Construction writes nothing and puts nothing in the tray.
        QCOMPARE(tray.made, 0);
        QCOMPARE(writes.count(), 0);

        // Attaching shows the item exactly when enabled.
        StateRig rig;
        controller.attach(rig.state.get());
        QCOMPARE(controller.hasStatusItem(), enabled);
        QCOMPARE(tray.made, enabled ? 1 : 0);
        ControllerRig::settle();
        QCOMPARE(writes.count(), 0);
        if (enabled) {
            QVERIFY(tray.last->shown);
            QVERIFY(!tray.last->icon.isNull());
            QCOMPARE(tray.last->tip, QStringLiteral("Morvane"));
        }
    }

    // The settings check box assigns isEnabled: one write, the item goes
    // (closing the popover) and comes back with a new popover.
    void settingsRoad()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        c.attach(rig.state.state.get());
        QVERIFY(c.hasStatusItem());
        c.togglePopover();
        QVERIFY(c.isPopoverShown());
        QPointer<MenuBarPopover> firstPopover = c.popover();
        QSignalSpy enabledChanged(&c, &MenuBarController::isEnabledChanged);

        c.setEnabled(false);
        QCOMPARE(enabledChanged.count(), 1);
        QCOMPARE(rig.showMenuBarWrites(), 1);
        QCOMPARE(rig.state.fx.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
        QVERIFY(!c.hasStatusItem());
        QVERIFY(!c.isPopoverShown());
        QVERIFY(!firstPopover); // closed and dropped
        ControllerRig::settle();
        QCOMPARE(rig.showMenuBarWrites(), 1); // the observation found the values equal
        QVERIFY(!c.isEnabled());

        c.setEnabled(true);
        QCOMPARE(rig.showMenuBarWrites(), 2);
        QCOMPARE(rig.state.fx.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(true));
        QVERIFY(c.hasStatusItem());
        QCOMPARE(rig.tray.made, 2);
        QVERIFY(!c.popover());
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());
        ControllerRig::settle();
        QCOMPARE(rig.showMenuBarWrites(), 2);
        QCOMPARE(enabledChanged.count(), 2);
    }

    void assigningTheCurrentValueWritesNothing_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addRow("on") << true;
        QTest::addRow("off") << false;
    }

    void assigningTheCurrentValueWritesNothing()
    {
        QFETCH(bool, value);
        ControllerRig rig;
        rig.state.fx.defaults().setBool(Defaults::showMenuBar, value);
        rig.make();
        MenuBarController& c = *rig.controller;
        c.attach(rig.state.state.get());
        QPointer<StatusItem> item = c.statusItem();
        QSignalSpy enabledChanged(&c, &MenuBarController::isEnabledChanged);
        c.setEnabled(value);
        ControllerRig::settle();
        QCOMPARE(rig.showMenuBarWrites(), 0);
        QCOMPARE(enabledChanged.count(), 0);
        QCOMPARE(c.statusItem(), item.get()); // the item is not touched
        QCOMPARE(rig.tray.made, value ? 1 : 0);
    }

    // The onboarding switch writes the default directly: the controller
    // follows on a later pass, writes the same value back once, and stops.
    void defaultRoad()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        Defaults& defaults = rig.state.fx.defaults();
        c.attach(rig.state.state.get());
        c.togglePopover();
        QVERIFY(c.isPopoverShown());

        defaults.setBool(Defaults::showMenuBar, false);
        QVERIFY(c.isEnabled()); // not yet: the observation runs later
        QTRY_VERIFY(!c.isEnabled());
        QVERIFY(!c.hasStatusItem());
        QVERIFY(!c.isPopoverShown());
        ControllerRig::settle();
        QCOMPARE(rig.showMenuBarWrites(), 2);
        QCOMPARE(defaults.boolValue(Defaults::showMenuBar), std::optional<bool>(false));

        defaults.setBool(Defaults::showMenuBar, true);
        QTRY_VERIFY(c.isEnabled());
        QVERIFY(c.hasStatusItem());
        ControllerRig::settle();
        QCOMPARE(rig.showMenuBarWrites(), 4);

        // A value that is not a Boolean reads as true: nothing changes; a
        // removed key too.
        defaults.setValue(Defaults::showMenuBar, QStringLiteral("maybe"));
        defaults.remove(Defaults::showMenuBar);
        ControllerRig::settle();
        QVERIFY(c.isEnabled());
        QCOMPARE(rig.showMenuBarWrites(), 6);
        QCOMPARE(rig.tray.made, 2);

        // Writes of other keys are not looked at.
        QSignalSpy enabledChanged(&c, &MenuBarController::isEnabledChanged);
        defaults.setBool(Defaults::useTrash, false);
        ControllerRig::settle();
        QCOMPARE(enabledChanged.count(), 0);
    }

    // Before attach the default is not followed (the launch attaches first).
    void theDefaultIsFollowedFromAttachOn()
    {
        ControllerRig rig;
        rig.state.fx.defaults().setBool(Defaults::showMenuBar, false);
        ControllerRig::settle();
        QVERIFY(rig.controller->isEnabled());
        QCOMPARE(rig.tray.made, 0);
    }

    // The item exists only while a tray is there, and comes when one appears.
    void itemFollowsTheTray()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        rig.tray.available = false;
        c.attach(rig.state.state.get());
        QVERIFY(!c.hasStatusItem());
        c.togglePopover(); // no item: nothing
        QVERIFY(!c.popover());

        rig.tray.available = true;
        QTRY_VERIFY(c.hasStatusItem());
        QCOMPARE(rig.tray.made, 1);
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());

        rig.tray.available = false;
        QTRY_VERIFY(!c.hasStatusItem());
        QVERIFY(!c.isPopoverShown());
        QVERIFY(!c.popover());

        // Not wanted: a tray that appears gets no item.
        c.setEnabled(false);
        rig.tray.available = true;
        QTest::qWait(50);
        QVERIFY(!c.hasStatusItem());
        QCOMPARE(rig.tray.made, 1);
        c.setEnabled(true);
        QVERIFY(c.hasStatusItem());
        QCOMPARE(rig.tray.made, 2);
    }

    void titleRule_data()
    {
        QTest::addColumn<AppState::ScanState>("scanState");
        QTest::addColumn<QString>("title");
        QTest::addRow("idle") << state(AppState::Idle) << QString();
        QTest::addRow("scanning") << AppState::ScanState::scanning(0.4, QStringLiteral("Logs")) << QString();
        QTest::addRow("done") << state(AppState::Done) << QString();
        QTest::addRow("cleaning") << state(AppState::Cleaning) << QString();
        QTest::addRow("clean done, nothing freed") << state(AppState::CleanDone, 0) << QString();
        QTest::addRow("clean done, negative") << state(AppState::CleanDone, -5) << QString();
        QTest::addRow("clean done, one byte") << state(AppState::CleanDone, 1) << QStringLiteral(" 1 byte");
        QTest::addRow("clean done, 1.5 GB") << state(AppState::CleanDone, 1'500'000'000)
                                            << QStringLiteral(" 1.5 GB");
        QTest::addRow("other states carry no bytes") << state(AppState::Done, 5000) << QString();
    }

    void titleRule()
    {
        QFETCH(AppState::ScanState, scanState);
        QFETCH(QString, title);
        QCOMPARE(MenuBarController::titleFor(scanState), title);
        QCOMPARE(MenuBarController::toolTipFor(title), QStringLiteral("Morvane") + title);
    }

    // The title follows the state: it appears when a clean ends and goes when
    // a new scan starts.
    void titleFollowsTheState()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        AppState& s = *rig.state.state;
        c.attach(&s);
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {1'000'000, 300'000})};
        rig.state.script->scans = {plan};
        s.startSmartScan();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(rig.tray.last->tip, QStringLiteral("Morvane"));
        QSignalSpy titleChanged(&c, &MenuBarController::titleChanged);
        s.requestClean();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QCOMPARE(c.title(), QStringLiteral(" 1.3 MB"));
        QCOMPARE(rig.tray.last->tip, QStringLiteral("Morvane 1.3 MB"));
        QCOMPARE(titleChanged.count(), 1);

        // An item made later starts with the title.
        c.setEnabled(false);
        c.setEnabled(true);
        QCOMPARE(rig.tray.last->tip, QStringLiteral("Morvane 1.3 MB"));

        s.startSmartScan();
        QCOMPARE(c.title(), QString());
        QCOMPARE(rig.tray.last->tip, QStringLiteral("Morvane"));
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
    }

    void clickingTogglesAFreshPopover()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        c.setReopenGuard(0ms);

        // Without a state the click does nothing.
        c.attach(nullptr);
        QVERIFY(c.hasStatusItem());
        rig.tray.last->click();
        QVERIFY(!c.popover());

        c.attach(rig.state.state.get());
        QCOMPARE(rig.tray.made, 1); // attaching again keeps the item
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());
        MenuBarPopover* popover = c.popover();
        QPointer<QQuickItem> first = popover->content();
        QVERIFY(first);
        QCOMPARE(first->property("appState").value<AppState*>(), rig.state.state.get());
        QCOMPARE(first->property("trash").value<TrashMonitor*>(), &rig.trash);
        QCOMPARE(popover->width(), 260);
        // Next to the item, on its screen.
        const QRect area = popover->screen()->availableGeometry();
        QCOMPARE(popover->position(), MenuBarPopover::place(rig.tray.last->rect, popover->size(), area));

        rig.tray.last->click();
        QVERIFY(!c.isPopoverShown());
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());
        QCOMPARE(c.popover(), popover); // the window is reused
        QVERIFY(popover->content() != first.get());
        QTRY_VERIFY(!first); // the old view is gone
    }

    void losingTheFocusClosesAndTheSameClickDoesNotReopen()
    {
        ControllerRig rig;
        MenuBarController& c = *rig.controller;
        c.setReopenGuard(1h);
        c.attach(rig.state.state.get());
        QWindow other;
        other.resize(50, 50);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        rig.tray.last->click();
        QTRY_VERIFY(c.popover()->isActive());
        other.requestActivate();
        QTRY_VERIFY(!c.isPopoverShown());
        // The click on the item that took the focus away arrives now.
        rig.tray.last->click();
        QVERIFY(!c.isPopoverShown());

        c.setReopenGuard(0ms);
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());
    }

    // A tray that tells no place: the popover goes next to the pointer.
    void withoutTheItemsPlaceThePointerAnchors()
    {
        ControllerRig rig;
        rig.tray.itemRect = QRect();
        MenuBarController& c = *rig.controller;
        c.attach(rig.state.state.get());
        rig.tray.last->click();
        QVERIFY(c.isPopoverShown());
        const QRect area = c.popover()->screen()->availableGeometry();
        QCOMPARE(c.popover()->position(),
                 MenuBarPopover::place(QRect(QCursor::pos(), QSize(1, 1)), c.popover()->size(), area));
    }

    // The application's controller works with the shared store of the moment.
    void sharedControllerUsesTheSharedDefaultsOfTheMoment()
    {
        FixtureHome fx;
        fx.defaults().setBool(Defaults::showMenuBar, false);
        MenuBarController& c = MenuBarController::shared();
        QVERIFY(!c.isEnabled());
        c.setTrayProbe([] { return false; });
        {
            FixtureHome other;
            c.setEnabled(true);
            QCOMPARE(other.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(true));
            QCOMPARE(fx.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
            c.setEnabled(false);
        }
        QVERIFY(!c.hasStatusItem());
    }

    void sharedInstanceIsTheQmlSingleton()
    {
        ControllerRig rig;
        MenuBarController::setShared(rig.controller.get());
        QCOMPARE(&MenuBarController::shared(), rig.controller.get());
        QCOMPARE(MenuBarController::create(nullptr, nullptr), rig.controller.get());
        MenuBarController::setShared(nullptr);
    }
};

MORVANE_TEST_MAIN(ControllerTest)
#include "tst_controller.moc"
