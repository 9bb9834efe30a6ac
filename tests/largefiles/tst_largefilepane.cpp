/*
 * Tests the large-file finder model and its QML pane: first the pure text and scroll helpers, then
 * walks, stops, rescans, removals, locked files and vanished files driven through the model, then
 * the pane drawn offscreen and worked by mouse and keyboard. Each test builds a Rig, which owns a
 * fixture home, the services the model needs and the model itself. Its WalkScript runs the real
 * walk but can hold any publication of any run at a Gate until the test opens it. A Pane loads the
 * QML view over a Rig's model and finds items by objectName. Access fixes the Full Disk Access
 * answer through the probe opener, and tests that hand files to another account skip without root.
 */
#include "TestMain.h"

#include "ActingUser.h"
#include "FakeScanEngine.h"
#include "FixtureHome.h"
#include "FreshOrder.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"

#include "core/DeletionGuard.h"
#include "core/DiskEvents.h"
#include "core/PermissionsManager.h"
#include "core/RemovalCheck.h"
#include "core/ScanCoordinator.h"
#include "core/ScannerEngine.h"
#include "core/ToolActivity.h"
#include "platform/FileFacts.h"
#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileTexts.h"
#include "ui/components/Palette.h"
#include "ui/components/Symbols.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// 1,048,576 bytes. Sizes written and totals expected are multiples of it, while the texts use
// decimal units: 400 * MB is 419,430,400 bytes and reads "419.4 MB".
constexpr qint64 MB = 1'048'576;

// Full Disk Access through the probe seam: the first probe file exists and
// opens only while access is granted.
class Access {
public:
    // The flag is shared with the opener lambda, so set() changes what later probes see without
    // installing a new opener.
    explicit Access(bool granted) : m_granted(std::make_shared<std::atomic_bool>(granted))
    {
        // Only the first probe path is created and gated; every other path opens as usual.
        const QString probe = PermissionsManager::probePaths().value(0);
        if (probe.isEmpty())
            return; // a table without probes: access is always granted
        // Creates the probe's folder and writes one byte so the file really exists; the opener
        // then decides whether it opens. If the open fails, QVERIFY returns from the constructor
        // before any opener is installed.
        QDir().mkpath(QFileInfo(probe).absolutePath());
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Answers true for any path but the probe, and for the probe only while the shared flag is
        // set.
        PermissionsManager::setProbeOpener([probe, granted = m_granted](const QString& path) {
            return path != probe || granted->load();
        });
    }
    // Clears the opener so later tests are not held to this one's access state. Copying is deleted
    // because each copy would clear it again on destruction.
    ~Access() { PermissionsManager::setProbeOpener({}); }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    // Takes effect at the next probe; tests call permissions.updateAccess() or refresh()
    // afterwards so the manager reads the new answer.
    void set(bool granted) { m_granted->store(granted); }

private:
    std::shared_ptr<std::atomic_bool> m_granted;
};

// The real walk, stopped at gates: walk number `run` waits before handing
// over its publication number `publication` (-1: its end).
struct WalkScript {
    // One held point. run counts walks from 0 in the order they start; publication counts that
    // run's publications from 0, its end included, or is -1 for whichever publication turns out to
    // be the end.
    struct Hold {
        int run;
        int publication;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    };
    // Guards holds, started and ended, which the test thread and the walk's worker both touch.
    QMutex mutex;
    QList<Hold> holds;
    QList<LargeFileWalk::Settings> started;
    QList<int> ended; // runs whose end was handed over
    // Atomic because each runner call takes its number without the mutex; tests read it to count
    // how many walks began.
    std::atomic<int> runs{0};

    // True once that run's end publication has been handed to the model's sink, not merely
    // reached.
    bool hasEnded(int run)
    {
        QMutexLocker lock(&mutex);
        return ended.contains(run);
    }

    // Registers a hold and returns its gate. Tests call it before startScan; gateFor reads the
    // list under the mutex at each publication, so the walk finds it when it gets there.
    std::shared_ptr<Gate> hold(int run, int publication)
    {
        QMutexLocker lock(&mutex);
        holds.append({run, publication});
        return holds.last().gate;
    }
    // The first matching hold wins; nullptr means the publication passes without waiting. Example:
    // hold(0, 1) matches run 0's second publication, and hold(0, -1) matches run 0's end whatever
    // number the end gets.
    std::shared_ptr<Gate> gateFor(int run, int publication, bool isEnd)
    {
        QMutexLocker lock(&mutex);
        for (const Hold& h : holds) {
            if (h.run == run && (h.publication == publication || (isEnd && h.publication == -1)))
                return h.gate;
        }
        return nullptr;
    }
    // Opens every gate, so a worker blocked in pass() can run on; the rig calls it on teardown.
    void openAll()
    {
        QMutexLocker lock(&mutex);
        for (const Hold& h : holds)
            h.gate->open();
    }
    // The runner captures this, so the WalkScript must outlive every walk it starts; Rig opens the
    // gates and destroys the model before its walks member goes.
    LargeFileFinderModel::WalkRunner runner()
    {
        return [this](const LargeFileWalk::Settings& settings, const CancelToken& cancel,
                      const LargeFileWalk::Sink& sink) {
            // Post-increment, so the first walk is run 0, matching the numbers tests pass to
            // hold().
            const int run = runs++;
            {
                QMutexLocker lock(&mutex);
                // Kept so a test can read the settings a walk was given, such as its threshold.
                started.append(settings);
            }
            // Counts this run's publications, the end included, in step with Hold::publication.
            int count = 0;
            LargeFileWalk(settings).run(cancel, [&](LargeFileWalk::Publication&& p) {
                // Waits before the sink, so the model sees nothing of this publication until the
                // test opens the gate.
                if (auto gate = gateFor(run, count++, p.isEnd))
                    gate->pass();
                // Read before the move, since p is moved into the sink.
                const bool isEnd = p.isEnd;
                sink(std::move(p));
                // Appended only after the sink returns, so hasEnded(run) means the model has been
                // handed this run's end.
                if (isEnd) {
                    QMutexLocker lock(&mutex);
                    ended.append(run);
                }
            });
        };
    }
};

// A finder over a fixture home with its own services, the real walk (held
// where a test says) and the real remover (held where a test says).
struct Rig {
    // Declared first: the coordinator's initialiser reads home.defaults(), and members are built
    // in declaration order.
    FixtureHome home;
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{home.defaults()};
    PermissionsManager permissions{nullptr};
    DiskEvents events;
    WalkScript walks;
    // Set by holdRemovals and kept so the destructor can open it.
    std::shared_ptr<Gate> removalGate;
    // Read by the roots callback at each walk, so a test may add roots after the rig is built.
    QStringList extraRoots; // walked after the table's
    std::unique_ptr<LargeFileFinderModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Linux places by default; tests of the access permission pass the macOS table.
    explicit Rig(Places::Table table = Places::Table::Linux) : home(table)
    {
        // Launch auto-scan off, so only the tests that turn it back on see an automatic walk.
        home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), false);
        model = std::make_unique<LargeFileFinderModel>(
            LargeFileFinderModel::Services{activity, coordinator, permissions, events});
        // The roots are computed again at every walk, picking up extraRoots as they stand then.
        model->setRoots([this] { return LargeFileFinderModel::defaultRoots() + extraRoots; });
        model->setWalkRunner(walks.runner());
        // With QtTest reporting, any breach of the item-model rules by the rows fails the running
        // test.
        tester = std::make_unique<QAbstractItemModelTester>(model->rows(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    ~Rig()
    {
        // Gates are opened first, so a walk or removal blocked at one can finish. The tester is
        // reset before the model because it watches the model's rows.
        walks.openAll();
        if (removalGate)
            removalGate->open();
        tester.reset();
        model.reset();
    }

    // Every removal waits at a gate before its file number `index` starts.
    std::shared_ptr<Gate> holdRemovals(qsizetype index = 0)
    {
        // Replaces the remover factory: each removal gets a fresh ScannerEngine whose start hook
        // waits at this gate when file number index is about to start. With index 1, the first
        // file moves and the removal then waits before the second.
        removalGate = std::make_shared<Gate>();
        model->setRemoverFactory([gate = removalGate, index] {
            auto engine = std::make_unique<ScannerEngine>();
            engine->setRemovalStartHook([gate, index](qsizetype at) {
                if (at == index)
                    gate->pass();
            });
            return engine;
        });
        return removalGate;
    }

    // megabytes counts units of MB (1,048,576 bytes); returns the path that writeFile gives back,
    // which tests later remove, rename or compare.
    QString big(const QString& relative, qint64 megabytes) const { return home.writeFile(relative, megabytes * MB, true); }
    // `count` small files: enough entries for publications.
    void smallFiles(const QString& folder, int count) const
    {
        // Names are zero-padded to five digits, f00000.txt to f01199.txt for 1,200 files, as the
        // expected subtitle "f00498.txt" shows.
        for (int i = 0; i < count; ++i)
            home.writeFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(i, 5, 10, QLatin1Char('0')), 1);
    }

    bool scanToEnd()
    {
        // The spy exists before startScan, so a finish that comes quickly is not missed. The
        // result is false if no finish arrives within 20 s.
        QSignalSpy finished(model.get(), &LargeFileFinderModel::scanFinished);
        model->startScan();
        return finished.wait(20000);
    }
    // Names in model->files() order, which the tests expect largest first.
    QStringList names() const
    {
        QStringList list;
        for (const LargeFile& f : model->files())
            list << f.name();
        return list;
    }
    // Maps the rows' ids to names in row order, so the kind filter and sort show here. An id with
    // no listed file adds nothing.
    QStringList shown() const
    {
        QStringList list;
        for (LargeFile::Id id : model->rows()->ids()) {
            for (const LargeFile& f : model->files()) {
                if (f.id == id)
                    list << f.name();
            }
        }
        return list;
    }
    // Returns 0 when no listed file has that name, and tests treat 0 as no file.
    LargeFile::Id idOf(const QString& name) const
    {
        for (const LargeFile& f : model->files()) {
            if (f.name() == name)
                return f.id;
        }
        return 0;
    }
    // Checks the fixture Trash's files folder for an entry with that name.
    bool inTrash(const QString& name) const { return QFile::exists(home.trashFiles() + '/' + name); }
};

