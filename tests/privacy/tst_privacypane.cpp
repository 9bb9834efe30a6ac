/*
 * Checks the privacy pane at three levels: table-driven rows for its text functions, the
 * PrivacyPaneModel driven through scripted scan and clean runners, and the PrivacyCleanerView
 * loaded offscreen and worked by mouse and keyboard against the real engine over a fixture home.
 * Rig owns the services the model is built on, a shared Gate that scripted runners can block at,
 * and a model tester that fails the current test on any breach of the item-model contract.
 * script() and setCleanRunner() swap in runners, scan() waits for scanFinished, and rowTitles()
 * flattens the rows into strings for comparison. Pane binds the view to a Rig's model and looks up
 * named items, including those in its confirmation popup.
 */
#include "FakeScanEngine.h"
#include "FixtureHome.h"
#include "PrivacyFixtures.h"
#include "QmlHarness.h"
#include "TestMain.h"

#include "KeyboardWalk.h"
#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Texts.h"
#include "tools/privacy/PrivacyPaneModel.h"
#include "tools/privacy/PrivacyRows.h"
#include "tools/privacy/PrivacyTexts.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace PrivacyFixtures;

namespace {

// Makes a bare item with a fresh uuid, so two calls with the same arguments still differ to the
// model. The name falls back to the category's raw value when none is given, so it matches the row
// titles the tests expect.
PrivacyItem item(PrivacyCategory category, qint64 size, const QString& name = {})
{
    PrivacyItem i;
    i.id = QUuid::createUuid();
    i.category = category;
    i.name = name.isEmpty() ? PrivacyCategories::rawValue(category) : name;
    i.size = size;
    // Only clipboard items start with a count of one; every other category keeps zero.
    i.count = category == PrivacyCategory::clipboard ? 1 : 0;
    return i;
}

// A pane model over a fixture home with its own services; scans and clears
// run the real engine unless a test scripts them.
struct Rig {
    // The Linux places table, the one texts_data also picks, so the Linux wording of the texts
    // applies here too.
    FixtureHome home{Places::Table::Linux};
    ToolActivity activity{nullptr};
    // Built on the home's defaults, so a default a test sets on rig.home (such as
    // backgroundScanOnLaunch) is the one the coordinator and pane see.
    ScanCoordinator coordinator{home.defaults()};
    DiskEvents events;
    // Held by shared pointer because runner lambdas copy it onto worker threads; the gate then
    // stays alive as long as any runner holds it.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::unique_ptr<PrivacyPaneModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The clipboard is emptied first, so tests that run the real engine do not pick up whatever
    // the desktop last copied.
    Rig()
    {
        QGuiApplication::clipboard()->clear();
        model = std::make_unique<PrivacyPaneModel>(PrivacyPaneModel::Services{activity, coordinator, events});
        // The tester watches model->rows() in QtTest mode, so an inconsistent insert, remove or
        // data call fails the running test at the point it happens.
        tester = std::make_unique<QAbstractItemModelTester>(model->rows(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Order matters here: the gate is opened first so a runner still blocked in pass() can return,
    // then the tester goes before the model whose rows it watches.
    ~Rig()
    {
        gate->open();
        tester.reset();
        model.reset();
    }

    // Scans hand out `items` after reporting the first step; with `held`
    // they stop at the gate between that report and the next.
    void script(const QList<PrivacyItem>& items, bool held = false)
    {
        // Items and the held flag are captured by value and the gate pointer is copied, so the
        // runner owns everything it touches after script() returns.
        model->setScanRunner([items, held, gate = gate](const PrivacyScanner::ProgressSink& progress, const CancelToken&) {
            // Reports the first step, then, when held, blocks at the gate; a test can therefore
            // observe the model in the Loading state with that first label as its subtitle.
            progress(PrivacyScanner::steps()[0].label, PrivacyScanner::steps()[0].fraction);
            if (held)
                gate->pass();
            progress(PrivacyScanner::steps()[1].label, PrivacyScanner::steps()[1].fraction);
            // The last report uses the done label at fraction 1.0 before the items are handed back
            // as the scan's result.
            progress(PrivacyScanner::doneLabel(), 1.0);
            return items;
        });
    }
    // Returns false if scanFinished does not arrive within 20 seconds; the spy is made before
    // startScan so an early signal is not missed.
    bool scan()
    {
        QSignalSpy finished(model.get(), &PrivacyPaneModel::scanFinished);
        model->startScan();
        return finished.wait(20000);
    }
    // Section headers come out as rows too, so a browser list might read {"BROWSERS", "*Browser
    // Cache", "Browser Cookies"}, with the star marking rows whose SelectedRole is true.
    QStringList rowTitles() const
    {
        QStringList out;
        for (int r = 0; r < model->rows()->rowCount(); ++r) {
            const QModelIndex index = model->rows()->index(r);
            const QString title = index.data(PrivacyRows::TitleRole).toString();
            out << (index.data(PrivacyRows::SelectedRole).toBool() ? u'*' + title : title);
        }
        return out;
    }
};

// Maps the item's centre into scene coordinates and rounds it to whole pixels, the form
// QTest::mouseClick takes for the window.
QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

struct Pane {
    QmlHarness qml;
    QQuickItem* root = nullptr;
    explicit Pane(Rig& rig)
    {
        // Loads the view from inline QML with the rig's model set as its model property, in a 900
        // by 600 window.
        root = qml.loadSource("import Morvane\nPrivacyCleanerView {}\n", {{"model", QVariant::fromValue(rig.model.get())}},
                              {900, 600});
    }
    // An item of the pane or of its question (a popup, not a visual child).
    QQuickItem* find(const QString& name) const
    {
        QQuickItem* item = qml.find(name);
        // When the harness finds nothing, a child search under root covers items that are not
        // visual children; with no root the null result is returned as is.
        return item || !root ? item : root->findChild<QQuickItem*>(name);
    }
    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        // A missing item yields "<no name>" rather than an empty string, so a comparison failure
        // shows which item was not found.
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    bool click(const QString& name)
    {
        qml.grab();
        QQuickItem* item = find(name);
        // Missing or hidden items send no click and return false, so callers can QVERIFY the click
        // itself.
        if (!item || !item->isVisible())
            return false;
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(item));
        return true;
    }
    QString focused() const
    {
        // Returns the object name of the item with active focus, or an empty string when no item
        // has it.
        QQuickItem* item = qml.window()->activeFocusItem();
        return item ? item->objectName() : QString();
    }
};

} // namespace

// The privacy pane: its texts, its state driven through the model with
// scripted scans and clears, then the pane drawn offscreen and driven through
// its own controls with the real engine over a fixture home.
class PrivacyPaneTest : public QObject {
    Q_OBJECT
private slots:
    // The texts are made here, so the table is chosen before any of them.
    void texts_data()
    {
        FixtureHome home(Places::Table::Linux);
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text for a byte count of zero, reused by every expected string whose size is zero.
        const QString zero = Texts::byteCount(0);
        // selectionSummary takes a count and a byte total; only a count of exactly one reads as
        // singular, zero is plural.
        QTest::addRow("one trail selected") << PrivacyTexts::selectionSummary(1, 0) << QStringLiteral("1 trail selected · ") + zero;
        QTest::addRow("none selected is plural") << PrivacyTexts::selectionSummary(0, 0) << QStringLiteral("0 trails selected · ") + zero;
        QTest::addRow("button, none") << PrivacyTexts::buttonTitle(0) << "Clear 0 trails";
        QTest::addRow("button, one") << PrivacyTexts::buttonTitle(1) << "Clear 1 trail";
        QTest::addRow("button, many") << PrivacyTexts::buttonTitle(3) << "Clear 3 trails";
        QTest::addRow("explanation, nothing risky") << PrivacyTexts::explanation(0)
                                                    << "Clearing a trail is permanent, but nothing you rely on is removed.";
        QTest::addRow("explanation, cookies or clipboard")
            << PrivacyTexts::explanation(1) << "Your selection signs you out of sites. This cannot be undone.";
        QTest::addRow("activity summary of one") << PrivacyTexts::activitySummary(1) << "1 trail";
        // A count of zero is shown as an em dash rather than a digit.
        QTest::addRow("count of none") << PrivacyTexts::countText(0) << QString::fromUtf8("—");
        QTest::addRow("count") << PrivacyTexts::countText(2) << "2";
        // The banner shows the scan label while scanning, a fixed line at rest without a tally,
        // and after a clear the cleared count, bytes freed, the count not cleared, and the
        // quit-the-browser hint only when the tally's last field is true.
        QTest::addRow("banner while scanning") << PrivacyTexts::banner(true, "Scanning clipboard...", {})
                                               << "Scanning clipboard...";
        QTest::addRow("banner at rest")
            << PrivacyTexts::banner(false, "Done", {})
            << "Clearing a trail is not the same as freeing space. Each row says what it costs you.";
        QTest::addRow("banner after a clear")
            << PrivacyTexts::banner(false, "Done", PrivacyTexts::ClearTally{0, 0, 0, false})
            << QStringLiteral("Cleared 0 trails · ") + zero + QStringLiteral(" freed");
        QTest::addRow("banner with trails left")
            << PrivacyTexts::banner(false, "Done", PrivacyTexts::ClearTally{2, 1500, 1, false})
            << QStringLiteral("Cleared 2 trails · ") + Texts::byteCount(1500) + QStringLiteral(" freed · 1 not cleared");
        QTest::addRow("banner with a browser running")
            << PrivacyTexts::banner(false, "Done", PrivacyTexts::ClearTally{2, 1500, 1, true})
            << QStringLiteral("Cleared 2 trails · ") + Texts::byteCount(1500) + QStringLiteral(" freed · 1 not cleared: quit the browser and clear again");
        // Each category paired with the cost line its row must show; the loop names each data row
        // from the category's raw value.
        const std::pair<PrivacyCategory, const char*> costs[] = {
            {PrivacyCategory::browserHistory, "Autocomplete forgets sites"},
            {PrivacyCategory::browserCookies, "Signs you out everywhere"},
            {PrivacyCategory::browserCache, "Sites reload once, slower"},
            {PrivacyCategory::recentFiles, "Recent menus empty out"},
            {PrivacyCategory::recentApps, "Recent apps list empties"},
            {PrivacyCategory::downloadsList, "Download history forgotten"},
            {PrivacyCategory::clipboard, "Whatever you last copied"},
            {PrivacyCategory::quarantine, "Downloaded-from records go"},
            {PrivacyCategory::trashHistory, "Where trashed files came from"},
            {PrivacyCategory::locationHistory, "Cached location lookups"},
        };
        for (const auto& [category, cost] : costs)
            QTest::addRow("cost of %s", qPrintable(PrivacyCategories::rawValue(category)))
                << PrivacyTexts::costText(category) << cost;
        // The Linux wording of the detail shown before any scan, which depends on the table chosen
        // above.
        QTest::addRow("no-scan detail on Linux") << PrivacyTexts::noScanDetail()
                                                 << "Rescan to see what this computer has recorded.";

        // The question before a clear names each kind with its browsers and
        // the size where one is known, and says the trails do not go to the
        // Trash.
        const auto withTrails = [](PrivacyCategory category, qint64 size, QStringList browsers) {
            PrivacyItem found = item(category, size);
            for (const QString& browser : browsers) {
                PrivacyTrail trail;
                // Each trail gets an even share of the item's size: 3000 over Firefox and Chromium
                // gives four trails of 1500.
                trail.size = size / browsers.size();
                trail.browser = browser;
                found.trails << trail << trail; // two profiles of one browser name it once
            }
            return found;
        };
        const QString gone = QStringLiteral(". Cleared trails are deleted, not moved to the Trash: they cannot be put back.");
        // The expected size is 4000, the sum of the item sizes 3000, 1000 and 0, not of the trail
        // sizes, which add up to 7000.
        const ForGoodQuestion browsers = PrivacyTexts::clearQuestion(
            {withTrails(PrivacyCategory::browserHistory, 3000, {"Firefox", "Chromium"}),
             withTrails(PrivacyCategory::browserCookies, 1000, {"Firefox"}), item(PrivacyCategory::clipboard, 0)});
        // Three items make "3 trails" in the title, whatever number of trails they carry inside.
        QTest::addRow("question title, three trails") << browsers.title << "Clear 3 trails for good?";
        QTest::addRow("question, browsers named per kind")
            << browsers.message
            << QStringLiteral("Browser History (Firefox, Chromium), Browser Cookies (Firefox) and Clipboard \u00B7 ")
                   + Texts::byteCount(4000) + gone;
        QTest::addRow("question's confirming button") << browsers.confirmTitle << "Clear for good";
        // A recent-files item with no trails has no browser, so its kind appears without a
        // bracketed list.
        const ForGoodQuestion recent = PrivacyTexts::clearQuestion({withTrails(PrivacyCategory::recentFiles, 2000, {})});
        QTest::addRow("question title, one trail") << recent.title << "Clear 1 trail for good?";
        QTest::addRow("question, no browser") << recent.message
                                              << QStringLiteral("Recent Files \u00B7 ") + Texts::byteCount(2000) + gone;
        // With a size of zero the message drops the size part and goes straight from the kind to
        // the closing sentence.
        QTest::addRow("question, no size known")
            << PrivacyTexts::clearQuestion({item(PrivacyCategory::clipboard, 0)}).message << QStringLiteral("Clipboard") + gone;
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // fromRawValue must match exactly: a different letter case or a trailing blank finds nothing,
    // written as -1.
    void categoriesByRawValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category"); // -1: none
        QTest::addRow("quarantine") << "Quarantine DB" << int(PrivacyCategory::quarantine);
        QTest::addRow("trash history") << "Trash History" << int(PrivacyCategory::trashHistory);
        QTest::addRow("other case") << "browser history" << -1;
        QTest::addRow("trailing blank") << "Clipboard " << -1;
    }
    void categoriesByRawValue()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        const auto found = PrivacyCategories::fromRawValue(text);
        // An empty optional is folded to -1 so both outcomes compare as ints.
        QCOMPARE(found ? int(*found) : -1, category);
    }

