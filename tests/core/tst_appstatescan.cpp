/*
 * Drives AppState's scan half against a scripted scan engine from StateRig. Each test fills
 * rig.script with one FakeScanPlan per scan, then reads the state, its results model and the rig's
 * activity, coordinator and history services. A plan's gate holds the engine at the category given
 * by holdBefore, so a test can look at the state mid-scan before opening the gate. QTRY_ macros
 * spin the event loop while results arrive. The launch scan tests run autoScanOnLaunch coroutines
 * and watch how they take and give back the coordinator's turn.
 */
#include "TestMain.h"

#include "StateRig.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using State = ToolActivity::State;

// The scan half of the smart scan's state, over a scripted engine.
class AppStateScanTest : public QObject {
    Q_OBJECT

    // Safe, caution, safe: arrival order differs from size order.
    static FakeScanPlan threeCategories()
    {
        // The sizes are Xcode 100 + 200 = 300, Docker 5000 and App Caches 10 + 20 + 30 = 60, for
        // 5360 in all. The five Xcode and App Caches items, 360 bytes together, are the safe ones
        // that the default selection picks.
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::xcodeCache, {100, 200}),
                           fakeCategory(CategoryType::dockerData, {5000}),
                           fakeCategory(CategoryType::appCaches, {10, 20, 30})};
        return plan;
    }

    // Gathers the ids of every item whose category has the given safety level. Asked for safe,
    // this is the expected default selection.
    static QSet<QUuid> idsOf(const QList<CleanCategory>& categories, SafetyLevel safety)
    {
        QSet<QUuid> ids;
        for (const CleanCategory& c : categories) {
            if (Category::safety(c.type) == safety) {
                for (const JunkItem& i : c.items)
                    ids.insert(i.id);
            }
        }
        return ids;
    }

    static QList<CategoryType> typesOf(const QList<CleanCategory>& categories)
    {
        QList<CategoryType> types;
        for (const CleanCategory& c : categories)
            types << c.type;
        return types;
    }

