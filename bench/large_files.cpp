// Measures the large-file finder on a generated home of about 300,000 entries
// against `find` (the same prunes), `fdfind -S +100mi --no-ignore` (the same
// excludes), `gdu -n -p -a` and `ncdu -0 -o <file>`, warm cache, interleaved
// runs, medians; prints the times, the ratios to the fastest peer, the peak
// memory of each and the number found (checked against find). Then, with a
// list of 100,000 rows in the pane drawn offscreen, the time of a tick, a sort
// change, a kind filter and a publication.
//
//   bench_large_files [--entries N] [--runs R] [--dir PATH] [--keep] [--no-ui]
//
// The home is generated under PATH (default: a new folder in /tmp) with the
// seven Linux roots (Documents, Downloads, Desktop, Videos, Music, Pictures,
// .cache): sparse files of 50 MB to 4 GB (about 0.5% of the entries),
// node_modules, build and .git trees, hidden files, a photo library, links and
// a few hard links. An existing home of the same size from an earlier --keep
// run is reused. Every peer writes its output to a file of that folder.
// Run it pinned too: taskset -c 0,1 bench_large_files
//
// Our walk runs in a child process (`--measure HOME`): a real
// LargeFileFinderModel starts the walk at 100 MB and applies its publications
// on its event loop; the child prints what it found and the time from the
// start to the applied end. Its peak memory is measured like the peers' (GNU
// time, one extra run each), and against the same child walking nothing
// (`--baseline`).

#include "ShownPane.h"
#include "core/DiskEvents.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "tools/largefiles/LargeFileFinderModel.h"
#include "ui/components/Fonts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

extern char** environ;

