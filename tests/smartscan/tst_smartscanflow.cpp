#include "TestMain.h"

#include "QmlHarness.h"
#include "HeldEngine.h"
#include "StateRig.h"

#include "core/ScannerEngine.h"
#include "core/TrashMonitor.h"
#include "platform/Defaults.h"
#include "platform/Places.h"
#include "platform/Texts.h"
#include "tools/smartscan/CleanedBannerModel.h"

#include <QFile>

namespace {

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Every item below `item` (visual children included) named `name`.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The visible items below `root` named `name`, top to bottom.
QList<QQuickItem*> shownNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            found << child;
        found << shownNamed(child, name);
    }
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    return found;
}

} // namespace

// The smart scan from end to end over a fixture home and the real engine,
// driven through the pane's own buttons: scan, rows arriving, selection,
// clean with and without the alert, the banner, restore and the new scan.
class SmartScanFlowTest : public QObject {
    Q_OBJECT

    std::shared_ptr<EngineHooks> m_hooks;
    std::unique_ptr<StateRig> m_rig;
    std::unique_ptr<QmlHarness> m_qml;

    AppState& state() { return *m_rig->state; }
    FixtureHome& fx() { return m_rig->fx; }
    QString text(const QString& name) const { return m_qml->find(name)->property("text").toString(); }
    bool shown(const QString& name) const
    {
        QQuickItem* item = m_qml->find(name);
        return item && item->isVisible();
    }
    void click(const QString& name)
    {
        QQuickItem* item = m_qml->find(name);
        if (!item)
            item = m_qml->root()->findChild<QQuickItem*>(name);
        QVERIFY2(item && item->isVisible() && item->isEnabled(), qPrintable(name));
        m_qml->grab(); // lays the window out, so the click lands where the item is drawn
        QTest::mouseClick(m_qml->window(), Qt::LeftButton, {}, centreOf(item));
    }
    // The question before the clean is open with `title`: it is answered
    // with its confirming button.
    void confirmClean(const QString& title)
    {
        QObject* alert = m_qml->root()->findChild<QObject*>("reviewAlert");
        QVERIFY(alert);
        QTRY_VERIFY(alert->property("opened").toBool());
        QCOMPARE(m_qml->root()->findChild<QQuickItem*>("reviewAlertTitle")->property("text").toString(), title);
        QCOMPARE(state().scanState().kind, AppState::Done);
        click("cleanAnyway");
    }
    int rowOf(CategoryType type) { return state().results()->rowOf(int(type)); }
    const CleanCategory* category(CategoryType type)
    {
        const int row = rowOf(type);
        return row < 0 ? nullptr : &state().scanResults().at(row);
    }
    // The review table's row of the item at `path` (its category expanded).
    QQuickItem* itemRow(const QString& path)
    {
        for (QQuickItem* row : shownNamed(m_qml->find("reviewTable"), "itemRow")) {
            if (row->property("path").toString() == path)
                return row;
        }
        return nullptr;
    }
    void clickIn(QQuickItem* item)
    {
        m_qml->grab();
        QTest::mouseClick(m_qml->window(), Qt::LeftButton, {}, centreOf(item));
    }
    // An item put in the fixture's Trash the way a file manager does.
    QString trashFile(const QString& name, qint64 bytes)
    {
        const QString path = fx().trashFiles() + "/" + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(bytes, 'x'));
        file.close();
        fx().writeText(fx().trashInfo().mid(fx().home().size() + 1) + "/" + name + ".trashinfo",
                       "[Trash Info]\nPath=/tmp/" + name.toUtf8() + "\nDeletionDate=2024-01-01T00:00:00\n");
        return path;
    }

