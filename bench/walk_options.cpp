// Measures FolderWalk::measure() with the settings the Storage, System Data
// and Uninstaller tools use (hidden entries counted, packages entered, one
// file system, hard links counted once over several places, allocated or
// logical sizes) against du on the same places, warm cache, interleaved runs,
// medians; prints times, ratios to du, totals and peak memory, and how long a
// cancelled walk of a flat folder of 200,000 entries takes to return.
//
//   bench_walk_options [--runs R] [--dir PATH] [--keep]
//
// The places (generated under PATH, default a new folder in /tmp, removed
// afterwards unless --keep; reused when kept from an earlier run):
//   data    a nested tree of ~150,000 entries, 5% hidden (.git folders,
//           dot files), packages (Thing.app), links
//   flat    one folder of 200,000 files
//   shared  10,000 files of its own and hard links to 1% of data's files
// As root, the benchmark runs in a mount namespace of its own and mounts a
// tmpfs holding 5,000 files at data/mnt: du -x and the walk leave it out.
//
// Peers: `du -s -x -B1 -c` (allocated) and `du -s -x -b -c` (logical). du
// counts the places' own folders, which the walk leaves out, and in logical
// mode the lengths of every folder and link, which the walk counts as 0; the
// benchmark adds them (read with nftw) before it compares the totals.
// Run it pinned too: taskset -c 0,1 bench_walk_options

#include "BenchTools.h"

#include "core/AllocatedSizeWalk.h"
#include "core/FolderWalk.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <ftw.h>
#include <sched.h>
#include <sys/mount.h>

namespace {

constexpr const char* kPlaces[] = {"data", "flat", "shared"};

// data: top folders -> 10 groups -> 10 parts -> files; every part has a few
// hidden files, every top folder a .git folder, every tenth group a package.
long long generateData(int root, long long entries, std::vector<std::string>* linkable)
{
    Bench::Random random;
    const int data = Bench::makeDir(root, "data");
    long long made = 1;
    char name[64];
    for (int top = 0; made < entries; ++top) {
        std::snprintf(name, sizeof name, "app-%03d", top);
        const int a = Bench::makeDir(data, name);
        const int git = Bench::makeDir(a, ".git");
        const int objects = Bench::makeDir(git, "objects");
        for (int k = 0; k < 200; ++k, ++made) {
            std::snprintf(name, sizeof name, "%02x%036d", k, top);
            Bench::writeFile(objects, name, random.below(3000));
        }
        made += 3;
        close(objects);
        close(git);
        symlinkat("..", a, "up");
        for (int i = 0; i < 10 && made < entries; ++i) {
            std::snprintf(name, sizeof name, "group-%02d", i);
            const int b = Bench::makeDir(a, name);
            ++made;
            if (i == 0) {
                const int package = Bench::makePath(b, "Thing.app/Contents/Resources");
                for (int k = 0; k < 30; ++k, ++made) {
                    std::snprintf(name, sizeof name, "resource-%02d.dat", k);
                    Bench::writeFile(package, name, random.below(20000));
                }
                made += 3;
                close(package);
            }
            for (int j = 0; j < 10 && made < entries; ++j) {
                std::snprintf(name, sizeof name, "part-%02d", j);
                const int c = Bench::makeDir(b, name);
                ++made;
                const int files = 20 + int(random.below(120));
                for (int k = 0; k < files && made < entries; ++k, ++made) {
                    const bool hidden = k < 2;
                    std::snprintf(name, sizeof name, hidden ? ".state-%03d" : "object-%03d.cache", k);
                    const unsigned kind = random.below(10);
                    Bench::writeFile(c, name, kind < 4 ? 0 : kind < 9 ? random.below(4000) : random.below(60000));
                    if (random.below(100) == 0) {
                        char path[128];
                        std::snprintf(path, sizeof path, "data/app-%03d/group-%02d/part-%02d/%s", top, i, j, name);
                        linkable->push_back(path);
                    }
                }
                close(c);
            }
            close(b);
        }
        close(a);
    }
    close(data);
    return made;
}

long long generateFlat(int root, long long entries)
{
    Bench::Random random;
    const int flat = Bench::makeDir(root, "flat");
    char name[64];
    for (long long i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "f_%08llx%08x", i, random.next());
        Bench::writeFile(flat, name, random.below(4) == 0 ? random.below(8000) : 0);
    }
    close(flat);
    return entries + 1;
}