// Scene coordinates of the item's centre, which QTest::mouseClick takes relative to the window.
QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Depth first, a parent before its children, and the first match wins. A null item gives null, so
// callers may search inside the result of a failed find.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The pane of a rig, drawn offscreen.
struct Pane {
    // The rig must outlive the pane, whose QML holds the rig's model pointer.
    Rig& rig;
    QmlHarness qml;
    QQuickItem* root = nullptr;

    explicit Pane(Rig& r, QSize size = {980, 640}) : rig(r)
    {
        // Loads the view with the rig's model set as its model property; tests check root with
        // QVERIFY(pane.root).
        root = qml.loadSource("import Morvane\nLargeFileFinderView {}\n",
                              {{"model", QVariant::fromValue(rig.model.get())}}, size);
    }
    // Popups included: the window's whole tree.
    QQuickItem* find(const QString& name) const { return findItem(qml.window()->contentItem(), name); }
    // A missing item gives "<no name>", so a failed compare shows which item was not found.
    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    bool click(const QString& name)
    {
        qml.grab(); // lays the window out, so the click lands where the item is drawn
        QQuickItem* item = find(name);
        // False for a missing or hidden item, so tests wrap clicks in QVERIFY.
        if (!item || !item->isVisible())
            return false;
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(item));
        return true;
    }
    // The check box of the row showing `fileName`.
    bool tick(const QString& fileName)
    {
        qml.grab();
        // Each row is named "fileRow " plus its file name; findItem returns null for a null row,
        // so tick() then reports false.
        QQuickItem* row = find(QStringLiteral("fileRow ") + fileName);
        QQuickItem* box = findItem(row, QStringLiteral("checkBox"));
        if (!box)
            return false;
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(box));
        return true;
    }
    // Returns the objectName of the item with active focus; it is empty when nothing has focus or
    // the item has no name.
    QString focused() const
    {
        QQuickItem* item = qml.window()->activeFocusItem();
        return item ? item->objectName() : QString();
    }
};

} // namespace

