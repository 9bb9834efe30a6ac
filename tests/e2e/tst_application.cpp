#include "FixtureHome.h"
#include "TestMain.h"
#include "TestPaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// The application as a user meets it: the real executable on a virtual X
// server (Xvfb) over a fixture home filled with junk, driven by clicks
// through the server (xdotool) on its controls where the running window draws
// them (asked through the test build's item probe), with a picture of each
// step. Skipped where Xvfb, xdotool or ImageMagick's `import` is missing, or
// the application was built without the probe.

namespace {

// A process stopped (and waited for) when it goes out of scope.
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

constexpr int kTimeout = 30000;

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

    QString m_xvfb, m_xdotool, m_import;
    QString m_display;
    Running m_server;
    QTemporaryDir m_probeDir;
    std::unique_ptr<FixtureHome> m_home;
    Running m_app;

    QString probeAddress() const { return m_probeDir.filePath(QStringLiteral("probe")); }

    // Runs a helper program on the virtual display; its standard output.
    QByteArray x(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (!process.waitForFinished(15000)) {
            qInfo() << "gave up waiting for" << program << arguments;
            process.kill();
            process.waitForFinished(5000);
        }
        return process.readAllStandardOutput();
    }

    // What the running application says about its visible item `name`:
    // {"found": false} when there is none (or no answer yet).
    QJsonObject item(const QString& name)
    {
        QLocalSocket socket;
        socket.connectToServer(probeAddress());
        if (!socket.waitForConnected(2000))
            return {{"found", false}};
        socket.write(name.toUtf8() + '\n');
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(5000))
                return {{"found", false}};
        }
        return QJsonDocument::fromJson(socket.readLine()).object();
    }
    bool shows(const QString& name) { return item(name).value("found").toBool(); }
    QString text(const QString& name) { return item(name).value("text").toString(); }

    // A left click in the middle of the visible, enabled item `name`, once
    // there is one.
    void click(const QString& name)
    {
        QJsonObject found;
        QTRY_VERIFY2_WITH_TIMEOUT((found = item(name)).value("found").toBool() && found.value("enabled").toBool(),
                                  qPrintable(name), kTimeout);
        const int px = qRound(found.value("x").toDouble() + found.value("width").toDouble() / 2);
        const int py = qRound(found.value("y").toDouble() + found.value("height").toDouble() / 2);
        // One request: the server takes the move before the press. (With
        // --sync xdotool can wait forever when the pointer is there already.)
        x(m_xdotool, {"mousemove", QString::number(px), QString::number(py), "click", "1"});
    }

    void snap(const QString& name)
    {
        const QString dir = MorvaneTest::artifactsDir();
        QDir().mkpath(dir);
        x(m_import, {"-display", m_display, "-window", "root", dir + "/e2e-" + name + ".png"});
    }

    QVariant setting(const QString& key)
    {
        QSettings settings(m_home->home() + "/.config/Morvane/Morvane.conf", QSettings::IniFormat);
        return settings.value(key);
    }

