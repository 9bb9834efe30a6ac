/*
 * Tests the System Data pane at three depths: the text and number rules of SystemDataRules, the
 * SystemDataPaneModel driven directly through ModelRig, and the real QML pane. The pane is loaded
 * offscreen through PaneRig, and its controls are found by objectName, then clicked or keyed.
 * FakeAnalysis replaces the analysis, and its optional gate holds a run between its two progress
 * reports; a mover built on ScannerEngine's start hook holds removals the same way. Findings point
 * at files written in a FixtureHome so they carry file identities, which the re-check rows use to
 * tell a put-back folder from a re-created one. RowMirror replays the row model's change signals,
 * and a ModelInHome twin fed the remaining findings gives the figures a removal must end at.
 */
#include "TestMain.h"

#include "KeyboardWalk.h"
#include "FakeScanEngine.h"
#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/DiskEvents.h"
#include "core/DiskMonitor.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "platform/Volume.h"
#include "tools/systemdata/SystemDataPaneModel.h"
#include "tools/systemdata/SystemDataRules.h"
#include "ui/components/Palette.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>

#include <atomic>
#include <memory>

using Rules = SystemDataRules;
using Cat = SystemDataSubCategory;

namespace {

// Builds a finding for a path. Its identity comes from FileFacts::stat, so a path with nothing on
// disk, such as the snapshot or the ghost, gets none.
SystemDataItem finding(const QString& name, const QString& path, qint64 size, Cat category,
                       std::optional<ItemSafety> override = std::nullopt)
{
    SystemDataItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.path = path;
    item.size = size;
    item.subCategory = category;
    item.safetyOverride = override;
    // The stat happens here, so a finding's file must be written before the finding is made for
    // its identity to be recorded.
    if (const auto facts = FileFacts::stat(path))
        item.identity = facts->id;
    return item;
}

// An analysis that reports two phases, waits at `gate` (when given) and
// returns `items`; counts its returns.
struct FakeAnalysis {
    // The findings that every run returns, shared by each function() made from this object.
    QList<SystemDataItem> items;
    std::shared_ptr<Gate> gate;
    // Shared, so the counter captured in the analysis and the one the test reads are the same,
    // across threads.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);

    SystemDataPaneModel::Analysis function() const
    {
        // Captures copies of the members, so the analysis keeps its items, gate and counter even
        // if the FakeAnalysis goes away first.
        return [items = items, gate = gate, runs = runs](const CancelToken&,
                                                          const SystemDataPaneModel::ProgressSink& progress) {
            // Counted on entry, so a run later dropped by Stop still counts as one call.
            ++*runs;
            // Tests wait for this 0.47 to know the run has started. The pane shows it as "47%"
            // with the label "Scanning Logs...".
            progress(QStringLiteral("Scanning Logs..."), 0.47);
            // Sits between the two reports, so a held run stays at 0.47 until the test opens the
            // gate.
            if (gate)
                gate->pass();
            // Reported before the items are returned, so progress reaches 1.0 just ahead of the
            // result.
            progress(QStringLiteral("Analysis complete"), 1.0);
            return items;
        };
    }
};

QPoint centreOf(QQuickItem* item)
{
    // QTest mouse events take window coordinates, so the item's centre is mapped to the scene.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The first visible item below `parent` named `name`.
QQuickItem* findIn(QQuickItem* parent, const QString& name)
{
    // Depth first: a child's whole subtree is searched before its next sibling, and the first
    // match in that order wins.
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        // Children are searched even when their parent did not match, so a name nested at any
        // depth is found.
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// The first visible item below `parent` named `name` whose `property` is `value`.
QQuickItem* findWhere(QQuickItem* parent, const QString& name, const char* property, const QVariant& value)
{
    for (QQuickItem* child : parent->childItems()) {
        // Used to pick one of several items that share an objectName, such as the legend labels or
        // the group boxes.
        if (child->objectName() == name && child->isVisible() && child->property(property) == value)
            return child;
        if (QQuickItem* found = findWhere(child, name, property, value))
            return found;
    }
    return nullptr;
}

// The real pane, offscreen, without its launch turn, over its own activity
// and coordinator.
struct PaneRig {
    // Members are built in declaration order, so the fixture home and its defaults exist before
    // the coordinator reads them.
    FixtureHome fx{Places::Table::Linux};
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    QmlHarness qml;
    QQuickItem* pane = nullptr;
    SystemDataPaneModel* model = nullptr;

    PaneRig()
    {
        // launchTurn: false keeps the pane from starting an analysis of its own, so each test
        // decides when one runs. The window is 1000 by 760.
        pane = qml.loadSource("import Morvane\nSystemDataPane { launchTurn: false }\n", {}, {1000, 760});
        // A failed load leaves pane and model null, so every pane test checks model first.
        if (pane)
            model = pane->property("model").value<SystemDataPaneModel*>();
        if (model)
            model->setServices(&activity, &coordinator, nullptr);
    }
    // In the pane, or in the window's overlay where the alert opens.
    QQuickItem* find(const QString& name) const
    {
        // The pane's own tree is searched first. The window's content item also holds overlays
        // such as the removal alert.
        if (QQuickItem* found = findIn(pane, name))
            return found;
        return qml.window() ? findIn(qml.window()->contentItem(), name) : nullptr;
    }
    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        // A missing item gives a "<no name>" text instead of a null dereference, so a QCOMPARE
        // fails with a readable message.
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        // QVERIFY2 returns from click on failure, before the null item could be used.
        QVERIFY2(item, qPrintable(name));
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(item));
    }
};

// A pane model with its own activity and coordinator.
struct ModelRig {
    // The same order rule as PaneRig: the home, then the activity and coordinator, then the model
    // that uses them.
    FixtureHome fx{Places::Table::Linux};
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    SystemDataPaneModel model;
    // Declared after the model, so it is built after it. It then checks every change the row model
    // makes for the whole test and reports breaches as test failures.
    QAbstractItemModelTester tester{model.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    ModelRig() { model.setServices(&activity, &coordinator, nullptr); }

    ToolActivity::State::Kind activityKind() const
    {
        // Reads the activity state the model publishes under its tool key.
        return activity.state(QLatin1String(SystemDataPaneModel::toolKey)).kind;
    }
};

// A pane model with its own activity and coordinator (over the settings
// file `store`) in the home of a rig already made.
struct ModelInHome {
    // Declared first, so it is built from the store path before the coordinator below takes it.
    Defaults defaults;
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{defaults};
    SystemDataPaneModel model;

    // The store path lies in another rig's home, so both models show paths relative to the same
    // home.
    explicit ModelInHome(const QString& store) : defaults(store) { model.setServices(&activity, &coordinator, nullptr); }
};

QString bytes(qint64 count) { return Texts::byteCount(count); }

// Selects a places table (and so the platform's words) for a scope.
struct InTable {
    // Initialised before the constructor body runs, so the table in force is saved before select
    // changes it; the destructor puts it back.
    Places::Table saved = Places::selected();
    explicit InTable(Places::Table table) { Places::select(table); }
    ~InTable() { Places::select(saved); }
};

// The scene rectangle of `item`.
QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The visible text item below `parent` that reads `text`.
QQuickItem* findText(QQuickItem* parent, const QString& text)
{
    // Only visible QQuickText items count, so hidden copies of a title are skipped.
    for (QQuickItem* child : parent->childItems()) {
        if (child->isVisible() && child->inherits("QQuickText") && child->property("text").toString() == text)
            return child;
        if (QQuickItem* found = findText(child, text))
            return found;
    }
    return nullptr;
}

using Row = QHash<int, QVariant>;

// Every role of one row.
Row rowAt(const QAbstractItemModel& model, int row)
{
    // Reads every role the model names, so two rows compare on all their values.
    Row values;
    const QModelIndex at = model.index(row, 0);
    const QList<int> roles = model.roleNames().keys();
    for (int role : roles)
        values.insert(role, model.data(at, role));
    return values;
}

QList<Row> allRows(const QAbstractItemModel& model)
{
    QList<Row> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << rowAt(model, row);
    return rows;
}

// The first row and role where `got` differs from `want`; empty when none.
QString difference(const QAbstractItemModel& model, const QList<Row>& got, const QList<Row>& want)
{
    // A row-count mismatch is reported first, since the rows could not be paired.
    if (got.size() != want.size())
        return QStringLiteral("%1 rows, expected %2").arg(got.size()).arg(want.size());
    for (int row = 0; row < got.size(); ++row) {
        // Only the roles present in want are compared; extra roles in got are ignored.
        for (auto it = want[row].cbegin(); it != want[row].cend(); ++it) {
            if (got[row].value(it.key()) != it.value()) {
                QString shown;
                // QDebug writes both QVariants, with their types, into the message.
                QDebug(&shown) << got[row].value(it.key()) << "expected" << it.value();
                return QStringLiteral("row %1, %2: %3").arg(row).arg(QString::fromUtf8(model.roleNames().value(it.key())), shown);
            }
        }
    }
    return {};
}

// What a view that keeps every row's values and follows only the model's
// signals shows: rows come and go as inserted, removed and moved, and a row's
// values are fetched when it comes and again when its data is said to change.
// After each change of rows, every row must still be the one the model has
// there (its `identity` roles); the first that is not is kept in `fault`.
struct RowMirror {
    // Declared first because rows is initialised from it: member order binds the reference before
    // allRows reads the model.
    const QAbstractItemModel& model;
    QList<int> identity;
    // The view's starting state: every row as it is when the mirror is made.
    QList<Row> rows = allRows(model);
    int resets = 0;
    QString fault;

    RowMirror(const QAbstractItemModel& watched, const QList<int>& identityRoles)
        : model(watched)
        , identity(identityRoles)
    {
        // Inserted rows are fetched after the model has them, as a view would do on rowsInserted.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                rows.insert(row, rowAt(model, row));
            check(QStringLiteral("insertion of %1..%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [this](const QModelIndex&, int first, int last) {
            // Removed rows are dropped without reading the model, so a wrong range leaves the
            // wrong rows behind.
            rows.remove(first, last - first + 1);
            check(QStringLiteral("removal of %1..%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
                             const QList<Row> block = rows.mid(first, last - first + 1);
                             rows.remove(first, last - first + 1);
                             // before is an index in the list as it was before the move. Moving
                             // down, removing the block shifts later rows up: moving row 1 before
                             // 4 puts it at 4 - 1 = 3. Moving up, before is used as given.
                             const int at = before > first ? before - int(block.size()) : before;
                             for (int i = 0; i < block.size(); ++i)
                                 rows.insert(at + i, block[i]);
                             check(QStringLiteral("move of %1..%2").arg(first).arg(last));
                         });
        // The mirror re-reads only what the signal names. Rows and roles the model leaves out keep
        // their old values, so a stale mirror shows up when compared with a fresh result.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                             for (int row = top.row(); row <= bottom.row(); ++row) {
                                 const Row now = rowAt(model, row);
                                 // An empty role list means every role changed, so the whole row
                                 // is re-read.
                                 if (roles.isEmpty())
                                     rows[row] = now;
                                 for (int role : roles)
                                     rows[row][role] = now.value(role);
                             }
                         });
        // A reset is counted and rebuilds everything; removalKeepsTheView requires that none
        // happens.
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] {
            ++resets;
            rows = allRows(model);
        });
    }

    void check(const QString& change)
    {
        // Only the first fault is kept; later checks would only echo it.
        if (!fault.isEmpty())
            return;
        // After each change, the mirror's row count must equal the model's.
        if (rows.size() != model.rowCount()) {
            fault = QStringLiteral("after the %1: %2 rows, the model has %3").arg(change).arg(rows.size()).arg(model.rowCount());
            return;
        }
        for (int row = 0; row < rows.size() && fault.isEmpty(); ++row) {
            // Only the identity roles are compared here: which finding sits in each row, not its
            // figures.
            for (int role : std::as_const(identity)) {
                if (rows[row].value(role) != model.data(model.index(row, 0), role)) {
                    fault = QStringLiteral("after the %1: row %2 is %3, the model has %4")
                                .arg(change)
                                .arg(row)
                                .arg(rows[row].value(role).toString(), model.data(model.index(row, 0), role).toString());
                    break;
                }
            }
        }
    }
};

} // namespace

