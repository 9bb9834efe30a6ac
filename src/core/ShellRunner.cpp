#include "core/ScannerEngine.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<qint64> g_timeoutMs{120'000};

QString shellProgram()
{
    static const QString shell = QFileInfo::exists(QStringLiteral("/bin/zsh")) ? QStringLiteral("/bin/zsh")
                                                                                : QStringLiteral("/bin/sh");
    return shell;
}

// Runs a child in its own process group, reads its standard output to the end
// and returns it decoded and trimmed; empty on any failure or on time-out.
QString runChild(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(10'000))
        return {};
    const qint64 pid = process.processId();
    // waitForFinished keeps reading the pipe while it waits, so a child that
    // prints more than a pipe holds never blocks.
    if (!process.waitForFinished(int(g_timeoutMs.load()))) {
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        process.waitForFinished(5'000);
        return {};
    }
    const QByteArray out = process.readAllStandardOutput();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(out);
    if (decoder.hasError())
        return {};
    return text.trimmed();
}

} // namespace

std::chrono::milliseconds ScannerEngine::shellTimeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }

void ScannerEngine::setShellTimeout(std::chrono::milliseconds timeout) { g_timeoutMs.store(timeout.count()); }

QString ScannerEngine::runShell(const QString& commandLine)
{
    QMutexLocker lock(&m_serial);
    return runChild(shellProgram(), {QStringLiteral("-c"), commandLine});
}

QString ScannerEngine::runCommand(const QString& program, const QStringList& arguments)
{
    QMutexLocker lock(&m_serial);
    return runChild(program, arguments);
}
