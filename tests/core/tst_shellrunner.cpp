#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"

#include "core/ScannerEngine.h"

#include <csignal>

namespace {
// True while `pid` runs (a killed process waiting to be reaped does not).
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ::kill(pid, 0) == 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}
} // namespace

// The shell runner: the command line as written through the shell, standard
// output only, trimmed, empty on failure, bounded in time.
class ShellRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ScannerEngine::setShellTimeout(std::chrono::seconds(120)); }

    void runShell_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addRow("plain output") << "echo hello" << "hello";
        QTest::addRow("trimmed at both ends") << "printf '\\n  a  b \\t\\n\\n'" << "a  b";
        QTest::addRow("standard error never mixes in") << "echo out; echo err >&2" << "out";
        QTest::addRow("exit status ignored") << "echo partial; exit 3" << "partial";
        QTest::addRow("output before a crash kept") << "echo before; kill -SEGV $$" << "before";
        QTest::addRow("shell does pipes and quotes") << "echo 'a{{b}}' | tr ab xy" << "x{{y}}";
        QTest::addRow("redirection as written") << "echo gone >/dev/null; echo kept" << "kept";
        QTest::addRow("nothing printed") << "true" << "";
        QTest::addRow("unknown command") << "no-such-command-morvane 2>/dev/null" << "";
        QTest::addRow("not UTF-8") << "printf 'ok\\377\\376'" << "";
        QTest::addRow("UTF-8 kept") << "printf 'caf\\303\\251 \\342\\200\\224'" << QString::fromUtf8("café —");
        QTest::addRow("standard input is empty") << "cat; echo done" << "done";
    }
    void runShell()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        ScannerEngine engine;
        QCOMPARE(engine.runShell(command), output);
    }

    // More than a pipe holds: read while the child runs, so it never blocks.
    void largeOutputReadWhole()
    {
        ScannerEngine engine;
        const QString out = engine.runShell("head -c 3000000 /dev/zero | tr '\\0' a; echo; echo end");
        QCOMPARE(out.size(), 3000000 + 4);
        QVERIFY(out.endsWith("\nend"));
    }

    // A tool found first on PATH is the one that runs.
    void usesPathLookup()
    {
        FakeTools tools;
        tools.printing("docker", "fake docker\n");
        ScannerEngine engine;
        QCOMPARE(engine.runShell("docker info --format '{{.ID}}' 2>/dev/null"), QString("fake docker"));
        QCOMPARE(tools.runs("docker"), 1);
    }

    // A command past the bound yields nothing, and its whole process group
    // (the shell and what it started) is stopped.
    void hungCommandIsStoppedWithItsGroup()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        ScannerEngine::setShellTimeout(std::chrono::milliseconds(300));
        ScannerEngine engine;
        QElapsedTimer timer;
        timer.start();
        const QString out = engine.runShell("echo early; sleep 60 & echo $! > '" + pidFile + "'; wait");
        QCOMPARE(out, QString());
        QVERIFY2(timer.elapsed() < 30'000, "the runner waited for the hung command");
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const pid_t sleeper = pid_t(f.readAll().trimmed().toInt());
        QVERIFY(sleeper > 0);
        QTRY_VERIFY(!isRunning(sleeper));
    }

    // The output is read to its end: what a background child of the shell
    // prints after the shell exited still counts.
    void outputReadToItsEnd()
    {
        ScannerEngine engine;
        QCOMPARE(engine.runShell("echo a; (sleep 0.3; echo b) &"), QString("a\nb"));
    }

    // A command that closed its output but does not exit is bounded too.
    void silentHungCommandIsBounded()
    {
        ScannerEngine::setShellTimeout(std::chrono::milliseconds(300));
        ScannerEngine engine;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(engine.runShell("echo lost; exec >&-; sleep 60"), QString());
        QVERIFY2(timer.elapsed() < 30'000, "the runner waited for the hung command");
    }

    // The same runner without a shell: arguments reach the program literally.
    void runCommandPassesArgumentsLiterally()
    {
        ScannerEngine engine;
        const QString text = "$(echo injected); `echo x` 'q' \"d\" *";
        QCOMPARE(engine.runCommand("printf", {"%s", text}), text);
        QCOMPARE(engine.runCommand("/nonexistent/program", {}), QString());
    }
};

MORVANE_TEST_MAIN(ShellRunnerTest)
#include "tst_shellrunner.moc"
