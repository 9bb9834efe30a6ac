// Times the smart scan over a generated Linux home against BleachBit's
// preview of the same junk and `du -s -B1` of the same places: warm cache,
// interleaved runs, medians; prints times, ratios, totals and peak memory.
//
//   bench_smart_scan_linux [--runs R] [--dir PATH] [--keep]
//
// The home (~240,000 files, generated under PATH, default a new folder in
// /tmp, removed afterwards unless --keep; reused when kept) is shaped like a
// real one: flat browser caches of 40,000 and 30,000 files, thumbnails, pip,
// go-build, yarn and npm caches of 10^4 small folders, cargo, gradle, Flatpak
// and Snap caches, other applications' caches and a Trash.
//
// Ours runs in a child process of this program (HOME pointed at the generated
// home), so that its peak memory is measured like the peers' (GNU time, one
// extra run each):
//   scanAll          the whole smart scan (ScannerEngine::scanAll), when this
//                    build's scan reads the Linux places;
//   allocatedSize    ScannerEngine::allocatedSize() of each place in turn, the
//                    places the scan measures (the same list du gets).
// Run it pinned too: taskset -c 0,1 bench_smart_scan_linux

#include "BenchTools.h"

#include "core/ScannerEngine.h"

#include <QCoreApplication>
#include <QString>

#include <set>

#include <dirent.h>

