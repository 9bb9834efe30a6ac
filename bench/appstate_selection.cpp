// How long the smart scan's state takes to apply a selection change when the
// results hold many items: one item toggled, a whole category toggled, and
// the three derived values the footer reads after each change. There is no
// peer tool for this; the figures are absolute (median of the runs).
//
//   bench_appstate_selection [items]      (default 50,000 in one category)
#include "ListEngine.h"

#include "core/AppState.h"
#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

template <typename Fn>
double medianMicros(int runs, Fn&& fn)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn(i);
        times << t.nsecsElapsed() / 1000.0;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50'000;
    QTemporaryDir dir;
    Defaults defaults(dir.path() + QStringLiteral("/bench.conf"));
    ToolActivity activity(nullptr);
    ScanCoordinator coordinator(defaults);
    ScanHistory history(defaults);
    DiskEvents events;

    QList<JunkItem> many;
    many.reserve(count);
    for (int i = 0; i < count; ++i)
        many << JunkItem::make(QStringLiteral("item %1").arg(i), QStringLiteral("/cache/item-%1").arg(i), 4096 + i);
    const QList<CleanCategory> categories = {CleanCategory::make(CategoryType::appCaches, many),
                                             CleanCategory::make(CategoryType::dockerData, many.mid(0, 10))};
    AppState state({&defaults, activity, coordinator, history, events,
                    [categories] { return std::make_unique<ListEngine>(categories); }});
    state.startSmartScan();
    while (state.scanState().kind != AppState::Done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const int runs = 41;
    const double item = medianMicros(runs, [&](int i) { state.toggleItem(many.at(i)); });
    const double derived = medianMicros(runs, [&](int) {
        volatile qint64 size = state.selectedSize();
        volatile int n = state.selectedCount();
        volatile bool safe = state.selectionIsAllSafe();
        (void)size, (void)n, (void)safe;
    });
    const CleanCategory& big = state.scanResults().first();
    const double category = medianMicros(runs, [&](int i) { state.toggleCategory(big, i % 2 == 1); });

    std::printf("items in the results: %d\n", count + 10);
    std::printf("toggle one item:           %8.0f us\n", item);
    std::printf("read size, count, safety:  %8.0f us\n", derived);
    std::printf("toggle the whole category: %8.0f us\n", category);
    return 0;
}
