/*
 * Tests the review table's model and its QML view over an AppState driven by a StateRig. Data
 * tables check the model's static helpers: how many items show before a more-row, the texts it
 * builds, and the largest-first order. The middle tests run a fake scan with scan(), attach a
 * ReviewTableModel with setAppState, and check that its flat rows follow the state's selection,
 * expansion, cleaning and rescans, with QAbstractItemModelTester watching its signals. The last
 * tests load the real ReviewTable through QmlHarness and drive it by mouse and keyboard. They
 * cover refused and failing items, and a 50,000-item category whose view must build only about a
 * screenful of delegates.
 */
#include "TestMain.h"

#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "StateRig.h"

#include "tools/smartscan/ReviewTableModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QQuickWindow>

namespace {

// The smallest QML document that builds a ReviewTable. Each view test loads it and passes the
// state in as the appState property through QmlHarness::loadSource.
const QByteArray kTable = R"qml(
import QtQuick
import Morvane
ReviewTable {}
)qml";

// Runs one fake scan over `categories` and waits for its end.
bool scan(StateRig& rig, const QList<CleanCategory>& categories)
{
    // A single plan is scripted, so the next startSmartScan reports exactly these categories.
    FakeScanPlan plan;
    plan.categories = categories;
    // Assigning the list, rather than appending to it, drops any plan left from an earlier scan.
    rig.script->scans = {plan};
    rig.state->startSmartScan();
    // Returns false if Done is not reached within 5000 ms, so the QVERIFY at each call site fails
    // instead of testing a half-finished scan.
    return QTest::qWaitFor([&] { return rig.state->scanState().kind == AppState::Done; }, 5000);
}

// Gives n consecutive sizes starting at from. For example, sizes(3, 100) gives {100, 101, 102}, in
// ascending order, so the largest item is the last one.
QList<qint64> sizes(int n, qint64 from = 1)
{
    QList<qint64> out;
    for (int i = 0; i < n; ++i)
        out << from + i;
    return out;
}

// A depth-first search over the visual children, collecting every visible item whose objectName
// matches. The results come in tree order, not screen order, so callers sort by y when position
// matters.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        // isVisible is the item's effective visibility, so items under a hidden parent are
        // searched but never collected.
        if (child->objectName() == name && child->isVisible())
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// The model is a flat list with one column, so column 0 addresses every category row, item row and
// more-row.
QVariant roleAt(const QAbstractItemModel& m, int row, int role) { return m.data(m.index(row, 0), role); }

void click(QQuickWindow* window, QQuickItem* item, QPointF local)
{
    // Maps the item-local point to scene coordinates, because QTest clicks in window coordinates.
    // Callers pass the item's centre.
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

} // namespace

