#include "FixtureHome.h"
#include "TestMain.h"
#include "XDisplay.h"
#include "TestPaths.h"

#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Morvane as a desktop application, tried with the real executable on a
// small virtual screen (Xvfb, 1024 × 700) with a window manager (openbox):
// installed into a prefix with its menu entry and icons, one instance per
// session, and windows that fit the screen and keep their size. Skipped
// where Xvfb, openbox or the X tools are missing.
class DesktopTest : public QObject {
    Q_OBJECT

    static constexpr QSize kScreen{1024, 700};
    XDisplay m_x;
    QTemporaryDir m_busDir; // the private session buses' sockets

    // The application's environment on the virtual display over `fx`.
    QProcessEnvironment appEnvironment(const FixtureHome& fx, const QString& bus) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_x.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("MORVANE_SYSTEM_ROOT", fx.root());
        env.insert("MORVANE_REDUCE_MOTION", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        env.remove("QT_QUICK_BACKEND");
        env.remove("QT_SCALE_FACTOR");
        return env;
    }

    // Starts the program and waits for its main window; empty when none came.
    QString startApp(RunningProcess& app, const QString& program, const QProcessEnvironment& env)
    {
        app.process.setProcessEnvironment(env);
        app.process.setProcessChannelMode(QProcess::MergedChannels);
        app.process.start(program, {});
        if (!app.process.waitForStarted())
            return {};
        QString found;
        const bool ended = QTest::qWaitFor([&] {
            found = window();
            return !found.isEmpty() || app.process.state() == QProcess::NotRunning;
        }, 30000);
        Q_UNUSED(ended); // an empty result tells
        if (found.isEmpty())
            qInfo().noquote() << "no window; the program said:" << app.process.readAll();
        return found;
    }

    // A later launch: the main view at once, no access offer, no launch scan.
    static void laterLaunch(FixtureHome& fx)
    {
        Defaults& defaults = fx.defaults();
        defaults.setBool(Defaults::onboardingComplete, true);
        defaults.setBool(Defaults::fdaPromptShown, true);
        defaults.setBool(Defaults::backgroundScanOnLaunch, false);
    }

    // The visible window of class Morvane titled `title`, or empty.
    QString window(const QString& title = QStringLiteral("Morvane")) const
    {
        for (const QString& found : m_x.windowsOfClass(QStringLiteral("^Morvane$"))) {
            if (QString::fromUtf8(m_x.xdotool({"getwindowname", found})).trimmed() == title)
                return found;
        }
        return {};
    }

    // Quits through the application's own Ctrl+Q and checks a clean end
    // without QML warnings.
    void quit(RunningProcess& app, const QString& window)
    {
        m_x.xdotool({"windowactivate", "--sync", window});
        m_x.xdotool({"key", "--clearmodifiers", "ctrl+q"});
        const bool ended = app.process.waitForFinished(15000);
        // What the program said goes with every failure: a failure under load
        // shows its cause.
        const QByteArray output = app.process.readAll();
        QVERIFY2(ended, ("still running after Ctrl+Q; the program said: " + output).constData());
        QVERIFY2(app.process.exitStatus() == QProcess::NormalExit && app.process.exitCode() == 0,
                 ("exit status " + QByteArray::number(app.process.exitCode()) + "; the program said: " + output).constData());
        QVERIFY2(!output.contains(".qml:"), output.constData());
    }

    static QString describe(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // The rectangle lies wholly on the screen.
    static bool onScreen(const QRect& rect) { return QRect(QPoint(0, 0), kScreen).contains(rect) && !rect.isEmpty(); }

    // What an install into `prefix` leaves: the program, its menu entry
    // (valid, naming the installed program, its icon and the windows' class)
    // and the icon at every size.
    static void checkInstalled(const QString& prefixPath)
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        const QString program = prefixPath + "/bin/morvane";
        QVERIFY(QFileInfo(program).isExecutable());
        const QString entryPath = prefixPath + "/share/applications/" + DesktopEntry::applicationId() + ".desktop";
        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY2(text.contains("\nExec=" + DesktopEntry::quoteExec(program) + "\n"), text.constData());
        QVERIFY(text.contains("\nIcon=" + DesktopEntry::applicationId().toUtf8() + "\n"));
        QVERIFY(text.contains("\nStartupWMClass=" + DesktopEntry::windowClass().toUtf8() + "\n"));
        QVERIFY(text.contains("\nCategories=System;Utility;\n"));

        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entryPath});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && !said.contains("error:") && !said.contains("warning:"), said.constData());

        for (int size : DesktopEntry::iconSizes()) {
            const QString icon = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                                     .arg(prefixPath)
                                     .arg(size)
                                     .arg(DesktopEntry::applicationId());
            const QImage image(icon);
            QVERIFY2(!image.isNull(), qPrintable(icon));
            QCOMPARE(image.size(), QSize(size, size));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                // outside the tile
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 5)), 255); // on the tile
        }
    }

    // A session bus of its own (started in `daemon`) for `bus`, else an
    // address where none listens; empty (the test skipped) without
    // dbus-daemon.
    QString busAddress(bool bus, RunningProcess& daemon)
    {
        if (!bus)
            return QStringLiteral("unix:path=/nonexistent/bus");
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        if (dbus.isEmpty()) {
            QTest::qSkip("dbus-daemon is not installed", __FILE__, __LINE__);
            return {};
        }
        daemon.process.start(dbus, {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                    "--address=unix:dir=" + m_busDir.path()});
        if (!daemon.process.waitForStarted() || !QTest::qWaitFor([&] { return daemon.process.canReadLine(); }, 10000)) {
            QTest::qFail("dbus-daemon did not start", __FILE__, __LINE__);
            return {};
        }
        return QString::fromUtf8(daemon.process.readLine()).trimmed();
    }

    static QByteArray run(const QString& program, const QStringList& arguments, int timeout)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(timeout) || process.exitStatus() != QProcess::NormalExit)
            return "did not finish: " + process.readAll();
        return process.exitCode() == 0 ? QByteArray() : "failed: " + process.readAll();
    }

