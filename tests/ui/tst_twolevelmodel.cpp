/*
 * Tests a model that shows groups as a flat list of rows, each group's row followed by its detail
 * rows only while the group is expanded. `flatten` builds the expected (group, detail) list from
 * the groups and a set of expanded indexes. `differences` walks the model row by row against that
 * list, checking roles and reverse lookups. `sized` makes groups with chosen detail counts. The
 * tests change the model by expanding, collapsing, moving, random edits and a very large list,
 * then compare it with the plain flattening while `QSignalSpy` and `QAbstractItemModelTester`
 * check the signals it sends.
 */
#include "TestMain.h"

#include "FakeGroupsModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <set>

namespace {

// What the flat list must hold: (group, detail) per row, detail -1 for a group row.
using Flat = QList<QPair<int, int>>;

// Example: detail counts {2, 0, 3} with groups 0 and 2 expanded give (0,-1) (0,0) (0,1) (1,-1)
// (2,-1) (2,0) (2,1) (2,2). Indexes in the set that name no group are never looked up.
Flat flatten(const QVector<FakeGroupsModel::Group>& groups, const std::set<int>& expanded)
{
    Flat rows;
    for (int g = 0; g < groups.size(); ++g) {
        rows << qMakePair(g, -1);
        if (expanded.count(g)) {
            for (int d = 0; d < groups[g].details.size(); ++d)
                rows << qMakePair(g, d);
        }
    }
    return rows;
}

// Compares every row of the model with the expected flat list; returns the
// first difference, empty when they agree.
QString differences(const FakeGroupsModel& model, const Flat& expected)
{
    // The row counts must match first, so the loop below can index the model by every row of
    // `expected`.
    if (model.rowCount() != expected.size())
        return QStringLiteral("rowCount %1, expected %2").arg(model.rowCount()).arg(expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const auto [g, d] = expected[row];
        const QModelIndex at = model.index(row);
        const int kind = at.data(TwoLevelModel::KindRole).toInt();
        const QString text = at.data(Qt::DisplayRole).toString();
        const QString want = d < 0 ? model.groups()[g].title : model.groups()[g].details[d];
        // One check covers the kind, both index roles, the text and both row-to-index lookups. A
        // group row must report detail -1 through `DetailIndexRole` and through `detailOfRow`.
        if (kind != (d < 0 ? TwoLevelModel::Group : TwoLevelModel::Detail) || at.data(TwoLevelModel::GroupIndexRole).toInt() != g
            || at.data(TwoLevelModel::DetailIndexRole).toInt() != d || text != want || model.groupOfRow(row) != g
            || model.detailOfRow(row) != d)
            return QStringLiteral("row %1: got %2, expected %3").arg(row).arg(text, want);
        // The index-to-row lookups are checked only in the direction that applies to the row's
        // kind.
        if (d < 0 && model.rowOfGroup(g) != row)
            return QStringLiteral("rowOfGroup(%1) is %2, expected %3").arg(g).arg(model.rowOfGroup(g)).arg(row);
        if (d >= 0 && model.rowOfDetail(g, d) != row)
            return QStringLiteral("rowOfDetail(%1, %2) is wrong").arg(g).arg(d);
    }
    // An empty string means every row agreed; the tests compare against `QString()`.
    return {};
}

// Titles "Group g" and details "g<g>-d<d>" are all distinct, so the move test can find a group
// again by its title.
QVector<FakeGroupsModel::Group> sized(const QList<int>& sizes)
{
    QVector<FakeGroupsModel::Group> groups;
    for (int g = 0; g < sizes.size(); ++g) {
        FakeGroupsModel::Group group{QStringLiteral("Group %1").arg(g), {}};
        for (int d = 0; d < sizes[g]; ++d)
            group.details << QStringLiteral("g%1-d%2").arg(g).arg(d);
        groups << group;
    }
    return groups;
}

} // namespace

