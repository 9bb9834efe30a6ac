/*
 * Drives the storage pane model through its states with engines that stop at gates, so each test
 * decides when a run finishes and checks what it sees at each step. The states are empty,
 * measuring, measured and re-measuring. Rig wires a model to its own activity, coordinator,
 * permissions and disk monitor, plus a factory that hands each new engine the next gate. A test
 * steps a run with waitAtGate and then finish. The history model's bars, captions and growth rows
 * are tested from encoded history, and the whole QML pane runs end to end with the real engine
 * over a fixture home. cleanup clears the process-wide hooks that tests install.
 */
#include "TestMain.h"

#include "KeyboardWalk.h"
#include "FakeScanEngine.h"
#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/AllocatedSizeWalk.h"
#include "core/DiskMonitor.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ToolActivity.h"
#include "platform/Texts.h"
#include "platform/Volume.h"
#include "platform/Workspace.h"
#include "tools/storage/DiskCompositionEngine.h"
#include "tools/storage/StorageHistoryModel.h"
#include "tools/storage/StoragePaneModel.h"
#include "ui/components/DonutChart.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>

using State = StoragePaneModel::State;
using Kind = ToolActivity::State::Kind;

namespace {

// A decimal gigabyte, so 500 * GB is shown as "500 GB" and 1000 * GB as "1 TB".
constexpr qint64 GB = 1'000'000'000;

// What the tests share with the engines they make: each run reports its
// first step, stops at its gate until the test opens it, then reports the
// closing steps and returns `result`.
struct Hooks {
    // The measuring worker writes these counters and the test thread polls them, so they are
    // atomic. Rig's destructor waits until returned catches up with started.
    std::atomic<int> started{0};
    std::atomic<int> returned{0};
    QList<std::shared_ptr<Gate>> gates; // one per run, in order; made before the run starts
    // This is copied into every run. Tests change it between runs to tell one run's result from
    // another.
    DiskComposition result;
};

class HeldComposition final : public DiskCompositionEngine {
public:
    HeldComposition(std::shared_ptr<Hooks> hooks, std::shared_ptr<Gate> gate)
        : m_hooks(std::move(hooks)), m_gate(std::move(gate))
    {
    }
    // The cancel token is ignored, so a stopped run still reports and returns once its gate opens.
    // That is how the tests check that late reports and results are dropped.
    DiskComposition measure(const CancelToken&, const Progress& progress) override
    {
        ++m_hooks->started;
        // The test later expects exactly this label and a progress of 1 / 14.
        progress(QStringLiteral("Documents"), 1 / 14.0);
        // Blocks until the test opens this run's gate.
        m_gate->pass();
        progress(QStringLiteral("The rest of the disk"), 13 / 14.0);
        progress(QStringLiteral("Done"), 1.0);
        DiskComposition out = m_hooks->result;
        // A current measuredAt gives the header its " · measured " part.
        out.measuredAt = QDateTime::currentDateTimeUtc();
        // finish waits on this count. It rises only after the result has been copied, just before
        // returning.
        ++m_hooks->returned;
        return out;
    }

private:
    std::shared_ptr<Hooks> m_hooks;
    std::shared_ptr<Gate> m_gate;
};

// usedBytes is 500 GB and freeBytes is 500 GB; the three buckets always add up to usedBytes. By
// default documents is 300 GB, a share of 0.6. Mail's 1000 bytes is far below the fold threshold,
// so it is folded into "smaller".
DiskComposition sample(qint64 documents = 300 * GB)
{
    DiskComposition c;
    c.usedBytes = 500 * GB;
    c.freeBytes = 500 * GB;
    c.buckets = {
        {"documents", "Documents", documents, Qt::red, "/home/u/Documents", {"/home/u/Documents"}},
        {"mail", "Mail", 1000, Qt::green, "/home/u/.thunderbird", {"/home/u/.thunderbird", "/home/u/snap/x"}},
        {"system", "System and everything else", 500 * GB - documents - 1000, Qt::gray, {}, {}},
    };
    return c;
}

// A pane model over services of its own and held engines.
struct Rig {
    // Members start in declaration order, so fx exists before the coordinator reads its defaults.
    FixtureHome fx;
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    PermissionsManager permissions{nullptr};
    DiskMonitor monitor{nullptr};
    std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();
    std::unique_ptr<StoragePaneModel> model;
    // Counts the engines made so far; the factory uses it to pick the next gate.
    int runs = 0;

