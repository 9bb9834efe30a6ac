#include "TestMain.h"

#include "QmlHarness.h"
#include "StateRig.h"

#include "tools/smartscan/ScanningTableKit.h"
#include "tools/smartscan/ScanningTableModel.h"
#include "ui/components/AnimationClock.h"
#include "ui/components/Palette.h"

#include <QFont>
#include <QPointer>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

const QByteArray kTable = R"qml(
import QtQuick
import Morvane
ScanningTable {
    arrivalStep: 5
    arrivalDuration: 20
}
)qml";

QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

QString textOf(QQuickItem* item, const QString& name)
{
    const QList<QQuickItem*> found = itemsNamed(item, name);
    return found.isEmpty() ? QStringLiteral("<none>") : found.first()->property("text").toString();
}

} // namespace

// The scanning table: its texts and rules, and rows that arrive one by one.
class ScanningTableTest : public QObject {
    Q_OBJECT
private slots:
    void progressLabel_data()
    {
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("label");
        QTest::addRow("before the engine counts the categories") << 0LL << 0LL << "Starting scan";
        QTest::addRow("a negative total") << 3LL << -1LL << "Starting scan";
        QTest::addRow("first category under way") << 0LL << 11LL << "Scanning 1 of 11 categories";
        QTest::addRow("fifth category under way") << 4LL << 11LL << "Scanning 5 of 11 categories";
        QTest::addRow("last one under way") << 10LL << 11LL << "Scanning 11 of 11 categories";
        QTest::addRow("all reported complete does not overshoot") << 11LL << 11LL << "Scanning 11 of 11 categories";
        QTest::addRow("more completions than categories") << 14LL << 11LL << "Scanning 11 of 11 categories";
        QTest::addRow("one category, no grouping of digits") << 0LL << 1234LL << "Scanning 1 of 1234 categories";
    }
    void progressLabel()
    {
        QFETCH(qint64, completed);
        QFETCH(qint64, total);
        QFETCH(QString, label);
        QCOMPARE(ScanningTableKit::progressLabel(completed, total), label);
    }