class TwoLevelModelTest : public QObject {
    Q_OBJECT
private slots:
    // Expanding and collapsing insert and remove exactly the group's detail
    // rows right after the group's row, and never reset the model.
    void expandAndCollapseMoveOnlyTheDetails()
    {
        FakeGroupsModel model;
        // The tester is attached before `reset`, so it sees every signal the model sends from the
        // start.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset(sized({2, 0, 3}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &TwoLevelModel::countChanged);
        QCOMPARE(model.rowCount(), 3);

        // Group 2 is at row 2 and has 3 details, so they are inserted at rows 3..5. Arguments 1
        // and 2 of `rowsInserted` are the first and last rows.
        model.setExpanded(2, true);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.last().at(1).toInt(), 3);
        QCOMPARE(inserted.last().at(2).toInt(), 5);
        QVERIFY(model.index(2).data(TwoLevelModel::ExpandedRole).toBool());
        // Expanding also sends `dataChanged` for the group's own row, because its `ExpandedRole`
        // value changed.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 2);

        // Group 0's two details go to rows 1..2, so group 2 moves from row 2 to row 4 and its
        // details sit at rows 5..7.
        model.setExpanded(0, true); // shifts group 2 and its details down by two
        QCOMPARE(inserted.last().at(1).toInt(), 1);
        QCOMPARE(inserted.last().at(2).toInt(), 2);
        QCOMPARE(model.rowOfGroup(2), 4);
        QCOMPARE(differences(model, flatten(model.groups(), {0, 2})), QString());