class TestSystemDataPane : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void groupSummary_data();
    void groupSummary();
    void selection();
    void recheck_data();
    void recheck();
    void stopDropsTheRun();
    void analysisResult();
    void reanalyseKeepsTheLastWords();
    void launchTurn_data();
    void launchTurn();
    void analyseWhileWaitingForTheTurn();
    void removalWithRefusal();
    void findingsFollowOtherToolsRemovals();
    void removalKeepsTheView_data();
    void removalKeepsTheView();
    void removalStopped();
    void recheckRecordsTotals();
    void emptyTrashOffered_data();
    void emptyTrashOffered();
    void paneStates();
    void groupRowsLineUp();
    void listOpensAtTheTop();
    void chevronAndVanishedFile();
    void emptyStateBar_data();
    void emptyStateBar();
    void legendHoverClearsOnLeave();
    void paneKeyboard();
    void tabThroughALongList();
    void scrolledToTheEndAndBack();
    void groupsOpenAndCloseByKeys_data();
    void groupsOpenAndCloseByKeys();
    void endToEnd();
};

// --- rules -----------------------------------------------------------------------------------

void TestSystemDataPane::texts_data()
{
    // Every text is computed here and compared in texts(), so a failing row's name says which rule
    // broke.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The separator between parts: a middle dot with a space on each side.
    const QString dot = QStringLiteral(" \u00B7 ");
    QTest::addRow("title before a result") << Rules::headerTitle(false, 0) << "System Data";
    QTest::addRow("title with a result") << Rules::headerTitle(true, 12'300'000'000) << "System Data" + dot + bytes(12'300'000'000);
    // Only the tail is compared. " of it can go." is 14 characters, so the slice is the byte text
    // plus those 14.
    QTest::addRow("status with nothing removable") << Rules::statusLine(true, 0).right(bytes(0).size() + 14)
                                                   << bytes(0) + " of it can go.";
    // headerAction takes two flags. Neither gives Analyse, only the second gives Re-analyse, and
    // only the first gives Stop.
    QTest::addRow("analyse") << Rules::headerActionTitle(Rules::headerAction(false, false)) << "Analyse";
    QTest::addRow("re-analyse") << Rules::headerActionTitle(Rules::headerAction(false, true)) << "Re-analyse";
    QTest::addRow("stop") << Rules::headerActionTitle(Rules::headerAction(true, false)) << "Stop";
    // An empty report gives "Measuring"; any other label is shown as reported.
    QTest::addRow("label before a report") << Rules::progressLabel({}) << "Measuring";
    QTest::addRow("label of a report") << Rules::progressLabel("Scanning Logs...") << "Scanning Logs...";
    // Progress truncates: 0.479 shows as 47%, not 48%.
    QTest::addRow("percent truncated") << Rules::progressPercent(0.479) << "47%";
    QTest::addRow("percent complete") << Rules::progressPercent(1.0) << "100%";
    // NaN is treated as no progress and shows 0%.
    QTest::addRow("percent of NaN") << Rules::progressPercent(std::nan("")) << "0%";
    // Shares round to the nearest percent: 0.005 is 0.5% and rounds up to 1%, while 0.0049 rounds
    // down to 0%.
    QTest::addRow("share half rounds up") << Rules::sharePercent(0.005) << "1%";
    QTest::addRow("share below half") << Rules::sharePercent(0.0049) << "0%";
    QTest::addRow("share whole") << Rules::sharePercent(1.0) << "100%";
    // Counts use the singular for one and the plural for zero.
    QTest::addRow("one item") << Rules::itemCount(1) << "1 item";
    QTest::addRow("no items") << Rules::itemCount(0) << "0 items";
    QTest::addRow("box help") << Rules::groupBoxHelp("Cookies & Web Storage") << "Select everything in Cookies & Web Storage";
    QTest::addRow("nothing selected") << Rules::footerSummary(0, 0) << "Nothing selected";
    QTest::addRow("one selected keeps the plural") << Rules::footerSummary(1'200'000'000, 1)
                                                   << bytes(1'200'000'000) + " selected" + dot + "1 item";
    // The button keeps its words with nothing selected, showing the byte text for zero.
    QTest::addRow("button with nothing") << Rules::footerButtonTitle(0) << "Move " + bytes(0) + " to Trash";
    QTest::addRow("confirm one") << Rules::confirmTitle(1) << "Move 1 item to Trash?";
    QTest::addRow("confirm three") << Rules::confirmTitle(3) << "Move 3 items to Trash?";
    QTest::addRow("confirm message") << Rules::confirmMessage(500'000'000)
                                     << "This frees " + bytes(500'000'000) + " once the Trash is emptied. Nothing is removed permanently.";
    // bannerTitle takes bytes moved, items moved and items not moved. The not-moved part appears
    // only when that count is above zero.
    QTest::addRow("banner three moved") << Rules::bannerTitle(3'500'000'000, 3, 0) << bytes(3'500'000'000) + " moved to Trash" + dot + "3 items";
    QTest::addRow("banner one moved") << Rules::bannerTitle(1000, 1, 0) << bytes(1000) + " moved to Trash" + dot + "1 item";
    QTest::addRow("banner some not moved") << Rules::bannerTitle(1000, 1, 2) << bytes(1000) + " moved to Trash" + dot + "1 item" + dot + "2 not moved";
    // With nothing moved, the title becomes a sentence of its own, whatever the not-moved count.
    QTest::addRow("banner nothing moved") << Rules::bannerTitle(0, 0, 2) << "Nothing was moved to the Trash";
    // With a not-moved count, the detail says how many stay listed, singular or plural.
    QTest::addRow("detail one stays") << Rules::bannerDetail(0, 1, 4) << "1 item could not be moved and stays listed.";
    QTest::addRow("detail two stay") << Rules::bannerDetail(0, 2, 4) << "2 items could not be moved and stay listed.";
    // With none left behind, the last argument decides: 4 gives the Trash sentence, 0 says the
    // space is back.
    QTest::addRow("detail trash holds") << Rules::bannerDetail(1, 0, 4) << "The Trash still holds this space until you empty it.";
    QTest::addRow("detail space back") << Rules::bannerDetail(1, 0, 0) << "The space is back.";
    // While emptying, the title is "Emptying" followed by an ellipsis character.
    QTest::addRow("emptying") << Rules::emptyTrashTitle(true) << "Emptying\u2026";
    QTest::addRow("removable key") << Rules::removableKey(4'500'000'000) << bytes(4'500'000'000) + " Morvane can remove";
    QTest::addRow("shown-only key") << Rules::shownOnlyKey(1'500'000'000) << bytes(1'500'000'000) + " shown, never offered";
    // With no highlighted group, or one whose flag says it is gone, the subtitle falls back to
    // "System Data".
    QTest::addRow("subtitle without highlight") << Rules::chartSubtitle({}, false, 0) << "System Data";
    QTest::addRow("subtitle of a gone group") << Rules::chartSubtitle("Logs", false, 0) << "System Data";
    QTest::addRow("subtitle of a group") << Rules::chartSubtitle("Logs", true, 2'000'000'000) << "Logs" + dot + bytes(2'000'000'000);
    QTest::addRow("legend of twelve") << Rules::legendSubtitle(12, false) << "12 items";
    QTest::addRow("used legend") << Rules::usedLegend(2'000'000) << "Used" + dot + bytes(2'000'000);
    QTest::addRow("access granted") << Rules::accessStatus(true) << "Granted";
    QTest::addRow("access missing") << Rules::accessStatus(false) << "Not granted";
    // The scope rows' tag words are the same on both platforms, so they are checked outside the
    // platform blocks.
    QTest::addRow("second scope row tag") << Rules::tagText(Rules::scopeRowList().at(1).tag) << "Review first";
    QTest::addRow("third scope row tag") << Rules::tagText(Rules::scopeRowList().at(2).tag) << "Shown, not offered";
    {
        // The macOS words.
        InTable macOS(Places::Table::macOS);
        QTest::addRow("macOS status before a result")
            << Rules::statusLine(false, 0)
            << "Not analysed yet. Storage settings will not say what is in these folders. Morvane will.";
        QTest::addRow("macOS status with a result")
            << Rules::statusLine(true, 4'100'000'000)
            << "System Data, plus the Developer, Mail and app folders Storage settings files elsewhere and explains just "
               "as poorly. " + bytes(4'100'000'000) + " of it can go.";
        // The legend of a protected group names the operating system on macOS; on Linux it says
        // "the system".
        QTest::addRow("macOS legend of a protected kind") << Rules::legendSubtitle(1, true) << "1 item" + dot + "macOS needs these";
        QTest::addRow("macOS first scope row") << Rules::scopeRowList().at(0).title
                                               << "Device backups, Mail downloads, Homebrew and other caches";
        QTest::addRow("macOS second scope row") << Rules::scopeRowList().at(1).title << "Local Time Machine snapshots";
        QTest::addRow("macOS third scope row") << Rules::scopeRowList().at(2).title
                                               << "Swap, iCloud local copies, system frameworks";
        // On macOS, progress labels pass through unchanged.
        QTest::addRow("macOS phase") << Rules::progressLabel("Scanning Spotlight...") << "Scanning Spotlight...";
        QTest::addRow("macOS access") << Rules::accessLabel() << "Needs Full Disk Access";
        QTest::addRow("macOS finding name") << PlatformWords::systemDataFindingName("Spotlight Index") << "Spotlight Index";
        QTest::addRow("macOS group name") << SystemDataCategories::title(Cat::spotlightIndex) << "Spotlight Index";
    }
    {
        // The Linux words: what the analysis looks at there.
        InTable linux(Places::Table::Linux);
        QTest::addRow("Linux status before a result")
            << Rules::statusLine(false, 0)
            << "Not analysed yet. Disk usage views will not say what is in these folders. Morvane will.";
        QTest::addRow("Linux status with a result")
            << Rules::statusLine(true, 4'100'000'000)
            << "System folders, caches and app data, plus the developer and mail folders a disk usage view lumps "
               "together and explains just as poorly. " + bytes(4'100'000'000) + " of it can go.";
        QTest::addRow("Linux legend of a protected kind") << Rules::legendSubtitle(1, true) << "1 item" + dot + "the system needs these";
        QTest::addRow("Linux first scope row") << Rules::scopeRowList().at(0).title
                                               << "Package manager and app caches, logs and crash reports";
        QTest::addRow("Linux second scope row") << Rules::scopeRowList().at(1).title
                                                << "App data, Flatpak and Snap app folders, SDKs";
        QTest::addRow("Linux third scope row") << Rules::scopeRowList().at(2).title << "Swap, system folders, kernel modules";
        // On Linux, macOS phase names are rewritten: the Spotlight phase reads as search indexes,
        // and the remaining Library phase reads as the rest of the home folder. Other phases pass
        // through.
        QTest::addRow("Linux phase") << Rules::progressLabel("Scanning Spotlight...") << "Scanning search indexes...";
        QTest::addRow("Linux phase of the rest") << Rules::progressLabel("Scanning remaining Library data...")
                                                 << "Scanning the rest of the home folder...";
        QTest::addRow("Linux phase kept") << Rules::progressLabel("Scanning Logs...") << "Scanning Logs...";
        QTest::addRow("Linux access") << Rules::accessLabel() << "Folder access";
        // The same finding and group become "Search Index" on Linux.
        QTest::addRow("Linux finding name") << PlatformWords::systemDataFindingName("Spotlight Index") << "Search Index";
        QTest::addRow("Linux group name") << SystemDataCategories::title(Cat::spotlightIndex) << "Search Index";
        // The box help is built from the Linux title of systemLibrary.
        QTest::addRow("Linux box help") << Rules::groupBoxHelp(SystemDataCategories::title(Cat::systemLibrary))
                                        << "Select everything in System Folders";
    }
}

void TestSystemDataPane::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestSystemDataPane::groupSummary_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("review");
    QTest::addColumn<qint64>("shownOnly");
    QTest::addColumn<int>("tag");
    // groupTag(count, review, shownOnly): an empty group, and a group made only of shown-only
    // findings, are both tagged shown-only.
    QTest::addRow("empty group") << qint64(0) << qint64(0) << qint64(0) << int(Rules::Tag::shownOnly);
    QTest::addRow("only protected") << qint64(2) << qint64(0) << qint64(2) << int(Rules::Tag::shownOnly);
    // Any review finding tags the group review, even among safe ones.
    QTest::addRow("one review among safe") << qint64(3) << qint64(1) << qint64(0) << int(Rules::Tag::review);
    // Safe findings alongside some protected ones still tag the group safe.
    QTest::addRow("safe and protected") << qint64(3) << qint64(0) << qint64(1) << int(Rules::Tag::safe);
}

void TestSystemDataPane::groupSummary()
{
    QFETCH(qint64, count);
    QFETCH(qint64, review);
    QFETCH(qint64, shownOnly);
    QFETCH(int, tag);
    QCOMPARE(int(Rules::groupTag(count, review, shownOnly)), tag);
    // The numbers of the empty state and the overview bar never leave 0…1.
    QCOMPARE(Rules::usedFraction(5, 0), 0.0);
    QCOMPARE(Rules::usedFraction(3, 4), 0.75);
    QCOMPARE(Rules::removableShare(4'500, 6'000), 0.75);
    // Nothing removable out of nothing is also 0.
    QCOMPARE(Rules::removableShare(0, 0), 0.0);
}

// --- selection --------------------------------------------------------------------------------

void TestSystemDataPane::selection()
{
    ModelRig rig;
    const QString home = rig.fx.home();
    // Every finding's file is written first, so finding() records its identity.
    for (const char* name : {".cache/a", ".cache/b", ".cache/c", "swapfile", "logs", "kept"})
        rig.fx.writeFile(QString::fromLatin1(name), 10);
    // Groups by size: VM & Swap 5,000; App Caches 300 + 200 + 100 = 600; Logs 50 + 40 = 90. "kept"
    // is protected by an override inside the otherwise safe Logs group.
    QList<SystemDataItem> items = {
        finding("a", home + "/.cache/a", 300, Cat::caches),
        finding("b", home + "/.cache/b", 200, Cat::caches),
        finding("c", home + "/.cache/c", 100, Cat::caches),
        finding("swap", home + "/swapfile", 5000, Cat::vmSwap),
        finding("logs", home + "/logs", 50, Cat::logs),
        finding("kept", home + "/kept", 40, Cat::logs, ItemSafety::protected_),
    };
    // applyResult replaces the result directly, without running an analysis.
    rig.model.applyResult(items, 0);
    SystemDataRows& rows = *rig.model.rows();
    // Group indices are looked up by display name, because they follow the size order.
    const int caches = rows.groupIndex("App Caches");
    const int swap = rows.groupIndex("VM & Swap");
    const int logs = rows.groupIndex("Logs");
    QCOMPARE(swap, 0); // largest first
    // The largest group is open after an analysis; nothing is selected.
    QCOMPARE(rig.model.expandedCategories(), QStringList{"VM & Swap"});
    QCOMPARE(rig.model.footerSummary(), QStringLiteral("Nothing selected"));
    QVERIFY(!rig.model.footerEnabled());

    // The group is opened before its first item, "a" (the largest), is picked.
    rows.toggleOpen(caches);
    // One of three selected gives the partial state.
    rows.toggleItem(caches, 0);
    QCOMPARE(rows.selectionState(caches), int(SelectionState::Partial));
    // Toggling a partly selected group selects all of it; toggling again clears it.
    rows.toggleGroup(caches);
    QCOMPARE(rows.selectionState(caches), int(SelectionState::All));
    QCOMPARE(rig.model.selectedCount(), 3);
    rows.toggleGroup(caches);
    QCOMPARE(rows.selectionState(caches), int(SelectionState::None));
    QCOMPARE(rig.model.selectedCount(), 0);

    // A protected group has no box and selects nothing; a mixed group
    // selects only what may go.
    QVERIFY(!rows.data(rows.index(rows.rowOfGroup(swap)), SystemDataRows::HasBoxRole).toBool());
    // Toggling the protected group or its item selects nothing.
    rows.toggleGroup(swap);
    rows.toggleItem(swap, 0);
    QCOMPARE(rig.model.selectedCount(), 0);
    // Logs selects only its safe finding. The state still reads All, since the protected one
    // cannot be chosen.
    rows.toggleGroup(logs);
    QCOMPARE(rows.selectionState(logs), int(SelectionState::All));
    QCOMPARE(rig.model.selectedRemovableItems().size(), 1);
    // 50 bytes in one item: the protected 40 bytes are left out.
    QCOMPARE(rig.model.footerSummary(), bytes(50) + " selected \u00B7 1 item");
    QCOMPARE(rig.model.confirmTitle(), QStringLiteral("Move 1 item to Trash?"));

    // A vanished finding's id stays selected but counts nowhere.
    rows.toggleItem(caches, 0);
    QList<SystemDataItem> fewer = items;
    fewer.removeFirst();
    rig.model.applyResult(fewer, 0);
    // Only the logs finding still counts, though the id of "a" is still in the selection.
    QCOMPARE(rig.model.selectedRemovableItems().size(), 1);

    // Re-analysing clears the selection and the open groups.
    FakeAnalysis analysis{items, nullptr};
    rig.model.setAnalysis(analysis.function());
    rig.model.startAnalysis();
    // Checked straight after startAnalysis, before the run returns, so the clearing is immediate.
    QCOMPARE(rig.model.selectedCount(), 0);
    QVERIFY(rig.model.expandedCategories().isEmpty());
    // Waiting for the result lets the run finish before the rig is destroyed.
    QTRY_VERIFY(rig.model.hasResult());
}

// --- re-check -----------------------------------------------------------------------------------

void TestSystemDataPane::recheck_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("back");
    // present and back are the expected sizes of evaluate's two lists.
    QTest::addRow("nothing changed") << "none" << 2 << 0;
    QTest::addRow("folder vanished") << "vanish" << 1 << 0;
    QTest::addRow("folder re-created") << "recreate" << 1 << 0;
    QTest::addRow("put back from the Trash") << "putBack" << 2 << 1;
    QTest::addRow("re-created after its removal") << "recreateRemoved" << 2 << 0;
}

void TestSystemDataPane::recheck()
{
    QFETCH(QString, change);
    QFETCH(int, present);
    QFETCH(int, back);
    FixtureHome fx(Places::Table::Linux);
    // Real folders with content, so the app and gone findings carry identities.
    fx.writeFile(".cache/app/blob", 4096);
    fx.writeFile(".cache/gone/blob", 4096);
    const SystemDataItem app = finding("app", fx.path(".cache/app"), 4096, Cat::caches);
    // A path outside the fixture home, marked as not a file below.
    SystemDataItem snapshot = finding("snap", "/.MobileBackups/2026", 0, Cat::timeMachineSnapshots);
    snapshot.isFile = false;
    SystemDataItem removed = finding("gone", fx.path(".cache/gone"), 4096, Cat::caches);
    // The removed finding is in the Trash (renamed, so it keeps its identity).
    QVERIFY(QDir().rename(fx.path(".cache/gone"), fx.trashFiles() + "/gone"));
    // The app folder disappears, so only the snapshot is present.
    if (change == "vanish")
        QVERIFY(QDir(fx.path(".cache/app")).removeRecursively());
    if (change == "recreate") {
        // The old folder is kept elsewhere, so the new one cannot get its inode.
        QVERIFY(QDir().rename(fx.path(".cache/app"), fx.path("app.old")));
        fx.writeFile(".cache/app/blob", 4096);
    }
    // The removed folder returns from the Trash with its identity and counts as back. App,
    // snapshot and gone give 2 + 1.
    if (change == "putBack")
        QVERIFY(QDir().rename(fx.trashFiles() + "/gone", fx.path(".cache/gone")));
    // A new empty folder at the removed path has a different identity, so it is not back.
    if (change == "recreateRemoved")
        fx.makeDir(".cache/gone");
    // evaluate is static: the current findings first, then the removed ones.
    const auto outcome = SystemDataPaneModel::evaluate({app, snapshot}, {removed});
    // The sum shows nothing was lost or invented; back is then checked on its own.
    QCOMPARE(outcome.present.size() + outcome.back.size(), present + back);
    QCOMPARE(outcome.back.size(), back);
    // The snapshot is never dropped.
    QVERIFY(outcome.present.contains(snapshot));
}

// --- analysis ---------------------------------------------------------------------------------------

void TestSystemDataPane::stopDropsTheRun()
{
    // The gated run stays between its two reports until the test opens the gate.
    ModelRig rig;
    FakeAnalysis analysis{{finding("a", rig.fx.path(".cache/a"), 10, Cat::caches)}, std::make_shared<Gate>()};
    rig.model.setAnalysis(analysis.function());
    rig.model.startAnalysis();
    // The activity turns to running as soon as the run starts.
    QCOMPARE(rig.activityKind(), ToolActivity::State::Kind::running);
    // Once the first report lands, the percentage text and a progress activity follow.
    QTRY_COMPARE(rig.model.scanProgress(), 0.47);
    QCOMPARE(rig.model.progressPercent(), QStringLiteral("47%"));
    QCOMPARE(rig.activityKind(), ToolActivity::State::Kind::progress);
    // Stop returns the activity to idle and the pane to its empty content at once, without waiting
    // for the run.
    rig.model.stopAnalysis();
    rig.model.stopAnalysis(); // a second Stop changes nothing
    QCOMPARE(rig.activityKind(), ToolActivity::State::Kind::idle);
    QCOMPARE(rig.model.content(), int(Rules::Empty));
    // The spy is made before the gate opens, so the dropped signal cannot be missed.
    QSignalSpy dropped(&rig.model, &SystemDataPaneModel::runDropped);
    analysis.gate->open();
    QVERIFY(dropped.wait());
    // The late report and the late result changed nothing.
    QCOMPARE(rig.model.scanProgress(), 0.47);
    QVERIFY(!rig.model.hasResult());
    QCOMPARE(rig.activityKind(), ToolActivity::State::Kind::idle);
    // A stopped run records no total with the coordinator.
    QVERIFY(!rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey)));
}

// Re-analyse drops the result at once, but the header keeps the last
// result's words (never "Not analysed yet") until the new one lands, and
// after a Stop.
void TestSystemDataPane::reanalyseKeepsTheLastWords()
{
    ModelRig rig;
    // writeFile returns the written path, so the finding points at a real file.
    FakeAnalysis first{{finding("logs", rig.fx.writeFile("l", 10), 2'000, Cat::logs)}, nullptr};
    rig.model.setAnalysis(first.function());
    // Before any result, the status line is the not-analysed text.
    QCOMPARE(rig.model.statusLine(), Rules::statusLine(false, 0));
    rig.model.startAnalysis();
    QTRY_VERIFY(rig.model.hasResult());
    const QString title = rig.model.headerTitle();
    const QString words = rig.model.statusLine();
    QCOMPARE(words, Rules::statusLine(true, 2'000));

    // The second run finds the same file plus another: 2,000 + 5,000 = 7,000 removable bytes.
    FakeAnalysis second{{finding("logs", rig.fx.path("l"), 2'000, Cat::logs),
                         finding("more", rig.fx.writeFile("m", 10), 5'000, Cat::logs)},
                        std::make_shared<Gate>()};
    rig.model.setAnalysis(second.function());
    rig.model.startAnalysis();
    // The old result is gone as soon as the new run starts.
    QVERIFY(!rig.model.hasResult());
    QCOMPARE(rig.model.content(), int(Rules::Analysing));
    QTRY_COMPARE(rig.model.scanProgress(), 0.47);
    // Mid-run, the header still shows the first result's words and title.
    QCOMPARE(rig.model.statusLine(), words);
    QCOMPARE(rig.model.headerTitle(), title);
    second.gate->open();
    QTRY_VERIFY(rig.model.hasResult());
    QCOMPARE(rig.model.statusLine(), Rules::statusLine(true, 7'000));

    // Stopped, the last result's words stay.
    FakeAnalysis third{{}, std::make_shared<Gate>()};
    // An empty, gated third run, stopped at once; the 7,000-byte words stay.
    rig.model.setAnalysis(third.function());
    rig.model.startAnalysis();
    rig.model.stopAnalysis();
    QCOMPARE(rig.model.statusLine(), Rules::statusLine(true, 7'000));
    // The held run is waited out, so its thread is done before the rig goes.
    QSignalSpy dropped(&rig.model, &SystemDataPaneModel::runDropped);
    third.gate->open();
    QVERIFY(dropped.wait());
}

void TestSystemDataPane::analysisResult()
{
    ModelRig rig;
    // Logs 2,000 bytes are safe and swap 6,000 are protected: 8,000 found, 2,000 removable.
    FakeAnalysis analysis{{finding("logs", rig.fx.writeFile("l", 10), 2'000, Cat::logs),
                           finding("swap", rig.fx.writeFile("swapfile", 10), 6'000, Cat::vmSwap)},
                          nullptr};
    rig.model.setAnalysis(analysis.function());
    QSignalSpy finished(&rig.model, &SystemDataPaneModel::scanningChanged);
    rig.model.startAnalysis();
    // While the first run is going, a second start is ignored, so runs stays 1.
    rig.model.startAnalysis(); // a second Analyse starts nothing
    QTRY_VERIFY(rig.model.hasResult());
    QCOMPARE(*analysis.runs, 1);
    QCOMPARE(rig.model.headerTitle(), "System Data \u00B7 " + bytes(8'000));
    QVERIFY(rig.model.statusLine().endsWith(bytes(2'000) + " of it can go."));
    // The coordinator records only the removable part: 2,000 bytes in one item.
    const auto total = rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey));
    QVERIFY(total);
    QCOMPARE(total->bytes, 2'000);
    QCOMPARE(total->items, 1);
    const auto state = rig.activity.state(QLatin1String(SystemDataPaneModel::toolKey));
    QCOMPARE(state.kind, ToolActivity::State::Kind::finished);
    // The activity summary shows the whole 8,000 found.
    QCOMPARE(state.summary, bytes(8'000));
    // 2,000 of 8,000 is 0.25.
    QCOMPARE(rig.model.removableShare(), 0.25);
    QCOMPARE(rig.model.slices().size(), 2);
    // The first slice is the largest group, VM & Swap, with the Linux legend words for a protected
    // group.
    QCOMPARE(rig.model.slices().first().toMap().value("subtitle").toString(),
             QStringLiteral("1 item \u00B7 the system needs these"));
    // Focusing a group opens it and clears the highlight; a gone highlight
    // gives the plain subtitle.
    rig.model.hoverCategory("Logs", true);
    QCOMPARE(rig.model.chartSubtitle(), "Logs \u00B7 " + bytes(2'000));
    QSignalSpy focus(&rig.model, &SystemDataPaneModel::focusRequested);
    // Focus emits focusRequested once, clears the highlight, and opens Logs beside the group
    // already open after the analysis.
    rig.model.focusCategory("Logs");
    QCOMPARE(focus.size(), 1);
    QVERIFY(rig.model.highlighted().isEmpty());
    QCOMPARE(rig.model.expandedCategories(), (QStringList{"Logs", "VM & Swap"}));
    // A highlight naming a group absent from the result gives the plain subtitle.
    rig.model.setHighlighted("Mail Storage");
    QCOMPARE(rig.model.chartSubtitle(), QStringLiteral("System Data"));
}

void TestSystemDataPane::launchTurn_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addRow("launch scans on") << true;
    QTest::addRow("launch scans off") << false;
}

void TestSystemDataPane::launchTurn()
{
    QFETCH(bool, enabled);
    ModelRig rig;
    // The launch setting is written to the rig's own defaults; the row decides whether the launch
    // turn analyses.
    rig.fx.defaults().setBool(Defaults::backgroundScanOnLaunch, enabled);
    FakeAnalysis analysis{{}, nullptr};
    rig.model.setAnalysis(analysis.function());
    // A 1 ms poll keeps the wait for the turn short.
    rig.model.setPollInterval(std::chrono::milliseconds(1));
    bool done = false;
    // The coroutine lambda captures by reference, so it must finish while the rig and done still
    // live. QTRY_VERIFY spins the event loop until it does.
    auto launch = [&]() -> QCoro::Task<> {
        QCoro::Task<> turn = rig.model.waitForTurnAndAnalyse();
        co_await turn;
        done = true;
    };
    // The task is held in a variable until the end of the test.
    [[maybe_unused]] auto task = launch();
    QTRY_VERIFY(done);
    // With launch scans off, the turn ends without any run.
    QCOMPARE(*analysis.runs, enabled ? 1 : 0);
    QCOMPARE(rig.model.hasResult(), enabled);
    // Either way, the coordinator is free afterwards.
    QVERIFY(!rig.coordinator.isBusy());
    // No second launch analysis in the same run.
    done = false;
    [[maybe_unused]] auto again = launch();
    QTRY_VERIFY(done);
    QCOMPARE(*analysis.runs, enabled ? 1 : 0);
}

void TestSystemDataPane::analyseWhileWaitingForTheTurn()
{
    ModelRig rig;
    FakeAnalysis analysis{{}, nullptr};
    rig.model.setAnalysis(analysis.function());
    bool otherHasTurn = false;
    auto other = [&]() -> QCoro::Task<> {
        // Another tool takes the automatic-scan turn first, so the pane's wait must queue behind
        // it.
        QCoro::Task<bool> asking = rig.coordinator.beginAutoScan(QStringLiteral("smartScan"));
        otherHasTurn = co_await asking;
    };
    [[maybe_unused]] auto first = other();
    QTRY_VERIFY(otherHasTurn);
    bool done = false;
    auto launch = [&]() -> QCoro::Task<> {
        QCoro::Task<> turn = rig.model.waitForTurnAndAnalyse();
        co_await turn;
        done = true;
    };
    [[maybe_unused]] auto task = launch();
    // A manual Analyse does not wait for the turn: its result lands while the other tool still
    // holds it.
    rig.model.startAnalysis();
    QTRY_VERIFY(rig.model.hasResult());
    // Once the other turn ends, the pane's wait completes without analysing again, so there is one
    // run in all.
    rig.coordinator.finishTurn();
    QTRY_VERIFY(done);
    QCOMPARE(*analysis.runs, 1);
    QVERIFY(!rig.coordinator.isBusy());
}

// --- removal -----------------------------------------------------------------------------------------

void TestSystemDataPane::removalWithRefusal()
{
    ModelRig rig;
    // 8 KB of cache in its own folder; the finding points at the folder, not the file.
    const QString cache = rig.fx.writeFile(".cache/app/data", 8192);
    // The keyrings folder is personal: the guard refuses it as junk.
    const QString keyring = rig.fx.writeFile(".local/share/keyrings/login.keyring", 4096);
    const SystemDataItem a = finding("app", rig.fx.path(".cache/app"), 8192, Cat::caches);
    const SystemDataItem k = finding("keyring", keyring, 4096, Cat::caches);
    // Both findings are App Caches, so group 0 is that group, and toggling it selects both.
    rig.model.applyResult({a, k}, 0);
    SystemDataRows& rows = *rig.model.rows();
    rows.toggleGroup(0);
    QCOMPARE(rig.model.selectedCount(), 2);
    // requestRemoval only opens the confirmation; nothing moves until confirmRemoval.
    rig.model.requestRemoval();
    QVERIFY(rig.model.confirmDelete());
    // Made before confirming, so the disk change is caught.
    QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
    rig.model.confirmRemoval();
    // Confirming closes the alert and marks the removal as under way at once.
    QVERIFY(!rig.model.confirmDelete());
    QVERIFY(rig.model.isDeleting());
    QTRY_VERIFY(!rig.model.isDeleting());
    // One disk-change event for the whole removal.
    QCOMPARE(disk.size(), 1);
    QVERIFY(!QFile::exists(cache));
    QVERIFY(QFile::exists(keyring));
    // The figures match the banner: 8,192 bytes in one moved item, and one item not moved.
    QCOMPARE(rig.model.lastRemoval(), (SystemDataPaneModel::Removal{1, 8192, 1}));
    QCOMPARE(rig.model.bannerTitle(), bytes(8192) + " moved to Trash \u00B7 1 item \u00B7 1 not moved");
    // Something moved, so the banner does not warn.
    QVERIFY(!rig.model.bannerWarns());
    // The refused finding stays listed and selected; the moved one left both.
    QCOMPARE(rig.model.result()->items, QList<SystemDataItem>{k});
    QCOMPARE(rig.model.selectedCount(), 1);
    QCOMPARE(rig.model.removedItems(), QList<SystemDataItem>{a});
    // The keyring is still listed, in a safe category, so it alone remains in the coordinator's
    // total.
    QCOMPARE(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->items, 1);

    // Nothing moved: the warning banner, no Empty Trash.
    rig.model.confirmRemoval();
    QTRY_VERIFY(!rig.model.isDeleting());
    QVERIFY(rig.model.bannerWarns());
    QCOMPARE(rig.model.bannerTitle(), QStringLiteral("Nothing was moved to the Trash"));
    QCOMPARE(rig.model.bannerDetail(), QStringLiteral("1 item could not be moved and stays listed."));
    // With nothing moved, the banner offers no Empty Trash.
    QVERIFY(!rig.model.bannerShowsEmptyTrash());

    // The moved finding, put back, comes back unselected.
    const QStringList trashed = QDir(rig.fx.trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    QCOMPARE(trashed.size(), 1);
    QVERIFY(QDir().rename(rig.fx.trashFiles() + "/" + trashed.first(), rig.fx.path(".cache/app")));
    // A disk event makes the model re-check; the put-back folder keeps its identity and returns.
    DiskEvents::shared().post();
    QTRY_COMPARE(rig.model.result()->items.size(), 2);
    QVERIFY(rig.model.removedItems().isEmpty());
    QCOMPARE(rig.model.selectedCount(), 1);
    // It comes back unselected, while the keyring stays selected.
    QVERIFY(!rig.model.selectedItems().contains(a.id));
}

// A finding another tool moved away (a clean) leaves the result and its
// figures; put back, it comes back; a new analysis that finds it again lists
// it once.
void TestSystemDataPane::findingsFollowOtherToolsRemovals()
{
    ModelRig rig;
    rig.fx.writeFile(".cache/app/data", 8192);
    rig.fx.writeFile(".cache/other/data", 4096);
    const SystemDataItem a = finding("app", rig.fx.path(".cache/app"), 8192, Cat::caches);
    const SystemDataItem b = finding("other", rig.fx.path(".cache/other"), 4096, Cat::caches);
    rig.model.applyResult({a, b}, 0);
    // Moved into the fixture's Trash by hand, where another tool's removal would leave it.
    const QString aside = rig.fx.path(".local/share/Trash/files/app");
    // Nothing has used the Trash in this home yet, so its files folder is made first.
    QVERIFY(QDir().mkpath(rig.fx.trashFiles()));
    QVERIFY(QDir().rename(a.path, aside));
    // The disk event starts the re-check that drops the missing finding.
    DiskEvents::shared().post();
    QTRY_COMPARE(rig.model.result()->items, QList<SystemDataItem>{b});
    // The coordinator's total follows: only the 4,096 bytes of "other" remain.
    QCOMPARE(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->bytes, 4096);

    QVERIFY(QDir().rename(aside, a.path));
    DiskEvents::shared().post();
    QTRY_COMPARE(rig.model.result()->items.size(), 2);
    // Put back, both count again: 8,192 + 4,096.
    QCOMPARE(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->bytes, 8192 + 4096);

    // Away again, then a new analysis finds it back by itself: one row.
    QVERIFY(QDir().rename(a.path, aside));
    DiskEvents::shared().post();
    QTRY_COMPARE(rig.model.result()->items.size(), 1);
    QVERIFY(QDir().rename(aside, a.path));
    // A new finding for the same path with a new id, as a fresh analysis would report it.
    const SystemDataItem again = finding("app", a.path, 8192, Cat::caches);
    rig.model.setAnalysis([again, b](const CancelToken&, const SystemDataPaneModel::ProgressSink&) {
        return QList<SystemDataItem>{again, b};
    });
    rig.model.startAnalysis();
    QTRY_VERIFY(rig.model.hasResult());
    // Made before posting, so the end of the re-check is seen.
    QSignalSpy rechecked(&rig.model, &SystemDataPaneModel::recheckFinished);
    DiskEvents::shared().post();
    QTRY_VERIFY(!rechecked.isEmpty());
    // The earlier removal record does not add a second row for the same folder.
    QCOMPARE(rig.model.result()->items.size(), 2);
}

void TestSystemDataPane::removalKeepsTheView_data()
{
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("notMoved");
    QTest::addColumn<QStringList>("alsoSelected");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QString>("highlighted");
    // How many extra small App Caches findings to add.
    QTest::addColumn<int>("scattered");
    // Groups, largest first: VM & Swap (s1), App Caches (c1..c5), Logs (l1 l2),
    // System Temp Files (t1), Diagnostic Reports (d1, as large as t1),
    // Application Support (a1). `scattered` more small App Caches findings
    // (x0, x1, ... of 10, 11, ... bytes) are added, and every
    // other one of them moves.
    const QStringList caches{"App Caches"};
    // Moving d1 empties Diagnostic Reports while it is open and highlighted, so its name must
    // leave both.
    QTest::addRow("a group emptied") << QStringList{"d1"} << QStringList{} << QStringList{"c2"}
                                     << QStringList{"App Caches", "Diagnostic Reports", "Application Support"}
                                     << "Diagnostic Reports" << 0;
    // Moving every other App Caches row takes scattered rows out of the middle of an open group.
    QTest::addRow("scattered rows of an open group") << QStringList{"c1", "c3", "c5"} << QStringList{}
                                                     << QStringList{"c4", "l2"} << caches << "" << 0;
    // c3 and l2 are handed over but not moved, so they stay, along with their selection.
    QTest::addRow("some not moved") << QStringList{"c2", "l1"} << QStringList{"c3", "l2"} << QStringList{}
                                    << QStringList{"App Caches", "Logs"} << "Logs" << 0;
    // Moving l1 leaves Logs at 1,000, below both 1,500 groups, so the open group drops two places.
    QTest::addRow("an open group falls behind two") << QStringList{"l1"} << QStringList{} << QStringList{"t1"}
                                                    << QStringList{"Logs", "System Temp Files"} << "" << 0;
    // Moving 800 + 700 + 500 leaves App Caches at 1,500, tying System Temp Files and Diagnostic
    // Reports.
    QTest::addRow("equal sizes in kind order") << QStringList{"c2", "c3", "c5"} << QStringList{} << QStringList{}
                                               << QStringList{"App Caches", "Diagnostic Reports"} << "" << 0;
    // Every finding except s1, the protected swap.
    QTest::addRow("all that may go") << QStringList{"c1", "c2", "c3", "c4", "c5", "l1", "l2", "t1", "d1", "a1"}
                                     << QStringList{} << QStringList{} << QStringList{"App Caches", "Logs", "VM & Swap"}
                                     << "Logs" << 0;
    QTest::addRow("nothing moved") << QStringList{} << QStringList{"c1"} << QStringList{"c2"} << caches << "" << 0;
    // 600 extra findings of 10 to 609 bytes, 300 of them moved, inside the open App Caches group.
    QTest::addRow("hundreds of scattered rows of an open group")
        << QStringList{"c3"} << QStringList{} << QStringList{"x1"} << QStringList{"App Caches", "Logs"} << "" << 600;
    // The same 300 moves while App Caches is closed, so its item rows are not in the list.
    QTest::addRow("hundreds of scattered rows of a closed group")
        << QStringList{} << QStringList{} << QStringList{"x1"} << QStringList{"Logs"} << "" << 600;
}

// A removal takes only the moved findings' rows (no reset: the list keeps
// its place), and leaves the rows, open groups, highlight, selection and
// every figure as a fresh result of the findings that stay would show them.
void TestSystemDataPane::removalKeepsTheView()
{
    QFETCH(QStringList, moved);
    QFETCH(QStringList, notMoved);
    QFETCH(QStringList, alsoSelected);
    QFETCH(QStringList, open);
    QFETCH(QString, highlighted);
    QFETCH(int, scattered);
    ModelRig rig;
    // Listed out of size order, so the result's order differs from the order of the rows.
    const QList<std::tuple<const char*, qint64, Cat>> table = {
        {"c1", 900, Cat::caches},  {"s1", 4000, Cat::vmSwap},        {"c2", 800, Cat::caches},
        {"l1", 2000, Cat::logs},   {"c3", 700, Cat::caches},         {"c4", 600, Cat::caches},
        {"d1", 1500, Cat::diagnostics}, {"l2", 1000, Cat::logs},     {"t1", 1500, Cat::systemTemp},
        {"c5", 500, Cat::caches},  {"a1", 300, Cat::applicationSupport},
    };
    QList<SystemDataItem> items;
    QHash<QString, SystemDataItem> byName;
    const auto add = [&](const QString& name, qint64 size, Cat category) {
        // Every finding has a real 10-byte file, so it has an identity; the sizes in the table are
        // what the model sees.
        const QString path = rig.fx.writeFile(QStringLiteral("findings/%1").arg(name), 10);
        items << finding(name, path, size, category);
        byName.insert(name, items.last());
    };
    for (const auto& [name, size, category] : table)
        add(QLatin1String(name), size, category);
    for (int i = 0; i < scattered; ++i) {
        add(QStringLiteral("x%1").arg(i), 10 + i, Cat::caches);
        // Even-numbered extras join the moved list: x0, x2, x4 and so on.
        if (i % 2 == 0)
            moved << QStringLiteral("x%1").arg(i);
    }
    rig.model.applyResult(items, 0);
    SystemDataRows& rows = *rig.model.rows();
    // Replaces the group that applyResult opened with the row's own set of open groups.
    rows.setExpandedNames(QSet<QString>(open.cbegin(), open.cend()));
    rig.model.setHighlighted(highlighted);
    QList<SystemDataItem> handed;
    QList<ScannerEngine::PickedResult> finished;
    // The findings handed to the removal, moved ones first, each with a result saying whether it
    // moved.
    for (const QString& name : moved + notMoved) {
        handed << byName[name];
        finished.append({byName[name].path, byName[name].size, moved.contains(name), {}});
    }
    // The selection is everything handed over plus the extras, as a user would have chosen before
    // confirming.
    QSet<QUuid> selected;
    for (const SystemDataItem& item : std::as_const(handed))
        selected.insert(item.id);
    for (const QString& name : alsoSelected)
        selected.insert(byName[name].id);
    // Selection goes through toggleItem on each row, the same path a click takes.
    for (int g = 0; g < int(rows.groups().size()); ++g) {
        for (int d = 0; d < int(rows.groups()[g].items.size()); ++d) {
            if (selected.contains(rows.groups()[g].items[d].id))
                rows.toggleItem(g, d);
        }
    }
    QCOMPARE(rows.selection(), selected);

    // The moved findings are in the Trash, as the mover leaves them (the
    // removal's re-check then finds nothing back).
    for (const QString& name : moved)
        QVERIFY(QDir().rename(byName[name].path, rig.fx.trashFiles() + "/" + name));
    // Made after the setup, so it sees only the removal's signals; rows are matched by kind, name
    // and path.
    RowMirror view(rows, {SystemDataRows::KindRole, SystemDataRows::NameRole, SystemDataRows::PathRole});
    // applyRemoval takes the mover's results directly, without running a removal.
    rig.model.applyRemoval(handed, finished);
    QCOMPARE(view.resets, 0);
    QCOMPARE(view.fault, QString());
    QList<SystemDataItem> staying = items;
    // The findings that stay keep their input order in the result.
    staying.removeIf([&](const SystemDataItem& item) { return moved.contains(item.name); });
    QCOMPARE(rig.model.result()->items, staying);
    QCOMPARE(rows.expandedNames(), QSet<QString>(open.cbegin(), open.cend()));
    QCOMPARE(rows.highlighted(), highlighted);
    // Moved findings leave the selection; the rest of it stays.
    for (const QString& name : moved)
        selected.remove(byName[name].id);
    QCOMPARE(rows.selection(), selected);

    // The same findings as a fresh result, opened, highlighted and selected
    // alike (in the same home: the rows show paths from it).
    ModelInHome fresh(rig.fx.path("fresh.json"));
    fresh.model.applyResult(staying, 0);
    SystemDataRows& want = *fresh.model.rows();
    // The twin is opened, highlighted and selected as the live rows are now.
    want.setExpandedNames(rows.expandedNames());
    fresh.model.setHighlighted(highlighted);
    for (int g = 0; g < int(want.groups().size()); ++g) {
        for (int d = 0; d < int(want.groups()[g].items.size()); ++d) {
            if (selected.contains(want.groups()[g].items[d].id))
                want.toggleItem(g, d);
        }
    }
    QCOMPARE(want.selection(), selected);
    QCOMPARE(rows.groups(), want.groups());
    const QList<Row> wanted = allRows(want);
    // Both the model's rows and the mirror built from its signals must equal the fresh rows, role
    // by role.
    QCOMPARE(difference(rows, allRows(rows), wanted), QString());
    QCOMPARE(difference(rows, view.rows, wanted), QString());
    QCOMPARE(rows.totalBytes(), want.totalBytes());
    // Pointers to the text getters, so each is compared between the two models in one loop.
    const QList<QString (SystemDataPaneModel::*)() const> texts = {
        &SystemDataPaneModel::footerSummary, &SystemDataPaneModel::footerButtonTitle,
        &SystemDataPaneModel::confirmTitle,  &SystemDataPaneModel::headerTitle,
        &SystemDataPaneModel::statusLine,    &SystemDataPaneModel::chartTitle,
        &SystemDataPaneModel::chartSubtitle, &SystemDataPaneModel::removableKey,
        &SystemDataPaneModel::shownOnlyKey,
    };
    for (const auto text : texts)
        QCOMPARE((rig.model.*text)(), (fresh.model.*text)());
    QCOMPARE(rig.model.slices(), fresh.model.slices());
    QCOMPARE(rig.model.selectedCount(), fresh.model.selectedCount());
    // The coordinator totals of the two models must agree as well.
    QCOMPARE(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->items,
             fresh.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->items);
    QCOMPARE(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->bytes,
             fresh.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey))->bytes);
}

void TestSystemDataPane::removalStopped()
{
    ModelRig rig;
    QList<SystemDataItem> items;
    // Nine findings, f0 to f8, sized 4,096 + 9 - i, so f0 is the largest and the order is fixed.
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        rig.fx.writeFile(".cache/" + name, 4096);
        items.append(finding(name, rig.fx.path(".cache/" + name), 4096 + 9 - i, Cat::caches));
    }
    auto gate = std::make_shared<Gate>();
    // The mover runs a real ScannerEngine whose start hook holds every removal after the first at
    // the gate.
    rig.model.setMover([gate](const QList<ScannerEngine::PickedFile>& files, const ScannerEngine::ProgressSink& progress,
                              const CancelToken& cancel) {
        ScannerEngine engine;
        engine.setRemovalStartHook([gate](qsizetype index) {
            if (index > 0)
                gate->pass();
        });
        return engine.trashFileResults(files, progress, cancel, DeletionGuard::Scope::makeJunk());
    });
    rig.model.applyResult(items, 0);
    // Group 0 is the only group, so all nine are selected.
    rig.model.rows()->toggleGroup(0);
    // Confirming without requestRemoval starts the removal directly.
    rig.model.confirmRemoval();
    // Progress appears once the first removal, which the hook lets through, has completed.
    QTRY_VERIFY(rig.model.deleteProgress().has_value());
    QCOMPARE(rig.model.deleteProgress()->completed, 1);
    // Stop comes before the gate opens; removals already started then finish.
    rig.model.stopRemoval();
    gate->open();
    QTRY_VERIFY(!rig.model.isDeleting());
    // What was under way finished; nothing more started; what moved left.
    int gone = 0;
    for (const SystemDataItem& item : std::as_const(items))
        gone += !QFile::exists(item.path);
    // At least as many files as the engine had in flight were moved, but not all nine.
    QVERIFY(gone >= ScannerEngine::maxRemovalsInFlight);
    QVERIFY(gone < items.size());
    // The record, the result and the selection all agree with the files that are gone.
    QCOMPARE(rig.model.lastRemoval()->itemCount, gone);
    QCOMPARE(rig.model.result()->items.size(), items.size() - gone);
    QCOMPARE(rig.model.selectedCount(), items.size() - gone);
}

// --- the pane ------------------------------------------------------------------------------------------

// A finding gone behind the pane's back leaves the result at the re-check,
// and the tool's totals follow.
void TestSystemDataPane::recheckRecordsTotals()
{
    ModelRig rig;
    const QString key = QLatin1String(SystemDataPaneModel::toolKey);
    rig.fx.writeFile(".cache/app/blob", 10);
    rig.fx.writeFile(".cache/gone/blob", 10);
    // App Caches 3,000 + 2,000 are removable, and the swap's 9,000 is protected and left out,
    // giving 5,000.
    rig.model.applyResult({finding("app", rig.fx.path(".cache/app"), 3'000, Cat::caches),
                           finding("gone", rig.fx.path(".cache/gone"), 2'000, Cat::caches),
                           finding("swap", rig.fx.writeFile("swapfile", 10), 9'000, Cat::vmSwap)},
                          0);
    QCOMPARE(rig.coordinator.total(key)->bytes, 5'000);
    // Removed behind the model's back, with no disk event.
    QVERIFY(QDir(rig.fx.path(".cache/gone")).removeRecursively());
    QSignalSpy finished(&rig.model, &SystemDataPaneModel::recheckFinished);
    rig.model.recheckFindings();
    QTRY_VERIFY(finished.count() > 0); // it may finish before a wait would start
    QCOMPARE(rig.model.result()->items.size(), 2);
    // After the re-check, only app's 3,000 bytes in one item remain.
    QCOMPARE(rig.coordinator.total(key)->bytes, 3'000);
    QCOMPARE(rig.coordinator.total(key)->items, 1);
}

void TestSystemDataPane::emptyTrashOffered_data()
{
    QTest::addColumn<int>("trashItems");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("offered");
    QTest::addRow("items, readable") << 3 << true << false << true;
    QTest::addRow("empty Trash") << 0 << true << false << false;
    QTest::addRow("unreadable Trash") << 3 << false << false << false;
    QTest::addRow("nothing moved") << 3 << true << true << false;
}

void TestSystemDataPane::emptyTrashOffered()
{
    QFETCH(int, trashItems);
    QFETCH(bool, readable);
    QFETCH(bool, warns);
    QFETCH(bool, offered);
    // Offered only when the banner does not warn, the Trash holds items, and it can be read.
    QCOMPARE(Rules::bannerShowsEmptyTrash(warns, trashItems, readable), offered);
}

// Every cell of a group row lines up with its column's title, and the
// explanation wraps inside its own column at its full height.
void TestSystemDataPane::groupRowsLineUp()
{
    PaneRig rig;
    QVERIFY(rig.model);
    rig.fx.writeFile(".local/share/app/blob", 10);
    // One 3 GB Application Support finding: the only group, open because it is the largest.
    rig.model->applyResult({finding("app", rig.fx.path(".local/share/app"), 3'000'000'000, Cat::applicationSupport)}, 0);
    QTRY_VERIFY(rig.find("groupExplanation"));
    QQuickItem* explanation = rig.find("groupExplanation");
    // Waits until the layout has placed the tag to the right of the label, which the first frame
    // may not show yet.
    QTRY_VERIFY(sceneRect(rig.find("groupTag")).left() > sceneRect(rig.find("groupLabel")).left());
    rig.qml.savePng("systemdata-row-columns");
    QCOMPARE(explanation->property("text").toString(), SystemDataCategories::explanation(Cat::applicationSupport));
    const QRectF text = sceneRect(explanation);
    const QRectF tag = sceneRect(rig.find("groupTag"));
    // The explanation must end at least 12 points before the tag's column.
    QVERIFY2(text.right() <= tag.left() - 12, qPrintable(QStringLiteral("%1 over %2").arg(text.right()).arg(tag.left())));
    // It wraps over several lines and is not cut short.
    QVERIFY(explanation->property("lineCount").toInt() > 1);
    QVERIFY(!explanation->property("truncated").toBool());
    // The row's label and fill reach at least the bottom of the wrapped text.
    QVERIFY(sceneRect(rig.find("groupLabel")).bottom() >= text.bottom());
    QVERIFY(sceneRect(rig.find("groupFill")).bottom() >= text.bottom());
    // The cells against the titles.
    QCOMPARE(tag.left(), sceneRect(findText(rig.pane, "STATUS")).left());
    QCOMPARE(sceneRect(rig.find("groupShare")).right(), sceneRect(findText(rig.pane, "SHARE")).right());
    QCOMPARE(sceneRect(rig.find("groupSize")).right(), sceneRect(findText(rig.pane, "SIZE")).right());
    QCOMPARE(sceneRect(rig.find("groupLabel")).left(), sceneRect(findText(rig.pane, "WHAT IT IS")).left());
    // The item rows' sizes end where the groups' do.
    QTRY_VERIFY(rig.find("itemSize"));
    QCOMPARE(sceneRect(rig.find("itemSize")).right(), sceneRect(rig.find("groupSize")).right());
}

// The result list starts with the ring, then the column titles, then the
// groups; it opens at its top however many groups there are, and keeps the
// user's place when a removal or a re-check changes the result.
void TestSystemDataPane::listOpensAtTheTop()
{
    PaneRig rig;
    QVERIFY(rig.model);
    QList<SystemDataItem> items;
    const QList<Cat>& all = SystemDataCategories::all();
    // Two findings for every subcategory, with sizes growing with the index, so every group shows
    // and the list is long.
    for (int i = 0; i < all.size(); ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        items << finding(name, rig.fx.writeFile(".cache/" + name, 10), 1'000'000 * (i + 1), all[i]);
        items << finding(name + "b", rig.fx.writeFile(".cache/" + name + "b", 10), 1'000 * (i + 1), all[i]);
    }
    FakeAnalysis analysis{items, nullptr};
    rig.model->setAnalysis(analysis.function());
    rig.model->startAnalysis();
    QTRY_VERIFY(rig.model->hasResult());
    QTRY_VERIFY(rig.find("rows"));
    QQuickItem* list = rig.find("rows");
    // The list's origin can move when it has a header, so the top is read from originY rather than
    // assumed to be 0.
    const auto contentY = [list] { return list->property("contentY").toReal(); };
    const auto top = [list] { return list->property("originY").toReal(); };
    QTRY_VERIFY(rig.find("chart"));
    QTRY_COMPARE(contentY(), top());
    rig.qml.savePng("systemdata-list-top");
    // Ring, titles, groups, top to bottom.
    const QRectF chart = sceneRect(rig.find("chart"));
    const QRectF header = sceneRect(rig.find("columnHeader"));
    QVERIFY(sceneRect(list).top() <= chart.top());
    QVERIFY2(chart.bottom() <= header.top(), qPrintable(QStringLiteral("%1 %2").arg(chart.bottom()).arg(header.top())));
    QVERIFY(header.bottom() <= sceneRect(rig.find("groupLabel")).top());

    // The user scrolls down; a re-check that drops a finding keeps the place.
    list->setProperty("contentY", top() + 300);
    const qreal place = contentY();
    QVERIFY(place > top());
    // Removing f0b changes the result only through the re-check below.
    QVERIFY(QFile::remove(rig.fx.path(".cache/f0b")));
    rig.model->recheckFindings();
    QTRY_COMPARE(rig.model->result()->items.size(), items.size() - 1);
    // Lets pending layout run before the exact place is compared.
    QCoreApplication::processEvents();
    QCOMPARE(contentY(), place);
}

// The chevron turns with its group; a finding whose file went shows
// "no path" instead of the reveal button.
void TestSystemDataPane::chevronAndVanishedFile()
{
    PaneRig rig;
    QVERIFY(rig.model);
    // The finding is a plain file written at this path.
    const QString path = rig.fx.writeFile(".cache/app", 10);
    rig.model->applyResult({finding("app", path, 4096, Cat::caches)}, 0);
    QTRY_VERIFY(rig.find("chevron"));
    // 90 degrees is the chevron's open position.
    QCOMPARE(rig.find("chevron")->rotation(), 90.0); // the largest group opens
    QTRY_VERIFY(rig.find("reveal"));
    QVERIFY(!rig.find("noPath"));
    // Clicking the label closes the group and turns the chevron back.
    rig.click("groupLabel");
    QTRY_COMPARE(rig.find("chevron")->rotation(), 0.0);
    QCOMPARE(rig.model->rows()->rowCount(), 1); // the group alone
    // The file goes while the group is closed, so reopening makes the item row anew.
    QVERIFY(QFile::remove(path));
    rig.click("groupLabel");
    QTRY_COMPARE(rig.find("chevron")->rotation(), 90.0);
    QTRY_VERIFY(rig.find("noPath"));
    QCOMPARE(rig.text("noPath"), QStringLiteral("no path"));
    // The row that says "no path" has no reveal button beside it.
    QQuickItem* cell = rig.find("noPath")->parentItem();
    QVERIFY(!findIn(cell, "reveal"));
}

void TestSystemDataPane::emptyStateBar_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<double>("used");
    // 400 GB with 100 GB free: 0.75 used.
    QTest::addRow("three quarters used") << qint64(400'000'000'000) << qint64(100'000'000'000) << 0.75;
    QTest::addRow("empty disk") << qint64(400'000'000'000) << qint64(400'000'000'000) << 0.0;
    // No total and no available figure leave the bar at 0 used.
    QTest::addRow("unreadable volume") << qint64(0) << qint64(-1) << 0.0;
}

// The empty state's bar: the used part, a 1 point gap, then the free part;
// its legend and the access row in their colours.
void TestSystemDataPane::emptyStateBar()
{
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(double, used);
    // Only the fields the row gives are set; the rest stay unset in the Info.
    Volume::setReader([=] {
        Volume::Info info;
        if (total > 0)
            info.total = total;
        if (available >= 0)
            info.available = available;
        return info;
    });
    // The reader and the shared disk and permission state are restored when the test ends, pass or
    // fail.
    const auto restore = qScopeGuard([] {
        Volume::setReader({});
        DiskMonitor::shared().refresh();
        PermissionsManager::shared().updateAccess();
    });
    PaneRig rig;
    QVERIFY(rig.model);
    QTRY_VERIFY(rig.find("usageBar"));
    const qreal width = rig.find("usageBar")->width();
    QVERIFY(width > 0);
    // The used part takes width × used, and the free part starts 1 point after it.
    QCOMPARE(rig.find("usedSegment")->width(), width * used);
    QCOMPARE(rig.find("freeSegment")->x(), width * used + 1);
    // With 0 used on a bar of width W, the free part starts at 1 and is W - 1 wide; it never goes
    // below 0.
    QCOMPARE(rig.find("freeSegment")->width(), std::max(0.0, width - width * used - 1));
    // The legend's figures come from the shared DiskMonitor's stats.
    const DiskStats stats = DiskMonitor::shared().stats();
    QVERIFY(findText(rig.pane, "Used \u00B7 " + bytes(stats.usedBytes)));
    QVERIFY(findText(rig.pane, "Free \u00B7 " + bytes(stats.freeBytes)));

    // Access starts granted, in the success colour, with no grant button.
    QCOMPARE(rig.text("accessStatus"), QStringLiteral("Granted"));
    QCOMPARE(rig.find("accessStatus")->property("color").value<QColor>().name(), Palette::success().name());
    QVERIFY(!rig.find("grant"));
    // Revoking access turns the status to the warning colour and shows the grant button.
    PermissionsManager::shared().setHasFullDiskAccess(false);
    QTRY_COMPARE(rig.text("accessStatus"), QStringLiteral("Not granted"));
    QCOMPARE(rig.find("accessStatus")->property("color").value<QColor>().name(), Palette::warning().name());
    QVERIFY(rig.find("grant"));
}

// Hovering a legend row highlights its group; leaving the row clears it.
void TestSystemDataPane::legendHoverClearsOnLeave()
{
    PaneRig rig;
    QVERIFY(rig.model);
    // Logs 2 GB and App Caches 1 GB, so there are two legend rows.
    rig.model->applyResult({finding("logs", rig.fx.writeFile("l", 10), 2'000'000'000, Cat::logs),
                            finding("app", rig.fx.writeFile("a", 10), 1'000'000'000, Cat::caches)},
                           0);
    QTRY_VERIFY(rig.find("legendLabel"));
    // Several legend labels share the name, so the one reading "Logs" is picked.
    QQuickItem* label = findWhere(rig.pane, "legendLabel", "text", QStringLiteral("Logs"));
    QVERIFY(label);
    QTest::mouseMove(rig.qml.window(), centreOf(label));
    QTRY_COMPARE(rig.model->highlighted(), QStringLiteral("Logs"));
    QCOMPARE(rig.model->chartSubtitle(), "Logs \u00B7 " + bytes(2'000'000'000));
    // The pointer moves to a corner away from the legend, which must clear the highlight.
    QTest::mouseMove(rig.qml.window(), QPoint(5, 5));
    QTRY_COMPARE(rig.model->highlighted(), QString());
    QCOMPARE(rig.model->chartSubtitle(), QStringLiteral("System Data"));
}

void TestSystemDataPane::paneStates()
{
    PaneRig rig;
    QVERIFY(rig.model);
    const QString home = rig.fx.home();
    QCOMPARE(rig.text("title"), QStringLiteral("System Data"));
    // Before any result, the primary button reads Analyse and access is granted.
    QCOMPARE(rig.find("headerPrimary")->property("title").toString(), QStringLiteral("Analyse"));
    QCOMPARE(rig.text("accessStatus"), QStringLiteral("Granted"));
    QVERIFY(!rig.find("grant"));
    rig.qml.savePng("systemdata-empty");

    // Real files at every path, so the findings have identities and the removal can move them.
    for (const char* name : {".cache/app", ".cache/other", ".npm/_cacache/index", "swapfile",
                             ".local/share/keyrings/login.keyring", ".config/app.conf"})
        rig.fx.writeFile(QString::fromLatin1(name), 4096);
    // App Caches, at 3 GB + 1 GB, is the largest group; the keyrings finding is protected by an
    // override.
    QList<SystemDataItem> items = {
        finding("App cache", home + "/.cache/app", 3'000'000'000, Cat::caches),
        finding("Other cache", home + "/.cache/other", 1'000'000'000, Cat::caches),
        finding("npm", home + "/.npm/_cacache", 800'000'000, Cat::packageManagerCaches),
        finding("swapfile", home + "/swapfile", 2'000'000'000, Cat::vmSwap),
        finding("keyrings", home + "/.local/share/keyrings", 20'000'000, Cat::applicationSupport, ItemSafety::protected_),
        finding("Config", home + "/.config", 90'000'000, Cat::preferences),
    };
    FakeAnalysis analysis{items, std::make_shared<Gate>()};
    rig.model->setAnalysis(analysis.function());
    // The click starts the gated run, which stays at 47% with its label.
    rig.click("headerPrimary");
    QTRY_COMPARE(rig.text("progressPercent"), QStringLiteral("47%"));
    QCOMPARE(rig.text("progressLabel"), QStringLiteral("Scanning Logs..."));
    // While running, the secondary button reads Stop; after the result it reads Re-analyse.
    QCOMPARE(rig.find("headerSecondary")->property("title").toString(), QStringLiteral("Stop"));
    rig.qml.savePng("systemdata-analysing");
    analysis.gate->open();
    QTRY_VERIFY(rig.model->hasResult());
    QTRY_VERIFY(rig.find("groupName"));
    QCOMPARE(rig.text("groupName"), QStringLiteral("App Caches"));
    QCOMPARE(rig.find("headerSecondary")->property("title").toString(), QStringLiteral("Re-analyse"));
    rig.qml.savePng("systemdata-result");
    QCOMPARE(rig.text("itemName"), QStringLiteral("App cache"));
    // Paths inside the home folder are shown starting with "~".
    QCOMPARE(rig.text("itemPath"), QStringLiteral("~/.cache/app"));

    rig.model->hoverCategory("App Caches", true);
    // Hovering a category fills its group row with the highlight colour.
    QTRY_COMPARE(rig.find("groupFill")->property("color").value<QColor>(), Rules::groupHighlight());
    rig.qml.savePng("systemdata-hover");
    rig.model->hoverCategory("App Caches", false);

    // Clicking the App Caches box selects its two findings.
    QTest::mouseClick(rig.qml.window(), Qt::LeftButton, {}, centreOf(findWhere(rig.pane, "groupBox", "categoryName", "App Caches")));
    QTRY_VERIFY(rig.model->footerEnabled());
    rig.click("removal");
    QTRY_VERIFY(rig.model->confirmDelete());
    QTRY_VERIFY(rig.find("alertTitle"));
    QCOMPARE(rig.text("alertTitle"), QStringLiteral("Move 2 items to Trash?"));
    rig.qml.savePng("systemdata-confirm");
    // Escape closes the alert without removing anything.
    QTest::keyClick(rig.qml.window(), Qt::Key_Escape);
    QTRY_VERIFY(!rig.model->confirmDelete());
    QVERIFY(QFile::exists(home + "/.cache/app"));

    // Removing, held at its first file.
    auto gate = std::make_shared<Gate>();
    // The mover is held when the second file starts, so the progress line can be seen.
    rig.model->setMover([gate](const QList<ScannerEngine::PickedFile>& files,
                               const ScannerEngine::ProgressSink& progress, const CancelToken& cancel) {
        ScannerEngine engine;
        engine.setRemovalStartHook([gate](qsizetype index) {
            if (index == 1)
                gate->pass();
        });
        return engine.trashFileResults(files, progress, cancel, DeletionGuard::Scope::makeJunk());
    });
    rig.model->requestRemoval();
    rig.model->confirmRemoval();
    QTRY_VERIFY(rig.model->deleteProgress().has_value());
    QTRY_VERIFY(rig.find("progressLine"));
    rig.qml.savePng("systemdata-removing");
    gate->open();
    QTRY_VERIFY(!rig.model->isDeleting());
    QTRY_VERIFY(rig.find("bannerTitle"));
    // Both caches moved: 3 GB + 1 GB in two items.
    QCOMPARE(rig.text("bannerTitle"), bytes(4'000'000'000) + " moved to Trash \u00B7 2 items");
    rig.qml.savePng("systemdata-banner");

    // A removal that moves nothing: the warning banner.
    rig.model->applyResult({finding("ghost", home + "/.cache/ghost", 10, Cat::caches)}, 0);
    rig.model->rows()->toggleGroup(0);
    rig.model->confirmRemoval();
    QTRY_VERIFY(!rig.model->isDeleting());
    QTRY_COMPARE(rig.text("bannerTitle"), QStringLiteral("Nothing was moved to the Trash"));
    // A warning banner offers no Empty Trash.
    QVERIFY(!rig.find("emptyTrash"));
    rig.qml.savePng("systemdata-banner-nothing");
    // Closing the banner clears the removal.
    rig.click("closeBanner");
    QTRY_VERIFY(!rig.model->hasRemoval());

    // A result holding only the protected swap: the tag reads "Shown, not offered" and the box is
    // disabled.
    rig.model->applyResult({finding("swapfile", home + "/swapfile", 2'000'000'000, Cat::vmSwap)}, 0);
    QTRY_VERIFY(rig.find("groupTag"));
    QCOMPARE(rig.text("groupTag"), QStringLiteral("Shown, not offered"));
    QVERIFY(!rig.find("groupBox")->property("enabled").toBool());
    rig.qml.savePng("systemdata-all-protected");

    // An empty result shows no groups, but the column titles and the footer stay.
    rig.model->applyResult({}, 0);
    QTRY_VERIFY(!rig.find("groupName"));
    QVERIFY(rig.find("columnHeader"));
    QCOMPARE(rig.find("summary")->property("text").toString(), QStringLiteral("Nothing selected"));
    rig.qml.savePng("systemdata-nothing-found");
}

void TestSystemDataPane::paneKeyboard()
{
    PaneRig rig;
    QVERIFY(rig.model);
    rig.fx.writeFile(".cache/app", 4096);
    rig.model->applyResult({finding("App cache", rig.fx.path(".cache/app"), 4096, Cat::caches)}, 0);
    QTRY_VERIFY(rig.find("groupBox"));
    {
        // Tab alone reaches every control of the pane with a finding, and each draws its ring.
        rig.qml.window()->requestActivate();
        QTRY_VERIFY(rig.qml.window()->isActive());
        const KeyboardWalk walk = KeyboardWalk::run(rig.qml.window());
        QVERIFY2(walk.ok(), qPrintable(walk.report()));
    }
    // Tab from the header button reaches the group's box (after the legend's
    // rows), then its label.
    rig.find("headerSecondary")->forceActiveFocus(Qt::TabFocusReason);
    // Up to four Tabs, past the legend rows, until the box has focus.
    for (int i = 0; i < 4 && !rig.find("groupBox")->hasActiveFocus(); ++i)
        QTest::keyClick(rig.qml.window(), Qt::Key_Tab);
    QVERIFY(rig.find("groupBox")->hasActiveFocus());
    // Space on the box selects the one finding.
    QTest::keyClick(rig.qml.window(), Qt::Key_Space);
    QTRY_COMPARE(rig.model->selectedCount(), 1);
    QTest::keyClick(rig.qml.window(), Qt::Key_Tab);
    QTRY_VERIFY(rig.find("groupLabel")->hasActiveFocus());
    // Return on the label closes the group, which has been open since the analysis.
    QTest::keyClick(rig.qml.window(), Qt::Key_Return);
    QTRY_VERIFY(rig.model->expandedCategories().isEmpty());
    // The footer's button, and the alert that opens with Cancel focused:
    // Return cancels.
    rig.find("removal")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.qml.window(), Qt::Key_Space);
    QTRY_VERIFY(rig.model->confirmDelete());
    QTRY_VERIFY(rig.find("cancelRemoval") && rig.find("cancelRemoval")->hasActiveFocus());
    QTest::keyClick(rig.qml.window(), Qt::Key_Return);
    QTRY_VERIFY(!rig.model->confirmDelete());
    // Cancelling kept the file.
    QVERIFY(QFile::exists(rig.fx.path(".cache/app")));
}

// Tab alone through groups that reach below the fold: every stop it lands
// on is scrolled into sight and draws its ring, and the walk comes round.
void TestSystemDataPane::tabThroughALongList()
{
    PaneRig rig;
    QVERIFY(rig.model);
    // Ten groups sized from 40 MB down to 31 MB, so they keep this order.
    const QList<Cat> groups = {Cat::caches, Cat::logs, Cat::preferences, Cat::applicationSupport,
                               Cat::developerTools, Cat::packageManagerCaches, Cat::systemTemp,
                               Cat::diagnostics, Cat::otherLibrary, Cat::containers};
    QList<SystemDataItem> items;
    for (int i = 0; i < groups.size(); ++i) {
        const QString path = rig.fx.writeFile(QStringLiteral(".cache/f%1/blob").arg(i), 4096);
        items << finding(QStringLiteral("F%1").arg(i), path, (40 - i) * 1'000'000, groups[i]);
    }
    rig.model->applyResult(items, 0);
    QTRY_VERIFY(rig.find("groupBox"));
    QQuickWindow* window = rig.qml.window();
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QQuickItem* list = rig.find("rows");
    list->setProperty("cacheBuffer", 2000); // rows below the fold are made: Tab would reach them unseen
    // Waits until the content is more than 200 points taller than the list, so some groups really
    // lie below the fold.
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 200);

    QQuickItem* start = rig.find("headerSecondary");
    start->forceActiveFocus(Qt::TabFocusReason);
    qreal furthest = 0;
    int groupStops = 0;
    // At most 120 Tabs, so a focus chain that never returns to the start ends the loop instead of
    // hanging.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        QVERIFY2(KeyboardWalk::notDrawn(window, focused).isEmpty(),
                 qPrintable(KeyboardWalk::describe(focused) + ": " + KeyboardWalk::notDrawn(window, focused)));
        QVERIFY2(KeyboardWalk::drawnRing(focused), qPrintable(KeyboardWalk::describe(focused)));
        // The furthest scroll seen shows that the list moved to bring stops into sight.
        furthest = std::max(furthest, list->property("contentY").toReal());
        // Each group's label is one stop, so one full round meets each label once.
        groupStops += focused->objectName() == QLatin1String("groupLabel");
        if (focused == start)
            break;
    }
    QCOMPARE(window->activeFocusItem(), start);
    QCOMPARE(groupStops, groups.size());
    QVERIFY(furthest > 0);
    rig.qml.savePng("systemdata-tab-below-the-fold");
}

// A long list scrolled down to its end and back up, a step at a time (rows
// leave the view, are set aside and made again for other rows): at every
// step each row whose place lies in sight is drawn, none left hidden.
void TestSystemDataPane::scrolledToTheEndAndBack()
{
    PaneRig rig;
    QVERIFY(rig.model);
    const QList<Cat> groups = {Cat::caches, Cat::logs, Cat::preferences, Cat::applicationSupport,
                               Cat::developerTools, Cat::packageManagerCaches, Cat::systemTemp,
                               Cat::diagnostics, Cat::otherLibrary, Cat::containers};
    QList<SystemDataItem> items;
    for (int g = 0; g < groups.size(); ++g) {
        for (int i = 0; i < 4; ++i) {
            const QString path = rig.fx.writeFile(QStringLiteral(".cache/g%1/f%2").arg(g).arg(i), 4096);
            // Sizes fall with the group and then with the item: group 0 runs from 100 to 97 MB and
            // group 1 from 95 to 92, so groups and rows keep this order.
            items << finding(QStringLiteral("G%1 F%2").arg(g).arg(i), path, (100 - g * 5 - i) * 1'000'000, groups[g]);
        }
    }
    rig.model->applyResult(items, 0);
    QTRY_VERIFY(rig.find("groupLabel"));
    // Opens every group, so the list has a group row and four item rows per group: 50 in all.
    for (int g = 0; g < groups.size(); ++g) {
        if (!rig.model->rows()->isExpanded(g))
            rig.model->toggleExpanded(g);
    }
    QQuickItem* list = rig.find("rows");
    QTRY_COMPARE(list->property("count").toInt(), groups.size() * 5);
    const auto real = [list](const char* name) { return list->property(name).toReal(); };
    // The rows whose place lies in sight but that are not drawn.
    const auto hiddenInSight = [&] {
        QStringList hidden;
        // Lays the list out for the current contentY before probing it.
        QMetaObject::invokeMethod(list, "forceLayout");
        const qreal top = real("contentY");
        // Probes every 4 points down the visible height at x = 40, inside the rows.
        for (qreal y = top; y < top + list->height(); y += 4) {
            int index = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 40), Q_ARG(qreal, y));
            if (index < 0)
                continue; // the header
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
            // A row that is missing, invisible or fully transparent counts as hidden, and each is
            // listed once.
            if (!row || !row->isVisible() || row->opacity() <= 0) {
                const QString what = QStringLiteral("row %1").arg(index);
                if (!hidden.contains(what))
                    hidden << what;
            }
        }
        return hidden;
    };
    QMetaObject::invokeMethod(list, "forceLayout");
    // The last contentY at which the list still fills the view.
    const qreal end = real("originY") + real("contentHeight") - list->height();
    // More than 1000 points of travel, so rows are set aside and made again along the way.
    QVERIFY(end > real("originY") + 1000);
    QList<qreal> places;
    // Down in steps of 170 points, then the end itself, then the same places back up in reverse.
    for (qreal y = real("originY"); y < end; y += 170)
        places << y;
    places << end;
    for (qsizetype i = places.size() - 2; i >= 0; --i)
        places << places[i];
    for (qsizetype step = 0; step < places.size(); ++step) {
        list->setProperty("contentY", places[step]);
        QStringList hidden = hiddenInSight();
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("at %1: ").arg(places[step]) + hidden.join(", ")));
        if (places[step] != end || step >= places.size() / 2)
            continue;
        // At the end, a re-check reads the list again (a file has gone) and
        // keeps the place: the rows made again are drawn too.
        const qreal place = real("contentY");
        QVERIFY(QFile::remove(rig.fx.path(".cache/g9/f3")));
        rig.model->recheckFindings();
        QTRY_COMPARE(rig.model->result()->items.size(), items.size() - 1);
        QTRY_COMPARE(list->property("count").toInt(), groups.size() * 5 - 1);
        QTRY_VERIFY(qAbs(real("contentY") - place) < 60);
        hidden = hiddenInSight();
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("after the re-check: ") + hidden.join(", ")));
    }
    // The walk ends at its first place, the top.
    QCOMPARE(real("contentY"), real("originY"));
    rig.qml.savePng("systemdata-scrolled-back");
}

// On a group's box or label, Right opens the group and Left closes it, as on
// the smart scan's categories; the focus stays on the control.
void TestSystemDataPane::groupsOpenAndCloseByKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("open");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("opened");
    QTest::addRow("label, Right opens") << "groupLabel" << false << Qt::Key_Right << true;
    QTest::addRow("label, Right keeps it open") << "groupLabel" << true << Qt::Key_Right << true;
    QTest::addRow("label, Left closes") << "groupLabel" << true << Qt::Key_Left << false;
    QTest::addRow("label, Left keeps it closed") << "groupLabel" << false << Qt::Key_Left << false;
    QTest::addRow("box, Right opens") << "groupBox" << false << Qt::Key_Right << true;
    QTest::addRow("box, Left closes") << "groupBox" << true << Qt::Key_Left << false;
}

void TestSystemDataPane::groupsOpenAndCloseByKeys()
{
    QFETCH(QString, control);
    QFETCH(bool, open);
    QFETCH(Qt::Key, key);
    QFETCH(bool, opened);
    PaneRig rig;
    QVERIFY(rig.model);
    const QString path = rig.fx.writeFile(QStringLiteral(".cache/app/blob"), 4096);
    rig.model->applyResult({finding("App cache", path, 4096, Cat::caches)}, 0);
    QTRY_VERIFY(rig.find(control));
    const int group = 0;
    // Puts the group into the row's starting state.
    if (rig.model->rows()->isExpanded(group) != open)
        rig.model->toggleExpanded(group);
    QCOMPARE(rig.model->rows()->isExpanded(group), open);
    rig.qml.window()->requestActivate();
    QTRY_VERIFY(rig.qml.window()->isActive());
    // Focus is given as Tab would give it, so the focus ring is drawn.
    rig.find(control)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.qml.window(), key);
    QTRY_COMPARE(rig.model->rows()->isExpanded(group), opened);
    QQuickItem* focused = rig.qml.window()->activeFocusItem();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), control);
    QVERIFY(KeyboardWalk::drawnRing(focused));
    // Item boxes exist only while the group is open.
    QCOMPARE(bool(rig.find("itemBox")), opened);
}

void TestSystemDataPane::endToEnd()
{
    PaneRig rig;
    QVERIFY(rig.model);
    // The engine's own analysis runs over the fixture home, with no FakeAnalysis.
    rig.model->setAnalysis(SystemDataPaneModel::engineAnalysis());
    TrashMonitor& trash = *rig.model->trash();
    const QString blob = rig.fx.writeFile(".cache/someapp/blob", 6'000'000);
    // A keyring file beside a 6 MB cache file, both real data for the engine to find.
    const QString keyring = rig.fx.writeFile(".local/share/keyrings/login.keyring", 6'000'000);
    rig.click("headerPrimary");
    // A real scan can take a while, so this wait allows 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(rig.model->hasResult(), 60000);
    // The keyrings are listed but offered to no one.
    const SystemDataRows& rows = *rig.model->rows();
    const int caches = rows.groupIndex("App Caches");
    QVERIFY(caches >= 0);
    bool keyringListed = false;
    for (const SystemDataGroup& group : rows.groups()) {
        for (const SystemDataItem& item : group.items) {
            // The keyrings folder is listed as a finding for the folder, and it is not removable.
            if (item.path == rig.fx.path(".local/share/keyrings")) {
                keyringListed = true;
                QVERIFY(!item.isRemovable());
            }
        }
    }
    QVERIFY(keyringListed);
    QVERIFY(rig.coordinator.total(QLatin1String(SystemDataPaneModel::toolKey)));
    QCOMPARE(rig.activity.state(QLatin1String(SystemDataPaneModel::toolKey)).kind,
             ToolActivity::State::Kind::finished);

    // Select the caches through the group's box, confirm in the alert.
    if (!rig.model->rows()->isExpanded(caches))
        rig.model->toggleExpanded(caches);
    rig.model->focusCategory("App Caches");
    QQuickItem* box = nullptr;
    // The assignment sits inside the retried condition, so box holds the item once it is found.
    QTRY_VERIFY((box = findWhere(rig.pane, "groupBox", "categoryName", "App Caches")));
    // Clicking the box must select every finding the group offers.
    const int offered = int(rows.groups()[caches].items.size());
    QTest::mouseClick(rig.qml.window(), Qt::LeftButton, {}, centreOf(box));
    QTRY_COMPARE(rig.model->selectedCount(), offered);
    rig.click("removal");
    QTRY_VERIFY(rig.find("confirmRemoval"));
    rig.click("confirmRemoval");
    QTRY_VERIFY(rig.model->hasRemoval());
    QTRY_VERIFY(!rig.model->isDeleting());
    QVERIFY(!QFile::exists(blob));
    QVERIFY(QFile::exists(keyring));
    // The moved folder sits in the Trash's files folder with a .trashinfo entry beside it, in the
    // freedesktop.org Trash layout.
    QVERIFY(QFile::exists(rig.fx.trashFiles() + "/someapp/blob"));
    QVERIFY(QFile::exists(rig.fx.trashInfo() + "/someapp.trashinfo"));
    QCOMPARE(rig.model->lastRemoval()->itemCount, offered);
    // Refreshing the Trash monitor lets the banner see the items now there.
    trash.refresh(true);
    QTRY_COMPARE(rig.text("bannerDetail"), QStringLiteral("The Trash still holds this space until you empty it."));

    // Put back and an activation bring the finding back, unselected.
    QVERIFY(QDir().rename(rig.fx.trashFiles() + "/someapp", rig.fx.path(".cache/someapp")));
    // An application activation triggers the re-check that finds the put-back folder.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(rig.model->removedCount(), 0);
    QCOMPARE(rig.model->selectedCount(), 0);
    QVERIFY(rig.model->rows()->groupIndex("App Caches") >= 0);

    // Move it again, then empty the Trash from the banner.
    rig.model->toggleGroup(rig.model->rows()->groupIndex("App Caches"));
    rig.model->confirmRemoval();
    QTRY_VERIFY(!rig.model->isDeleting());
    trash.refresh(true);
    QTRY_VERIFY(rig.find("emptyTrash"));
    const QStringList trashed = QDir(rig.fx.trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    QVERIFY(!trashed.isEmpty());
    // Empty Trash asks first, and the Trash is unchanged until the question is answered.
    rig.click("emptyTrash");
    // The question first: nothing goes until it is answered.
    QTRY_VERIFY(rig.find("confirmForGood"));
    QCOMPARE(QDir(rig.fx.trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), trashed);
    rig.click("confirmForGood");
    // Emptying may take a while, so this wait allows 30 seconds; then the banner says the space is
    // back.
    QTRY_COMPARE_WITH_TIMEOUT(rig.text("bannerDetail"), QStringLiteral("The space is back."), 30000);
}

MORVANE_TEST_MAIN(TestSystemDataPane)
#include "tst_systemdatapane.moc"
