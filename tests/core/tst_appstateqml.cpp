/*
 * Checks that a QML scene bound to the AppState, ToolActivity, ScanCoordinator and ScanHistory
 * singletons follows a scripted smart scan, selection changes and a clean. A StateRig supplies the
 * state and fake services. Its state is installed as the shared instance before the QML loads and
 * is cleared again by a scope guard. The test drives the shared objects from C++ and reads the
 * values back through the root item's properties.
 */
#include "TestMain.h"

#include "QmlHarness.h"
#include "StateRig.h"


// The smart scan's state and services as the interface sees them.
class AppStateQmlTest : public QObject {
    Q_OBJECT
private slots:
    void bindingsFollowTheState()
    {
        StateRig rig;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {10, 20}), fakeCategory(CategoryType::dockerData, {5})};
        rig.script->scans = {plan};
        AppState::setShared(rig.state.get());
        // Declared after rig, so this guard runs first on exit and the shared pointer never
        // outlives the rig's state.
        auto restore = qScopeGuard([] { AppState::setShared(nullptr); });

        QmlHarness qml;
        // Each root property mirrors one value of the shared services. Each row's Repeater passes
        // its own category type to CategoryItemsModel only while the row is expanded, and -1
        // otherwise.
        QQuickItem* root = qml.loadSource(R"qml(
import QtQuick
import Morvane
Item {
    property bool scanning: AppState.scanStateKind === AppState.Scanning
    property bool done: AppState.scanStateKind === AppState.Done
    property real total: AppState.totalSpaceFreeable
    property int categories: AppState.results.count
    property int selected: AppState.selectedCount
    property bool allSafe: AppState.selectionIsAllSafe
    property string activity: ToolActivity.states["smartScan"] ? ToolActivity.states["smartScan"].kind : "idle"
    property int busy: ScanCoordinator.busy ? 1 : 0
    property int recorded: ScanHistory.scanList.length
    ListView {
        objectName: "categories"
        width: 400; height: 400
        model: AppState.results
        delegate: Column {
            id: row
            required property string name
            required property int type
            required property int selectionState
            required property bool expanded
            objectName: "row " + name
            width: 400
            Text { text: row.name; textFormat: Text.PlainText }
            Repeater {
                objectName: "items " + row.name
                model: CategoryItemsModel { results: AppState.results; categoryType: row.expanded ? row.type : -1 }
                delegate: Text {
                    required property string name
                    required property bool selected
                    text: name + (selected ? " (selected)" : "")
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
)qml");
        QVERIFY(root);
        QCOMPARE(root->property("categories").toInt(), 0);
        // The state reads Scanning as soon as startSmartScan returns, but the scan ends later on
        // the event loop, hence the QTRY for done.
        AppState::shared().startSmartScan();
        QVERIFY(root->property("scanning").toBool());
        QTRY_VERIFY(root->property("done").toBool());
        QCOMPARE(root->property("categories").toInt(), 2);
        // App Caches gives 10 + 20 and Docker gives 5, for 35 in all. Only the two App Caches
        // items are selected by default, which keeps the selection all safe.
        QCOMPARE(root->property("total").toLongLong(), 35);
        QCOMPARE(root->property("selected").toInt(), 2);
        QVERIFY(root->property("allSafe").toBool());
        // The interface's services are the shared ones.
        QCOMPARE(root->property("activity").toString(), "idle");
        ToolActivity::shared().markRunning("smartScan");
        QCOMPARE(root->property("activity").toString(), "running");
        ToolActivity::shared().markIdle("smartScan");
        const int recorded = root->property("recorded").toInt();
        ScanHistory::shared().recordScan(AppState::shared().scanResults());
        QCOMPARE(root->property("recorded").toInt(), recorded + 1);
        QCOMPARE(root->property("busy").toInt(), 0);

        // Expanding a category lists its items.
        QMetaObject::invokeMethod(&AppState::shared(), "toggleExpanded", Q_ARG(int, int(CategoryType::appCaches)));
        QTRY_VERIFY(qml.find("row App Caches"));
        QPointer<QQuickItem> items = qml.find("items App Caches");
        QVERIFY(items);
        QTRY_COMPARE(items->property("count").toInt(), 2);
        // Selecting the Docker category adds its one item, so 2 + 1 = 3, and the selection is no
        // longer all safe.
        AppState::shared().toggleCategoryAt(AppState::shared().results()->rowOf(int(CategoryType::dockerData)), true);
        QVERIFY(!root->property("allSafe").toBool());
        QCOMPARE(root->property("selected").toInt(), 3);

        // With confirmation off, requestClean goes ahead without waiting for a confirmation, and
        // the CleanDone wait below depends on that.
        rig.fx.defaults().setBool(Defaults::confirmDelete, false);
        // The state itself works with the rig's services.
        QSignalSpy posted(&rig.events, &DiskEvents::diskChanged);
        AppState::shared().requestClean();
        QTRY_COMPARE(AppState::shared().scanState().kind, AppState::CleanDone);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(root->property("categories").toInt(), 0);
        // items is a QPointer, so it reads null if the Repeater was destroyed along with its row.
        QVERIFY(!items || items->property("count").toInt() == 0); // the row itself may be gone already
    }
};

MORVANE_TEST_MAIN(AppStateQmlTest)
#include "tst_appstateqml.moc"