    explicit Rig(Places::Table table = Places::Table::Linux) : fx(table)
    {
        hooks->result = sample();
        // One gate is made for each of the four runs a test may start.
        for (int i = 0; i < 4; ++i)
            hooks->gates.append(std::make_shared<Gate>());
        // The factory keeps its own reference to Hooks, so the engines can use it even after the
        // rig starts tearing down.
        std::shared_ptr<Hooks> h = hooks;
        int* count = &runs;
        model = std::make_unique<StoragePaneModel>(StoragePaneModel::Services{
            activity, coordinator, permissions, monitor, [h, count] {
                // QList::value returns the last gate for any run past the fourth, so later runs
                // share it.
                return std::make_shared<HeldComposition>(h, h->gates.value((*count)++, h->gates.last()));
            }});
        model->setPollInterval(std::chrono::milliseconds(5));
    }
    // Opening every gate releases any worker still waiting. The model goes next, and the wait on
    // the counters then ensures that every started run has returned before the rig's members are
    // destroyed.
    ~Rig()
    {
        for (const auto& gate : hooks->gates)
            gate->open();
        model.reset();
        QTRY_COMPARE(hooks->returned.load(), hooks->started.load());
    }
    // The kind of the sidebar entry under the pane's tool key.
    Kind activityKind() const { return activity.state(StoragePaneModel::toolKey()).kind; }
    // The run's worker has stopped at its gate, with its first report applied.
    void waitAtGate(int run)
    {
        // Worker start-up gets a longer 10 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(hooks->gates[run]->isWaiting(), 10000);
        // The label proves that the report sent before the gate has reached the model.
        QTRY_COMPARE(model->measureLabel(), QStringLiteral("Documents"));
    }
    // Lets the run finish and waits until its worker returned and every
    // posted report was handled.
    void finish(int run)
    {
        hooks->gates[run]->open();
        QTRY_COMPARE(hooks->returned.load(), run + 1);
        // The worker posts its reports and result as events. The second round handles anything the
        // first round posted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Each entry gets a fresh id.
ScanHistoryEntry entry(qint64 bytes, QDateTime date, QMap<QString, qint64> categories = {})
{
    return {QUuid::createUuid(), date, bytes, categories};
}

} // namespace

// The Storage pane's model and history sections, and the pane itself.
class StoragePaneTest : public QObject {
    Q_OBJECT
private slots:
    // These hooks are process-wide. Clearing them keeps one test's fake reader or handler out of
    // the next test.
    void cleanup()
    {
        Workspace::setHandler({});
        Volume::setReader({});
        AllocatedSizeWalk::setOpenHook({});
        PermissionsManager::setProbeOpener({});
    }

    // Measure, re-measure and Stop through every state, with the header and
    // the sidebar entry of each.
    void transitionsAndHeaders()
    {
        Rig rig;
        StoragePaneModel& m = *rig.model;
        QCOMPARE(m.state(), State::Empty);
        QCOMPARE(m.buttonTitle(), QStringLiteral("Measure"));
        // The real disk's free space moves while other tests write: read it
        // again for each check.
        const auto diskLine = [&rig] {
            const DiskStats stats = rig.monitor.stats();
            return Texts::byteCount(stats.freeBytes) + " free of " + Texts::byteCount(stats.totalBytes);
        };
        QCOMPARE(m.headerLine(), diskLine());
        QCOMPARE(m.emptyMessage(),
                 QStringLiteral("Nothing measured yet. Walking your folders takes about a minute and reads sizes only."));

        // From the empty state, the main action starts a first measurement. The sidebar shows
        // running before any progress arrives.
        m.mainAction();
        QCOMPARE(m.state(), State::Measuring);
        QCOMPARE(m.buttonTitle(), QStringLiteral("Stop"));
        QCOMPARE(rig.activityKind(), Kind::running);
        // After the first report, the sidebar switches to showing progress.
        rig.waitAtGate(0);
        QCOMPARE(m.headerLine(), QStringLiteral("Measuring Documents\u2026"));
        QCOMPARE(m.measuringText(), QStringLiteral("Measuring Documents"));
        QCOMPARE(m.measureProgress(), 1 / 14.0);
        QCOMPARE(rig.activityKind(), Kind::progress);

        // The last report, "Done", stays as the label once the run has finished.
        rig.finish(0);
        QCOMPARE(m.state(), State::Measured);
        QCOMPARE(m.buttonTitle(), QStringLiteral("Re-measure"));
        QCOMPARE(m.measureLabel(), QStringLiteral("Done"));
        QCOMPARE(rig.activity.state("storage"), ToolActivity::State::finished("measured"));
        QVERIFY(m.headerLine().startsWith(diskLine() + QStringLiteral(" \u00B7 measured ")));
        // The centre title shows the used bytes. The usage text and used fraction come from this
        // reading: 500 GB free of 500 + 500 GB, which gives 0.5.
        QCOMPARE(m.centerTitle(), QStringLiteral("500 GB"));
        QCOMPARE(m.usageText(), QStringLiteral("500 GB free of 1 TB"));
        QCOMPARE(m.usedFraction(), 0.5);
        QVERIFY(!rig.coordinator.total("storage")); // the tool records no total

        // Re-measure, then Stop: the old ring stays.
        const DiskComposition before = *m.composition();
        // 100 GB documents makes the next completed run recognisable.
        rig.hooks->result = sample(100 * GB);
        m.mainAction();
        // With a ring already shown, the main action re-measures instead.
        QCOMPARE(m.state(), State::Remeasuring);
        QCOMPARE(m.buttonTitle(), QStringLiteral("Stop"));
        rig.waitAtGate(1);
        // The main action stops a running measurement and goes back to the measured state, and the
        // sidebar entry goes idle.
        m.mainAction();
        QCOMPARE(m.state(), State::Measured);
        QCOMPARE(rig.activityKind(), Kind::idle);
        QVERIFY(m.headerLine().contains(QStringLiteral(" \u00B7 measured ")));
        // The stopped worker returns its 100 GB result now, and it must not replace the ring.
        rig.finish(1);
        QCOMPARE(*m.composition(), before);

        // A completed re-measure replaces it.
        m.mainAction();
        rig.waitAtGate(2);
        rig.finish(2);
        QCOMPARE(m.composition()->buckets.first().bytes, 100 * GB);
    }