    // Five items over three sections; within BROWSERS the expected order here follows falling size
    // (300, 100, 50). Cache, history and recent files start selected, cookies and clipboard do
    // not, giving 3 trails and 300 + 100 + 100 = 500 bytes.
    void sectionsAndPreselection()
    {
        Rig rig;
        rig.script({item(PrivacyCategory::browserHistory, 100), item(PrivacyCategory::browserCookies, 50),
                    item(PrivacyCategory::browserCache, 300), item(PrivacyCategory::recentFiles, 100),
                    item(PrivacyCategory::clipboard, 0)});
        QVERIFY(rig.scan());
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser Cache", "*Browser History", "Browser Cookies",
                                               "RECENT FILES", "*Recent Files", "SYSTEM TRAILS", "Clipboard"}));
        QCOMPARE(rig.model->content(), PrivacyPaneModel::Rows);
        QCOMPARE(rig.model->selectionSummary(), QStringLiteral("3 trails selected · ") + Texts::byteCount(500));
        QCOMPARE(rig.model->explanation(), PrivacyTexts::explanation(0));
        // The activity line and the coordinator's total count every item found, selected or not:
        // five items and 300 + 100 + 50 + 100 + 0 = 550 bytes.
        QCOMPARE(rig.activity.state("privacy"), ToolActivity::State::finished("5 trails"));
        const auto total = rig.coordinator.total("privacy");
        QVERIFY(total);
        QCOMPARE(total->bytes, 550);
        QCOMPARE(total->items, 5);

        // items() keeps the scripted order, so index 1 is the cookies item; ticking it turns the
        // explanation to the risky wording and the button to four trails.
        const QString cookies = rig.model->items()[1].id.toString();
        rig.model->toggle(cookies);
        QCOMPARE(rig.model->explanation(), PrivacyTexts::explanation(1));
        QCOMPARE(rig.model->buttonTitle(), QStringLiteral("Clear 4 trails"));
    }

    void stopDropsTheScan()
    {
        Rig rig;
        // A prior total of 7 bytes is set so the test can show that a cancelled scan leaves it
        // untouched.
        rig.coordinator.setTotal("privacy", {7, 1, QDateTime::currentDateTime()});
        rig.script({item(PrivacyCategory::browserHistory, 100)}, true);
        rig.model->startScan();
        // Waiting until the runner is blocked in pass() means the first step's report has been
        // sent but the scan cannot yet finish.
        QTRY_VERIFY(rig.gate->isWaiting());
        QTRY_COMPARE(rig.model->subtitle(), PrivacyScanner::steps()[0].label);
        QCOMPARE(rig.model->content(), PrivacyPaneModel::Loading);
        // Cancelling switches the pane to NothingToClear and the activity to idle at once, without
        // waiting for the worker.
        rig.model->cancelScan();
        QCOMPARE(rig.model->content(), PrivacyPaneModel::NothingToClear);
        QCOMPARE(rig.activity.state("privacy"), ToolActivity::State::idle());
        const QString subtitle = rig.model->subtitle();

        // Once the gate opens, the worker finishes and posts its remaining reports and result; the
        // checks after processEvents show all of them are ignored, the subtitle and the total of 7
        // included.
        rig.gate->open();
        rig.model->waitForWorkers();
        QCoreApplication::processEvents(); // the late reports and result arrive
        QCOMPARE(rig.model->content(), PrivacyPaneModel::NothingToClear);
        QCOMPARE(rig.model->subtitle(), subtitle);
        QCOMPARE(rig.activity.state("privacy"), ToolActivity::State::idle());
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 7);
    }

    void clearKeepsWhatWasNotCleared()
    {
        Rig rig;
        const PrivacyItem history = item(PrivacyCategory::browserHistory, 100);
        PrivacyItem cookies = item(PrivacyCategory::browserCookies, 50);
        const PrivacyItem cache = item(PrivacyCategory::browserCache, 300);
        // Only history is preselected; toggling cookies on and cache off makes the batch history
        // then cookies.
        rig.script({history, cookies, cache});
        QVERIFY(rig.scan());
        rig.model->toggle(cookies.id.toString());
        rig.model->toggle(cache.id.toString());
        QList<QUuid> batch;
        // Changed on the local copy after the scan, so the runner's captured copy reports cookies
        // at 20 bytes in notCleared, and the model takes that size for the remaining row.
        cookies.size = 20;
        // The runner records the batch it was given and clears only its first item, history,
        // reporting cookies as not cleared because a browser ran.
        rig.model->setCleanRunner([&batch, cookies](const QList<PrivacyItem>& items, const CancelToken&) {
            for (const PrivacyItem& i : items)
                batch << i.id;
            PrivacyCleanResult result;
            result.cleared = {items[0].id};
            result.freed = 130;
            result.notCleared = {{cookies, PrivacyScanner::browserRunningReason("Firefox")}};
            result.browserRan = true;
            return result;
        });
        QSignalSpy events(&rig.events, &DiskEvents::diskChanged);
        QSignalSpy done(rig.model.get(), &PrivacyPaneModel::clearFinished);
        // clearSelected only raises the shared ForGoodGate question; no clean runs until confirm()
        // is called.
        rig.model->clearSelected();
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::PrivacyClear);
        QVERIFY(!rig.model->isCleaning());
        ForGoodGate::shared().confirm();
        QVERIFY(rig.model->isCleaning());
        QVERIFY(done.wait());
        // The batch holds the selected items in list order, and the unselected cache is not in it.
        QCOMPARE(batch, (QList<QUuid>{history.id, cookies.id}));
        // History leaves the list; cookies stays, unticked, beside the cache, which was never in
        // the batch.
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "Browser Cache", "Browser Cookies"}));
        // After the clear, index 0 of items() is cookies, while the rows show the cache first.
        QCOMPARE(rig.model->items()[0].size, 20);
        QCOMPARE(rig.model->reason(cookies.id), PrivacyScanner::browserRunningReason("Firefox"));
        QVERIFY(rig.model->reason(cache.id).isEmpty());
        QCOMPARE(rig.model->subtitle(), QStringLiteral("Cleared 1 trail · ") + Texts::byteCount(130)
                                            + QStringLiteral(" freed · 1 not cleared: quit the browser and clear again"));
        // A single diskChanged is posted for the whole clear.
        QCOMPARE(events.size(), 1);
        QVERIFY(!rig.model->canClear());
        // The sidebar's figure is what the list holds now.
        const auto total = rig.coordinator.total("privacy");
        QVERIFY(total);
        // 300 for the cache plus the 20 cookies still hold, over the two remaining items.
        QCOMPARE(total->bytes, 320);
        QCOMPARE(total->items, 2);
    }

    // A kind whose trails the scan left out (a mount) shows why on its row;
    // one with nothing left to clear is neither selected nor selectable, has
    // no check box and is no finding in the sidebar's figure.
    void leftOutTrailsSayWhy()
    {
        Rig rig;
        const QString why = QStringLiteral("Left out: it is where another volume is mounted.");
        PrivacyItem cache = item(PrivacyCategory::browserCache, 0);
        cache.leftOut = why;
        PrivacyItem history = item(PrivacyCategory::browserHistory, 100);
        // History keeps one trail on disk, so unlike the cache it still has something to clear and
        // stays selected.
        history.trails = {{PrivacyTrail::Kind::database, rig.home.path(".config/chromium/Default/History"), 100, {}, {}, {}}};
        history.leftOut = why;
        rig.script({cache, history});
        QVERIFY(rig.scan());
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser History", "Browser Cache"}));
        QCOMPARE(rig.model->reason(cache.id), why);
        QCOMPARE(rig.model->reason(history.id), why);
        // Toggling an item with nothing to clear has no effect, as the unchanged row titles show.
        rig.model->toggle(cache.id.toString());
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser History", "Browser Cache"}));
        // Row 0 is the BROWSERS header, row 1 history and row 2 the cache.
        const QModelIndex cacheRow = rig.model->rows()->index(2);
        QVERIFY(!cacheRow.data(PrivacyRows::ClearableRole).toBool());
        QCOMPARE(cacheRow.data(PrivacyRows::ReasonRole).toString(), why);
        QVERIFY(rig.model->rows()->index(1).data(PrivacyRows::ClearableRole).toBool());
        // Only history counts in the sidebar's figure; the cache with nothing left is no finding.
        QCOMPARE(rig.coordinator.total("privacy")->items, 1);
        QCOMPARE(rig.activity.state("privacy"), ToolActivity::State::finished("1 trail"));

        Pane pane(rig);
        QQuickItem* row = pane.find(QStringLiteral("trail Browser Cache"));
        QVERIFY(row);
        QQuickItem* box = row->findChild<QQuickItem*>(QStringLiteral("checkBox"));
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        QQuickItem* said = row->findChild<QQuickItem*>(QStringLiteral("reason"));
        QVERIFY(said && said->isVisible());
        QCOMPARE(said->property("text").toString(), why);
        // Its size cell says it was left out, not a size of nothing.
        QQuickItem* size = row->findChild<QQuickItem*>(QStringLiteral("size"));
        QQuickItem* sizeText = row->findChild<QQuickItem*>(QStringLiteral("sizeText"));
        QVERIFY(size && sizeText);
        // The numeric size cell is hidden and the text cell shown in its place, while the history
        // row keeps the opposite.
        QVERIFY(!size->isVisible());
        QVERIFY(sizeText->isVisible());
        QCOMPARE(sizeText->property("text").toString(), QStringLiteral("Left out"));
        QQuickItem* kept = pane.find(QStringLiteral("trail Browser History"));
        QVERIFY(kept && kept->findChild<QQuickItem*>(QStringLiteral("size"))->isVisible());
        QVERIFY(!kept->findChild<QQuickItem*>(QStringLiteral("sizeText"))->isVisible());
    }

    // Trails removed by something else (another tool, the user) leave the
    // list, and the sidebar's figure follows.
    void sidebarFollowsTrailsGoneElsewhere()
    {
        Rig rig;
        // A real 300-byte file backs the cache trail, so its removal is a change the model can
        // detect on disk.
        const QString cache = rig.home.home() + "/.cache/mozilla/firefox/p/cache2/entry";
        QDir().mkpath(QFileInfo(cache).absolutePath());
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'x'));
        file.close();
        PrivacyItem cached = item(PrivacyCategory::browserCache, 300);
        PrivacyTrail trail;
        trail.path = cache;
        trail.size = 300;
        cached.trails = {trail};
        rig.script({item(PrivacyCategory::browserHistory, 100), cached});
        QVERIFY(rig.scan());
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 400);

        QVERIFY(QFile::remove(cache));
        // Posting a disk event makes the model recheck its trails; the checks right after need no
        // wait, so the update lands within the post here.
        rig.events.post();
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser History"}));
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 100);
        QCOMPARE(rig.coordinator.total("privacy")->items, 1);
    }

    // Trails another tool moved away and put back (a clean of the smart scan
    // and its Restore) leave and return: the list, the ticks it had and the
    // sidebar's figure (the smart scan's chip reads the same total) follow
    // the disk. A trail of an item this pane cleared never returns.
    void figuresFollowAPutBack()
    {
        Rig rig;
        const QString home = rig.home.home();
        // Writes a file of the given size; for a folder trail the file goes inside as "entry"
        // while the trail's path names the folder.
        const auto trailAt = [&](PrivacyTrail::Kind kind, const QString& rel, qint64 size) {
            const QString path = home + u'/' + rel;
            const QString file = kind == PrivacyTrail::Kind::folder ? path + QStringLiteral("/entry") : path;
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(file));
            out.write(QByteArray(size, 'x'));
            PrivacyTrail trail;
            trail.kind = kind;
            trail.path = path;
            trail.size = size;
            return trail;
        };
        PrivacyItem history = item(PrivacyCategory::browserHistory, 100);
        history.trails = {trailAt(PrivacyTrail::Kind::file, ".config/chromium/Default/History", 60),
                          trailAt(PrivacyTrail::Kind::file, ".config/chromium/Other/History", 40)};
        PrivacyItem cookies = item(PrivacyCategory::browserCookies, 50);
        cookies.trails = {trailAt(PrivacyTrail::Kind::file, ".config/chromium/Default/Cookies", 50)};
        PrivacyItem cache = item(PrivacyCategory::browserCache, 7'200'000);
        cache.trails = {trailAt(PrivacyTrail::Kind::folder, ".cache/chromium/Default/Cache", 7'200'000)};
        rig.script({history, cookies, cache});
        QVERIFY(rig.scan());
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser Cache", "*Browser History", "Browser Cookies"}));
        // 60 + 40 + 50 + 7,200,000 = 7,200,150 bytes across the three items.
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 7'200'150);

        // Moved to the Trash by another tool, the way a clean moves a folder.
        const QString away = rig.home.path(QStringLiteral(".local/share/Trash/files"));
        // A plain rename, so whole folders move as they are, the way a clean moves a folder to the
        // Trash.
        const auto move = [](const QString& from, const QString& to) { return QDir().rename(from, to); };
        QVERIFY(move(home + "/.cache/chromium", away + "/chromium"));
        QVERIFY(move(home + "/.config/chromium/Default/Cookies", away + "/Cookies"));
        // Moving the Other profile takes away the 40-byte history trail while the 60-byte Default
        // one stays.
        QVERIFY(move(home + "/.config/chromium/Other", away + "/Other"));
        rig.events.post();
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser History"}));
        // History is the only item left and shrinks to its remaining 60-byte trail.
        QCOMPARE(rig.model->items()[0].size, 60);
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 60);
        QCOMPARE(rig.coordinator.total("privacy")->items, 1);

        // Put back: each returns with the tick it had, the figures with them.
        QVERIFY(move(away + "/chromium", home + "/.cache/chromium"));
        QVERIFY(move(away + "/Cookies", home + "/.config/chromium/Default/Cookies"));
        rig.events.post();
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "*Browser Cache", "*Browser History", "Browser Cookies"}));
        // Cache and cookies return but Other is still away: 7,200,000 + 60 + 50 = 7,200,110 bytes
        // over three items.
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 7'200'110);
        QCOMPARE(rig.coordinator.total("privacy")->items, 3);
        // The ticks come back as they were: cache and history ticked, cookies not, so 7,200,000 +
        // 60 = 7,200,060 bytes selected.
        QCOMPARE(rig.model->selectionSummary(), QStringLiteral("2 trails selected · ") + Texts::byteCount(7'200'060));

        // History cleared while its other trail was away: that trail, put
        // back, does not bring the cleared item back.
        rig.model->toggle(cache.id.toString());
        // This runner reports every item in the batch as cleared and frees nothing.
        rig.model->setCleanRunner([](const QList<PrivacyItem>& items, const CancelToken&) {
            PrivacyCleanResult result;
            for (const PrivacyItem& i : items)
                result.cleared << i.id;
            return result;
        });
        QSignalSpy done(rig.model.get(), &PrivacyPaneModel::clearFinished);
        rig.model->clearSelected();
        ForGoodGate::shared().confirm();
        QVERIFY(done.wait());
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "Browser Cache", "Browser Cookies"}));
        // The Other profile comes back with its 40-byte history file, yet the cleared history item
        // stays gone and the total stays at 7,200,000 + 50.
        QVERIFY(move(away + "/Other", home + "/.config/chromium/Other"));
        rig.events.post();
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "Browser Cache", "Browser Cookies"}));
        QCOMPARE(rig.coordinator.total("privacy")->bytes, 7'200'050);
    }

    void automaticScanGivesTheTurnBack()
    {
        Rig rig;
        rig.script({item(PrivacyCategory::browserHistory, 100)});
        // A 1 ms poll interval keeps the automatic scan from holding the test for the model's
        // usual interval.
        rig.model->setPollInterval(std::chrono::milliseconds(1));
        QSignalSpy finished(rig.model.get(), &PrivacyPaneModel::scanFinished);
        rig.model->startAutoScan();
        QVERIFY(finished.wait());
        // The scan must give the coordinator back, so it is no longer busy and records privacy
        // among its completed automatic scans.
        QTRY_VERIFY(!rig.coordinator.isBusy());
        QVERIFY(rig.coordinator.completedAutoScans().contains("privacy"));
        // A second startAutoScan starts nothing; the spy still holds only the first finish.
        rig.model->startAutoScan(); // once per model
        QCOMPARE(finished.size(), 1);
    }

    // --- the pane ----------------------------------------------------------------------

    void paneStates()
    {
        Rig rig;
        // With the launch scan off, the pane opens on its no-scan state instead of starting a scan
        // on its own.
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), false);
        Pane pane(rig);
        QVERIFY(pane.root);
        QVERIFY(pane.shown("noScanYet"));
        QVERIFY(!pane.find("privacyFooter"));
        pane.qml.savePng("privacy-no-scan");

        // An empty, held scan: the pane can be seen while reading, and once released it has
        // nothing to clear.
        rig.script({}, true);
        QVERIFY(pane.click("headerAction"));
        QTRY_VERIFY(rig.gate->isWaiting());
        QTRY_VERIFY(pane.shown("readingTrails"));
        QTRY_COMPARE(pane.text("subtitle"), PrivacyScanner::steps()[0].label);
        pane.qml.savePng("privacy-scanning");
        QSignalSpy finished(rig.model.get(), &PrivacyPaneModel::scanFinished);
        rig.gate->open();
        QVERIFY(finished.wait());
        QTRY_VERIFY(pane.shown("nothingToClear"));
        pane.qml.savePng("privacy-nothing-to-clear");
    }

    void paneClearsThroughItsControls()
    {
        Rig rig;
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), false);
        // No script here: the real engine scans these files, so each size and path shapes the rows
        // and the outcome.
        const QString running = firefoxProfile(rig.home, "run.default");
        const QString idle = firefoxProfile(rig.home, "idle.default");
        rig.home.writeFile(".mozilla/firefox/run.default/cookies.sqlite", 4000);
        rig.home.writeFile(".mozilla/firefox/idle.default/cookies.sqlite", 3000);
        rig.home.writeFile(".mozilla/firefox/idle.default/cookies.sqlite-wal", 268000);
        // A lock link in run.default; the expectations below treat this profile as having its
        // browser running, so its files must survive the clear.
        rig.home.makeLink(".mozilla/firefox/run.default/lock", "127.0.0.1:+4242");
        QVERIFY(makePlaces(idle + "/places.sqlite"));
        rig.home.writeFile(".cache/mozilla/firefox/idle.default/cache2/entries/a", 60000);
        rig.home.writeFile(".cache/mozilla/firefox/run.default/cache2/entries/b", 50000);
        rig.home.writeText(".local/share/recently-used.xbel", QByteArray(2000, ' '));

        Pane pane(rig);
        QSignalSpy scanned(rig.model.get(), &PrivacyPaneModel::scanFinished);
        QVERIFY(pane.click("headerAction"));
        QVERIFY(scanned.wait(20000));
        QTRY_VERIFY(pane.shown("trail Browser Cookies"));
        // Cookies come unselected; cache, history and the recent files list are preselected.
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "Browser Cookies", "*Browser Cache", "*Browser History",
                                               "RECENT FILES", "*Recent Files Lists"}));
        pane.qml.savePng("privacy-sections");

        {
            // Tab alone reaches every control of the pane with its sections, and each draws its ring.
            pane.qml.window()->requestActivate();
            QTRY_VERIFY(pane.qml.window()->isActive());
            const KeyboardWalk walk = KeyboardWalk::run(pane.qml.window());
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
        }
        // The keyboard reaches the cookies row; Space ticks it.
        pane.qml.window()->requestActivate();
        // At most 20 Tab presses, so a focus that never arrives fails the QCOMPARE instead of
        // looping.
        for (int i = 0; i < 20 && pane.focused() != QStringLiteral("trail Browser Cookies"); ++i)
            QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
        QCOMPARE(pane.focused(), QStringLiteral("trail Browser Cookies"));
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        // Only the count part is compared, since the byte figure after it depends on the files the
        // engine measured.
        QCOMPARE(pane.text("summary").left(18), QStringLiteral("4 trails selected "));
        QCOMPARE(pane.text("explanation"), PrivacyTexts::explanation(1));

        // Clear by Space asks first, Cancel focused; Tab and Space confirm.
        // The focus then goes on to the list's first row, not back to the
        // window.
        QSignalSpy cleared(rig.model.get(), &PrivacyPaneModel::clearFinished);
        for (int i = 0; i < 20 && pane.focused() != QStringLiteral("removal"); ++i)
            QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
        QCOMPARE(pane.focused(), QStringLiteral("removal"));
        // Space on the removal button opens the question with Cancel focused, and nothing is
        // cleared yet.
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QTRY_COMPARE(pane.focused(), QStringLiteral("cancelForGood"));
        QVERIFY(!rig.model->isCleaning());
        QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
        QCOMPARE(pane.focused(), QStringLiteral("confirmForGood"));
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QVERIFY(cleared.wait(20000));
        // The workers are waited for before the focus check, so their late work cannot move the
        // focus afterwards.
        rig.model->waitForWorkers();
        QTRY_VERIFY2(pane.focused().startsWith(QStringLiteral("trail ")), qPrintable(KeyboardWalk::describe(pane.qml.window()->activeFocusItem())));
        QVERIFY(KeyboardWalk::drawnRing(pane.qml.window()->activeFocusItem()));
        // The idle profile is cleared; the running one is untouched and stays.
        QVERIFY(!QFileInfo::exists(idle + "/cookies.sqlite"));
        QVERIFY(!QFileInfo::exists(idle + "/cookies.sqlite-wal"));
        QCOMPARE(QFileInfo(running + "/cookies.sqlite").size(), 4000);
        QVERIFY(QFileInfo::exists(rig.home.path(".cache/mozilla/firefox/run.default/cache2/entries/b")));
        QVERIFY(!QFileInfo::exists(rig.home.path(".cache/mozilla/firefox/idle.default/cache2/entries/a")));
        // History visits are gone from the idle profile's places database, while its bookmark is
        // kept.
        QCOMPARE(queryText(idle + "/places.sqlite", "SELECT count(*) FROM moz_historyvisits"), QStringLiteral("0"));
        QCOMPARE(queryText(idle + "/places.sqlite", "SELECT title FROM moz_bookmarks"), QStringLiteral("Kept"));
        // Cache and cookies stay listed because the running profile's parts of them were not
        // cleared.
        QCOMPARE(rig.rowTitles(), (QStringList{"BROWSERS", "Browser Cache", "Browser Cookies"}));
        QVERIFY(pane.text("subtitle").startsWith(QStringLiteral("Cleared 2 trails")));
        QVERIFY(pane.text("subtitle").endsWith(QStringLiteral(" · 2 not cleared: quit the browser and clear again")));
        QCOMPARE(pane.text("reason"), PrivacyScanner::browserRunningReason("Firefox"));
        pane.qml.savePng("privacy-after-clear");
    }

    // The clean runner blocks at the gate, so the pane can be checked and captured while a clear
    // is under way.
    void paneWhileClearing()
    {
        Rig rig;
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), false);
        rig.script({item(PrivacyCategory::browserHistory, 12000), item(PrivacyCategory::browserCookies, 800),
                    item(PrivacyCategory::clipboard, 0)});
        QVERIFY(rig.scan());
        rig.model->setCleanRunner([gate = rig.gate](const QList<PrivacyItem>& items, const CancelToken&) {
            gate->pass();
            PrivacyCleanResult result;
            for (const PrivacyItem& i : items)
                result.cleared << i.id;
            return result;
        });
        Pane pane(rig);
        QVERIFY(pane.click("removal"));
        QTRY_VERIFY(pane.shown("confirmForGood"));
        QVERIFY(pane.click("confirmForGood"));
        QTRY_VERIFY(rig.gate->isWaiting());
        // While the runner is held, the model reports cleaning; opening the gate lets the clear
        // finish.
        QVERIFY(rig.model->isCleaning());
        pane.qml.savePng("privacy-clearing");
        QSignalSpy done(rig.model.get(), &PrivacyPaneModel::clearFinished);
        rig.gate->open();
        QVERIFY(done.wait());
    }
};

MORVANE_TEST_MAIN(PrivacyPaneTest)
#include "tst_privacypane.moc"
