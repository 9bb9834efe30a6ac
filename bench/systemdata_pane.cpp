// Main-thread cost of the System Data pane's steps over a large result:
// 100,000 findings in 22 groups (one of 50,000). Each step is timed on the
// pane's model as the pane runs it: applying the result, opening the large
// group, selecting it, toggling one finding, reading the footer's figures,
// applying a removal that moved 10,000 findings, and a re-check that finds
// nothing changed (its disk work runs on a worker: timed apart). There is no
// peer tool for this; the figures are absolute (median of the runs), set
// against the targets: 50 ms to apply a result or a removal, 16 ms (one
// frame) for every other step.
//
// Then the steps that change the list are timed again with the real pane
// shown (offscreen, software rendering) with the large group open: from the
// call to its bindings settled, then with one frame drawn. Here the removal
// takes the moved findings' files away as the Trash would, so its re-check
// (waited for, untimed) finds nothing back.
//
//   bench_systemdata_pane [findings] [runs]   (default 100,000 and 7)
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "tools/systemdata/SystemDataPaneModel.h"
#include "ui/components/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(22, QByteArray(argv[1]).toInt()) : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 7;

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    Defaults defaults(home.filePath("defaults.json"));
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator(defaults);

    // Half the findings in App Caches, the rest spread over the 21 others;
    // each an empty file, so the re-check stats real entries.
    const QList<SystemDataSubCategory>& kinds = SystemDataCategories::all();
    QList<SystemDataSubCategory> others = kinds;
    others.removeAll(SystemDataSubCategory::caches);
    QDir().mkpath(home.filePath("findings"));
    QList<SystemDataItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        SystemDataItem item;
        item.id = QUuid::createUuid();
        item.name = QStringLiteral("finding-%1").arg(i);
        item.path = home.filePath(QStringLiteral("findings/finding-%1").arg(i));
        item.size = 1000 + (qint64(i) * 7919) % 1'000'000;
        item.subCategory = i % 2 == 0 ? SystemDataSubCategory::caches : others.at((i / 2) % others.size());
        QFile file(item.path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.close();
        if (const auto facts = FileFacts::stat(item.path))
            item.identity = facts->id;
        items.append(item);
    }

    QList<double> apply, open, select, toggle, footer, removal, recheckApply, recheckWorker;
    for (int r = 0; r < runs; ++r) {
        SystemDataPaneModel model;
        model.setServices(&activity, &coordinator, nullptr);
        // The findings handed over as an analysis hands its own (no other
        // holder shares them).
        QList<SystemDataItem> found(items.cbegin(), items.cend());
        QElapsedTimer t;
        t.start();
        model.applyResult(std::move(found), 0);
        apply << ms(t);

        SystemDataRows& rows = *model.rows();
        const int large = rows.groupIndex(QStringLiteral("App Caches"));
        if (rows.isExpanded(large))
            rows.toggleOpen(large);
        t.restart();
        rows.toggleOpen(large);
        open << ms(t);

        t.restart();
        rows.toggleGroup(large);
        select << ms(t);

        t.restart();
        rows.toggleItem(large, 25000 % std::max<qsizetype>(1, rows.groups()[large].items.size()));
        toggle << ms(t);

        t.restart();
        const QString figures = model.footerSummary() + model.footerButtonTitle() + model.confirmTitle();
        footer << ms(t);
        Q_UNUSED(figures);

        // A removal that moved 10,000 of the selection.
        QList<SystemDataItem> handed = model.selectedRemovableItems();
        QList<ScannerEngine::PickedResult> finished;
        for (qsizetype i = 0; i < handed.size(); ++i)
            finished.append({handed[i].path, handed[i].size, i < 10000, {}});
        t.restart();
        model.applyRemoval(handed, finished);
        removal << ms(t);

        // A re-check with nothing changed (the moved findings' files are
        // still there: nothing really moved); the worker's stat calls are
        // timed apart.
        const QList<SystemDataItem> kept = model.result()->items;
        t.restart();
        const auto outcome = SystemDataPaneModel::evaluate(kept, {});
        recheckWorker << ms(t);
        t.restart();
        const bool changed = outcome.present.size() != kept.size() || !outcome.back.isEmpty();
        recheckApply << ms(t);
        Q_UNUSED(changed);
    }

    std::printf("System Data pane, %d findings in %d groups, median of %d runs (main thread unless noted)\n", count,
                int(kinds.size()), runs);
    std::printf("  apply result          %8.2f ms   (target 50)\n", medianOf(apply));
    std::printf("  open group of %d  %8.2f ms   (target 16)\n", count / 2, medianOf(open));
    std::printf("  select the group      %8.2f ms   (target 16)\n", medianOf(select));
    std::printf("  toggle one finding    %8.2f ms   (target 16)\n", medianOf(toggle));
    std::printf("  footer figures        %8.2f ms   (target 16)\n", medianOf(footer));
    std::printf("  removal of 10000      %8.2f ms   (target 50)\n", medianOf(removal));
    std::printf("  re-check, applied     %8.2f ms   (target 16)\n", medianOf(recheckApply));
    std::printf("  re-check, worker      %8.2f ms   (off the main thread)\n", medianOf(recheckWorker));

    // --- the same with the pane shown ---------------------------------------------------
    Fonts::install();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Morvane\nSystemDataPane { launchTurn: false }\n", QUrl(QStringLiteral("qrc:/bench/Inline.qml")));
    QQuickWindow window;
    std::unique_ptr<QQuickItem> pane(qobject_cast<QQuickItem*>(component.create()));
    auto* shown = pane ? pane->property("model").value<SystemDataPaneModel*>() : nullptr;
    if (!shown) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    shown->setServices(&activity, &coordinator, nullptr);
    window.resize(1100, 720);
    pane->setParentItem(window.contentItem());
    pane->setSize(QSizeF(1100, 720));
    window.show();
    window.grabWindow();

    QList<double> shownApply, shownApplyFramed, shownRemoval, shownRemovalFramed;
    const auto timed = [&window](QList<double>& work, QList<double>& framed, const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::processEvents();
        work << ms(t);
        window.grabWindow();
        framed << ms(t);
    };
    for (int r = 0; r < runs; ++r) {
        QList<SystemDataItem> found(items.cbegin(), items.cend());
        timed(shownApply, shownApplyFramed, [&] { shown->applyResult(std::move(found), 0); });
        SystemDataRows& rows = *shown->rows();
        const int large = rows.groupIndex(QStringLiteral("App Caches"));
        if (!rows.isExpanded(large))
            rows.toggleOpen(large);
        rows.toggleGroup(large);
        QList<SystemDataItem> handed = shown->selectedRemovableItems();
        QList<ScannerEngine::PickedResult> finished;
        for (qsizetype i = 0; i < handed.size(); ++i) {
            const bool moved = i < 10000;
            if (moved)
                QFile::remove(handed[i].path);
            finished.append({handed[i].path, handed[i].size, moved, {}});
        }
        QEventLoop rechecked;
        QObject::connect(shown, &SystemDataPaneModel::recheckFinished, &rechecked, &QEventLoop::quit);
        timed(shownRemoval, shownRemovalFramed, [&] { shown->applyRemoval(handed, finished); });
        rechecked.exec();
        for (qsizetype i = 0; i < 10000 && i < handed.size(); ++i) {
            QFile file(handed[i].path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
        }
    }
    std::printf("The same with the pane shown (offscreen, software rendering), bindings settled / one frame drawn\n");
    std::printf("  apply result          %8.2f ms / %8.2f ms\n", medianOf(shownApply), medianOf(shownApplyFramed));
    std::printf("  removal of 10000      %8.2f ms / %8.2f ms\n", medianOf(shownRemoval), medianOf(shownRemovalFramed));
    return 0;
}
