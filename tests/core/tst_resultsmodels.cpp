/*
 * Exercises ScanResultsModel, the one-row-per-category list model filled by append and
 * setCategories, and CategoryItemsModel, which shows the items of one category type taken from a
 * ScanResultsModel it is pointed at. Each test builds a Rig whose selection, expansion and lock
 * sets belong to the test: the test edits a set, then calls the matching selectionUpdated,
 * expansionUpdated or lockUpdated so the model reports the change. QSignalSpy counts check that
 * setCategories turns a new list into moves, removals, inserts or in-place changes rather than a
 * reset, except when a type repeats. QAbstractItemModelTester checks the models' signals
 * throughout.
 */
#include "TestMain.h"

#include "core/CategoryItemsModel.h"
#include "core/ScanResultsModel.h"

#include <QAbstractItemModelTester>

// The list models of the smart scan's results: categories and the items of one.
class ResultsModelsTest : public QObject {
    Q_OBJECT

    struct Rig {
        // These three sets are declared before the model, so they are constructed first. The model
        // is built from them, and the tests later edit them directly and expect the model to see
        // the new contents.
        QSet<QUuid> selection;
        QSet<CategoryType> expanded;
        QSet<QUuid> locked;
        ScanResultsModel model{selection, expanded, locked};
        // Watches every signal and row count of the model while the test runs, and reports any
        // inconsistency as a QtTest failure.
        QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    };

    // Builds a category of `items` items of `size` bytes each, named "item N", with path "/x/<type
    // number>/<N>" so that no two items share a path. For example, category(dockerData, 3, 1500)
    // gives three 1500-byte items, 4500 bytes in all.
    static CleanCategory category(CategoryType type, int items, qint64 size = 10)
    {
        QList<JunkItem> list;
        for (int i = 0; i < items; ++i)
            list << JunkItem::make(QStringLiteral("item %1").arg(i), QStringLiteral("/x/%1/%2").arg(int(type)).arg(i), size);
        return CleanCategory::make(type, list);
    }

    // Reads TypeRole row by row, so that tests can compare the row order with a plain list of type
    // numbers.
    static QList<int> typesOf(const ScanResultsModel& m)
    {
        QList<int> types;
        for (int row = 0; row < m.rowCount(); ++row)
            types << m.data(m.index(row), ScanResultsModel::TypeRole).toInt();
        return types;
    }

private slots:
    // One Docker category of three 1500-byte items; each role of its row is read back through the
    // index.
    void rolesOfACategory()
    {
        Rig rig;
        const CleanCategory docker = category(CategoryType::dockerData, 3, 1500);
        rig.model.append(docker);
        const QModelIndex i = rig.model.index(0);
        QCOMPARE(i.data(ScanResultsModel::NameRole).toString(), "Docker");
        QCOMPARE(i.data(ScanResultsModel::CategoryIdRole).toString(), docker.id.toString(QUuid::WithoutBraces));
        QCOMPARE(i.data(ScanResultsModel::SymbolRole).toString(), "shippingbox.fill");
        QCOMPARE(i.data(ScanResultsModel::SafetyRole).toInt(), int(SafetyLevel::caution));
        QCOMPARE(i.data(ScanResultsModel::SafetyLabelRole).toString(), "Review");
        QCOMPARE(i.data(ScanResultsModel::ItemCountRole).toInt(), 3);
        // 3 items × 1500 bytes from category().
        QCOMPARE(i.data(ScanResultsModel::TotalSizeRole).toLongLong(), 4500);
        // The 4500-byte total is shown rounded, as "5 KB".
        QCOMPARE(i.data(ScanResultsModel::FormattedSizeRole).toString(), "5 KB");
        QCOMPARE(i.data(ScanResultsModel::SubtitleRole).toString(), Category::subtitle(CategoryType::dockerData));
        QCOMPARE(rig.model.roleNames().value(ScanResultsModel::SelectionStateRole), "selectionState");
        QCOMPARE(rig.model.rowOf(int(CategoryType::dockerData)), 0);
        // rowOf answers -1 for a type that has no row.
        QCOMPARE(rig.model.rowOf(int(CategoryType::trashBin)), -1);
    }

