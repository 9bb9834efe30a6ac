#include "TestMain.h"

#include "HeldEngine.h"
#include "StateRig.h"

#include "platform/Trash.h"

#include <QCoroTask>

// The smart scan's state over the real engine and a fixture home: scan,
// default selection, clean into the Trash, summary, history, pruned results,
// undo. The engine counts its scans and can hold one category back before
// it is handed out (HeldEngine).
class AppStateEngineTest : public QObject {
    Q_OBJECT

    struct Rig {
        std::shared_ptr<EngineHooks> hooks = std::make_shared<EngineHooks>();
        StateRig state{[h = hooks] { return std::make_unique<HeldEngine>(h); }, Places::Table::macOS};
        ~Rig() { hooks->gate->open(); }
        AppState& s() { return *state.state; }
        FixtureHome& fx() { return state.fx; }
    };

    // Two app caches over the 1,000,000-byte threshold and one under it, a
    // log, an archive (Review), and one entry in the Trash.
    static void layOut(FixtureHome& fx)
    {
        fx.writeFile("Library/Caches/com.example.editor/blob.bin", 2'000'000);
        fx.writeFile("Library/Caches/com.example.player/data.bin", 1'500'000);
        fx.writeFile("Library/Caches/com.example.tiny/x.bin", 1000);
        fx.writeFile("Library/Logs/app.log", 50'000);
        fx.writeFile("Library/Developer/Xcode/Archives/2024-01-01/App.xcarchive/Info.plist", 300'000);
        fx.writeFile(".local/share/Trash/files/old-download.zip", 10'000);
    }

    static const CleanCategory* find(const AppState& s, CategoryType type)
    {
        for (const CleanCategory& c : s.scanResults()) {
            if (c.type == type)
                return &c;
        }
        return nullptr;
    }

    static QStringList namesOf(const CleanCategory* c)
    {
        QStringList names;
        if (c) {
            for (const JunkItem& i : c->items)
                names << i.name;
        }
        return names;
    }

private slots:
    void scanCleanUndo()
    {
        Rig rig;
        layOut(rig.fx());
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);

        QCOMPARE(namesOf(find(s, CategoryType::appCaches)), (QStringList{"com.example.editor", "com.example.player"}));
        QCOMPARE(namesOf(find(s, CategoryType::systemLogs)), QStringList{"Logs"});
        QCOMPARE(namesOf(find(s, CategoryType::xcodeArchives)), QStringList{"Archives"});
        QCOMPARE(namesOf(find(s, CategoryType::trashBin)), QStringList{"old-download.zip"});
        // Only the safe categories are selected.
        QCOMPARE(s.selectedCount(), 4);
        QVERIFY(s.selectionIsAllSafe());
        QCOMPARE(rig.state.history.scans().size(), 1);
        const qint64 selected = s.selectedSize();
        QVERIFY(selected > 3'500'000);

        QSignalSpy diskChanged(&rig.state.events, &DiskEvents::diskChanged);
        // The Trash's own entry goes for good: the clean asks first.
        s.requestClean();
        QVERIFY(s.pendingCleanConfirmation());
        QCOMPARE(s.selectionForGood().count, 1);
        s.setPendingCleanConfirmation(false);
        s.performClean();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::CleanDone, 20000);

        const AppState::CleanSummary summary = *s.lastClean();
        QCOMPARE(summary.freed, selected);
        QCOMPARE(s.scanState().freed, selected);
        QCOMPARE(summary.itemCount, 4);
        QCOMPARE(summary.restorable.size(), 3); // the Trash's own entry went for good
        QVERIFY(!QFileInfo::exists(rig.fx().path("Library/Caches/com.example.editor")));
        QVERIFY(!QFileInfo::exists(rig.fx().path("Library/Logs")));
        QVERIFY(!QFileInfo::exists(rig.fx().trashFiles() + "/old-download.zip"));
        for (const AppState::RestorePair& pair : summary.restorable)
            QVERIFY2(QFileInfo::exists(pair.trashed) && pair.trashed.startsWith(rig.fx().trashFiles()), qPrintable(pair.trashed));
        QVERIFY(QFileInfo::exists(rig.fx().path("Library/Caches/com.example.tiny/x.bin")));
        QCOMPARE(summary.cleanedCategories.keys(),
                 (QList<CategoryType>{CategoryType::appCaches, CategoryType::systemLogs, CategoryType::trashBin}));
        QCOMPARE(rig.state.history.cleans().size(), 1);
        QCOMPARE(rig.state.history.cleans().first().totalJunk, selected);
        QVERIFY(rig.state.history.cleans().first().categories.contains("App Caches"));
        // The archive is left to show, and the Trash with what the clean moved there.
        QCOMPARE(diskChanged.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(find(s, CategoryType::trashBin), 20000);
        QCOMPARE(s.scanResults().size(), 2);
        QVERIFY(find(s, CategoryType::xcodeArchives));

        // The logs are emptied from the Trash before the undo.
        const auto logs = std::find_if(summary.restorable.cbegin(), summary.restorable.cend(),
                                       [&](const AppState::RestorePair& p) { return p.original == rig.fx().path("Library/Logs"); });
        QVERIFY(logs != summary.restorable.cend());
        const AppState::RestorePair gone = *logs;
        QVERIFY(Trash::removeForGood(gone.trashed));
        const int scansBefore = rig.hooks->scans;
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 2);
        QVERIFY(!s.lastClean());
        QCOMPARE(s.scanState().kind, AppState::Scanning); // a new scan started
        QTRY_COMPARE(rig.hooks->scans.load(), scansBefore + 1);
        for (const AppState::RestorePair& pair : summary.restorable) {
            if (pair.original != gone.original)
                QVERIFY2(QFileInfo::exists(pair.original), qPrintable(pair.original));
        }
        QVERIFY(!QFileInfo::exists(gone.original));
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);
        // Found again: both caches, and the archive that stayed.
        QCOMPARE(s.scanResults().size(), 2);
        QCOMPARE(namesOf(find(s, CategoryType::appCaches)), (QStringList{"com.example.editor", "com.example.player"}));
        QVERIFY(find(s, CategoryType::xcodeArchives));
    }

