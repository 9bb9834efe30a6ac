#include "TestMain.h"
#include "TestPaths.h"

#include "StateRig.h"

#include "core/TrashMonitor.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuBarPopover.h"
#include "menubar/StatusItem.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#ifdef MORVANE_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

using namespace std::chrono_literals;

// The tray item in a real system tray: a virtual X server (Xvfb) and a tray
// host (trayer). The X server must exist before the application object, so
// the test starts the server and runs its own executable again, as a child on
// that display, for the part that needs the tray. Skipped where Xvfb or
// trayer is not installed.

namespace {

const char* const childFlag = "MORVANE_TRAY_CHILD";
const char* const trayerVariable = "MORVANE_TRAYER";

// A process that is stopped (and waited for) when it goes out of scope.
struct Running {
    QProcess process;
    ~Running() { stop(); }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

#ifdef MORVANE_HAVE_XCB
// The widget Qt puts into an XEmbed tray for a tray icon.
QWidget* trayIconWidget()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (widget->inherits("QSystemTrayIconSys"))
            return widget;
    }
    return nullptr;
}

// A left click through the X server on the middle of `widget`'s window.
void clickThroughTheServer(QWidget* widget)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t window = xcb_window_t(widget->winId());
    const QPoint local(widget->width() / 2, widget->height() / 2);
    const QPoint global = widget->mapToGlobal(local);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Clicks a second apart: with equal times a second click would be a
    // double click.
    static uint32_t time = 1'000'000;
    time += 1000;
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.time = time + (type == XCB_BUTTON_RELEASE ? 50 : 0);
        event.root = root;
        event.event = window;
        event.child = XCB_NONE;
        event.root_x = int16_t(global.x());
        event.root_y = int16_t(global.y());
        event.event_x = int16_t(local.x());
        event.event_y = int16_t(local.y());
        event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : uint16_t(0);
        event.same_screen = 1;
        const uint32_t mask = type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_send_event(connection, false, window, mask, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}
#endif

} // namespace

// The part that runs on the virtual display, with the xcb platform.
class TrayChild : public QObject {
    Q_OBJECT
private slots:
    void itemComesWithTheTrayFollowsACleanAndOpensThePopover()
    {
        StateRig rig;
        TrashMonitor trash(nullptr);
        MenuBarController controller(rig.fx.defaults(), nullptr);
        controller.setTrashMonitor(&trash);
        controller.setTrayPollInterval(50ms);
        controller.setReopenGuard(0ms);

        // No tray yet: no item, until one appears.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        controller.attach(rig.state.get());
        QVERIFY(!controller.hasStatusItem());

        Running trayer;
        trayer.process.setProgram(qEnvironmentVariable(trayerVariable));
        trayer.process.setArguments({"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                                     "--SetDockType", "true", "--transparent", "true", "--alpha", "0", "--tint", "0x2c2c30"});
        trayer.process.setProcessChannelMode(QProcess::ForwardedChannels);
        trayer.process.start();
        QVERIFY(trayer.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(controller.hasStatusItem(), 15000);
        StatusItem* item = controller.statusItem();
        QTRY_VERIFY_WITH_TIMEOUT(!item->geometry().isEmpty(), 15000);
        QCOMPARE(item->toolTip(), QStringLiteral("Morvane"));

        // The tooltip follows a clean, and a new scan clears it.
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {1'000'000, 300'000}),
                           fakeCategory(CategoryType::systemLogs, {700'000})};
        rig.script->scans = {plan};
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
        rig.state->requestClean();
        QTRY_COMPARE(item->toolTip(), QStringLiteral("Morvane 2 MB"));

#ifdef MORVANE_HAVE_XCB
        // A click on the icon opens the popover next to it; another closes it.
        QWidget* icon = trayIconWidget();
        QVERIFY(icon);
        clickThroughTheServer(icon);
        QTRY_VERIFY_WITH_TIMEOUT(controller.isPopoverShown(), 5000);
        MenuBarPopover* popover = controller.popover();
        QTRY_VERIFY(popover->isExposed());
        const QRect anchor = item->geometry();
        const QRect area = popover->screen()->availableGeometry();
        QTRY_COMPARE(popover->position(), MenuBarPopover::place(anchor, popover->size(), area));
        QVERIFY(popover->geometry().top() > anchor.bottom());
        QTest::qWait(200); // let the server draw the tray and the window before the picture
        const QString dir = MorvaneTest::artifactsDir();
        QDir().mkpath(dir);
        QVERIFY(popover->screen()->grabWindow(0).save(dir + QStringLiteral("/menubar-real-tray.png")));

        clickThroughTheServer(icon);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isPopoverShown(), 5000);
        clickThroughTheServer(icon);
        QTRY_VERIFY_WITH_TIMEOUT(controller.isPopoverShown(), 5000);
#endif

        // The tray goes away: so does the item (and its popover).
        trayer.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.hasStatusItem(), 15000);
        QVERIFY(!controller.isPopoverShown());
    }
};

// The part that runs offscreen: starts the X server and the child.
class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void realTray()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (xvfb.isEmpty() || trayer.isEmpty())
            QSKIP("Xvfb or trayer is not installed (scripts/setup.sh installs both)");

        // -displayfd: the server takes a free display number and writes it
        // once it accepts connections.
        Running server;
        server.process.setProgram(xvfb);
        server.process.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        server.process.setReadChannel(QProcess::StandardOutput);
        server.process.start();
        QVERIFY(server.process.waitForStarted());
        QByteArray number;
        const QDeadlineTimer deadline(15s);
        while (!number.contains('\n') && !deadline.hasExpired()) {
            server.process.waitForReadyRead(100);
            number += server.process.readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "the X server did not start");

        Running child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        env.insert(QString::fromLatin1(trayerVariable), trayer);
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // No session bus: the tray is the X server's, not a D-Bus one.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        child.process.setProcessEnvironment(env);
        child.process.setProcessChannelMode(QProcess::MergedChannels);
        child.process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.process.waitForStarted());
        const bool finished = child.process.waitForFinished(120'000);
        const QByteArray output = child.process.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
                 output.constData());
        qInfo().noquote() << output;
    }
};

int main(int argc, char** argv)
{
    MorvaneTest::prepareEnvironment();
    if (qEnvironmentVariableIsSet(childFlag)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        MorvaneTest::prepareApplication();
        TrayChild child;
        return MorvaneTest::run(&child, argc, argv);
    }
    QApplication app(argc, argv);
    MorvaneTest::prepareApplication();
    TrayTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return MorvaneTest::run(&test, argc, argv);
}

#include "tst_tray.moc"
