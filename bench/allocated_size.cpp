// Measures ScannerEngine::allocatedSize() of a generated tree against
// `du -s -B1` and `gdu -n -s -p` on the same tree, warm cache, interleaved
// runs, medians; prints the times, the ratios to du, the byte totals and the
// peak memory of each.
//
//   bench_allocated_size [--entries N] [--runs R] [--dir PATH] [--keep]
//
// The tree (no hidden entries, no packages, no hard links) is generated under
// PATH (default: a new folder in /tmp) and removed afterwards unless --keep.
// An existing tree made by an earlier --keep run of the same size is reused.
// Run it pinned too: taskset -c 0,1 bench_allocated_size
// On a machine shared with other sessions the scheduler shares the processors
// between sessions, not threads; give the run its own session and weight so
// that every tool gets the processors:
//   setsid sh -c 'echo -15 > /proc/self/autogroup; exec bench_allocated_size'
//
// Our walk runs in a child process of this program (`--measure PATH`) so that
// its peak memory is measured like the peers' (with GNU time, one extra run
// each); its time is that of the call, and that of the process is shown too.
// du counts the root folder's own blocks, the walk does not: the totals agree
// up to that.

#include "BenchTools.h"

#include "core/AllocatedSizeWalk.h"
#include "core/ScannerEngine.h"

#include <QElapsedTimer>
#include <QString>

namespace {

using Bench::makeDir;
using Bench::median;
using Bench::writeFile;

struct Result {
    double ms = 0;        // wall time of the process
    double callMs = -1;   // our walk: time of the call itself
    long long bytes = -1; // what the tool printed
};

std::string g_errors; // the peers' standard error, in the benchmark's folder

Result run(const std::vector<std::string>& args, std::string* output)
{
    const Bench::Run r = Bench::run(args, g_errors);
    if (output)
        *output = r.output;
    Result result;
    result.ms = r.ms;
    result.bytes = std::strtoll(r.output.c_str(), nullptr, 10);
    return result;
}

// A tree of about `entries` entries shaped like a home folder's caches:
// folders of folders of files, file sizes from empty to tens of kilobytes,
// a few deep chains and one wide folder. Returns the entries made.
long long generate(const std::string& root, long long entries)
{
    mkdir(root.c_str(), 0755);
    const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return 0;
    long long made = 0;
    unsigned seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    char name[64];
    // One wide folder of 5% of the entries.
    const int wide = makeDir(rootFd, "wide");
    ++made;
    for (long long i = 0; i < entries / 20; ++i, ++made) {
        std::snprintf(name, sizeof name, "entry-%06lld.dat", i);
        writeFile(wide, name, (next() >> 8) % 3 == 0 ? (next() >> 8) % 12000 : 0);
    }
    close(wide);
    // Deep chains of 40 levels.
    for (int c = 0; c < 8; ++c) {
        std::snprintf(name, sizeof name, "chain-%d", c);
        int fd = makeDir(rootFd, name);
        ++made;
        for (int level = 0; level < 40 && fd >= 0; ++level) {
            writeFile(fd, "node.bin", (next() >> 8) % 20000);
            const int child = makeDir(fd, "next");
            made += 2;
            close(fd);
            fd = child;
        }
        if (fd >= 0)
            close(fd);
    }
    // The bulk: top folders -> 10 folders -> 10 folders -> files.
    for (int top = 0; made < entries; ++top) {
        std::snprintf(name, sizeof name, "app-%03d", top);
        const int a = makeDir(rootFd, name);
        ++made;
        for (int i = 0; i < 10 && made < entries; ++i) {
            std::snprintf(name, sizeof name, "group-%02d", i);
            const int b = makeDir(a, name);
            ++made;
            for (int j = 0; j < 10 && made < entries; ++j) {
                std::snprintf(name, sizeof name, "part-%02d", j);
                const int c = makeDir(b, name);
                ++made;
                const int files = 20 + int((next() >> 8) % 160);
                for (int k = 0; k < files && made < entries; ++k, ++made) {
                    std::snprintf(name, sizeof name, "object-%03d.cache", k);
                    const unsigned kind = (next() >> 8) % 10;
                    writeFile(c, name, kind < 5 ? 0 : kind < 9 ? (next() >> 8) % 4000 : (next() >> 8) % 60000);
                }
                close(c);
            }
            close(b);
        }
        close(a);
    }
    close(rootFd);
    return made;
}

int measureOnce(const char* path)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 bytes = ScannerEngine::allocatedSize(QString::fromLocal8Bit(path));
    const qint64 ns = timer.nsecsElapsed();
    std::printf("%lld %.3f\n", static_cast<long long>(bytes), double(ns) / 1e6);
    return 0;
}