        // Collapsing removes exactly those rows 5..7.
        model.setExpanded(2, false);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.last().at(1).toInt(), 5);
        QCOMPARE(removed.last().at(2).toInt(), 7);

        // A group without details expands without rows; only its flag changes.
        const int insertsBefore = int(inserted.size());
        // After the collapse the rows are G0 d d G1 G2, so group 1 is at row 3. No rows are
        // inserted, only its flag changes.
        model.setExpanded(1, true);
        QCOMPARE(inserted.size(), insertsBefore);
        QVERIFY(model.isExpanded(1));
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 3);
        QCOMPARE(differences(model, flatten(model.groups(), {0, 1})), QString());

        // Repeating a state, a toggle and indices out of range.
        const int changesBefore = int(changed.size());
        // Repeating the current state, or using an index outside 0..2, must send no `dataChanged`
        // at all.
        model.setExpanded(0, true);
        model.setExpanded(-1, true);
        model.setExpanded(3, true);
        QCOMPARE(changed.size(), changesBefore);
        // The toggle collapses group 0, leaving the three group rows G0 G1 G2.
        model.toggleExpanded(0);
        QVERIFY(!model.isExpanded(0));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.count(), 3);
        QCOMPARE(reset.size(), 0);
        // The row count changed four times: expand 2, expand 0, collapse 2 and the toggle of 0.
        QVERIFY(count.size() >= 4);
        QCOMPARE(model.groupOfRow(-1), -1);
        QCOMPARE(model.groupOfRow(3), -1);
        QCOMPARE(model.rowOfGroup(3), -1);
        // Group 2 is collapsed, so its detail has no row and the lookup gives -1.
        QCOMPARE(model.rowOfDetail(2, 0), -1); // collapsed
    }

    // Moving a group moves its row and shown details as one block (one
    // rowsMoved, no removal or insertion), keeps every group's expansion and
    // tells the rows in between their new group index.
    void moveGroupMovesItsBlock_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("sourceFirst");
        QTest::addColumn<int>("sourceLast");
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("changedFirst");
        QTest::addColumn<int>("changedLast");
        // Groups of 2, 0, 3 and 1 details; groups 0 and 2 expanded: rows
        // G0 d d G1 G2 d d d G3.
        QTest::addRow("expanded group down past two") << 0 << 2 << 0 << 2 << 8 << 0 << 7;
        // G3 at row 8 goes before row 0, and all nine rows change group index.
        QTest::addRow("collapsed group up to the top") << 3 << 0 << 8 << 8 << 0 << 0 << 8;
        // G2's block, rows 4..7, goes before G1 at row 3; rows 3..7 change.
        QTest::addRow("expanded group up by one") << 2 << 1 << 4 << 7 << 3 << 3 << 7;
    }

    void moveGroupMovesItsBlock()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, sourceFirst);
        QFETCH(int, sourceLast);
        QFETCH(int, destination);
        QFETCH(int, changedFirst);
        QFETCH(int, changedLast);
        FakeGroupsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset(sized({2, 0, 3, 1}));
        model.setExpanded(0, true);
        model.setExpanded(2, true);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QVector<FakeGroupsModel::Group> before = model.groups();

        // In `rowsMoved`, argument 1 is the first source row, argument 2 the last, and argument 4
        // the destination row in the numbering from before the move.
        model.moveGroup(from, to);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().at(1).toInt(), sourceFirst);
        QCOMPARE(moved.first().at(2).toInt(), sourceLast);
        QCOMPARE(moved.first().at(4).toInt(), destination);
        QCOMPARE(removed.size() + inserted.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), changedFirst);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), changedLast);
        // Only `GroupIndexRole` is reported as changed, in a single `dataChanged` over the
        // affected range.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{TwoLevelModel::GroupIndexRole});
        QCOMPARE(model.groups()[to].title, before[from].title);
        std::set<int> expanded;
        for (int g = 0; g < int(model.groups().size()); ++g) {
            // Expansion is followed by title: original groups 0 and 2 were expanded and must still
            // be, wherever they now sit.
            if (model.groups()[g].title == before[0].title || model.groups()[g].title == before[2].title)
                expanded.insert(g);
            QCOMPARE(model.isExpanded(g), expanded.count(g) == 1);
        }
        QCOMPARE(differences(model, flatten(model.groups(), expanded)), QString());
    }

    void roleNamesHoldBaseAndCustomRoles()
    {
        FakeGroupsModel model;
        const auto names = model.roleNames();
        // Each role name must appear among the values of `roleNames()`. The name is used as the
        // failure message.
        for (const char* name : {"kind", "groupIndex", "detailIndex", "isExpanded", "detailCount", "title", "name"})
            QVERIFY2(names.values().contains(QByteArray(name)), name);
    }

    // Content changes framed by the begin/end calls keep the flat rows right,
    // checked against a plain flattening after every step of a long random
    // sequence (fixed seed), with the model tester watching every signal.
    void randomChangesMatchPlainFlattening()
    {
        FakeGroupsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The fixed seed makes the sequence the same on every run. The failure message gives the
        // step number and the operation, so a failure can be replayed.
        QRandomGenerator random(20240611);
        QList<int> sizes;
        for (int g = 0; g < 25; ++g)
            sizes << int(random.bounded(5));
        model.reset(sized(sizes));
        std::set<int> expanded;
        int made = 0;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        for (int step = 0; step < 600; ++step) {
            const int groups = int(model.groups().size());
            // op values: 0 inserts groups (always chosen when there are none), 1 removes groups, 2
            // removes details, 3 inserts details, 4 retitles, 5 moves. 6, 7, and ops 1 or 5 when
            // there is only one group, fall through to a toggle.
            const int op = int(random.bounded(8));
            QString what;
            if (groups == 0 || op == 0) {
                // `at` ranges over 0..groups, so appending after the last group is included.
                const int at = int(random.bounded(groups + 1));
                const int n = 1 + int(random.bounded(3));
                QVector<FakeGroupsModel::Group> fresh;
                for (int i = 0; i < n; ++i)
                    fresh << FakeGroupsModel::Group{QStringLiteral("New %1").arg(made++),
                                                    {QStringLiteral("n%1").arg(made), QStringLiteral("m%1").arg(made)}};
                model.insertGroups(at, fresh);
                std::set<int> shifted;
                // New groups are not added to the set, so they are expected to be collapsed.
                // Expanded groups at or after `at` shift down by `n`.
                for (int g : expanded)
                    shifted.insert(g >= at ? g + n : g);
                expanded = shifted;
                what = QStringLiteral("insert %1 groups at %2").arg(n).arg(at);
            } else if (op == 1 && groups > 1) {
                const int first = int(random.bounded(groups));
                // Up to three groups are removed, clipped at the last group.
                const int last = std::min(groups - 1, first + int(random.bounded(3)));
                model.removeGroups(first, last);
                std::set<int> kept;
                // Removed groups lose their expansion, and later ones move up by the number
                // removed. Example: removing 2..4 makes group 6 into group 3.
                for (int g : expanded) {
                    if (g < first)
                        kept.insert(g);
                    else if (g > last)
                        kept.insert(g - (last - first + 1));
                }
                expanded = kept;
                what = QStringLiteral("remove groups %1..%2").arg(first).arg(last);
            } else if (op == 2) {
                const int g = int(random.bounded(groups));
                const int n = int(model.groups()[g].details.size());
                if (n == 0)
                    continue;
                const int first = int(random.bounded(n));
                const int last = std::min(n - 1, first + int(random.bounded(2)));
                // Detail edits leave the expanded set as it is; an expanded group just shows more
                // or fewer rows.
                model.removeDetails(g, first, last);
                what = QStringLiteral("remove details %1..%2 of %3").arg(first).arg(last).arg(g);
            } else if (op == 3) {
                const int g = int(random.bounded(groups));
                const int at = int(random.bounded(int(model.groups()[g].details.size()) + 1));
                model.insertDetails(g, at, {QStringLiteral("x%1").arg(made++), QStringLiteral("y%1").arg(made)});
                what = QStringLiteral("insert details at %1 of %2").arg(at).arg(g);
            } else if (op == 5 && groups > 1) {
                const int from = int(random.bounded(groups));
                // The offset is 1..groups-1 before the modulo, so `to` never equals `from`.
                // Example: 5 groups, from 3, gives to in {4, 0, 1, 2}.
                const int to = (from + 1 + int(random.bounded(groups - 1))) % groups;
                model.moveGroup(from, to);
                std::set<int> moved;
                // Mirrors the move. Moving down pulls the groups between the two indexes up by
                // one, and moving up pushes them down by one.
                for (int g : expanded) {
                    if (g == from)
                        moved.insert(to);
                    else if (from < to && g > from && g <= to)
                        moved.insert(g - 1);
                    else if (to < from && g >= to && g < from)
                        moved.insert(g + 1);
                    else
                        moved.insert(g);
                }
                expanded = moved;
                what = QStringLiteral("move group %1 to %2").arg(from).arg(to);
            } else if (op == 4) {
                const int g = int(random.bounded(groups));
                // Retitling changes only a group row's text, which `differences` checks against
                // `groups()`.
                model.retitle(g, QStringLiteral("Renamed %1").arg(made++));
                what = QStringLiteral("retitle %1").arg(g);
            } else {
                const int g = int(random.bounded(groups));
                model.toggleExpanded(g);
                // `erase` returns 0 when the group was not in the set; then it is inserted, so the
                // set toggles like the model.
                if (!expanded.erase(g))
                    expanded.insert(g);
                what = QStringLiteral("toggle %1").arg(g);
            }
            const QString diff = differences(model, flatten(model.groups(), expanded));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, diff)));
        }
        // None of the 600 steps may fall back on a model reset.
        QCOMPARE(reset.size(), 0);

        // A reset brings new content with every group collapsed.
        model.reset(sized({1, 2}));
        // After a reset every group is collapsed, whatever was expanded before.
        QCOMPARE(differences(model, flatten(model.groups(), {})), QString());
    }

    // A list of 100,000 groups: the row lookups stay right at the edges and
    // around an expanded group in the middle.
    void hundredThousandGroups()
    {
        FakeGroupsModel model;
        model.reset(FakeGroupsModel::make(100'000, 3));
        // One row per group shows that every group starts collapsed.
        QCOMPARE(model.rowCount(), 100'000);
        QCOMPARE(model.groupOfRow(99'999), 99'999);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Group 50,000's three details take rows 50,001..50,003.
        model.setExpanded(50'000, true);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.last().at(1).toInt(), 50'001);
        QCOMPARE(inserted.last().at(2).toInt(), 50'003);
        QCOMPARE(model.rowCount(), 100'003);
        // Row 50,003 is the third detail (index 2). The next row is group 50,001, one row past
        // where it was.
        QCOMPARE(model.detailOfRow(50'003), 2);
        QCOMPARE(model.groupOfRow(50'004), 50'001);
        // The last group is pushed down by the three inserted rows: 99,999 + 3.
        QCOMPARE(model.rowOfGroup(99'999), 100'002);
        QCOMPARE(model.index(100'002).data(Qt::DisplayRole).toString(), QStringLiteral("Group 99999"));

        // Expanding every group one by one stays cheap (logarithmic per step).
        for (int g = 0; g < 100'000; ++g)
            model.setExpanded(g, true);
        // Each group then takes four rows: 100,000 × 4. The last group is at 99,999 × 4 = 399,996,
        // and its detail 2 is the last row, 399,999.
        QCOMPARE(model.rowCount(), 400'000);
        QCOMPARE(model.rowOfGroup(99'999), 399'996);
        QCOMPARE(model.index(399'999).data(Qt::DisplayRole).toString(), QStringLiteral("file-99999-2.bin"));
    }
};

MORVANE_TEST_MAIN(TwoLevelModelTest)
#include "tst_twolevelmodel.moc"
