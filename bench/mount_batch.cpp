// What many mounts on the machine cost the removals: 300 small folders moved
// to the Trash and the Trash emptied, and 300 removed for good, through
// ScannerEngine's batch, with 2,000 extra tmpfs mounts outside the home and
// with none. The peers do the same on identical fresh sets: `gio trash` (all
// paths handed to one process) and `rm -rf`; their output goes to files in
// the benchmark's folder. Runs as root, in a mount namespace of its own: the
// home and the extra mounts are tmpfs mounts under a folder of /tmp that no
// other process sees. Runs are interleaved (the order alternates); medians
// of wall time are printed with the ratio of each step with the mounts to
// the same step without, and the target (at most 1.5x).
//
//   bench_mount_batch [folders=300] [mounts=2000] [runs=5]
#include "BenchTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// `count` folders of two small files and a subfolder with one, in `dir`;
// their paths.
QStringList makeSet(const QString& dir, int count)
{
    QStringList paths;
    paths.reserve(count);
    const int parent = Bench::makePath(AT_FDCWD, QFile::encodeName(dir).toStdString());
    for (int i = 0; i < count && parent >= 0; ++i) {
        const std::string name = "folder-" + std::to_string(i);
        const int folder = Bench::makeDir(parent, name.c_str());
        const int sub = folder >= 0 ? Bench::makeDir(folder, "sub") : -1;
        const bool written = sub >= 0 && Bench::writeFile(folder, "a.dat", 100) && Bench::writeFile(folder, "b.dat", 300)
                             && Bench::writeFile(sub, "c.dat", 200);
        if (folder >= 0)
            ::close(folder);
        if (sub >= 0)
            ::close(sub);
        if (!written) {
            std::fprintf(stderr, "cannot write the set in %s\n", qPrintable(dir));
            std::exit(1);
        }
        paths << dir + QLatin1Char('/') + QString::fromStdString(name);
    }
    if (parent < 0) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        std::exit(1);
    }
    ::close(parent);
    return paths;
}

QList<JunkItem> itemsOf(const QStringList& paths)
{
    QList<JunkItem> items;
    for (const QString& path : paths)
        items.append(JunkItem::make(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), path, 600));
    return items;
}

int entriesIn(const QString& dir)
{
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

void expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

// The extra mounts: `count` small tmpfs mounts in `dir` (outside the home).
void mountMany(const QString& dir, int count)
{
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QByteArray point = QFile::encodeName(dir) + "/m" + QByteArray::number(i);
        ::mkdir(point.constData(), 0755);
        if (::mount("morvane-bench", point.constData(), "tmpfs", 0, "size=64k") != 0) {
            std::perror("mount");
            std::exit(1);
        }
    }
}

void unmountMany(const QString& dir, int count)
{
    for (int i = 0; i < count; ++i)
        ::umount2((QFile::encodeName(dir) + "/m" + QByteArray::number(i)).constData(), MNT_DETACH);
}

struct Turn {
    double move = 0, empty = 0, forGood = 0, gio = 0, rm = 0;
};

// One turn of every step on fresh sets in `dir`; the peers write to `folder`.
Turn runTurn(const QString& dir, int count, const std::string& folder)
{
    Turn t;
    ScannerEngine engine;

    const QStringList moved = makeSet(dir + QStringLiteral("/move"), count);
    double start = now();
    const auto outcomes = engine.deleteItems(itemsOf(moved), true, {});
    t.move = now() - start;
    int trashed = 0;
    for (const auto& outcome : outcomes)
        trashed += outcome.trashedURL ? 1 : 0;
    expect(trashed == count, "not every folder moved to the Trash");

    start = now();
    const qint64 freed = engine.emptyTrash();
    t.empty = now() - start;
    expect(freed > 0 && entriesIn(Trash::filesPath()) == 0 && entriesIn(Trash::infoPath()) == 0,
           "the Trash was not emptied");

    const QStringList removed = makeSet(dir + QStringLiteral("/remove"), count);
    start = now();
    qint64 gone = 0;
    for (const auto& outcome : engine.deleteItems(itemsOf(removed), false, {}))
        gone += outcome.reclaimed > 0 ? 1 : 0;
    t.forGood = now() - start;
    expect(gone == count && entriesIn(dir + QStringLiteral("/remove")) == 0, "not every folder was removed");

    std::vector<std::string> gio = {"gio", "trash"};
    for (const QString& path : makeSet(dir + QStringLiteral("/gio"), count))
        gio.push_back(QFile::encodeName(path).toStdString());
    const Bench::Run g = Bench::run(gio, folder + "/gio.err", {}, folder + "/gio.out");
    expect(g.status == 0 && entriesIn(Trash::filesPath()) == count, "gio trash failed (Debian package libglib2.0-bin)");
    t.gio = g.ms / 1000;
    FileOps::removeForGood(Trash::filesPath());
    FileOps::removeForGood(Trash::infoPath());
    QDir().mkpath(Trash::filesPath());
    QDir().mkpath(Trash::infoPath());

    std::vector<std::string> rm = {"rm", "-rf"};
    for (const QString& path : makeSet(dir + QStringLiteral("/rm"), count))
        rm.push_back(QFile::encodeName(path).toStdString());
    const Bench::Run r = Bench::run(rm, folder + "/rm.err", {}, folder + "/rm.out");
    expect(r.status == 0 && entriesIn(dir + QStringLiteral("/rm")) == 0, "rm -rf failed");
    t.rm = r.ms / 1000;
    FileOps::removeForGood(dir);
    return t;
}

