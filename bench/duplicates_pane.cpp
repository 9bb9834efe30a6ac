// Times the Duplicates pane's main thread with a large result: 25,000 groups
// of 4 copies in a real DuplicateFinderModel shown by a real
// DuplicateFinderView (offscreen, software rendering). Each step is timed from
// the call to its bindings settled, then with one frame drawn; the medians of
// `runs` rounds are printed.
//
//   bench_duplicates_pane [groups=25000] [runs=7]
#include "BenchTools.h"
#include "ShownPane.h"
#include "core/DiskEvents.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "tools/duplicates/DuplicateFinderModel.h"
#include "ui/components/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds `count` groups of 4 equal-size copies. Size is 1 MiB plus 4 KiB per step of g % 5000, so
// g = 5001 gives 1,052,672 bytes and sizes repeat every 5,000 groups. The hash is g written as 64
// zero-padded hex digits, so each group's hash differs.
QList<DuplicateGroup> makeGroups(int count)
{
    QList<DuplicateGroup> groups;
    groups.reserve(count);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int g = 0; g < count; ++g) {
        DuplicateGroup group;
        group.id = QUuid::createUuid();
        group.hash = QStringLiteral("%1").arg(g, 64, 16, QLatin1Char('0'));
        const qint64 size = qint64(1'048'576) + qint64(g % 5000) * 4096;
        for (int c = 0; c < 4; ++c) {
            DuplicateFile file;
            file.id = QUuid::createUuid();
            // Even copies go under Documents and odd ones under Downloads, so each group spans two
            // folders.
            file.url = QStringLiteral("/home/user/%1/set-%2/copy-%3.bin")
                           .arg(c % 2 ? QStringLiteral("Downloads") : QStringLiteral("Documents"))
                           .arg(g)
                           .arg(c);
            file.size = size;
            // Time comes from a fixed base: each group is a minute later and each copy 7 s later
            // than the one before. That makes copy 0 the oldest and copy 3 the newest in every
            // group.
            file.modifiedDate = base.addSecs(qint64(g) * 60 + c * 7);
            group.files.append(file);
        }
        groups.append(group);
    }
    return groups;
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables are set before QGuiApplication is constructed, since the platform and backend
    // are read when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25'000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    Fonts::install();
    QTemporaryDir dir;
    Defaults defaults(dir.path() + QStringLiteral("/settings.conf"));
    // This is set on the defaults before the ScanCoordinator is built from them.
    defaults.setBool(Defaults::backgroundScanOnLaunch, false);
    ToolActivity activity(nullptr);
    ScanCoordinator coordinator(defaults);
    PermissionsManager permissions(nullptr);
    DiskEvents events;
    DuplicateFinderModel model(DuplicateFinderModel::Services{activity, coordinator, permissions, events, {}, {}});

    Bench::ShownPane pane;
    if (!pane.show("DuplicateFinderView", "finder", &model))
        return 1;
    QQuickWindow& window = pane.window;

    std::map<std::string, std::vector<double>> work, framed;
    std::vector<std::string> order;
    // Both timings share one start. `work` covers the step plus one pass of the event loop;
    // `framed` also includes grabWindow rendering a frame, so it is never below `work`. `order`
    // keeps the steps in first-run order, because the maps iterate alphabetically.
    const auto timed = [&](const std::string& what, const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::processEvents();
        work[what].push_back(double(t.nsecsElapsed()) / 1e6);
        window.grabWindow();
        framed[what].push_back(double(t.nsecsElapsed()) / 1e6);
        if (std::find(order.begin(), order.end(), what) == order.end())
            order.push_back(what);
    };

    for (int run = 0; run < runs; ++run) {
        // Groups are rebuilt every round because applyScanResult takes them by move. They are made
        // outside `timed`, so building them is not counted.
        QList<DuplicateGroup> groups = makeGroups(count);
        timed("result landing", [&] { model.applyScanResult(std::move(groups)); });
        // The same toggle is called twice on group 2, so the second call is timed as the undo of
        // the first.
        timed("group tick", [&] { model.toggleGroupSelection(2); });
        timed("group tick back", [&] { model.toggleGroupSelection(2); });
        // Group 1 is expanded here and collapsed again by the last step of the round.
        timed("open a group", [&] { model.toggleExpanded(1); });
        timed("keep this copy (tag click)", [&] { model.keepThisCopy(1, 3); });
        timed("keep rule: oldest", [&] { model.selectKeepRule(1); });
        timed("keep rule: shallowest", [&] { model.selectKeepRule(int(DuplicateSelection::KeepRule::shallowest)); });
        timed("keep rule: newest", [&] { model.selectKeepRule(0); });
        timed("close the group", [&] { model.toggleExpanded(1); });
    }

    std::printf("The Duplicates pane with %d groups of 4 (offscreen, software rendering), medians of %d rounds\n",
                count, runs);
    std::printf("  %-30s %12s %22s\n", "step", "main thread", "with a frame drawn");
    // Each median is taken over the `runs` samples of one step.
    for (const std::string& what : order)
        std::printf("  %-30s %9.1f ms %19.1f ms\n", what.c_str(), Bench::median(work[what]), Bench::median(framed[what]));
    return 0;
}
