// The uninstaller's listing and leftover search against du, gdu and a
// find + du loop on the same generated home: 200 Flatpak-like apps of 1,000
// sparse files each, their leftovers, and 300 unrelated entries in every
// leftover folder. Interleaved runs, medians, ratios, peak memory; the
// listing's total is checked against du's less the folders' and links' own
// sizes. Also times the search field's filtering over 5,000 apps.
//
//   bench_uninstaller [--entries APPS] [--runs R] [--dir PATH] [--keep]
#include "BenchTools.h"

#include "platform/Places.h"
#include "tools/uninstaller/UninstallerEngine.h"
#include "tools/uninstaller/UninstallerListModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstring>

namespace {

constexpr int kFilesPerApp = 1000;
constexpr int kUnrelated = 300;
const char* const kLeftoverFolders[] = {".config", ".cache", ".local/share", ".local/state", ".var/app"};

std::string appId(int i) { return "org.bench.App" + std::to_string(1000 + i); }
std::string appWord(int i) { return "app" + std::to_string(1000 + i); }

bool sparseFile(int dir, const char* name, off_t bytes)
{
    const int fd = openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ftruncate(fd, bytes) == 0;
    close(fd);
    return ok;
}

void generate(const std::string& home, int apps)
{
    Bench::Random random;
    const int homeFd = Bench::makePath(AT_FDCWD, home);
    const int appRoot = Bench::makePath(homeFd, ".local/share/flatpak/app");
    for (int i = 0; i < apps; ++i) {
        const int app = Bench::makeDir(appRoot, appId(i).c_str());
        symlinkat("x86_64/stable", app, "current");
        for (int d = 0; d < 10; ++d) {
            const int files = Bench::makePath(app, "x86_64/stable/active/files/lib" + std::to_string(d));
            for (int f = 0; f < kFilesPerApp / 10; ++f)
                sparseFile(files, ("f" + std::to_string(f)).c_str(), off_t(1 + random.below(200'000)));
            close(files);
        }
        close(app);
    }
    for (const char* folder : kLeftoverFolders) {
        const int fd = Bench::makePath(homeFd, folder);
        for (int k = 0; k < kUnrelated; ++k)
            sparseFile(fd, ("unrelated-" + std::to_string(k)).c_str(), 1000);
        for (int i = 0; i < apps; ++i) {
            const std::string name = std::strcmp(folder, ".var/app") == 0 ? appId(i) : appWord(i);
            const int leftover = Bench::makeDir(fd, name.c_str());
            for (int f = 0; f < 5; ++f)
                sparseFile(leftover, (".f" + std::to_string(f)).c_str(), 4096);
            close(leftover);
        }
        close(fd);
    }
    close(appRoot);
    close(homeFd);
}

std::vector<std::string> homeEnv(const std::string& home)
{
    return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_CACHE_HOME=" + home + "/.cache", "XDG_STATE_HOME=" + home + "/.local/state"};
}

// --- the measured operations, each in a process of its own -------------------

int listOnce()
{
    Places::select(Places::Table::Linux);
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> firstNs{-1};
    UninstallerEngine engine;
    const auto apps = engine.installedApps({}, [&](const UninstallerEngine::AppInfo&) {
        qint64 expected = -1;
        firstNs.compare_exchange_strong(expected, clock.nsecsElapsed());
    });
    const double totalMs = double(clock.nsecsElapsed()) / 1e6;
    long long bytes = 0;
    for (const auto& app : apps)
        bytes += app.appSize;
    std::printf("%lld %lld %.2f %.2f\n", (long long)apps.size(), bytes, double(firstNs.load()) / 1e6, totalMs);
    return 0;
}

int searchOnce()
{
    Places::select(Places::Table::Linux);
    const auto sources = AppSources::flatpakApps();
    QElapsedTimer clock;
    clock.start();
    long long found = 0;
    for (const auto& source : sources) {
        UninstallerEngine::AppInfo app;
        app.name = source.name;
        app.bundleID = source.id;
        app.appURL = source.path;
        app.kind = source.kind;
        UninstallerEngine engine;
        found += engine.findResiduals(app).size();
    }
    std::printf("%lld %.2f\n", found, double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

// The search field over 5,000 apps: the longest model update of a typed word.
void keystrokes()
{
    QList<UninstallerEngine::AppInfo> apps;
    for (int i = 0; i < 5000; ++i) {
        UninstallerEngine::AppInfo app;
        app.id = QUuid::createUuid();
        app.name = QStringLiteral("Application %1 Suite").arg(i);
        app.appSize = qint64(i % 977) * 1000;
        apps << app;
    }
    UninstallerAppsModel model;
    model.show(apps, {});
    double worst = 0;
    QString typed;
    for (const QChar c : QStringLiteral("suite 12")) {
        typed += c;
        QElapsedTimer t;
        t.start();
        model.show(apps, typed);
        worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("\nsearch field, 5,000 apps: slowest keystroke's filtering %.2f ms (budget 16 ms per frame)\n", worst);
}

long long ownEntriesBytes(const std::string& root, const std::string& dir)
{
    const Bench::Run r = Bench::run({"find", root, "-mindepth", "1", "(", "-type", "d", "-o", "-type", "l", ")", "-printf", "%s\\n"},
                                    dir + "/errors");
    return Bench::sumFirstColumn(r.output);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listOnce();
    if (argc >= 2 && std::strcmp(argv[1], "--search") == 0)
        return searchOnce();

    const Bench::Options options = Bench::parseOptions(argc, argv, 5, 200);
    const int apps = int(options.entries);
    const std::string home = options.dir + "/home";
    const std::string marker = options.dir + "/apps-" + std::to_string(apps);
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    if (access(marker.c_str(), F_OK) != 0) {
        const double t = Bench::now();
        generate(home, apps);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        std::printf("home: %s (%d apps x %d files, generated in %.1f s)\n", home.c_str(), apps, kFilesPerApp,
                    (Bench::now() - t) / 1e3);
    }
    std::fflush(stdout);

    const std::string errors = options.dir + "/errors";
    const std::string appRoot = home + "/.local/share/flatpak/app";
    std::vector<std::string> du = {"du", "-sb"};
    for (int i = 0; i < apps; ++i)
        du.push_back(appRoot + "/" + appId(i));
    const std::string gduOut = options.dir + "/gdu.out";
    const std::vector<std::string> gdu = {"gdu", "-n", "-a", "-p", appRoot};
    const std::string self = Bench::selfPath();
    const std::vector<std::string> list = {self, "--list"};
    const std::vector<std::string> search = {self, "--search"};
    // The peer of the leftover search: per app and folder, find the entries
    // by name, then measure them with du.
    const std::string script = options.dir + "/search.sh";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        std::fprintf(f, "home=\"$1\"; n=\"$2\"; i=0\nwhile [ $i -lt $n ]; do w=app$((1000+i))\n"
                        "  for d in .config .cache .local/share .local/state .var/app; do\n"
                        "    find \"$home/$d\" -maxdepth 1 -iname \"*$w*\" -exec du -sb {} + ; done\n"
                        "  i=$((i+1)); done\n");
        std::fclose(f);
    }
    const std::vector<std::string> findDu = {"bash", script, home, std::to_string(apps)};
    const std::string findOut = options.dir + "/find.out";
    const auto env = homeEnv(home);

    Bench::run(du, errors);
    Bench::run(list, errors, env);
    std::vector<double> duMs, gduMs, listMs, firstMs, callMs, searchMs, findMs;
    Bench::Run duLast, listLast, searchLast;
    for (int r = 0; r < options.runs; ++r) {
        duLast = Bench::run(du, errors);
        duMs.push_back(duLast.ms);
        gduMs.push_back(Bench::run(gdu, errors, {}, gduOut).ms);
        listLast = Bench::run(list, errors, env);
        listMs.push_back(listLast.ms);
        double first = 0, call = 0;
        long long n = 0, bytes = 0;
        std::sscanf(listLast.output.c_str(), "%lld %lld %lf %lf", &n, &bytes, &first, &call);
        firstMs.push_back(first);
        callMs.push_back(call);
        searchLast = Bench::run(search, errors, env);
        double s = 0;
        std::sscanf(searchLast.output.c_str(), "%lld %lf", &n, &s);
        searchMs.push_back(s);
        findMs.push_back(Bench::run(findDu, errors, {}, findOut).ms);
    }
    const long duPeak = Bench::peakKb(du, options.dir);
    const long gduPeak = Bench::peakKb(gdu, options.dir, {}, gduOut);
    const long listPeak = Bench::peakKb(list, options.dir, env);
    const long searchPeak = Bench::peakKb(search, options.dir, env);

    const double duMed = Bench::median(duMs);
    std::printf("\n%d interleaved runs, medians, warm cache\n", options.runs);
    std::printf("%-34s %10s %8s %10s\n", "listing", "ms", "x du", "peak MB");
    std::printf("%-34s %10.1f %8.2f %10.1f\n", "du -sb (the app folders)", duMed, 1.0, duPeak / 1024.0);
    std::printf("%-34s %10.1f %8.2f %10.1f\n", "gdu -n -a -p (their root)", Bench::median(gduMs),
                Bench::median(gduMs) / duMed, gduPeak / 1024.0);
    std::printf("%-34s %10.1f %8.2f %10.1f\n", "installedApps (its process)", Bench::median(listMs),
                Bench::median(listMs) / duMed, listPeak / 1024.0);
    std::printf("%-34s %10.1f %8.2f\n", "installedApps (the call)", Bench::median(callMs), Bench::median(callMs) / duMed);
    std::printf("%-34s %10.1f\n", "first app measured (the call)", Bench::median(firstMs));
    const double findMed = Bench::median(findMs);
    std::printf("\n%-34s %10s %8s %10s\n", "leftover searches", "ms", "x find", "peak MB");
    std::printf("%-34s %10.1f %8.2f\n", "find -iname + du -sb loop", findMed, 1.0);
    std::printf("%-34s %10.1f %8.2f %10.1f\n", "findResiduals x apps (the calls)", Bench::median(searchMs),
                Bench::median(searchMs) / findMed, searchPeak / 1024.0);

    long long n = 0, bytes = 0;
    double first = 0, call = 0;
    std::sscanf(listLast.output.c_str(), "%lld %lld %lf %lf", &n, &bytes, &first, &call);
    const long long expected = Bench::sumFirstColumn(duLast.output) - ownEntriesBytes(appRoot, options.dir);
    std::printf("\napps listed: %lld; bytes %lld; du less folders and links: %lld; %s\n", n, bytes, expected,
                bytes == expected ? "agree" : "DIFFER");
    keystrokes();
    Bench::finish(options);
    return bytes == expected ? 0 : 1;
}
