// How long one selection change in the review table takes to apply when a
// category holds many items: from the press on a box (an item's, then a whole
// category's) until the state, the table's rows and the footer's derived
// values (selected size, count, all-safe) have taken it and the window has
// drawn its next frame. The table is the real QML one, offscreen, with the
// long category expanded and listed in full, scrolled to its middle. There is
// no peer tool for this; the figures are absolute (median of the runs) and
// set against one 16 ms frame.
//
//   bench_review_toggle [items]      (default 50,000 in one category)
#include "ListEngine.h"

#include "core/AppState.h"
#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "tools/smartscan/ReviewTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngineExtensionPlugin>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

namespace {

struct Figures {
    double median = 0;
    double worst = 0;
};

template <typename Fn>
Figures measure(int runs, Fn&& fn)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn(i);
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), times.last()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50000;

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    Defaults defaults(home.filePath("defaults.json"));
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator(defaults);
    ScanHistory history(defaults);
    DiskEvents events;

    QList<JunkItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items << JunkItem::make(QStringLiteral("cache-%1").arg(i), home.filePath(QStringLiteral("Library/Caches/cache-%1").arg(i)),
                                qint64(1000 + (i * 7919) % 100000));
    QList<CleanCategory> categories{CleanCategory::make(CategoryType::appCaches, items),
                                    CleanCategory::make(CategoryType::iosBackups,
                                                        {JunkItem::make("backup", home.filePath("backup"), 5'000'000)})};
    AppState state({&defaults, activity, coordinator, history, events,
                    [categories] { return std::make_unique<ListEngine>(categories); }});
    state.startSmartScan();
    QElapsedTimer waited;
    waited.start();
    while (state.scanState().kind != AppState::Done && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (state.scanState().kind != AppState::Done) {
        std::fprintf(stderr, "the scan did not finish\n");
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Morvane\nReviewTable {}\n", QUrl());
    QQuickWindow window;
    window.resize(900, 700);
    QObject* created = component.createWithInitialProperties({{"appState", QVariant::fromValue(&state)}});
    auto* table = qobject_cast<QQuickItem*>(created);
    if (!table) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    table->setParentItem(window.contentItem());
    window.show();

    auto* rows = table->property("model").value<ReviewTableModel*>();
    QObject* list = table->findChild<QObject*>(QStringLiteral("rows"));
    const int group = state.results()->rowOf(int(CategoryType::appCaches));
    auto frame = [&] {
        // Until the window has drawn the change.
        bool drawn = false;
        auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        window.update();
        QElapsedTimer t;
        t.start();
        while (!drawn && t.elapsed() < 1000)
            QCoreApplication::processEvents();
        QObject::disconnect(c);
    };

    QElapsedTimer openTimer;
    openTimer.start();
    state.toggleExpanded(CategoryType::appCaches);
    rows->showAllItems(group);
    frame();
    const double openMs = openTimer.nsecsElapsed() / 1e6;
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, rows->count() / 2), Q_ARG(int, 0));
    frame();

    // What the footer reads after every change.
    auto readFooter = [&] {
        volatile qint64 size = state.selectedSize();
        volatile int n = state.selectedCount();
        volatile bool safe = state.selectionIsAllSafe();
        (void)size, (void)n, (void)safe;
    };
    const int middle = rows->visibleItemRows(group) / 2;
    const Figures item = measure(41, [&](int) {
        rows->toggleItemSelection(group, middle);
        readFooter();
        frame();
    });
    const Figures category = measure(21, [&](int) {
        rows->toggleCategorySelection(group);
        readFooter();
        frame();
    });

    std::printf("review table, %d items in one category, expanded and listed in full\n", count);
    std::printf("  open and list all, to the first frame: %8.2f ms (%.2f frames of 16 ms)\n", openMs, openMs / 16.0);
    std::printf("  toggle one item, to the drawn frame:   %8.2f ms median, %.2f ms worst (%.2f frames of 16 ms)\n",
                item.median, item.worst, item.median / 16.0);
    std::printf("  toggle the category, to the drawn frame: %6.2f ms median, %.2f ms worst (%.2f frames of 16 ms)\n",
                category.median, category.worst, category.median / 16.0);
    std::printf("  no peer tool applies; ratios are to one 16 ms frame\n");
    delete created;
    return 0;
}
