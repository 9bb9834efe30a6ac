#include "TestMain.h"

#include "StateRig.h"

#include "tools/smartscan/CleanedBannerModel.h"

#include <QCoroTask>

#include <cerrno>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(CategoryType)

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

    // Asks for a clean and, when the question comes (something goes for
    // good, or Review items), answers it as "Clean anyway" does.
    static void cleanAnswering(AppState& s)
    {
        s.requestClean();
        if (!s.pendingCleanConfirmation())
            return;
        s.setPendingCleanConfirmation(false);
        s.performClean();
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
    // that is all safe and goes to the Trash, holds a Docker item (Review),
    // holds an item of the Trash (deleted for good), or is deleted for good
    // as a whole with useTrash off. Nothing is deleted for good and no Review
    // item goes without the question, unless questions are off.
    void confirmation_data()
    {
        QTest::addColumn<QVariant>("confirmDelete");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<QString>("selection"); // caches, docker (and caches) or trash (and caches)
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("forGood");
        QTest::addColumn<qint64>("forGoodBytes");
        QTest::addRow("absent, all safe") << QVariant() << true << "caches" << false << 0 << qint64(0);
        QTest::addRow("absent, with Docker") << QVariant() << true << "docker" << true << 0 << qint64(0);
        QTest::addRow("false, with Docker") << QVariant(false) << true << "docker" << false << 0 << qint64(0);
        QTest::addRow("true, with Docker") << QVariant(true) << true << "docker" << true << 0 << qint64(0);
        QTest::addRow("a text, with Docker") << QVariant("no") << true << "docker" << true << 0 << qint64(0);
        QTest::addRow("a number, with Docker") << QVariant(0) << true << "docker" << true << 0 << qint64(0);
        QTest::addRow("absent, Trash items ticked") << QVariant() << true << "trash" << true << 1 << qint64(30);
        QTest::addRow("true, Trash items ticked") << QVariant(true) << true << "trash" << true << 1 << qint64(30);
        QTest::addRow("false, Trash items ticked") << QVariant(false) << true << "trash" << false << 1 << qint64(30);
        QTest::addRow("absent, useTrash off") << QVariant() << false << "caches" << true << 1 << qint64(10);
        QTest::addRow("false, useTrash off") << QVariant(false) << false << "caches" << false << 1 << qint64(10);
    }
    void confirmation()
    {
        QFETCH(QVariant, confirmDelete);
        QFETCH(bool, useTrash);
        QFETCH(QString, selection);
        QFETCH(bool, asks);
        QFETCH(int, forGood);
        QFETCH(qint64, forGoodBytes);
        StateRig rig;
        if (confirmDelete.isValid())
            rig.fx.defaults().setValue(Defaults::confirmDelete, confirmDelete);
        rig.fx.defaults().setBool(Defaults::useTrash, useTrash);
        scan(rig, {fakeCategory(CategoryType::appCaches, {10}), fakeCategory(CategoryType::dockerData, {20}),
                   fakeCategory(CategoryType::trashBin, {30})});
        AppState& s = *rig.state;
        // The Trash is safe: selected by default.
        QCOMPARE(s.selectedCount(), 2);
        if (selection != QLatin1String("trash"))
            s.toggleCategory(*find(s, CategoryType::trashBin), false);
        if (selection == QLatin1String("docker"))
            s.toggleItem(find(s, CategoryType::dockerData)->items.first());
        QCOMPARE(s.selectionForGood(), (AppState::ForGood{forGood, forGoodBytes}));
        s.requestClean();
        QCOMPARE(s.pendingCleanConfirmation(), asks);
        if (asks) {
            QCOMPARE(s.scanState().kind, AppState::Done);
            QTest::qWait(20);
            QCOMPARE(rig.script->deleteCalls.load(), 0); // nothing removed until the question is answered
            s.setPendingCleanConfirmation(false);
            s.performClean();
        }
        QCOMPARE(s.scanState().kind, AppState::Cleaning);
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QCOMPARE(s.lastClean()->itemCount, 2 - (selection == QLatin1String("caches") ? 1 : 0));
        QCOMPARE(rig.script->lastUseTrash.load(), useTrash);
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
        cleanAnswering(s);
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
        cleanAnswering(*rig.state);
        QTRY_COMPARE(rig.state->scanState(), AppState::ScanState::cleanDone(15));
        QCOMPARE(rig.state->lastClean()->itemCount, 2);
        QCOMPARE(rig.state->lastClean()->restorable.size(), 1);
    }

    // A clean that removes nothing changes nothing of the last clean: no
    // zero summary, no history, no new date; its items leave the selection
    // with their reason and a warning count stands until the next action.
    void everyRemovalFails()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::appCaches, {10, 20})});
        AppState& s = *rig.state;
        const QList<CleanCategory> results = s.scanResults();
        rig.script->failingPaths = {"/fake/App-Caches/App-Caches-0", "/fake/App-Caches/App-Caches-1"};
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        QSignalSpy lastCleanChanged(&s, &AppState::lastCleanChanged);
        s.requestClean();
        QCOMPARE(s.scanState().kind, AppState::Cleaning);
        QTRY_COMPARE(s.scanState(), AppState::ScanState::done()); // where it started
        QVERIFY(!s.lastClean());
        QCOMPARE(lastCleanChanged.count(), 0);
        QVERIFY(!s.lastCleanDate());
        QVERIFY(rig.history.cleans().isEmpty());
        QVERIFY(rig.fx.defaults().data("clean_history").isEmpty());
        QCOMPARE(s.scanResults(), results); // not even new ids
        QVERIFY(s.selectedItems().isEmpty());
        QCOMPARE(s.notRemovedCount(), 2);
        for (const JunkItem& item : results.first().items)
            QCOMPARE(s.itemReason(item.id), QString("Could not be moved."));
        QCOMPARE(diskChanged.count(), 1);
        QVERIFY(!s.isCleanRunning());
        QVERIFY(!s.cleanProgress());

        // The next action clears the warning.
        s.toggleItem(results.first().items.first());
        QCOMPARE(s.notRemovedCount(), 0);
    }

    // The double Clean: a first clean removes one item and fails on another;
    // a second clean of the failed item removes nothing and keeps the first
    // clean's banner and undo.
    void secondCleanKeepsTheFirstOnesUndo()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {100, 200})});
        AppState& s = *rig.state;
        const JunkItem kept = s.scanResults().first().items.at(1);
        rig.script->failingPaths = {kept.path};
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(100));
        const AppState::CleanSummary first = *s.lastClean();
        QCOMPARE(first.restorable.size(), 1);
        QVERIFY(!s.selectedItems().contains(kept.id)); // left the selection
        QCOMPARE(s.itemReason(kept.id), QString("Could not be moved."));
        QCOMPARE(s.notRemovedCount(), 0); // something was removed
        QCOMPARE(s.selectedCount(), 0);

        // Nothing selected: a second Clean cleans nothing and changes nothing.
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(100));
        QCOMPARE(*s.lastClean(), first);
        QCOMPARE(s.notRemovedCount(), 0);

        // The failed item chosen again fails again: the first clean stays.
        s.toggleItem(kept);
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(100));
        QVERIFY(!s.isCleanRunning());
        QCOMPARE(*s.lastClean(), first);
        QCOMPARE(s.notRemovedCount(), 1);
        QCOMPARE(rig.history.cleans().size(), 1);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 1);
    }

    // Why each item that did not go stays: the guard's refusal, or the
    // failed move or deletion.
    void reasonsOfItemsNotRemoved_data()
    {
        QTest::addColumn<CategoryType>("type");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addRow("refused by the guard") << CategoryType::appCaches << true << true
                                              << "/fake is outside the places Morvane cleans.";
        QTest::addRow("move into the Trash failed") << CategoryType::appCaches << true << false << "Could not be moved.";
        QTest::addRow("deletion failed, Trash off") << CategoryType::appCaches << false << false
                                                    << "Could not be removed.";
        QTest::addRow("Trash item's deletion failed") << CategoryType::trashBin << true << false
                                                      << "Could not be removed.";
        QTest::addRow("deletion stopped midway, Trash off")
            << CategoryType::appCaches << false << false << ScannerEngine::partlyRemovedReason(7, ENOTEMPTY);
    }
    void reasonsOfItemsNotRemoved()
    {
        QFETCH(CategoryType, type);
        QFETCH(bool, useTrash);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        StateRig rig;
        rig.fx.defaults().setBool(Defaults::useTrash, useTrash);
        scan(rig, {fakeCategory(type, {10, 20})});
        AppState& s = *rig.state;
        const JunkItem stays = s.scanResults().first().items.at(1);
        const JunkItem goes = s.scanResults().first().items.at(0);
        const bool partly = reason.startsWith("Removed in part");
        if (refused)
            rig.script->refusedPaths.insert(stays.path, reason); // refused only now: it was selected
        else if (partly)
            rig.script->partlyRemoved.insert(stays.path, 7); // what went counts, the item stays
        else
            rig.script->failingPaths = {stays.path};
        cleanAnswering(s);
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(partly ? 17 : 10));
        QCOMPARE(s.itemReason(stays.id), reason);
        QVERIFY(!s.itemReason(goes.id));
        QVERIFY(s.selectedItems().isEmpty());
        QCOMPARE(s.scanResults().first().items, QList<JunkItem>{stays});
        QVERIFY(!s.isLocked(stays.id)); // it may be tried again
    }

    // A removal for good that stopped midway frees what went, and the
    // cleaned banner names the item it left in part (also when nothing else
    // went), with its path in the tooltip.
    void partlyRemovedItemIsNamedInTheBanner_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::addColumn<QString>("freedLine");
        QTest::addRow("beside an item that went")
            << false << QString::fromUtf8("17 bytes freed · 1 item deleted for good · App-Caches-1 removed in part");
        QTest::addRow("alone") << true << QString::fromUtf8("7 bytes freed · App-Caches-1 removed in part");
    }
    void partlyRemovedItemIsNamedInTheBanner()
    {
        QFETCH(bool, alone);
        QFETCH(QString, freedLine);
        StateRig rig;
        rig.fx.defaults().setBool(Defaults::useTrash, false);
        scan(rig, {fakeCategory(CategoryType::appCaches, {10, 20})});
        AppState& s = *rig.state;
        const JunkItem partly = s.scanResults().first().items.at(1);
        if (alone)
            s.toggleItem(s.scanResults().first().items.at(0));
        rig.script->partlyRemoved.insert(partly.path, 7);
        CleanedBannerModel banner;
        banner.setAppState(&s);
        cleanAnswering(s);
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(alone ? 7 : 17));
        QCOMPARE(s.lastClean()->partlyRemoved, QStringList{partly.path});
        QVERIFY(banner.isShown());
        QCOMPARE(banner.freedLine(), freedLine);
        QCOMPARE(banner.freedLineHelp(), partly.path);
        QCOMPARE(s.itemReason(partly.id), ScannerEngine::partlyRemovedReason(7, ENOTEMPTY));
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

    // Two items with the same path: the first frees the bytes; the second
    // frees nothing, leaves the selection, and the review once its path is
    // found gone.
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
        QVERIFY(s.selectedItems().isEmpty());
        QVERIFY(s.itemReason(b.id));
        QTRY_VERIFY(s.scanResults().isEmpty());
        QCOMPARE(s.totalSpaceFreeable(), 0);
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
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 3);
        QCOMPARE(rig.script->restoreCalls.load(), 4);
        QCOMPARE(s.scanState().kind, AppState::Scanning); // the new scan, started on its worker
        QTRY_COMPARE(rig.script->scanCalls.load(), 2);
        QVERIFY(!s.lastClean());
        QCOMPARE(diskChanged.count(), 1);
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
        QCOMPARE(s.putBackProblems().size(), 2);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 0); // nothing left to undo
        QCOMPARE(rig.script->restoreCalls.load(), 2);
    }

    // What an undo could not put back is reported with its reason, kept
    // through the undo's own scan, and never selected by that scan's
    // defaults; a scan the user starts, a clean or closing the banner ends
    // the report.
    void putBackProblems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stillInTrash");
        QTest::addColumn<QString>("note");
        QTest::addRow("place taken") << int(AppState::PutBackProblem::placeTaken) << true
                                     << "Could not be put back: its place is taken.";
        QTest::addRow("no longer in the Trash") << int(AppState::PutBackProblem::notInTrash) << false << "";
        QTest::addRow("move failed") << int(AppState::PutBackProblem::moveFailed) << true
                                     << "Could not be put back.";
    }
    void putBackProblems()
    {
        QFETCH(int, kind);
        QFETCH(bool, stillInTrash);
        QFETCH(QString, note);
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {1, 2})});
        AppState& s = *rig.state;
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(3));
        const QString original = "/fake/Browser-Caches/Browser-Caches-1";
        const QString trashed = "/fake-trash/Browser-Caches-1";
        {
            QMutexLocker lock(&rig.script->mutex);
            if (kind == AppState::PutBackProblem::placeTaken)
                rig.script->takenPlaces.insert(original);
            else if (kind == AppState::PutBackProblem::notInTrash)
                rig.script->trashed.remove(trashed);
            else
                rig.script->restoreFails.insert(trashed);
        }
        // The scan after the undo finds the cache that came back and, in the
        // Trash, the one that did not, when it is still there.
        FakeScanPlan after;
        after.categories = {fakeCategory(CategoryType::browserCaches, {1})};
        if (stillInTrash)
            after.categories.append(
                CleanCategory::make(CategoryType::trashBin, {JunkItem::make("Browser-Caches-1", trashed, 2)}));
        after.holdBefore = int(after.categories.size()); // before its final report
        rig.script->scans = {after};
        QSignalSpy problemsChanged(&s, &AppState::putBackProblemsChanged);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 1);
        const QList<AppState::PutBackProblem> expected{
            {original, trashed, AppState::PutBackProblem::Kind(kind)}};
        QCOMPARE(s.putBackProblems(), expected);
        QCOMPARE(s.scanState().kind, AppState::Scanning);
        QTRY_VERIFY(after.gate->isWaiting());
        after.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(s.putBackProblems(), expected); // kept through the undo's scan
        const CleanCategory* trash = find(s, CategoryType::trashBin);
        QCOMPARE(bool(trash), stillInTrash);
        if (trash) {
            // What stayed in the Trash stays out of the selection, with its reason.
            const JunkItem left = trash->items.first();
            QVERIFY(!s.selectedItems().contains(left.id));
            QCOMPARE(s.itemReason(left.id).value_or(QString()), note);
            QVERIFY(!s.isLocked(left.id));
        }

        // A scan the user starts ends the report; an item that stayed stays out of the defaults.
        s.startSmartScan();
        QVERIFY(s.putBackProblems().isEmpty());
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        if (stillInTrash)
            QVERIFY(!s.selectedItems().contains(find(s, CategoryType::trashBin)->items.first().id));
        QCOMPARE(problemsChanged.count(), 2);
    }

    // Scan and Rescan wait while a clean or a put-back runs.
    void noScanDuringACleanOrAPutBack()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::systemLogs, {100, 100, 100})});
        AppState& s = *rig.state;
        rig.script->holdAfterReports = 1;
        s.requestClean();
        QTRY_VERIFY(rig.script->deleteGate->isWaiting());
        QVERIFY(!s.canStartScan());
        s.startSmartScan();
        QCOMPARE(s.scanState().kind, AppState::Cleaning);
        QCOMPARE(rig.script->scanCalls.load(), 1);
        rig.script->deleteGate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QVERIFY(s.canStartScan());

        // The put-back holds the scan back too, and a clean.
        rig.script->scans = {FakeScanPlan{}};
        s.restoreLastClean();
        QVERIFY(s.isRestoring());
        QVERIFY(!s.canStartScan());
        s.startSmartScan();
        s.performClean();
        QCOMPARE(s.scanState().kind, AppState::CleanDone);
        QSignalSpy finished(&s, &AppState::restoreFinished);
        QVERIFY(finished.wait());
        QTRY_COMPARE(s.scanState().kind, AppState::Done); // the undo's own scan
        QCOMPARE(rig.script->scanCalls.load(), 2);
        QCOMPARE(rig.script->deleteCalls.load(), 1);
    }

    // After a removal event of the application, findings whose path is gone
    // leave the review; a snapshot is no file and stays. An event during a
    // scan is looked at once the scan has ended.
    void vanishedFindingsLeave()
    {
        StateRig rig;
        const JunkItem snapshot = JunkItem::make("Snapshot", "/.MobileBackups/2024-01-01-000000", 50);
        scan(rig, {fakeCategory(CategoryType::trashBin, {10, 20}), CleanCategory::make(CategoryType::timeMachine, {snapshot})});
        AppState& s = *rig.state;
        const QList<JunkItem> trashItems = find(s, CategoryType::trashBin)->items;
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->vanishedPaths = {trashItems.at(0).path, trashItems.at(1).path, snapshot.path};
        }
        rig.events.post();
        rig.events.post(); // several events are looked at once
        QTRY_VERIFY(!find(s, CategoryType::trashBin));
        QCOMPARE(s.scanResults().size(), 1);
        QCOMPARE(s.totalSpaceFreeable(), 50);
        QCOMPARE(rig.coordinator.total("smartScan")->bytes, 50);
        QVERIFY(s.selectedItems().isEmpty());

        // During a scan: the scan's list stands until it has ended.
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {5, 6}), fakeCategory(CategoryType::systemLogs, {7})};
        plan.holdBefore = 1;
        rig.script->scans = {plan};
        s.startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->vanishedPaths.insert(plan.categories.at(0).items.at(0).path);
        }
        rig.events.post();
        plan.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QTRY_COMPARE(find(s, CategoryType::appCaches)->items.size(), 1);
        QCOMPARE(s.totalSpaceFreeable(), 13);
    }

    // The scan after a Restore keeps the choices the user had before the
    // clean, item by item (found again at the same path); an item new to a
    // category the user left out stays out, one new to a chosen category
    // takes the defaults. With the questions off, the next Clean removes
    // exactly that selection (never the Trash's items the user left out).
    // A scan the user starts selects the defaults again.
    void choicesSurviveARestore_data()
    {
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<QStringList>("tick");
        QTest::addColumn<QStringList>("selectedAfter");
        QTest::addRow("the Trash left out")
            << QStringList{"Trash-0", "Trash-1"} << QStringList{}
            << QStringList{"App-Caches-0", "App-Caches-1", "App-Caches-2"};
        QTest::addRow("a cache left out")
            << QStringList{"App-Caches-1"} << QStringList{}
            << QStringList{"App-Caches-0", "App-Caches-2", "Trash-0", "Trash-1", "Trash-2"};
        QTest::addRow("a Review item chosen")
            << QStringList{} << QStringList{"Docker-0"}
            << QStringList{"App-Caches-0", "App-Caches-1", "App-Caches-2", "Docker-0", "Trash-0", "Trash-1", "Trash-2"};
        QTest::addRow("everything left out but one cache")
            << QStringList{"App-Caches-1", "Trash-0", "Trash-1"} << QStringList{}
            << QStringList{"App-Caches-0", "App-Caches-2"};
    }
    void choicesSurviveARestore()
    {
        QFETCH(QStringList, untick);
        QFETCH(QStringList, tick);
        QFETCH(QStringList, selectedAfter);
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::appCaches, {100, 200}), fakeCategory(CategoryType::dockerData, {1000}),
                   fakeCategory(CategoryType::trashBin, {30, 40})});
        AppState& s = *rig.state;
        const auto named = [&](const QString& name) {
            for (const CleanCategory& c : s.scanResults()) {
                for (const JunkItem& item : c.items) {
                    if (item.name == name)
                        return item;
                }
            }
            return JunkItem();
        };
        const auto selectedNames = [&] {
            QStringList names;
            for (const CleanCategory& c : s.scanResults()) {
                for (const JunkItem& item : c.items) {
                    if (s.selectedItems().contains(item.id))
                        names << item.name;
                }
            }
            names.sort();
            return names;
        };
        for (const QString& name : untick + tick)
            s.toggleItem(named(name));
        s.performClean();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);

        // The restore's scan finds what came back and one new item in each category.
        FakeScanPlan after;
        after.categories = {fakeCategory(CategoryType::appCaches, {100, 200, 300}),
                            fakeCategory(CategoryType::dockerData, {1000}),
                            fakeCategory(CategoryType::trashBin, {30, 40, 50})};
        after.holdBefore = 3;
        rig.script->scans = {after};
        QVERIFY(QCoro::waitFor(s.undoLastClean()) >= 1);
        // As the categories arrive, and once the scan has ended.
        QTRY_VERIFY(after.gate->isWaiting());
        QTRY_COMPARE(selectedNames(), selectedAfter);
        after.gate->open();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(selectedNames(), selectedAfter);

        // With the questions off, Clean removes that selection and nothing else.
        rig.fx.defaults().setBool(Defaults::confirmDelete, false);
        QStringList paths;
        for (const QString& name : selectedAfter)
            paths << named(name).path;
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->removedPaths.clear();
        }
        s.requestClean();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        QStringList removed;
        {
            QMutexLocker lock(&rig.script->mutex);
            removed = rig.script->removedPaths.values();
        }
        removed.sort();
        paths.sort();
        QCOMPARE(removed, paths);

        // A scan the user starts, finding those items again: the defaults.
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->removedPaths.clear();
        }
        rig.script->scans = {after};
        after.gate->open();
        s.startSmartScan();
        QTRY_COMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(selectedNames(), (QStringList{"App-Caches-0", "App-Caches-1", "App-Caches-2", "Trash-0", "Trash-1",
                                               "Trash-2"}));
    }

    // The review follows the disk: after a removal event a finding that is
    // gone, or that another tool emptied (Privacy clearing the browser's
    // cache), leaves the list, the total, the sidebar's figure and the
    // selection; one that shrank or grew shows its new size and keeps its
    // tick. A clean measures what it removes: its freed bytes, history and
    // banner count what went, and a finding gone meanwhile is neither
    // counted nor reported as not removed.
    void theReviewFollowsTheDisk()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::browserCaches, {2'400'000}),
                   fakeCategory(CategoryType::appCaches, {5'000'000, 300'000, 200'000})});
        AppState& s = *rig.state;
        const JunkItem browser = find(s, CategoryType::browserCaches)->items.first();
        const QList<JunkItem> caches = find(s, CategoryType::appCaches)->items;
        QCOMPARE(s.selectedCount(), 4);
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->sizesNow.insert(browser.path, 0);
            rig.script->sizesNow.insert(caches.at(0).path, 4'000'000);
        }
        rig.events.post();
        QTRY_VERIFY(!find(s, CategoryType::browserCaches));
        QTRY_COMPARE(s.totalSpaceFreeable(), 4'500'000);
        QCOMPARE(find(s, CategoryType::appCaches)->items.first().id, caches.at(0).id);
        QCOMPARE(find(s, CategoryType::appCaches)->items.first().size, 4'000'000);
        QCOMPARE(rig.coordinator.total("smartScan")->bytes, 4'500'000);
        QCOMPARE(rig.coordinator.total("smartScan")->items, 3);
        QCOMPARE(s.selectedCount(), 3);
        QCOMPARE(s.selectedSize(), 4'500'000);

        // Changed again with no event: the clean measures as it goes.
        {
            QMutexLocker lock(&rig.script->mutex);
            rig.script->sizesNow.insert(caches.at(0).path, 4'200'000);
            rig.script->sizesNow.insert(caches.at(1).path, 0);
            rig.script->vanishedPaths.insert(caches.at(2).path);
        }
        s.requestClean();
        QTRY_COMPARE(s.scanState(), AppState::ScanState::cleanDone(4'200'000));
        QCOMPARE(s.lastClean()->freed, 4'200'000);
        QCOMPARE(s.lastClean()->itemCount, 1);
        QCOMPARE(s.lastClean()->freedIntoTrash, 4'200'000);
        QCOMPARE(rig.history.cleans().first().totalJunk, 4'200'000);
        QVERIFY(s.scanResults().isEmpty());
        QVERIFY(s.itemReasons().isEmpty());
        QCOMPARE(s.notRemovedCount(), 0);
        QCOMPARE(s.totalSpaceFreeable(), 0);
    }

    // A clean that moves some items to the Trash and deletes others for good
    // (the Trash's own items) tells the part that went to the Trash.
    void theSummaryTellsWhatWentToTheTrash()
    {
        StateRig rig;
        scan(rig, {fakeCategory(CategoryType::appCaches, {5'000'000, 2'700'000}),
                   fakeCategory(CategoryType::trashBin, {2'000'000})});
        rig.script->deletedForGood = {"/fake/Trash/Trash-0"};
        cleanAnswering(*rig.state);
        QTRY_COMPARE(rig.state->scanState(), AppState::ScanState::cleanDone(9'700'000));
        QCOMPARE(rig.state->lastClean()->freedIntoTrash, 7'700'000);
        QCOMPARE(rig.state->lastClean()->movedToTrash(), 2);
        QCOMPARE(rig.state->lastClean()->deletedForGood(), 1);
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
        QCOMPARE(s.scanState().kind, AppState::Cleaning);
        QTRY_COMPARE(s.scanState(), AppState::ScanState::done());
        QCOMPARE(s.scanResults().size(), 1);
        QVERIFY(!s.lastClean());
        QCOMPARE(s.notRemovedCount(), 0); // nothing failed: nothing to say
    }
};

MORVANE_TEST_MAIN(AppStateCleanTest)
#include "tst_appstateclean.moc"