// The large-file finder: its state and texts driven through the model, then
// its pane drawn offscreen and driven through its own controls, with the real
// walk and the real removal over fixture homes.
class LargeFilePaneTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a text helper's output with the exact string the pane shows.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("title, nothing listed") << LargeFileTexts::title(false, 0) << "Large Files";
        // 1,500,000,000 bytes reads "1.5 GB": titles use decimal units.
        QTest::addRow("title with the found total")
            << LargeFileTexts::title(true, 1'500'000'000) << QString::fromUtf8("Large Files · 1.5 GB");
        // With no position yet, the subtitle still ends with the separator.
        QTest::addRow("subtitle while scanning, no position yet")
            << LargeFileTexts::subtitle(true, false, QString(), 0, 100)
            << QString::fromUtf8("Scanning your home folder · ");
        QTest::addRow("subtitle while scanning")
            << LargeFileTexts::subtitle(true, true, "clip.mov", 3, 100)
            << QString::fromUtf8("Scanning your home folder · clip.mov");
        QTest::addRow("subtitle after a walk, one file")
            << LargeFileTexts::subtitle(false, true, "x", 1, 500) << "1 file over 500 MB in your home folder";
        QTest::addRow("subtitle before any walk")
            << LargeFileTexts::subtitle(false, false, "x", 0, 100)
            << "Finds the biggest files in your home folder. Nothing is pre-selected.";
        QTest::addRow("threshold") << LargeFileTexts::threshold(1000) << "1000 MB";
        QTest::addRow("summary of one") << LargeFileTexts::summary(1) << "1 file";
        // Zero bytes reads "Zero KB", not "0 bytes".
        QTest::addRow("selection of none") << LargeFileTexts::selectionSummary(0, 0)
                                            << QString::fromUtf8("Zero KB selected · 0 files");
        QTest::addRow("selection of one") << LargeFileTexts::selectionSummary(2'000'000, 1)
                                           << QString::fromUtf8("2 MB selected · 1 file");
        QTest::addRow("selection of two") << LargeFileTexts::selectionSummary(2'500'000, 2)
                                           << QString::fromUtf8("2.5 MB selected · 2 files");
        QTest::addRow("button") << LargeFileTexts::buttonTitle(1'250'000'000) << "Move 1.25 GB to Trash";
        QTest::addRow("nothing that big") << LargeFileTexts::nothingDetail(250) << "No files over 250 MB matched.";
        QTest::addRow("no scan yet, with access")
            << LargeFileTexts::noScanDetail(true) << "Rescan to list the biggest files in your home folder.";
        QTest::addRow("no scan yet, without access")
            << LargeFileTexts::noScanDetail(false)
            << "Reading Documents, Desktop and Downloads needs Full Disk Access, so this one waits until you ask. "
               "Rescan and Morvane will explain what macOS is about to request.";
        QTest::addRow("measuring, Linux places")
            << LargeFileTexts::measuringDetail(true)
            << "Walking Documents, Downloads, Desktop, Videos and Music. Photo and music libraries are skipped.";
        QTest::addRow("measuring, macOS places")
            << LargeFileTexts::measuringDetail(false)
            << "Walking Documents, Downloads, Desktop, Movies and Music. Photo and music libraries are skipped.";
        QTest::addRow("one file stayed") << LargeFileTexts::notMovedNotice(1)
                                          << "1 file could not be moved to the Trash.";
        QTest::addRow("three files stayed") << LargeFileTexts::notMovedNotice(3)
                                             << "3 files could not be moved to the Trash.";
        // Zero files gives an empty notice, so nothing is shown.
        QTest::addRow("none stayed") << LargeFileTexts::notMovedNotice(0) << QString();
        QTest::addRow("one file locked") << LargeFileTexts::lockedNotice(1)
                                         << "1 file cannot be moved to the Trash and stays where it is. It shows why.";
        QTest::addRow("two files locked")
            << LargeFileTexts::lockedNotice(2)
            << "2 files cannot be moved to the Trash and stay where they are. Each shows why.";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void keyboardScrolling_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        // A list 400 high over 2,000 of content, rows of 44.
        QTest::addRow("down a row") << int(Qt::Key_Down) << 100.0 << 144.0;
        // 20 minus one row of 44 would be negative; the target is clamped at 0.
        QTest::addRow("up a row, not past the top") << int(Qt::Key_Up) << 20.0 << 0.0;
        // A page is the list height: 100 + 400 = 500.
        QTest::addRow("page down") << int(Qt::Key_PageDown) << 100.0 << 500.0;
        // The last position is content minus height, 2000 − 400 = 1600, so 1500 + 400 is cut back
        // to 1600.
        QTest::addRow("page down, not past the end") << int(Qt::Key_PageDown) << 1500.0 << 1600.0;
        QTest::addRow("page up") << int(Qt::Key_PageUp) << 900.0 << 500.0;
        QTest::addRow("home") << int(Qt::Key_Home) << 900.0 << 0.0;
        QTest::addRow("end") << int(Qt::Key_End) << 0.0 << 1600.0;
    }
    void keyboardScrolling()
    {
        QFETCH(int, key);
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        // The same start is used for each key; the 0 passed after from is the same in every row.
        QCOMPARE(LargeFileFinderModel::scrollTarget(key, from, 0, 400, 2000, 44), to);
        // A key that does not scroll yields NaN, checked with Key_A from each row's start.
        QVERIFY(qIsNaN(LargeFileFinderModel::scrollTarget(Qt::Key_A, from, 0, 400, 2000, 44)));
    }

    // Defaults before any walk: the placeholder shown, no footer or loader, 100 MB threshold, size
    // order, and no kind filter.
    void freshPane()
    {
        Rig rig;
        LargeFileFinderModel& m = *rig.model;
        QCOMPARE(m.title(), "Large Files");
        QCOMPARE(m.subtitle(), "Finds the biggest files in your home folder. Nothing is pre-selected.");
        QCOMPARE(m.content(), LargeFileFinderModel::NoScanYet);
        QVERIFY(!m.showsFooter() && !m.rowsShowLoader());
        QCOMPARE(m.thresholdTitle(), "100 MB");
        QCOMPARE(m.sortOrder(), LargeFileSort::Size);
        QVERIFY(!m.kindFilter());
        // Six columns, whatever data the rows hold.
        QCOMPARE(m.columns().size(), 6);
    }

    // Real walk over four files in four home folders, checked against every figure the pane and
    // the sidebar show.
    void walkFillsTheListAndReportsItsEnd()
    {
        Rig rig;
        rig.big("Documents/a.mkv", 150);
        rig.big("Downloads/b.iso", 300);
        rig.big("Videos/c.mov", 200);
        // 90 MB is under the 100 MB threshold and is never listed.
        rig.big("Music/small.mp3", 90);
        QVERIFY(rig.scanToEnd());
        LargeFileFinderModel& m = *rig.model;
        // Largest first: 300, 200, then 150.
        QCOMPARE(rig.names(), (QStringList{"b.iso", "c.mov", "a.mkv"}));
        QVERIFY(!m.isScanning() && m.hasScanned());
        QCOMPARE(m.progress(), 1.0);
        QCOMPARE(m.content(), LargeFileFinderModel::Rows);
        // 300 + 200 + 150 = 650 MB = 681,574,400 bytes, shown as 681.6 MB.
        QCOMPARE(m.title(), QString::fromUtf8("Large Files · 681.6 MB"));
        QCOMPARE(m.subtitle(), "3 files over 100 MB in your home folder");
        // The sidebar's state and the coordinator's total count the same three files.
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("3 files"));
        const auto total = rig.coordinator.total("largeFiles");
        QVERIFY(total);
        QCOMPARE(total->bytes, 650 * MB);
        QCOMPARE(total->items, 3);
        // The .iso file is a Disk image and both .mkv and .mov are Video; each kind is offered
        // once.
        QCOMPARE(m.kindOptions(), (QStringList{"Disk image", "Video"}));
        QVERIFY(m.showsFooter());
        // Nothing is pre-selected after a walk, so nothing can be removed yet.
        QCOMPARE(m.selectionSummary(), QString::fromUtf8("Zero KB selected · 0 files"));
        QVERIFY(!m.canRemove());
    }

    // Publications merge into the order shown, drawn by the pane: files whose
    // sizes, dates and names clash with those listed, a sort by Name between
    // publications, more publications (a few runs of new rows, then rows
    // all over the list), a sort by Last opened: the rows are always what
    // sorting every file found afresh gives.
    void publicationsMergeIntoTheOrderShown()
    {
        Rig rig;
        // 150 + 3 + 200 + 1500 = 1,853 records, numbered on from one batch to the next.
        const QList<QList<LargeFile>> batches = {clashingFiles(0, 150), clashingFiles(150, 3), clashingFiles(153, 200),
                                                 clashingFiles(353, 1500)};
        // Publication i > 0 waits at gates[i - 1]; all open when the test ends.
        struct Gates {
            QList<std::shared_ptr<Gate>> list;
            // Opens every gate so the runner, if still blocked because a check returned early, can
            // end. The Gates object is declared after the rig, so it is destroyed first.
            ~Gates()
            {
                for (const auto& gate : list)
                    gate->open();
            }
        } gates;
        // Three gates for four publications: publication 0 needs none.
        for (qsizetype i = 1; i < batches.size(); ++i)
            gates.list.append(std::make_shared<Gate>());
        // The runner copies the gate list, sharing the same Gate objects. It ignores settings and
        // cancel, and only the last batch is marked as the end.
        rig.model->setWalkRunner([held = gates.list, batches](const LargeFileWalk::Settings&, const CancelToken&,
                                                              const LargeFileWalk::Sink& sink) {
            for (qsizetype i = 0; i < batches.size(); ++i) {
                if (i > 0)
                    held[i - 1]->pass();
                LargeFileWalk::Publication p;
                p.found = batches[i];
                p.isEnd = i == batches.size() - 1;
                sink(std::move(p));
            }
        });
        Pane pane(rig);
        LargeFileFinderModel& m = *rig.model;
        QList<LargeFile> found;
        // Lets publication `i` go; true once it is applied and drawn.
        const auto publish = [&](qsizetype i) {
            if (i > 0)
                gates.list[i - 1]->open();
            found += batches[i];
            // qWaitFor gives up after its default timeout, and publish then returns false; the
            // grab makes the pane draw the rows before the next check.
            const bool applied = QTest::qWaitFor([&] { return m.foundCount() == found.size(); });
            pane.qml.grab();
            return applied;
        };
        m.startScan();
        QVERIFY(publish(0));
        // Row order is compared with a sort from scratch of everything found so far, ties kept in
        // the order found.
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Size));
        m.chooseSort(LargeFileSort::Name);
        // Choosing a sort between publications reorders the rows already listed.
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Name));
        // Scrolled down, the list keeps the row at its top while rows arrive
        // above and below it.
        QQuickItem* list = pane.find(QStringLiteral("rows"));
        QVERIFY(list);
        // Scrolls 44 * 60 = 2,640 pixels, some 60 rows of 44 down, so rows arrive both above and
        // below the top row.
        list->setProperty("contentY", 44 * 60);
        // indexAt at x 10, one pixel below contentY, gives the row under the list's top edge; no
        // row there gives id 0.
        const auto topId = [&] {
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10),
                                      Q_ARG(qreal, list->property("contentY").toReal() + 1));
            return row < 0 ? LargeFile::Id(0) : m.rows()->ids().at(size_t(row));
        };
        pane.qml.grab();
        const LargeFile::Id top = topId();
        QVERIFY(top != 0);
        // Only the middle publications; the last one is let go after the switch to Last opened.
        for (qsizetype i = 1; i < batches.size() - 1; ++i) {
            QVERIFY(publish(i));
            QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Name));
            QCOMPARE(topId(), top);
        }
        m.chooseSort(LargeFileSort::Date);
        // The spy is made before the end publication goes, so a finish during publish's wait is
        // counted.
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        QVERIFY(publish(batches.size() - 1));
        // The finish may already have come while publish waited, so the test waits only if it has
        // not.
        QVERIFY(finished.size() == 1 || finished.wait());
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Date));
        // Filters after the end: rows must equal the fresh order narrowed to Video, then reordered
        // by Name, then unfiltered.
        m.toggleKind(QStringLiteral("Video"));
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Date, QStringLiteral("Video")));
        m.chooseSort(LargeFileSort::Name);
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Name, QStringLiteral("Video")));
        m.showAllKinds();
        QCOMPARE(m.rows()->ids(), freshOrder(found, LargeFileSort::Name));
    }

    // A home where no file was written: the walk ends with the "nothing that big" state and zero
    // totals.
    void noRootsEndsEmpty()
    {
        Rig rig;
        QVERIFY(rig.scanToEnd());
        QCOMPARE(rig.model->content(), LargeFileFinderModel::NothingThatBig);
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("0 files"));
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 0);
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 0);
        QCOMPARE(rig.model->nothingDetail(), "No files over 100 MB matched.");
    }

    // Stopped at its second publication, the walk's end still lands: the
    // files found so far, its summary and total.
    void stopKeepsWhatWasFound()
    {
        Rig rig;
        rig.big("Documents/a0.iso", 120);
        rig.smallFiles("Documents", 1200);
        rig.big("Downloads/late.iso", 500);
        // Holds publication number 1; publication 0, which carries a0.iso, passes.
        const auto gate = rig.walks.hold(0, 1);
        rig.model->startScan();
        QTRY_VERIFY(gate->isWaiting());
        QTRY_COMPARE(rig.names(), QStringList{"a0.iso"});
        // While scanning, the subtitle names the entry the walk has reached.
        QCOMPARE(rig.model->subtitle(), QString::fromUtf8("Scanning your home folder · f00498.txt"));
        rig.model->requestScan(); // the header's Stop
        // Stop acts at once, without waiting for the worker.
        QVERIFY(!rig.model->isScanning() && rig.model->hasScanned());
        // After Stop, the sidebar reads idle until the walk's end arrives.
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::idle());
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        // Lets the held publication go; the walk's end then arrives.
        gate->open();
        QVERIFY(finished.wait());
        // late.iso in Downloads, 500 MB, is never listed.
        QCOMPARE(rig.names(), QStringList{"a0.iso"});
        // The stopped walk's end still sets the sidebar summary and total from what was found.
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("1 file"));
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 1);
        QCOMPARE(rig.model->subtitle(), "1 file over 100 MB found before the scan was stopped");
    }

    // A walk that was stopped, or that left out a root that did not answer,
    // never reads as having found nothing: it says it was stopped (also while
    // its worker has not ended, as one waiting on a volume would not), or
    // names what it left out; only a whole walk says "Nothing that big".
    void stoppedOrPartialNeverSaysNothingFound_data()
    {
        QTest::addColumn<bool>("stop");
        // Folders reported as left out, relative to the home.
        QTest::addColumn<QStringList>("leftOut"); // home-relative
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("subtitle");
        QTest::addRow("stopped") << true << QStringList() << "Scan stopped"
                                 << "The scan was stopped before it walked every folder, with no file over 100 MB "
                                    "found so far. Rescan to look again."
                                 << "doc.text.magnifyingglass" << "0 files over 100 MB found before the scan was stopped";
        QTest::addRow("a root that did not answer")
            << false << QStringList{"Music"} << "Nothing that big in the folders that answered"
            << "~/Music did not answer and was left out. No files over 100 MB matched in the other folders."
            << "exclamationmark.triangle.fill"
            << QString::fromUtf8("0 files over 100 MB in your home folder · ~/Music did not answer and was left out");
        QTest::addRow("two roots that did not answer")
            << false << QStringList{"Music", "Videos"} << "Nothing that big in the folders that answered"
            << "~/Music and ~/Videos did not answer and were left out. No files over 100 MB matched in the other "
               "folders."
            << "exclamationmark.triangle.fill"
            << QString::fromUtf8("0 files over 100 MB in your home folder · ~/Music and ~/Videos did not answer and "
                                 "were left out");
        QTest::addRow("a whole walk") << false << QStringList() << "Nothing that big" << "No files over 100 MB matched."
                                      << "checkmark.circle" << "0 files over 100 MB in your home folder";
    }
    void stoppedOrPartialNeverSaysNothingFound()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, leftOut);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, icon);
        QFETCH(QString, subtitle);
        Rig rig;
        // Absolute paths of the left-out roots, as a walk would report them.
        QStringList silent;
        for (const QString& folder : leftOut)
            silent << rig.home.path(folder);
        // The walk's end, held until the test lets it go, with the roots it
        // left out.
        const auto end = std::make_shared<Gate>();
        // The runner waits before its only publication, the end, which carries leftOut and
        // progress 1. It ignores cancel, so a stopped walk still delivers its end.
        rig.model->setWalkRunner([end, silent](const LargeFileWalk::Settings&, const CancelToken&,
                                               const LargeFileWalk::Sink& sink) {
            end->pass();
            LargeFileWalk::Publication p;
            p.isEnd = true;
            p.progress = 1;
            p.leftOut = silent;
            sink(std::move(p));
        });
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        rig.model->startScan();
        QTRY_VERIFY(end->isWaiting());
        if (stop) {
            // requestScan while scanning acts as Stop.
            rig.model->requestScan();
            // Said at once, before the worker has ended.
            QCOMPARE(rig.model->content(), LargeFileFinderModel::NothingThatBig);
            QCOMPARE(rig.model->nothingTitle(), title);
            QCOMPARE(rig.model->nothingIcon(), icon);
        }
        end->open();
        QVERIFY(finished.wait());
        QCOMPARE(rig.model->content(), LargeFileFinderModel::NothingThatBig);
        QCOMPARE(rig.model->nothingTitle(), title);
        QCOMPARE(rig.model->nothingDetail(), detail);
        QCOMPARE(rig.model->nothingIcon(), icon);
        // The icon name must exist in the symbol set the pane draws from.
        QVERIFY(Symbols::contains(rig.model->nothingIcon()));
        QCOMPARE(rig.model->subtitle(), subtitle);
        // The sidebar marks only a walk that was not stopped done with "0 files".
        QCOMPARE(rig.activity.state("largeFiles"),
                 stop ? ToolActivity::State::idle() : ToolActivity::State::finished("0 files"));
        // The next walk starts afresh.
        rig.model->setWalkRunner(rig.walks.runner());
        QVERIFY(rig.scanToEnd());
        QCOMPARE(rig.model->nothingTitle(), "Nothing that big");
    }

    // Stop, then Rescan while the stopped walk has not ended: nothing of the
    // old walk lands, and the header reads Stop until the new walk ends.
    void stopThenRescanDropsTheOldWalk()
    {
        Rig rig;
        const QString first = rig.big("Documents/one.iso", 200);
        // Run 0 is the walk that is stopped, run 1 the Rescan; both are held at their ends.
        const auto oldEnd = rig.walks.hold(0, -1);
        const auto newEnd = rig.walks.hold(1, -1);
        rig.model->startScan();
        QTRY_VERIFY(oldEnd->isWaiting());
        rig.model->requestScan(); // Stop
        QVERIFY(!rig.model->isScanning());
        // one.iso is gone before the Rescan, so it could reach the list only from the old walk.
        QVERIFY(QFile::remove(first));
        rig.big("Documents/two.iso", 300);
        rig.model->requestScan(); // Rescan
        QVERIFY(rig.model->isScanning());
        QTRY_VERIFY(newEnd->isWaiting());
        oldEnd->open();
        // The old walk has handed its end to the model's sink.
        QTRY_VERIFY(rig.walks.hasEnded(0));
        QCoreApplication::sendPostedEvents(); // the old end's queued call, if any
        QVERIFY(rig.model->isScanning());
        // Nothing from the old walk landed, and the new walk has not ended.
        QVERIFY(rig.model->files().empty());
        QCOMPARE(rig.activity.state("largeFiles").kind, ToolActivity::State::Kind::running);
        QVERIFY(!rig.coordinator.total("largeFiles"));
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        newEnd->open();
        QVERIFY(finished.wait());
        // Exactly one finish: the old walk's end produced none.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rig.names(), QStringList{"two.iso"});
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("1 file"));
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 300 * MB);
    }

    // A file moved to the Trash while the walk goes on never comes back, and
    // the walk's summary and total leave it out.
    void removalDuringAWalk()
    {
        Rig rig;
        rig.big("Documents/early.iso", 400);
        rig.big("Documents/alpha.iso", 150);
        rig.smallFiles("Documents", 1100);
        rig.big("Music/late.flac", 200);
        // Holds the second publication, so the removal runs while the walk is still going.
        const auto gate = rig.walks.hold(0, 1);
        rig.model->startScan();
        QTRY_VERIFY(gate->isWaiting());
        // The first publication carries both Documents files.
        QTRY_COMPARE(rig.names(), (QStringList{"early.iso", "alpha.iso"}));
        rig.model->toggleSelection(rig.idOf("early.iso"));
        // 400 MB = 419,430,400 bytes reads 419.4 MB.
        QCOMPARE(rig.model->buttonTitle(), "Move 419.4 MB to Trash");
        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        rig.model->deleteSelected();
        QVERIFY(rig.model->isDeleting());
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("early.iso"));
        QCOMPARE(rig.names(), QStringList{"alpha.iso"});
        // A removed file leaves the selection too.
        QVERIFY(rig.model->selected().isEmpty());
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        gate->open();
        QVERIFY(finished.wait());
        // late.flac (200) and alpha.iso (150) only; early.iso does not return with the walk's
        // later publications.
        QCOMPARE(rig.names(), (QStringList{"late.flac", "alpha.iso"}));
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("2 files"));
        // 200 + 150 = 350 MB: early.iso's 400 MB is left out of the walk's total.
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 350 * MB);
    }

    // A Rescan during a removal empties the list at once; the new walk lists
    // the file before it moves, and the removal's end drops it by path.
    void rescanDuringARemoval()
    {
        Rig rig;
        rig.big("Documents/a.iso", 200);
        rig.big("Documents/b.iso", 300);
        QVERIFY(rig.scanToEnd());
        // Index 0: the removal waits before its first file, so a.iso is still in place.
        const auto removal = rig.holdRemovals();
        rig.model->toggleSelection(rig.idOf("a.iso"));
        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        rig.model->deleteSelected();
        QTRY_VERIFY(removal->isWaiting());
        // A whole walk runs while the removal waits, so it lists a.iso again.
        QVERIFY(rig.scanToEnd());
        QCOMPARE(rig.names(), (QStringList{"b.iso", "a.iso"}));
        // The Rescan clears the selection.
        QVERIFY(rig.model->selected().isEmpty());
        removal->open();
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("a.iso"));
        // The removal's end drops a.iso from the new list.
        QCOMPARE(rig.names(), QStringList{"b.iso"});
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 1);
    }

    void kindsFiltersAndSelection()
    {
        Rig rig;
        rig.big("Documents/a.zip", 110);
        rig.big("Documents/b.mp3", 120);
        rig.big("Documents/c.psd", 130);
        rig.big("Documents/d.pdf", 140);
        rig.big("Documents/e.mkv", 150);
        QVERIFY(rig.scanToEnd());
        LargeFileFinderModel& m = *rig.model;
        // Archive, Audio, Design, Document and Video: the first four in text order.
        QCOMPARE(m.kindOptions(), (QStringList{"Archive", "Audio", "Design", "Document"}));
        // e.mkv is a Video, a kind the first four options do not include; it is ticked and then
        // hidden by the Audio filter.
        m.toggleSelection(rig.idOf("e.mkv"));
        m.toggleKind("Audio");
        QCOMPARE(rig.shown(), QStringList{"b.mp3"});
        // The selected video is hidden and still counts.
        QCOMPARE(m.selectionSummary(), QString::fromUtf8("157.3 MB selected · 1 file"));
        // Choosing the filtered kind again clears the filter.
        m.toggleKind("Audio");
        QVERIFY(!m.kindFilter());
        QCOMPARE(rig.shown().size(), 5);
        // Video is not among the offered options, yet it can still be chosen as a filter.
        m.toggleKind("Video");
        QCOMPARE(rig.shown(), QStringList{"e.mkv"});
        m.chooseSort(LargeFileSort::Name);
        m.showAllKinds();
        QCOMPARE(rig.shown(), (QStringList{"a.zip", "b.mp3", "c.psd", "d.pdf", "e.mkv"}));
        m.chooseSort(LargeFileSort::Size);
        QCOMPARE(rig.shown(), (QStringList{"e.mkv", "d.pdf", "c.psd", "b.mp3", "a.zip"}));

        // A filter left from an earlier walk that matches nothing new.
        m.toggleKind("Design");
        // c.psd was the only Design file, so the next walk finds nothing of that kind.
        QFile::remove(rig.home.path("Documents/c.psd"));
        QVERIFY(rig.scanToEnd());
        // The filter stays across walks.
        QCOMPARE(m.kindFilter(), QStringLiteral("Design"));
        QVERIFY(!m.files().empty());
        // Files are listed but none pass the filter, so the placeholder shows and the footer
        // hides.
        QCOMPARE(m.content(), LargeFileFinderModel::NothingThatBig);
        QVERIFY(!m.showsFooter());
        m.showAllKinds();
        QCOMPARE(m.content(), LargeFileFinderModel::Rows);

        // A selected file hidden by the filter is trashed with the rest.
        m.toggleSelection(rig.idOf("a.zip"));
        m.toggleSelection(rig.idOf("b.mp3"));
        m.toggleKind("Archive");
        // a.zip 110 + b.mp3 120 = 230 MB = 241,172,480 bytes reads 241.2 MB; b.mp3 counts though
        // Archive hides it.
        QCOMPARE(m.buttonTitle(), "Move 241.2 MB to Trash");
        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("a.zip") && rig.inTrash("b.mp3"));
        // The Archive filter is still on and its only file is gone.
        QCOMPARE(m.content(), LargeFileFinderModel::NothingThatBig);
        // d.pdf and e.mkv remain.
        QCOMPARE(m.kindOptions(), (QStringList{"Document", "Video"}));
    }

    void thresholdTakesEffectAtTheNextWalk()
    {
        Rig rig;
        rig.big("Documents/big.iso", 200);
        QVERIFY(rig.scanToEnd());
        // The texts change at once; the list keeps what the last walk found.
        rig.model->chooseThreshold(500);
        QCOMPARE(rig.model->thresholdMB(), 500.0);
        QCOMPARE(rig.model->thresholdTitle(), "500 MB");
        QCOMPARE(rig.model->subtitle(), "1 file over 500 MB in your home folder");
        QCOMPARE(rig.names(), QStringList{"big.iso"});
        QVERIFY(rig.scanToEnd());
        // 500 × 1,048,576 = 524,288,000 bytes handed to the next walk.
        QCOMPARE(rig.walks.started.last().threshold, 524'288'000);
        // big.iso, 200 MB, is under the new threshold.
        QVERIFY(rig.names().isEmpty());
        QCOMPARE(rig.model->nothingDetail(), "No files over 500 MB matched.");
    }

    // Without access, the launch scan neither scans nor asks; the first
    // Rescan asks and scans when the sheet closes, granted or not; the next
    // scans at once.
    void accessIsAskedOncePerLaunch()
    {
        Rig rig(Places::Table::macOS); // Linux has no such permission
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), true);
        // The probe does not open, so access reads as missing.
        Access access(false);
        rig.model->startAutoScan();
        // Lets any queued start run before checking that none began.
        QCoreApplication::processEvents();
        QVERIFY(!rig.model->isScanning() && !rig.model->hasScanned());
        QVERIFY(!rig.permissions.isRequestingAccess());
        QCOMPARE(rig.model->noScanDetail(), LargeFileTexts::noScanDetail(false));

        // The first Rescan opens the access request instead of scanning.
        rig.model->requestScan();
        QVERIFY(rig.permissions.isRequestingAccess());
        QVERIFY(!rig.model->isScanning());
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        rig.permissions.refresh(); // the sheet is dismissed, access still missing
        // The walk starts as soon as the request ends, even with access still missing.
        QVERIFY(rig.model->isScanning());
        QVERIFY(finished.wait());
        // Within the same launch, the next Rescan scans without asking again.
        rig.model->requestScan();
        QVERIFY(rig.model->isScanning());
        QVERIFY(!rig.permissions.isRequestingAccess());
        QVERIFY(finished.wait());
    }

    void autoScanTakesItsTurnOnce()
    {
        Rig rig;
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), true);
        rig.big("Documents/a.iso", 200);
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        // Short poll so the coordinator's turn is checked often.
        rig.model->setPollInterval(std::chrono::milliseconds(5));
        rig.model->startAutoScan();
        // The walk may end before a check sees it scanning, so either state counts.
        QTRY_VERIFY(rig.model->isScanning() || finished.size() == 1);
        QTRY_COMPARE(finished.size(), 1);
        // The turn is handed back after the walk.
        QTRY_VERIFY(!rig.coordinator.isBusy());
        QVERIFY(rig.coordinator.completedAutoScans().contains("largeFiles"));
        // A second auto-scan in the same launch starts no walk, so runs stays at 1.
        rig.model->startAutoScan();
        QCoreApplication::processEvents();
        QCOMPARE(rig.walks.runs.load(), 1);
    }

    // The turn goes back at the cap, the walk running on.
    void autoScanGivesTheTurnBackAtTheCap()
    {
        Rig rig;
        rig.home.defaults().setBool(QString::fromLatin1(Defaults::backgroundScanOnLaunch), true);
        // Holds the walk's end so it runs past the cap.
        const auto end = rig.walks.hold(0, -1);
        rig.model->setPollInterval(std::chrono::milliseconds(5));
        // A 30 ms cap, far shorter than the held walk.
        rig.model->setAutoScanCap(std::chrono::milliseconds(30));
        rig.model->startAutoScan();
        QTRY_VERIFY(end->isWaiting());
        // The coordinator is free again while the walk still runs.
        QTRY_VERIFY(!rig.coordinator.isBusy());
        QVERIFY(rig.model->isScanning());
    }

    // A listed file the move to the Trash would refuse is locked from the
    // walk on, with why: it cannot be ticked, and neither the selection, the
    // title, the sidebar's summary nor its total counts it. The user's own
    // file beside it goes as usual; the locked one stays, locked.
    void filesTheMoveWouldRefuseAreLocked_data()
    {
        QTest::addColumn<QString>("place");  // the refused file's folder ("": the home itself, walked as a root)
        QTest::addColumn<QString>("owner");  // of the file and its folder: "other file", "other folder", "read-only", "user"
        QTest::addColumn<QString>("reason"); // "guard": the guard's refusal, or the one for outside the home
        QTest::addRow("another account's file") << "Documents/from-root" << "other file" << RemovalCheck::otherAccountReason();
        QTest::addRow("a file in a read-only folder") << "Documents/frozen" << "read-only" << RemovalCheck::readOnlyFolderReason();
        QTest::addRow("a file in another account's folder")
            << "Documents/theirs" << "other folder" << RemovalCheck::otherAccountFolderReason();
        QTest::addRow("a file outside the home (a user folder on another disk)") << "/srv/media" << "user" << "guard";
        QTest::addRow("a file directly in the home, which the guard refuses") << "" << "user" << "guard";
    }
    void filesTheMoveWouldRefuseAreLocked()
    {
        QFETCH(QString, place);
        QFETCH(QString, owner);
        QFETCH(QString, reason);
        // Every row needs root to give files and folders to another account.
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        const ActingUser user;
        const QString mine = rig.big("Documents/mine.iso", 200);
        QVERIFY(ActingUser::ownDown(rig.home.path("Documents"), mine));
        // An empty place writes refused.iso in the home itself.
        const QString refused = rig.big(place.isEmpty() ? "refused.iso" : place + "/refused.iso", 300);
        // The parent folder of refused.iso, added as an extra root so it is walked even where the
        // default roots would not reach it.
        const QString folder = refused.section(u'/', 0, -2);
        rig.extraRoots << folder;
        // For "other file", the file stays root's while its folder is handed to the user below.
        if (owner != "other file")
            QVERIFY(ActingUser::own(refused));
        // "other folder" leaves the folder root's.
        if (owner == "user" || owner == "read-only" || owner == "other file")
            QVERIFY(ActingUser::own(folder));
        // 0555 takes write permission off the folder for everyone.
        if (owner == "read-only")
            QVERIFY(::chmod(FileFacts::encode(folder).constData(), 0555) == 0);
        // Puts write permission back on every exit, a failed QVERIFY included, for every row, so
        // the fixture can be cleaned up.
        const auto restoreMode = qScopeGuard([&] { ::chmod(FileFacts::encode(folder).constData(), 0755); });
        // "guard" rows expect the guard's reason for this path, or the outside-the-home reason
        // when the guard gives none.
        if (reason == "guard")
            reason = DeletionGuard::refusalReason(refused, DeletionGuard::Scope::makePicked(), rig.home.home())
                         .value_or(RemovalCheck::outsideHomeReason());

        QVERIFY(rig.scanToEnd());
        LargeFileFinderModel& m = *rig.model;
        // refused.iso (300) sorts before mine.iso (200).
        QCOMPARE(rig.names(), (QStringList{"refused.iso", "mine.iso"}));
        const LargeFile::Id locked = rig.idOf("refused.iso");
        QVERIFY(m.isLocked(locked));
        QVERIFY(!m.isLocked(rig.idOf("mine.iso")));
        QCOMPARE(m.reason(locked), reason);
        const QModelIndex row = m.rows()->index(m.rows()->rowOf(locked));
        QVERIFY(m.rows()->data(row, LargeFileRows::LockedRole).toBool());
        QCOMPARE(m.rows()->data(row, LargeFileRows::ReasonRole).toString(), reason);
        // Listed, and counted nowhere.
        QCOMPARE(m.subtitle(), "2 files over 100 MB in your home folder");
        // The title counts only mine.iso's 200 MB.
        QCOMPARE(m.title(), LargeFileTexts::title(true, 200 * MB));
        QCOMPARE(rig.activity.state("largeFiles"), ToolActivity::State::finished("1 file"));
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 200 * MB);
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 1);
        // The footer explains one locked file.
        QCOMPARE(m.explanation(), LargeFileTexts::lockedNotice(1));
        // It cannot be ticked.
        m.toggleSelection(locked);
        QVERIFY(m.selected().isEmpty());
        QVERIFY(!m.rows()->data(row, LargeFileRows::SelectedRole).toBool());
        QVERIFY(!m.canRemove());
        m.toggleSelection(rig.idOf("mine.iso"));
        // 200 MB = 209,715,200 bytes reads 209.7 MB.
        QCOMPARE(m.selectionSummary(), QString::fromUtf8("209.7 MB selected · 1 file"));
        QCOMPARE(m.buttonTitle(), "Move 209.7 MB to Trash");
        // The kind filter and the orders show it as any other file.
        m.toggleKind("Disk image");
        m.chooseSort(LargeFileSort::Name);
        QCOMPARE(rig.shown(), (QStringList{"mine.iso", "refused.iso"}));
        m.showAllKinds();
        m.chooseSort(LargeFileSort::Size);

        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        // Only mine.iso is selected.
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("mine.iso"));
        QVERIFY(FileFacts::exists(refused));
        // The locked file stays listed.
        QCOMPARE(rig.names(), QStringList{"refused.iso"});
        QVERIFY(m.isLocked(locked));
        // Nothing countable is left, so the title reads as it does with nothing listed.
        QCOMPARE(m.title(), LargeFileTexts::title(false, 0));
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 0);
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 0);
    }

    // A file that could be moved when the walk listed it and no longer can
    // when Delete comes is refused then: it stays, leaves the selection and
    // is locked with the reason; the footer says how many stayed, and the
    // figures count what can still go.
    void aRefusalAtDeleteLocksTheFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addRow("the file became another account's") << "owner" << RemovalCheck::otherAccountReason();
        QTest::addRow("its folder became read-only") << "read-only" << RemovalCheck::readOnlyFolderReason();
    }
    void aRefusalAtDeleteLocksTheFile()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        const ActingUser user;
        const QString mine = rig.big("Downloads/mine.iso", 200);
        const QString refused = rig.big("Documents/report/refused.iso", 300);
        rig.big("Videos/kept.mkv", 150);
        // All three files start as the user's, so nothing is locked after the walk.
        for (const QString& file : {mine, refused, rig.home.path("Videos/kept.mkv")})
            QVERIFY(ActingUser::ownDown(rig.home.home(), file));
        QVERIFY(rig.scanToEnd());
        LargeFileFinderModel& m = *rig.model;
        QCOMPARE(m.lockedCount(), 0);
        const LargeFile::Id id = rig.idOf("refused.iso");
        m.toggleSelection(rig.idOf("mine.iso"));
        m.toggleSelection(id);
        const QString folder = rig.home.path("Documents/report");
        // The change comes after both files are ticked and before Delete.
        if (change == "owner")
            QVERIFY(ActingUser::giveAway(refused));
        else
            QVERIFY(::chmod(FileFacts::encode(folder).constData(), 0555) == 0);
        // Restores write permission whichever change was made, so the fixture can be cleaned up.
        const auto restoreMode = qScopeGuard([&] { ::chmod(FileFacts::encode(folder).constData(), 0755); });

        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("mine.iso"));
        QVERIFY(FileFacts::exists(refused));
        // refused.iso (300) stays listed beside kept.mkv (150).
        QCOMPARE(rig.names(), (QStringList{"refused.iso", "kept.mkv"}));
        QVERIFY(m.selected().isEmpty());
        QVERIFY(m.isLocked(id));
        QCOMPARE(m.reason(id), reason);
        const QModelIndex row = m.rows()->index(m.rows()->rowOf(id));
        QVERIFY(m.rows()->data(row, LargeFileRows::LockedRole).toBool());
        QCOMPARE(m.rows()->data(row, LargeFileRows::ReasonRole).toString(), reason);
        // The footer counts files that stayed, not the locked-from-the-walk notice.
        QCOMPARE(m.explanation(), "1 file could not be moved to the Trash.");
        m.toggleSelection(id);
        QVERIFY(m.selected().isEmpty());
        QVERIFY(!m.canRemove());
        // Only kept.mkv can still go: 150 MB.
        QCOMPARE(m.title(), LargeFileTexts::title(true, 150 * MB));
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 150 * MB);
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 1);
    }

    // A locked row as the pane draws it: a lock in place of its check box,
    // which a click does not tick, and why beside its name.
    void lockedRowAsDrawn()
    {
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        const ActingUser user;
        const QString mine = rig.big("Downloads/installer.iso", 400);
        QVERIFY(ActingUser::ownDown(rig.home.path("Downloads"), mine));
        QVERIFY(ActingUser::own(rig.home.makeDir("Videos")));
        rig.big("Videos/from-root.mkv", 700); // left to root: another account's
        Pane pane(rig);
        QVERIFY(pane.root);
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        rig.model->startScan();
        QVERIFY(finished.wait());
        // Wait for the pane to draw the row after the walk.
        QTRY_VERIFY(pane.shown("fileRow from-root.mkv"));
        QQuickItem* row = pane.find("fileRow from-root.mkv");
        QVERIFY(row->property("locked").toBool());
        QQuickItem* lock = findItem(row, "lockMark");
        QVERIFY(lock && lock->isVisible());
        QVERIFY(!findItem(row, "checkBox")->isVisible());
        QQuickItem* reason = findItem(row, "reasonText");
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->property("text").toString(), RemovalCheck::otherAccountReason());
        QQuickItem* own = pane.find("fileRow installer.iso");
        QVERIFY(!findItem(own, "lockMark")->isVisible());
        QVERIFY(!findItem(own, "reasonMark")->isVisible());
        pane.qml.grab();
        // A click on the lock does not select the file.
        QTest::mouseClick(pane.qml.window(), Qt::LeftButton, {}, centreOf(lock));
        QVERIFY(rig.model->selected().isEmpty());
        QVERIFY(pane.tick("installer.iso"));
        // 400 MB reads 419.4 MB; the title leaves out from-root.mkv's 700 MB.
        QCOMPARE(pane.text("summary"), QString::fromUtf8("419.4 MB selected · 1 file"));
        QCOMPARE(pane.text("title"), QString::fromUtf8("Large Files · 419.4 MB"));
        QCOMPARE(pane.find("largeFilesFooter")->property("explanation").toString(), LargeFileTexts::lockedNotice(1));
        pane.qml.savePng("largefiles-locked");
    }

    // Files another tool moves away leave the list and the totals; put back
    // where they were (a Restore), the same files return with their tick,
    // and the figures with them. A new walk forgets what left.
    void vanishedFilesLeaveAndComeBack()
    {
        Rig rig;
        rig.big("Documents/a.iso", 200);
        const QString b = rig.big("Documents/b.iso", 300);
        // The file sits in its own folder under .cache, and the whole folder is moved away below.
        const QString c = rig.big(".cache/org.example.editor/c.bin", 150);
        QVERIFY(rig.scanToEnd());
        QCOMPARE(rig.names(), (QStringList{"b.iso", "a.iso", "c.bin"}));
        rig.model->toggleSelection(rig.idOf("b.iso"));
        const QString away = rig.home.trashFiles();
        QVERIFY(QDir().rename(b, away + "/b.iso"));
        // Moving its folder takes c.bin with it.
        QVERIFY(QDir().rename(QFileInfo(c).path(), away + "/org.example.editor"));
        rig.events.post(); // another tool moved them
        QTRY_COMPARE(rig.names(), QStringList{"a.iso"});
        QVERIFY(rig.model->selected().isEmpty());
        // Only a.iso's 200 MB is left in the total.
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 200 * MB);
        QCOMPARE(rig.model->title(), LargeFileTexts::title(true, 200 * MB));

        QVERIFY(QDir().rename(away + "/b.iso", b));
        QVERIFY(QDir().rename(away + "/org.example.editor", QFileInfo(c).path()));
        rig.events.post(); // put back
        // The files return in size order.
        QTRY_COMPARE(rig.names(), (QStringList{"b.iso", "a.iso", "c.bin"}));
        QCOMPARE(rig.shown(), rig.names());
        // b.iso's tick returns with it.
        QCOMPARE(rig.model->selected(), QSet<LargeFile::Id>{rig.idOf("b.iso")});
        // 200 + 300 + 150 = 650 MB.
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 650 * MB);
        QCOMPARE(rig.coordinator.total("largeFiles")->items, 3);

        // Another file in the place of one that was listed is not that file:
        // it leaves, and does not come back.
        const QString other = rig.big("Documents/other.iso", 300);
        QVERIFY(QFile::remove(b));
        // other.iso now sits at b.iso's path.
        QVERIFY(QDir().rename(other, b));
        rig.events.post();
        QTRY_COMPARE(rig.names(), (QStringList{"a.iso", "c.bin"}));
        // A second event and a 50 ms wait give a wrongly returning file time to show.
        rig.events.post();
        QTest::qWait(50);
        QCOMPARE(rig.names(), (QStringList{"a.iso", "c.bin"}));
        // a.iso 200 + c.bin 150 = 350 MB.
        QCOMPARE(rig.coordinator.total("largeFiles")->bytes, 350 * MB);
    }

    // A file leaves the rows in the same change that takes it from the list:
    // whatever a view reads at any signal of the rows or of the finder, every
    // row shows a listed file, and what is ticked is listed.
    void rowsNeverShowAFileThatIsGone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("moved to the Trash") << "move";
        QTest::addRow("gone elsewhere") << "vanish";
        QTest::addRow("a rescan") << "rescan";
    }
    void rowsNeverShowAFileThatIsGone()
    {
        QFETCH(QString, how);
        Rig rig;
        rig.big("Downloads/installer.iso", 300);
        const QString middle = rig.big("Videos/holiday.mkv", 200);
        rig.big("Music/album.flac", 150);
        QVERIFY(rig.scanToEnd());
        rig.model->toggleSelection(rig.idOf("holiday.mkv"));
        LargeFileRows* rows = rig.model->rows();
        QStringList faults;
        // Runs inside each signal, reading the rows and the finder as a view would then, and
        // records each mismatch.
        const auto look = [&](const char* when) {
            for (int row = 0; row < rows->rowCount(); ++row) {
                if (!rows->data(rows->index(row), LargeFileRows::NameRole).isValid())
                    faults << QStringLiteral("%1: row %2 shows no file").arg(QLatin1String(when)).arg(row);
            }
            for (LargeFile::Id id : rig.model->selected()) {
                // With a kind filter a ticked file may be hidden, so this is checked only without
                // one.
                if (rows->rowOf(id) < 0 && rig.model->kindFilter() == std::nullopt)
                    faults << QStringLiteral("%1: a ticked file is not shown").arg(QLatin1String(when));
            }
        };
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] { look("before rows leave"); });
        connect(rows, &QAbstractItemModel::rowsRemoved, this, [&] { look("rows left"); });
        connect(rows, &QAbstractItemModel::rowsInserted, this, [&] { look("rows came"); });
        connect(rows, &QAbstractItemModel::dataChanged, this, [&] { look("rows changed"); });
        connect(rows, &QAbstractItemModel::layoutChanged, this, [&] { look("rows reordered"); });
        connect(rig.model.get(), &LargeFileFinderModel::changed, this, [&] { look("the finder changed"); });
        if (how == QLatin1String("move")) {
            QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
            rig.model->deleteSelected();
            QVERIFY(removed.wait());
            QVERIFY(rig.inTrash("holiday.mkv"));
        } else if (how == QLatin1String("vanish")) {
            QVERIFY(QFile::remove(middle));
            rig.events.post();
            QTRY_COMPARE(rig.names(), (QStringList{"installer.iso", "album.flac"}));
        } else {
            QVERIFY(rig.scanToEnd());
        }
        // All recorded faults are printed, one per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The ticked file went, and so did its tick.
        QVERIFY(rig.model->selected().isEmpty());
        QCOMPARE(rig.shown(), rig.names());
    }

    // --- the pane -------------------------------------------------------------------

    void noScanYetInBothAccessStates()
    {
        Rig rig(Places::Table::macOS); // Linux has no such permission
        Access access(true);
        // The manager reads the probe now.
        rig.permissions.updateAccess();
        Pane pane(rig);
        QVERIFY(pane.root);
        QCOMPARE(pane.text("title"), "Large Files");
        QCOMPARE(pane.text("subtitle"), "Finds the biggest files in your home folder. Nothing is pre-selected.");
        QVERIFY(pane.shown("noScanYet") && !pane.shown("largeFilesFooter"));
        QCOMPARE(pane.text("detail"), LargeFileTexts::noScanDetail(true));
        QCOMPARE(pane.text("headerAction"), "Rescan");
        pane.qml.savePng("largefiles-no-scan-yet");
        access.set(false);
        // The placeholder text follows the access state without a new pane.
        rig.permissions.updateAccess();
        QCOMPARE(pane.text("detail"), LargeFileTexts::noScanDetail(false));
        pane.qml.savePng("largefiles-no-scan-yet-without-access");
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        QVERIFY(pane.click("action")); // the placeholder's Rescan asks first
        QVERIFY(rig.permissions.isRequestingAccess());
        rig.permissions.refresh();
        QVERIFY(finished.wait());
    }

    void statesAsDrawn()
    {
        Rig rig;
        // Many small files, so the walk publishes more than once.
        rig.smallFiles("Pictures", 1100);
        rig.big("Downloads/disk.iso", 900);
        rig.big("Downloads/film.mkv", 700);
        rig.big("Videos/clip.mov", 120);
        // The first and second publications of run 0 are held.
        const auto first = rig.walks.hold(0, 0);
        const auto second = rig.walks.hold(0, 1);
        Pane pane(rig);
        rig.model->startScan();
        QTRY_VERIFY(first->isWaiting());
        // No publication yet: the measuring placeholder shows instead of the busy bar.
        QVERIFY(pane.shown("measuring") && !pane.shown("busyBar"));
        QCOMPARE(pane.text("headerAction"), "Stop");
        QCOMPARE(pane.text("subtitle"), QString::fromUtf8("Scanning your home folder · "));
        QCOMPARE(pane.text("detail"), LargeFileTexts::measuringDetail(true));
        // Set to 0 before the screenshot is taken.
        pane.find("measuring")->setProperty("loaderDelay", 0);
        pane.qml.savePng("largefiles-measuring");
        first->open();
        QTRY_VERIFY(second->isWaiting());
        QTRY_VERIFY(pane.shown("fileRow disk.iso"));
        // Rows from the first publication show while the walk still runs.
        QVERIFY(pane.shown("busyBar") && pane.shown("largeFilesFooter"));
        pane.qml.savePng("largefiles-scanning-with-rows");
        second->open();
        QTRY_VERIFY(!rig.model->isScanning());
        QTRY_VERIFY(pane.shown("fileRow clip.mov"));
        QCOMPARE(pane.text("headerAction"), "Rescan");
        // 900 + 700 + 120 = 1,720 MB = 1,803,550,720 bytes reads 1.8 GB.
        QCOMPARE(pane.text("title"), QString::fromUtf8("Large Files · 1.8 GB"));
        QCOMPARE(pane.text("subtitle"), "3 files over 100 MB in your home folder");
        QVERIFY(pane.tick("film.mkv"));
        // 700 MB = 734,003,200 bytes reads 734 MB.
        QCOMPARE(pane.text("summary"), QString::fromUtf8("734 MB selected · 1 file"));
        QCOMPARE(pane.text("removal"), "Move 734 MB to Trash");
        QVERIFY(pane.tick("disk.iso"));
        // 1,600 MB = 1,677,721,600 bytes reads 1.68 GB.
        QCOMPARE(pane.text("summary"), QString::fromUtf8("1.68 GB selected · 2 files"));
        QQuickItem* row = pane.find("fileRow disk.iso");
        QCOMPARE(findItem(row, "kind")->property("text").toString(), "Disk image");
        pane.qml.savePng("largefiles-scanned");

        // Index 1: the first file moves, then the removal waits before the second.
        const auto removal = rig.holdRemovals(1);
        QVERIFY(pane.click("removal"));
        QTRY_VERIFY(removal->isWaiting());
        QTRY_VERIFY(pane.shown("removing"));
        QVERIFY(pane.shown("stop"));
        // disk.iso's 900 MB = 943,718,400 bytes has moved so far.
        QCOMPARE(pane.text("progressLine"), QString::fromUtf8("Removing 2 of 2 · 943.7 MB so far"));
        QCOMPARE(pane.text("removal"), QString::fromUtf8("Working…"));
        pane.qml.savePng("largefiles-removing");
        removal->open();
        QTRY_VERIFY(!rig.model->isDeleting());
        QCOMPARE(rig.shown(), QStringList{"clip.mov"});

        // Only clip.mov (120 MB) is left, under 1000 MB.
        rig.model->chooseThreshold(1000);
        QVERIFY(rig.scanToEnd());
        QTRY_VERIFY(pane.shown("nothingThatBig"));
        QCOMPARE(pane.text("detail"), "No files over 1000 MB matched.");
        QCOMPARE(pane.text("thresholdMenu"), "1000 MB");
        QVERIFY(!pane.shown("largeFilesFooter"));
        pane.qml.savePng("largefiles-nothing-that-big");
    }

    // Warning colour for never opened and for over a year; not for 364 days.
    void lastOpenedColour()
    {
        Rig rig;
        const QString ancient = rig.big("Documents/ancient.iso", 300);
        const QString old = rig.big("Documents/old.iso", 200);
        const QString recent = rig.big("Documents/recent.iso", 150);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Sets only the access time; UTIME_OMIT keeps the modification time, and
        // AT_SYMLINK_NOFOLLOW acts on a link itself.
        const auto setAccess = [](const QString& path, const QDateTime& when) {
            struct timespec times[2];
            times[0].tv_sec = when.toSecsSinceEpoch();
            times[0].tv_nsec = 0;
            times[1].tv_sec = 0;
            times[1].tv_nsec = UTIME_OMIT;
            QVERIFY(::utimensat(AT_FDCWD, FileFacts::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
        };
        // Access time at the epoch.
        setAccess(ancient, QDateTime::fromSecsSinceEpoch(0));
        setAccess(old, now.addDays(-366));
        setAccess(recent, now.addDays(-364));
        // A fixed clock, so the 364 and 366 day cases cannot shift while the test runs.
        rig.model->rows()->setClock([now] { return now; });
        QVERIFY(rig.scanToEnd());
        Pane pane(rig);
        QTRY_VERIFY(pane.shown("fileRow recent.iso"));
        // The row's lastOpened colour as a #AARRGGBB string.
        const auto colour = [&](const char* name) {
            return findItem(pane.find(QString::fromLatin1(name)), "lastOpened")
                ->property("color")
                .value<QColor>()
                .name(QColor::HexArgb);
        };
        QCOMPARE(colour("fileRow old.iso"), Palette::warning().name(QColor::HexArgb));
        QCOMPARE(colour("fileRow recent.iso"), Palette::textSubtitle().name(QColor::HexArgb));
        // 364 days reads as 12 months and keeps the subtitle colour.
        QCOMPARE(findItem(pane.find("fileRow recent.iso"), "lastOpened")->property("text").toString(),
                 "12 months ago");
        QCOMPARE(colour("fileRow ancient.iso"), Palette::warning().name(QColor::HexArgb));
        QCOMPARE(LargeFileFinderModel::lastOpenedColor(true), Palette::warning()); // never opened
        QCOMPARE(LargeFileFinderModel::lastOpenedColor(false), Palette::textSubtitle());
    }

    // Rescan, 50 MB, Video, Name, two ticks, Move to Trash: all through the
    // pane's own controls, over a fixture home, with the real walk and Trash.
    void endToEndThroughThePane()
    {
        Rig rig;
        // Access granted, for tables that have a probe.
        Access access(true);
        rig.big("Documents/trip.mkv", 60);
        rig.big("Videos/Birthday.mp4", 70);
        rig.big("Downloads/debian.iso", 120);
        rig.big("Desktop/clip.mov", 55);
        rig.big("Music/song.flac", 10);
        Pane pane(rig);
        QSignalSpy finished(rig.model.get(), &LargeFileFinderModel::scanFinished);
        QVERIFY(pane.click("headerAction"));
        QVERIFY(finished.wait());
        QTRY_VERIFY(pane.shown("fileRow debian.iso"));
        // At 100 MB only debian.iso (120) is listed.
        QCOMPARE(rig.shown(), QStringList{"debian.iso"});

        QVERIFY(pane.click("thresholdMenu"));
        QTRY_VERIFY(pane.shown("threshold 50 MB"));
        QVERIFY(pane.click("threshold 50 MB"));
        QTRY_COMPARE(pane.text("thresholdMenu"), "50 MB");
        // Rescans at 50 MB, which lists trip, Birthday, debian and clip; song.flac (10) stays out.
        QVERIFY(pane.click("headerAction"));
        QVERIFY(finished.wait());
        QTRY_VERIFY(pane.shown("kindChip Video"));
        QVERIFY(pane.click("kindChip Video"));
        QVERIFY(pane.click("sortChip Name"));
        QCOMPARE(rig.shown(), (QStringList{"Birthday.mp4", "clip.mov", "trip.mkv"}));
        QTRY_VERIFY(pane.shown("fileRow trip.mkv"));
        QVERIFY(pane.tick("Birthday.mp4"));
        QVERIFY(pane.tick("trip.mkv"));
        // 60 + 70 = 130 MB = 136,314,880 bytes reads 136.3 MB.
        QCOMPARE(pane.text("summary"), QString::fromUtf8("136.3 MB selected · 2 files"));
        // All four listed files count in the title: 305 MB reads 319.8 MB.
        QCOMPARE(pane.text("title"), QString::fromUtf8("Large Files · 319.8 MB"));
        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        QVERIFY(pane.click("removal"));
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("Birthday.mp4") && rig.inTrash("trip.mkv"));
        QVERIFY(!QFile::exists(rig.home.path("Videos/Birthday.mp4")));
        QCOMPARE(rig.shown(), QStringList{"clip.mov"});
        // debian.iso 120 + clip.mov 55 = 175 MB reads 183.5 MB.
        QCOMPARE(pane.text("title"), QString::fromUtf8("Large Files · 183.5 MB"));
        QCOMPARE(pane.text("summary"), QString::fromUtf8("Zero KB selected · 0 files"));
    }

    // Tab reaches the header button, the threshold menu, every chip, the list
    // (one stop: its current row, with the ring) and the footer's button;
    // Space and Return work them; Up and Down move the list's current row,
    // Space ticks its file, Return does nothing; Page keys scroll, the
    // current row staying in sight.
    void keyboardReachesEveryControl()
    {
        Rig rig;
        // f00 to f39, sized 101 to 140 MB, all over the threshold.
        for (int i = 0; i < 40; ++i)
            rig.big(QStringLiteral("Documents/f%1.iso").arg(i, 2, 10, QLatin1Char('0')), 101 + i);
        rig.big("Videos/clip.mkv", 150);
        QVERIFY(rig.scanToEnd());
        // f00.iso is ticked before the pane loads, so the footer's button has something to move.
        rig.model->toggleSelection(rig.idOf("f00.iso"));
        // 520 high, so the list has more rows than fit and can scroll.
        Pane pane(rig, {980, 520});
        QTRY_VERIFY(pane.shown("fileRow f39.iso"));
        pane.qml.window()->requestActivate();
        QTRY_VERIFY(pane.qml.window()->isActive());
        const KeyboardWalk walk = KeyboardWalk::run(pane.qml.window());
        QVERIFY2(walk.ok(), qPrintable(walk.report()));
        QQuickItem* list = pane.find("rows");
        // Focus counts as in the list when the focused item's name is found inside it; an unnamed
        // focus does not.
        const auto inList = [&] { return findItem(list, pane.focused()) != nullptr && !pane.focused().isEmpty(); };
        QStringList reached;
        int listStops = 0;
        // Fourteen Tabs are more than one round of the ten stops.
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
            reached << (inList() ? QStringLiteral("rows") : pane.focused());
            listStops += inList() ? 1 : 0;
        }
        for (const char* name : {"headerAction", "thresholdMenu", "sortChip Size", "sortChip Last opened",
                                 "sortChip Name", "allKindsChip", "kindChip Disk image", "kindChip Video",
                                 "rows", "removal"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)), qPrintable(reached.join(", ")));
        QCOMPARE(listStops, reached.count("removal")); // one stop for the list per round

        // Tabs up to 14 times until the named item has focus, and reports whether it got there.
        const auto focus = [&](const char* name) {
            for (int i = 0; i < 14 && pane.focused() != QLatin1String(name); ++i)
                QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
            return pane.focused() == QLatin1String(name);
        };
        QVERIFY(focus("sortChip Name"));
        // Space works the focused chip.
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QCOMPARE(rig.model->sortOrder(), LargeFileSort::Name);
        QVERIFY(focus("kindChip Video"));
        QTest::keyClick(pane.qml.window(), Qt::Key_Return);
        QCOMPARE(rig.model->kindFilterText(), "Video");
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QVERIFY(!rig.model->kindFilter());
        QVERIFY(focus("thresholdMenu"));
        QTest::keyClick(pane.qml.window(), Qt::Key_Return);
        QTRY_VERIFY(pane.shown("threshold 50 MB"));
        QCOMPARE(pane.focused(), QStringLiteral("threshold 100 MB")); // opened on the current threshold
        // Two steps down from 100 MB reach 500 MB.
        QTest::keyClick(pane.qml.window(), Qt::Key_Down);
        QTest::keyClick(pane.qml.window(), Qt::Key_Down);
        QTest::keyClick(pane.qml.window(), Qt::Key_Return);
        QTRY_COMPARE(rig.model->thresholdMB(), 500.0);
        // Focus returns to the menu's button after a choice.
        QCOMPARE(pane.focused(), QStringLiteral("thresholdMenu"));
        QVERIFY(focus("removal"));
        // Tab from the removal button goes on round to the list.
        for (int i = 0; i < 14 && !inList(); ++i)
            QTest::keyClick(pane.qml.window(), Qt::Key_Tab);
        QVERIFY(inList()); // the current row holds the focus, and draws the ring
        // An empty report means the current row's keys behaved.
        const QString rowKeys = KeyboardWalk::currentRowKeys(pane.qml.window(), list);
        QVERIFY2(rowKeys.isEmpty(), qPrintable(rowKeys));
        // Space ticks the current row's file and unticks it; Return leaves it.
        const auto current = [list] { return list->property("currentItem").value<QQuickItem*>(); };
        // Moves the current row before ticking, so Space acts on the row Down reached.
        QTest::keyClick(pane.qml.window(), Qt::Key_Down);
        const QString name = current()->property("name").toString();
        const QString path = current()->property("path").toString();
        const auto ticked = [&] { return rig.model->selected().contains(rig.idOf(name)); };
        const bool wasTicked = ticked();
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QCOMPARE(ticked(), !wasTicked);
        // Return neither ticks nor removes.
        QTest::keyClick(pane.qml.window(), Qt::Key_Return);
        QCOMPARE(ticked(), !wasTicked);
        QVERIFY(QFile::exists(path) && !rig.inTrash(name));
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QCOMPARE(ticked(), wasTicked);
        const qreal top = list->property("contentY").toReal();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(pane.qml.window(), Qt::Key_PageDown);
        // Four pages scroll more than 1,000 pixels.
        QVERIFY(list->property("contentY").toReal() > top + 1000);
        // The current row follows into sight, the focus with it.
        QTRY_VERIFY(KeyboardWalk::notDrawn(pane.qml.window(), pane.qml.window()->activeFocusItem()).isEmpty());
        QVERIFY(inList());
        QVERIFY(KeyboardWalk::drawnRing(pane.qml.window()->activeFocusItem()));
        QTest::keyClick(pane.qml.window(), Qt::Key_Home);
        // Home scrolls to the list's origin and makes the first row current.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
        QVERIFY(inList());
        QVERIFY(focus("removal"));
        QSignalSpy removed(rig.model.get(), &LargeFileFinderModel::removalFinished);
        // Space on the removal button moves the ticked files; the row's tick was toggled twice, so
        // it is as before.
        QTest::keyClick(pane.qml.window(), Qt::Key_Space);
        QVERIFY(removed.wait());
        QVERIFY(rig.inTrash("f00.iso"));
        // The focus went on to the list, its current row ringed.
        QTRY_VERIFY(inList());
        QVERIFY(KeyboardWalk::drawnRing(pane.qml.window()->activeFocusItem()));
    }
};

MORVANE_TEST_MAIN(LargeFilePaneTest)
#include "tst_largefilepane.moc"
