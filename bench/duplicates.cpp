// Finds duplicate files with DuplicateScanner::findDuplicates (minimum size 0)
// and with the peer tools jdupes, rdfind, fdupes and rmlint, on one generated
// tree: 50,000 files of 256 bytes to 16 MiB (about 2.1 GB), about 12% of
// them in groups of 2 to 4 identical files and about 8% same-size near-copies
// that differ in their first, middle or last byte; no hidden files, links or
// empty files. Every tool runs as its own process (this program runs itself
// with --scan for Morvane), so start-up counts alike; the cache is warm (one
// untimed round first); runs are interleaved, the order turning each round.
// Prints each run, the medians, the ratios to jdupes and each process's peak
// memory; Morvane's peak is also given above its own baseline (its memory
// before the scan). Checks that Morvane finds the groups and files jdupes finds.
// Every peer writes its output into a file of this benchmark's own folder.
//
//   bench_duplicates [runs=5] [folder=/dev/shm]
//   taskset -c 0,1 bench_duplicates      (two processors)
#include "BenchTools.h"
#include "platform/FileOps.h"
#include "tools/duplicates/DuplicateScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 50'000;

// --- the tree -------------------------------------------------------------------------------

// Fills `bytes` from a seed: the same seed gives the same bytes.
void fill(std::vector<char>& bytes, uint64_t seed)
{
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(bytes.data() + i, &x, 8);
    }
    for (; i < bytes.size(); ++i)
        bytes[i] = char(x >> (8 * (i % 8)));
}

void write(const QString& path, const std::vector<char>& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    ::close(fd);
}

struct Tree {
    qint64 bytes = 0;
    int groups = 0;       // sets of identical files made on purpose
    int groupFiles = 0;
    int nearCopies = 0;
};

// Sizes: most files small (256 B to 64 KiB), about 1.2% large (64 KiB to
// 16 MiB), both log-uniform: about 2.1 GB in all.
qint64 drawSize(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const bool large = unit(random) < 0.012;
    const double lo = large ? 16 : 8, hi = large ? 24 : 16; // powers of two
    return qint64(std::pow(2.0, lo + (hi - lo) * unit(random)));
}

Tree makeTree(const QString& root)
{
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<int> copies(2, 4);
    std::uniform_int_distribution<int> where(0, 2);
    Tree tree;
    std::vector<char> bytes;
    int made = 0;
    uint64_t seed = 1;
    const auto pathOf = [&](int n) {
        return root + QStringLiteral("/d%1/e%2/file-%3.bin").arg(n % 50).arg(n % 500).arg(n);
    };
    for (int d = 0; d < 500; ++d)
        QDir().mkpath(root + QStringLiteral("/d%1/e%2").arg(d % 50).arg(d));
    const auto writeNext = [&](qint64 size, uint64_t contentSeed, int flipAt) {
        bytes.resize(size_t(size));
        fill(bytes, contentSeed);
        if (flipAt >= 0)
            bytes[size_t(flipAt)] = char(bytes[size_t(flipAt)] ^ 0x5A);
        write(pathOf(made++), bytes);
        tree.bytes += size;
    };
    while (made < kFiles) {
        std::uniform_real_distribution<double> unit(0, 1);
        const double kind = unit(random);
        const qint64 size = drawSize(random);
        if (kind < 0.05 && made + 4 <= kFiles) { // a group of identical files
            const int n = copies(random);
            const uint64_t s = seed++;
            for (int i = 0; i < n && made < kFiles; ++i)
                writeNext(size, s, -1);
            ++tree.groups;
            tree.groupFiles += n;
        } else if (kind < 0.09 && made + 2 <= kFiles) { // a same-size near-copy
            const uint64_t s = seed++;
            const int spot = where(random);
            writeNext(size, s, -1);
            writeNext(size, s, spot == 0 ? 0 : spot == 1 ? int(size / 2) : int(size - 1));
            tree.nearCopies += 2;
        } else {
            writeNext(size, seed++, -1);
        }
    }
    return tree;
}

// --- runs -------------------------------------------------------------------------------------

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// jdupes -q: the files of each set on lines of their own, sets separated by a blank line.
std::pair<int, int> countSets(const QByteArray& listing)
{
    int sets = 0, files = 0, inSet = 0;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty()) {
            sets += inSet > 1 ? 1 : 0;
            inSet = 0;
        } else {
            ++inSet;
            ++files;
        }
    }
    sets += inSet > 1 ? 1 : 0;
    return {sets, files};
}