namespace {

// Files of a cache: mostly one block, some empty, a few large.
size_t cacheFileSize(Bench::Random& random)
{
    // One draw under 100 picks the band: 0–14 gives an empty file, 15–74 under 4,000 bytes, 75–96
    // from 4,000 to 23,999, and 97–99 from 24,000 up, so about 85% of cache files stay near or
    // under one block.
    const unsigned kind = random.below(100);
    if (kind < 15)
        return 0;
    if (kind < 75)
        return random.below(4000);
    if (kind < 97)
        return 4000 + random.below(20000);
    return 24000 + random.below(200000);
}

// Makes `relative` below the home and fills it with `files` entries. `format` must take an
// unsigned and then an int: the random value and the index.
void flatFolder(int home, const std::string& relative, int files, Bench::Random& random, const char* format)
{
    const int dir = Bench::makePath(home, relative);
    char name[64];
    for (int i = 0; i < files; ++i) {
        // The index in each name keeps names apart even when two random values repeat.
        std::snprintf(name, sizeof name, format, random.next(), i);
        Bench::writeFile(dir, name, cacheFileSize(random));
    }
    // Each helper closes every descriptor it opens, so generating 240,000 files never holds more
    // than a few open.
    close(dir);
}

// `leaves` folders fanned out by hex pieces of `depth` levels below `relative`,
// `perLeaf` files in each (pip, npm, go-build shapes).
void fanned(int home, const std::string& relative, int leaves, int depth, int perLeaf, Bench::Random& random)
{
    const int base = Bench::makePath(home, relative);
    char path[128];
    char name[64];
    for (int leaf = 0; leaf < leaves; ++leaf) {
        // Each leaf's path comes from one random word. Level d prints the byte at bit 4·d, so the
        // levels overlap by a nibble. For h = 0x12345678 at depth 2, the path is "78/67/".
        const unsigned h = random.next();
        int n = 0;
        for (int d = 0; d < depth; ++d)
            n += std::snprintf(path + n, sizeof path - size_t(n), "%02x/", (h >> (d * 4)) & 0xff);
        // With 256 names per level, many leaves share a folder. go-build's 16,000 leaves at depth
        // 1 fall into at most 256 folders, and their files differ by the random part of the name.
        const int dir = Bench::makePath(base, path);
        for (int f = 0; f < perLeaf; ++f) {
            // A leaf's first file has no suffix and the rest end in ".body"; each name joins a
            // fresh random word with the leaf's h.
            std::snprintf(name, sizeof name, "%08x%08x%s", random.next(), h, f == 0 ? "" : ".body");
            Bench::writeFile(dir, name, cacheFileSize(random));
        }
        close(dir);
    }
    close(base);
}

// Packages unpacked as yarn keeps them: npm-<name>-<version>/node_modules/<name>/...
void yarnCache(int home, int packages, Bench::Random& random)
{
    const int base = Bench::makePath(home, ".cache/yarn/v6");
    char path[160];
    for (int p = 0; p < packages; ++p) {
        // The package number appears both in the outer folder and in node_modules, giving
        // npm-pkgNNNNN-1.x.y-<hex>-integrity/node_modules/pkgNNNNN/lib, which holds two script
        // files.
        std::snprintf(path, sizeof path, "npm-pkg%05d-1.%d.%d-%08x-integrity/node_modules/pkg%05d/lib", p,
                      int(random.below(9)), int(random.below(30)), random.next(), p);
        const int lib = Bench::makePath(base, path);
        Bench::writeFile(lib, "index.js", cacheFileSize(random));
        Bench::writeFile(lib, "util.js", cacheFileSize(random));
        // Opens the package folder above lib through "..", so the manifest, readme and metadata
        // sit beside lib rather than inside it.
        const int up = openat(lib, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Bench::writeFile(up, "package.json", 600 + random.below(2000));
        Bench::writeFile(up, "README.md", random.below(8000));
        Bench::writeFile(up, ".yarn-metadata.json", 1000 + random.below(3000));
        close(up);
        close(lib);
    }
    close(base);
}

// Some folders of misc files at `relative`.
void appFolder(int home, const std::string& relative, int folders, int perFolder, Bench::Random& random)
{
    // Fixed names part-NN and item-NNNN.bin: with the same count, two calls make the same layout
    // and differ only in sizes.
    const int base = Bench::makePath(home, relative);
    char name[64];
    for (int d = 0; d < folders; ++d) {
        std::snprintf(name, sizeof name, "part-%02d", d);
        const int dir = Bench::makeDir(base, name);
        for (int f = 0; f < perFolder; ++f) {
            std::snprintf(name, sizeof name, "item-%04d.bin", f);
            Bench::writeFile(dir, name, cacheFileSize(random));
        }
        close(dir);
    }
    close(base);
}

// An iterative depth-first walk with an explicit stack, which counts every entry that readdir does
// not mark as a directory. Links and entries of unknown type count as files, links are never
// followed, and folders that cannot be opened are skipped.
long long countFiles(const std::string& root)
{
    long long n = 0;
    std::vector<std::string> stack = {root};
    while (!stack.empty()) {
        const std::string dir = stack.back();
        stack.pop_back();
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (const dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            if (e->d_type == DT_DIR)
                stack.push_back(dir + "/" + e->d_name);
            else
                ++n;
        }
        closedir(d);
    }
    return n;
}

// Every generator draws from the single Random below in this order, so moving or removing a call
// changes the names and sizes of everything made after it.
void generate(const std::string& homePath)
{
    mkdir(homePath.c_str(), 0755);
    const int home = open(homePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Bench::Random random;
    // Browsers.
    flatFolder(home, ".cache/mozilla/firefox/x7k2.default-release/cache2/entries", 40000, random, "%08X%06d");
    flatFolder(home, ".cache/google-chrome/Default/Cache/Cache_Data", 30000, random, "f_%06x%06d");
    flatFolder(home, ".cache/google-chrome/Default/Code Cache/js", 14000, random, "%08x%06d_0");
    flatFolder(home, ".cache/chromium/Default/Cache/Cache_Data", 5000, random, "f_%06x%06d");
    flatFolder(home, ".cache/BraveSoftware/Brave-Browser/Default/Cache/Cache_Data", 3000, random, "f_%06x%06d");
    // Thumbnails.
    flatFolder(home, ".cache/thumbnails/normal", 20000, random, "%08x%06d.png");
    flatFolder(home, ".cache/thumbnails/large", 4000, random, "%08x%06d.png");
    // Developer caches.
    fanned(home, ".cache/pip/http-v2", 5000, 4, 2, random);
    fanned(home, ".cache/go-build", 16000, 1, 1, random);
    yarnCache(home, 2500, random);
    fanned(home, ".npm/_cacache/content-v2/sha512", 7000, 2, 1, random);
    fanned(home, ".npm/_cacache/index-v5", 7000, 2, 1, random);
    flatFolder(home, ".cargo/registry/cache/index.crates.io-6f17d22bba15001f", 1500, random, "crate-%08x-%d.crate");
    fanned(home, ".gradle/caches/modules-2/files-2.1", 1500, 3, 3, random);
    appFolder(home, ".gradle/caches/transforms-3", 30, 100, random);
    // Other applications' caches, some of them on the keep list.
    appFolder(home, ".cache/fontconfig", 1, 60, random);
    fanned(home, ".cache/mesa_shader_cache", 2000, 1, 1, random);
    appFolder(home, ".cache/JetBrains/IntelliJIdea2023.3", 60, 250, random);
    appFolder(home, ".cache/vscode-cpptools", 10, 150, random);
    appFolder(home, ".cache/gnome-software", 5, 200, random);
    appFolder(home, ".cache/evolution", 3, 100, random);
    appFolder(home, ".cache/Homebrew", 2, 100, random);
    char name[64];
    // Sixty further folders .cache/app-00 to app-59, each with 1 to 6 parts of 20 to 169 files.
    for (int a = 0; a < 60; ++a) {
        std::snprintf(name, sizeof name, ".cache/app-%02d", a);
        appFolder(home, name, 1 + int(random.below(6)), 20 + int(random.below(150)), random);
    }
    // Flatpak and Snap.
    flatFolder(home, ".var/app/org.mozilla.firefox/cache/mozilla/firefox/q1w2.default/cache2/entries", 8000, random,
               "%08X%06d");
    appFolder(home, ".var/app/org.mozilla.firefox/.mozilla/firefox/q1w2.default", 2, 100, random);
    appFolder(home, ".var/app/com.spotify.Client/cache", 16, 250, random);
    appFolder(home, ".var/app/org.gnome.Builder/cache", 5, 200, random);
    flatFolder(home, "snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data", 5000, random, "f_%06x%06d");
    flatFolder(home, "snap/firefox/common/.cache/mozilla/firefox/p9o8.default/cache2/entries", 3000, random,
               "%08X%06d");
    appFolder(home, "snap/spotify/common/.cache", 4, 250, random);
    // The Trash: files and folders, each with its record.
    const int trashFiles = Bench::makePath(home, ".local/share/Trash/files");
    const int trashInfo = Bench::makePath(home, ".local/share/Trash/info");
    // Every third index (0, 3, …, 99: 34 of the 100) is a folder of 60 files. The others are
    // single files drawn four times larger. Each one, folder or file, gets a matching .trashinfo
    // record in info.
    for (int t = 0; t < 100; ++t) {
        std::snprintf(name, sizeof name, "trashed-%03d", t);
        if (t % 3 == 0) {
            const int dir = Bench::makeDir(trashFiles, name);
            for (int f = 0; f < 60; ++f) {
                char inner[32];
                std::snprintf(inner, sizeof inner, "file-%02d", f);
                Bench::writeFile(dir, inner, cacheFileSize(random));
            }
            close(dir);
        } else {
            Bench::writeFile(trashFiles, name, cacheFileSize(random) * 4);
        }
        std::string info = std::string(name) + ".trashinfo";
        const int fd = openat(trashInfo, info.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        const std::string text = std::string("[Trash Info]\nPath=/home/user/") + name +
                                 "\nDeletionDate=2024-03-01T10:00:00\n";
        // A failed open skips the write; a failed write is reported and generation goes on.
        if (fd >= 0 && write(fd, text.data(), text.size()) < 0)
            std::perror("write");
        close(fd);
    }
    close(trashInfo);
    close(trashFiles);
    // Logs and personal files (not junk).
    const int xorg = Bench::makePath(home, ".local/share/xorg");
    Bench::writeFile(xorg, "Xorg.0.log", 60000);
    Bench::writeFile(xorg, "Xorg.0.log.old", 55000);
    close(xorg);
    appFolder(home, "Documents", 5, 100, random);
    close(home);
}

// Full paths of a folder's entries, without "." and "..", sorted so the place list has the same
// order on every run. A folder that cannot be opened gives an empty list.
std::vector<std::string> listEntries(const std::string& dir)
{
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            out.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// The places the smart scan measures on a Linux home, each once.
std::vector<std::string> places(const std::string& home)
{
    // Fixed developer places first, then every entry under .cache, each Flatpak app's cache
    // folder, each snap's common/.cache and each Trash item.
    std::vector<std::string> out;
    for (const char* p : {".cache/pip", ".npm/_cacache", ".cache/yarn", ".cache/go-build", ".cargo/registry/cache",
                          ".gradle/caches", ".local/share/xorg"})
        out.push_back(home + "/" + p);
    for (const std::string& e : listEntries(home + "/.cache"))
        out.push_back(e);
    for (const std::string& app : listEntries(home + "/.var/app"))
        out.push_back(app + "/cache");
    for (const std::string& snap : listEntries(home + "/snap"))
        out.push_back(snap + "/common/.cache");
    for (const std::string& e : listEntries(home + "/.local/share/Trash/files"))
        out.push_back(e);
    // .cache/pip, .cache/yarn and .cache/go-build come up both in the fixed list and among
    // .cache's entries. `seen` keeps their first position only, so no place is measured twice.
    std::set<std::string> seen;
    std::vector<std::string> unique;
    for (const std::string& p : out) {
        // `insert(...).second` is true only the first time a path is met. Places that do not
        // exist, such as an app without a cache folder, are dropped here, so du gets no missing
        // arguments.
        if (seen.insert(p).second && access(p.c_str(), F_OK) == 0)
            unique.push_back(p);
    }
    return unique;
}

// Every child gets this environment, so HOME and each XDG folder point into the generated home and
// no tool reads the real one.
std::vector<std::string> homeEnvironment(const std::string& home)
{
    return {"HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CONFIG_HOME=" + home + "/.config", "XDG_STATE_HOME=" + home + "/.local/state"};
}

// --scan: the whole smart scan of $HOME; prints its total and time.
int scanChild(int argc, char** argv)
{
    // The application and organization names are set before the engine is built.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    ScannerEngine engine;
    const double start = Bench::now();
    // The scan's total is the sum of each found category's size. The child prints "bytes ms" on
    // one line, which main splits.
    const QList<CleanCategory> found = engine.scanAll(CancelToken(), {}, {});
    const double ms = Bench::now() - start;
    qint64 bytes = 0;
    for (const CleanCategory& c : found)
        bytes += c.totalSize();
    std::printf("%lld %.3f\n", static_cast<long long>(bytes), ms);
    return 0;
}

// --places P...: allocatedSize of each place in turn.
int placesChild(int argc, char** argv)
{
    // Arguments after "--places" are the places. Only the loop is timed, not process start.
    const double start = Bench::now();
    qint64 bytes = 0;
    for (int i = 2; i < argc; ++i)
        bytes += ScannerEngine::allocatedSize(QString::fromLocal8Bit(argv[i]));
    std::printf("%lld %.3f\n", static_cast<long long>(bytes), Bench::now() - start);
    return 0;
}

// BleachBit's "Disk space to be recovered: 397.1MB" line, or empty.
std::string bleachbitTotal(const std::string& output)
{
    // The marker is 27 characters; the 28 skipped also drop the space after it. For "Disk space to
    // be recovered: 397.1MB\n" the result is "397.1MB". With no newline after it, substr takes the
    // rest of the text.
    const size_t at = output.find("Disk space to be recovered:");
    if (at == std::string::npos)
        return "";
    return output.substr(at + 28, output.find('\n', at) - at - 28);
}

} // namespace

int main(int argc, char** argv)
{
    // The two child modes are picked before option parsing, so the parent runs this same binary
    // with --scan or --places.
    if (argc >= 2 && std::strcmp(argv[1], "--scan") == 0)
        return scanChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--places") == 0)
        return placesChild(argc, argv);

    const Bench::Options options = Bench::parseOptions(argc, argv, 5);
    const std::string& dir = options.dir;
    const int runs = options.runs;
    const std::string home = dir + "/home";
    const std::string marker = dir + "/generated";
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    // The marker is written only after generate returns, so an interrupted generation leaves no
    // marker and is redone on the next run.
    if (access(marker.c_str(), F_OK) == 0) {
        std::printf("home: %s (reused)\n", home.c_str());
    } else {
        const double t = Bench::now();
        generate(home);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("home: %s (%lld files, generated in %.1f s)\n", home.c_str(), countFiles(home),
                    (Bench::now() - t) / 1e3);
    }
    // The header lines are flushed before the long child runs.
    std::fflush(stdout);

    const std::vector<std::string> env = homeEnvironment(home);
    const std::vector<std::string> where = places(home);
    const std::string self = Bench::selfPath();
    const std::string errors = dir + "/errors";
    const std::string bleachbitOut = dir + "/bleachbit-preview.txt";
    // Our places child and du get exactly the same place list, in the same order.
    std::vector<std::string> ours = {self, "--places"};
    std::vector<std::string> du = {"du", "-s", "-B1"};
    ours.insert(ours.end(), where.begin(), where.end());
    du.insert(du.end(), where.begin(), where.end());
    std::vector<std::string> scan = {self, "--scan"};
    const std::vector<std::string> bleachbit = {"bleachbit",      "--preview",         "system.cache",
                                                "system.trash",   "thumbnails.cache",  "firefox.cache",
                                                "google_chrome.cache", "chromium.cache", "brave.cache",
                                                "x11.debug_logs"};

    struct Series {
        std::vector<double> ms;
        long long bytes = -1;
    };
    // `bytes` stays -1 until a run fills it. BleachBit's total is read from its report text
    // instead.
    Series sOurs, sScan, sDu, sBleach;
    // Warm the cache and each tool. BleachBit's report goes to a file of this folder.
    for (const auto* command : {&ours, &scan, &du})
        Bench::run(*command, errors, env);
    Bench::run(bleachbit, errors, env, bleachbitOut);
    // Each round runs all four tools in turn, so a change in load or cache during the benchmark
    // reaches every tool alike.
    for (int r = 0; r < runs; ++r) {
        Bench::Run run = Bench::run(ours, errors, env);
        // The child prints "bytes ms". atof from the space gives the time and atoll from the start
        // gives the total: "123456 78.900" gives 78.9 ms and 123456 bytes. Our times are measured
        // inside the child, while du and BleachBit are timed from outside.
        sOurs.ms.push_back(std::atof(run.output.c_str() + run.output.find(' ')));
        sOurs.bytes = std::atoll(run.output.c_str());
        run = Bench::run(scan, errors, env);
        sScan.ms.push_back(std::atof(run.output.c_str() + run.output.find(' ')));
        sScan.bytes = std::atoll(run.output.c_str());
        run = Bench::run(du, errors, env);
        sDu.ms.push_back(run.ms);
        sDu.bytes = Bench::sumFirstColumn(run.output);
        run = Bench::run(bleachbit, errors, env, bleachbitOut);
        sBleach.ms.push_back(run.ms);
    }
    // Peak memory is taken by one extra run of each tool after the timed rounds, so it does not
    // disturb them.
    const long peakOurs = Bench::peakKb(ours, dir, env);
    const long peakScan = Bench::peakKb(scan, dir, env);
    const long peakDu = Bench::peakKb(du, dir, env);
    const long peakBleach = Bench::peakKb(bleachbit, dir, env, bleachbitOut);
    std::string bleachText;
    // Reads BleachBit's whole preview report so its "to be recovered" line can be found.
    if (FILE* f = std::fopen(bleachbitOut.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bleachText.append(buffer, n);
        std::fclose(f);
    }

    const double ms = Bench::median(sOurs.ms), scanMs = Bench::median(sScan.ms);
    const double duMs = Bench::median(sDu.ms), bleachMs = Bench::median(sBleach.ms);
    std::printf("\n%d interleaved runs, medians, warm cache; %zu places\n", runs, where.size());
    std::printf("%-36s %10s %8s %12s %16s %10s\n", "tool", "ms", "x du", "x bleachbit", "bytes", "peak MB");
    // Each row's "x du" and "x bleachbit" columns divide its median time by du's and BleachBit's,
    // so each reference shows 1.0 against itself.
    std::printf("%-36s %10.1f %8.2f %12.3f %16s %10.1f\n", "bleachbit --preview (8 cleaners)", bleachMs,
                bleachMs / duMs, 1.0, bleachbitTotal(bleachText).c_str(), peakBleach / 1024.0);
    std::printf("%-36s %10.1f %8.2f %12.3f %16lld %10.1f\n", "du -s -B1 <places>", duMs, 1.0, duMs / bleachMs,
                sDu.bytes, peakDu / 1024.0);
    std::printf("%-36s %10.1f %8.2f %12.3f %16lld %10.1f\n", "allocatedSize of each place (call)", ms, ms / duMs,
                ms / bleachMs, sOurs.bytes, peakOurs / 1024.0);
    std::printf("%-36s %10.1f %8.2f %12.3f %16lld %10.1f\n", "scanAll (call)", scanMs, scanMs / duMs,
                scanMs / bleachMs, sScan.bytes, peakScan / 1024.0);
    std::printf("\ndu counts each place's own folder entry, allocatedSize does not; scanAll keeps only what it "
                "offers (thresholds, keep list).\n");

    Bench::finish(options);
    return 0;
}