    // Stop during the first measurement: back to the message; the reports
    // and the result that arrive later change nothing.
    void stopInTheFirstMeasurement()
    {
        Rig rig;
        StoragePaneModel& m = *rig.model;
        QSignalSpy activity(&rig.activity, &ToolActivity::statesChanged);
        m.requestMeasure();
        rig.waitAtGate(0);
        // Stopping a first measurement goes back to the empty state, since there is no ring to
        // keep.
        m.stopMeasuring();
        QCOMPARE(m.state(), State::Empty);
        QCOMPARE(m.buttonTitle(), QStringLiteral("Measure"));
        QVERIFY(!m.headerLine().startsWith(QStringLiteral("Measuring")));
        // From here the spy counts only changes caused by the late reports.
        activity.clear();
        rig.finish(0);
        QCOMPARE(rig.activityKind(), Kind::idle);
        QCOMPARE(activity.size(), 0);
        QCOMPARE(m.state(), State::Empty);
        // The label stays at the last report applied before the stop; the late "Done" is ignored.
        QCOMPARE(m.measureLabel(), QStringLiteral("Documents"));
        QVERIFY(!m.hasComposition());

        // A new measurement after it runs as usual.
        m.requestMeasure();
        rig.waitAtGate(1);
        rig.finish(1);
        QCOMPARE(m.state(), State::Measured);
    }

    // The launch turn: taken when the tool's turn comes, ended with the
    // measurement (finished or stopped), not at the cap.
    void launchTurnEndsWithTheRun_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addRow("measurement finishes") << false;
        QTest::addRow("measurement stopped") << true;
    }
    void launchTurnEndsWithTheRun()
    {
        QFETCH(bool, stop);
        Rig rig;
        StoragePaneModel& m = *rig.model;
        QSignalSpy ended(&m, &StoragePaneModel::launchFinished);
        // launch takes the coordinator's turn, which stays busy while the measurement runs.
        m.launch();
        rig.waitAtGate(0);
        QCOMPARE(m.state(), State::Measuring);
        QVERIFY(rig.coordinator.isBusy());
        if (stop)
            m.stopMeasuring();
        else
            rig.finish(0);
        QTRY_COMPARE(ended.size(), 1); // it may have ended while finish() handled events
        QVERIFY(!rig.coordinator.isBusy());
        QCOMPARE(m.state(), stop ? State::Empty : State::Measured);
        // A second launch on the same pane neither measures nor emits launchFinished again.
        m.launch(); // once per pane
        QCoreApplication::processEvents();
        QCOMPARE(ended.size(), 1);
    }

    // Without access the pane never measures by itself and says why; the
    // first Measure opens the access sheet once, the measurement starts when
    // it closes, and the next Measure starts at once.
    void accessSheetOncePerLaunch()
    {
        // The test writes a file at the first probe path inside the fixture home, and an opener
        // that always fails makes the probe fail. So the manager reports no access.
        Rig rig(Places::Table::macOS);
        const QString probe = PermissionsManager::probePaths().first();
        QVERIFY(probe.startsWith(rig.fx.home()));
        rig.fx.writeText(probe.mid(rig.fx.home().size() + 1), "x");
        PermissionsManager::setProbeOpener([](const QString&) { return false; });
        StoragePaneModel& m = *rig.model;
        QSignalSpy ended(&m, &StoragePaneModel::launchFinished);
        // Without access, launch finishes at once and leaves the pane empty with its explanation.
        m.launch();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(m.state(), State::Empty);
        QVERIFY(m.emptyMessage().contains(QStringLiteral("waits for you to ask")));

        // The first request opens the access sheet instead of measuring.
        m.requestMeasure();
        QVERIFY(rig.permissions.isRequestingAccess());
        QCOMPARE(m.state(), State::Empty);
        // Once the request ends, the model starts the measurement it was holding.
        rig.permissions.refresh(); // the sheet closes
        QCOMPARE(m.state(), State::Measuring);
        rig.waitAtGate(0);
        rig.finish(0);
        // After the sheet has been shown, a second request measures straight away.
        m.requestMeasure();
        QVERIFY(!rig.permissions.isRequestingAccess());
        QCOMPARE(m.state(), State::Remeasuring);
        rig.waitAtGate(1);
        rig.finish(1);
    }