    // Two categories of two items each; the selection state of a row is 0 when none, 1 when some
    // and 2 when all of its selectable items are selected.
    void selectionStatePerRow()
    {
        Rig rig;
        const CleanCategory a = category(CategoryType::appCaches, 2);
        const CleanCategory b = category(CategoryType::systemLogs, 2);
        rig.model.append(a);
        rig.model.append(b);
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        QSignalSpy followers(&rig.model, &ScanResultsModel::selectionChanged);
        // One of a's two items is selected, so row 0 becomes "some" and row 1 stays at none.
        rig.selection = {a.items.at(0).id};
        rig.model.selectionUpdated();
        QCOMPARE(changed.count(), 1); // only the row whose count changed
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(followers.count(), 1);
        QCOMPARE(rig.model.index(0).data(ScanResultsModel::SelectionStateRole).toInt(), 1);
        QCOMPARE(rig.model.index(1).data(ScanResultsModel::SelectionStateRole).toInt(), 0);
        // With both of a's items selected, row 0 reaches 2 and its selected count reaches 2.
        rig.selection << a.items.at(1).id;
        rig.model.selectionUpdated();
        QCOMPARE(rig.model.index(0).data(ScanResultsModel::SelectionStateRole).toInt(), 2);
        QCOMPARE(rig.model.index(0).data(ScanResultsModel::SelectedCountRole).toInt(), 2);
        QVERIFY(rig.model.isSelected(a.items.at(1).id.toString()));

        // Expansion is kept by category type, not by row.
        rig.expanded = {CategoryType::systemLogs};
        rig.model.expansionUpdated();
        QVERIFY(!rig.model.index(0).data(ScanResultsModel::ExpandedRole).toBool());
        QVERIFY(rig.model.index(1).data(ScanResultsModel::ExpandedRole).toBool());

        // A locked item is left out of "all"; a row of locked items only
        // has nothing to select.
        rig.selection = {b.items.at(0).id};
        rig.model.selectionUpdated();
        QCOMPARE(rig.model.index(1).data(ScanResultsModel::SelectionStateRole).toInt(), 1);
        QSignalSpy locks(&rig.model, &QAbstractItemModel::dataChanged);
        // Row 1 now has b0 selected and b1 locked, so its only selectable item is selected and its
        // state is 2. Both of row 0's items are locked, so row 0 is not selectable and its state
        // is 0.
        rig.locked = {b.items.at(1).id, a.items.at(0).id, a.items.at(1).id};
        rig.model.lockUpdated();
        // Both rows change, yet the lock update emits only one dataChanged.
        QCOMPARE(locks.count(), 1);
        QCOMPARE(rig.model.index(1).data(ScanResultsModel::SelectionStateRole).toInt(), 2);
        QVERIFY(rig.model.index(1).data(ScanResultsModel::SelectableRole).toBool());
        QVERIFY(!rig.model.index(0).data(ScanResultsModel::SelectableRole).toBool());
        QCOMPARE(rig.model.index(0).data(ScanResultsModel::SelectionStateRole).toInt(), 0);
    }

    // The final list of a scan reorders the arrived rows by moves.
    void reorderMovesRows()
    {
        // Sizes 1, 50 and 900 appended smallest first; the final list orders them largest first.
        Rig rig;
        const CleanCategory small = category(CategoryType::xcodeCache, 1, 1);
        const CleanCategory mid = category(CategoryType::appCaches, 1, 50);
        const CleanCategory big = category(CategoryType::trashBin, 1, 900);
        for (const CleanCategory& c : {small, mid, big})
            rig.model.append(c);
        QSignalSpy moved(&rig.model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&rig.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rig.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
        rig.model.setCategories({big, mid, small});
        QCOMPARE(rig.model.categories(), (QList<CleanCategory>{big, mid, small}));
        // The reorder must arrive only as rowsMoved. An insert, remove or reset would break views
        // that keep per-row state.
        QVERIFY(moved.count() >= 1);
        QCOMPARE(inserted.count() + removed.count() + reset.count(), 0);
    }

    // Pruning: emptied categories leave as removes, kept ones change in place.
    void pruneRemovesAndUpdates()
    {
        // a has 2 items, b has 1 and c has 3. The new list keeps one item of a, drops b, and
        // remakes c with the same items.
        Rig rig;
        const CleanCategory a = category(CategoryType::appCaches, 2);
        const CleanCategory b = category(CategoryType::systemLogs, 1);
        const CleanCategory c = category(CategoryType::dockerData, 3);
        for (const CleanCategory& x : {a, b, c})
            rig.model.append(x);
        QSignalSpy removed(&rig.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&rig.model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&rig.model, &ScanResultsModel::countChanged);
        const CleanCategory aLeft = CleanCategory::make(CategoryType::appCaches, {a.items.at(1)});
        const CleanCategory cAgain = CleanCategory::make(CategoryType::dockerData, c.items);
        rig.model.setCategories({aLeft, cAgain});
        QCOMPARE(rig.model.categories(), (QList<CleanCategory>{aLeft, cAgain}));
        // Only b's row leaves.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 2); // both kept rows carry new ids
        // The count goes from 3 to 2, announced once.
        QCOMPARE(count.count(), 1);
        QCOMPARE(rig.model.index(0).data(ScanResultsModel::ItemCountRole).toInt(), 1);
    }

    // Each row appends `before` categories, of types 0 to before-1, with one item each, then sets
    // categories of the `after` types. For example, "insert in the middle" turns 0,1 into 0,5,1.
    void otherChanges_data()
    {
        QTest::addColumn<int>("before"); // number of categories first
        QTest::addColumn<QList<int>>("after"); // category types, in order
        QTest::addRow("insert in the middle") << 2 << QList<int>{0, 5, 1};
        QTest::addRow("all new") << 2 << QList<int>{7, 8};
        QTest::addRow("to empty") << 3 << QList<int>{};
        QTest::addRow("from empty") << 0 << QList<int>{4, 3};
        QTest::addRow("reverse") << 4 << QList<int>{3, 2, 1, 0};
    }
    // The new categories have 2 items each, so every kept type also changes its data. Because no
    // type repeats, no case may reset the model.
    void otherChanges()
    {
        QFETCH(int, before);
        QFETCH(QList<int>, after);
        Rig rig;
        for (int t = 0; t < before; ++t)
            rig.model.append(category(CategoryType(t), 1));
        QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
        QList<CleanCategory> next;
        for (int t : after)
            next << category(CategoryType(t), 2);
        rig.model.setCategories(next);
        QCOMPARE(typesOf(rig.model), after);
        QCOMPARE(rig.model.categories(), next);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(rig.model.count(), after.size());
    }

    // A list that holds one type twice cannot be matched by type: reset.
    void repeatedTypeResets()
    {
        // A single appCaches row is then replaced by two appCaches categories. Matching by type is
        // ambiguous, so the model resets.
        Rig rig;
        rig.model.append(category(CategoryType::appCaches, 1));
        QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
        const QList<CleanCategory> twice = {category(CategoryType::appCaches, 1), category(CategoryType::appCaches, 2)};
        rig.model.setCategories(twice);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rig.model.categories(), twice);
        // An empty list leaves no rows.
        rig.model.setCategories({});
        QCOMPARE(rig.model.count(), 0);
    }