private slots:
    void initTestCase()
    {
        if (!m_x.start(kScreen, true))
            QSKIP(qPrintable(m_x.missing()));
    }

    // cmake --install into a prefix: the program, its menu entry (valid,
    // naming the installed program, its icon and the windows' class) and the
    // icon at every size; the installed program's window carries that class.
    void installedLikeADesktopApplication()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir prefix(QDir::tempPath() + "/morvane prefix-XXXXXX");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(MORVANE_CMAKE), {"--install", QStringLiteral(MORVANE_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());

        const QString program = prefix.path() + "/bin/morvane";
        checkInstalled(prefix.path());
        if (QTest::currentTestFailed())
            return;

        // The installed program runs; its window has the entry's class.
        FixtureHome fx;
        laterLaunch(fx);
        RunningProcess app;
        const QString main = startApp(app, program, appEnvironment(fx, "unix:path=/nonexistent/bus"));
        QVERIFY(!main.isEmpty());
        QCOMPARE(m_x.windowsOfClass("^" + DesktopEntry::windowClass() + "$").size(), 1);
        quit(app, main);
    }

    // Installing after building only the program (what scripts/run.sh
    // builds): a fresh build folder's plan for the program also makes the
    // helper that writes the menu entry and the icons that install copies.
    // Planned, not run, so the test does not build the whole tree again;
    // installing from a built folder is the test above.
    void readmeBuildThenInstall()
    {
        const QString beside = QFileInfo(QStringLiteral(MORVANE_BUILD_DIR)).absolutePath();
        QTemporaryDir fresh(beside + "/build-fresh-XXXXXX");
        QVERIFY(fresh.isValid());
        const QString cmake = QStringLiteral(MORVANE_CMAKE);
        const QByteArray failed = run(cmake, {"-S", MorvaneTest::sourceDir(), "-B", fresh.path(), "-G",
                                              QStringLiteral(MORVANE_GENERATOR),
                                              "-DCMAKE_BUILD_TYPE=" + QStringLiteral(MORVANE_BUILD_TYPE)},
                                      300000);
        QVERIFY2(failed.isEmpty(), failed.constData());
        const QString ninja = QStandardPaths::findExecutable(QStringLiteral("ninja"));
        if (ninja.isEmpty())
            QSKIP("ninja is not installed");
        QProcess plan;
        plan.setWorkingDirectory(fresh.path());
        plan.setProcessChannelMode(QProcess::MergedChannels);
        plan.start(ninja, {"-t", "commands", "morvane-app"});
        QVERIFY(plan.waitForFinished(120000));
        const QByteArray steps = plan.readAll();
        QVERIFY2(plan.exitStatus() == QProcess::NormalExit && plan.exitCode() == 0, steps.right(2000).constData());
        QVERIFY2(steps.contains("morvane-desktop-files icons"), steps.right(2000).constData());
    }

    void secondStartBringsTheFirstForward_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addRow("session bus") << true;
        QTest::addRow("no bus: local socket") << false;
    }

    // A second start brings the running instance's main window forward and
    // ends with 0; no second window ever shows.
    void secondStartBringsTheFirstForward()
    {
        QFETCH(bool, bus);
        RunningProcess daemon;
        const QString address = busAddress(bus, daemon);
        if (QTest::currentTestFailed() || address.isEmpty())
            return;
        FixtureHome fx;
        laterLaunch(fx);
        const QProcessEnvironment env = appEnvironment(fx, address);
        RunningProcess first;
        const QString main = startApp(first, QStringLiteral(MORVANE_APP_PATH), env);
        QVERIFY(!main.isEmpty());
        m_x.xdotool({"windowminimize", "--sync", main});
        QTRY_VERIFY_WITH_TIMEOUT(window().isEmpty(), 10000);
        m_x.snap(bus ? "desktop-minimised-bus" : "desktop-minimised-socket");

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(MORVANE_APP_PATH), {});
        QVERIFY(second.waitForFinished(30000));
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, second.readAll().constData());

        QTRY_COMPARE_WITH_TIMEOUT(window(), main, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
        QCOMPARE(m_x.windowsOfClass("^Morvane$"), QStringList{main});
        QCOMPARE(first.process.state(), QProcess::Running);
        m_x.snap(bus ? "desktop-forward-bus" : "desktop-forward-socket");
        quit(first, main);
    }

    void secondStartOnAnotherDisplay_data() { secondStartBringsTheFirstForward_data(); }

    // A second start on another display that shares the run-time folder
    // (and so the socket, or the session bus) leaves the running instance
    // where it is: it says on its error output on which display Morvane runs
    // and where it was found, and ends with 1; no window shows on its display.
    void secondStartOnAnotherDisplay()
    {
        QFETCH(bool, bus);
        RunningProcess daemon;
        const QString address = busAddress(bus, daemon);
        if (QTest::currentTestFailed() || address.isEmpty())
            return;
        XDisplay other;
        QVERIFY2(other.start(kScreen, false), qPrintable(other.missing()));
        FixtureHome fx;
        laterLaunch(fx);
        const QProcessEnvironment env = appEnvironment(fx, address);
        RunningProcess first;
        const QString main = startApp(first, QStringLiteral(MORVANE_APP_PATH), env);
        QVERIFY(!main.isEmpty());
        m_x.xdotool({"windowminimize", "--sync", main});
        QTRY_VERIFY_WITH_TIMEOUT(window().isEmpty(), 10000);

        QProcessEnvironment elsewhere = env;
        elsewhere.insert("DISPLAY", other.name());
        QProcess second;
        second.setProcessEnvironment(elsewhere);
        second.start(QStringLiteral(MORVANE_APP_PATH), {});
        QVERIFY(second.waitForFinished(30000));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 1, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Morvane already runs on display %1 ").arg(m_x.name())), qPrintable(said));
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')
                               + DesktopEntry::applicationId() + QStringLiteral(".socket");
        QVERIFY2(said.contains(bus ? QStringLiteral("on the session bus ") + address : QStringLiteral("the socket ") + socket),
                 qPrintable(said));

        QVERIFY(other.windowsOfClass("^Morvane$").isEmpty());
        QVERIFY(window().isEmpty()); // still minimised: not brought forward either
        QCOMPARE(first.process.state(), QProcess::Running);
        m_x.xdotool({"windowactivate", "--sync", main});
        quit(first, main);
    }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addRow("scale 1") << QString();
        QTest::addRow("scale 1.5") << QStringLiteral("1.5");
    }

    // On a 1024 × 700 screen, at scale 1 and 1.5, the main window and the
    // settings window open wholly on the screen; the main window opens at
    // the size it was given in the last launch.
    void windowsFitTheScreen()
    {
        QFETCH(QString, scale);
        FixtureHome fx;
        laterLaunch(fx);
        QProcessEnvironment env = appEnvironment(fx, "unix:path=/nonexistent/bus");
        if (!scale.isEmpty())
            env.insert("QT_SCALE_FACTOR", scale);
        const QString tag = scale.isEmpty() ? QStringLiteral("1") : scale;
        QSize kept;
        {
            RunningProcess app;
            const QString main = startApp(app, QStringLiteral(MORVANE_APP_PATH), env);
            QVERIFY(!main.isEmpty());
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen(m_x.geometry(main)),
                                      qPrintable(describe(m_x.geometry(main))), 10000);
            m_x.snap("desktop-fit-main-" + tag);

            m_x.xdotool({"windowactivate", "--sync", main});
            m_x.xdotool({"key", "--clearmodifiers", "ctrl+comma"});
            QTRY_VERIFY_WITH_TIMEOUT(!window("Settings").isEmpty(), 10000);
            const QString settings = window("Settings");
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen(m_x.geometry(settings)),
                                      qPrintable(describe(m_x.geometry(settings))), 10000);
            m_x.snap("desktop-fit-settings-" + tag);
            // Escape goes to the window that has the keyboard: the settings
            // window once the window manager has made it active.
            m_x.xdotool({"windowactivate", "--sync", settings});
            QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), settings, 10000);
            m_x.xdotool({"key", "--clearmodifiers", "Escape"});
            QTRY_VERIFY_WITH_TIMEOUT(window("Settings").isEmpty(), 10000);

            if (!scale.isEmpty()) {
                quit(app, main);
                return;
            }
            // The user's size (narrower; as tall as the screen allows) is
            // kept for the next launch.
            kept = QSize(960, m_x.geometry(main).height());
            m_x.xdotool({"windowsize", "--sync", main, QString::number(kept.width()), QString::number(kept.height())});
            QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(main).size(), kept, 10000);
            const QString file = fx.home() + "/.config/Morvane/Morvane.conf";
            QTRY_COMPARE_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat).value("mainWindowSize").toSize(), kept, 10000);
            quit(app, main);
        }
        RunningProcess again;
        const QString reopened = startApp(again, QStringLiteral(MORVANE_APP_PATH), env);
        QVERIFY(!reopened.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(reopened).size(), kept, 10000);
        quit(again, reopened);
    }
};

MORVANE_TEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