long kbOf(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The --scan child: prints "<groups> <files> <baseline kB> <peak kB>".
int scanOnly(const QString& root)
{
    const long baseline = kbOf("VmRSS:");
    DuplicateScanner scanner;
    const QList<DuplicateGroup> groups = scanner.findDuplicates({root}, 0, {});
    qint64 files = 0;
    for (const DuplicateGroup& g : groups)
        files += g.files.size();
    std::printf("%lld %lld %ld %ld %d\n", qlonglong(groups.size()), qlonglong(files), baseline, kbOf("VmHWM:"),
                scanner.settings().threads);
    return 0;
}

bool onPath(const char* program)
{
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray& dir : path.split(':')) {
        if (::access((dir + '/' + program).constData(), X_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--scan") == 0)
        return scanOnly(QFile::decodeName(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QByteArray parent = argc > 2 ? QByteArray(argv[2]) : QByteArray("/dev/shm");

    QByteArray base = parent + "/morvane-bench-dups-XXXXXX";
    if (!::mkdtemp(base.data())) {
        std::fprintf(stderr, "cannot make a folder in %s\n", parent.constData());
        return 1;
    }
    const QString folder = QFile::decodeName(base);
    const QString tree = folder + QStringLiteral("/tree");
    const QString outputs = folder + QStringLiteral("/out");
    QDir().mkpath(outputs);
    std::printf("Generating %d files under %s …\n", kFiles, qPrintable(tree));
    std::fflush(stdout);
    const Tree made = makeTree(tree);
    std::printf("%.2f GB; %d sets of identical files (%d files, %.1f%%); %d same-size near-copies (%.1f%%)\n",
                made.bytes / 1e9, made.groups, made.groupFiles, 100.0 * made.groupFiles / kFiles, made.nearCopies,
                100.0 * made.nearCopies / kFiles);

    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const std::string root = QFile::encodeName(tree).toStdString();
    const std::string out = QFile::encodeName(outputs).toStdString();
    struct Tool {
        const char* name;
        std::vector<std::string> args;
        std::vector<double> seconds;
        long peakKb = 0;
    };
    std::vector<Tool> tools = {
        {"morvane", {self, "--scan", root}, {}, 0},
        {"jdupes", {"jdupes", "-r", "-q", root}, {}, 0},
        {"rdfind", {"rdfind", "-makeresultsfile", "false", root}, {}, 0},
        {"fdupes", {"fdupes", "-r", "-q", root}, {}, 0},
        {"rmlint", {"rmlint", "-T", "df", "-o", "json:" + out + "/rmlint.json", root}, {}, 0},
    };
    std::erase_if(tools, [](const Tool& t) {
        const bool missing = std::strcmp(t.name, "morvane") != 0 && !onPath(t.name);
        if (missing)
            std::printf("  %s is not installed: left out\n", t.name);
        return missing;
    });
    const auto outputOf = [&](const Tool& t) { return out + '/' + t.name + ".txt"; };
    const std::string errors = out + "/errors";
    const auto readOutput = [&](const Tool& t) { return readAll(QFile::decodeName(outputOf(t).c_str())); };

    // Warm the cache, and check the findings against jdupes'.
    for (Tool& t : tools) {
        if (Bench::run(t.args, errors, {}, outputOf(t)).status < 0) {
            std::fprintf(stderr, "%s did not run\n", t.name);
            return 1;
        }
    }
    const QList<QByteArray> ours = readOutput(tools.front()).trimmed().split(' ');
    if (ours.size() < 5) {
        std::fprintf(stderr, "the scan printed nothing\n");
        return 1;
    }
    std::printf("Morvane: %s sets, %s files in them, %s threads\n", ours[0].constData(), ours[1].constData(),
                ours[4].constData());
    for (const Tool& t : tools) {
        if (std::strcmp(t.name, "jdupes") == 0) {
            const auto [sets, files] = countSets(readOutput(t));
            std::printf("jdupes:  %d sets, %d files in them\n", sets, files);
            if (sets != ours[0].toInt() || files != ours[1].toInt()) {
                std::fprintf(stderr, "Morvane and jdupes disagree\n");
                return 1;
            }
        }
    }

    long ourBaseline = 0, ourPeak = 0;
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < tools.size(); ++k) {
            Tool& t = tools[(k + size_t(run)) % tools.size()];
            const double seconds = Bench::run(t.args, errors, {}, outputOf(t)).ms / 1e3;
            t.seconds.push_back(seconds);
            std::printf("  run %d %-8s %7.3f s\n", run + 1, t.name, seconds);
            if (std::strcmp(t.name, "morvane") == 0) {
                const QList<QByteArray> line = readOutput(t).trimmed().split(' ');
                ourBaseline = line.value(2).toLong();
                ourPeak = std::max(ourPeak, line.value(3).toLong());
            }
        }
    }
    // Peak memory from one more run of each, measured by GNU time.
    for (Tool& t : tools)
        t.peakKb = Bench::peakKb(t.args, out, {}, outputOf(t));
    double jdupes = 0;
    for (const Tool& t : tools) {
        if (std::strcmp(t.name, "jdupes") == 0)
            jdupes = Bench::median(t.seconds);
    }
    std::printf("\nMedians of %d runs (Morvane on %s threads):\n", runs, ours[4].constData());
    for (const Tool& t : tools) {
        const double m = Bench::median(t.seconds);
        std::printf("  %-8s %7.3f s  %5.2fx jdupes  peak %6.1f MB\n", t.name, m, jdupes > 0 ? m / jdupes : 0.0,
                    t.peakKb / 1024.0);
    }
    std::printf("  Morvane's peak above its baseline: %.1f MB (baseline %.1f MB)\n", (ourPeak - ourBaseline) / 1024.0,
                ourBaseline / 1024.0);

    FileOps::removeForGood(folder);
    return 0;
}