    void arrivalDelay_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delay");
        QTest::addRow("first row at once") << 0 << 0;
        QTest::addRow("second row 80 ms later") << 1 << 80;
        QTest::addRow("seventh row 480 ms") << 6 << 480;
        QTest::addRow("eighth row same as the seventh") << 7 << 480;
        QTest::addRow("twentieth row same as the seventh") << 19 << 480;
        QTest::addRow("negative index at once") << -1 << 0;
    }
    void arrivalDelay()
    {
        QFETCH(int, index);
        QFETCH(int, delay);
        QCOMPARE(ScanningTableKit::arrivalDelay(index), delay);
        QCOMPARE(ScanningTableKit::arrivalSlot(index) * ScanningTableKit::arrivalStep(), delay);
    }

    void bar_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("fill");
        QTest::addRow("below zero is empty") << -0.3 << 0.0;
        QTest::addRow("zero") << 0.0 << 0.0;
        QTest::addRow("within") << 0.42 << 0.42;
        QTest::addRow("full") << 1.0 << 1.0;
        QTest::addRow("above one is clipped to full") << 1.7 << 1.0;
        QTest::addRow("not a number is empty") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void bar()
    {
        QFETCH(double, progress);
        QFETCH(double, fill);
        QCOMPARE(ScanningTableKit::fillFraction(progress), fill);
    }

    void rowLooks()
    {
        QVERIFY(ScanningTableKit::isMeasuring(0));
        QVERIFY(!ScanningTableKit::isMeasuring(1));
        QCOMPARE(ScanningTableKit::nameColor(true), Palette::textSecondary());
        QCOMPARE(ScanningTableKit::nameColor(false), Palette::textPrimary());
        QCOMPARE(ScanningTableKit::sizeColor(true), Palette::textSecondary());
        QCOMPARE(ScanningTableKit::sizeWeight(true), int(QFont::Normal));
        QCOMPARE(ScanningTableKit::sizeWeight(false), int(QFont::DemiBold));
        QCOMPARE(ScanningTableKit::inProgressText(), QStringLiteral("scanning…"));
        QCOMPARE(ScanningTableKit::foundText(), QStringLiteral("found"));
        QVERIFY(qAbs(ScanningTableKit::inProgressFill().alphaF() - 0.08) < 0.001);

        QStringList titles;
        QList<QVariant> widths;
        for (const QVariant& c : ScanningTableKit::columns()) {
            titles << c.toMap().value("title").toString();
            widths << c.toMap().value("width");
        }
        QCOMPARE(titles, (QStringList{"FOUND SO FAR", "SAFETY", "ITEMS", "SIZE"}));
        QVERIFY(!widths.at(0).isValid());
        QCOMPARE(widths.at(1).toInt(), 80);
        QCOMPARE(widths.at(2).toInt(), 56);
        QCOMPARE(widths.at(3).toInt(), 76);
    }

    // New categories add one row each: the rows already shown are never
    // rebuilt, and every row enters exactly once.
    void rowsArriveOneByOne()
    {
        StateRig rig;
        QmlHarness qml;
        QQuickItem* table = qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        QQuickItem* list = qml.find("rows");
        QVERIFY(list);

        QSet<QQuickItem*> built;
        int destroyed = 0;
        const QList<CategoryType> types{CategoryType::xcodeCache, CategoryType::appCaches, CategoryType::systemLogs,
                                        CategoryType::iosBackups, CategoryType::browserCaches, CategoryType::dockerData,
                                        CategoryType::timeMachine, CategoryType::trashBin, CategoryType::simulators};
        for (int i = 0; i < types.size(); ++i) {
            rig.state->results()->append(fakeCategory(types.at(i), {qint64(100 * (i + 1)), 5}));
            QTRY_COMPARE(itemsNamed(list, "foundRow").size(), i + 1);
            const QList<QQuickItem*> rows = itemsNamed(list, "foundRow");
            int fresh = 0;
            for (QQuickItem* row : rows) {
                if (!built.contains(row)) {
                    ++fresh;
                    built.insert(row);
                    connect(row, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
                }
            }
            QCOMPARE(fresh, 1);
            QCOMPARE(destroyed, 0);
            QCOMPARE(table->property("arrivals").toInt(), i + 1);
        }
        // Every row has entered and stands at rest.
        for (QQuickItem* row : std::as_const(built))
            QTRY_COMPARE(row->property("shown").toDouble(), 1.0);
        QCOMPARE(table->property("arrivals").toInt(), types.size());

        // The rows follow the list's order; the eighth and ninth waited as
        // long as the seventh.
        QList<QQuickItem*> ordered = itemsNamed(list, "foundRow");
        std::sort(ordered.begin(), ordered.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QCOMPARE(textOf(ordered.first(), "name"), Category::title(CategoryType::xcodeCache));
        QCOMPARE(textOf(ordered.last(), "name"), Category::title(CategoryType::simulators));
        QCOMPARE(textOf(ordered.first(), "items"), QStringLiteral("2"));
        QCOMPARE(textOf(ordered.first(), "size"), QStringLiteral("105 bytes"));
    }

    // The row under way shows only a real category not handed out yet.
    void rowUnderWay_data()
    {
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QList<int>>("handedOut");
        QTest::addColumn<QString>("row");
        QTest::addRow("a category under way") << "App Caches" << QList<int>{int(CategoryType::xcodeCache)}
                                              << "App Caches";
        QTest::addRow("just handed out") << "App Caches" << QList<int>{int(CategoryType::appCaches)} << "";
        QTest::addRow("the final report") << "Scan complete" << QList<int>{} << "";
        QTest::addRow("a stopped scan's final report") << "Scan stopped" << QList<int>{} << "";
        QTest::addRow("before the first report") << "" << QList<int>{} << "";
        QTest::addRow("the start") << "Starting scan" << QList<int>{} << "";
    }
    void rowUnderWay()
    {
        QFETCH(QString, activity);
        QFETCH(QList<int>, handedOut);
        QFETCH(QString, row);
        QList<CategoryType> types;
        for (int t : handedOut)
            types << CategoryType(t);
        QCOMPARE(ScanningTableModel::rowUnderWay(activity, types), row);
    }

    // The row under way waits for the finished rows to enter, and shows the
    // bytes the walk under way has counted.
    void rowUnderWayFollowsTheRows()
    {
        StateRig rig;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::xcodeCache, {1500, 500}),
                           fakeCategory(CategoryType::appCaches, {2'000'000})};
        plan.holdBefore = 1;
        rig.script->scans = {plan};
        rig.state->setWalkSampleInterval(std::chrono::milliseconds(5));
        QmlHarness qml;
        QQuickItem* table = qml.loadSource(R"qml(
import QtQuick
import Morvane
ScanningTable {
    arrivalStep: 0
    arrivalDuration: 2000
}
)qml", {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        auto* model = table->findChild<ScanningTableModel*>();
        QVERIFY(model);
        QQuickItem* inProgress = qml.find("inProgressRow");
        rig.state->startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        QTRY_COMPARE(table->property("arrivals").toInt(), 1);
        // The first row is still entering: the row under way waits below it.
        QVERIFY(model->arrivalsPending());
        QVERIFY(!inProgress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!model->arrivalsPending(), 10000);
        QVERIFY(inProgress->isVisible());
        QCOMPARE(textOf(inProgress, "name"), Category::rawValue(CategoryType::appCaches));
        QCOMPARE(textOf(inProgress, "size"), QStringLiteral("Zero KB"));
        rig.script->runningBytes = 7'300'000;
        QTRY_COMPARE(textOf(inProgress, "size"), QStringLiteral("7.3 MB"));
        qml.savePng(QStringLiteral("smartscan-scanning-walk"));
        plan.gate->open();
        // The category handed out and the final report: no row under way.
        QTRY_VERIFY(rig.state->scanState().kind != AppState::Scanning);
        QVERIFY(!model->showsInProgressRow());
    }

    // The foot line counts this scan alone, the row under way included: after
    // a scan that found 14.6 MB, a new one that has found 2 KB and is
    // walking 1.5 MB says "1.5 MB found", as its rows do, never the old total.
    void footCountsThisScanOnly()
    {
        StateRig rig;
        FakeScanPlan first;
        first.categories = {fakeCategory(CategoryType::appCaches, {14'600'000})};
        FakeScanPlan second;
        second.categories = {fakeCategory(CategoryType::xcodeCache, {1500, 500}),
                             fakeCategory(CategoryType::appCaches, {2'000'000})};
        second.holdBefore = 1;
        rig.script->scans = {first, second};
        rig.state->setWalkSampleInterval(std::chrono::milliseconds(5));
        rig.state->startSmartScan();
        QTRY_COMPARE(rig.state->scanState().kind, AppState::Done);
        QCOMPARE(rig.state->totalSpaceFreeable(), 14'600'000);

        QmlHarness qml;
        QQuickItem* table = qml.loadSource(R"qml(
import QtQuick
import Morvane
ScanningTable {
    arrivalStep: 0
    arrivalDuration: 0
}
)qml", {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        auto* model = table->findChild<ScanningTableModel*>();
        QVERIFY(model);
        rig.state->startSmartScan();
        QTRY_VERIFY(second.gate->isWaiting());
        rig.script->runningBytes = 1'500'000;
        QQuickItem* inProgress = qml.find("inProgressRow");
        QTRY_COMPARE(textOf(inProgress, "size"), QStringLiteral("1.5 MB"));
        QTRY_COMPARE(textOf(table, "foundBytes"), QStringLiteral("1.5 MB"));
        QCOMPARE(model->foundBytes(), 2000 + 1'500'000);
        qml.savePng(QStringLiteral("smartscan-scanning-foot"));
        second.gate->open();
        QTRY_VERIFY(rig.state->scanState().kind != AppState::Scanning);
    }

    // A real scan through the state: the row under way, the foot line and
    // the bar while it measures, then the finished rows.
    void scanInProgress()
    {
        StateRig rig;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::xcodeCache, {1500, 500}),
                           fakeCategory(CategoryType::appCaches, {2'000'000}),
                           fakeCategory(CategoryType::iosBackups, {700, 300, 100}),
                           fakeCategory(CategoryType::browserCaches, {50})};
        plan.holdBefore = 2;
        rig.script->scans = {plan};
        AnimationClock::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { AnimationClock::shared().setReduceMotion(false); });

        QmlHarness qml;
        QQuickItem* table = qml.loadSource(kTable, {{"appState", QVariant::fromValue(rig.state.get())}});
        QVERIFY(table);
        QQuickItem* inProgress = qml.find("inProgressRow");
        QVERIFY(inProgress);
        QVERIFY(!inProgress->isVisible());
        QCOMPARE(textOf(table, "progressLabel"), QStringLiteral("Starting scan"));

        rig.state->startSmartScan();
        QTRY_VERIFY(plan.gate->isWaiting());
        QTRY_COMPARE(itemsNamed(qml.find("rows"), "foundRow").size(), 2);
        QTRY_VERIFY(inProgress->isVisible());
        QCOMPARE(textOf(inProgress, "name"), Category::title(CategoryType::iosBackups));
        QCOMPARE(textOf(inProgress, "scanningText"), QStringLiteral("scanning…"));
        QVERIFY(!itemsNamed(inProgress, "safety").first()->isVisible());
        QCOMPARE(textOf(inProgress, "items"), QStringLiteral("0"));
        // The bar measures while the category under way has no item yet.
        QQuickItem* bar = qml.find("progressBar");
        QVERIFY(bar->property("isMeasuring").toBool());
        QVERIFY(qml.find("segment")->isVisible());
        QCOMPARE(textOf(table, "foundBytes"), QStringLiteral("2 MB"));
        QVERIFY(textOf(table, "progressLabel").startsWith(QStringLiteral("Scanning 3 of ")));
        for (QQuickItem* row : itemsNamed(qml.find("rows"), "foundRow"))
            QCOMPARE(row->property("shown").toDouble(), 1.0);
        qml.savePng(QStringLiteral("smartscan-scanning-table"));

        plan.gate->open();
        QTRY_VERIFY(rig.state->scanState().kind != AppState::Scanning);
    }
};

MORVANE_TEST_MAIN(ScanningTableTest)
#include "tst_scanningtable.moc"