long long generateShared(int root, const std::vector<std::string>& linkable)
{
    Bench::Random random;
    const int shared = Bench::makeDir(root, "shared");
    const int own = Bench::makeDir(shared, "own");
    const int links = Bench::makeDir(shared, "links");
    char name[64];
    long long made = 3;
    for (int i = 0; i < 10000; ++i, ++made) {
        std::snprintf(name, sizeof name, "own-%05d", i);
        Bench::writeFile(own, name, random.below(16000));
    }
    for (size_t i = 0; i < linkable.size(); ++i, ++made) {
        std::snprintf(name, sizeof name, "linked-%05zu", i);
        linkat(root, linkable[i].c_str(), links, name, 0);
    }
    close(links);
    close(own);
    close(shared);
    return made;
}

// The tmpfs below data (in this process's own mount namespace).
bool mountInner(const std::string& places)
{
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string point = places + "/data/mnt";
    mkdir(point.c_str(), 0755);
    if (mount("bench-inner", point.c_str(), "tmpfs", 0, "size=64m") != 0)
        return false;
    const int fd = open(point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char name[32];
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(name, sizeof name, "inner-%04d", i);
        Bench::writeFile(fd, name, 2000);
    }
    close(fd);
    return true;
}

// What du counts and the walk does not: the places' own folders (allocated),
// and every folder's and link's length (logical). One file system, as du -x.
long long g_lengths = 0;
int addLength(const char*, const struct stat* st, int type, FTW*)
{
    if (type == FTW_D || type == FTW_DNR || type == FTW_SL || type == FTW_SLN)
        g_lengths += st->st_size;
    return 0;
}

long long folderAndLinkLengths(const std::vector<std::string>& places)
{
    g_lengths = 0;
    for (const std::string& p : places)
        nftw(p.c_str(), addLength, 32, FTW_PHYS | FTW_MOUNT);
    return g_lengths;
}

long long ownBlocks(const std::vector<std::string>& places)
{
    long long sum = 0;
    for (const std::string& p : places) {
        struct stat st {};
        if (lstat(p.c_str(), &st) == 0)
            sum += (long long)st.st_blocks * 512;
    }
    return sum;
}

// --measure allocated|logical PLACE...: one measurement over the places.
int measureChild(int argc, char** argv)
{
    FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
    settings.size = std::strcmp(argv[2], "logical") == 0 ? FolderWalk::SizeKind::logical
                                                        : FolderWalk::SizeKind::allocated;
    settings.hardLinks = std::make_shared<FolderWalk::HardLinkSet>();
    const double start = Bench::now();
    qint64 bytes = 0;
    for (int i = 3; i < argc; ++i)
        bytes += FolderWalk::measure(QString::fromLocal8Bit(argv[i]), settings).bytes;
    std::printf("%lld %.3f\n", static_cast<long long>(bytes), Bench::now() - start);
    return 0;
}

