// Measures the Storage tool's disk composition (DiskCompositionEngine::measure
// over the Linux places of a generated home) against du, gdu, ncdu and duc on
// the same places, and df for the volume's figures: warm cache, interleaved
// runs, medians, totals and peak memory. Then the pane's timings: its first
// show (made, and its frame drawn) with a measurement started, the longest
// stall of the main thread while it measures, how long Stop takes until the
// worker has returned, and one paint of the ring at pixel ratio 2.
//
//   bench_disk_composition [--entries N] [--runs R] [--dir PATH] [--keep]
//
// The data (under PATH, default a new folder in /tmp; reused when kept): a
// home with the Linux places (Documents, Pictures, Videos, ~/.cache,
// ~/.local/share with Flatpak apps and a Trash, ~/.config, ~/.var/app,
// ~/.cargo, ...) and a system root with /opt, ~N entries in all (default
// 530,000), 5% hidden, 1% of the files hard-linked across places, links.
//
// du is given the places the engine measures and counts each byte once over
// them, like the engine; it also counts the places' own folders, which the
// engine leaves out, and the Trash inside ~/.local/share, which the engine
// leaves in the rest of the disk: both are subtracted before the totals are
// compared. gdu, ncdu and duc index the whole home and root (they take one
// folder). Run it pinned too: taskset -c 0,1 bench_disk_composition

#include "BenchTools.h"
#include "StorageBenchHome.h"

#include "platform/FileFacts.h"
#include "tools/storage/DiskCompositionEngine.h"
#include "tools/storage/StoragePaneModel.h"
#include "ui/components/DonutChart.h"
#include "ui/components/Fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QEventLoop>
#include <QTimer>

#include <ftw.h>
#include <memory>

namespace {

struct Place {
    const char* path; // below the bench folder
    int share;        // parts of the entries
};

// home/... and root/... (the system root the Linux table's absolute places join).
constexpr Place kPlaces[] = {
    {"home/Documents", 14},
    {"home/Desktop", 2},
    {"home/Downloads", 6},
    {"home/Pictures", 8},
    {"home/Music", 4},
    {"home/Videos", 2},
    {"home/.cargo/registry", 8},
    {"home/.npm/_cacache", 8},
    {"home/.thunderbird/profile", 4},
    {"home/.var/app/org.example.App/data", 6},
    {"home/.local/share/flatpak/app/org.example.Tool/files", 10},
    {"home/.local/share/evolution/mail/local", 2},
    {"home/.local/share/app-data", 6},
    {"home/.local/share/Trash/files", 2},
    {"home/.config/app", 4},
    {"home/.cache/browser", 10},
    {"root/opt/suite", 4},
};

struct Made {
    long long entries = 0;
    std::vector<std::string> files; // some files, for hard links across places
};

void fill(int folder, long long count, Bench::Random& random, Made& made, const std::string& where)
{
    char name[64];
    int sub = -1;
    for (long long i = 0; i < count; ++i) {
        if (i % 400 == 0) {
            if (sub >= 0)
                close(sub);
            std::snprintf(name, sizeof name, "%sgroup-%04lld", random.below(20) == 0 ? "." : "", i / 400);
            sub = Bench::makeDir(folder, name);
            ++made.entries;
        }
        const unsigned kind = random.below(100);
        std::snprintf(name, sizeof name, "%sf%06lld.dat", kind < 5 ? "." : "", i);
        if (kind == 99) {
            symlinkat("../..", sub, name);
        } else {
            Bench::writeFile(sub, name, kind < 30 ? 0 : random.below(kind < 95 ? 6000 : 90000));
            if (random.below(100) == 0)
                made.files.push_back(where + "/group-" + std::to_string(i / 400));
        }
        ++made.entries;
    }
    if (sub >= 0)
        close(sub);
}

long long generate(const std::string& dir, long long entries)
{
    const int root = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Bench::Random random;
    Made made;
    int shares = 0;
    for (const Place& p : kPlaces)
        shares += p.share;
    for (const Place& p : kPlaces) {
        const int folder = Bench::makePath(root, p.path);
        fill(folder, entries * p.share / shares, random, made, p.path);
        close(folder);
    }
    // 1% of the entries: hard links in another place to files written above.
    const int links = Bench::makePath(root, "home/Downloads/linked");
    long long made_links = 0;
    for (long long i = 0; made_links < entries / 100 && i < entries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "l%06lld", i);
        std::snprintf(name + 32, 32, "f%06lld.dat", i);
        const std::string source = dir + "/" + kPlaces[i % 3].path;
        // The files of a place are f<index>.dat in group-<index / 400>.
        const long long count = entries * kPlaces[i % 3].share / shares;
        if (count == 0)
            continue;
        const long long k = i % count;
        char path[512];
        std::snprintf(path, sizeof path, "%s/group-%04lld/f%06lld.dat", source.c_str(), k / 400, k);
        if (linkat(AT_FDCWD, path, links, name, 0) == 0)
            ++made_links;
    }
    close(links);
    close(root);
    return made.entries + made_links;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        out.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return out;
}

