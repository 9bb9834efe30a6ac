#include "FixtureHome.h"
#include "TestMain.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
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
};

MORVANE_TEST_MAIN(ApplicationTest)
#include "tst_application.moc"