    // The items model follows one category type of the results model through appends, selection,
    // pruning, removal, a change of type and detachment.
    void itemsOfACategoryFollowTheResults()
    {
        Rig rig;
        const CleanCategory logs = category(CategoryType::systemLogs, 5);
        const CleanCategory other = category(CategoryType::appCaches, 1);
        CategoryItemsModel items;
        QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        items.setResults(&rig.model);
        // The type is set before any category of it exists, so the model stays empty until one is
        // appended.
        items.setCategoryType(int(CategoryType::systemLogs));
        QCOMPARE(items.count(), 0);

        rig.model.append(other);
        QCOMPARE(items.count(), 0);
        // Appending the matching category fills the items model without another call.
        rig.model.append(logs);
        QCOMPARE(items.items(), logs.items);
        const QModelIndex first = items.index(0);
        QCOMPARE(first.data(CategoryItemsModel::NameRole).toString(), "item 0");
        QCOMPARE(first.data(CategoryItemsModel::PathRole).toString(), logs.items.at(0).path);
        QCOMPARE(first.data(CategoryItemsModel::SizeRole).toLongLong(), 10);
        // category()'s default size of 10 bytes.
        QCOMPARE(first.data(CategoryItemsModel::FormattedSizeRole).toString(), "10 bytes");
        // JunkItem::make as called here gives no modified date.
        QVERIFY(!first.data(CategoryItemsModel::HasModifiedDateRole).toBool());
        QVERIFY(!first.data(CategoryItemsModel::SelectedRole).toBool());

        QSignalSpy changed(&items, &QAbstractItemModel::dataChanged);
        rig.selection = {logs.items.at(0).id};
        rig.model.selectionUpdated();
        // Selecting item 0 changes exactly one row of the items model.
        QCOMPARE(changed.count(), 1);
        QVERIFY(first.data(CategoryItemsModel::SelectedRole).toBool());

        // A clean took items 1, 2 and 4: removes, no reset.
        QSignalSpy removed(&items, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&items, &QAbstractItemModel::modelReset);
        // Items 0 and 3 stay. Items 1 and 2 form one contiguous run and item 4 another, hence the
        // two rowsRemoved checked below.
        const CleanCategory pruned =
            CleanCategory::make(CategoryType::systemLogs, {logs.items.at(0), logs.items.at(3)});
        rig.model.setCategories({other, pruned});
        QCOMPARE(items.items(), pruned.items);
        QCOMPARE(removed.count(), 2);
        QCOMPARE(reset.count(), 0);

        // The category gone: the model empties.
        rig.model.setCategories({other});
        QCOMPARE(items.count(), 0);
        QCOMPARE(reset.count(), 0);

        // Switching the category or losing the results.
        items.setCategoryType(int(CategoryType::appCaches));
        QCOMPARE(items.items(), other.items);
        // Detaching from the results leaves no rows.
        items.setResults(nullptr);
        QCOMPARE(items.count(), 0);
    }

    // The Rig, and with it the results model, is destroyed inside the inner scope while the items
    // model lives on.
    void itemsModelOutlivesTheResults()
    {
        CategoryItemsModel items;
        QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        {
            Rig rig;
            rig.model.append(category(CategoryType::trashBin, 2));
            items.setResults(&rig.model);
            items.setCategoryType(int(CategoryType::trashBin));
            QCOMPARE(items.count(), 2);
        }
        // After the results model is destroyed, the items model is empty and no longer points at
        // it.
        QCOMPARE(items.count(), 0);
        QVERIFY(!items.results());
    }
};

MORVANE_TEST_MAIN(ResultsModelsTest)
#include "tst_resultsmodels.moc"
