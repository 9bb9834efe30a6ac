// Moves many small files to the Trash through ScannerEngine::trashFiles and,
// on an identical fresh set, through `gio trash` (GLib's implementation of the
// same freedesktop Trash, all paths handed to one process). The home folder
// lies on a tmpfs mounted for the run under /tmp (as root; otherwise on /tmp's
// own file system, as printed), so that the disk's own noise stays out; not in
// /dev/shm, where the removal guard refuses everything. Runs are
// interleaved (the order alternates), and medians of wall time, of user +
// system CPU and of futex calls (a kernel tracepoint counter, when the kernel
// lets this program open one) are printed with their ratios and the targets.
// The targets depend on the processors the program may use: run it as it is
// on the 8-core machine, and under `taskset -c 0,1` for two.
//
//   bench_trash_batch [files=10000] [runs=5]
#include "BenchTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double seconds = 0;
    double user = 0;
    double system = 0;
    long long futexCalls = -1; // -1: not counted
    double cpu() const { return user + system; }
};

// Counts the futex calls of this process's threads and of the threads and
// processes it starts from now on (they add theirs when they end).
class FutexCounter {
public:
    FutexCounter()
    {
        const int id = tracepointId();
        if (id < 0)
            return;
        perf_event_attr attr {};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_TRACEPOINT;
        attr.config = quint64(id);
        attr.inherit = 1;
        attr.disabled = 0;
        m_fd = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    }
    ~FutexCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FutexCounter(const FutexCounter&) = delete;
    FutexCounter& operator=(const FutexCounter&) = delete;

    // The calls so far; -1 when the counter could not be opened.
    long long calls() const
    {
        quint64 value = 0;
        if (m_fd < 0 || ::read(m_fd, &value, sizeof value) != ssize_t(sizeof value))
            return -1;
        return (long long)(value);
    }

    static int tracepointId()
    {
        for (const char* path : {"/sys/kernel/tracing/events/syscalls/sys_enter_futex/id",
                                 "/sys/kernel/debug/tracing/events/syscalls/sys_enter_futex/id"}) {
            if (FILE* f = std::fopen(path, "r")) {
                int id = -1;
                if (std::fscanf(f, "%d", &id) != 1)
                    id = -1;
                std::fclose(f);
                if (id >= 0)
                    return id;
            }
        }
        return -1;
    }

private:
    int m_fd = -1;
};

double secondsOf(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

Sample usageBetween(const rusage& before, const rusage& after, double seconds)
{
    return {seconds, secondsOf(after.ru_utime) - secondsOf(before.ru_utime),
            secondsOf(after.ru_stime) - secondsOf(before.ru_stime)};
}

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A fresh folder of `count` files of 100 bytes each; their paths.
QStringList makeSet(const QString& dir, int count)
{
    QDir().mkpath(dir);
    const QByteArray content(100, 'x');
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/file-%1.dat").arg(i, 5, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        ::close(fd);
        paths << path;
    }
    return paths;
}

int countEntries(const QString& dir)
{
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return -1;
    int n = 0;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ++n;
    ::closedir(d);
    return n;
}

// Leaves the Trash empty with its folders in place, so that every run starts alike.
void clearTrash()
{
    for (const QString& dir : {Trash::filesPath(), Trash::infoPath()}) {
        FileOps::removeForGood(dir);
        QDir().mkpath(dir);
    }
}

void checkTrashed(const char* who, int expected)
{
    const int files = countEntries(Trash::filesPath());
    const int records = countEntries(Trash::infoPath());
    if (files != expected || records != expected) {
        std::fprintf(stderr, "%s: %d items and %d records in the Trash, expected %d\n", who, files, records,
                     expected);
        std::exit(1);
    }
}

Sample runEngine(const QStringList& paths)
{
    QList<ScannerEngine::PickedFile> files;
    files.reserve(paths.size());
    for (const QString& p : paths)
        files.append({p, p.mid(p.lastIndexOf(QLatin1Char('/')) + 1), 100});
    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    const FutexCounter futex;
    const double start = now();
    QSet<QString> moved;
    {
        ScannerEngine engine;
        moved = engine.trashFiles(files, {});
    }
    const double seconds = now() - start;
    const long long futexCalls = futex.calls();
    ::getrusage(RUSAGE_SELF, &after);
    if (moved.size() != paths.size()) {
        std::fprintf(stderr, "trashFiles moved %lld of %lld\n", qlonglong(moved.size()), qlonglong(paths.size()));
        std::exit(1);
    }
    checkTrashed("trashFiles", int(paths.size()));
    Sample sample = usageBetween(before, after, seconds);
    sample.futexCalls = futexCalls;
    return sample;
}