// The review table: its rules as tables, its rows over the state, and the
// real table with a very long category.
class ReviewTableTest : public QObject {
    Q_OBJECT
private slots:
    // At most eight items show until showAll is set; hidden is whatever lies beyond eight. For
    // example, 50000 items give 8 shown and 49992 hidden, which is the number the more-row title
    // then carries.
    void visibleItems_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("hidden");
        QTest::addRow("no items") << 0 << false << 0 << 0;
        QTest::addRow("three items all shown") << 3 << false << 3 << 0;
        QTest::addRow("exactly eight, no more-row") << 8 << false << 8 << 0;
        QTest::addRow("nine: eight and one more") << 9 << false << 8 << 1;
        QTest::addRow("nine after show more") << 9 << true << 9 << 0;
        QTest::addRow("fifty thousand") << 50000 << false << 8 << 49992;
        QTest::addRow("fifty thousand after show more") << 50000 << true << 50000 << 0;
    }
    void visibleItems()
    {
        QFETCH(int, count);
        QFETCH(bool, showAll);
        QFETCH(int, visible);
        QFETCH(int, hidden);
        // In every row of the table, visible plus hidden equals count, so the two helpers must
        // agree on the same limit.
        QCOMPARE(ReviewTableModel::visibleItemCount(count, showAll), visible);
        QCOMPARE(ReviewTableModel::hiddenItemCount(count, showAll), hidden);
    }

    void texts()
    {
        // The more-row title embeds the hidden count as a plain number, with no grouping
        // separators.
        QCOMPARE(ReviewTableModel::showMoreTitle(1), QStringLiteral("Show 1 more"));
        QCOMPARE(ReviewTableModel::showMoreTitle(49992), QStringLiteral("Show 49992 more"));
        QCOMPARE(ReviewTableModel::dateText(QDateTime(QDate(2024, 3, 12), QTime(15, 4))), QStringLiteral("Mar 12, 2024"));
        // No date gives an empty string, which leaves the date column blank for undated items.
        QCOMPARE(ReviewTableModel::dateText(std::nullopt), QString());
        QStringList titles;
        for (const QVariant& c : ReviewTableModel::columns())
            titles << c.toMap().value("title").toString() + "/" + c.toMap().value("width").toString();
        QCOMPARE(titles, (QStringList{"/16", "CATEGORY/", "SAFETY/84", "ITEMS/56", "SIZE/80"}));
    }

    // Each order lists indices into the input, largest size first. Ties keep their input order:
    // {3, 7, 3, 7} gives the two 7s at 1 and 3, then the two 3s at 0 and 2.
    void largestFirst_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("order");
        QTest::addRow("already sorted") << QList<qint64>{9, 5, 1} << QList<int>{0, 1, 2};
        QTest::addRow("ascending turns round") << QList<qint64>{1, 5, 9} << QList<int>{2, 1, 0};
        QTest::addRow("equal sizes keep their order") << QList<qint64>{3, 7, 3, 7} << QList<int>{1, 3, 0, 2};
        QTest::addRow("empty") << QList<qint64>{} << QList<int>{};
    }
    void largestFirst()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, order);
        // fakeCategory builds one item per size in the given order, and largestFirst returns
        // indices into that list rather than items.
        const std::vector<int> got = ReviewTableModel::largestFirst(fakeCategory(CategoryType::appCaches, sizes).items);
        QCOMPARE(QList<int>(got.begin(), got.end()), order);
    }

    // The category box's state and what a press on it does.
    void categoryBox_data()
    {
        QTest::addColumn<int>("selectedBefore"); // of the category's 4 items
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("selectedAfter");
        QTest::addRow("none selected: press selects all") << 0 << int(SelectionState::None) << 4;
        QTest::addRow("some selected: press selects all") << 2 << int(SelectionState::Partial) << 4;
        QTest::addRow("all selected: press clears all") << 4 << int(SelectionState::All) << 0;
    }
    // Four items in the first category (sizes 4, 3, 2, 1) and one in a second category that is
    // preselected. The test checks the box's state before a press and the selection after it.
    void categoryBox()
    {
        QFETCH(int, selectedBefore);
        QFETCH(int, state);
        QFETCH(int, selectedAfter);
        StateRig rig;
        // Review items start unselected; the safe category is preselected.
        QVERIFY(scan(rig, {fakeCategory(CategoryType::iosBackups, {4, 3, 2, 1}),
                           fakeCategory(CategoryType::appCaches, {10})}));
        ReviewTableModel rows;
        // The tester is built before setAppState, so the reset or inserts that setAppState causes
        // are checked too.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setAppState(rig.state.get());
        // rowOf gives the category's group index in the results. rowOfGroup turns that index into
        // the model's row. The two numberings differ as soon as any category is expanded.
        const int group = rig.state->results()->rowOf(int(CategoryType::iosBackups));
        const CleanCategory backups = rig.state->scanResults().at(group);
        // The toggles go through the state, not the model, so the row's SelectionStateRole only
        // changes if the model follows state changes.
        for (int i = 0; i < selectedBefore; ++i)
            rig.state->toggleItem(backups.items.at(i));
        const int row = rows.rowOfGroup(group);
        QCOMPARE(roleAt(rows, row, ReviewTableModel::SelectionStateRole).toInt(), state);

        // The press selects every item unless all are already selected, in which case it clears
        // them. A partial state therefore goes to All, not to None.
        rows.toggleCategorySelection(group);
        int selected = 0;
        for (const JunkItem& item : backups.items)
            selected += rig.state->selectedItems().contains(item.id) ? 1 : 0;
        QCOMPARE(selected, selectedAfter);
        QCOMPARE(roleAt(rows, row, ReviewTableModel::SelectionStateRole).toInt(),
                 selectedAfter ? int(SelectionState::All) : int(SelectionState::None));
        // The other category is untouched and nothing was expanded.
        QCOMPARE(rig.state->selectedCount(), selectedAfter + 1);
        QVERIFY(rig.state->expandedCategories().isEmpty());
    }

    // A category with no items must read None, not All, even though none of its zero items is
    // unselected.
    void emptyCategoryShowsNone()
    {
        StateRig rig;
        QVERIFY(scan(rig, {fakeCategory(CategoryType::appCaches, {5}), CleanCategory::make(CategoryType::systemLogs)}));
        ReviewTableModel rows;
        rows.setAppState(rig.state.get());
        const int group = rig.state->results()->rowOf(int(CategoryType::systemLogs));
        QCOMPARE(roleAt(rows, rows.rowOfGroup(group), ReviewTableModel::SelectionStateRole).toInt(),
                 int(SelectionState::None));
    }

    // Expanding lists the largest eight and a more-row; "Show more" lists the
    // rest; collapsing forgets it. Item rows show the state's selection.
    void itemRows()
    {
        // The item sizes come from (i * 7) % 12 + 1. Since 7 and 12 share no factor, i = 0..11
        // gives each size from 1 to 12 exactly once, in shuffled order.
        StateRig rig;
        QList<JunkItem> items;
        const QString home = QDir::homePath();
        for (int i = 0; i < 12; ++i) {
            // Only item-0 is built with std::nullopt; every other item gets a date.
            auto date = i == 0 ? std::nullopt : std::optional(QDateTime(QDate(2024, 3, i), QTime(10, 0)));
            items << JunkItem::make(QStringLiteral("item-%1").arg(i), home + QStringLiteral("/Library/Caches/item-%1").arg(i),
                                    (i * 7) % 12 + 1, date);
        }
        // The largest item, of size 100, lies outside the home directory, so its path must show in
        // full, not with a leading "~".
        items << JunkItem::make(QStringLiteral("outside"), QStringLiteral("/private/var/folders/outside"), 100);
        QVERIFY(scan(rig, {CleanCategory::make(CategoryType::appCaches, items), fakeCategory(CategoryType::systemLogs, {1})}));
        ReviewTableModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setAppState(rig.state.get());
        const int group = rig.state->results()->rowOf(int(CategoryType::appCaches));
        // Both categories start folded, so there is one row per category.
        QCOMPARE(rows.count(), 2);

        rig.state->toggleExpanded(CategoryType::appCaches);
        // Expanding adds the eight largest items and one more-row after the category: 2 + 8 + 1.
        QCOMPARE(rows.count(), 2 + 8 + 1);
        const int first = rows.rowOfGroup(group) + 1;
        QList<qint64> shown;
        for (int d = 0; d < 8; ++d) {
            QCOMPARE(roleAt(rows, first + d, ReviewTableModel::RowKindRole).toInt(), int(ReviewTableModel::ItemRow));
            shown << roleAt(rows, first + d, ReviewTableModel::SizeRole).toLongLong();
        }
        // The largest eight of the 13 items: 100, then 12 down to 6. Sizes 5 to 1 stay hidden,
        // hence the "Show 5 more" title.
        QCOMPARE(shown, (QList<qint64>{100, 12, 11, 10, 9, 8, 7, 6}));
        QCOMPARE(roleAt(rows, first, ReviewTableModel::DisplayPathRole).toString(), QStringLiteral("/private/var/folders/outside"));
        // 17 characters is the length of "~/Library/Caches/", so only the home prefix and the
        // fixed folders are compared.
        QCOMPARE(roleAt(rows, first + 1, ReviewTableModel::DisplayPathRole).toString().left(17),
                 QStringLiteral("~/Library/Caches/"));
        QCOMPARE(roleAt(rows, first + 8, ReviewTableModel::RowKindRole).toInt(), int(ReviewTableModel::MoreRow));
        QCOMPARE(roleAt(rows, first + 8, ReviewTableModel::NameRole).toString(), QStringLiteral("Show 5 more"));
        // Every item of a safe category is preselected.
        QVERIFY(roleAt(rows, first + 1, ReviewTableModel::SelectedRole).toBool());

        // A press on an item's box goes to the state and back into the row.
        rows.toggleItemSelection(group, 1);
        // The model reads the state's selection, so the cleared item shows unselected and its
        // category turns Partial.
        QVERIFY(!roleAt(rows, first + 1, ReviewTableModel::SelectedRole).toBool());
        QCOMPARE(roleAt(rows, rows.rowOfGroup(group), ReviewTableModel::SelectionStateRole).toInt(),
                 int(SelectionState::Partial));
        rig.state->selectDefaults(); // a change made elsewhere shows at once
        QVERIFY(roleAt(rows, first + 1, ReviewTableModel::SelectedRole).toBool());

        // Show more replaces the more-row with the five hidden items: 8 + 5 = 13 item rows and no
        // more-row.
        rows.showAllItems(group);
        QCOMPARE(rows.count(), 2 + 13);
        QCOMPARE(rows.visibleItemRows(group), 13);
        // The item without a date leaves the column empty.
        bool sawUndated = false;
        for (int d = 0; d < 13; ++d) {
            QCOMPARE(roleAt(rows, first + d, ReviewTableModel::RowKindRole).toInt(), int(ReviewTableModel::ItemRow));
            const QString name = roleAt(rows, first + d, ReviewTableModel::NameRole).toString();
            const QString date = roleAt(rows, first + d, ReviewTableModel::DateTextRole).toString();
            // Both item-0 and "outside" are exempt from the check on the date prefix, but only
            // item-0 is required to show an empty date.
            if (name == "item-0" || name == "outside")
                sawUndated = sawUndated || (name == "item-0" && date.isEmpty());
            else
                QVERIFY2(date.startsWith("Mar "), qPrintable(date));
        }
        QVERIFY(sawUndated);

        // Collapsed and expanded again: eight and the more-row once more.
        rig.state->toggleExpanded(CategoryType::appCaches);
        QCOMPARE(rows.count(), 2);
        rig.state->toggleExpanded(CategoryType::appCaches);
        QCOMPARE(rows.count(), 2 + 9);
    }

    // Cleaned items leave the rows; an emptied category leaves the table.
    void followsTheResults()
    {
        StateRig rig;
        // Ten cache items of sizes 100 to 109 and two log items.
        QVERIFY(scan(rig, {fakeCategory(CategoryType::appCaches, sizes(10, 100)),
                           fakeCategory(CategoryType::systemLogs, {5, 6})}));
        ReviewTableModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setAppState(rig.state.get());
        rig.state->toggleExpanded(CategoryType::appCaches);
        rig.state->toggleExpanded(CategoryType::systemLogs);
        // Ten items show as eight and a more-row (9 rows); the two logs need no more-row: 2 + 9 +
        // 2.
        QCOMPARE(rows.count(), 2 + 9 + 2);

        // The items are taken from the state's results in their stored order, so the three removed
        // items are the first three stored, not the first three drawn.
        const CleanCategory caches = rig.state->scanResults().at(rig.state->results()->rowOf(int(CategoryType::appCaches)));
        QSet<QUuid> gone;
        for (int i = 0; i < 3; ++i)
            gone << caches.items.at(i).id;
        rig.state->removeCleanedItems(gone);
        const int group = rig.state->results()->rowOf(int(CategoryType::appCaches));
        // Seven items remain. Seven is at most eight, so the more-row disappears: 2 + 7 + 2 rows.
        QCOMPARE(roleAt(rows, rows.rowOfGroup(group), ReviewTableModel::ItemCountRole).toInt(), 7);
        QCOMPARE(rows.visibleItemRows(group), 7);
        QCOMPARE(rows.count(), 2 + 7 + 2);

        const CleanCategory logs = rig.state->scanResults().at(rig.state->results()->rowOf(int(CategoryType::systemLogs)));
        // Removing both log items empties that category, so it leaves the table entirely: one
        // group, and rows 1 + 7 with the caches category at row 0.
        rig.state->removeCleanedItems({logs.items.at(0).id, logs.items.at(1).id});
        QCOMPARE(rows.groupTotal(), 1);
        QCOMPARE(rows.count(), 1 + 7);
        QCOMPARE(roleAt(rows, 0, ReviewTableModel::NameRole).toString(), Category::title(CategoryType::appCaches));

        // A new scan empties the table and forgets what was expanded.
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::dockerData, {1})};
        rig.script->scans = {plan};
        // The table is emptied at once when the scan starts. The new category then arrives folded,
        // because the expansion from before was forgotten.
        rig.state->startSmartScan();
        QCOMPARE(rows.count(), 0);
        QTRY_COMPARE(rows.count(), 1);
    }

    // The real table: a press on a category's box selects without expanding;
    // a press elsewhere on the row expands; "Show more" lists the rest.
    void pressesInTheTable()
    {
        StateRig rig;
        // The first category has nine items of sizes 1000 to 1008, 9036 in total; the second has
        // 4400 in total. The nine items also force a more-row with one hidden item.
        QVERIFY(scan(rig, {fakeCategory(CategoryType::iosBackups, sizes(9, 1000)),
                           fakeCategory(CategoryType::appCaches, {4000, 100, 300})}));
        QmlHarness qml;
        QQuickItem* table = qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        QQuickItem* list = qml.find("rows");
        // Delegates are built asynchronously, so the count is retried until both category rows
        // exist.
        QTRY_COMPARE(itemsNamed(list, "categoryRow").size(), 2);
        QList<QQuickItem*> categories = itemsNamed(list, "categoryRow");
        // itemsNamed returns items in tree order, so they are sorted by y to get the order on
        // screen.
        std::sort(categories.begin(), categories.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QQuickItem* backups = categories.first(); // the larger category comes first
        QCOMPARE(backups->property("name").toString(), Category::title(CategoryType::iosBackups));

        QQuickItem* box = itemsNamed(backups, "selectionBox").first();
        click(qml.window(), box, {box->width() / 2, box->height() / 2});
        // The box selects all nine items, and the three preselected items of the other category
        // stay selected: 9 + 3.
        QCOMPARE(rig.state->selectedCount(), 9 + 3);
        QVERIFY(rig.state->expandedCategories().isEmpty());
        QCOMPARE(backups->property("selectionState").toInt(), int(SelectionState::All));

        // A press on the row's centre, away from the box, expands the category.
        click(qml.window(), backups, {backups->width() / 2, backups->height() / 2});
        QVERIFY(rig.state->expandedCategories().contains(CategoryType::iosBackups));
        QTRY_COMPARE(itemsNamed(list, "itemRow").size(), 8);
        // Nine items show as eight plus one more-row.
        QCOMPARE(itemsNamed(list, "moreRow").size(), 1);

        // An item's box clears that item only; the category turns partial.
        QList<QQuickItem*> items = itemsNamed(list, "itemRow");
        std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        // The largest size, 1008, belongs to the ninth item built (index 8), so that item is drawn
        // first.
        QCOMPARE(items.first()->property("name").toString(), QStringLiteral("iPhone-Backups-8"));
        QQuickItem* itemBox = itemsNamed(items.first(), "itemBox").first();
        click(qml.window(), itemBox, {itemBox->width() / 2, itemBox->height() / 2});
        // Clearing one item's box leaves 8 + 3 selected.
        QCOMPARE(rig.state->selectedCount(), 8 + 3);
        QTRY_COMPARE(backups->property("selectionState").toInt(), int(SelectionState::Partial));
        QCOMPARE(itemsNamed(items.first(), "itemBox").first()->property("selection").toInt(), int(SelectionState::None));

        QQuickItem* more = itemsNamed(list, "showMore").first();
        QCOMPARE(more->property("title").toString(), QStringLiteral("Show 1 more"));
        // The single hidden item joins the list, giving nine item rows and no more-row.
        click(qml.window(), more, {more->width() / 2, more->height() / 2});
        QTRY_COMPARE(itemsNamed(list, "itemRow").size(), 9);
        // The more-row is gone from the rows (its delegate may wait in the view's pool).
        QCOMPARE(table->property("model").value<ReviewTableModel*>()->count(), 2 + 9);

        // Expanding the other category adds its three items: 9 + 3 = 12 item rows.
        rig.state->toggleExpanded(CategoryType::appCaches);
        QTRY_COMPARE(itemsNamed(list, "itemRow").size(), 12);
        // Saves the drawn window as an image under this name.
        qml.savePng(QStringLiteral("smartscan-review-table"));
    }

    // The table by keyboard: Tab reaches the category rows, the items' boxes
    // and "Show more", each with its ring, in the order drawn; on a category
    // Space ticks it, Right opens it and Left folds it, the focus staying on
    // it, and Down enters its items; on an item's box Space ticks the item.
    // A folded category's controls are no stops.
    void keyboard()
    {
        StateRig rig;
        QVERIFY(scan(rig, {fakeCategory(CategoryType::iosBackups, sizes(9, 1000)),
                           fakeCategory(CategoryType::appCaches, {4000, 100, 300})}));
        QmlHarness qml;
        QVERIFY(qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}}));
        QQuickWindow* window = qml.window();
        // Key clicks only reach a window that is active, so the test waits until it is.
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QTRY_COMPARE(itemsNamed(qml.find("rows"), "categoryRow").size(), 2);
        // Presses Tab up to 40 times and returns the first focused item that matches. The cap
        // makes a broken focus chain end in nullptr and a failed QVERIFY rather than an endless
        // loop.
        const auto tabTo = [&](const std::function<bool(QQuickItem*)>& wanted) {
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(window, Qt::Key_Tab);
                QQuickItem* item = window->activeFocusItem();
                if (item && wanted(item))
                    return item;
            }
            return static_cast<QQuickItem*>(nullptr);
        };
        // The focused item sits inside the category row, and its parent carries the row's name
        // property.
        const auto categoryOf = [](QQuickItem* item) { return item->parentItem(); };
        QQuickItem* backups = tabTo([&](QQuickItem* item) {
            return categoryOf(item)->property("name").toString() == Category::title(CategoryType::iosBackups);
        });
        QVERIFY(backups);
        QVERIFY(KeyboardWalk::drawnRing(backups));
        // The focus is on the category's row (made anew or not), drawn with its ring.
        const auto onBackups = [&] {
            // This looks up the focus anew each time, so the check still holds if the row's
            // delegate was rebuilt.
            QQuickItem* item = window->activeFocusItem();
            return item && categoryOf(item)->property("name").toString() == Category::title(CategoryType::iosBackups)
                   && KeyboardWalk::drawnRing(item) && KeyboardWalk::notDrawn(window, item).isEmpty();
        };
        // Space on the category selects its nine items beside the three preselected ones: 9 + 3.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(rig.state->selectedCount(), 9 + 3);
        // Left folds the category, which was not expanded yet. The state stays unexpanded and the
        // focus must stay on the row.
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(rig.state->expandedCategories().isEmpty());
        QVERIFY(onBackups());
        {
            // Folded: its items' boxes and reveal buttons are no stops.
            const KeyboardWalk walk = KeyboardWalk::run(window);
            QVERIFY2(walk.ok() && !walk.reachedName("itemBox") && !walk.reachedName("reveal"),
                     qPrintable(walk.report()));
            // With both categories folded, the only stops are the two category rows.
            QCOMPARE(walk.reached.size(), 2);
        }
        // The walk moved the focus, so Tab brings it back to the first category's row before
        // Right.
        QVERIFY(tabTo([&](QQuickItem*) { return onBackups(); }));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(rig.state->expandedCategories().contains(CategoryType::iosBackups));
        QTRY_COMPARE(itemsNamed(qml.find("rows"), "itemRow").size(), 8);
        QVERIFY(onBackups());
        // The row may have been made anew when it expanded, so the focused item is taken again for
        // the later comparisons.
        backups = window->activeFocusItem();
        // Down enters its items: the first item's box, with its ring.
        QTest::keyClick(window, Qt::Key_Down);
        QQuickItem* firstBox = window->activeFocusItem();
        QCOMPARE(firstBox->objectName(), QStringLiteral("itemBox"));
        // The box's grandparent is the item row, and its name is that of the largest item.
        QCOMPARE(firstBox->parentItem()->parentItem()->property("name").toString(), QStringLiteral("iPhone-Backups-8"));
        QVERIFY(KeyboardWalk::drawnRing(firstBox));
        // Tab and Shift+Tab follow the rows as drawn: each stop lies below
        // (or right of) the one before, the opened category's items right
        // after it and before the next category.
        {
            QStringList order;
            const auto centre = [](QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}); };
            // Each Tab must land lower by more than one point, or on the same line further right.
            // A jump upward means the focus has wrapped to the top, which ends the pass.
            QPointF last = centre(firstBox);
            for (int i = 0; i < 30; ++i) {
                QTest::keyClick(window, Qt::Key_Tab);
                QQuickItem* item = window->activeFocusItem();
                const QPointF at = centre(item);
                order << KeyboardWalk::describe(item);
                if (at.y() < last.y() - 1)
                    break; // came round to the top
                QVERIFY2(at.y() > last.y() + 1 || at.x() > last.x(), qPrintable(order.join("; ")));
                last = at;
            }
            // One pass meets the single more-row exactly once.
            QCOMPARE(order.filter("showMore").size(), 1);
            // Returns the index of the first description with the given prefix, or -1 if there is
            // none.
            const auto firstOf = [&order](const QString& start) {
                for (qsizetype i = 0; i < order.size(); ++i) {
                    if (order[i].startsWith(start))
                        return i;
                }
                return qsizetype(-1);
            };
            // The opened category's items and "Show more" come before the next category.
            QVERIFY2(firstOf("showMore") >= 0 && firstOf("showMore") < firstOf("category "), qPrintable(order.join("; ")));
            // After wrapping, the focus goes back to the top, to the first category row. Tab from
            // there goes into its first item's box, and Shift+Tab returns to the row.
            QTRY_COMPARE(window->activeFocusItem(), backups);
            QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(window->activeFocusItem(), firstBox);
            QTest::keyClick(window, Qt::Key_Backtab);
            QCOMPARE(window->activeFocusItem(), backups);
        }

        const KeyboardWalk walk = KeyboardWalk::run(window);
        // Expanded now, so the walk must reach the items' boxes and the more-row.
        QVERIFY2(walk.ok() && walk.reachedName("itemBox") && walk.reachedName("showMore"), qPrintable(walk.report()));
        QVERIFY(tabTo([](QQuickItem* item) { return item->objectName() == QLatin1String("itemBox"); }));
        // Space on an item's box clears that item only: 8 + 3.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(rig.state->selectedCount(), 8 + 3);
        qml.savePng(QStringLiteral("smartscan-review-table-keyboard"));

        QVERIFY(tabTo([&](QQuickItem* item) { return item == backups; }));
        // Left on the focused category folds it again.
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(rig.state->expandedCategories().isEmpty());
    }

    // Items that cannot go: a refused one has its box disabled, both carry
    // the warning mark and their reason; a category of refused items only
    // draws its box dimmed.
    void notesInTheRows()
    {
        StateRig rig;
        // Three items of sizes 300, 200 and 100. Index 0 is the largest and is drawn first; index
        // 1 is drawn second.
        const CleanCategory caches = fakeCategory(CategoryType::appCaches, {300, 200, 100});
        const CleanCategory docker = fakeCategory(CategoryType::dockerData, {50});
        const JunkItem refused = caches.items.at(0);
        const JunkItem failing = caches.items.at(1);
        // refusedPaths maps a path to the reason shown for it. The other category's only item is
        // refused too, so that whole category has nothing selectable.
        rig.script->refusedPaths = {{refused.path, "Refused for this test."},
                                    {docker.items.first().path, "Refused as well."}};
        // A failing path is accepted at review time and only fails when the clean runs.
        rig.script->failingPaths = {failing.path};
        QVERIFY(scan(rig, {caches, docker}));
        QmlHarness qml;
        QQuickItem* table = qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        auto* rows = table->property("model").value<ReviewTableModel*>();
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.state->toggleExpanded(CategoryType::appCaches);
        const int group = rig.state->results()->rowOf(int(CategoryType::appCaches));
        const int first = rows->rowOfGroup(group) + 1;
        // The first drawn item is the refused one: not selectable, with its reason and the warning
        // symbol.
        QVERIFY(!roleAt(*rows, first, ReviewTableModel::SelectableRole).toBool());
        QCOMPARE(roleAt(*rows, first, ReviewTableModel::ReasonRole).toString(), "Refused for this test.");
        QCOMPARE(roleAt(*rows, first, ReviewTableModel::SymbolRole).toString(), "exclamationmark.triangle.fill");
        QCOMPARE(roleAt(*rows, first + 1, ReviewTableModel::ReasonRole).toString(), "");
        QCOMPARE(roleAt(*rows, first + 1, ReviewTableModel::SymbolRole).toString(), "folder");
        // The category still reads All even though its first item cannot be selected.
        QCOMPARE(roleAt(*rows, rows->rowOfGroup(group), ReviewTableModel::SelectionStateRole).toInt(),
                 int(SelectionState::All));
        const int dockerRow = rows->rowOfGroup(rig.state->results()->rowOf(int(CategoryType::dockerData)));
        // A category whose every item is refused is not selectable; one with any selectable item
        // is.
        QVERIFY(!roleAt(*rows, dockerRow, ReviewTableModel::SelectableRole).toBool());
        QVERIFY(roleAt(*rows, rows->rowOfGroup(group), ReviewTableModel::SelectableRole).toBool());

        // A clean: the failing item gets its mark in place.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        // The clean runs through the script. The failing item stays in the rows and takes its
        // reason, while the rows report dataChanged.
        rig.state->requestClean();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::CleanDone);
        QVERIFY(changed.count() > 0);
        // The row is looked up again after the clean, and the failing item is still expected at
        // the second item row.
        const int now = rows->rowOfGroup(rig.state->results()->rowOf(int(CategoryType::appCaches))) + 1;
        QCOMPARE(roleAt(*rows, now + 1, ReviewTableModel::NameRole).toString(), failing.name);
        QCOMPARE(roleAt(*rows, now + 1, ReviewTableModel::ReasonRole).toString(), "Could not be moved.");
        // Unlike a refused item, an item that failed to move stays selectable, so it can be tried
        // again.
        QVERIFY(roleAt(*rows, now + 1, ReviewTableModel::SelectableRole).toBool());

        // In the drawn table: the refused item's box takes no press.
        // The list's own item of each row (rows set aside for reuse are not asked).
        QQuickItem* list = qml.find("rows");
        // Asks the ListView for the delegate it built for a model row. The call returns null for
        // rows it has not built, so the next line retries.
        const auto drawnRow = [list](int row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
            return item;
        };
        QTRY_VERIFY(drawnRow(now) && drawnRow(now + 1));
        const QList<QQuickItem*> items = {drawnRow(now), drawnRow(now + 1)};
        QCOMPARE(items.first()->property("path").toString(), refused.path);
        QQuickItem* box = itemsNamed(items.first(), "itemBox").first();
        QVERIFY(!box->isEnabled());
        // The disabled box is drawn dimmed, below full opacity.
        QVERIFY(box->opacity() < 1);
        // The press on the disabled box must leave the refused item out of the selection.
        click(qml.window(), box, {box->width() / 2, box->height() / 2});
        QVERIFY(!rig.state->selectedItems().contains(refused.id));
        QCOMPARE(itemsNamed(items.first(), "itemSymbol").first()->property("name").toString(),
                 "exclamationmark.triangle.fill");
        QQuickItem* other = itemsNamed(items.last(), "itemBox").first();
        QVERIFY(other->isEnabled());
        // After this press the failing item is in the selection, so its box takes presses.
        click(qml.window(), other, {other->width() / 2, other->height() / 2});
        QVERIFY(rig.state->selectedItems().contains(failing.id));
        qml.savePng(QStringLiteral("smartscan-review-notes"));
    }

    // 50,000 items in one category: opened, listed in full and scrolled to
    // its end, the table builds only about a screenful of rows.
    void longCategoryBuildsAScreenful()
    {
        StateRig rig;
        // Sizes 1 to 50000 make that category far larger than the one item of 7, so it is the
        // first group and row.
        QVERIFY(scan(rig, {fakeCategory(CategoryType::appCaches, sizes(50000)),
                           fakeCategory(CategoryType::iosBackups, {7})}));
        QmlHarness qml;
        QQuickItem* table = qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}}, {900, 600});
        QVERIFY(table);
        QQuickItem* list = qml.find("rows");
        auto* rows = table->property("model").value<ReviewTableModel*>();
        QVERIFY(rows);
        // Warning mode reports model problems as warnings instead of failing the test.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Warning);

        rig.state->toggleExpanded(CategoryType::appCaches);
        QTRY_COMPARE(itemsNamed(list, "itemRow").size(), 8);
        // Group 0 is passed directly; here it is the large category.
        rows->showAllItems(0);
        // With all items listed the more-row disappears: 2 category rows + 50000 items.
        QCOMPARE(rows->count(), 2 + 50000);
        QTRY_VERIFY(itemsNamed(list, "itemRow").size() > 8);
        // What the view may build: its height and the cache above and below it,
        // in rows of at least 30 points.
        const int screenful = (600 + 2 * list->property("cacheBuffer").toInt()) / 30 + 4;
        QVERIFY2(itemsNamed(list, "itemRow").size() < screenful, qPrintable(QString::number(itemsNamed(list, "itemRow").size())));

        // positionViewAtEnd is called through the meta-object, since the list is only reachable as
        // a QQuickItem.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // At the end of the list, the second category's row is built, which shows that the view
        // has scrolled there.
        QTRY_VERIFY(!itemsNamed(list, "categoryRow").isEmpty());
        QList<QQuickItem*> built = itemsNamed(list, "itemRow");
        QVERIFY2(built.size() < screenful, qPrintable(QString::number(built.size())));
        // Scrolled to the end: the smallest items and the last category.
        std::sort(built.begin(), built.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        // The smallest size, 1, belongs to the item at index 0, so the bottom row carries that
        // name.
        QCOMPARE(built.last()->property("name").toString(), QStringLiteral("App-Caches-0"));

        // Toggling an item down there applies to the state and the box.
        const int before = rig.state->selectedCount();
        QQuickItem* box = itemsNamed(built.last(), "itemBox").first();
        click(qml.window(), box, {box->width() / 2, box->height() / 2});
        // Every item of this category starts preselected, so the press takes the count down by
        // exactly one.
        QCOMPARE(rig.state->selectedCount(), before - 1);
        QTRY_COMPARE(itemsNamed(built.last(), "itemBox").first()->property("selection").toInt(), int(SelectionState::None));
    }
};

// The test main macro runs this class; the moc include after it supplies the meta-object code for
// the Q_OBJECT class defined in this .cpp file.
MORVANE_TEST_MAIN(ReviewTableTest)
#include "tst_reviewtable.moc"
