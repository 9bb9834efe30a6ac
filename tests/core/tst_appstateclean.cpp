#include "TestMain.h"

#include "StateRig.h"

#include <QCoroTask>

using namespace std::chrono_literals;

// The clean half of the smart scan's state (confirmation, clean, summary,
// pruning, undo), over a scripted engine.
class AppStateCleanTest : public QObject {
    Q_OBJECT

    // Scans `categories` with the rig's fake engine and waits for the end.
    static void scan(StateRig& rig, const QList<CleanCategory>& categories)
    {
        FakeScanPlan plan;
        plan.categories = categories;
        rig.script->scans = {plan};
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
    }

    static void selectAll(AppState& s)
    {
        for (const CleanCategory& c : s.scanResults())
            s.toggleCategory(c, true);
    }

    static const CleanCategory* find(const AppState& s, CategoryType type)
    {
        for (const CleanCategory& c : s.scanResults()) {
            if (c.type == type)
                return &c;
        }
        return nullptr;
    }

private slots:
    // confirmDelete absent, false, true or not a Boolean, against a selection
    // that is all safe or holds a Docker item.
    void confirmation_data()
    {
        QTest::addColumn<QVariant>("confirmDelete");
        QTest::addColumn<bool>("withDocker");
        QTest::addColumn<bool>("asks");
        QTest::addRow("absent, all safe") << QVariant() << false << false;
        QTest::addRow("absent, with Docker") << QVariant() << true << true;
        QTest::addRow("false, with Docker") << QVariant(false) << true << false;
        QTest::addRow("true, with Docker") << QVariant(true) << true << true;
        QTest::addRow("a text, with Docker") << QVariant("no") << true << true;
        QTest::addRow("a number, with Docker") << QVariant(0) << true << true;
    }
    void confirmation()
    {
        QFETCH(QVariant, confirmDelete);
        QFETCH(bool, withDocker);
        QFETCH(bool, asks);
        StateRig rig;
        if (confirmDelete.isValid())
            rig.fx.defaults().setValue(Defaults::confirmDelete, confirmDelete);
        scan(rig, {fakeCategory(CategoryType::appCaches, {10}), fakeCategory(CategoryType::dockerData, {20})});
        AppState& s = *rig.state;
        if (withDocker)
            s.toggleItem(find(s, CategoryType::dockerData)->items.first());
        s.requestClean();
        QCOMPARE(s.pendingCleanConfirmation(), asks);
        if (asks) {
            QCOMPARE(s.scanState().kind, AppState::Done);
            QTest::qWait(20);
            QCOMPARE(rig.script->deleteCalls.load(), 0); // nothing removed until "Clean anyway"
            s.setPendingCleanConfirmation(false);
            s.performClean();
        }
        QCOMPARE(s.scanState().kind, AppState::Cleaning);
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QCOMPARE(s.lastClean()->itemCount, withDocker ? 2 : 1);
    }