Sample runGio(const QStringList& paths)
{
    std::vector<QByteArray> args = {"gio", "trash"};
    for (const QString& p : paths)
        args.push_back(QFile::encodeName(p));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const FutexCounter futex;
    const double start = now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "gio", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start gio (Debian package libglib2.0-bin)\n");
        std::exit(1);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "gio trash failed\n");
        std::exit(1);
    }
    checkTrashed("gio trash", int(paths.size()));
    Sample sample = usageBetween(rusage{}, usage, seconds);
    sample.futexCalls = futex.calls();
    return sample;
}

// One line of the verdict: the figure, its target and whether it is met.
void verdict(const char* what, double value, double target, const char* unit)
{
    std::printf("  %-34s %7.2f%s  target <= %.2f%s  %s\n", what, value, unit, target, unit,
                value <= target ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    char base[] = "/tmp/morvane-bench-XXXXXX";
    if (!::mkdtemp(base)) {
        std::fprintf(stderr, "cannot make a folder in /tmp\n");
        return 1;
    }
    const bool onTmpfs = ::mount("tmpfs", base, "tmpfs", 0, "size=2g,mode=0700") == 0;
    const QString home = QFile::decodeName(base) + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));

    std::printf("Trash move of %d files of 100 bytes, home on %s (%s), %d interleaved runs\n", count,
                onTmpfs ? "tmpfs" : "the disk", base, runs);
    const int processors = Bench::allowedProcessors();
    std::printf("processors allowed: %d\n", processors);
    std::vector<double> ourTime, ourCpu, ourFutex, gioTime, gioCpu, gioFutex;
    bool futexCounted = true;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool engineTurn = (turn == 0) == (run % 2 == 0);
            clearTrash();
            const QString dir = home + QStringLiteral("/.cache/set-%1-%2").arg(run).arg(turn);
            const QStringList paths = makeSet(dir, count);
            const Sample s = engineTurn ? runEngine(paths) : runGio(paths);
            (engineTurn ? ourTime : gioTime).push_back(s.seconds);
            (engineTurn ? ourCpu : gioCpu).push_back(s.cpu());
            (engineTurn ? ourFutex : gioFutex).push_back(double(s.futexCalls));
            futexCounted = futexCounted && s.futexCalls >= 0;
            std::printf("  run %d %-10s %7.3f s  cpu %7.3f s (user %.3f, system %.3f)  futex calls %lld\n", run + 1,
                        engineTurn ? "trashFiles" : "gio trash", s.seconds, s.cpu(), s.user, s.system,
                        s.futexCalls);
            FileOps::removeForGood(dir);
        }
    }
    clearTrash();
    FileOps::removeForGood(home);
    if (onTmpfs)
        ::umount2(base, MNT_DETACH);
    ::rmdir(base);

    using Bench::median;
    const double ot = median(ourTime), gt = median(gioTime), oc = median(ourCpu), gc = median(gioCpu);
    std::printf("median     trashFiles %7.3f s  cpu %7.3f s", ot, oc);
    if (futexCounted)
        std::printf("  futex calls %.0f", median(ourFutex));
    std::printf("\nmedian     gio trash  %7.3f s  cpu %7.3f s", gt, gc);
    if (futexCounted)
        std::printf("  futex calls %.0f", median(gioFutex));
    std::printf("\nratio trashFiles / gio trash: time %.2fx, cpu %.2fx\n", ot / gt, oc / gc);

    // Targets for 8 processors, and for 2 (taskset -c 0,1).
    const bool two = processors <= 2;
    std::printf("targets for %s processors (%d allowed):\n", two ? "2" : "8", processors);
    verdict("wall time, trashFiles / gio trash", ot / gt, two ? 0.9 : 0.5, "x");
    verdict("CPU time, trashFiles / gio trash", oc / gc, 1.2, "x");
    // The futex bound is set for 8 processors; on 2 the figure is printed alone.
    if (futexCounted && !two)
        verdict("futex calls per file, trashFiles", median(ourFutex) / count, 1.0, " ");
    else if (futexCounted)
        std::printf("  futex calls per file, trashFiles      %.2f   (no target for 2 processors)\n",
                    median(ourFutex) / count);
    else
        std::printf("  futex calls not counted: the kernel's syscalls:sys_enter_futex tracepoint could not be opened"
                    " (run as root); count them with strace -c -f -e trace=futex\n");
    if (processors != 2 && processors != 8)
        std::printf("  (the targets were set for 8 and 2 processors)\n");
    return 0;
}