// Runs the event loop until `signal` of `sender` is emitted or `ms` passed.
template <typename Sender, typename Signal>
void waitFor(Sender* sender, Signal signal, int ms)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long long ownSize(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (long long)st.st_blocks * 512 : 0;
}

long long lastNumber(const std::string& text)
{
    const std::vector<std::string> all = lines(text);
    return all.empty() ? 0 : std::atoll(all.back().c_str());
}

// The pane's timings, in this process, over the generated home.
void paneTimings(const std::string& dir, int argc, char** argv)
{
    StorageBench::useHome(dir);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    Fonts::install();

    // The pane's first show with a measurement started. The window makes a
    // tool's pane the first time its tool is shown: so the window is open,
    // with the QML module loaded and a frame drawn, and the time runs from
    // making the pane to the frame that shows it.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(900, 700);
    QQmlComponent backdrop(&engine);
    backdrop.setData("import Morvane\nimport QtQuick\nRectangle { color: Theme.background }", QUrl());
    std::unique_ptr<QQuickItem> background(qobject_cast<QQuickItem*>(backdrop.create()));
    if (!background) {
        std::printf("window: %s\n", qPrintable(backdrop.errorString()));
        return;
    }
    background->setParentItem(window.contentItem());
    background->setSize(QSizeF(900, 700));
    window.show();
    waitFor(&window, &QQuickWindow::frameSwapped, 5000);
    pause(200);
    const double showStart = Bench::now();
    QQmlComponent component(&engine);
    component.setData("import Morvane\nStoragePane { anchors.fill: parent }", QUrl());
    auto* pane = qobject_cast<QQuickItem*>(component.create());
    if (!pane) {
        std::printf("pane: %s\n", qPrintable(component.errorString()));
        return;
    }
    pane->setParentItem(window.contentItem());
    auto* model = pane->property("model").value<StoragePaneModel*>();
    model->startMeasuring();
    const double made = Bench::now() - showStart;
    waitFor(&window, &QQuickWindow::frameSwapped, 5000);
    std::printf("pane first show with the run started: %.1f ms to its frame (target <= 100), of which %.1f ms "
                "making it\n",
                Bench::now() - showStart, made);

    // Longest main-thread stall while the measurement runs.
    double last = Bench::now();
    double worst = 0;
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double t = Bench::now();
        worst = std::max(worst, t - last);
        last = t;
    });
    probe.start();
    // The pane's own launch turn may have started a run that this one
    // replaced: its worker returns first.
    while (model->isMeasuring())
        waitFor(model, &StoragePaneModel::workerReturned, 600000);
    probe.stop();
    std::printf("longest main-thread stall while measuring: %.1f ms (target <= 30)\n", worst);
    // The ring below is drawn with this measurement's slices (the Stops that
    // follow leave none).
    const QVariantList slices = model->slices();
    const QString centerTitle = model->centerTitle();

    // Stop: until the worker has returned.
    std::vector<double> stops;
    for (int i = 0; i < 5; ++i) {
        model->startMeasuring();
        pause(150 + 40 * i);
        const double t = Bench::now();
        model->stopMeasuring();
        waitFor(model, &StoragePaneModel::workerReturned, 10000);
        stops.push_back(Bench::now() - t);
    }
    std::printf("Stop until the worker returned: median %.1f ms, worst %.1f ms (target <= 50)\n",
                Bench::median(stops), *std::max_element(stops.begin(), stops.end()));

    // One paint of the ring at pixel ratio 2.
    DonutChart chart;
    chart.setChartSize(176);
    chart.setThickness(26);
    chart.setCenterTitle(centerTitle);
    chart.setCenterSubtitle(QStringLiteral("in use"));
    chart.setSliceMaps(slices);
    std::vector<double> paints;
    for (int i = 0; i < 50; ++i) {
        QImage image(352, 352, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        const double t = Bench::now();
        QPainter painter(&image);
        chart.paint(&painter);
        painter.end();
        paints.push_back(Bench::now() - t);
    }
    std::printf("ring paint at pixel ratio 2: median %.2f ms (target <= 5), %lld slices\n", Bench::median(paints),
                (long long)slices.size());
    delete pane;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--pane") == 0) {
        paneTimings(argv[2], argc, argv);
        return 0;
    }

    const Bench::Options options = Bench::parseOptions(argc, argv, 7, 530000);
    const std::string& dir = options.dir;
    std::printf("processors allowed: %d\n", Bench::allowedProcessors());
    struct stat st {};
    if (stat((dir + "/home").c_str(), &st) != 0) {
        const double t = Bench::now();
        const long long made = generate(dir, options.entries);
        std::printf("generated %lld entries in %.1f s\n", made, (Bench::now() - t) / 1e3);
    }
    const std::string self = Bench::selfPath();
    // The engine runs in a program of its own beside this one, which links
    // only what the engine uses (see bench_disk_composition_engine).
    const std::string engine = self + "_engine";
    const std::string errors = dir + "/errors";
    const std::vector<std::string> places = lines(Bench::run({engine, "--places", dir}, errors).output);

    std::vector<std::string> du = {"du", "-s", "-B1", "-x", "-c"};
    du.insert(du.end(), places.begin(), places.end());
    const std::string ncduOut = dir + "/ncdu.json";
    const std::string ducDb = dir + "/duc.db";
    const std::vector<std::string> ours = {engine, "--measure", dir};
    const std::vector<std::vector<std::string>> commands = {
        ours,
        du,
        {"gdu", "-n", "-s", "-p", "-x", dir},
        {"ncdu", "-x", "-o", ncduOut, dir},
        {"duc", "index", "-x", "-q", "-d", ducDb, dir},
        {"df", "-B1", dir},
    };
    const char* names[] = {"ours", "du", "gdu", "ncdu", "duc", "df"};
    const size_t n = commands.size();
    std::vector<std::vector<double>> times(n);
    std::vector<std::string> last(n);
    for (const auto& c : commands)
        Bench::run(c, errors); // warm the cache
    for (int r = 0; r < options.runs; ++r) {
        for (size_t i = 0; i < n; ++i) {
            const Bench::Run run = Bench::run(commands[i], errors);
            times[i].push_back(run.ms);
            last[i] = run.output;
        }
    }
    const double duMs = Bench::median(times[1]);
    for (size_t i = 0; i < n; ++i) {
        const long peak = Bench::peakKb(commands[i], dir);
        std::printf("%-5s median %8.1f ms  %5.2fx du  peak %7.1f MB\n", names[i], Bench::median(times[i]),
                    Bench::median(times[i]) / duMs, peak / 1024.0);
    }
    // Part of our peak is the program itself (the Qt libraries it loads):
    // the same program run idle shows how much.
    const long idle = Bench::peakKb({engine, "--idle", dir}, dir);
    std::printf("      ours idle (loaded, nothing measured) peak %.1f MB: the measurement adds %.1f MB\n",
                idle / 1024.0, (Bench::peakKb(ours, dir) - idle) / 1024.0);

    // Totals: du counts the places' own folders and the Trash; the engine neither.
    long long own = 0;
    for (const std::string& p : places)
        own += ownSize(p);
    const std::string trash = dir + "/home/.local/share/Trash";
    const Bench::Run trashDu = Bench::run({"du", "-s", "-B1", "-x", trash}, errors);
    const long long duTotal = lastNumber(last[1]) - own - std::atoll(trashDu.output.c_str());
    const long long ourTotal = std::atoll(last[0].c_str());
    std::printf("totals: ours %lld, du %lld (less %zu places' own folders and the Trash): %s\n", ourTotal, duTotal,
                places.size(), ourTotal == duTotal ? "equal" : "DIFFERENT");

    Bench::Run pane = Bench::run({self, "--pane", dir}, errors);
    std::printf("%s", pane.output.c_str());
    Bench::finish(options);
    return 0;
}