private slots:
    // The pane over a fresh state with the given places table.
    void start(Places::Table table)
    {
        m_qml.reset();
        m_rig.reset();
        m_hooks = std::make_shared<EngineHooks>();
        m_rig = std::make_unique<StateRig>([h = m_hooks] { return std::make_unique<HeldEngine>(h); }, table);
        // The application's removals (the banner's Empty Trash) reach the state.
        connect(&DiskEvents::shared(), &DiskEvents::diskChanged, &m_rig->events, &DiskEvents::post);
        m_rig->state->setTrashMonitor(&TrashMonitor::shared());
        m_qml = std::make_unique<QmlHarness>();
        QVERIFY(m_qml->loadSource("import Morvane\nSmartScanPane {}\n",
                                  {{"appState", QVariant::fromValue(m_rig->state.get())}}, {900, 640}));
    }

    void init()
    {
        start(Places::Table::macOS);
        // Two caches and a log (Safe), a build archive (Review).
        fx().writeFile("Library/Caches/com.example.editor/blob.bin", 2'000'000);
        fx().writeFile("Library/Caches/com.example.player/data.bin", 1'500'000);
        fx().writeFile("Library/Logs/app.log", 50'000);
        fx().writeFile("Library/Developer/Xcode/Archives/2024-01-01/App.xcarchive/Info.plist", 300'000);
    }

    void cleanup()
    {
        m_hooks->gate->open();
        m_hooks->cleanGate->open();
        disconnect(&DiskEvents::shared(), nullptr, &m_rig->events, nullptr);
        m_qml.reset();
        m_rig.reset();
    }

    void scanCleanRestore()
    {
        // Scan; hold the logs back so the scan can be watched half-way.
        m_hooks->held = CategoryType::systemLogs;
        click("scan");
        QCOMPARE(state().scanState().kind, AppState::Scanning);
        QCOMPARE(text("title"), "Scanning");
        QTRY_VERIFY_WITH_TIMEOUT(m_hooks->gate->isWaiting(), 20000);
        QTRY_COMPARE(state().results()->count(), 2); // the archive, then the caches
        QCOMPARE(state().scanResults().at(0).type, CategoryType::xcodeArchives);
        QCOMPARE(state().scanResults().at(1).type, CategoryType::appCaches);
        QVERIFY(shown("scanning") && shown("stopScan"));
        QQuickItem* table = m_qml->find("scanningTable");
        QVERIFY(table);
        QTRY_COMPARE(table->property("arrivals").toInt(), 2); // each row entered once
        QVERIFY(text("statusLine").startsWith("System Logs"));
        m_hooks->gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QCOMPARE(text("statusLine"), QString::fromUtf8("3 categories · 4 items"));
        QVERIFY(shown("review") && shown("reviewTable"));

        // Safe only: clean without the alert.
        QCOMPARE(state().selectedCount(), 3);
        click("clean");
        QVERIFY(!state().pendingCleanConfirmation());
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        QVERIFY(text("freedLine").endsWith(QString::fromUtf8(" · 3 items moved to Trash")));
        QVERIFY(!QFileInfo::exists(fx().path("Library/Caches/com.example.editor")));
        QVERIFY(!QFileInfo::exists(fx().path("Library/Logs")));
        QCOMPARE(state().lastClean()->restorable.size(), 3);
        // The archive, and the Trash with what the clean moved there.
        QTRY_COMPARE(text("statusLine"), QString::fromUtf8("2 categories · 4 items"));

        // Restore brings the files back and starts a new scan.
        const int scans = m_hooks->scans.load();
        // The Restore button's own operation (the pane test clicks the button).
        auto* banner = m_qml->find("banner")->findChild<CleanedBannerModel*>();
        QVERIFY(banner && banner->canRestore());
        banner->restore();
        QVERIFY(state().isRestoring());
        QTRY_VERIFY_WITH_TIMEOUT(!shown("banner"), 20000);
        QVERIFY(QFileInfo::exists(fx().path("Library/Caches/com.example.editor/blob.bin")));
        QVERIFY(QFileInfo::exists(fx().path("Library/Caches/com.example.player/data.bin")));
        QVERIFY(QFileInfo::exists(fx().path("Library/Logs/app.log")));
        QTRY_COMPARE(m_hooks->scans.load(), scans + 1);
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QCOMPARE(text("statusLine"), QString::fromUtf8("3 categories · 4 items"));

        // The archive selected as well: the alert asks first, then everything goes.
        state().toggleCategoryAt(rowOf(CategoryType::xcodeArchives), true);
        QVERIFY(text("caption").startsWith("Your selection includes Review items."));
        click("clean");
        QVERIFY(state().pendingCleanConfirmation());
        auto* alert = m_qml->root()->findChild<QObject*>("reviewAlert");
        QTRY_VERIFY(alert->property("opened").toBool());
        QVERIFY(QFileInfo::exists(fx().path("Library/Developer/Xcode/Archives")));
        click("cleanAnyway");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QVERIFY(!QFileInfo::exists(fx().path("Library/Developer/Xcode/Archives")));
        QVERIFY(shown("banner"));
        QVERIFY(text("freedLine").endsWith(QString::fromUtf8(" · 4 items moved to Trash")));
        // Only the Trash is left, listing what the clean moved there.
        QTRY_COMPARE(text("statusLine"), QString::fromUtf8("1 category · 4 items"));
        QVERIFY(shown("review") && !shown("nothingFound"));
        QCOMPARE(state().selectedCount(), 0);
    }

    // Over a Linux home: the preview lists what a scan looks at there; the
    // scan finds the caches and the Trash and never the user's own files;
    // the clean leaves those byte for byte; restore brings the caches back.
    void linuxHomeScanCleanRestore()
    {
        start(Places::Table::Linux);
        fx().writeFile(".cache/thumbnails/large/a.png", 2'000'000);
        fx().writeFile(".cache/pip/http/b/c", 600'000);
        fx().writeFile(".cache/mozilla/firefox/p.default/cache2/entries/d", 400'000);
        fx().writeFile(".local/share/Trash/files/old-download.zip", 100'000);
        const QStringList personal = {
            fx().writeText(".ssh/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----"),
            fx().writeText(".mozilla/firefox/p.default/places.sqlite", "SQLite format 3"),
            fx().writeText(".config/google-chrome/Default/Login Data", "logins"),
            fx().writeText("Documents/report.odt", "the report"),
        };
        QMap<QString, QByteArray> before;
        for (const QString& file : personal)
            before[file] = contents(file);

        QTRY_VERIFY(shown("preview"));
        m_qml->savePng("smartscan-linux-preview");

        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QVERIFY(shown("review") && shown("reviewTable"));
        const auto titles = [&] {
            QList<QQuickItem*> rows;
            collect(m_qml->root(), "categoryRow", rows);
            QStringList out;
            for (QQuickItem* row : std::as_const(rows))
                out << row->property("name").toString();
            return out;
        };
        QTRY_COMPARE(titles().size(), 4); // the rows are made as they arrive
        QVERIFY2(titles().contains("Developer Caches"), qPrintable(titles().join(", ")));
        QVERIFY(!titles().contains("Xcode Cache"));
        QList<CategoryType> found;
        for (const CleanCategory& c : state().scanResults())
            found << c.type;
        std::sort(found.begin(), found.end());
        QCOMPARE(found, QList<CategoryType>({CategoryType::xcodeCache, CategoryType::appCaches, CategoryType::trashBin,
                                             CategoryType::browserCaches}));
        m_qml->savePng("smartscan-linux-review");

        QCOMPARE(state().selectedCount(), 4);
        click("clean");
        confirmClean("Delete 1 item for good?"); // the Trash's own item
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        for (const QString gone : {".cache/thumbnails", ".cache/pip", ".cache/mozilla"})
            QVERIFY2(!QFileInfo::exists(fx().path(gone)), qPrintable(gone));
        QVERIFY(!QFileInfo::exists(fx().trashFiles() + "/old-download.zip"));
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(contents(it.key()), it.value());
        QCOMPARE(state().lastClean()->restorable.size(), 3);

        auto* banner = m_qml->find("banner")->findChild<CleanedBannerModel*>();
        QVERIFY(banner && banner->canRestore());
        banner->restore();
        QTRY_VERIFY_WITH_TIMEOUT(!shown("banner"), 20000);
        QVERIFY(QFileInfo::exists(fx().path(".cache/thumbnails/large/a.png")));
        QVERIFY(QFileInfo::exists(fx().path(".cache/pip/http/b/c")));
        QVERIFY(QFileInfo::exists(fx().path(".cache/mozilla/firefox/p.default/cache2/entries/d")));
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(contents(it.key()), it.value());
    }

    // With the Trash off the clean deletes for good: the texts say so, and
    // the banner offers nothing to put back.
    void cleanForGood()
    {
        fx().defaults().setBool(Defaults::useTrash, false);
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QCOMPARE(text("caption"), "Everything selected is marked Safe. Items are deleted permanently.");
        click("clean");
        confirmClean("Delete 3 items for good?");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        QVERIFY(text("freedLine").endsWith(QString::fromUtf8(" · 3 items deleted for good")));
        QVERIFY(!shown("restore") && !shown("emptyTrash") && shown("dismiss"));
        QVERIFY(!QFileInfo::exists(fx().path("Library/Logs")));
        QCOMPARE(QDir(fx().trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // An item the guard refuses is shown locked with its reason; an item
    // whose removal fails leaves the selection with its reason; a second
    // Clean, double-clicked or of the failed item again, keeps the first
    // clean's banner and Restore.
    void refusedAndFailingItems()
    {
        // An iPhone backup: the guard keeps the backups folder out of every clean.
        fx().writeFile("Library/Application Support/MobileSync/Backup/00008030-A1/Manifest.db", 400'000);
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        const JunkItem backup = category(CategoryType::iosBackups)->items.first();
        QVERIFY(state().isLocked(backup.id));
        QCOMPARE(state().itemReason(backup.id),
                 QString("~/Library/Application Support/MobileSync holds your own files, not junk."));
        state().toggleCategoryAt(rowOf(CategoryType::iosBackups), true);
        QVERIFY(!state().selectedItems().contains(backup.id));

        // The player's cache cannot be moved.
        const QString player = fx().path("Library/Caches/com.example.player");
        m_hooks->failing = {player};
        QCOMPARE(state().selectedCount(), 3);
        click("clean");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        const QString freedLine = text("freedLine");
        QVERIFY(freedLine.endsWith(QString::fromUtf8(" · 2 items moved to Trash")));
        QVERIFY(QFileInfo::exists(player));
        QCOMPARE(state().selectedCount(), 0);

        // The rows show why: the backup's box is disabled, both carry the mark.
        state().toggleExpanded(CategoryType::iosBackups);
        state().toggleExpanded(CategoryType::appCaches);
        QTRY_VERIFY(itemRow(player) && itemRow(backup.path));
        QQuickItem* playerRow = itemRow(player);
        QCOMPARE(playerRow->property("reason").toString(), QString("Could not be moved."));
        QCOMPARE(shownNamed(playerRow, "itemSymbol").first()->property("name").toString(),
                 QString("exclamationmark.triangle.fill"));
        QVERIFY(shownNamed(playerRow, "itemBox").first()->isEnabled());
        QQuickItem* backupRow = itemRow(backup.path);
        QVERIFY(!shownNamed(backupRow, "itemBox").first()->isEnabled());
        QCOMPARE(backupRow->property("reason").toString(), *state().itemReason(backup.id));
        m_qml->grab();
        QTest::mouseMove(m_qml->window(), centreOf(shownNamed(playerRow, "itemName").first()));
        QTRY_VERIFY(playerRow->findChild<QObject*>("reasonTip")->property("visible").toBool());
        m_qml->savePng("smartscan-not-removed");

        // A double click on Clean: nothing is selected, so nothing happens.
        m_qml->grab();
        QTest::mouseDClick(m_qml->window(), Qt::LeftButton, {}, centreOf(m_qml->find("clean")));
        QVERIFY(!state().isCleanRunning());
        QCOMPARE(text("freedLine"), freedLine);

        // The player chosen again fails again: nothing was removed, the banner stays.
        clickIn(shownNamed(itemRow(player), "itemBox").first());
        QCOMPARE(state().selectedCount(), 1);
        click("clean");
        QTRY_VERIFY_WITH_TIMEOUT(shown("nothingRemoved"), 20000);
        QCOMPARE(text("nothingRemoved"), QString("Nothing was removed: 1 item could not be removed."));
        QCOMPARE(text("freedLine"), freedLine);
        QVERIFY(shown("restore") && m_qml->find("restore")->isEnabled());
        QCOMPARE(state().scanState().kind, AppState::CleanDone);
        m_qml->savePng("smartscan-nothing-removed");

        // Restore still puts the first clean's items back.
        click("restore");
        QTRY_VERIFY_WITH_TIMEOUT(!shown("banner"), 20000);
        QVERIFY(QFileInfo::exists(fx().path("Library/Caches/com.example.editor/blob.bin")));
        QVERIFY(QFileInfo::exists(fx().path("Library/Logs/app.log")));
    }

    // Items already in the Trash are deleted for good: the footer says so
    // before, the banner counts them apart after.
    void trashItemsAreDeletedForGood()
    {
        const QString old = trashFile("old.iso", 300'000);
        QVERIFY(!old.isEmpty());
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QVERIFY(category(CategoryType::trashBin));
        QCOMPARE(state().selectedCount(), 4);
        QCOMPARE(text("caption"), "Everything selected is marked Safe. Items move to the Trash. Items already in "
                                  "the Trash are deleted for good.");
        m_qml->savePng("smartscan-trash-caption");
        click("clean");
        QObject* alert = m_qml->root()->findChild<QObject*>("reviewAlert");
        QTRY_VERIFY(alert->property("opened").toBool());
        QVERIFY(m_qml->root()->findChild<QQuickItem*>("reviewAlertMessage")->property("text").toString().startsWith(
            QString::fromUtf8("The Trash's own items and local snapshots are deleted for good: 1 item · ")
            + Texts::byteCount(state().selectionForGood().bytes)
            + ". This cannot be undone. The other 3 items move to the Trash"));
        m_qml->savePng("smartscan-delete-for-good-question");
        confirmClean("Delete 1 item for good?");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        QVERIFY2(text("freedLine").endsWith(QString::fromUtf8(" · 3 items moved to Trash · 1 deleted for good")),
                 qPrintable(text("freedLine")));
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(state().lastClean()->restorable.size(), 3);
        m_qml->savePng("smartscan-deleted-for-good");
    }

    // Restore into a place that is taken again: the banner says which items
    // stayed in the Trash, and the rescan does not offer them for deletion.
    void putBackIntoATakenPlace()
    {
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        click("clean");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        // A program writes a new log where the old folder was.
        fx().writeFile("Library/Logs/new.log", 10'000);
        click("restore");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QVERIFY(shown("banner"));
        QCOMPARE(text("freedLine"), QString("1 item could not be put back: its place is taken."));
        QCOMPARE(m_qml->find("banner")->findChild<CleanedBannerModel*>()->freedLineHelp(), QString("~/Library/Logs"));
        QVERIFY(!shown("restore") && !shown("emptyTrash") && shown("dismiss"));
        QVERIFY(QFileInfo::exists(fx().path("Library/Caches/com.example.editor/blob.bin")));
        QVERIFY(QFileInfo::exists(fx().path("Library/Logs/new.log")));
        QVERIFY(!QFileInfo::exists(fx().path("Library/Logs/app.log")));

        // The old logs wait in the Trash, shown with why and not selected.
        const CleanCategory* trash = category(CategoryType::trashBin);
        QVERIFY(trash);
        QCOMPARE(trash->items.size(), 1);
        const JunkItem logs = trash->items.first();
        QVERIFY(!state().selectedItems().contains(logs.id));
        QCOMPARE(state().itemReason(logs.id), QString("Could not be put back: its place is taken."));
        state().toggleExpanded(CategoryType::trashBin);
        QTRY_VERIFY(itemRow(logs.path));
        m_qml->grab();
        QTest::mouseMove(m_qml->window(), centreOf(m_qml->find("freedLine")));
        QTRY_VERIFY(m_qml->root()->findChild<QObject*>("freedLineTip")->property("visible").toBool());
        m_qml->savePng("smartscan-put-back-conflict");

        click("dismiss");
        QVERIFY(!shown("banner"));
    }

    // Emptying the Trash takes the Trash's findings out of the review.
    void emptyTrashLeavesTheReview()
    {
        trashFile("old.iso", 300'000);
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        QVERIFY(category(CategoryType::trashBin));
        state().toggleCategoryAt(rowOf(CategoryType::trashBin), false);
        click("clean");
        QTRY_VERIFY_WITH_TIMEOUT(shown("banner"), 20000);
        QVERIFY(category(CategoryType::trashBin));
        // Offered once the Trash monitor has counted what the clean moved there.
        QTRY_VERIFY_WITH_TIMEOUT(m_qml->find("emptyTrash")->isEnabled(), 30000);
        click("emptyTrash");
        QTRY_VERIFY(m_qml->root()->findChild<QObject*>("bannerEmptyTrashDialog")->property("opened").toBool());
        click("confirmForGood");
        QTRY_VERIFY_WITH_TIMEOUT(!shown("banner"), 20000);
        QTRY_VERIFY(!category(CategoryType::trashBin));
        QVERIFY(category(CategoryType::xcodeArchives));
        QCOMPARE(QDir(fx().trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // The Trash's category lists what the Trash holds, as the sidebar does:
    // what a clean moved there joins it unselected, and so does an item
    // trashed elsewhere; one taken out of the Trash elsewhere leaves it.
    void trashCategoryFollowsTheTrash()
    {
        trashFile("old.iso", 300'000);
        click("scan");
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::Done, 20000);
        state().toggleCategoryAt(rowOf(CategoryType::trashBin), false);
        click("clean");
        QTRY_VERIFY_WITH_TIMEOUT(shown("banner"), 20000);
        const qsizetype moved = state().lastClean()->movedToTrash();
        QVERIFY(moved > 0);
        const auto trashCount = [&] {
            const CleanCategory* trash = category(CategoryType::trashBin);
            return trash ? trash->items.size() : 0;
        };
        QTRY_COMPARE(trashCount(), 1 + moved);
        for (const JunkItem& item : category(CategoryType::trashBin)->items)
            QVERIFY2(!state().selectedItems().contains(item.id), qPrintable(item.path));
        QCOMPARE(state().selectedCount(), 0);
        m_qml->savePng("smartscan-trash-follows");

        const QString added = trashFile("new.bin", 100'000);
        TrashMonitor::shared().refresh(true);
        QTRY_COMPARE(trashCount(), 2 + moved);
        QVERIFY(QFile::remove(added));
        TrashMonitor::shared().refresh(true);
        QTRY_COMPARE(trashCount(), 1 + moved);
        QCOMPARE(state().selectedCount(), 0);
    }

    // Scan and Rescan wait while a clean runs; Stop leaves a stopped scan's
    // results labelled as such.
    void scanWaitsForTheCleanAndStopSaysSo()
    {
        m_hooks->held = CategoryType::systemLogs;
        click("scan");
        QTRY_VERIFY_WITH_TIMEOUT(m_hooks->gate->isWaiting(), 20000);
        QTRY_COMPARE(state().results()->count(), 2);
        click("stopScan");
        QCOMPARE(text("statusLine"), QString::fromUtf8("Scan stopped · 2 categories · 3 items"));
        QCOMPARE(m_rig->coordinator.total("smartScan")->bytes, state().totalSpaceFreeable());
        m_qml->savePng("smartscan-scan-stopped");
        m_hooks->gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(m_hooks->scansReturned.load(), 1, 20000);
        QCOMPARE(text("statusLine"), QString::fromUtf8("Scan stopped · 2 categories · 3 items"));

        m_hooks->holdClean = true;
        click("clean");
        QTRY_VERIFY(m_hooks->cleanGate->isWaiting());
        QVERIFY(shown("scan") && !m_qml->find("scan")->isEnabled());
        m_qml->grab();
        QTest::mouseClick(m_qml->window(), Qt::LeftButton, {}, centreOf(m_qml->find("scan")));
        QCOMPARE(state().scanState().kind, AppState::Cleaning);
        QCOMPARE(m_hooks->scans.load(), 1);
        m_qml->savePng("smartscan-scan-waits");
        m_hooks->cleanGate->open();
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QVERIFY(m_qml->find("scan")->isEnabled());
    }
};

MORVANE_TEST_MAIN(SmartScanFlowTest)
#include "tst_smartscanflow.moc"