namespace {

constexpr long long MiB = 1'048'576;
const char* const kRoots[] = {"Documents", "Downloads", "Desktop", "Videos", "Music", "Pictures", ".cache"};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs argv with its standard output and error in files; returns the wall time in ms.
double run(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const double start = now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return now() - start;
}

std::string readFile(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Peak memory (KB) of one run of argv, through GNU time.
long peakKb(const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> wrapped = {"/usr/bin/time", "-f", "%M", "-o", dir + "/peak.txt"};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    run(wrapped, dir + "/peak-out.txt", dir + "/peak-err.txt");
    return std::atol(readFile(dir + "/peak.txt").c_str());
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// --- the home ---------------------------------------------------------------------

struct Maker {
    unsigned seed = 20240601;
    long long made = 0;
    long long big = 0;
    unsigned next(unsigned bound)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    }
    int dir(int parent, const std::string& name)
    {
        mkdirat(parent, name.c_str(), 0755);
        ++made;
        return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    void file(int parent, const std::string& name, long long bytes)
    {
        const int fd = openat(parent, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (bytes > 0 && ftruncate(fd, bytes) != 0)
                std::perror("ftruncate");
            close(fd);
        }
        ++made;
    }
    // A small file, or now and then (0.5%) a sparse one of 50 MB to 4 GB.
    void someFile(int parent, const std::string& name)
    {
        if (next(200) == 0) {
            ++big;
            file(parent, name, (50 + next(4046)) * MiB);
        } else {
            file(parent, name, next(4) == 0 ? 0 : next(3000));
        }
    }
    // A tree of `count` entries: folders of 8 to 48 entries, up to 4 deep, half
// of the top level folders.
    void tree(int parent, const std::string& stem, long long count, const char* extension, int depth = 0)
    {
        long long left = count;
        for (int i = 0; left > 0; ++i) {
            if (depth < 4 && next(depth == 0 ? 2 : 6) == 0 && left > 10) {
                const int sub = dir(parent, stem + "-d" + std::to_string(i));
                --left;
                const long long part = std::min<long long>(left, 8 + next(40));
                if (sub >= 0) {
                    tree(sub, stem, part, extension, depth + 1);
                    close(sub);
                }
                left -= part;
            } else {
                someFile(parent, stem + "-" + std::to_string(i) + extension);
                --left;
            }
        }
    }
};

long long generate(const std::string& home, long long entries)
{
    mkdir(home.c_str(), 0755);
    const int h = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Maker m;
    const long long unit = entries / 100;
    // Documents: projects with node_modules, build and .git trees, and papers.
    const int docs = m.dir(h, "Documents");
    for (int p = 0; p < 6; ++p) {
        const int project = m.dir(docs, "project-" + std::to_string(p));
        const int nm = m.dir(project, "node_modules");
        m.tree(nm, "pkg", unit * 3, ".js");
        close(nm);
        const int build = m.dir(project, "build");
        m.tree(build, "obj", unit / 2, ".o");
        close(build);
        const int git = m.dir(project, ".git");
        m.tree(git, "object", unit, "");
        close(git);
        m.tree(project, "src", unit, ".cpp");
        close(project);
    }
    m.tree(docs, "paper", unit * 8, ".pdf");
    const int app = m.dir(docs, "Tool.app");
    m.tree(app, "res", unit / 2, ".bin");
    close(app);
    // Downloads: a flat folder of 3,000 files, and older downloads in folders.
    const int downloads = m.dir(h, "Downloads");
    for (int i = 0; i < 3000; ++i)
        m.someFile(downloads, "download-" + std::to_string(i) + ".iso");
    m.tree(downloads, "older", unit * 5, ".zip");
    // Desktop.
    const int desktop = m.dir(h, "Desktop");
    m.tree(desktop, "note", unit, ".txt");
    // Videos and Music.
    const int videos = m.dir(h, "Videos");
    m.tree(videos, "clip", unit * 4, ".mkv");
    const int music = m.dir(h, "Music");
    m.tree(music, "track", unit * 8, ".flac");
    // Pictures: a photo library (left out) and folders of photos.
    const int pictures = m.dir(h, "Pictures");
    const int library = m.dir(pictures, "Photos Library.photoslibrary");
    m.tree(library, "original", unit * 8, ".heic");
    close(library);
    m.tree(pictures, "photo", unit * 14, ".jpg");
    // Hidden files and folders below the roots.
    for (int i = 0; i < 200; ++i)
        m.file(desktop, ".hidden-" + std::to_string(i), i == 0 ? 900 * MiB : 10);
    const int dotfolder = m.dir(pictures, ".thumbnails");
    m.tree(dotfolder, "thumb", unit * 2, ".png");
    close(dotfolder);
    // .cache: many small files in hidden and plain folders.
    const int cache = m.dir(h, ".cache");
    m.tree(cache, "cache", unit * 10, "");
    // Links, to files and folders, and a few hard links of big files.
    for (int i = 0; i < 50; ++i) {
        symlinkat((home + "/Downloads").c_str(), videos, ("folder-link-" + std::to_string(i)).c_str());
        ++m.made;
    }
    const int linked = m.dir(music, "linked");
    m.file(linked, "album.flac", 700 * MiB);
    ++m.big;
    for (int i = 0; i < 3; ++i) {
        symlinkat((home + "/Music/linked/album.flac").c_str(), desktop, ("album-link-" + std::to_string(i)).c_str());
        linkat(linked, "album.flac", docs, ("album-copy-" + std::to_string(i) + ".flac").c_str(), 0);
        m.made += 2;
    }
    close(linked);
    // The rest, to reach the size asked for.
    if (m.made < entries)
        m.tree(cache, "more", entries - m.made, ".bin");
    for (int fd : {docs, downloads, desktop, videos, music, pictures, cache, h})
        close(fd);
    return m.made;
}

std::vector<std::string> rootsOf(const std::string& home)
{
    std::vector<std::string> roots;
    for (const char* r : kRoots)
        roots.push_back(home + "/" + r);
    return roots;
}

// --- our side ------------------------------------------------------------------------

struct Services {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.conf")};
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{defaults};
    PermissionsManager permissions{nullptr};
    DiskEvents events;
    LargeFileFinderModel::Services services() { return {activity, coordinator, permissions, events}; }
};

// The finder walks `home` (or nothing) at 100 MB and applies what the walk
// publishes; prints "<found> <ms>".
int measure(const char* home)
{
    Services s;
    LargeFileFinderModel model(s.services());
    QStringList roots;
    if (home) {
        for (const std::string& r : rootsOf(home))
            roots << QString::fromStdString(r);
    }
    model.setRoots([roots] { return roots; });
    QElapsedTimer timer;
    QObject::connect(&model, &LargeFileFinderModel::scanFinished, [&] {
        std::printf("%d %.3f\n", model.foundCount(), double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::quit();
    });
    timer.start();
    model.startScan();
    return QCoreApplication::exec();
}

std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// --- the pane with 100,000 rows --------------------------------------------------------

// A walk that hands over `first` made-up records, then, each time it is let
// go, another `batch`, then its end.
struct ScriptedWalk {
    std::mutex mutex;
    std::condition_variable go;
    int allowed = 0;
    int first = 100'000;
    int batch = 500;

    static QList<LargeFile> records(int count, unsigned seed)
    {
        static const char* const extensions[] = {".mkv", ".iso", ".zip", ".pdf", ".mp3", ".psd", ".bin"};
        QList<LargeFile> list;
        list.reserve(count);
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            LargeFile f;
            f.id = LargeFile::nextId();
            f.url = QStringLiteral("/home/user/Documents/folder-%1/file-%2%3")
                        .arg(seed % 97)
                        .arg(seed)
                        .arg(QLatin1String(extensions[(seed >> 4) % 7]));
            f.size = qint64(100 + (seed >> 8) % 4000) * MiB;
            f.lastOpened = QDateTime::fromSecsSinceEpoch(1'600'000'000 + (seed >> 3) % 100'000'000, Qt::UTC);
            f.modifiedDate = f.lastOpened;
            list.append(f);
        }
        return list;
    }
    void letGo()
    {
        std::lock_guard lock(mutex);
        ++allowed;
        go.notify_all(); // a walk the pane's own automatic scan started waits here too
    }
    // Made before the timings start: the walk's own work is not the pane's.
    QList<LargeFile> firstRecords = records(first, 1);
    QList<LargeFile> batches[2] = {records(batch, 1000), records(batch, 1001)};

    void run(const CancelToken&, const LargeFileWalk::Sink& sink)
    {
        LargeFileWalk::Publication p;
        p.found = firstRecords;
        p.progress = 0.5;
        p.currentPath = QStringLiteral("first");
        sink(std::move(p));
        for (int round = 0; round < 2; ++round) {
            std::unique_lock lock(mutex);
            go.wait(lock, [&] { return allowed > round; });
            lock.unlock();
            LargeFileWalk::Publication next;
            next.found = batches[round];
            next.progress = 0.6;
            next.currentPath = QStringLiteral("next");
            next.isEnd = round == 1;
            sink(std::move(next));
        }
    }
};

int uiTimings()
{
    Fonts::install();
    Services s;
    LargeFileFinderModel model(s.services());
    ScriptedWalk walk;
    model.setWalkRunner([&walk](const LargeFileWalk::Settings&, const CancelToken& cancel,
                                const LargeFileWalk::Sink& sink) { walk.run(cancel, sink); });
    Bench::ShownPane pane;
    if (!pane.show("LargeFileFinderView", "model", &model))
        return 1;
    QQuickWindow& window = pane.window;

    // Each step: the operation and its bindings, then one frame drawn. Wall
    // time includes the walk's worker preparing records; the main thread's
    // own time is what the pane spends.
    const auto threadMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    const auto found = [&model] { return model.foundCount(); };
    const auto timed = [&](const char* what, const std::function<void()>& step, const std::function<bool()>& done) {
        QElapsedTimer t;
        const double cpuStart = threadMs();
        t.start();
        step();
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            if (t.elapsed() > 60'000) {
                std::printf("  %-40s did not finish: %d rows, %s\n", what, found(),
                            model.isScanning() ? "scanning" : "not scanning");
                std::exit(1);
            }
        }
        const double work = double(t.nsecsElapsed()) / 1e6;
        window.grabWindow();
        const double frame = double(t.nsecsElapsed()) / 1e6;
        std::printf("  %-40s %8.1f ms  (with a frame drawn: %.1f ms; main thread %.1f ms)\n", what, work, frame,
                    threadMs() - cpuStart);
    };
    std::printf("\nThe pane with 100,000 rows (offscreen, software rendering)\n");
    timed("first publication (100,000 records)", [&] { model.startScan(); },
          [&] { return found() == 100'000; });
    const auto visibleId = [&] { return model.rows()->ids().at(3); };
    timed("tick", [&] { model.toggleSelection(visibleId()); }, [] { return true; });
    timed("tick again", [&] { model.toggleSelection(visibleId()); }, [] { return true; });
    timed("sort by Name (first)", [&] { model.chooseSort(LargeFileSort::Name); },
          [] { return true; });
    timed("sort by Last opened", [&] { model.chooseSort(LargeFileSort::Date); }, [] { return true; });
    timed("sort by Size", [&] { model.chooseSort(LargeFileSort::Size); }, [] { return true; });
    timed("sort by Name again", [&] { model.chooseSort(LargeFileSort::Name); }, [] { return true; });
    timed("kind filter Video", [&] { model.toggleKind(QStringLiteral("Video")); }, [] { return true; });
    timed("all kinds", [&] { model.showAllKinds(); }, [] { return true; });
    timed("publication of 500 more (Name order)", [&] { walk.letGo(); },
          [&] { return found() == 100'500; });
    model.chooseSort(LargeFileSort::Size);
    timed("publication of 500 more (Size order), end", [&] { walk.letGo(); },
          [&] { return found() == 101'000 && !model.isScanning(); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--measure") == 0 || std::strcmp(argv[1], "--baseline") == 0)) {
        QCoreApplication app(argc, argv);
        return measure(argc >= 3 && std::strcmp(argv[1], "--measure") == 0 ? argv[2] : nullptr);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--ui") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        QGuiApplication app(argc, argv);
        return uiTimings();
    }

    long long entries = 300'000;
    int runs = 7;
    std::string dir;
    bool keep = false;
    bool ui = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--entries" && i + 1 < argc)
            entries = std::atoll(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--keep")
            keep = true;
        else if (a == "--no-ui")
            ui = false;
        else {
            std::fprintf(stderr, "usage: %s [--entries N] [--runs R] [--dir PATH] [--keep] [--no-ui]\n", argv[0]);
            return 2;
        }
    }
    if (!dir.empty()) {
        mkdir(dir.c_str(), 0755);
    } else {
        char templ[] = "/tmp/morvane-bench-XXXXXX";
        if (!mkdtemp(templ))
            return 1;
        dir = templ;
    }
    const std::string home = dir + "/home";
    const std::string marker = dir + "/home-entries-" + std::to_string(entries);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    std::printf("processors allowed: %d\n", CPU_COUNT(&cpus));
    if (access(marker.c_str(), F_OK) == 0) {
        std::printf("home: %s (%lld entries, reused)\n", home.c_str(), entries);
    } else {
        const double t = now();
        const long long made = generate(home, entries);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("home: %s (%lld entries, generated in %.1f s)\n", home.c_str(), made, (now() - t) / 1e3);
    }
    std::fflush(stdout);

    const std::vector<std::string> roots = rootsOf(home);
    const std::string self = selfPath();
    // find and fd: the walk's prunes (hidden names, the skipped folder names,
    // media libraries, packages of the generated home).
    std::vector<std::string> find = {"find"};
    find.insert(find.end(), roots.begin(), roots.end());
    find.insert(find.end(), {"-mindepth", "1", "(", "-name", ".*"});
    for (const char* name : {"node_modules", ".build", "DerivedData", "Pods", ".gradle", "build", "__pycache__"})
        find.insert(find.end(), {"-o", "-name", name});
    for (const char* ext : {"photoslibrary", "musiclibrary", "tvlibrary", "aplibrary", "photolibrary",
                            "migratedphotolibrary", "imovielibrary", "theater", "logicx", "band"})
        find.insert(find.end(), {"-o", "-iname", std::string("*.") + ext});
    find.insert(find.end(), {"-o", "-type", "d", "-name", "*.app", ")", "-prune", "-o", "-type", "f", "-size",
                             "+104857599c", "-printf", "%D:%i %p\\n"});
    std::vector<std::string> fd = {"fdfind", "-S", "+100mi", "-t", "f", "--no-ignore"};
    for (const char* name : {"node_modules", ".build", "DerivedData", "Pods", ".gradle", "build", "__pycache__",
                             "*.photoslibrary", "*.musiclibrary", "*.band", "*.logicx", "*.app"})
        fd.insert(fd.end(), {"-E", name});
    fd.push_back(".");
    fd.insert(fd.end(), roots.begin(), roots.end());
    const std::vector<std::string> ours = {self, "--measure", home};
    const std::vector<std::string> baseline = {self, "--baseline"};
    const std::vector<std::string> gdu = {"gdu", "-n", "-p", "-a", home};
    const std::vector<std::string> ncdu = {"ncdu", "-0", "-o", dir + "/ncdu-export.json", home};

    struct Tool {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> ms;
        long peak = 0;
    };
    std::vector<Tool> tools = {{"Morvane (walk + model)", ours, {}}, {"find (same prunes)", find, {}},
                               {"fdfind -S +100mi --no-ignore", fd, {}}, {"gdu -n -p -a", gdu, {}},
                               {"ncdu -0 -o <file>", ncdu, {}}};
    const auto outOf = [&dir](size_t i) { return dir + "/out-" + std::to_string(i) + ".txt"; };
    const auto errOf = [&dir](size_t i) { return dir + "/err-" + std::to_string(i) + ".txt"; };
    for (size_t i = 0; i < tools.size(); ++i) // warm the cache and each tool once
        run(tools[i].argv, outOf(i), errOf(i));
    std::vector<double> oursInside;
    for (int r = 0; r < runs; ++r) {
        for (size_t i = 0; i < tools.size(); ++i) {
            tools[i].ms.push_back(run(tools[i].argv, outOf(i), errOf(i)));
            if (i == 0) {
                const std::string text = readFile(outOf(0));
                const size_t space = text.find(' ');
                if (space != std::string::npos)
                    oursInside.push_back(std::atof(text.c_str() + space + 1));
            }
        }
    }
    for (Tool& t : tools)
        t.peak = peakKb(t.argv, dir);
    const long basePeak = peakKb(baseline, dir);

    // What each found.
    const long long oursFound = std::atoll(readFile(outOf(0)).c_str());
    std::set<std::string> identities;
    long long findLines = 0;
    {
        const std::string text = readFile(outOf(1));
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            identities.insert(line.substr(0, line.find(' ')));
            ++findLines;
            at = end == std::string::npos ? text.size() : end + 1;
        }
    }
    long long fdLines = 0;
    for (char c : readFile(outOf(2)))
        fdLines += c == '\n';

    double fastest = 1e18;
    for (size_t i = 1; i < tools.size(); ++i)
        fastest = std::min(fastest, median(tools[i].ms));
    std::printf("\n%d interleaved runs, medians, warm cache\n", runs);
    std::printf("%-32s %10s %14s %10s\n", "tool", "ms", "x fastest peer", "peak MB");
    for (const Tool& t : tools) {
        const double m = median(t.ms);
        std::printf("%-32s %10.1f %14.2f %10.1f\n", t.name, m, m / fastest, t.peak / 1024.0);
    }
    std::printf("%-32s %10.1f %14.2f\n", "Morvane, start to applied end", median(oursInside),
                median(oursInside) / fastest);
    std::printf("Morvane peak above its baseline (%.1f MB): %.1f MB\n", basePeak / 1024.0,
                (tools[0].peak - basePeak) / 1024.0);
    std::printf("\nfound: Morvane %lld; find %lld (%zu distinct files); fd %lld paths\n", oursFound, findLines,
                identities.size(), fdLines);
    const bool agrees = oursFound == (long long)identities.size();
    std::printf("Morvane %s find\n", agrees ? "agrees with" : "DIFFERS FROM");
    std::fflush(stdout);

    if (ui) {
        run({self, "--ui"}, dir + "/ui.txt", dir + "/ui-err.txt");
        std::fputs(readFile(dir + "/ui.txt").c_str(), stdout);
    }

    if (!keep) {
        const std::string scratch = dir + ".rm";
        run({"rm", "-rf", dir}, scratch, scratch);
        unlink(scratch.c_str());
    } else {
        std::printf("kept: %s\n", dir.c_str());
    }
    return agrees ? 0 : 1;
}
