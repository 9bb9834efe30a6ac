// Times one System Data analysis (Linux places) over a generated home of
// ~350,000 entries against du, gdu and ncdu over the same home: warm cache,
// interleaved runs, medians, ratios to du, peak memory. Then checks that every
// finding's bytes equal `du -s -x -B1` of its location less the location's
// own blocks.
//
//   bench_systemdata_analysis [--runs R] [--dir PATH] [--keep]
//
// The home (generated under PATH, default a new folder in /tmp, removed
// afterwards unless --keep; reused when kept): flat browser caches, hex-fanned
// build and package caches, application data with .git folders and hidden
// files, a package store hard-linked into application data, large files,
// links and names that are not UTF-8. Every entry lies in a place the
// analysis measures, so the peers walking the whole home do the same work.
// System places are read below an empty folder (the system root), so only the
// home is measured.
// Peers: `du -x -B1 -d1`, `gdu -n -p -c -s`, `ncdu -0 -x -o <file>` (its
// output in the benchmark's folder). Run it pinned too:
//   taskset -c 0,1 bench_systemdata_analysis

#include "BenchTools.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "tools/systemdata/SystemDataEngine.h"

#include <QCoreApplication>

#include <dirent.h>

#include <map>

namespace {

// A folder of `count` files named with `prefix`, sizes below `maxSize`.
long long files(int dir, const char* prefix, int count, unsigned maxSize, Bench::Random& random)
{
    char name[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%06d%08x", prefix, i, random.next());
        Bench::writeFile(dir, name, random.below(maxSize));
    }
    return count;
}

// `fan` folders named by two hex digits (nested `levels` deep), each with
// `perFolder` files.
long long hexFanned(int dir, int levels, int fan, int perFolder, unsigned maxSize, Bench::Random& random)
{
    long long made = 0;
    char name[8];
    for (int i = 0; i < fan; ++i) {
        std::snprintf(name, sizeof name, "%02x", i);
        const int sub = Bench::makeDir(dir, name);
        ++made;
        made += levels > 1 ? hexFanned(sub, levels - 1, fan, perFolder, maxSize, random)
                           : files(sub, "", perFolder, maxSize, random);
        close(sub);
    }
    return made;
}

long long generate(const std::string& home)
{
    Bench::Random random;
    mkdir(home.c_str(), 0755);
    const int h = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    long long made = 0;
    auto at = [&](const std::string& relative) {
        ++made;
        return Bench::makePath(h, relative);
    };
    // Makes the folder and fills it; `fill` answers the entries it made.
    auto fill = [&](const std::string& relative, const auto& fill) {
        const int d = at(relative);
        made += fill(d);
        close(d);
    };
    // Flat browser caches.
    fill(".cache/google-chrome/Default/Cache/Cache_Data", [&](int d) { return files(d, "f_", 60000, 6000, random); });
    fill(".cache/mozilla/firefox/abc.default-release/cache2/entries", [&](int d) { return files(d, "E", 40000, 9000, random); });
    // Hex-fanned build and package caches.
    fill(".cache/go-build", [&](int d) { return hexFanned(d, 1, 256, 150, 5000, random); });
    fill(".cache/pip/http-v2", [&](int d) { return hexFanned(d, 2, 16, 60, 20000, random); });
    fill(".npm/_cacache/content-v2/sha512", [&](int d) { return hexFanned(d, 2, 16, 80, 12000, random); });
    fill(".npm/_cacache/index-v5", [&](int d) { return hexFanned(d, 1, 256, 40, 600, random); });
    fill(".cache/thumbnails/normal", [&](int d) { return files(d, "thumb-", 10000, 9000, random); });
    fill(".cache/yarn/v6", [&](int d) {
        long long n = 0;
        for (int i = 0; i < 3000; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "npm-package-%04d-1.0.%d/node_modules/package", i, i % 7);
            const int p = Bench::makePath(d, name);
            n += 3 + files(p, "file-", 6, 4000, random);
            close(p);
        }
        return n;
    });
    fill(".gradle/caches/modules-2/files-2.1", [&](int d) { return hexFanned(d, 2, 12, 100, 30000, random); });
    fill(".m2/repository/org/example", [&](int d) { return hexFanned(d, 1, 100, 100, 15000, random); });
    fill(".cargo/registry/src/index.crates.io", [&](int d) { return hexFanned(d, 1, 100, 100, 8000, random); });
    // Application data: .git folders, hidden files, a package store
    // hard-linked into it.
    const int store = at(".local/share/pnpm/store/v3/files");
    made += hexFanned(store, 1, 256, 100, 4000, random);
    for (int a = 0; a < 20; ++a) {
        char name[64];
        std::snprintf(name, sizeof name, ".local/share/app-%02d", a);
        const int app = at(name);
        const int objects = Bench::makePath(app, ".git/objects");
        made += 2 + hexFanned(objects, 1, 64, 20, 3000, random);
        close(objects);
        const int data = Bench::makeDir(app, "data");
        made += 1 + files(data, "record-", 900, 7000, random);
        made += files(data, ".state-", 100, 500, random);
        symlinkat("/usr/share", data, "linked-share");
        symlinkat("..", data, "up");
        made += 2;
        close(data);
        if (a < 4) {
            const int modules = Bench::makePath(app, "node_modules/.pnpm");
            for (int i = 0; i < 500; ++i) {
                char from[32], to[32];
                std::snprintf(from, sizeof from, "%02x", i % 256);
                std::snprintf(to, sizeof to, "linked-%04d", i);
                const int hex = openat(store, from, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                DIR* listing = fdopendir(dup(hex));
                dirent* e = nullptr;
                for (int skip = 0; (e = readdir(listing)) && (e->d_name[0] == '.' || skip++ < i / 256);) {}
                if (e)
                    made += linkat(hex, e->d_name, modules, to, 0) == 0;
                closedir(listing);
                close(hex);
            }
            close(modules);
        }
        close(app);
    }
    close(store);
    // Large files, names that are not UTF-8, config, a hidden folder of its own.
    fill(".local/share/app-big", [](int d) {
        Bench::writeFile(d, "large-1.bin", 40'000'000);
        Bench::writeFile(d, "large-2.bin", 25'000'000);
        Bench::writeFile(d, "caf\xe9-\xff.dat", 12'000'000);
        return 3;
    });
    fill(".cache/caf\xe9-cache", [&](int d) { return files(d, "x\xe9", 2000, 9000, random); });
    fill(".config", [&](int d) { return hexFanned(d, 1, 50, 100, 3000, random); });
    fill(".mystery", [&](int d) { return files(d, "m-", 2000, 30000, random); });
    close(h);
    return made;
}

// --analyze HOME ROOT: one analysis; prints "<ms> <findings>" and then one
// line per finding: bytes, tab, path.
int analyzeChild(int argc, char** argv)
{
    setenv("HOME", argv[2], 1);
    for (const char* v : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        unsetenv(v);
    QCoreApplication app(argc, argv);
    Places::select(Places::Table::Linux);
    FileFacts::setSystemRoot(QString::fromLocal8Bit(argv[3]));
    const double start = Bench::now();
    SystemDataEngine engine;
    const QList<SystemDataItem> items = engine.analyze({}, {});
    const double ms = Bench::now() - start;
    std::printf("%.3f %lld\n", ms, static_cast<long long>(items.size()));
    for (const SystemDataItem& i : items)
        std::printf("%lld\t%s\n", static_cast<long long>(i.size), FileFacts::encode(i.path).constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--analyze") == 0)
        return analyzeChild(argc, argv);

    const Bench::Options options = Bench::parseOptions(argc, argv, 7);
    const std::string& dir = options.dir;
    const std::string home = dir + "/home";
    const std::string root = dir + "/root";
    const std::string marker = dir + "/generated";
    mkdir(root.c_str(), 0755);
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    if (access(marker.c_str(), F_OK) == 0) {
        std::printf("home: %s (reused)\n", home.c_str());
    } else {
        const double t = Bench::now();
        const long long made = generate(home);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("home: %s (%lld entries, generated in %.1f s)\n", home.c_str(), made, (Bench::now() - t) / 1e3);
    }
    std::fflush(stdout);

    const std::string errors = dir + "/errors";
    const std::string ncduOut = dir + "/ncdu-export.json";
    const std::vector<std::string> ours = {Bench::selfPath(), "--analyze", home, root};
    struct Peer {
        const char* name;
        std::vector<std::string> args;
        std::string outputFile;
        std::vector<double> ms;
        long peakKb = 0;
        bool available = true;
    };
    std::vector<Peer> peers = {
        {"du -x -B1 -d1", {"du", "-x", "-B1", "-d1", home}, {}, {}},
        {"gdu -n -p -c -s", {"gdu", "-n", "-p", "-c", "-s", home}, {}, {}},
        {"ncdu -0 -x -o <file>", {"ncdu", "-0", "-x", "-o", ncduOut, home}, {}, {}},
    };
    std::vector<double> oursMs;
    std::string oursOutput;
    // Warm the cache and each tool once.
    oursOutput = Bench::run(ours, errors).output;
    for (Peer& p : peers)
        p.available = Bench::run(p.args, errors).status == 0;
    for (int r = 0; r < options.runs; ++r) {
        const Bench::Run run = Bench::run(ours, errors);
        oursMs.push_back(std::atof(run.output.c_str()));
        for (Peer& p : peers) {
            if (p.available)
                p.ms.push_back(Bench::run(p.args, errors).ms);
        }
    }
    const long oursPeak = Bench::peakKb(ours, dir);
    for (Peer& p : peers) {
        if (p.available)
            p.peakKb = Bench::peakKb(p.args, dir);
    }

    const double du = Bench::median(peers[0].ms);
    std::printf("\n%d interleaved runs, medians, warm cache\n", options.runs);
    std::printf("%-32s %10s %8s %10s\n", "tool", "ms", "x du", "peak MB");
    const double analysis = Bench::median(oursMs);
    std::printf("%-32s %10.1f %8.2f %10.1f\n", "analyze (in the process)", analysis, analysis / du,
                oursPeak / 1024.0);
    for (const Peer& p : peers) {
        if (!p.available) {
            std::printf("%-32s %10s\n", p.name, "not run");
            continue;
        }
        const double m = Bench::median(p.ms);
        std::printf("%-32s %10.1f %8.2f %10.1f\n", p.name, m, m / du, p.peakKb / 1024.0);
    }

    // Every finding against du -s of its location, less its own blocks.
    bool agrees = true;
    size_t checked = 0;
    size_t line = oursOutput.find('\n');
    while (line != std::string::npos && line + 1 < oursOutput.size()) {
        const size_t end = oursOutput.find('\n', line + 1);
        const std::string row = oursOutput.substr(line + 1, end - line - 1);
        line = end;
        const size_t tab = row.find('\t');
        if (tab == std::string::npos)
            continue;
        const long long bytes = std::atoll(row.c_str());
        const std::string path = row.substr(tab + 1);
        struct stat st {};
        lstat(path.c_str(), &st);
        const long long own = S_ISDIR(st.st_mode) ? (long long)st.st_blocks * 512 : 0;
        const long long duBytes = Bench::sumFirstColumn(Bench::run({"du", "-s", "-x", "-B1", path}, errors).output);
        ++checked;
        if (duBytes - own != bytes) {
            agrees = false;
            std::printf("DIFFERS: %s: %lld, du less own blocks %lld\n", path.c_str(), bytes, duBytes - own);
        }
    }
    std::printf("\n%zu findings: bytes %s du -s -x -B1 less the folder's own blocks\n", checked,
                agrees ? "equal" : "DIFFER FROM");
    Bench::finish(options);
    return agrees ? 0 : 1;
}