private slots:
    void startsEmpty()
    {
        StateRig rig;
        AppState& s = *rig.state;
        // A fresh state has no results, no selection, no task and no clean, and an empty selection
        // counts as all safe.
        QCOMPARE(s.scanState(), AppState::ScanState::idle());
        QVERIFY(s.scanResults().isEmpty());
        QCOMPARE(s.totalSpaceFreeable(), 0);
        QVERIFY(s.selectedItems().isEmpty());
        QVERIFY(!s.lastCleanDate());
        QVERIFY(!s.pendingCleanConfirmation());
        QVERIFY(!s.lastClean());
        QCOMPARE(s.scanActivity(), AppState::ScanActivity{});
        QVERIFY(!s.cleanProgress());
        QVERIFY(!s.hasScanTask());
        QVERIFY(!s.isCleanRunning());
        QVERIFY(s.selectionIsAllSafe());
    }

    void fullScanEndsDoneWithDefaultsTotalsAndHistory()
    {
        StateRig rig;
        const FakeScanPlan plan = threeCategories();
        rig.script->scans = {plan};
        AppState& s = *rig.state;
        QSignalSpy inserted(s.results(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(s.results(), &QAbstractItemModel::modelReset);

        s.startSmartScan();
        // The state turns to scanning at 0 with the starting label synchronously, before any
        // category arrives.
        QCOMPARE(s.scanState(), AppState::ScanState::scanning(0, "Starting scan"));
        QCOMPARE(rig.activity.state("smartScan"), State::running());
        QTRY_COMPARE(s.scanState().kind, AppState::Done);

        // Largest first once ended; categories arrived one row at a time.
        QCOMPARE(typesOf(s.scanResults()),
                 (QList<CategoryType>{CategoryType::dockerData, CategoryType::xcodeCache, CategoryType::appCaches}));
        // There is one rowsInserted per arriving category and no reset, even though the final
        // order differs from the order of arrival.
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(s.totalSpaceFreeable(), 5360);
        QCOMPARE(s.selectedItems(), idsOf(plan.categories, SafetyLevel::safe));
        QCOMPARE(s.selectedSize(), 360);
        QCOMPARE(s.selectedCount(), 5);
        QVERIFY(s.selectionIsAllSafe());
        // The tool's entry carries the formatted total of the 5360 bytes.
        QCOMPARE(rig.activity.state("smartScan"), State::finished("5 KB"));
        const auto total = rig.coordinator.total("smartScan");
        QVERIFY(total);
        QCOMPARE(total->bytes, 5360);
        // Six items in all: two from Xcode, one from Docker and three from App Caches.
        QCOMPARE(total->items, 6);
        QCOMPARE(rig.history.scans().size(), 1);
        QCOMPARE(rig.history.scans().first().totalJunk, 5360);
        // The history entry keys categories by display name, and Docker holds its 5000 bytes.
        QCOMPARE(rig.history.scans().first().categories.value("Docker"), 5000);
        QCOMPARE(s.scanActivity().categoryName, "Scan complete");
        QVERIFY(s.hasScanTask()); // the finished task's handle stays
        QCOMPARE(rig.script->enginesMade.load(), 1);
    }

    void scanFindingNothing()
    {
        StateRig rig;
        // An empty plan means the engine reports no categories at all.
        rig.script->scans = {FakeScanPlan{}};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::done());
        QVERIFY(s.scanResults().isEmpty());
        QCOMPARE(s.totalSpaceFreeable(), 0);
        QCOMPARE(rig.activity.state("smartScan"), State::finished("Zero KB"));
        QCOMPARE(rig.coordinator.total("smartScan")->bytes, 0);
        QCOMPARE(rig.coordinator.total("smartScan")->items, 0);
        // A scan that finds nothing adds no history entry and writes nothing under the
        // scan_history defaults key.
        QVERIFY(rig.history.scans().isEmpty());
        QVERIFY(rig.fx.defaults().data("scan_history").isEmpty());
    }

    // While the scan runs, progress shows as reported; the tool's entry is clamped.
    void progressDuringTheScan()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        // The App Caches fraction, 1.2, is reported before the gate holds. The state therefore
        // shows it as reported, while the tool's entry is clamped to 1.0.
        plan.fractions = {0.1, 0.2, 1.2};
        plan.holdBefore = 2;
        rig.script->scans = {plan};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        QTRY_COMPARE(s.scanResults().size(), 2);
        QCOMPARE(s.scanState(), AppState::ScanState::scanning(1.2, "App Caches"));
        QCOMPARE(rig.activity.state("smartScan"), State::progress(1.0));
        const AppState::ScanActivity expected{"App Caches", "/fake/App-Caches/App-Caches-0", 0, 0, 2, 3};
        QCOMPARE(s.scanActivity(), expected);
        // In arrival order, the safe items selected as they came.
        QCOMPARE(typesOf(s.scanResults()), (QList<CategoryType>{CategoryType::xcodeCache, CategoryType::dockerData}));
        // Xcode's 300 plus Docker's 5000 gives 5300 from the two categories that have arrived.
        QCOMPARE(s.totalSpaceFreeable(), 5300);
        QCOMPARE(s.selectedItems(), idsOf(s.scanResults(), SafetyLevel::safe));
        // The interface reads the same through its properties.
        QCOMPARE(s.property("scanStateKind").toInt(), int(AppState::Scanning));
        QCOMPARE(s.property("scanProgress").toDouble(), 1.2);
        QCOMPARE(s.property("totalSpaceFreeable").toLongLong(), 5300);
        plan.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
    }

    void selectionChangedDuringTheScanIsReplacedAtTheEnd()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = 2;
        rig.script->scans = {plan};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_COMPARE(s.scanResults().size(), 2);
        s.toggleItem(plan.categories.at(0).items.at(0)); // a safe item off
        s.toggleItem(plan.categories.at(1).items.at(0)); // a caution item on
        QVERIFY(!s.selectionIsAllSafe());
        plan.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        // At the end the selection is rebuilt from the defaults over all three categories, which
        // drops both toggles.
        QCOMPARE(s.selectedItems(), idsOf(plan.categories, SafetyLevel::safe));
        QVERIFY(s.selectionIsAllSafe());
    }

    // Stop before any category, and after two: what arrived stays, and is
    // the total the sidebar shows (none without a category); nothing the
    // stopped engine still sends shows.
    void stop_data()
    {
        // holdBefore is where the gate stops the engine, and kept is how many categories should
        // have arrived by then.
        QTest::addColumn<int>("holdBefore");
        QTest::addColumn<int>("kept");
        QTest::addRow("before any category") << 0 << 0;
        QTest::addRow("after two categories") << 2 << 2;
    }
    void stop()
    {
        QFETCH(int, holdBefore);
        QFETCH(int, kept);
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = holdBefore;
        rig.script->scans = {plan};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        QTRY_COMPARE(s.scanResults().size(), kept);
        const AppState::ScanActivity activity = s.scanActivity();
        // Stopping drops the task handle at once. With categories on show the state ends as done;
        // with none it goes back to idle.
        s.stopScan();
        QVERIFY(!s.hasScanTask());
        QCOMPARE(s.scanState(), kept ? AppState::ScanState::done() : AppState::ScanState::idle());
        QCOMPARE(rig.activity.state("smartScan"), State::idle());

        plan.gate->open(); // the engine finishes the category under way and returns
        QTRY_COMPARE(rig.script->scansReturned.load(), 1);
        // A short wait and an event pass give anything the stopped engine still posts the chance
        // to be delivered, so the checks below would catch it.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(s.scanState(), kept ? AppState::ScanState::done() : AppState::ScanState::idle());
        QCOMPARE(s.scanResults(), plan.categories.mid(0, kept));
        QCOMPARE(s.selectedItems(), idsOf(plan.categories.mid(0, kept), SafetyLevel::safe));
        QCOMPARE(s.totalSpaceFreeable(), kept ? 5300 : 0);
        QCOMPARE(s.scanActivity(), activity);
        QCOMPARE(rig.activity.state("smartScan"), State::idle());
        QVERIFY(s.scanWasStopped());
        // The coordinator's total counts only what arrived: 300 + 5000 bytes over two Xcode items
        // and one Docker item.
        QCOMPARE(rig.coordinator.total("smartScan")->bytes, kept ? 5300 : 0);
        QCOMPARE(rig.coordinator.total("smartScan")->items, kept ? 3 : 0);
        // A stopped scan is never recorded in the history.
        QVERIFY(rig.history.scans().isEmpty());

        // The next scan is a whole one again.
        s.startSmartScan();
        // Starting again clears scanWasStopped straight away, not only when the new scan ends.
        QVERIFY(!s.scanWasStopped());
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QVERIFY(!s.scanWasStopped());
    }

    // An item whose removal the guard refuses is shown with the reason,
    // locked: never selected, by the defaults, a category's box or its own.
    void refusedItemsAreLocked()
    {
        StateRig rig;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::systemLogs, {10, 20, 30}),
                           fakeCategory(CategoryType::dockerData, {40})};
        // The gate holds the engine before the Docker category, so the logs category can be
        // checked as it arrives.
        plan.holdBefore = 1;
        rig.script->scans = {plan};
        const JunkItem locked = plan.categories.at(0).items.at(1);
        const JunkItem docker = plan.categories.at(1).items.at(0);
        // The scripted guard refuses these two paths and gives these reasons.
        rig.script->refusedPaths = {{locked.path, "/fake/System-Logs is outside the places Morvane cleans."},
                                    {docker.path, "/fake/Docker is outside the places Morvane cleans."}};
        AppState& s = *rig.state;
        ScanResultsModel* results = s.results();
        s.startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        // Not selected as the category arrived.
        QTRY_COMPARE(s.scanResults().size(), 1);
        QVERIFY(s.isLocked(locked.id));
        // Three log items minus the refused one leaves two selected.
        QCOMPARE(s.selectedCount(), 2);
        QCOMPARE(results->data(results->index(0), ScanResultsModel::SelectionStateRole).toInt(), 2);
        plan.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(s.itemReason(locked.id), QString("/fake/System-Logs is outside the places Morvane cleans."));
        QVERIFY(!s.selectedItems().contains(locked.id));
        QCOMPARE(s.selectedCount(), 2);

        s.toggleItem(locked);
        QVERIFY(!s.selectedItems().contains(locked.id));
        const int logsRow = results->rowOf(int(CategoryType::systemLogs));
        // Deselecting the category clears both items. Selecting it again skips the locked item and
        // brings the count back to two.
        s.toggleCategoryAt(logsRow, false);
        QCOMPARE(s.selectedCount(), 0);
        s.toggleCategoryAt(logsRow, true);
        QCOMPARE(s.selectedCount(), 2);
        // "All" means every item that can be selected.
        QCOMPARE(results->data(results->index(logsRow), ScanResultsModel::SelectionStateRole).toInt(), 2);
        QVERIFY(results->data(results->index(logsRow), ScanResultsModel::SelectableRole).toBool());
        // A category of locked items only can select nothing.
        const int dockerRow = results->rowOf(int(CategoryType::dockerData));
        QVERIFY(!results->data(results->index(dockerRow), ScanResultsModel::SelectableRole).toBool());
        // Docker's only item is refused, so selecting that category changes nothing and the
        // selection stays all safe.
        s.toggleCategoryAt(dockerRow, true);
        QCOMPARE(s.selectedCount(), 2);
        QVERIFY(s.selectionIsAllSafe());

        // A new scan starts without notes.
        rig.script->refusedPaths.clear();
        s.startSmartScan();
        QVERIFY(!s.isLocked(locked.id) && !s.itemReason(locked.id));
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
    }

    // While a scan runs the walk's running byte count is sampled; it reads 0
    // once the scan has ended.
    void walkBytesAreSampled()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = 1;
        rig.script->scans = {plan};
        AppState& s = *rig.state;
        // A 5 ms sample interval lets QTRY see each new running byte count quickly.
        s.setWalkSampleInterval(5ms);
        s.startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        // The running count is changed while the engine is held, and the state picks up each value
        // at its next sample.
        rig.script->runningBytes = 123'456;
        QTRY_COMPARE(s.walkBytes(), 123'456);
        rig.script->runningBytes = 200'000;
        QTRY_COMPARE(s.walkBytes(), 200'000);
        plan.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(s.walkBytes(), 0);
    }

    // A new scan while one runs: none of the first scan's values shows.
    void newScanReplacesTheRunningOne()
    {
        StateRig rig;
        FakeScanPlan first = threeCategories();
        first.holdBefore = 1;
        FakeScanPlan second;
        second.categories = {fakeCategory(CategoryType::systemLogs, {42})};
        second.holdBefore = 1; // before its final report
        rig.script->scans = {first, second};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_COMPARE(s.scanResults().size(), 1);
        QTRY_VERIFY(first.gate->isWaiting());
        // This expanded category must not carry over into the next scan.
        s.toggleExpanded(CategoryType::xcodeCache);

        // Starting a second scan clears results, selection, expansion, total and activity
        // synchronously.
        s.startSmartScan();
        QVERIFY(s.scanResults().isEmpty());
        QVERIFY(s.selectedItems().isEmpty());
        QVERIFY(s.expandedCategories().isEmpty());
        QCOMPARE(s.totalSpaceFreeable(), 0);
        QCOMPARE(s.scanActivity(), AppState::ScanActivity{});
        QTRY_VERIFY(second.gate->isWaiting());
        QTRY_COMPARE(s.scanResults().size(), 1);

        first.gate->open(); // the replaced scan runs to its end meanwhile
        QTRY_COMPARE(rig.script->scansReturned.load(), 1);
        // This gives any late reports from the replaced first scan time to arrive. Only the second
        // scan's single category and state may show.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(s.scanResults(), second.categories);
        QCOMPARE(s.scanState(), AppState::ScanState::scanning(0.1, "System Logs"));

        second.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(s.scanResults(), second.categories);
        QCOMPARE(s.totalSpaceFreeable(), 42);
        // Only the second scan is recorded, with its 42 bytes.
        QCOMPARE(rig.history.scans().size(), 1);
        QCOMPARE(rig.history.scans().first().totalJunk, 42);
    }

    void startClearsTheLastCleanButLeavesACleanAlone()
    {
        StateRig rig;
        rig.script->scans = {FakeScanPlan{}};
        AppState& s = *rig.state;
        // A recorded last clean and a pending confirmation are set here; the new scan drops the
        // first and keeps the second.
        s.setLastClean(AppState::CleanSummary{10, 1, {}, {}, 0, {}});
        s.setPendingCleanConfirmation(true);
        s.startSmartScan();
        QVERIFY(!s.lastClean());
        QVERIFY(s.pendingCleanConfirmation());
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
    }

    void toggles()
    {
        StateRig rig;
        rig.script->scans = {threeCategories()};
        AppState& s = *rig.state;
        s.startSmartScan();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        const CleanCategory caches = s.scanResults().at(2); // App Caches, three items
        QCOMPARE(caches.type, CategoryType::appCaches);

        // Partly selected: true selects the rest, false deselects it all and nothing else.
        s.toggleItem(caches.items.at(0));
        // Deselecting one App Caches item leaves 4 of the 5 defaults, and selecting the category
        // brings back the missing one.
        QCOMPARE(s.selectedCount(), 4);
        s.toggleCategory(caches, true);
        QCOMPARE(s.selectedCount(), 5);
        s.toggleCategory(caches, false);
        // Deselecting App Caches leaves only the two Xcode items, 100 + 200 = 300 bytes.
        QCOMPARE(s.selectedCount(), 2);
        QCOMPARE(s.selectedSize(), 300);

        // One Docker item makes the selection not all safe.
        QVERIFY(s.selectionIsAllSafe());
        // The item is toggled by its id string without braces. Docker's 5000 bytes join the 300.
        s.toggleItemById(s.scanResults().at(0).items.at(0).id.toString(QUuid::WithoutBraces));
        QVERIFY(!s.selectionIsAllSafe());
        QCOMPARE(s.selectedSize(), 5300);

        // This returns the selection to the five safe defaults.
        s.selectDefaults();
        QCOMPARE(s.selectedCount(), 5);
        QVERIFY(s.selectionIsAllSafe());

        QSignalSpy expanded(&s, &AppState::expandedCategoriesChanged);
        s.toggleExpanded(CategoryType::dockerData);
        QVERIFY(s.expandedCategories().contains(CategoryType::dockerData));
        QVERIFY(s.results()->data(s.results()->index(0), ScanResultsModel::ExpandedRole).toBool());
        s.toggleExpanded(CategoryType::dockerData);
        QVERIFY(s.expandedCategories().isEmpty());
        // Each of the two toggles emits expandedCategoriesChanged once.
        QCOMPARE(expanded.count(), 2);

        // An id that belongs to no item counts for nothing.
        JunkItem stranger = JunkItem::make("x", "/x", 1'000'000);
        // Had the stranger been counted, its 1 000 000 bytes would show in selectedSize.
        s.toggleItem(stranger);
        QCOMPARE(s.selectedCount(), 5);
        QCOMPARE(s.selectedSize(), 360);
        QVERIFY(s.selectionIsAllSafe());
    }

    void autoScanWithTheSettingOffDoesNothing()
    {
        StateRig rig;
        // With the launch setting off, autoScanOnLaunch returns without calling the engine.
        rig.fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        QCoro::waitFor(rig.state->autoScanOnLaunch());
        QCOMPARE(rig.script->scanCalls.load(), 0);
        QCOMPARE(rig.state->scanState().kind, AppState::Idle);
    }

    void autoScanWithResultsDoesNotAskForTheTurn()
    {
        StateRig rig;
        rig.script->scans = {threeCategories()};
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
        // Results are already on show, so the launch scan neither asks the coordinator for a turn
        // nor scans again.
        QCoro::waitFor(rig.state->autoScanOnLaunch());
        QVERIFY(rig.coordinator.completedAutoScans().isEmpty());
        QCOMPARE(rig.script->scanCalls.load(), 1);
    }

    // The turn is held while the launch scan runs and given up at the next
    // poll after it ends (the cap is far away).
    void autoScanGivesTheTurnUpWhenTheScanEnds()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = 1;
        rig.script->scans = {plan};
        // A 10 ms poll lets the end of the scan be noticed quickly.
        rig.state->setPollInterval(10ms);
        bool returned = false;
        // The coroutine lambda is started here without being awaited. returned is set once
        // autoScanOnLaunch completes. The rig and returned outlive it because the test waits for
        // it below.
        [](AppState& s, bool& returned) -> QCoro::Task<> {
            QCoro::Task<> scan = s.autoScanOnLaunch();
            co_await scan;
            returned = true;
        }(*rig.state, returned);
        QTRY_VERIFY(plan.gate->isWaiting());
        QVERIFY(rig.coordinator.isBusy());
        QCOMPARE(rig.state->scanState().kind, AppState::Scanning);
        // Still unfinished after 50 ms, because the launch scan keeps the turn while its scan is
        // held.
        QTest::qWait(50);
        QVERIFY(!returned);
        plan.gate->open();
        QTRY_VERIFY(returned);
        QVERIFY(!rig.coordinator.isBusy());
        QCOMPARE(rig.state->scanState().kind, AppState::Done);
        QCOMPARE(rig.script->scanCalls.load(), 1);

        // A second launch scan is refused, even once nothing is on show (a
        // scan the user started found nothing): a launch has one.
        rig.script->scans.append(FakeScanPlan{});
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.script->scanCalls.load(), 2);
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
        QVERIFY(rig.state->scanResults().isEmpty());
        // A launch scan has already run, so this call neither scans nor takes the turn.
        QCoro::waitFor(rig.state->autoScanOnLaunch());
        QCOMPARE(rig.script->scanCalls.load(), 2);
        QCOMPARE(rig.state->scanState().kind, AppState::Done);
        QVERIFY(!rig.coordinator.isBusy());
    }

    void autoScanGivesUpAtTheCap()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = 0;
        rig.script->scans = {plan};
        rig.state->setPollInterval(10ms);
        // With an 80 ms cap and the scan held from the start, autoScanOnLaunch gives the turn up
        // at the cap while the scan keeps running.
        rig.state->setAutoScanCap(80ms);
        QCoro::waitFor(rig.state->autoScanOnLaunch());
        QVERIFY(!rig.coordinator.isBusy());
        QCOMPARE(rig.state->scanState().kind, AppState::Scanning); // the scan itself goes on
        plan.gate->open();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
    }

    void cancelledAutoScanGivesTheTurnUp()
    {
        StateRig rig;
        FakeScanPlan plan = threeCategories();
        plan.holdBefore = 0;
        rig.script->scans = {plan};
        rig.state->setPollInterval(10ms);
        CancelToken cancel;
        bool returned = false;
        // The token goes in by copy, and the cancel below has to reach the launch scan through
        // that copy and make it return.
        [](AppState& s, CancelToken cancel, bool& returned) -> QCoro::Task<> {
            QCoro::Task<> scan = s.autoScanOnLaunch(cancel);
            co_await scan;
            returned = true;
        }(*rig.state, cancel, returned);
        QTRY_VERIFY(plan.gate->isWaiting());
        cancel.cancel();
        QTRY_VERIFY(returned);
        QVERIFY(!rig.coordinator.isBusy());
    }

    // A scan the user started while the launch scan waited for its turn.
    void scanStartedDuringTheWaitIsNotRepeated()
    {
        StateRig rig;
        rig.script->scans = {threeCategories()};
        [](ScanCoordinator& c) -> QCoro::Task<> {
            // Another key takes the coordinator's turn first, so the launch scan has to wait in
            // line.
            QCoro::Task<bool> turn = c.beginAutoScan("storage");
            co_await turn;
        }(rig.coordinator);
        QVERIFY(rig.coordinator.isBusy());
        bool returned = false;
        [](AppState& s, bool& returned) -> QCoro::Task<> {
            QCoro::Task<> scan = s.autoScanOnLaunch();
            co_await scan;
            returned = true;
        }(*rig.state, returned);
        // The launch scan is queued under the smartScan key.
        QCOMPARE(rig.coordinator.waitingKeys(), QStringList{"smartScan"});
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
        // Ending the other turn lets the launch scan go ahead. It finds the user's results and
        // returns without scanning.
        rig.coordinator.finishTurn();
        QTRY_VERIFY(returned);
        QVERIFY(!rig.coordinator.isBusy());
        QCOMPARE(rig.state->scanState().kind, AppState::Done); // no second scan
        QCOMPARE(rig.script->scanCalls.load(), 1);
    }
};

MORVANE_TEST_MAIN(AppStateScanTest)
#include "tst_appstatescan.moc"