    // Legend, ring and highlight over a measured composition.
    void legendAndHighlight()
    {
        Rig rig;
        StoragePaneModel& m = *rig.model;
        m.startMeasuring();
        rig.waitAtGate(0);
        rig.finish(0);
        const QVariantList rows = m.legendRows();
        // The documents share is 300 / 500 = 0.6.
        QCOMPARE(rows.size(), 3); // documents, system, smaller (mail folded)
        const QVariantMap docs = rows[0].toMap();
        QCOMPARE(docs["id"].toString(), QStringLiteral("documents"));
        QCOMPARE(docs["share"].toDouble(), 0.6);
        QCOMPARE(docs["subtitle"].toString(), QStringLiteral("/home/u/Documents"));
        QVERIFY(docs["canReveal"].toBool());
        // The folded row has no path, so it can't reveal anything and shows no subtitle.
        QCOMPARE(rows[2].toMap()["id"].toString(), QStringLiteral("smaller"));
        QVERIFY(!rows[2].toMap()["canReveal"].toBool());
        QCOMPARE(rows[2].toMap()["subtitle"].toString(), QString());
        QCOMPARE(m.slices().size(), 3);
        QCOMPARE(m.centerSubtitle(), QStringLiteral("in use"));

        // Hovering a row highlights its slice, and the centre shows the slice's label instead of
        // "in use".
        m.hover("documents", true);
        QCOMPARE(m.highlighted(), QStringLiteral("documents"));
        QCOMPARE(m.centerSubtitle(), QStringLiteral("Documents"));
        m.hover("documents", false);
        QCOMPARE(m.centerSubtitle(), QStringLiteral("in use"));
        // An unknown id matches no row, so the centre falls back to "in use".
        m.setHighlighted("gone"); // an id the composition no longer holds
        QCOMPARE(m.centerSubtitle(), QStringLiteral("in use"));
        for (const QVariant& row : m.legendRows())
            QVERIFY(row.toMap()["id"].toString() != m.highlighted());

        QStringList revealed;
        // The handler records paths instead of opening a file manager.
        Workspace::setHandler([&](Workspace::Action, const QString& path) {
            revealed.append(path);
            return true;
        });
        // Only documents has a path. The system bucket and the folded row reveal nothing, so one
        // path is recorded.
        m.reveal("system");
        m.reveal("smaller");
        m.reveal("documents");
        QCOMPARE(revealed, QStringList{"/home/u/Documents"});
    }

    // A measurement that left out places that did not answer names them
    // under the ring; one that left out nothing says nothing of it.
    void leftOutPlacesAreNamed()
    {
        Rig rig;
        StoragePaneModel& m = *rig.model;
        // The left-out places are written under the real home, and the note shows that home as
        // "~".
        const QString home = QDir::homePath();
        rig.hooks->result.leftOut = {home + "/Music", home + "/Videos"};
        m.startMeasuring();
        rig.waitAtGate(0);
        // Before the result arrives, the note is empty.
        QCOMPARE(m.leftOutNote(), QString());
        rig.finish(0);
        QCOMPARE(m.leftOutNote(), QStringLiteral("~/Music and ~/Videos did not answer and were left out."));
        // A later run that leaves nothing out clears the note.
        rig.hooks->result.leftOut.clear();
        m.startMeasuring();
        rig.waitAtGate(1);
        rig.finish(1);
        QCOMPARE(m.leftOutNote(), QString());
    }

