/*
 * Starts one program with posix_spawnp, gives it a close-on-exec pipe as standard output, and
 * reads that pipe until end-of-file or until the time bound runs out. The same clock and deadline
 * then cover reaping the child: reap() polls waitpid with a growing pause. When the output or the
 * wait outlasts the bound, stopGroup() kills the child's session group. The Result records whether
 * the program started, whether it timed out, its exit code and its output.
 */
#include "platform/ChildProcess.h"

#include "platform/FileFacts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ChildProcess {

namespace {

// Stops the child's whole process group and reaps the child.
void stopGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    // Only an interrupted wait is retried, so the killed child is always collected rather than
    // left as a zombie.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child to exit until `deadline` (ms of `clock`); false when it
// is still running then. `status` receives its wait status when known.
bool reap(pid_t pid, const QElapsedTimer& clock, qint64 deadline, std::optional<int>& status)
{
    // The pause doubles from 1 ms and stops growing at 20 ms (1, 2, 4, 8, 16, 20, 20, ...), so a
    // quick exit is seen soon without spinning through a long wait.
    int pause = 1;
    for (;;) {
        int raw = 0;
        const pid_t r = ::waitpid(pid, &raw, WNOHANG);
        if (r == pid) {
            status = raw;
            return true;
        }
        if (r < 0 && errno != EINTR)
            return true; // already reaped elsewhere
        if (clock.elapsed() >= deadline)
            return false;
        ::usleep(useconds_t(pause) * 1000);
        pause = std::min(pause * 2, 20);
    }
}

} // namespace

Result run(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound, Errors errors)
{
    Result result;
    QList<QByteArray> args;
    args << FileFacts::encode(program);
    for (const QString& a : arguments)
        args << FileFacts::encode(a);
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Both ends are close-on-exec; the dup2 actions give the child its own copies on stdout (and
    // stderr) without that flag, so the read end never leaks into the child.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (errors == Errors::withOutput)
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    else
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
    // Right after spawning, the parent closes its write end; while the parent held it, read()
    // would never see end-of-file.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    result.started = true;

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = bound.count();
    char buffer[65536];
    for (;;) {
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Each poll waits at most one second, so the deadline is checked again even while the
        // child writes nothing.
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break; // the end of the output
    }
    ::close(out[0]);
    std::optional<int> status;
    // A timeout while reading skips the wait; otherwise reap() gets what remains of the same
    // deadline, so output and exit together stay within `bound`.
    if (result.timedOut || !reap(pid, clock, deadline, status)) {
        stopGroup(pid);
        result.timedOut = true;
        return result;
    }
    if (status && WIFEXITED(*status))
        result.exitCode = WEXITSTATUS(*status);
    return result;
}

} // namespace ChildProcess
