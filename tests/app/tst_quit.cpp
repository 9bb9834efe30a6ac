#include "TestMain.h"

#include "DeadMount.h"
#include "FixtureHome.h"
#include "MountNamespace.h"

#include "app/Quitting.h"
#include "platform/Defaults.h"
#include "platform/SingleInstance.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// The end of the process and the next start, with a volume that never
// answers (a FUSE mount nobody serves, in the test's own mount namespace):
// a quit ends within its bound whatever worker still waits in the kernel,
// having let the instance go first and written its settings; a start that
// finds an instance that does not answer takes its place. The processes are
// real: this program started again as a host of the application's own end
// (its main() below), and the application itself on a virtual X server.

namespace {

// The host: this program, started again with MORVANE_QUIT_HOST set to what
// it is to do, and MORVANE_QUIT_DEAD naming the dead volume.
//   "quit"   claims the instance, starts a worker that looks at the dead
//            volume (as a tool's job would, on the shared pool) and an object
//            that waits for that worker when it goes (as a pane does), writes
//            a setting, quits its event loop and ends as main() does
//   "claim"  claims the instance and ends
//   "stuck"  claims the instance, then looks at the dead volume on its main
//            thread: an instance that never answers
// It writes "claim <Claim> <other process>", then "released" once it let the
// instance go.
constexpr auto kHost = "MORVANE_QUIT_HOST";
constexpr auto kDead = "MORVANE_QUIT_DEAD";
constexpr auto kId = "app.morvane.QuitTest";

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int host(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    const QByteArray mode = qgetenv(kHost);
    const QByteArray dead = qgetenv(kDead);
    SingleInstance instance(QString::fromLatin1(kId));
    instance.setAnswerTimeout(1000);
    const SingleInstance::Claim claim = instance.claim(QString());
    say("claim " + QByteArray::number(int(claim)) + ' ' + QByteArray::number(instance.otherProcess()));
    if (mode == "claim")
        return 0;
    struct stat st {};
    if (mode == "stuck")
        return ::stat(dead.constData(), &st);

    std::atomic_bool started{false};
    QFuture<void> job = QtConcurrent::run([&started, dead] {
        started = true;
        struct stat look {};
        ::stat(dead.constData(), &look);
    });
    // Waits for the job when it goes, as a pane waits for its workers.
    struct Waiter {
        QFuture<void> job;
        ~Waiter() { job.waitForFinished(); }
    } waiter{job};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!started)
            return;
        Defaults::shared().setBool(QStringLiteral("quit_host_wrote"), true);
        QCoreApplication::quit();
    });
    poll.start(5);
    const int status = app.exec();
    Quitting::endWithin(status, std::chrono::seconds(2));
    instance.release();
    say("released");
    return status;
}

// A process ended (killed if it must) when it goes out of scope.
struct Running {
    QProcess process;
    ~Running()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10'000);
        }
    }
};

// The next line the process writes; empty when none comes within `ms`.
QByteArray nextLine(QProcess& process, int ms = 60'000)
{
    QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || !process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
    }
    return process.readLine().trimmed();
}

// A fixture home whose ~/Music is a volume that never answers.
struct DeadMusic {
    FixtureHome fx;
    QString music = fx.makeDir("Music");
    DeadMount dead;
    bool mounted = dead.mount(music, "fuse.stub");
};

QByteArray claimLine(SingleInstance::Claim claim, qint64 other)
{
    return "claim " + QByteArray::number(int(claim)) + ' ' + QByteArray::number(other);
}

} // namespace

class QuitTest : public QObject {
    Q_OBJECT

    QString m_bus; // a private session bus's address, once started
    QProcess m_daemon;
    QTemporaryDir m_busDir;

    // The environment of a host over `fx`, with or without the session bus.
    QProcessEnvironment hostEnvironment(const char* what, const QString& dead, bool onBus) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHost, QString::fromLatin1(what));
        env.insert(kDead, dead);
        env.insert("DBUS_SESSION_BUS_ADDRESS", onBus ? m_bus : QStringLiteral("unix:path=/nonexistent/bus"));
        return env;
    }

    void startHost(Running& host, const char* what, const QString& dead, bool onBus) const
    {
        host.process.setProcessEnvironment(hostEnvironment(what, dead, onBus));
        host.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.process.start(QCoreApplication::applicationFilePath(), {});
    }

    // The one instance claimed through the socket, or on the session bus.
    static void instanceRows()
    {
        QTest::addColumn<bool>("onBus");
        QTest::addRow("through the socket") << false;
        QTest::addRow("on the session bus") << true;
    }

