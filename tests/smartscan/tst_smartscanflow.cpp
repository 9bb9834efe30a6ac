#include "TestMain.h"

#include "QmlHarness.h"
#include "HeldEngine.h"
#include "StateRig.h"

#include "core/ScannerEngine.h"
#include "platform/Defaults.h"
#include "platform/Places.h"
#include "tools/smartscan/CleanedBannerModel.h"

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
    int rowOf(CategoryType type) { return state().results()->rowOf(int(type)); }

private slots:
    // The pane over a fresh state with the given places table.
    void start(Places::Table table)
    {
        m_qml.reset();
        m_rig.reset();
        m_hooks = std::make_shared<EngineHooks>();
        m_rig = std::make_unique<StateRig>([h = m_hooks] { return std::make_unique<HeldEngine>(h); }, table);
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
        QCOMPARE(text("statusLine"), QString::fromUtf8("1 categories · 1 items"));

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
        QVERIFY(shown("nothingFound") && shown("banner"));
        QVERIFY(text("freedLine").endsWith(QString::fromUtf8(" · 4 items moved to Trash")));
        QCOMPARE(text("title"), "Smart Scan");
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
        QTRY_COMPARE_WITH_TIMEOUT(state().scanState().kind, AppState::CleanDone, 20000);
        QTRY_VERIFY(shown("banner"));
        QVERIFY(text("freedLine").endsWith(QString::fromUtf8(" · 3 items removed")));
        QVERIFY(!shown("restore") && !shown("emptyTrash") && shown("dismiss"));
        QVERIFY(!QFileInfo::exists(fx().path("Library/Logs")));
        QCOMPARE(QDir(fx().trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 0);
    }
};

MORVANE_TEST_MAIN(SmartScanFlowTest)
#include "tst_smartscanflow.moc"
