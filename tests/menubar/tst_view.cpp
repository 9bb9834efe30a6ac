/*
 * Tests the menu-bar view QML and the view-model rules it displays. The pure rules are checked as
 * data tables against MenuBarViewModel's static functions: how many category rows show, the "more"
 * line, and the Trash row's icon, label and enabled state. The live tests load MenuBarView.qml
 * through ViewRig, bound to a StateRig state and its own TrashMonitor. They drive scans through
 * the rig's fake scan script and find items by objectName, and several save pictures of the
 * rendered view. The last test binds a QML snippet to the controller registered as the shared
 * singleton.
 */
#include "TestMain.h"

#include "FakeStatusItem.h"
#include "QmlHarness.h"
#include "StateRig.h"

#include "core/TrashMonitor.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuBarPopover.h"
#include "menubar/MenuBarViewModel.h"
#include "platform/Texts.h"
#include "ui/components/Symbols.h"
#include "ui/shell/WindowOpener.h"

#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSemaphore>

#include <memory>

using namespace std::chrono_literals;

// Lets Places::Table be a QTest data column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Places::Table)

namespace {

// Loaded from the resources, like the popover's real content.
const QUrl viewUrl(QStringLiteral("qrc:/Morvane/menubar/MenuBarView.qml"));

// Every item below `item` (visual children first, so repeated delegates)
// whose objectName is `name`, in visual order.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    // The item is checked before its children are searched, so a matching parent precedes any
    // matching descendant in the list.
    if (item->objectName() == name)
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

QList<QQuickItem*> findAll(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

QQuickItem* findOne(QQuickItem* root, const QString& name)
{
    const QList<QQuickItem*> found = findAll(root, name);
    // Null on no match and also on duplicates, so the tests never silently pick one of several;
    // ViewRig::text then yields an empty string.
    return found.size() == 1 ? found.first() : nullptr;
}

// Seen by the user: the item and all its ancestors visible.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

// The categories of a scan: `count` distinct types, largest first.
QList<CleanCategory> categories(int count)
{
    // Types follow Category::allCases in order, with sizes falling by 1 MB each. Worked: count 3
    // gives 3 MB, 2 MB and 1 MB, 6 MB in all. count must not exceed the number of cases.
    QList<CleanCategory> list;
    for (int i = 0; i < count; ++i)
        list << fakeCategory(Category::allCases().at(size_t(i)), {qint64(1'000'000) * (count - i)});
    return list;
}

void scan(StateRig& rig, const QList<CleanCategory>& list)
{
    FakeScanPlan plan;
    plan.categories = list;
    rig.script->scans = {plan};
    // Runs the one scripted scan and waits until the state reports Done.
    rig.state->startSmartScan();
    QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
}

// A view over a rig's state and its own Trash monitor.
struct ViewRig {
    // Field order matters: the state and the monitor are built before the harness and destroyed
    // after the view that binds to them.
    StateRig state;
    TrashMonitor trash{nullptr};
    QmlHarness qml;
    QQuickItem* view = nullptr;

    bool load()
    {
        // The view receives the rig's state and monitor as its appState and trash properties, in a
        // 260 by 420 window; load returns whether the item was created.
        view = qml.loadUrl(viewUrl, {{"appState", QVariant::fromValue(state.state.get())},
                                     {"trash", QVariant::fromValue(&trash)}},
                           QSize(260, 420));
        return view;
    }
    QQuickItem* item(const QString& name) const { return findOne(view, name); }
    // Looks the item up twice; a missing or duplicated name gives an empty string rather than a
    // failure.
    QString text(const QString& name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        QVERIFY(target);
        // The centre is mapped to scene coordinates because the click is sent to the harness
        // window, not to the item.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

// The popover's content: the digest of the last scan, the action rows and
// the Trash row, live over the state and the Trash monitor.
class ViewTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and resets the opener that actionRowsRunTheirActions installs, whose
    // lambda captures a list local to that test.
    void cleanup() { WindowOpener::set({}); }

    void moreCategoriesRule_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::addRow("none") << 0 << 0 << QString();
        QTest::addRow("one") << 1 << 1 << QString();
        QTest::addRow("four") << 4 << 4 << QString();
        // At most four rows show; the rest go to the "more" line. Worked: 7 categories give 4 rows
        // and "+ 3 more". The singular form is used for exactly one extra.
        QTest::addRow("five") << 5 << 4 << QStringLiteral("+ 1 more category");
        QTest::addRow("seven") << 7 << 4 << QStringLiteral("+ 3 more categories");
        QTest::addRow("eleven") << 11 << 4 << QStringLiteral("+ 7 more categories");
    }

    void moreCategoriesRule()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, more);
        QCOMPARE(MenuBarViewModel::shownCategoryCount(count), rows);
        QCOMPARE(MenuBarViewModel::moreCategoriesText(count), more);
    }