    // The ring folds the buckets below 1.5 % of the used bytes into one.
    void foldFraction_data()
    {
        // 1.5 % of 100 GB is 1,500,000,000 bytes. That value is kept, and one byte less is folded.
        QTest::addColumn<qint64>("music");
        QTest::addColumn<bool>("kept");
        QTest::newRow("at 1.5 %") << qint64(1'500'000'000) << true;
        QTest::addRow("just below") << qint64(1'499'999'999) << false;
    }
    void foldFraction()
    {
        QFETCH(qint64, music);
        QFETCH(bool, kept);
        Rig rig;
        DiskComposition c;
        c.usedBytes = 100 * GB;
        c.freeBytes = 100 * GB;
        c.buckets = {{"documents", "Documents", 60 * GB, Qt::red, "/d", {"/d"}},
                     {"music", "Music", music, Qt::blue, "/m", {"/m"}},
                     {"system", "System and everything else", 40 * GB - music, Qt::gray, {}, {}}};
        rig.hooks->result = c;
        rig.model->startMeasuring();
        rig.waitAtGate(0);
        rig.finish(0);
        QStringList ids;
        for (const QVariant& slice : rig.model->slices())
            ids << slice.toMap()["id"].toString();
        // The expected order is 60, 38.5 and 1.5 GB, largest first, and the folded "smaller" comes
        // last.
        QCOMPARE(ids, kept ? QStringList({"documents", "system", "music"}) : QStringList({"documents", "system", "smaller"}));
    }

    // One reading of the disk everywhere: a finished measurement hands its
    // reading to the disk monitor, and the header and the usage strip both
    // follow the monitor from then on.
    void oneDiskReading()
    {
        qint64 available = 400 * GB;
        // The lambda reads `available` by reference, so a later change shows up on the next
        // refresh.
        Volume::setReader([&available] { return Volume::Info{1000 * GB, available, {}, QStringLiteral("/home")}; });
        Rig rig;
        StoragePaneModel& m = *rig.model;
        // Before any measurement, the header follows the reader's 400 GB free.
        QCOMPARE(m.headerLine(), QStringLiteral("400 GB free of 1 TB"));
        m.startMeasuring();
        rig.waitAtGate(0);
        rig.finish(0);
        // A finished measurement replaces the reader's figures with its own: 1000 GB total and 500
        // GB free.
        QCOMPARE(rig.monitor.stats(), (DiskStats{1000 * GB, 500 * GB, 500 * GB}));
        QVERIFY(m.headerLine().startsWith(QStringLiteral("500 GB free of 1 TB \u00B7 measured ")));
        QCOMPARE(m.usageText(), QStringLiteral("500 GB free of 1 TB"));
        QCOMPARE(m.centerTitle(), QStringLiteral("500 GB"));

        QSignalSpy usage(&m, &StoragePaneModel::usageChanged);
        // After refresh, the monitor reads the reader again. One usageChanged follows, and the
        // used fraction becomes (1000 − 450) / 1000 = 0.55.
        available = 450 * GB;
        rig.monitor.refresh();
        QCOMPARE(usage.size(), 1);
        QVERIFY(m.headerLine().startsWith(QStringLiteral("450 GB free of 1 TB \u00B7 measured ")));
        QCOMPARE(m.usageText(), QStringLiteral("450 GB free of 1 TB"));
        QCOMPARE(m.usedFraction(), 0.55);
        // The reader gave the path "/home"; the monitor reports the name "Home".
        QCOMPARE(rig.monitor.volumeName(), QStringLiteral("Home"));
    }

    void dayMonthText()
    {
        QCOMPARE(Texts::dayMonth(QDateTime(QDate(2026, 12, 14), QTime(23, 59))), QStringLiteral("Dec 14"));
        QCOMPARE(Texts::dayMonth(QDateTime(QDate(2027, 1, 3), QTime(0, 0))), QStringLiteral("Jan 3"));
        // A null date time gives an empty text.
        QCOMPARE(Texts::dayMonth(QDateTime()), QString());
        // Other locales keep their own order, without the year.
        const QDateTime d(QDate(2026, 12, 4), QTime(12, 0));
        QCOMPARE(Texts::dayMonth(d, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("4 Dec"));
        QCOMPARE(Texts::dayMonth(d, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("4. Dez."));
    }

    void historyBars_data()
    {
        QTest::addColumn<QList<qint64>>("cleans"); // newest first
        QTest::addColumn<QList<double>>("heights"); // oldest first; empty: the message
        QTest::addRow("no cleans") << QList<qint64>{} << QList<double>{};
        QTest::addRow("one clean") << QList<qint64>{5 * GB} << QList<double>{};
        // The bars scale to a peak of 90: the older 10 GB reaches 90 and the newer 1 GB reaches 9.
        QTest::addRow("two cleans, the older at the left") << QList<qint64>{GB, 10 * GB}
                                                           << QList<double>{90, 9};
        // Oldest first these are 1000, 10000 and 100. 100 would be 0.9 high but is raised to the
        // floor of 2.
        QTest::addRow("a hundredth of the peak stands at 2") << QList<qint64>{100, 10000, 1000}
                                                             << QList<double>{9, 90, 2};
        // With no positive value, every bar stands at the floor of 2.
        QTest::addRow("negative and zero values") << QList<qint64>{-5, 0} << QList<double>{2, 2};
        QList<qint64> many;
        for (int i = 0; i < 31; ++i)
            many.append(i == 30 ? 1000 * GB : GB);
        QList<double> thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(90); // the 31st (oldest, the largest) is not drawn
        // The 1000 GB oldest clean falls outside the 30 drawn, so the 1 GB bars set the peak and
        // all reach 90.
        QTest::addRow("31 cleans: the newest 30") << many << thirty;
    }
    void historyBars()
    {
        QFETCH(QList<qint64>, cleans);
        QFETCH(QList<double>, heights);
        FixtureHome fx;
        QList<ScanHistoryEntry> entries;
        const QDateTime newest(QDate(2026, 12, 14), QTime(12, 0));
        for (int i = 0; i < cleans.size(); ++i)
            entries.append(entry(cleans[i], newest.addDays(-i)));
        fx.defaults().setData(ScanHistory::cleansKey(), ScanHistory::encode(entries));
        ScanHistory history(fx.defaults());
        StorageHistoryModel model;
        model.setHistory(&history);
        QCOMPARE(model.showsBars(), !heights.isEmpty());
        QCOMPARE(model.bars().size(), heights.size());
        for (const QVariant& bar : model.bars())
            QCOMPARE(bar.toMap()["height"].toDouble(), 2.0); // before the animation
        model.setAnimateCharts(true);
        const QVariantList bars = model.bars();
        for (int i = 0; i < heights.size(); ++i)
            QCOMPARE(bars[i].toMap()["height"].toDouble(), heights[i]);
        if (heights.isEmpty())
            return;
        const int drawn = int(heights.size());
        // The caption date is that of the oldest drawn bar, drawn − 1 days before the newest.
        QCOMPARE(model.captionDate(), Texts::dayMonth(newest.addDays(-(drawn - 1))));
        QCOMPARE(model.captionLatest(), QStringLiteral("Latest: ") + Texts::byteCount(cleans.first()));
        // The last bar is the newest clean.
        QCOMPARE(bars.last().toMap()["tooltip"].toString(),
                 Texts::byteCount(cleans.first()) + QStringLiteral(" on ") + Texts::dayMonth(newest));
    }

    void growth_data()
    {
        using Map = QMap<QString, qint64>;
        QTest::addColumn<QList<Map>>("scans"); // newest first
        QTest::addColumn<QStringList>("rows"); // "name=delta"
        QTest::addColumn<QString>("message");
        const QString needTwo = "Two scans are needed before growth means anything.";
        const QString nothing = "Nothing has grown since your first scan on record.";
        QTest::addRow("no scans") << QList<Map>{} << QStringList{} << needTwo;
        QTest::addRow("one scan") << QList<Map>{{{"Logs", 5}}} << QStringList{} << needTwo;
        // Logs stayed at 5 and Caches shrank, so no row appears and the message says nothing grew.
        QTest::addRow("nothing grew") << QList<Map>{{{"Logs", 5}, {"Caches", 1}}, {{"Logs", 5}, {"Caches", 9}}}
                                      << QStringList{} << nothing;
        // A category missing from the older scan grows by its whole size.
        QTest::addRow("new in the newest: its whole size")
            << QList<Map>{{{"Logs", 50}}, {{"Caches", 9}}} << QStringList{"Logs=50"} << QString();
        // Only the newest and the oldest scans are compared: 50 − 40 = 10.
        QTest::addRow("the middle scan is not looked at")
            << QList<Map>{{{"Logs", 50}}, {{"Logs", 1}}, {{"Logs", 40}}} << QStringList{"Logs=10"} << QString();
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        // For Big, max − (−10) would overflow, so it is held at max. For Neg, −5 − min is exactly
        // max − 4.
        QTest::addRow("near the 64-bit limits: saturating")
            << QList<Map>{{{"Big", max}, {"Neg", -5}}, {{"Big", -10}, {"Neg", min}}}
            << QStringList{QStringLiteral("Big=%1").arg(max), QStringLiteral("Neg=%1").arg(max - 4)}
            << QString();
        Map newest;
        Map oldest;
        // Category i grows by 90 × i. The five largest, from 630 down to 270, are kept in falling
        // order.
        for (int i = 1; i <= 7; ++i) {
            newest.insert(QStringLiteral("C%1").arg(i), i * 100);
            oldest.insert(QStringLiteral("C%1").arg(i), i * 10);
        }
        QTest::addRow("seven growing: the top five")
            << QList<Map>{newest, oldest} << QStringList{"C7=630", "C6=540", "C5=450", "C4=360", "C3=270"}
            << QString();
    }
    void growth()
    {
        using Map = QMap<QString, qint64>;
        QFETCH(QList<Map>, scans);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        FixtureHome fx;
        QList<ScanHistoryEntry> entries;
        // All entries share one time stamp, so only list order marks the newest.
        for (const Map& categories : scans)
            entries.append(entry(1, QDateTime::currentDateTimeUtc(), categories));
        fx.defaults().setData(ScanHistory::scansKey(), ScanHistory::encode(entries));
        ScanHistory history(fx.defaults());
        StorageHistoryModel model;
        model.setHistory(&history);
        QStringList got;
        for (const auto& g : StorageHistoryModel::growth(history.scans()))
            got.append(g.name + '=' + QString::number(g.delta));
        QCOMPARE(got, rows);
        QCOMPARE(model.growthMessage(), message);
        QCOMPARE(model.growthRows().size(), rows.size());
        if (!rows.isEmpty())
            QVERIFY(model.growthRows().first().toMap()["delta"].toString().startsWith('+'));
    }

    // A growing category is shown by its name in the running places table,
    // whatever key the history keeps it under; a key no category has is
    // shown as stored.
    void growthNames_data()
    {
        QTest::addColumn<bool>("onLinux"); // else the macOS table
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The Linux table shows this stored key under its own category name; the macOS table keeps
        // the key as stored.
        QTest::addRow("Linux developer caches") << true << "Xcode Cache" << "Developer Caches";
        QTest::addRow("macOS developer caches") << false << "Xcode Cache" << "Xcode Cache";
        QTest::addRow("Linux trash") << true << "Trash" << "Trash";
        QTest::addRow("an unknown key") << true << "Old Category" << "Old Category";
    }
    void growthNames()
    {
        QFETCH(bool, onLinux);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        FixtureHome fx(onLinux ? Places::Table::Linux : Places::Table::macOS);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        fx.defaults().setData(ScanHistory::scansKey(),
                              ScanHistory::encode({entry(1, now, {{stored, 9 * GB}}), entry(1, now.addDays(-3), {})}));
        ScanHistory history(fx.defaults());
        StorageHistoryModel model;
        model.setHistory(&history);
        QCOMPARE(model.growthRows().size(), 1);
        QCOMPARE(model.growthRows().first().toMap()["name"].toString(), shown);
    }

    // The pane by its own controls, with the real engine over a fixture home.
    void paneEndToEnd()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        fx.writeFile("Documents/report.pdf", 3'000'000);
        fx.writeFile("Documents/Slow/a.bin", 100'000);
        fx.writeFile("Videos/film.mkv", 2'000'000);
        fx.writeFile(".cache/thumb.png", 500'000);
        // The reader reports 20 MB total with 10 MB free.
        Volume::setReader([] { return Volume::Info{20'000'000, 10'000'000, {}, {}}; });
        QList<ScanHistoryEntry> cleans;
        QList<ScanHistoryEntry> scans;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 8; ++i)
            cleans.append(entry((i % 3 + 1) * 400'000'000, now.addDays(-3 * i)));
        scans.append(entry(1, now, {{"App Caches", 3 * GB}, {"Logs", GB}, {"Trash", 500'000'000}}));
        scans.append(entry(1, now.addDays(-20), {{"App Caches", GB}, {"Logs", 800'000'000}}));
        fx.defaults().setData(ScanHistory::cleansKey(), ScanHistory::encode(cleans));
        fx.defaults().setData(ScanHistory::scansKey(), ScanHistory::encode(scans));
        ScanHistory fullHistory(fx.defaults());
        QStringList revealed;
        Workspace::setHandler([&](Workspace::Action, const QString& path) {
            revealed.append(path);
            return true;
        });

        QmlHarness qml;
        QQuickItem* pane = qml.loadSource("import Morvane\nStoragePane {}", {}, {900, 760});
        QVERIFY(pane);
        auto* model = pane->property("model").value<StoragePaneModel*>();
        auto* history = pane->property("history").value<StorageHistoryModel*>();
        QVERIFY(model && history);
        QVERIFY(qml.find("emptyCard")->isVisible());
        QVERIFY(qml.find("reclaimedCard")->isVisible());
        qml.savePng("storage-empty");

        QQuickItem* button = qml.find("measureButton");
        auto click = [&](QQuickItem* item, QPointF at) {
            QTest::mouseClick(qml.window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
        };
        // Clicks land at the button's centre.
        click(button, {button->width() / 2, button->height() / 2});
        QTRY_COMPARE(model->state(), State::Measured);
        QVERIFY(qml.find("compositionRow")->isVisible());
        auto* chart = qobject_cast<DonutChart*>(qml.find("chart"));
        // With no dimming time, the hover checks below see the final opacity.
        chart->setDimDuration(0);
        const QStringList ids = [&] {
            QStringList out;
            for (const QVariant& s : chart->sliceMaps())
                out.append(s.toMap()["id"].toString());
            return out;
        }();
        // The Videos folder appears as a slice with the id "movies".
        QVERIFY2(ids.contains("system") && ids.contains("documents") && ids.contains("movies"),
                 qPrintable(ids.join(',')));

        // Swapping in the full history hides the reclaimed card.
        history->setHistory(&fullHistory);
        QTRY_VERIFY(!qml.find("reclaimedCard")->isVisible());
        QVERIFY(!qml.find("growthCard")->isVisible());
        QVERIFY(!qml.find("leftOutNote")->isVisible()); // every place answered
        // Laid out: the usage strip under the ring, the bars at their height.
        QTRY_VERIFY(qml.find("usageText")->mapToScene({0, 0}).y() > chart->mapToScene({0, 176}).y());
        QTRY_COMPARE(qml.find("bars")->height(), 96.0);
        qml.savePng("storage-measured");

        // Hover a legend row: the ring names it.
        QQuickItem* row = qml.find("legend.documents");
        QVERIFY(row);
        QTest::mouseMove(qml.window(), row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
        QTRY_COMPARE(chart->centerSubtitle(), QStringLiteral("Documents"));
        QCOMPARE(chart->highlighted(), QStringLiteral("documents"));
        QVERIFY(row->property("isHighlighted").toBool());
        qml.savePng("storage-hover");
        // Moving away from the legend clears the highlight.
        QTest::mouseMove(qml.window(), QPoint(5, 700));
        QTRY_COMPARE(chart->centerSubtitle(), QStringLiteral("in use"));

        // A click on the documents slice reveals the folder.
        const DonutSegment docs = [&] {
            for (const DonutSegment& s : chart->segments())
                if (s.slice.id == "documents")
                    return s;
            return DonutSegment{};
        }();
        // The same angle as polar(): the middle of the span in radians from twelve, then a point
        // at radius 75 around (88, 88).
        const double middle = (docs.start + docs.end) / 2 * 2 * M_PI - M_PI / 2;
        click(chart, {88 + 75 * std::cos(middle), 88 + 75 * std::sin(middle)});
        QTRY_COMPARE(revealed, QStringList{fx.path("Documents")});

        // Re-measure, then Stop while a folder is being read: the old ring stays.
        auto gate = std::make_shared<Gate>();
        // The hook blocks the walk when it opens "Slow", so the re-measure is held while it reads
        // a folder.
        AllocatedSizeWalk::setOpenHook([gate](const char* name) {
            if (qstrcmp(name, "Slow") == 0)
                gate->pass();
            return false;
        });
        const QVariantList before = chart->sliceMaps();
        // Waiting for workerReturned ensures the stopped worker's result has arrived before the
        // checks.
        QSignalSpy returned(model, &StoragePaneModel::workerReturned);
        click(button, {button->width() / 2, button->height() / 2});
        QCOMPARE(model->state(), State::Remeasuring);
        QTRY_VERIFY(gate->isWaiting());
        QCOMPARE(button->property("title").toString(), QStringLiteral("Stop"));
        qml.savePng("storage-remeasuring");
        // The second click stops the run, so the state is measured again at once.
        click(button, {button->width() / 2, button->height() / 2});
        QCOMPARE(model->state(), State::Measured);
        gate->open();
        QVERIFY(returned.wait());
        QCOMPARE(model->state(), State::Measured);
        QCOMPARE(chart->sliceMaps(), before);
        QCOMPARE(button->property("title").toString(), QStringLiteral("Re-measure"));

        {
            // Tab alone reaches every control of the measured pane, and each draws its ring.
            qml.window()->requestActivate();
            // Key events need the window to be active.
            QTRY_VERIFY(qml.window()->isActive());
            const KeyboardWalk walk = KeyboardWalk::run(qml.window());
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
        }
        // Keyboard: Tab reaches the button and the legend rows; Return acts.
        button->forceActiveFocus(Qt::TabFocusReason);
        // One Tab from the button reaches a legend row. Its object name is "legend." followed by
        // the slice id, and mid(7) cuts off that prefix.
        QTest::keyClick(qml.window(), Qt::Key_Tab);
        QQuickItem* focused = qml.window()->activeFocusItem();
        QVERIFY(focused && focused->objectName().startsWith("legend."));
        QTRY_COMPARE(chart->highlighted(), focused->objectName().mid(7));
        // At most eight more Tabs are allowed to reach the documents row.
        for (int i = 0; i < 8 && qml.window()->activeFocusItem()->objectName() != "legend.documents"; ++i)
            QTest::keyClick(qml.window(), Qt::Key_Tab);
        QCOMPARE(qml.window()->activeFocusItem()->objectName(), QStringLiteral("legend.documents"));
        QTest::keyClick(qml.window(), Qt::Key_Return);
        // Return on the focused row reveals the folder again, the second entry.
        QTRY_COMPARE(revealed.size(), 2);
    }

    // The measuring row of a first measurement.
    void paneWhileFirstMeasuring()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        fx.writeFile("Documents/Slow/a.bin", 100'000);
        auto gate = std::make_shared<Gate>();
        // The walk stops at "Slow", so the first measurement stays on screen.
        AllocatedSizeWalk::setOpenHook([gate](const char* name) {
            if (qstrcmp(name, "Slow") == 0)
                gate->pass();
            return false;
        });
        QmlHarness qml;
        QQuickItem* pane = qml.loadSource("import Morvane\nStoragePane {}", {}, {900, 500});
        QVERIFY(pane);
        auto* model = pane->property("model").value<StoragePaneModel*>();
        QSignalSpy returned(model, &StoragePaneModel::workerReturned);
        model->startMeasuring();
        QTRY_VERIFY(gate->isWaiting());
        QTRY_COMPARE(model->measureLabel(), QStringLiteral("Documents"));
        QVERIFY(qml.find("measuringRow")->isVisible());
        QVERIFY(!qml.find("emptyCard")->isVisible());
        // The measuring text sits more than 100 pixels down the pane.
        QTRY_VERIFY(qml.find("measuringText")->mapToScene({0, 0}).y() > 100);
        qml.savePng("storage-measuring");
        // Stopping first and only then releasing the worker shows that its late result leaves the
        // empty card in place.
        model->stopMeasuring();
        gate->open();
        QVERIFY(returned.wait());
        QVERIFY(qml.find("emptyCard")->isVisible());
    }
};

MORVANE_TEST_MAIN(StoragePaneTest)
#include "tst_storagepane.moc"