void verdict(const char* what, double value, double target)
{
    std::printf("  %-40s %6.2fx  target <= %.2fx  %s\n", what, value, target, value <= target ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: the mounts made here are this process's alone.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "bench_mount_batch mounts tmpfs folders in a mount namespace of its own: run it as root\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const int mounts = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    char base[] = "/tmp/morvane-bench-mounts-XXXXXX";
    if (!::mkdtemp(base) || ::mount("morvane-bench", base, "tmpfs", 0, "size=512m,mode=0700") != 0) {
        std::fprintf(stderr, "cannot mount a tmpfs in /tmp\n");
        return 1;
    }
    const std::string folder(base);
    const QString top = QFile::decodeName(base);
    const QString home = top + QStringLiteral("/home");
    const QString extra = top + QStringLiteral("/extra");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    QDir().mkpath(Trash::filesPath());
    QDir().mkpath(Trash::infoPath());

    const int before = int(Mounts::readTable().count('\n'));
    std::printf("%d small folders (3 files, 1 subfolder each) moved to the Trash and emptied, and removed for good;\n"
                "with %d extra tmpfs mounts outside the home and with none (%d mounts in this namespace)\n"
                "home on a tmpfs at %s, %d interleaved runs, %d processors allowed\n",
                count, mounts, before, base, runs, Bench::allowedProcessors());
    std::vector<double> ours[2][3], peers[2][2];
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool many = (turn == 0) == (run % 2 == 0);
            if (many)
                mountMany(extra, mounts);
            const Turn t = runTurn(home + QStringLiteral("/.cache/run-%1-%2").arg(run).arg(turn), count, folder);
            if (many)
                unmountMany(extra, mounts);
            const int m = many ? 1 : 0;
            ours[m][0].push_back(t.move);
            ours[m][1].push_back(t.empty);
            ours[m][2].push_back(t.forGood);
            peers[m][0].push_back(t.gio);
            peers[m][1].push_back(t.rm);
            std::printf("  run %d %-14s move %.3f s  empty %.3f s  for good %.3f s  |  gio trash %.3f s  rm -rf %.3f s\n",
                        run + 1, many ? "with mounts" : "without", t.move, t.empty, t.forGood, t.gio, t.rm);
        }
    }
    FileOps::removeForGood(home);
    ::umount2(base, MNT_DETACH);
    ::rmdir(base);

    using Bench::median;
    const char* steps[] = {"move to the Trash", "empty the Trash", "remove for good"};
    std::printf("medians              without    with %d mounts   ratio\n", mounts);
    for (int s = 0; s < 3; ++s)
        std::printf("  %-18s %8.3f s  %8.3f s        %.2fx\n", steps[s], median(ours[0][s]), median(ours[1][s]),
                    median(ours[1][s]) / median(ours[0][s]));
    std::printf("  %-18s %8.3f s  %8.3f s        %.2fx   (peer)\n", "gio trash", median(peers[0][0]),
                median(peers[1][0]), median(peers[1][0]) / median(peers[0][0]));
    std::printf("  %-18s %8.3f s  %8.3f s        %.2fx   (peer)\n", "rm -rf", median(peers[0][1]), median(peers[1][1]),
                median(peers[1][1]) / median(peers[0][1]));
    std::printf("with the mounts against without:\n");
    for (int s = 0; s < 3; ++s)
        verdict(steps[s], median(ours[1][s]) / median(ours[0][s]), 1.5);
    return 0;
}