    // After a clean, the Trash's category lists what the Trash holds: what
    // the clean moved there, unticked, whether the Trash's own entry was
    // ticked (and went for good) or not.
    void theTrashListsWhatACleanMoved_data()
    {
        QTest::addColumn<bool>("trashTicked");
        QTest::addRow("the Trash's entry went for good") << true;
        QTest::addRow("the Trash left out") << false;
    }
    void theTrashListsWhatACleanMoved()
    {
        QFETCH(bool, trashTicked);
        Rig rig;
        layOut(rig.fx());
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);
        if (!trashTicked)
            s.toggleCategory(*find(s, CategoryType::trashBin), false);
        s.requestClean();
        if (s.pendingCleanConfirmation()) {
            s.setPendingCleanConfirmation(false);
            s.performClean();
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::CleanDone, 20000);
        QCOMPARE(s.lastClean()->restorable.size(), 3);
        QStringList expected{"Logs", "com.example.editor", "com.example.player"};
        if (!trashTicked)
            expected << "old-download.zip";
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(find(s, CategoryType::trashBin)).size(), expected.size(), 20000);
        QStringList names = namesOf(find(s, CategoryType::trashBin));
        names.sort();
        QCOMPARE(names, expected);
        for (const JunkItem& item : find(s, CategoryType::trashBin)->items)
            QVERIFY(!s.selectedItems().contains(item.id));
        qint64 moved = 0;
        for (const JunkItem& item : find(s, CategoryType::trashBin)->items)
            moved += item.name == QLatin1String("old-download.zip") ? 0 : item.size;
        QCOMPARE(s.lastClean()->freedIntoTrash, moved);
    }

    // On real files: a cache another tool emptied (its folder left behind)
    // leaves the review after the removal event, one that grew shows its
    // new size, and a clean frees what it measured.
    void theReviewFollowsTheFiles()
    {
        Rig rig;
        layOut(rig.fx());
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);
        QVERIFY(QFile::remove(rig.fx().path("Library/Caches/com.example.editor/blob.bin")));
        rig.fx().writeFile("Library/Caches/com.example.player/more.bin", 500'000);
        const qint64 player = ScannerEngine::allocatedSize(rig.fx().path("Library/Caches/com.example.player"));
        rig.state.events.post();
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(find(s, CategoryType::appCaches)), QStringList{"com.example.player"}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(find(s, CategoryType::appCaches)->items.first().size, player, 20000);
        QVERIFY(QFileInfo::exists(rig.fx().path("Library/Caches/com.example.editor")));

        s.toggleCategory(*find(s, CategoryType::trashBin), false);
        s.toggleCategory(*find(s, CategoryType::systemLogs), false);
        rig.fx().writeFile("Library/Caches/com.example.player/latest.bin", 200'000);
        const qint64 now = ScannerEngine::allocatedSize(rig.fx().path("Library/Caches/com.example.player"));
        s.requestClean();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::CleanDone, 20000);
        QCOMPARE(s.lastClean()->freed, now);
        QCOMPARE(rig.state.history.cleans().first().totalJunk, now);
    }

    // An item of the Trash that holds 0 bytes when the clean comes (a file
    // emptied after the scan) goes like any other: counted as removed, gone
    // from the review, with no word of failure.
    void aZeroByteTrashItemGoes_data()
    {
        QTest::addColumn<bool>("withAnother");
        QTest::addRow("alone") << false;
        QTest::addRow("beside a 10 KB one") << true;
    }
    void aZeroByteTrashItemGoes()
    {
        QFETCH(bool, withAnother);
        Rig rig;
        const QString empty = rig.fx().writeFile(".local/share/Trash/files/empty.txt", 5'000);
        const QString other = withAnother ? rig.fx().writeFile(".local/share/Trash/files/old.zip", 10'000) : QString();
        rig.fx().writeFile("Library/Logs/app.log", 50'000);
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);
        s.toggleCategory(*find(s, CategoryType::systemLogs), false);
        QCOMPARE(s.selectedCount(), withAnother ? 2 : 1);
        QVERIFY(QFile::resize(empty, 0));
        const qint64 selected = other.isEmpty() ? 0 : ScannerEngine::allocatedSize(other);
        s.requestClean();
        QVERIFY(s.pendingCleanConfirmation()); // the Trash's items go for good
        s.setPendingCleanConfirmation(false);
        s.performClean();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::CleanDone, 20000);
        QCOMPARE(s.lastClean()->itemCount, withAnother ? 2 : 1);
        QCOMPARE(s.lastClean()->freed, selected);
        QCOMPARE(s.notRemovedCount(), 0);
        QVERIFY(!QFileInfo::exists(empty));
        QVERIFY(other.isEmpty() || !QFileInfo::exists(other));
        QVERIFY(!find(s, CategoryType::trashBin));
        QCOMPARE(namesOf(find(s, CategoryType::systemLogs)), QStringList{"Logs"});
    }

    void deletedForGoodWithoutTheTrash()
    {
        Rig rig;
        layOut(rig.fx());
        rig.fx().defaults().setBool(Defaults::useTrash, false);
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::Done, 20000);
        const int trashed = int(QDir(rig.fx().trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size());
        // Everything goes for good: the clean asks first.
        s.requestClean();
        QVERIFY(s.pendingCleanConfirmation());
        QCOMPARE(s.selectionForGood().count, 4);
        s.setPendingCleanConfirmation(false);
        s.performClean();
        QTRY_COMPARE_WITH_TIMEOUT(s.scanState().kind, AppState::CleanDone, 20000);
        QCOMPARE(s.lastClean()->itemCount, 4);
        QVERIFY(s.lastClean()->restorable.isEmpty());
        QVERIFY(!QFileInfo::exists(rig.fx().path("Library/Caches/com.example.editor")));
        // Nothing went into the Trash; its one entry went for good.
        QCOMPARE(int(QDir(rig.fx().trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size()),
                 trashed - 1);
        QCOMPARE(QCoro::waitFor(s.undoLastClean()), 0);
        QCOMPARE(s.scanState().kind, AppState::CleanDone); // no new scan
    }

    // The real engine held back before App Caches is handed out: a stop there
    // keeps the archive, which arrived earlier, and nothing after it.
    void stopWhileACategoryIsHeldBack()
    {
        Rig rig;
        layOut(rig.fx());
        rig.hooks->held = CategoryType::appCaches;
        AppState& s = rig.s();
        s.startSmartScan();
        QTRY_VERIFY_WITH_TIMEOUT(rig.hooks->gate->isWaiting(), 20000);
        QTRY_COMPARE(s.scanResults().size(), 1);
        QCOMPARE(s.scanResults().first().type, CategoryType::xcodeArchives);
        s.stopScan();
        rig.hooks->gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(rig.hooks->scansReturned.load(), 1, 20000);
        QCoreApplication::processEvents(); // what the engine posted before it returned
        QCOMPARE(s.scanState().kind, AppState::Done);
        QCOMPARE(s.scanResults().size(), 1);
        QVERIFY(s.selectedItems().isEmpty()); // the archive is Review
        QVERIFY(rig.state.history.scans().isEmpty());
    }
};

MORVANE_TEST_MAIN(AppStateEngineTest)
#include "tst_appstateengine.moc"
