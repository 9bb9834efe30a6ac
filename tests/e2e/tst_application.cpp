#include "FixtureHome.h"
#include "TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace std::chrono_literals;

// The application as a user meets it: the real executable on a virtual X
// server (Xvfb) over a fixture home filled with junk, driven by clicks
// through the server (xdotool), with a picture of each step. Skipped where
// Xvfb, xdotool or ImageMagick's `import` is missing.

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

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

    QString m_xvfb, m_xdotool, m_import;
    QString m_display;
    Running m_server;
    std::unique_ptr<FixtureHome> m_home;
    Running m_app;
    QByteArray m_appOutput;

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

    // The application's window titled "Morvane", if it is mapped.
    QString window() { return QString::fromUtf8(x(m_xdotool, {"search", "--onlyvisible", "--name", "^Morvane$"})).split('\n').first().trimmed(); }

    Geometry geometry()
    {
        const QString id = window();
        if (id.isEmpty())
            return {};
        Geometry g;
        for (const QString& line : QString::fromUtf8(x(m_xdotool, {"getwindowgeometry", "--shell", id})).split('\n')) {
            const QStringList pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X") g.x = value;
            if (pair[0] == "Y") g.y = value;
            if (pair[0] == "WIDTH") g.width = value;
            if (pair[0] == "HEIGHT") g.height = value;
        }
        return g;
    }

    // A click at (dx, dy) inside the window; from the right or bottom edge
    // when negative.
    void click(int dx, int dy)
    {
        const Geometry g = geometry();
        const int px = g.x + (dx < 0 ? g.width + dx : dx);
        const int py = g.y + (dy < 0 ? g.height + dy : dy);
        x(m_xdotool, {"mousemove", QString::number(px), QString::number(py)});
        QTest::qWait(100);
        x(m_xdotool, {"click", "1"});
        QTest::qWait(300);
    }

    void snap(const QString& name)
    {
        const QString dir = QStringLiteral(MORVANE_TEST_ARTIFACTS);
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
        m_xvfb = QStandardPaths::findExecutable("Xvfb");
        m_xdotool = QStandardPaths::findExecutable("xdotool");
        m_import = QStandardPaths::findExecutable("import");
        if (m_xvfb.isEmpty() || m_xdotool.isEmpty() || m_import.isEmpty())
            QSKIP("Xvfb, xdotool or import is not installed");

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
        env.remove("QT_QUICK_BACKEND");
        m_app.process.setProcessEnvironment(env);
        m_app.process.setProcessChannelMode(QProcess::MergedChannels);
        m_app.process.setProgram(QStringLiteral(MORVANE_APP_PATH));
        m_app.process.start();
        QVERIFY(m_app.process.waitForStarted());

        // First launch: the onboarding, 520 wide.
        QTRY_VERIFY_WITH_TIMEOUT(geometry().width == 520, 20000);
        QTest::qWait(500);
        snap("1-onboarding");

        // Its three steps, the last one finished with "Run first scan".
        click(-79, -44);
        click(-79, -44);
        snap("2-ready");
        click(-92, -44);
        QTRY_COMPARE_WITH_TIMEOUT(setting("onboarding_complete").toString(), QString("true"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(geometry().width >= 920, 10000);
        snap("3-scanning");

        // The scan ends with the review; Clean moves the safe items to the Trash.
        QTRY_VERIFY_WITH_TIMEOUT(setting("scan_history").isValid(), 30000);
        QTest::qWait(500);
        snap("4-review");
        click(-80, -28);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(junk[0]), 20000);
        QTest::qWait(500);
        snap("5-cleaned");
        QVERIFY(QFileInfo::exists(fx.home() + "/Documents/keep.txt"));
        QVERIFY(QFileInfo::exists(fx.trashFiles() + "/org.example.editor"));

        // Restore puts them back.
        click(-155, 114);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(junk[0]), 20000);
        QVERIFY(QFileInfo::exists(junk[1]));
        QTest::qWait(800);
        snap("6-restored");

        // Ctrl+Q quits.
        x(m_xdotool, {"key", "ctrl+q"});
        QVERIFY(m_app.process.waitForFinished(10000));
        m_appOutput = m_app.process.readAll();
        QCOMPARE(m_app.process.exitCode(), 0);
        // No QML warning on the way.
        QVERIFY2(!m_appOutput.contains(".qml:"), m_appOutput.constData());
    }
};

MORVANE_TEST_MAIN(ApplicationTest)
#include "tst_application.moc"