    void trashRowRule_data()
    {
        QTest::addColumn<bool>("emptying");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // The label depends on all four inputs, with emptying taking precedence over everything.
        // trash.fill appears only for a readable Trash with items. The row is enabled only when
        // the Trash is not emptying, is readable and has items; zero bytes with items is still
        // enabled.
        QTest::addRow("empty and readable") << false << true << 0 << qint64(0) << "trash" << "Trash is empty" << false;
        QTest::addRow("items") << false << true << 3 << qint64(2'500'000) << "trash.fill" << "Empty Trash · 2.5 MB"
                               << true;
        QTest::addRow("items, zero bytes") << false << true << 1 << qint64(0) << "trash.fill"
                                           << "Empty Trash · Zero KB" << true;
        QTest::addRow("unreadable, whatever the count")
            << false << false << 5 << qint64(9'000) << "trash" << "Trash · cannot be read" << false;
        QTest::addRow("unreadable and empty") << false << false << 0 << qint64(0) << "trash"
                                              << "Trash · cannot be read" << false;
        QTest::addRow("emptying") << true << true << 3 << qint64(2'500'000) << "trash.fill" << "Emptying Trash…"
                                  << false;
        QTest::addRow("emptying a Trash that became unreadable")
            << true << false << 0 << qint64(0) << "trash" << "Emptying Trash…" << false;
        QTest::addRow("emptying, nothing left") << true << true << 0 << qint64(0) << "trash" << "Emptying Trash…"
                                                << false;
    }

    void trashRowRule()
    {
        QFETCH(bool, emptying);
        QFETCH(bool, readable);
        QFETCH(int, items);
        QFETCH(qint64, bytes);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QCOMPARE(MenuBarViewModel::trashIcon(readable, items), icon);
        QCOMPARE(MenuBarViewModel::trashLabel(emptying, readable, items, bytes), label);
        QCOMPARE(MenuBarViewModel::trashEnabled(emptying, readable, items), enabled);
        // Every icon the rules can return must exist in the symbol set.
        QVERIFY(Symbols::contains(icon));
    }

    // An unreadable Trash in each system's words: macOS names the permission.
    void unreadableTrashWords_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QString>("label");
        QTest::addRow("Linux") << Places::Table::Linux << "Trash · cannot be read";
        QTest::addRow("macOS") << Places::Table::macOS << "Trash · needs Full Disk Access";
    }
    void unreadableTrashWords()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, label);
        // The Places selection is global; the scope guard restores it even when the comparison
        // fails and returns early.
        const Places::Table saved = Places::selected();
        Places::select(table);
        auto restore = qScopeGuard([saved] { Places::select(saved); });
        QCOMPARE(MenuBarViewModel::trashLabel(false, false, 3, 1000), label);
    }

    void digestShowsTheLargestCategories_data()
    {
        QTest::addColumn<int>("count");
        QTest::addRow("four: no further line") << 4;
        QTest::addRow("five") << 5;
        QTest::addRow("seven") << 7;
    }

    void digestShowsTheLargestCategories()
    {
        QFETCH(int, count);
        ViewRig rig;
        const QList<CleanCategory> list = categories(count);
        scan(rig.state, list);
        QVERIFY(rig.load());

        const QList<QQuickItem*> names = findAll(rig.view, QStringLiteral("categoryName"));
        const QList<QQuickItem*> sizes = findAll(rig.view, QStringLiteral("categorySize"));
        // Four rows for every count in the table, since each is at least four.
        QCOMPARE(names.size(), 4);
        QCOMPARE(sizes.size(), 4);
        qint64 total = 0;
        // The total is summed from the list the test made, independent of the view.
        for (const CleanCategory& c : list)
            total += c.totalSize();
        for (int i = 0; i < 4; ++i) {
            // The state orders its results largest first, as they were made.
            const CleanCategory& c = rig.state.state->scanResults().at(i);
            QCOMPARE(names.at(i)->property("text").toString(), Category::title(c.type));
            QCOMPARE(sizes.at(i)->property("text").toString(), c.formattedSize());
            QCOMPARE(sizes.at(i)->property("color").value<QColor>(), Category::color(c.type));
        }
        // The more line is visible only above four categories.
        QCOMPARE(shown(rig.item("moreCategories")), count > 4);
        if (count > 4)
            QCOMPARE(rig.text("moreCategories"), count == 5 ? QStringLiteral("+ 1 more category")
                                                            : QStringLiteral("+ %1 more categories").arg(count - 4));
        QVERIFY(shown(rig.item("topCategories")));
        QVERIFY(shown(rig.item("totalFound")));
        QCOMPARE(rig.text("totalFoundValue"), Texts::byteCount(total));
        // One picture per row, named by the category count.
        rig.qml.savePng(QStringLiteral("menubar-popover-%1-categories").arg(count));
    }

    // Before a scan (and whenever the results are empty) only the header, a
    // divider and the action rows; the digest comes with the first category
    // and goes with a new scan.
    void digestFollowsTheStateLive()
    {
        ViewRig rig;
        QVERIFY(rig.load());
        QVERIFY(!shown(rig.item("topCategories")));
        QVERIFY(!shown(rig.item("totalFound")));
        // Height with no results, taken before any scan. The window is cut to it so the picture
        // shows only the content.
        const qreal bare = rig.view->implicitHeight();
        rig.qml.window()->resize(260, int(bare));
        rig.qml.savePng(QStringLiteral("menubar-popover-no-results"));

        // A scan held after its first category.
        FakeScanPlan plan;
        plan.categories = categories(3);
        // The gate holds the scan after its first category, so the view can be inspected with one
        // result.
        plan.holdBefore = 1;
        rig.state.script->scans = {plan};
        rig.state.state->startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        QTRY_VERIFY(shown(rig.item("topCategories")));
        QCOMPARE(findAll(rig.view, QStringLiteral("categoryName")).size(), 1);
        // Worked: only the first of categories(3) has arrived, the 3 MB one.
        QCOMPARE(rig.text("totalFoundValue"), QStringLiteral("3 MB"));
        QTRY_VERIFY(rig.view->implicitHeight() > bare);
        plan.gate->open();
        QTRY_COMPARE(rig.state.state->scanState().kind, AppState::Done);
        QCOMPARE(findAll(rig.view, QStringLiteral("categoryName")).size(), 3);
        // Worked: 3 + 2 + 1 gives 6 MB once all three categories are in.
        QCOMPARE(rig.text("totalFoundValue"), QStringLiteral("6 MB"));

        // A new scan empties the results.
        FakeScanPlan held;
        held.categories = categories(2);
        // Held before any category, so the results stay empty while the view is checked back at
        // its bare height.
        held.holdBefore = 0;
        rig.state.script->scans = {held};
        rig.state.state->startSmartScan();
        QTRY_VERIFY(!shown(rig.item("topCategories")));
        QVERIFY(!shown(rig.item("totalFound")));
        QTRY_COMPARE(rig.view->implicitHeight(), bare);
        // Released so the scan ends before the rig is destroyed.
        held.gate->open();
        QTRY_COMPARE(rig.state.state->scanState().kind, AppState::Done);
    }

    // After a clean the cleaned categories leave the digest; the remaining
    // ones stay.
    void digestAfterAClean()
    {
        ViewRig rig;
        QList<CleanCategory> list = categories(5);
        scan(rig.state, list);
        AppState& s = *rig.state.state;
        // With confirmation off, requestClean goes straight to cleaning.
        rig.state.fx.defaults().setBool(Defaults::confirmDelete, false);
        s.requestClean();
        QTRY_COMPARE(s.scanState().kind, AppState::CleanDone);
        // Loaded after the clean, so the view starts from the CleanDone state.
        QVERIFY(rig.load());
        const qreal height = rig.view->implicitHeight();
        rig.qml.window()->resize(260, int(height));
        QCOMPARE(rig.text("totalFoundValue"), Texts::byteCount(s.totalSpaceFreeable()));
        // The row count follows the same four-row rule over whatever results remain after the
        // clean.
        QCOMPARE(findAll(rig.view, QStringLiteral("categoryName")).size(),
                 MenuBarViewModel::shownCategoryCount(int(s.scanResults().size())));
        rig.qml.savePng(QStringLiteral("menubar-popover-after-clean"));
    }

    void actionRowsRunTheirActions()
    {
        ViewRig rig;
        QStringList opened;
        // Records each window id the view asks to open, instead of opening windows.
        WindowOpener::set([&](const QString& id) { opened << id; });
        FakeScanPlan held;
        held.categories = categories(1);
        // Holding before the first category keeps the scan running, so Scanning can be observed
        // and Scan Now pressed mid-scan.
        held.holdBefore = 0;
        rig.state.script->scans = {held};
        QVERIFY(rig.load());

        QCOMPARE(rig.text("scanNow"), QStringLiteral("Scan Now"));
        QCOMPARE(QQmlProperty::read(rig.item("scanNow"), QStringLiteral("icon.name")).toString(),
                 QStringLiteral("magnifyingglass"));
        rig.click(QStringLiteral("scanNow"));
        // The press takes effect synchronously within the click.
        QCOMPARE(rig.state.state->scanState().kind, AppState::Scanning);
        QCOMPARE(opened, QStringList{QStringLiteral("main")});
        // While a scan runs, Scan Now starts it again.
        QTRY_VERIFY(held.gate->isWaiting());
        rig.click(QStringLiteral("scanNow"));
        // The second press reaches the fake script as a second scan call.
        QTRY_COMPARE(rig.state.script->scanCalls.load(), 2);
        held.gate->open();

        rig.click(QStringLiteral("openMain"));
        rig.click(QStringLiteral("preferences"));
        // Worked: two "main" from the two Scan Now presses, one from Open, then "settings".
        QCOMPARE(opened, (QStringList{"main", "main", "main", "settings"}));
        QCOMPARE(rig.text("openMain"), QStringLiteral("Open Morvane"));
        // The settings command as the main window names it on Linux.
        QCOMPARE(rig.text("preferences"), Places::selected() == Places::Table::macOS ? QStringLiteral("Preferences")
                                                                                   : QStringLiteral("Settings\u2026"));
        QCOMPARE(rig.text("quit"), QStringLiteral("Quit"));
        QCOMPARE(rig.text("productName"), QStringLiteral("Morvane"));
        QCOMPARE(rig.text("totalFoundTitle"), QStringLiteral("Total found"));
        // Waits for the scan to finish before the rig goes away.
        QTRY_COMPARE(rig.state.state->scanState().kind, AppState::Done);
    }

    // The Trash row over a real fixture Trash: empty, with items, emptying,
    // emptied; and unreadable.
    void trashRowFollowsTheMonitor()
    {
        ViewRig rig;
        QVERIFY(rig.load());
        QQuickItem* row = rig.item("trayTrashRow");
        QVERIFY(row);
        // The label is read only once any measuring is over.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash.isMeasuring(), 30000);
        QCOMPARE(row->property("label").toString(), QStringLiteral("Trash is empty"));
        QCOMPARE(row->property("enabled").toBool(), false);

        rig.state.fx.writeFile(QStringLiteral(".local/share/Trash/files/old.bin"), 200'000);
        rig.trash.refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash.isReading() && !rig.trash.isMeasuring(), 30000);
        QCOMPARE(row->property("label").toString(), QStringLiteral("Empty Trash · ") + Texts::byteCount(rig.trash.bytes()));
        // At least the size of the file written.
        QVERIFY(rig.trash.bytes() >= 200'000);
        QCOMPARE(row->property("enabled").toBool(), true);
        QCOMPARE(QQmlProperty::read(row, QStringLiteral("icon.name")).toString(), QStringLiteral("trash.fill"));
        rig.qml.savePng(QStringLiteral("menubar-popover-trash-full"));

        // An emptying held until the test lets it go.
        auto gate = std::make_shared<QSemaphore>();
        // The job blocks on the semaphore before running the real emptying, so the Emptying state
        // lasts until the test releases it.
        rig.trash.setEmptyJob([gate](const ScannerEngine::ProgressSink&, const CancelToken&) {
            gate->acquire();
            return ScannerEngine().emptyTrash({}, {});
        });
        // The row asks first, in the popover; the Trash is untouched until
        // the answer.
        rig.click(QStringLiteral("trayTrashRow"));
        QObject* question = rig.qml.root()->findChild<QObject*>(QStringLiteral("popoverEmptyTrashDialog"));
        QVERIFY(question);
        QTRY_VERIFY(question->property("opened").toBool());
        // The click only opens the question; the file stays until the confirmation.
        QVERIFY(!rig.trash.isEmptying());
        QVERIFY(QFileInfo::exists(rig.state.fx.trashFiles() + QStringLiteral("/old.bin")));
        rig.qml.savePng(QStringLiteral("menubar-popover-question"));
        QQuickItem* confirm = rig.qml.root()->findChild<QQuickItem*>(QStringLiteral("confirmForGood"));
        // Clicking the confirm button answers the question and starts the held emptying.
        QTest::mouseClick(rig.qml.window(), Qt::LeftButton, {},
                          confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
        QTRY_VERIFY(rig.trash.isEmptying());
        QCOMPARE(row->property("label").toString(), QStringLiteral("Emptying Trash…"));
        QCOMPARE(row->property("enabled").toBool(), false);
        gate->release();
        QTRY_COMPARE(row->property("label").toString(), QStringLiteral("Trash is empty"));
        // Disabled again, now because the Trash has no items.
        QCOMPARE(row->property("enabled").toBool(), false);
        QVERIFY(!QFileInfo::exists(rig.state.fx.trashFiles() + QStringLiteral("/old.bin")));

        // A Trash whose folder cannot be listed.
        QVERIFY(QDir().rmdir(rig.state.fx.trashFiles()));
        rig.state.fx.writeText(QStringLiteral(".local/share/Trash/files"), "not a folder");
        rig.trash.refresh(true);
        QTRY_VERIFY(!rig.trash.isReadable());
        QCOMPARE(row->property("label").toString(), QStringLiteral("Trash · cannot be read"));
        QCOMPARE(row->property("enabled").toBool(), false);
        // Unreadable falls back to the plain trash icon.
        QCOMPARE(QQmlProperty::read(row, QStringLiteral("icon.name")).toString(), QStringLiteral("trash"));
    }

    // A row lights up under the pointer; a disabled one does not.
    void rowsLightUpUnderThePointer()
    {
        ViewRig rig;
        QVERIFY(rig.load());
        QQuickItem* row = rig.item("openMain");
        // A point 4 px inside the row's left edge, halfway down.
        const QPointF inside = row->mapToScene(QPointF(4, row->height() / 2));
        const QImage before = rig.qml.grab();
        QTest::mouseMove(rig.qml.window(), inside.toPoint());
        QTRY_VERIFY(row->property("hovered").toBool());
        const QImage after = rig.qml.grab();
        // Hovering changes the pixel under the pointer.
        QVERIFY(before.pixelColor(inside.toPoint()) != after.pixelColor(inside.toPoint()));

        // Leaving the row puts it back; the disabled Trash row stays unlit.
        QQuickItem* trashRow = rig.item("trayTrashRow");
        QVERIFY(!trashRow->isEnabled());
        const QPoint onTrash = trashRow->mapToScene(QPointF(4, trashRow->height() / 2)).toPoint();
        QTest::mouseMove(rig.qml.window(), onTrash);
        // Moving onto the Trash row takes the hover off Open.
        QTRY_VERIFY(!row->property("hovered").toBool());
        const QImage onDisabled = rig.qml.grab();
        // Both pixels match the unhovered picture: Open is back to normal and the disabled Trash
        // row did not light up.
        QCOMPARE(onDisabled.pixelColor(inside.toPoint()), before.pixelColor(inside.toPoint()));
        QCOMPARE(onDisabled.pixelColor(onTrash), before.pixelColor(onTrash));
    }

    // The settings check box reaches the controller through the QML singleton.
    void settingsBindToTheSharedController()
    {
        StateRig rig;
        // The fake tray is installed before attach, so the controller gets a status item without a
        // real tray.
        FakeTray tray;
        MenuBarController controller(rig.fx.defaults(), nullptr);
        tray.install(controller);
        controller.attach(rig.state.get());
        // Registers this controller as the one the QML MenuBarController singleton reads and
        // writes.
        MenuBarController::setShared(&controller);
        {
            QmlHarness qml;
            QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    property bool shownInTray: MenuBarController.isEnabled
    function uncheck() { MenuBarController.isEnabled = false }
}
)");
            QVERIFY(root);
            QCOMPARE(root->property("shownInTray").toBool(), true);
            // The QML function writes false through the singleton. This turns the controller off,
            // removes the item and stores showMenuBar as false.
            QMetaObject::invokeMethod(root, "uncheck");
            QVERIFY(!controller.isEnabled());
            QVERIFY(!controller.hasStatusItem());
            QCOMPARE(rig.fx.defaults().boolValue(Defaults::showMenuBar), std::optional<bool>(false));
            // The binding re-reads the singleton and follows the change.
            QCOMPARE(root->property("shownInTray").toBool(), false);
        }
        MenuBarController::setShared(nullptr);
    }
};

MORVANE_TEST_MAIN(ViewTest)
#include "tst_view.moc"