    void cleanIntoTheTrash()
    {
        StateRig rig;
        // Caches are removed in full, Docker keeps one item; Leftovers are not selected.
        scan(rig, {fakeCategory(CategoryType::appCaches, {100, 200}), fakeCategory(CategoryType::dockerData, {1000, 2000}),
                   fakeCategory(CategoryType::systemData, {5})});
        AppState& s = *rig.state;
        const CleanCategory docker = *find(s, CategoryType::dockerData);
        const CleanCategory leftovers = *find(s, CategoryType::systemData);
        s.toggleItem(docker.items.at(1));
        QCOMPARE(s.selectedCount(), 3);
        rig.fx.defaults().setBool(Defaults::confirmDelete, false);

        QList<ScannerEngine::DeletionProgress> seen;
        connect(&s, &AppState::cleanProgressChanged, &s, [&] {
            if (s.cleanProgress())
                seen << *s.cleanProgress();
        });
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        QSignalSpy removed(s.results(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(s.results(), &QAbstractItemModel::modelReset);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        s.requestClean();
        QVERIFY(s.isCleanRunning());
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(2300));

        QCOMPARE(seen.first(), (ScannerEngine::DeletionProgress{0, 3, QString(), 0}));
        // Docker came first: the results are largest first.
        QCOMPARE(seen.last(), (ScannerEngine::DeletionProgress{3, 3, "App-Caches-1", 2300}));
        QVERIFY(!s.cleanProgress());
        QVERIFY(!s.isCleanRunning());
        QVERIFY(rig.script->lastUseTrash);

        const AppState::CleanSummary summary = *s.lastClean();
        QCOMPARE(summary.freed, 2300);
        QCOMPARE(summary.itemCount, 3);
        QCOMPARE(summary.restorable.size(), 3);
        QCOMPARE(summary.restorable.first(),
                 (AppState::RestorePair{"/fake/Docker/Docker-1", "/fake-trash/Docker-1"}));
        QCOMPARE(summary.cleanedCategories,
                 (QMap<CategoryType, qint64>{{CategoryType::appCaches, 300}, {CategoryType::dockerData, 2000}}));

        // The history holds one clean with both display names.
        QCOMPARE(rig.history.cleans().size(), 1);
        QCOMPARE(rig.history.cleans().first().totalJunk, 2300);
        QCOMPARE(rig.history.cleans().first().categories,
                 (QMap<QString, qint64>{{"App Caches", 300}, {"Docker", 2000}}));

        // Pruned: caches gone, Docker kept with a new id, Leftovers untouched in content.
        QCOMPARE(s.scanResults().size(), 2);
        QVERIFY(!find(s, CategoryType::appCaches));
        const CleanCategory* keptDocker = find(s, CategoryType::dockerData);
        QVERIFY(keptDocker->id != docker.id);
        QCOMPARE(keptDocker->items, QList<JunkItem>{docker.items.at(0)});
        QCOMPARE(find(s, CategoryType::systemData)->items, leftovers.items);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QVERIFY(s.selectedItems().isEmpty());
        QCOMPARE(s.totalSpaceFreeable(), 1005);
        QCOMPARE(rig.coordinator.total("smartScan")->bytes, 1005);
        QCOMPARE(rig.coordinator.total("smartScan")->items, 2);
        QCOMPARE(diskChanged.count(), 1);
        QVERIFY(s.lastCleanDate() && *s.lastCleanDate() >= before.addMSecs(-1));
        QCOMPARE(s.property("cleanDoneFreed").toLongLong(), 2300);
        QCOMPARE(s.property("lastCleanRestorableCount").toInt(), 3);
    }

    // With useTrash off nothing can be put back.
    void withoutTheTrash_data()
    {
        QTest::addColumn<QVariant>("useTrash");
        QTest::addColumn<bool>("trashed");
        QTest::addRow("off") << QVariant(false) << false;
        QTest::addRow("a text counts as on") << QVariant("sometimes") << true;
    }
    void withoutTheTrash()
    {
        QFETCH(QVariant, useTrash);
        QFETCH(bool, trashed);
        StateRig rig;
        rig.fx.defaults().setValue(Defaults::useTrash, useTrash);
        scan(rig, {fakeCategory(CategoryType::systemLogs, {10, 20})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(30));
        QCOMPARE(rig.script->lastUseTrash.load(), trashed);
        QCOMPARE(s.lastClean()->itemCount, 2);
        QCOMPARE(s.lastClean()->restorable.size(), trashed ? 2 : 0);
        if (trashed)
            return;
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 0);
        QVERIFY(!s.lastClean());
        QCOMPARE(diskChanged.count(), 1);
        QCOMPARE(rig.script->scanCalls.load(), 1); // no new scan
        QCOMPARE(s.scanState(), AppState::ScanState::cleanDone(30));
    }

    // Items removed for good even into the Trash (the Trash's own items,
    // snapshots) count as freed but cannot be put back.
    void removedForGoodCountsButIsNotRestorable()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::trashBin, {7, 8})});
        rig.script->deletedForGood = {"/fake/Trash/Trash-0"};
        rig.state->requestClean();
        QTRY_COMPARE(rig.state->scanState(), AppState::ScanState::cleanDone(15));
        QCOMPARE(rig.state->lastClean()->itemCount, 2);
        QCOMPARE(rig.state->lastClean()->restorable.size(), 1);
    }

    void everyRemovalFails()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::appCaches, {10, 20})});
        AppState& s = *rig.state;
        const QList<CleanCategory> results = s.scanResults();
        const QSet<QUuid> selection = s.selectedItems();
        rig.script->failingPaths = {"/fake/App-Caches/App-Caches-0", "/fake/App-Caches/App-Caches-1"};
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(0));
        QCOMPARE(*s.lastClean(), (AppState::CleanSummary{0, 0, {}, {}}));
        QVERIFY(rig.history.cleans().isEmpty());
        QVERIFY(rig.fx.defaults().data("clean_history").isEmpty());
        QCOMPARE(s.scanResults(), results); // not even new ids
        QCOMPARE(s.selectedItems(), selection);
        QCOMPARE(diskChanged.count(), 1);
    }

    // Stopping the clean after 3 of 10 removals.
    void stopAClean()
    {
        StateRig rig;
        QList<qint64> sizes(10, 100);
        scan(rig, {fakeCategory(CategoryType::systemLogs, sizes)});
        AppState& s = *rig.state;
        rig.script->holdAfterReports = 3;
        s.requestClean();
        QTRY_VERIFY(rig.script->deleteGate->isWaiting());
        QTRY_COMPARE(s.cleanProgress()->completed, 3);
        s.stopClean();
        QCOMPARE(s.scanState().kind, AppState::Cleaning); // nothing else changes at once
        rig.script->deleteGate->open();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(300));
        QCOMPARE(s.lastClean()->itemCount, 3);
        QCOMPARE(s.scanResults().size(), 1);
        QCOMPARE(s.scanResults().first().items.size(), 7);
        QCOMPARE(s.selectedCount(), 7);
        QCOMPARE(rig.history.cleans().first().totalJunk, 300);
    }

    // Two items with the same path: the first frees the bytes, the second stays.
    void twoItemsWithOnePath()
    {
        StateRig rig;
        const JunkItem a = JunkItem::make("a", "/fake/same", 100);
        const JunkItem b = JunkItem::make("b", "/fake/same", 100);
        scan(rig, {CleanCategory::make(CategoryType::appCaches, {a, b})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(100));
        QCOMPARE(s.lastClean()->itemCount, 1);
        QCOMPARE(s.scanResults().first().items, QList<JunkItem>{b});
        QCOMPARE(s.selectedItems(), QSet<QUuid>{b.id});
    }

    // Undo of 4 trashed items, one of which left the Trash meanwhile.
    void undoPutsBackWhatIsThereAndRescans()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {1, 2, 3, 4})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(10));
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->trashed.remove("/fake-trash/Browser-Caches-2");
        }
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        rig.script->scans = {FakeScanPlan{}};
        const int enginesBefore = rig.script->enginesMade;
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 3);
        QCOMPARE(rig.script->restoreCalls.load(), 4);
        QCOMPARE(rig.script->enginesMade.load(), enginesBefore + 2); // one for the undo, one for the new scan
        QVERIFY(!s.lastClean());
        QCOMPARE(diskChanged.count(), 1);
        QCOMPARE(s.scanState().kind, AppState::Scanning);
        QCOMPARE(rig.history.cleans().size(), 1); // the clean's entry stays
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
    }

    void undoWhoseEveryPutBackFails()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {1, 2})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(3));
        rig.script->restoreFails = {"/fake-trash/Browser-Caches-0", "/fake-trash/Browser-Caches-1"};
        const QDateTime cleanDate = *s.lastCleanDate();
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 0);
        QVERIFY(!s.lastClean());
        QCOMPARE(s.scanState(), AppState::ScanState::cleanDone(3));
        QCOMPARE(rig.script->scanCalls.load(), 1);
        QCOMPARE(*s.lastCleanDate(), cleanDate);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 0); // nothing left to undo
        QCOMPARE(rig.script->restoreCalls.load(), 2);
    }

    // The interface's form of undo tells its result by a signal.
    void restoreFromTheInterface()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {1})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QSignalSpy finished(&s, &AppState::restoreFinished);
        QSignalSpy restoring(&s, &AppState::restoringChanged);
        s.restoreLastClean();
        QVERIFY(s.isRestoring());
        s.restoreLastClean(); // a second press while the first runs puts back nothing
        QVERIFY(finished.wait());
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(0).at(0).toInt() + finished.at(1).at(0).toInt(), 1);
        QVERIFY(!s.isRestoring());
        QCOMPARE(restoring.count(), 2);
    }

    // A second clean while one runs is ignored: the first one's summary stands.
    void cleanWhileCleaningIsIgnored()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::systemLogs, {100, 100, 100})});
        AppState& s = *rig.state;
        rig.script->holdAfterReports = 1;
        s.performClean();
        QTRY_VERIFY(rig.script->deleteGate->isWaiting());
        s.performClean();
        QCOMPARE(rig.script->deleteCalls.load(), 1);
        rig.script->deleteGate->open();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(300));
        QTest::qWait(20);
        QCOMPARE(rig.script->deleteCalls.load(), 1);
        QCOMPARE(s.lastClean()->restorable.size(), 3);
    }

    void cleanOfNothing()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::dockerData, {100})});
        AppState& s = *rig.state;
        QVERIFY(s.selectedItems().isEmpty());
        s.performClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(0));
        QCOMPARE(s.scanResults().size(), 1);
        QCOMPARE(s.lastClean()->itemCount, 0);
    }
};

MORVANE_TEST_MAIN(AppStateCleanTest)
#include "tst_appstateclean.moc"