long long rootBlocks(const std::string& root)
{
    struct stat st {};
    return lstat(root.c_str(), &st) == 0 ? (long long)st.st_blocks * 512 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0) {
        if (argc == 4) { // a fixed number of threads, to study the walk
            AllocatedSizeWalk::Tuning t;
            t.threads = std::atoi(argv[3]);
            AllocatedSizeWalk::setTuning(t);
        }
        return measureOnce(argv[2]);
    }

    const Bench::Options options = Bench::parseOptions(argc, argv, 7, 300'000);
    const std::string& dir = options.dir;
    const int runs = options.runs;
    const long long entries = options.entries;
    const std::string root = dir + "/tree";
    const std::string marker = dir + "/entries-" + std::to_string(entries);
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());

    if (access(marker.c_str(), F_OK) == 0) {
        std::printf("tree: %s (%lld entries, reused)\n", root.c_str(), entries);
    } else {
        const double t = Bench::now();
        const long long made = generate(root, entries);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("tree: %s (%lld entries, generated in %.1f s)\n", root.c_str(), made, (Bench::now() - t) / 1e3);
    }
    std::fflush(stdout);
    g_errors = dir + "/errors";

    const std::string self = Bench::selfPath();
    const std::vector<std::string> ours = {self, "--measure", root};
    const std::vector<std::string> du = {"du", "-s", "-B1", root};
    const std::vector<std::string> gdu = {"gdu", "-n", "-s", "-p", "--no-prefix", root};

    // Warm the cache (and each tool) once.
    run(du, nullptr);
    run(gdu, nullptr);
    run(ours, nullptr);

    std::vector<double> duMs, gduMs, oursMs, oursCallMs;
    Result duLast, gduLast, oursLast;
    for (int r = 0; r < runs; ++r) {
        std::string text;
        duLast = run(du, nullptr);
        gduLast = run(gdu, nullptr);
        oursLast = run(ours, &text);
        const size_t space = text.find(' ');
        if (space != std::string::npos)
            oursLast.callMs = std::atof(text.c_str() + space + 1);
        duMs.push_back(duLast.ms);
        gduMs.push_back(gduLast.ms);
        oursMs.push_back(oursLast.ms);
        oursCallMs.push_back(oursLast.callMs);
    }
    const long duPeak = Bench::peakKb(du, dir);
    const long gduPeak = Bench::peakKb(gdu, dir);
    const long oursPeak = Bench::peakKb(ours, dir);

    const double duMed = median(duMs);
    const double gduMed = median(gduMs);
    const double oursMed = median(oursMs);
    const double callMed = median(oursCallMs);
    const long long ownBlocks = rootBlocks(root);
    std::printf("\n%d interleaved runs, medians, warm cache\n", runs);
    std::printf("%-28s %10s %8s %16s %10s\n", "tool", "ms", "x du", "bytes", "peak MB");
    std::printf("%-28s %10.1f %8.2f %16lld %10.1f\n", "du -s -B1", duMed, 1.0, duLast.bytes, duPeak / 1024.0);
    std::printf("%-28s %10.1f %8.2f %16lld %10.1f\n", "gdu -n -s -p", gduMed, gduMed / duMed, gduLast.bytes,
                gduPeak / 1024.0);
    std::printf("%-28s %10.1f %8.2f %16lld %10.1f\n", "allocatedSize (the call)", callMed, callMed / duMed,
                oursLast.bytes, oursPeak / 1024.0);
    std::printf("%-28s %10.1f %8.2f\n", "allocatedSize (its process)", oursMed, oursMed / duMed);
    const long long expected = duLast.bytes - ownBlocks;
    std::printf("\nroot folder's own blocks: %lld; du minus them: %lld; walk %s du\n", ownBlocks, expected,
                oursLast.bytes == expected ? "agrees with" : "DIFFERS FROM");
    std::printf("gdu %s du\n", gduLast.bytes == duLast.bytes ? "agrees with" : "differs from");

    Bench::finish(options);
    return oursLast.bytes == expected ? 0 : 1;
}
