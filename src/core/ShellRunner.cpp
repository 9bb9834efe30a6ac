#include "core/ScannerEngine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::atomic<qint64> g_timeoutMs{120'000};

QString shellProgram()
{
    static const QString shell = QFileInfo::exists(QStringLiteral("/bin/zsh")) ? QStringLiteral("/bin/zsh")
                                                                                : QStringLiteral("/bin/sh");
    return shell;
}

// Stops the child's whole process group and reaps the child.
void stopGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child to exit until `deadline` (ms of `clock`); false when it
// is still running then.
bool reap(pid_t pid, const QElapsedTimer& clock, qint64 deadline)
{
    int pause = 1;
    for (;;) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true; // exited (or already reaped elsewhere)
        if (clock.elapsed() >= deadline)
            return false;
        ::usleep(useconds_t(pause) * 1000);
        pause = std::min(pause * 2, 20);
    }
}

// Runs `program` (looked up on PATH) with `arguments` in a new session, so it
// leads its own process group; standard input is empty and standard error
// discarded. Reads standard output to its end (every writer closed it), then
// waits for the child. Returns the output decoded and trimmed; empty when the
// child cannot be started, prints no valid UTF-8 or outlives the bound, in
// which case its whole group is killed.
QString runChild(const QString& program, const QStringList& arguments)
{
    QList<QByteArray> args;
    args << program.toLocal8Bit();
    for (const QString& a : arguments)
        args << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = g_timeoutMs.load();
    QByteArray bytes;
    char buffer[65536];
    bool expired = false;
    for (;;) {
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            expired = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break; // the end of the output
    }
    ::close(out[0]);
    if (expired || !reap(pid, clock, deadline)) {
        stopGroup(pid);
        return {};
    }

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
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
