#include "TestMain.h"

#include "QmlHarness.h"
#include "HeldEngine.h"
#include "StateRig.h"

#include "core/ScannerEngine.h"
#include "platform/Defaults.h"
#include "tools/smartscan/CleanedBannerModel.h"

namespace {

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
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
    void init()
    {
        m_hooks = std::make_shared<EngineHooks>();
        m_rig = std::make_unique<StateRig>([h = m_hooks] { return std::make_unique<HeldEngine>(h); });
        // Two caches and a log (Safe), a build archive (Review).
        fx().writeFile("Library/Caches/com.example.editor/blob.bin", 2'000'000);
        fx().writeFile("Library/Caches/com.example.player/data.bin", 1'500'000);
        fx().writeFile("Library/Logs/app.log", 50'000);
        fx().writeFile("Library/Developer/Xcode/Archives/2024-01-01/App.xcarchive/Info.plist", 300'000);
        m_qml = std::make_unique<QmlHarness>();
        QVERIFY(m_qml->loadSource("import Morvane\nSmartScanPane {}\n",
                                  {{"appState", QVariant::fromValue(m_rig->state.get())}}, {900, 640}));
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