// --stop PLACE DELAY_MS: cancels a walk of the place after the delay; prints
// the time from the cancel to the return, and the entries counted.
int stopChild(char** argv)
{
    FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
    const QString place = QString::fromLocal8Bit(argv[2]);
    FolderWalk::Result result;
    std::atomic<double> returned{0};
    std::thread walker([&] {
        result = FolderWalk::measure(place, settings);
        returned = Bench::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
    const double cancelled = Bench::now();
    settings.cancel.cancel();
    walker.join();
    std::printf("%.3f %lld %d\n", returned - cancelled, static_cast<long long>(result.entries), result.cancelled);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return measureChild(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--stop") == 0)
        return stopChild(argv);

    const Bench::Options options = Bench::parseOptions(argc, argv, 7);
    const std::string& dir = options.dir;
    const int runs = options.runs;
    const std::string root = dir + "/places";
    const std::string marker = dir + "/generated";
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    if (access(marker.c_str(), F_OK) == 0) {
        std::printf("places: %s (reused)\n", root.c_str());
    } else {
        const double t = Bench::now();
        mkdir(root.c_str(), 0755);
        const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<std::string> linkable;
        long long made = generateData(rootFd, 150'000, &linkable);
        made += generateFlat(rootFd, 200'000);
        made += generateShared(rootFd, linkable);
        close(rootFd);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("places: %s (%lld entries, %zu hard links across places, generated in %.1f s)\n", root.c_str(),
                    made, linkable.size(), (Bench::now() - t) / 1e3);
    }
    const bool inner = mountInner(root);
    std::printf("tmpfs of 5,000 files mounted at data/mnt: %s\n", inner ? "yes" : "no (needs root)");
    std::fflush(stdout);

    std::vector<std::string> places;
    for (const char* p : kPlaces)
        places.push_back(root + "/" + p);
    const std::string errors = dir + "/errors";
    const std::string self = Bench::selfPath();
    std::vector<std::string> duAllocated = {"du", "-s", "-x", "-B1", "-c"};
    std::vector<std::string> duLogical = {"du", "-s", "-x", "-b", "-c"};
    std::vector<std::string> oursAllocated = {self, "--measure", "allocated"};
    std::vector<std::string> oursLogical = {self, "--measure", "logical"};
    for (auto* command : {&duAllocated, &duLogical, &oursAllocated, &oursLogical})
        command->insert(command->end(), places.begin(), places.end());

    const auto duTotal = [](const Bench::Run& r) {
        const size_t total = r.output.rfind("\ttotal");
        const size_t line = r.output.rfind('\n', total == std::string::npos ? 0 : total);
        return total == std::string::npos ? -1LL
                                          : std::strtoll(r.output.c_str() + (line == std::string::npos ? 0 : line + 1),
                                                         nullptr, 10);
    };
    struct Series {
        std::vector<double> ms;
        long long bytes = -1;
    };
    Series sDuA, sDuL, sOursA, sOursL;
    const auto record = [](Series& s, long long bytes, double ms) {
        s.ms.push_back(ms);
        s.bytes = bytes;
    };
    // Warm the cache (and each tool) once.
    for (const auto* command : {&duAllocated, &duLogical, &oursAllocated, &oursLogical})
        Bench::run(*command, errors);
    for (int r = 0; r < runs; ++r) {
        Bench::Run run = Bench::run(duAllocated, errors);
        record(sDuA, duTotal(run), run.ms);
        run = Bench::run(oursAllocated, errors);
        record(sOursA, std::strtoll(run.output.c_str(), nullptr, 10),
               std::atof(run.output.c_str() + run.output.find(' ')));
        run = Bench::run(duLogical, errors);
        record(sDuL, duTotal(run), run.ms);
        run = Bench::run(oursLogical, errors);
        record(sOursL, std::strtoll(run.output.c_str(), nullptr, 10),
               std::atof(run.output.c_str() + run.output.find(' ')));
    }
    const long peakDuA = Bench::peakKb(duAllocated, dir);
    const long peakDuL = Bench::peakKb(duLogical, dir);
    const long peakOursA = Bench::peakKb(oursAllocated, dir);
    const long peakOursL = Bench::peakKb(oursLogical, dir);

    const double duA = Bench::median(sDuA.ms), duL = Bench::median(sDuL.ms);
    const double oursA = Bench::median(sOursA.ms), oursL = Bench::median(sOursL.ms);
    std::printf("\n%d interleaved runs, medians, warm cache\n", runs);
    std::printf("%-34s %10s %8s %16s %10s\n", "tool", "ms", "x du", "bytes", "peak MB");
    std::printf("%-34s %10.1f %8.2f %16lld %10.1f\n", "du -s -x -B1 -c", duA, 1.0, sDuA.bytes, peakDuA / 1024.0);
    std::printf("%-34s %10.1f %8.2f %16lld %10.1f\n", "measure, allocated (the call)", oursA, oursA / duA,
                sOursA.bytes, peakOursA / 1024.0);
    std::printf("%-34s %10.1f %8.2f %16lld %10.1f\n", "du -s -x -b -c", duL, 1.0, sDuL.bytes, peakDuL / 1024.0);
    std::printf("%-34s %10.1f %8.2f %16lld %10.1f\n", "measure, logical (the call)", oursL, oursL / duL,
                sOursL.bytes, peakOursL / 1024.0);

    const long long roots = ownBlocks(places);
    const long long lengths = folderAndLinkLengths(places);
    const bool allocatedAgrees = sOursA.bytes + roots == sDuA.bytes;
    const bool logicalAgrees = sOursL.bytes + lengths == sDuL.bytes;
    std::printf("\nallocated: walk + the places' own blocks (%lld) = %lld: %s du\n", roots, sOursA.bytes + roots,
                allocatedAgrees ? "agrees with" : "DIFFERS FROM");
    std::printf("logical: walk + folders' and links' lengths (%lld) = %lld: %s du\n", lengths,
                sOursL.bytes + lengths, logicalAgrees ? "agrees with" : "DIFFERS FROM");

    std::vector<double> stops;
    long long stoppedAt = 0;
    for (int r = 0; r < 5; ++r) {
        const Bench::Run run = Bench::run({self, "--stop", places[1], "40"}, errors);
        stops.push_back(std::atof(run.output.c_str()));
        stoppedAt = std::atoll(run.output.c_str() + run.output.find(' '));
    }
    std::printf("Stop in a folder of 200,000 entries: returned %.2f ms after the cancel (median of 5; max %.2f), "
                "%lld entries counted\n",
                Bench::median(stops), *std::max_element(stops.begin(), stops.end()), stoppedAt);

    if (inner)
        umount((root + "/data/mnt").c_str());
    Bench::finish(options);
    return allocatedAgrees && logicalAgrees ? 0 : 1;
}
