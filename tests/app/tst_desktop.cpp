#include "TestMain.h"

#include "FixtureHome.h"

#include "app/MorvaneApp.h"
#include "app/WindowScenes.h"
#include "ui/shell/WindowOpener.h"
#include "platform/Defaults.h"
#include "platform/DesktopEntry.h"
#include "platform/LoginItem.h"
#include "platform/SingleInstance.h"
#include "ui/components/WindowFit.h"
#include "ui/settings/SettingsModel.h"
#include "updates/UpdateManager.h"
#include "updates/Updater.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The first item named `name` below `item`.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A window with a remembered size, as the main window declares it.
const char* const kFittedWindow = R"(
import Morvane
import QtQuick
import QtQuick.Window
Window {
    id: window
    property alias fit: fit
    width: fit.size.width
    height: fit.size.height
    minimumWidth: fit.minimum.width
    minimumHeight: fit.minimum.height
    maximumWidth: fit.maximum.width
    maximumHeight: fit.maximum.height
    WindowFit {
        id: fit
        window: window
        key: "test"
        preferredSize: Qt.size(700, 500)
        minimumSize: Qt.size(400, 300)
        maximumSize: Qt.size(WindowFit.Unbounded, WindowFit.Unbounded)
    }
}
)";

} // namespace

// The application as a desktop application knows it: the desktop entries, the
// one-instance claim, windows fitted to the screen with their sizes kept, and
// "Check for Updates…" showing the check in the settings window.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No session bus: the one-instance claims use the run folder's socket.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // The settings window fits its content once shown, and comes forward:
        // window requests the offscreen platform only notes.
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support (propagateSizeHints|raise)")));
    }
    void cleanup() { WindowOpener::set({}); }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec");
        // The expected keys as they stand in the file.
        QTest::addRow("plain path") << "/home/ann/.local/bin/morvane" << QByteArray("\"/home/ann/.local/bin/morvane\"");
        QTest::addRow("space") << "/opt/My Apps/morvane" << QByteArray("\"/opt/My Apps/morvane\"");
        QTest::addRow("double quote") << "/opt/a\"b/morvane" << QByteArray("\"/opt/a\\\\\"b/morvane\"");
        QTest::addRow("backtick and dollar") << "/opt/`x`$HOME/morvane"
                                             << QByteArray("\"/opt/\\\\`x\\\\`\\\\$HOME/morvane\"");
        QTest::addRow("backslash") << "/opt/a\\b/morvane" << QByteArray("\"/opt/a\\\\\\\\b/morvane\"");
        QTest::addRow("percent") << "/opt/100%/morvane" << QByteArray("\"/opt/100%%/morvane\"");
        QTest::addRow("tab and newline") << "/opt/a\tb\nc/morvane" << QByteArray("\"/opt/a\\tb\\nc/morvane\"");
        QTest::addRow("non-ASCII") << QString::fromUtf8("/home/zo\u00EB/bin/morvane")
                                   << QByteArray("\"/home/zo\xc3\xab/bin/morvane\"");
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, exec);
        QCOMPARE(DesktopEntry::quoteExec(program), exec);
    }

    // Both entries start the program they are given and name the same icon;
    // the menu entry carries the window class the windows have. The
    // autostart entry the login item writes passes the validator.
    void entries()
    {
        const QByteArray menu = DesktopEntry::menuEntry("/opt/morvane/bin/morvane");
        QVERIFY(menu.startsWith("[Desktop Entry]\n"));
        for (const QByteArray& line :
             {QByteArray("Type=Application"), QByteArray("Name=Morvane"), QByteArray("Exec=\"/opt/morvane/bin/morvane\""),
              QByteArray("Icon=app.morvane.Morvane"), QByteArray("Categories=System;Utility;"),
              QByteArray("StartupWMClass=Morvane"), QByteArray("Terminal=false")})
            QVERIFY2(menu.contains("\n" + line + "\n"), line.constData());
        QCOMPARE(DesktopEntry::windowClass(), QCoreApplication::applicationName());

        FixtureHome fx;
        QVERIFY(LoginItem::setEnabled(true));
        QFile entry(LoginItem::entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray autostart = entry.readAll();
        QVERIFY(autostart.contains("\nExec=" + DesktopEntry::quoteExec(QCoreApplication::applicationFilePath()) + "\n"));
        QVERIFY(autostart.contains("\nIcon=app.morvane.Morvane\n"));

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {LoginItem::entryPath()});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && !said.contains("error:") && !said.contains("warning:"), said.constData());
    }

    void firstSize_data()
    {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("remembered"); // invalid: none
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        const QSize none;
        const QSize desk(1440, 860);
        QTest::addRow("preferred size on a large screen") << QSize(1100, 744) << QSize(920, 664) << none << desk << QSize(1100, 744);
        QTest::addRow("remembered size") << QSize(1100, 744) << QSize(920, 664) << QSize(1300, 800) << desk << QSize(1300, 800);
        QTest::addRow("remembered below the minimum") << QSize(1100, 744) << QSize(920, 664) << QSize(500, 300) << desk << QSize(920, 664);
        QTest::addRow("remembered larger than the screen") << QSize(1100, 744) << QSize(920, 664) << QSize(2000, 1400) << desk << QSize(1440, 860);
        QTest::addRow("empty remembered size ignored") << QSize(1100, 744) << QSize(920, 664) << QSize(0, 0) << desk << QSize(1100, 744);
        QTest::addRow("small screen") << QSize(1100, 744) << QSize(920, 664) << none << QSize(1024, 660) << QSize(1024, 660);
        QTest::addRow("screen smaller than the minimum") << QSize(1100, 744) << QSize(920, 664) << none << QSize(682, 426) << QSize(682, 426);
    }
    void firstSize()
    {
        QFETCH(QSize, preferred);
        QFETCH(QSize, minimum);
        QFETCH(QSize, remembered);
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        const std::optional<QSize> kept = remembered.isValid() ? std::optional(remembered) : std::nullopt;
        QCOMPARE(WindowFit::firstSize(preferred, minimum, QSize(WindowFit::unbounded, WindowFit::unbounded), kept, room), size);
        // Neither limit reaches past the room.
        QCOMPARE(WindowFit::limit(minimum, room), minimum.boundedTo(room));
    }

    void roomAndPosition()
    {
        QCOMPARE(WindowFit::room(QSize(1024, 700), QMargins(1, 22, 1, 1)), QSize(1022, 677));
        // Before the window manager framed the window: room for a title bar
        // and borders.
        QCOMPARE(WindowFit::room(QSize(1024, 700), std::nullopt), QSize(1016, 656));
        // The frame's corner, centred with the frame on a screen with a panel above.
        QCOMPARE(WindowFit::centred(QRect(0, 30, 1024, 670), QMargins(1, 22, 1, 1), QSize(1000, 600)), QPoint(11, 53));
        // As large as the room: at the room's corner.
        QCOMPARE(WindowFit::centred(QRect(0, 0, 1024, 700), std::nullopt, QSize(1016, 656)), QPoint(0, 0));
    }

    // A window opens at its preferred size; the size the user gives it is
    // kept, and the next window opens at it. A maximised window's size is
    // not kept.
    void sizeIsRememberedBetweenLaunches()
    {
        FixtureHome fx;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto open = [&]() {
            QQmlComponent component(&engine);
            component.setData(kFittedWindow, QUrl());
            std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
            if (!window)
                qWarning().noquote() << component.errorString();
            return window;
        };
        const QString key = WindowFit::defaultsKey(QStringLiteral("test"));
        {
            std::unique_ptr<QQuickWindow> window = open();
            QVERIFY(window);
            window->property("fit").value<WindowFit*>()->setStoreDelay(0);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QCOMPARE(window->size(), QSize(700, 500));
            QCOMPARE(window->minimumSize(), QSize(400, 300));
            window->resize(820, 610);
            QTRY_COMPARE(fx.defaults().value(key).toSize(), QSize(820, 610));
            window->showMaximized();
            QTRY_VERIFY(window->visibility() == QWindow::Maximized);
            QTest::qWait(50);
            QCOMPARE(fx.defaults().value(key).toSize(), QSize(820, 610));
        }
        std::unique_ptr<QQuickWindow> again = open();
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(820, 610));
    }

    // "Check for Updates…" starts the check and shows the settings window on
    // its Updates tab, where the check's status and outcome show; a settings
    // window already open on General switches to Updates.
    void checkForUpdatesShowsTheUpdatesTab()
    {
        // The shared update manager keeps this home's store to the end.
        m_sharedHome = std::make_unique<FixtureHome>();
        m_sharedHome->defaults().setBool(Updater::automaticChecksKey, false);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        WindowScenes scenes(engine);
        WindowOpener::set([&scenes](const QString& id) { scenes.open(id); });

        MorvaneApp::shared().run(QStringLiteral("checkForUpdates"));
        QQuickWindow* window = nullptr;
        for (QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown->objectName() == QLatin1String("settings"))
                window = qobject_cast<QQuickWindow*>(shown);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto view = [window] { return findItem(window->contentItem(), QStringLiteral("settingsView")); };
        QTRY_VERIFY(view());
        QCOMPARE(view()->property("tab").toInt(), int(SettingsModel::Tab::Updates));
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("autoCheckRow")));
        QVERIFY(UpdateManager::shared().status() != UpdateManager::Status::Unknown);

        SettingsModel::openWindow(SettingsModel::Tab::General);
        QQuickItem* shown = view();
        QCOMPARE(shown->property("tab").toInt(), int(SettingsModel::Tab::General));
        MorvaneApp::shared().run(QStringLiteral("checkForUpdates"));
        QCOMPARE(view(), shown);
        QCOMPARE(shown->property("tab").toInt(), int(SettingsModel::Tab::Updates));

        // The plain command opens on General again.
        window->hide();
        QTRY_VERIFY(!view());
        SettingsModel::openWindow();
        QTRY_VERIFY(view());
        QCOMPARE(view()->property("tab").toInt(), int(SettingsModel::Tab::General));
        window->hide();
    }

    // A later start finds the socket of a running instance that does not
    // answer (stopped, or stuck): it takes the instance's place, names the
    // process, and answers the next start itself. The silent one's going
    // later leaves the new socket in place.
    void instanceThatDoesNotAnswer()
    {
        SingleInstance probe(QStringLiteral("app.morvane.Test"));
        const QString path = probe.socketPath();
        QVERIFY(!path.isEmpty());
        auto silent = std::make_unique<SingleInstance>(QStringLiteral("app.morvane.Test"));
        QCOMPARE(silent->claim(QString()), SingleInstance::Claim::First);
        // Its event loop does not run while the later start waits.

        SingleInstance later(QStringLiteral("app.morvane.Test"));
        later.setAnswerTimeout(200);
        QCOMPARE(later.claim(QString()), SingleInstance::Claim::TookOver);
        QCOMPARE(later.foundAt(), QStringLiteral("the socket ") + path);
        QCOMPARE(later.otherProcess(), qint64(QCoreApplication::applicationPid()));

        silent.reset(); // the old instance ends after all
        QVERIFY(QFile::exists(path));
        QSignalSpy activations(&later, &SingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(5000));
        client.write("activate token-7\n");
        QVERIFY(activations.wait());
        QTRY_VERIFY(client.canReadLine());
        QCOMPARE(client.readLine(), QByteArray("ok\n"));

        // Quitting lets the id go at once: the next start is the instance.
        later.release();
        QVERIFY(!QFile::exists(path));
        SingleInstance next(QStringLiteral("app.morvane.Test"));
        QCOMPARE(next.claim(QString()), SingleInstance::Claim::First);
    }

    // What a start says when the instance it found did not answer.
    void silentInstanceNote_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<bool>("tookOver");
        QTest::addColumn<QString>("note");
        QTest::addRow("taken over")
            << qint64(4242) << true
            << "Morvane already ran (process 4242, found through the socket /run/x.socket) but did not answer; this "
               "one runs in its place. To end the old one: kill 4242";
        QTest::addRow("beside it")
            << qint64(4242) << false
            << "Morvane already runs (process 4242, found through the socket /run/x.socket) but does not answer; this "
               "one runs beside it. To end the old one: kill 4242";
        QTest::addRow("process unknown")
            << qint64(0) << true
            << "Morvane already ran (found through the socket /run/x.socket) but did not answer; this one runs in its "
               "place. To end the old one, end the older morvane process.";
    }
    void silentInstanceNote()
    {
        QFETCH(qint64, pid);
        QFETCH(bool, tookOver);
        QFETCH(QString, note);
        QCOMPARE(MorvaneApp::silentInstanceNote(QStringLiteral("the socket /run/x.socket"), pid, tookOver), note);
    }

    // The running instance comes forward for a request from its own display
    // (or one that names none) and declines one from another display,
    // answering with its own.
    void requestFromADisplay_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addRow("same display") << QByteArray("activate tok x11=:5 wayland=") << QByteArray("ok");
        QTest::addRow("no display named") << QByteArray("activate tok") << QByteArray("ok");
        QTest::addRow("empty token") << QByteArray("activate  x11=:5 wayland=") << QByteArray("ok");
        QTest::addRow("other display") << QByteArray("activate tok x11=:6 wayland=")
                                       << QByteArray("elsewhere x11=:5 wayland=");
    }
    void requestFromADisplay()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":5");
        qunsetenv("WAYLAND_DISPLAY");
        const auto restore = qScopeGuard([&] {
            qputenv("DISPLAY", display);
            qputenv("WAYLAND_DISPLAY", wayland);
        });
        SingleInstance first(QStringLiteral("app.morvane.Displays"));
        QCOMPARE(first.claim(QString()), SingleInstance::Claim::First);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        QVERIFY(client.waitForConnected(5000));
        client.write(request + '\n');
        QTRY_VERIFY(client.canReadLine());
        QCOMPARE(client.readLine().trimmed(), answer);
        QCOMPARE(activations.size(), answer == "ok" ? 1 : 0);
        if (!activations.isEmpty())
            QCOMPARE(activations.first().first().toString(), request.contains("tok") ? "tok" : "");
    }

    // A socket left by an instance that ended is taken over; the first
    // instance answers a later one's request with its token.
    void staleSocketIsTakenOver()
    {
        SingleInstance first(QStringLiteral("app.morvane.Stale"));
        const QByteArray path = QFile::encodeName(first.socketPath());
        // A bound socket file nobody listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QFile::decodeName(path)));

        first.setAnswerTimeout(500);
        QCOMPARE(first.claim(QString()), SingleInstance::Claim::First);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        QVERIFY(client.waitForConnected(5000));
        client.write("activate token-42\n");
        QVERIFY(activations.wait());
        QCOMPARE(activations.first().first().toString(), QStringLiteral("token-42"));
        QTRY_VERIFY(client.canReadLine());
        QCOMPARE(client.readLine(), QByteArray("ok\n"));
    }

private:
    std::unique_ptr<FixtureHome> m_sharedHome;
};

MORVANE_TEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
