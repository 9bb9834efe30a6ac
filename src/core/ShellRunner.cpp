#include "core/ScannerEngine.h"

#include "platform/ChildProcess.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <atomic>

namespace {

std::atomic<qint64> g_timeoutMs{120'000};

QString shellProgram()
{
    static const QString shell = QFileInfo::exists(QStringLiteral("/bin/zsh")) ? QStringLiteral("/bin/zsh")
                                                                                : QStringLiteral("/bin/sh");
    return shell;
}

// Runs `program` with `arguments` through ChildProcess within the bound.
// Returns the output decoded and trimmed; empty when the child cannot be
// started, prints no valid UTF-8 or outlives the bound.
QString runChild(const QString& program, const QStringList& arguments)
{
    const ChildProcess::Result run =
        ChildProcess::run(program, arguments, std::chrono::milliseconds(g_timeoutMs.load()));
    if (!run.started || run.timedOut)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(run.output);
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