private slots:
    void initTestCase()
    {
#ifndef MORVANE_UI_PROBE
        QSKIP("the application was built without its item probe");
#endif
        m_xvfb = QStandardPaths::findExecutable("Xvfb");
        m_xdotool = QStandardPaths::findExecutable("xdotool");
        m_import = QStandardPaths::findExecutable("import");
        if (m_xvfb.isEmpty() || m_xdotool.isEmpty() || m_import.isEmpty())
            QSKIP("Xvfb, xdotool or import is not installed");
        QVERIFY(m_probeDir.isValid());

        // The server picks a free display and writes its number to a pipe.
        m_server.process.setProgram(m_xvfb);
        m_server.process.setArguments({"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        m_server.process.start();
        QVERIFY(m_server.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.process.canReadLine(), 10000);
        m_display = ":" + QString::fromUtf8(m_server.process.readLine()).trimmed();
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_server.stop();
    }

    // A home folder that does not exist: the program says so and ends with a
    // failure status, and makes nothing there.
    void missingHomeIsNotCreated()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath("missing/home");
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(MORVANE_APP_PATH), {});
        QVERIFY(app.waitForFinished(kTimeout));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        QVERIFY2(app.readAllStandardError().contains("Morvane cannot start: the home folder"), "no reason given");
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }

    void scanReviewCleanRestore()
    {
        m_home = std::make_unique<FixtureHome>();
        FixtureHome& fx = *m_home;
        const QStringList junk = {
            fx.writeFile(".cache/org.example.editor/cache.db", 3'000'000),
            fx.writeFile(".cache/org.example.player/blobs.bin", 2'000'000),
            fx.writeFile(".local/share/xorg/Xorg.0.log", 600'000),
        };
        fx.writeFile("Documents/keep.txt", 1000);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("MORVANE_SYSTEM_ROOT", fx.root());
        env.insert("MORVANE_REDUCE_MOTION", "1");
        // No session bus: the one-instance claim stays inside this test's run folder.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        env.insert("MORVANE_UI_PROBE", probeAddress());
        env.remove("QT_QUICK_BACKEND");
        m_app.process.setProcessEnvironment(env);
        m_app.process.setProcessChannelMode(QProcess::MergedChannels);
        m_app.process.setProgram(QStringLiteral(MORVANE_APP_PATH));
        m_app.process.start();
        QVERIFY(m_app.process.waitForStarted());

        // First launch: the onboarding's welcome step.
        QTRY_VERIFY_WITH_TIMEOUT(shows("welcomeStep"), kTimeout);
        snap("1-onboarding");

        // Its three steps, the last one finished with "Run first scan".
        click("primaryButton");
        QTRY_VERIFY_WITH_TIMEOUT(shows("accessStep"), kTimeout);
        click("primaryButton");
        QTRY_VERIFY_WITH_TIMEOUT(shows("readyStep"), kTimeout);
        QCOMPARE(text("primaryButton"), QStringLiteral("Run first scan"));
        snap("2-ready");
        click("primaryButton");
        QTRY_COMPARE_WITH_TIMEOUT(setting("onboarding_complete").toString(), QString("true"), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(shows("pane.smartScan"), kTimeout);
        snap("3-scanning");

        // The scan ends with the review; Clean moves the safe items to the Trash.
        QTRY_VERIFY_WITH_TIMEOUT(shows("review"), kTimeout);
        QVERIFY(setting("scan_history").isValid());
        snap("4-review");
        click("clean");
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(junk[0]), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(shows("banner"), kTimeout);
        snap("5-cleaned");
        QVERIFY(QFileInfo::exists(fx.home() + "/Documents/keep.txt"));
        QVERIFY(QFileInfo::exists(fx.trashFiles() + "/org.example.editor"));

        // Restore puts them back.
        click("restore");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(junk[0]), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(junk[1]), kTimeout);
        snap("6-restored");

        // Ctrl+Q quits.
        x(m_xdotool, {"key", "ctrl+q"});
        QVERIFY(m_app.process.waitForFinished(10000));
        const QByteArray output = m_app.process.readAll();
        QCOMPARE(m_app.process.exitCode(), 0);
        // No QML warning on the way.
        QVERIFY2(!output.contains(".qml:"), output.constData());
    }

    // The tray popover by keys and by the mouse, then a scan, at scale 1.5
    // with a tray host, Move to Trash off and no launch scans, three times
    // over: Tab three times reaches the popover's Trash row, Return asks (the
    // Trash stays), Down, Escape closes the question and Escape the popover;
    // opened again, a click on its Trash row asks and "Empty Trash" empties;
    // Escape; Scan. The process lives on through each scan saved to the
    // history. The heap is perturbed (MALLOC_PERTURB_), so that memory used
    // after it was freed, or corrupted by two drawing threads, fails at once
    // rather than now and then.
    void trayPopoverThenScan()
    {
        const QString trayer = QStandardPaths::findExecutable("trayer");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (trayer.isEmpty() || openbox.isEmpty())
            QSKIP("trayer or openbox is not installed");
        m_app.stop();
        // The home of an earlier test restores the environment when it goes:
        // before this one is made.
        m_home.reset();
        m_home = std::make_unique<FixtureHome>();
        FixtureHome& fx = *m_home;
        fx.writeFile(".cache/org.example.editor/cache.db", 3'000'000);
        const auto fillTrash = [&fx] {
            for (const char* name : {"old-report.pdf", "copy.jpg", "Tool.AppImage"})
                fx.writeFile(QStringLiteral(".local/share/Trash/files/") + QLatin1String(name), 300'000);
        };
        const auto trashed = [&fx] {
            return QDir(fx.trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size();
        };
        fillTrash();
        fx.defaults().setBool(Defaults::onboardingComplete, true);
        fx.defaults().setBool(Defaults::fdaPromptShown, true);
        fx.defaults().setBool(Defaults::useTrash, false);
        fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);

        // A desktop's window manager and tray host.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        Running manager;
        manager.process.setProcessEnvironment(env);
        manager.process.start(openbox, {});
        QVERIFY(manager.process.waitForStarted());
        Running tray;
        tray.process.setProcessEnvironment(env);
        tray.process.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                    "--heighttype", "pixel", "--height", "28", "--SetDockType", "true"});
        QVERIFY(tray.process.waitForStarted());

        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", "1.5");
        env.insert("MALLOC_PERTURB_", "165");
        env.insert("MORVANE_SYSTEM_ROOT", fx.root());
        env.insert("MORVANE_REDUCE_MOTION", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        env.insert("MORVANE_UI_PROBE", probeAddress());
        env.remove("QT_QUICK_BACKEND");
        m_app.process.setProcessEnvironment(env);
        m_app.process.setProcessChannelMode(QProcess::MergedChannels);
        m_app.process.setProgram(QStringLiteral(MORVANE_APP_PATH));
        m_app.process.start();
        QVERIFY(m_app.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(shows("pane.smartScan") || m_app.process.state() != QProcess::Running, kTimeout);
        QVERIFY2(shows("pane.smartScan"), m_app.process.readAll().constData());

        // The tray icon: the application's small window in the tray.
        const auto trayIcon = [this]() -> QRect {
            const QStringList ids = QString::fromUtf8(x(m_xdotool, {"search", "--class", "morvane"})).split('\n');
            for (const QString& id : ids) {
                const QByteArray shell = x(m_xdotool, {"getwindowgeometry", "--shell", id.trimmed()});
                QHash<QByteArray, int> v;
                for (const QByteArray& line : shell.split('\n')) {
                    const QList<QByteArray> pair = line.split('=');
                    if (pair.size() == 2)
                        v.insert(pair[0], pair[1].toInt());
                }
                if (v.value("WIDTH") > 8 && v.value("WIDTH") <= 64 && v.value("HEIGHT") > 8 && v.value("HEIGHT") <= 64)
                    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
            }
            return {};
        };
        QRect icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayIcon()).isEmpty(), kTimeout);
        // The popover holds the keyboard once it shows (its focus window is 390 px wide at scale 1.5).
        // The keyboard is back with the main window (a closed popover gives it back).
        const auto mainHasTheKeys = [&] {
            const QByteArray focus = x(m_xdotool, {"getwindowfocus", "getwindowgeometry", "--shell"});
            return focus.contains("WIDTH=") && !focus.contains("WIDTH=390");
        };
        const auto openPopover = [&] {
            // A click closer to the last one than the double-click interval
            // would be the second click of a double click.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
            x(m_xdotool, {"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
                          "click", "1"});
            QDeadlineTimer deadline(kTimeout);
            while (!shows("trayTrashRow") && !deadline.hasExpired())
                QTest::qWait(50);
            while (!x(m_xdotool, {"getwindowfocus", "getwindowgeometry", "--shell"}).contains("WIDTH=390")
                   && !deadline.hasExpired())
                QTest::qWait(50);
            return shows("trayTrashRow");
        };
        const auto key = [this](const char* name) { x(m_xdotool, {"key", QString::fromLatin1(name)}); };

        for (int round = 1; round <= 3; ++round) {
            if (round > 1)
                fillTrash();
            const int scans = QJsonDocument::fromJson(setting("scan_history").toByteArray()).array().size();
            QVERIFY2(openPopover(), qPrintable(QStringLiteral("round %1").arg(round)));
            QTRY_VERIFY_WITH_TIMEOUT(item("trayTrashRow").value("enabled").toBool(), kTimeout);
            key("Tab");
            key("Tab");
            key("Tab");
            key("Return");
            QTRY_VERIFY_WITH_TIMEOUT(shows("confirmForGood"), kTimeout);
            if (round == 1)
                snap("7-popover-asks");
            QCOMPARE(trashed(), 3);
            key("Down");
            key("Escape");
            QTRY_VERIFY_WITH_TIMEOUT(!shows("confirmForGood"), kTimeout);
            QCOMPARE(trashed(), 3);
            key("Escape");
            QTRY_VERIFY_WITH_TIMEOUT(!shows("trayTrashRow"), kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(mainHasTheKeys(), kTimeout);

            QVERIFY2(openPopover(), qPrintable(QStringLiteral("round %1").arg(round)));
            click("trayTrashRow");
            QTRY_VERIFY_WITH_TIMEOUT(shows("confirmForGood"), kTimeout);
            QCOMPARE(trashed(), 3);
            click("confirmForGood");
            QTRY_COMPARE_WITH_TIMEOUT(trashed(), 0, kTimeout);
            key("Escape");
            QTRY_VERIFY_WITH_TIMEOUT(!shows("trayTrashRow"), kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(mainHasTheKeys(), kTimeout);
            QVERIFY2(m_app.process.state() == QProcess::Running, "the application ended before Scan");

            click("scan");
            QTRY_COMPARE_WITH_TIMEOUT(QJsonDocument::fromJson(setting("scan_history").toByteArray()).array().size(),
                                      scans + 1, kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(shows("review"), kTimeout);
            QVERIFY2(m_app.process.state() == QProcess::Running, m_app.process.readAll().constData());
        }
        snap("8-after-the-popover");
        x(m_xdotool, {"key", "ctrl+q"});
        QVERIFY(m_app.process.waitForFinished(10000));
        const QByteArray output = m_app.process.readAll();
        QCOMPARE(m_app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.process.exitCode(), 0);
        QVERIFY2(!output.contains(".qml:"), output.constData());
    }
};

MORVANE_TEST_MAIN(ApplicationTest)
#include "tst_application.moc"