private slots:
    void initTestCase()
    {
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        if (dbus.isEmpty())
            return; // the bus rows skip
        m_daemon.start(dbus, {"--session", "--nofork", "--nopidfile", "--print-address=1",
                              "--address=unix:dir=" + m_busDir.path()});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_bus = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    void init()
    {
        QFETCH(bool, onBus);
        if (onBus && m_bus.isEmpty())
            QSKIP("dbus-daemon is not installed");
    }

    // Quitting with a worker that waits in the kernel on a volume that never
    // answers: the process lets the instance go at once (a start meanwhile
    // is the instance), has its settings written, and ends within its bound
    // though the worker never returns.
    void quitEndsWithAJobStuck_data() { instanceRows(); }
    void quitEndsWithAJobStuck()
    {
        QFETCH(bool, onBus);
        DeadMusic home;
        QVERIFY2(home.mounted, strerror(errno));
        const QString& music = home.music;
        Running first;
        startHost(first, "quit", music, onBus);
        QCOMPARE(nextLine(first.process), claimLine(SingleInstance::Claim::First, 0));
        QCOMPARE(nextLine(first.process), QByteArray("released"));

        // Started while the first is ending, its worker still stuck.
        Running second;
        startHost(second, "claim", music, onBus);
        QCOMPARE(nextLine(second.process), claimLine(SingleInstance::Claim::First, 0));
        QVERIFY(second.process.waitForFinished(60'000));

        // A generous bound on the end: without the bound it would wait for
        // as long as the volume stays mounted (the stub's lifetime).
        QVERIFY2(first.process.waitForFinished(60'000), "the quitting process did not end");
        QCOMPARE(first.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process.exitCode(), 0);
        QSettings settings(home.fx.home() + "/.config/Morvane/Morvane.conf", QSettings::IniFormat);
        QCOMPARE(settings.value("quit_host_wrote").toString(), QStringLiteral("true"));
    }

    // An instance that holds the instance but never answers (its main thread
    // waits on the dead volume): the next start takes its place and names
    // its process, instead of leaving the user without a window.
    void aStartAfterAStuckFirstTakesOver_data() { instanceRows(); }
    void aStartAfterAStuckFirstTakesOver()
    {
        QFETCH(bool, onBus);
        DeadMusic home;
        QVERIFY2(home.mounted, strerror(errno));
        Running first;
        startHost(first, "stuck", home.music, onBus);
        QCOMPARE(nextLine(first.process), claimLine(SingleInstance::Claim::First, 0));

        Running second;
        startHost(second, "claim", home.music, onBus);
        QCOMPARE(nextLine(second.process), claimLine(SingleInstance::Claim::TookOver, first.process.processId()));
        QVERIFY(second.process.waitForFinished(60'000));
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(first.process.state() != QProcess::NotRunning); // still stuck: it was not asked to end
    }

    // The application as a user meets it, on a virtual X server: ~/Music a
    // share that never answers while Large Files, Duplicates and Storage
    // look at their folders on their own at launch. Ctrl+Q ends the process
    // within a generous bound, and a new start opens its window.
    void theApplicationQuitsAndStartsAgain_data()
    {
        QTest::addColumn<bool>("onBus");
        QTest::addRow("the application") << false;
    }
    void theApplicationQuitsAndStartsAgain()
    {
#if !defined(MORVANE_APP_PATH) || !defined(MORVANE_UI_PROBE)
        MorvaneTest::noteSkipped("the application was built without its item probe");
        QSKIP("the application was built without its item probe");
#else
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        if (xvfb.isEmpty() || xdotool.isEmpty()) {
            MorvaneTest::noteSkipped("Xvfb or xdotool is not installed");
            QSKIP("Xvfb or xdotool is not installed");
        }
        Running server;
        server.process.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        QVERIFY(server.process.waitForStarted());
        const QByteArray number = nextLine(server.process, 10'000);
        QVERIFY(!number.isEmpty());
        const QString display = ":" + QString::fromLatin1(number);
        const auto x = [&](const QStringList& arguments) {
            QProcess tool;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", display);
            tool.setProcessEnvironment(env);
            tool.start(xdotool, arguments);
            if (!tool.waitForFinished(15'000))
                tool.kill();
        };

        FixtureHome fx;
        fx.defaults().setBool(Defaults::onboardingComplete, true);
        fx.defaults().setBool(Defaults::fdaPromptShown, true);
        fx.writeFile("Videos/film.mkv", 110'000'000, true);
        const QString music = fx.makeDir("Music");
        DeadMount dead;
        QVERIFY2(dead.mount(music, "fuse.sshfs"), strerror(errno));
        QTemporaryDir probeDir;
        const QString probe = probeDir.filePath("probe");
        const auto shows = [&](const QString& name) {
            QLocalSocket socket;
            socket.connectToServer(probe);
            if (!socket.waitForConnected(2000))
                return false;
            socket.write(name.toUtf8() + '\n');
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(5000))
                    return false;
            }
            return QJsonDocument::fromJson(socket.readLine()).object().value("found").toBool();
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("MORVANE_SYSTEM_ROOT", fx.root());
        env.insert("MORVANE_REDUCE_MOTION", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        env.insert("MORVANE_UI_PROBE", probe);
        env.remove("QT_QUICK_BACKEND");
        // A thread of the running application waits in the kernel on the share.
        const auto waitsOnTheShare = [](qint64 pid) {
            const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
            for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile wchan(tasks.filePath(task + "/wchan"));
                if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().startsWith("fuse"))
                    return true;
            }
            return false;
        };

        for (int start = 0; start < 2; ++start) {
            Running app;
            app.process.setProcessEnvironment(env);
            app.process.setProcessChannelMode(QProcess::MergedChannels);
            app.process.start(QStringLiteral(MORVANE_APP_PATH), {});
            QVERIFY(app.process.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(shows("pane.smartScan"), 30'000);
            if (start == 0)
                QTRY_VERIFY_WITH_TIMEOUT(waitsOnTheShare(app.process.processId()), 30'000);
            x({"mousemove", "640", "450", "click", "1"});
            x({"key", "ctrl+q"});
            QVERIFY2(app.process.waitForFinished(60'000), "the application did not end");
            const QByteArray output = app.process.readAll();
            QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process.exitCode(), 0);
            QVERIFY2(!output.contains(".qml:"), output.constData());
        }
#endif
    }
};

int main(int argc, char** argv)
{
    // Started again as the host of an application's end (see above).
    if (qEnvironmentVariableIsSet(kHost))
        return host(argc, argv);
    MorvaneTest::prepareEnvironment();
    QApplication app(argc, argv);
    MorvaneTest::prepareApplication();
    QuitTest tc;
    return MorvaneTest::run(&tc, argc, argv);
}

#include "tst_quit.moc"
