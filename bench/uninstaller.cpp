// The uninstaller's listing and leftover search against du, gdu and a
// find + du loop on the same generated home: 200 Flatpak-like apps of 1,000
// sparse files each, their leftovers, and 300 unrelated entries in every
// leftover folder. Interleaved runs, medians, ratios, peak memory; the
// listing's total is checked against du's less the folders' and links' own
// sizes. Also times the search field's filtering over 5,000 apps.
//
// Then a realistic desktop (generateDesktop): a system root of 300 desktop
// entries in XDG_DATA_DIRS, 3,100 programs on PATH and 5 Flatpak apps for the
// computer, a home of 8 Flatpak apps as Flatpak lays them out (exports as
// relative links), 5 AppImages (two started through links in ~/.local/bin)
// and 30 desktop entries: the listing against `flatpak list`, and one app's
// leftover search (with what else is installed read once) against a shell
// loop that reads the same lists and finds and measures the same names.
//
//   bench_uninstaller [--entries APPS] [--runs R] [--dir PATH] [--keep]
#include "BenchTools.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "tools/uninstaller/UninstallerEngine.h"
#include "tools/uninstaller/UninstallerListModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <atomic>
#include <cstring>

namespace {

// Each app's files are spread over ten lib folders, kFilesPerApp / 10 = 100 files in each, so the
// default 200 apps give 200,000 files under the Flatpak app root.
constexpr int kFilesPerApp = 1000;
// Unrelated entries placed beside the leftovers in every leftover folder, named unrelated-0 to
// unrelated-299. They match no app's word, so a search must pass over them and find nothing in
// them.
constexpr int kUnrelated = 300;
// The folders searched for leftovers. Both shell scripts below name the same five folders in their
// loops, so a change here has to be made there as well.
const char* const kLeftoverFolders[] = {".config", ".cache", ".local/share", ".local/state", ".var/app"};

// For i = 0 these give org.bench.App1000 and app1000. The word matches the id only when case is
// ignored, which the generated script's -iname relies on.
std::string appId(int i) { return "org.bench.App" + std::to_string(1000 + i); }
std::string appWord(int i) { return "app" + std::to_string(1000 + i); }

// ftruncate sets the apparent size without writing data, so du -sb and the listing count the full
// size while the disk holds almost nothing. Returns false when the open or the truncate fails. The
// descriptor is closed in both cases once it has been opened.
bool sparseFile(int dir, const char* name, off_t bytes)
{
    const int fd = openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ftruncate(fd, bytes) == 0;
    close(fd);
    return ok;
}

// The failures of sparseFile and symlinkat are not checked here. A partly made home shows up later
// as a byte total that differs from du's.
void generate(const std::string& home, int apps)
{
    Bench::Random random;
    const int homeFd = Bench::makePath(AT_FDCWD, home);
    const int appRoot = Bench::makePath(homeFd, ".local/share/flatpak/app");
    for (int i = 0; i < apps; ++i) {
        const int app = Bench::makeDir(appRoot, appId(i).c_str());
        // A relative link inside the app folder, as Flatpak's current link. The listing then meets
        // a link as well as real folders, and ownEntriesBytes takes its size back out of du's
        // figure.
        symlinkat("x86_64/stable", app, "current");
        for (int d = 0; d < 10; ++d) {
            const int files = Bench::makePath(app, "x86_64/stable/active/files/lib" + std::to_string(d));
            for (int f = 0; f < kFilesPerApp / 10; ++f)
                sparseFile(files, ("f" + std::to_string(f)).c_str(), off_t(1 + random.below(200'000)));
            close(files);
        }
        close(app);
    }
    // In each leftover folder: 300 unrelated files, then one folder per app holding five hidden
    // files of 4096 bytes each.
    for (const char* folder : kLeftoverFolders) {
        const int fd = Bench::makePath(homeFd, folder);
        for (int k = 0; k < kUnrelated; ++k)
            sparseFile(fd, ("unrelated-" + std::to_string(k)).c_str(), 1000);
        for (int i = 0; i < apps; ++i) {
            // Under .var/app the leftover is named by the full id, as a sandbox's data would be.
            // In the other four folders it is named by the short word.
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

// Passed to the child processes, so that the engine and the peers resolve HOME and the XDG folders
// inside the generated home and not the real one.
std::vector<std::string> homeEnv(const std::string& home)
{
    return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_CACHE_HOME=" + home + "/.cache", "XDG_STATE_HOME=" + home + "/.local/state"};
}

// --- the measured operations, each in a process of its own -------------------

int listOnce()
{
    // The parent reads this process's one output line with "%lld %lld %lf %lf": count, summed
    // appSize, ms to the first reported app, total ms. The printf order must stay the same.
    Places::select(Places::Table::Linux);
    QElapsedTimer clock;
    clock.start();
    // compare_exchange from -1 keeps only the first report, even if the callback runs on several
    // threads. When no app is reported it stays -1 and prints as about zero.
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

// Reading the Flatpak sources happens before the clock starts, so only the findResiduals calls are
// timed. Each uses a fresh engine, and the found counts are summed. The parent reads "%lld %lf".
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

// --- the realistic desktop -----------------------------------------------------

constexpr int kUserFlatpaks = 8;
constexpr int kSystemFlatpaks = 5;
constexpr int kSystemEntries = 300;
constexpr int kPrograms = 3000;
constexpr int kAppImages = 5;
// Used only as the name of the deployed folder that the stable/active link points at.
const char* const kCommit = "0d5b6a1c9e2f4b7a8c3d1e6f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b";

std::string userFlatpak(int i) { return "org.desk.User" + std::to_string(i); }
std::string systemFlatpak(int i) { return "org.desk.System" + std::to_string(i); }

// The parent folders are made on demand. For "share/applications/x.desktop" the parent is
// share/applications and the name is x.desktop. With no slash, dup gives a descriptor that can be
// closed without closing the caller's. Returns false on a failed open or a short write.
bool writeText(int dir, const std::string& relative, const std::string& text)
{
    const size_t slash = relative.rfind('/');
    const int parent = slash == std::string::npos ? dup(dir) : Bench::makePath(dir, relative.substr(0, slash));
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const int fd = openat(parent, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        close(fd);
    close(parent);
    return ok;
}

// Every caller here passes a path with at least one slash. The part before the last slash is made
// as folders, and the link takes the rest as its name.
void linkAt(int dir, const std::string& relative, const std::string& target)
{
    const size_t slash = relative.rfind('/');
    const int parent = Bench::makePath(dir, relative.substr(0, slash));
    symlinkat(target.c_str(), parent, relative.substr(slash + 1).c_str());
    close(parent);
}

// One Flatpak app deployed and exported in the installation `install` as
// Flatpak does it: 200 files, its entry and a 64-pixel icon, relative links.
void deployFlatpak(int install, const std::string& id, const std::string& name)
{
    // The layout is app/<id>/x86_64/stable/<commit>, with files/lib and export/ inside it.
    const std::string app = "app/" + id;
    const std::string deployed = app + "/x86_64/stable/" + kCommit;
    const int files = Bench::makePath(install, deployed + "/files/lib");
    for (int f = 0; f < 200; ++f)
        sparseFile(files, ("f" + std::to_string(f)).c_str(), 4096);
    close(files);
    const std::string entry = "share/applications/" + id + ".desktop";
    writeText(install, deployed + "/export/" + entry,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/usr/bin/flatpak run --branch=stable "
              "--arch=x86_64 --command=app " + id + " @@u %U @@\nIcon=" + id + "\nX-Flatpak=" + id + "\n");
    const std::string icon = "share/icons/hicolor/64x64/apps/" + id + ".png";
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The icon folder is made first, because QImage::save writes to a path and does not make
    // folders.
    const int iconDir = Bench::makePath(install, deployed + "/export/share/icons/hicolor/64x64/apps");
    close(iconDir);
    // QImage::save needs a path, not a folder descriptor, so the installation is reached through
    // /proc/self/fd/N/. The prefix is at most about 25 characters, well within 64.
    char installPath[64];
    std::snprintf(installPath, sizeof installPath, "/proc/self/fd/%d/", install);
    image.save(QString::fromStdString(installPath + deployed + "/export/" + icon));
    linkAt(install, app + "/x86_64/stable/active", kCommit);
    linkAt(install, app + "/current", "x86_64/stable");
    // The entry link sits three folders deep (exports/share/applications), so three "../" lead
    // back to the installation root.
    linkAt(install, "exports/" + entry, "../../../" + app + "/current/active/export/" + entry);
    // The icon link sits six folders deep (exports/share/icons/hicolor/64x64/apps), hence six
    // "../".
    linkAt(install, "exports/" + icon, "../../../../../../" + app + "/current/active/export/" + icon);
}

void generateDesktop(const std::string& root, const std::string& home)
{
    const int rootFd = Bench::makePath(AT_FDCWD, root);
    const int homeFd = Bench::makePath(AT_FDCWD, home);
    for (int i = 0; i < kSystemEntries; ++i) {
        const std::string n = std::to_string(i);
        writeText(rootFd, "usr/share/applications/pkg" + n + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Package " + n + "\nExec=/usr/bin/pkg" + n + " %U\nIcon=pkg"
                      + n + "\n");
    }
    // Every sixth program is a link to the one before it, e.g. pkg5 to pkg4, so 500 of the 3,000
    // are links. Together with the 100 tools in usr/local/bin this gives the 3,100 printed.
    const int bin = Bench::makePath(rootFd, "usr/bin");
    for (int i = 0; i < kPrograms; ++i) {
        const std::string n = "pkg" + std::to_string(i);
        if (i % 6 == 5)
            symlinkat(("pkg" + std::to_string(i - 1)).c_str(), bin, n.c_str());
        else
            sparseFile(bin, n.c_str(), 20'000);
    }
    close(bin);
    const int localBin = Bench::makePath(rootFd, "usr/local/bin");
    for (int i = 0; i < 100; ++i)
        sparseFile(localBin, ("tool" + std::to_string(i)).c_str(), 20'000);
    close(localBin);
    const int systemInstall = Bench::makePath(rootFd, "var/lib/flatpak");
    for (int i = 0; i < kSystemFlatpaks; ++i)
        deployFlatpak(systemInstall, systemFlatpak(i), "System App " + std::to_string(i));
    close(systemInstall);

    const int userInstall = Bench::makePath(homeFd, ".local/share/flatpak");
    for (int i = 0; i < kUserFlatpaks; ++i)
        deployFlatpak(userInstall, userFlatpak(i), "User App " + std::to_string(i));
    close(userInstall);
    const int apps = Bench::makePath(homeFd, "Applications");
    // Each AppImage is an 11-byte header followed by 4,000 filler bytes.
    for (int i = 0; i < kAppImages; ++i) {
        const std::string file = "Tool" + std::to_string(i) + "-1.0-x86_64.AppImage";
        writeText(apps, file, std::string("\x7f" "ELF\x02\x01\x01\x00" "AI\x02", 11) + std::string(4000, 'x'));
        // Only Tool0 and Tool1 are linked from ~/.local/bin. From .local/bin the two "../" reach
        // the home.
        if (i < 2)
            linkAt(homeFd, ".local/bin/tool" + std::to_string(i), "../../Applications/" + file);
        writeText(homeFd, ".local/share/applications/tool" + std::to_string(i) + ".desktop",
                  "[Desktop Entry]\nName=Tool " + std::to_string(i) + "\nExec=" + home + "/Applications/" + file + "\n");
    }
    close(apps);
    // The home's own entries start system programs pkg0 to pkg24; none of them belongs to a
    // Flatpak app or an AppImage.
    for (int i = 0; i < 25; ++i)
        writeText(homeFd, ".local/share/applications/own" + std::to_string(i) + ".desktop",
                  "[Desktop Entry]\nName=Own " + std::to_string(i) + "\nExec=/usr/bin/pkg" + std::to_string(i) + "\n");
    // Only the user's Flatpak apps get leftovers. .var/app uses the id; the other folders use the
    // lower-case "user app N", which differs from the entry's Name "User App N".
    for (const char* folder : kLeftoverFolders) {
        const int fd = Bench::makePath(homeFd, folder);
        for (int k = 0; k < kUnrelated; ++k)
            sparseFile(fd, ("unrelated-" + std::to_string(k)).c_str(), 1000);
        for (int i = 0; i < kUserFlatpaks; ++i) {
            const std::string name = std::strcmp(folder, ".var/app") == 0 ? userFlatpak(i) : "user app " + std::to_string(i);
            const int leftover = Bench::makeDir(fd, name.c_str());
            sparseFile(leftover, "data", 4096);
            close(leftover);
        }
        close(fd);
    }
    close(rootFd);
    close(homeFd);
}

// XDG_DATA_DIRS names the folders as on a real system, while the Flatpak variables point into the
// generated root. desktopOnce reads MORVANE_BENCH_ROOT back to set FileFacts' system root.
std::vector<std::string> desktopEnv(const std::string& root, const std::string& home)
{
    std::vector<std::string> env = homeEnv(home);
    env.push_back("MORVANE_BENCH_ROOT=" + root);
    env.push_back("XDG_DATA_DIRS=/usr/local/share:/usr/share:/var/lib/flatpak/exports/share");
    env.push_back("FLATPAK_SYSTEM_DIR=" + root + "/var/lib/flatpak");
    env.push_back("FLATPAK_CONFIG_DIR=" + root + "/etc/flatpak");
    return env;
}

// The engine over the realistic desktop, in a process of its own: the
// listing, or the leftover search of one app (its id given).
int desktopOnce(const char* searchId)
{
    // The listing mode prints count, count named by something other than the id, first-call ms and
    // second-call ms. The search mode lists first (untimed), then times one findResiduals call. It
    // returns 1 when the id is not among the listed apps.
    Places::select(Places::Table::Linux);
    FileFacts::setSystemRoot(QString::fromLocal8Bit(qgetenv("MORVANE_BENCH_ROOT")));
    UninstallerEngine engine;
    QElapsedTimer clock;
    clock.start();
    auto apps = engine.installedApps();
    const double firstMs = double(clock.nsecsElapsed()) / 1e6;
    if (!searchId) {
        // Again, as the pane reads it again: the process has loaded what a
        // first reading loads once (the image formats).
        clock.restart();
        apps = engine.installedApps();
        const double againMs = double(clock.nsecsElapsed()) / 1e6;
        long long named = 0;
        for (const auto& app : apps)
            named += app.name != app.bundleID ? 1 : 0;
        std::printf("%lld %lld %.2f %.2f\n", (long long)apps.size(), named, firstMs, againMs);
        return 0;
    }
    for (const auto& app : apps) {
        if (app.bundleID != QLatin1String(searchId))
            continue;
        clock.restart();
        const auto found = engine.findResiduals(app);
        std::printf("%lld %.2f\n", (long long)found.size(), double(clock.nsecsElapsed()) / 1e6);
        return 0;
    }
    return 1;
}

// The marker file makes generation happen once per folder; later runs with the same folder reuse
// the desktop. The leftovers of org.desk.User3 are the ones searched.
void desktopBench(const Bench::Options& options)
{
    const std::string root = options.dir + "/desktop/root";
    const std::string home = options.dir + "/desktop/home";
    const std::string marker = options.dir + "/desktop-made";
    if (access(marker.c_str(), F_OK) != 0) {
        generateDesktop(root, home);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    const std::string errors = options.dir + "/errors";
    const auto env = desktopEnv(root, home);
    const std::string self = Bench::selfPath();
    const std::string searched = userFlatpak(3);
    const std::vector<std::string> list = {self, "--desktop-list"};
    const std::vector<std::string> search = {self, "--desktop-search", searched};
    const std::vector<std::string> flatpak = {"flatpak", "list", "--app", "--columns=application,installation"};
    // Without flatpak, its timed row is dropped and the generated script leaves out its flatpak
    // list line.
    const bool hasFlatpak = Bench::run({"flatpak", "--version"}, errors).status == 0;
    // The peer of one leftover search of a Flatpak app: read what is
    // installed once (the system's and the user's entries and programs, the
    // Flatpak list, the app's metadata), then find the entries named by its
    // id (its sandbox) and measure them.
    const std::string script = options.dir + "/desktop-search.sh";
    {
        // The %s is either the flatpak list line or empty. find uses -name with the exact id, so
        // for org.desk.User3 only the .var/app/org.desk.User3 folder can match.
        FILE* f = std::fopen(script.c_str(), "w");
        std::fprintf(f, "root=\"$1\"; home=\"$2\"; out=\"$3\"\n"
                        "ls -f \"$root/usr/share/applications\" \"$root/usr/local/bin\" \"$root/usr/bin\" > \"$out\"\n"
                        "cat \"$root\"/usr/share/applications/*.desktop \"$home\"/.local/share/applications/*.desktop >> \"$out\"\n"
                        "%s"
                        "cat \"$home/.local/share/flatpak/app/%s/current/active/metadata\" >> \"$out\" 2>/dev/null\n"
                        "for d in .config .cache .local/share .local/state .var/app; do\n"
                        "  find \"$home/$d\" -maxdepth 1 -name '%s' -exec du -sb {} + ; done\n",
                     hasFlatpak ? "flatpak list --app --columns=application,installation >> \"$out\"\n" : "",
                     searched.c_str(), searched.c_str());
        std::fclose(f);
    }
    const std::vector<std::string> peerSearch = {"bash", script, root, home, options.dir + "/desktop-lists.out"};
    const std::string flatpakOut = options.dir + "/flatpak.out";
    const std::string peerOut = options.dir + "/desktop-search.out";

    // One untimed listing first, so the first timed sample does not carry first-run costs.
    Bench::run(list, errors, env);
    std::vector<double> listMs, listCallMs, listAgainMs, searchMs, searchCallMs, flatpakMs, peerMs;
    Bench::Run listLast, searchLast;
    for (int r = 0; r < options.runs; ++r) {
        listLast = Bench::run(list, errors, env);
        listMs.push_back(listLast.ms);
        long long n = 0, named = 0;
        double call = 0, again = 0;
        // listMs is the child's whole wall time, start-up included. The call and again figures
        // come from inside the child.
        std::sscanf(listLast.output.c_str(), "%lld %lld %lf %lf", &n, &named, &call, &again);
        listCallMs.push_back(call);
        listAgainMs.push_back(again);
        if (hasFlatpak)
            flatpakMs.push_back(Bench::run(flatpak, errors, env, flatpakOut).ms);
        searchLast = Bench::run(search, errors, env);
        searchMs.push_back(searchLast.ms);
        long long found = 0;
        std::sscanf(searchLast.output.c_str(), "%lld %lf", &found, &call);
        searchCallMs.push_back(call);
        peerMs.push_back(Bench::run(peerSearch, errors, env, peerOut).ms);
    }
    // The counts shown are taken from the last run only; ignored absorbs the timing field the
    // format reads.
    long long n = 0, named = 0, found = 0;
    double ignored = 0;
    std::sscanf(listLast.output.c_str(), "%lld %lld %lf", &n, &named, &ignored);
    std::sscanf(searchLast.output.c_str(), "%lld %lf", &found, &ignored);
    std::printf("\nrealistic desktop: %d system entries, %d programs on PATH, %d + %d Flatpak apps, %d AppImages; "
                "%d interleaved runs, medians\n",
                kSystemEntries, kPrograms + 100, kUserFlatpaks, kSystemFlatpaks, kAppImages, options.runs);
    // Zero when flatpak is absent. Every ratio against it is then printed as n/a instead of being
    // divided.
    const double flatpakMed = hasFlatpak ? Bench::median(flatpakMs) : 0;
    std::printf("%-40s %10s %10s\n", "listing", "ms", "x flatpak");
    if (hasFlatpak)
        std::printf("%-40s %10.1f %10.2f\n", "flatpak list --app (its process)", flatpakMed, 1.0);
    if (hasFlatpak)
        std::printf("%-40s %10.1f %10.2f\n", "installedApps (its process)", Bench::median(listMs),
                    Bench::median(listMs) / flatpakMed);
    else
        std::printf("%-40s %10.1f %10s\n", "installedApps (its process)", Bench::median(listMs), "n/a");
    std::printf("%-40s %10.1f\n", "installedApps (the call)", Bench::median(listCallMs));
    std::printf("%-40s %10.1f\n", "installedApps (called again)", Bench::median(listAgainMs));
    std::printf("apps listed: %lld, %lld of them by a name (not their id)\n", n, named);
    const double peerMed = Bench::median(peerMs);
    std::printf("\n%-40s %10s %10s\n", "one app's leftovers", "ms", "x shell");
    std::printf("%-40s %10.1f %10.2f\n", "lists read once, find + du (shell)", peerMed, 1.0);
    std::printf("%-40s %10.1f %10.2f\n", "findResiduals (its process, listing too)", Bench::median(searchMs),
                Bench::median(searchMs) / peerMed);
    std::printf("%-40s %10.1f %10.2f\n", "findResiduals (the call)", Bench::median(searchCallMs),
                Bench::median(searchCallMs) / peerMed);
    std::printf("leftovers of %s: %lld\n", searched.c_str(), found);
}

// The search field over 5,000 apps: the longest model update of a typed word.
void keystrokes()
{
    // Names are "Application i Suite" and sizes are i % 977 thousand bytes. Typing "suite 12" one
    // character at a time calls show with "s", "su", ... "suite 12", and the slowest call is kept.
    // The first, unfiltered show is not timed.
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

// du -sb counts the apparent size of every folder and link under root, while the listing sums only
// file sizes. This sums what find prints for the folders and links, root excluded by -mindepth 1.
// The parentheses are separate arguments because no shell is involved.
long long ownEntriesBytes(const std::string& root, const std::string& dir)
{
    const Bench::Run r = Bench::run({"find", root, "-mindepth", "1", "(", "-type", "d", "-o", "-type", "l", ")", "-printf", "%s\\n"},
                                    dir + "/errors");
    return Bench::sumFirstColumn(r.output);
}

} // namespace

// The first argument picks a child mode, so each measured operation runs in a fresh process
// started through selfPath. --desktop-search needs the id as a third argument.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listOnce();
    if (argc >= 2 && std::strcmp(argv[1], "--search") == 0)
        return searchOnce();
    if (argc >= 2 && std::strcmp(argv[1], "--desktop-list") == 0)
        return desktopOnce(nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "--desktop-search") == 0)
        return desktopOnce(argv[2]);

    const Bench::Options options = Bench::parseOptions(argc, argv, 5, 200);
    const int apps = int(options.entries);
    const std::string home = options.dir + "/home";
    // The marker's name carries the app count, so asking for another count generates again into
    // the same home.
    const std::string marker = options.dir + "/apps-" + std::to_string(apps);
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    if (access(marker.c_str(), F_OK) != 0) {
        const double t = Bench::now();
        generate(home, apps);
        close(open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        // Bench::now's difference is divided by 1e3 to print seconds.
        std::printf("home: %s (%d apps x %d files, generated in %.1f s)\n", home.c_str(), apps, kFilesPerApp,
                    (Bench::now() - t) / 1e3);
    }
    // Flushed so the lines above appear before the long measurements and the children's runs.
    std::fflush(stdout);

    const std::string errors = options.dir + "/errors";
    const std::string appRoot = home + "/.local/share/flatpak/app";
    // One argument per app folder. du prints a size line for each, and sumFirstColumn adds them
    // into the total checked below.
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
        // For i = 0 the word is app1000, and -iname "*app1000*" matches both .config/app1000 and
        // .var/app/org.bench.App1000, because case is ignored.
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

    // Untimed first runs warm the file cache, as the printed "warm cache" states.
    Bench::run(du, errors);
    Bench::run(list, errors, env);
    std::vector<double> duMs, gduMs, listMs, firstMs, callMs, searchMs, findMs;
    Bench::Run duLast, listLast, searchLast;
    // Each run takes the tools in the same fixed order, so each of them sees the same cache state
    // from run to run.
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
        // n is reused for the found count. s is the in-child time of all findResiduals calls, so
        // searchMs holds call time, not process time.
        std::sscanf(searchLast.output.c_str(), "%lld %lf", &n, &s);
        searchMs.push_back(s);
        findMs.push_back(Bench::run(findDu, errors, {}, findOut).ms);
    }
    // Peak memory comes from separate runs after the timing, so measuring it adds nothing to the
    // times. The kilobytes are divided by 1024 to print megabytes.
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
    // The listing's byte total must equal du's apparent total less the folders' and links' own
    // sizes. Otherwise the program exits with 1, after the remaining benches have run.
    const long long expected = Bench::sumFirstColumn(duLast.output) - ownEntriesBytes(appRoot, options.dir);
    std::printf("\napps listed: %lld; bytes %lld; du less folders and links: %lld; %s\n", n, bytes, expected,
                bytes == expected ? "agree" : "DIFFER");
    keystrokes();
    desktopBench(options);
    Bench::finish(options);
    return bytes == expected ? 0 : 1;
}
