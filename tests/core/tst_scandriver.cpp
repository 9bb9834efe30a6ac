/*
 * Drives ScannerEngine::scanAll over a fixture home, checking three things: the progress updates
 * it reports, the categories it hands out as each one finishes, and the list it returns.
 * ScanFixture creates folders from the macOS place table, replaces the command tools with fakes
 * that print nothing, and swaps the engine's size measurement for a path-to-bytes table, so the
 * findings depend only on that table. stopDuringAWalk instead runs the real AllocatedSizeWalk with
 * a hook on each entry it opens. Updates are turned into text by describe so that whole sequences
 * compare at once, and start and item build the expected lines.
 */
#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"

#include "core/AllocatedSizeWalk.h"
#include "core/ScannerEngine.h"

#include <QtConcurrent>

using Update = ScannerEngine::ScanUpdate;

namespace {

// Puts every field of an update on one line: the fraction with two decimals, and "-" when there is
// no current path. For example, "App Caches 0.50 - items=0 bytes=0 done=3/11".
QString describe(const Update& u)
{
    return QStringLiteral("%1 %2 %3 items=%4 bytes=%5 done=%6/%7")
        .arg(u.categoryName)
        .arg(u.fraction, 0, 'f', 2)
        .arg(u.currentPath.value_or(QStringLiteral("-")))
        .arg(u.partialItems)
        .arg(u.partialBytes)
        .arg(u.completedCategories)
        .arg(u.totalCategories);
}

// The update sent when a category starts: no path and zero partial counts. The total defaults to
// 11, the category count when developer categories are included.
QString start(const QString& name, double fraction, int done, int total = 11)
{
    return describe({fraction, name, std::nullopt, 0, 0, done, total});
}

// The update sent for each found item, carrying the running item count and byte count of its
// category.
QString item(const QString& name, double fraction, const QString& path, int items, qint64 bytes, int done)
{
    return describe({fraction, name, path, items, bytes, done, 11});
}

// Reduces categories to their types so that order can be compared.
QList<CategoryType> types(const QList<CleanCategory>& categories)
{
    QList<CategoryType> out;
    for (const CleanCategory& c : categories)
        out << c.type;
    return out;
}

// A home with findings in four categories, one category whose only finding
// measures 0 bytes, and two categories of equal totals. Command tools are
// fakes that print nothing; sizes are placed by a table.
struct ScanFixture {
    FixtureHome fx{Places::Table::macOS};
    FakeTools tools;
    // Measured bytes per path. A path missing from the table measures 0 through value()'s default.
    QHash<QString, qint64> sizes;
    QString derived, deviceSupport, appCache, firefox, trashed, cookies;

    ScanFixture()
    {
        for (const char* tool : {"xcrun", "docker", "tmutil", "diskutil"})
            tools.silent(tool);
        derived = fx.makeDir("Library/Developer/Xcode/DerivedData");
        deviceSupport = fx.makeDir("Library/Developer/Xcode/iOS DeviceSupport");
        appCache = fx.makeDir("Library/Caches/com.example.app");
        firefox = fx.makeDir("Library/Caches/Firefox");
        trashed = fx.writeFile(".local/share/Trash/files/old.txt", 10);
        cookies = fx.makeDir("Library/Cookies");
        // The two Xcode folders add up to 3000 + 1000 = 4000, the same as Firefox, which gives two
        // equal totals. The trashed file measures 0, so the Trash finds nothing. Cookies, at
        // 30'000'000, is the largest.
        sizes = {{derived, 3000},       {deviceSupport, 1000}, {appCache, 2'000'000},
                 {firefox, 4000},       {trashed, 0},          {cookies, 30'000'000}};
    }

    // Installs the size table in the engine. The table is copied into the lambda, so edits to
    // sizes must happen before this call, as zeroByteItemsDropped does.
    void prepare(ScannerEngine& engine) const
    {
        const QHash<QString, qint64> s = sizes;
        engine.setMeasure([s](const QString& p) { return s.value(p, 0); });
    }
};

} // namespace

// The scan driver: its snapshots, the developer setting, cancellation and
// the order of what it returns.
class ScanDriverTest : public QObject {
    Q_OBJECT
private slots:
    void fullScanSnapshots()
    {
        ScanFixture f;
        ScannerEngine engine;
        f.prepare(engine);
        QStringList updates;
        QList<CleanCategory> handedOut;
        const QList<CleanCategory> result = engine.scanAll(
            CancelToken(), [&](const Update& u) { updates << describe(u); },
            [&](const CleanCategory& c) { handedOut << c; });

        // The expected lines are one start per category, each at its fixed fraction, plus one item
        // line per non-zero finding the table gives, and the final line: 11 + 4 + 1 = 16 updates.
        // The Xcode Cache's second line reads items=2 bytes=4000, that is 3000 + 1000.
        const QStringList expected = {
            start("Xcode Cache", 0.10, 0),
            item("Xcode Cache", 0.10, f.derived, 1, 3000, 0),
            item("Xcode Cache", 0.10, f.deviceSupport, 2, 4000, 0),
            start("iOS Simulators", 0.22, 1),
            start("Xcode Archives", 0.34, 2),
            start("App Caches", 0.50, 3),
            item("App Caches", 0.50, f.appCache, 1, 2'000'000, 3),
            start("System Logs", 0.62, 4),
            start("iPhone Backups", 0.72, 5),
            start("Trash", 0.82, 6),
            start("Browser Caches", 0.88, 7),
            item("Browser Caches", 0.88, f.firefox, 1, 4000, 7),
            start("Docker", 0.91, 8),
            start("Time Machine", 0.95, 9),
            start("Leftovers", 0.99, 10),
            start("Scan complete", 1.0, 11),
        };
        QCOMPARE(updates, expected);

        // Handed out in table order; the Trash's only item measured 0 bytes.
        QCOMPARE(types(handedOut), QList<CategoryType>({CategoryType::xcodeCache, CategoryType::appCaches,
                                                        CategoryType::browserCaches, CategoryType::systemData}));
        // Returned largest first; equal totals keep table order.
        QCOMPARE(types(result), QList<CategoryType>({CategoryType::systemData, CategoryType::appCaches,
                                                     CategoryType::xcodeCache, CategoryType::browserCaches}));
        // Every handed-out category has its own id, and each returned category is one of them.
        QSet<QUuid> ids;
        for (const CleanCategory& c : handedOut)
            ids << c.id;
        QCOMPARE(ids.size(), 4);
        for (const CleanCategory& c : result)
            QVERIFY(ids.contains(c.id));
        // currentUpdate keeps the last update after the scan.
        QCOMPARE(engine.currentUpdate().categoryName, QString("Scan complete"));
    }

    // Items under 1 byte are dropped; what remains keeps the scanner's order.
    void zeroByteItemsDropped()
    {
        ScanFixture f;
        // DerivedData now measures 0, so Xcode Cache keeps only the iOS DeviceSupport folder.
        f.sizes[f.derived] = 0;
        ScannerEngine engine;
        f.prepare(engine);
        const QList<CleanCategory> result = engine.scanAll(CancelToken(), {}, {});
        const auto xcode = std::find_if(result.begin(), result.end(),
                                        [](const CleanCategory& c) { return c.type == CategoryType::xcodeCache; });
        QVERIFY(xcode != result.end());
        QCOMPARE(xcode->items.size(), 1);
        QCOMPARE(xcode->items[0].path, f.deviceSupport);
    }

    void developerSetting_data()
    {
        // Only a real false, or the text "false", turns developer categories off. Any other value
        // that is not a Boolean, such as "no" or 0, counts as on.
        QTest::addColumn<QVariant>("value"); // invalid: absent
        QTest::addColumn<bool>("developer");
        QTest::addRow("absent") << QVariant() << true;
        QTest::addRow("true") << QVariant(true) << true;
        QTest::addRow("false") << QVariant(false) << false;
        QTest::addRow("stored text false") << QVariant(QString("false")) << false;
        QTest::addRow("not a Boolean: text") << QVariant(QString("no")) << true;
        QTest::addRow("not a Boolean: number") << QVariant(0) << true;
    }
    void developerSetting()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, developer);
        ScanFixture f;
        // An invalid QVariant stands for "absent", so the setting is left unset.
        if (value.isValid())
            f.fx.defaults().setValue(Defaults::includeDeveloperJunk, value);
        ScannerEngine engine;
        f.prepare(engine);
        QList<Update> updates;
        const QList<CleanCategory> result =
            engine.scanAll(CancelToken(), [&](const Update& u) { updates << u; }, {});
        QList<double> startFractions;
        // Start updates are the ones with no path and a fraction below 1. The final update has
        // 1.0.
        for (const Update& u : updates) {
            if (!u.currentPath && u.fraction < 1.0)
                startFractions << u.fraction;
        }
        if (developer) {
            QCOMPARE(describe(updates.first()), start("Xcode Cache", 0.10, 0));
            QCOMPARE(startFractions, QList<double>({0.10, 0.22, 0.34, 0.50, 0.62, 0.72, 0.82, 0.88, 0.91, 0.95, 0.99}));
            QVERIFY(types(result).contains(CategoryType::xcodeCache));
        } else {
            // Without developer categories, Xcode Cache, iOS Simulators, Xcode Archives and Docker
            // (fractions 0.10, 0.22, 0.34 and 0.91) are skipped. The rest keep their fractions,
            // and done counts run against 7.
            QCOMPARE(describe(updates.first()), start("App Caches", 0.50, 0, 7));
            QCOMPARE(startFractions, QList<double>({0.50, 0.62, 0.72, 0.82, 0.88, 0.95, 0.99}));
            QCOMPARE(describe(updates.last()), start("Scan complete", 1.0, 7, 7));
            QVERIFY(!types(result).contains(CategoryType::xcodeCache));
            // The fake xcrun and docker tools are never run.
            QCOMPARE(f.tools.runs("xcrun") + f.tools.runs("docker"), 0);
        }
    }

    void cancellation_data()
    {
        // Cancelling at a category's start still lets that category finish and count as done. App
        // Caches, the fourth category, gives 4. The Trash, the seventh, gives 7, and only the
        // finds before it are handed out, since Browser Caches comes later.
        QTest::addColumn<QString>("cancelAt"); // cancelled at this category's start; empty: before the scan
        QTest::addColumn<int>("completed");
        QTest::addColumn<QList<CategoryType>>("handedOut");
        QTest::addRow("before the start") << QString() << 0 << QList<CategoryType>{};
        QTest::addRow("during the first") << "Xcode Cache" << 1 << QList<CategoryType>{CategoryType::xcodeCache};
        QTest::addRow("during category 4") << "App Caches" << 4
                                           << QList<CategoryType>{CategoryType::xcodeCache, CategoryType::appCaches};
        QTest::addRow("during one that finds nothing") << "Trash" << 7
                                                       << QList<CategoryType>{CategoryType::xcodeCache,
                                                                              CategoryType::appCaches};
        QTest::addRow("during the last") << "Leftovers" << 11
                                         << QList<CategoryType>{CategoryType::xcodeCache, CategoryType::appCaches,
                                                                CategoryType::browserCaches, CategoryType::systemData};
    }
    void cancellation()
    {
        QFETCH(QString, cancelAt);
        QFETCH(int, completed);
        QFETCH(QList<CategoryType>, handedOut);
        ScanFixture f;
        ScannerEngine engine;
        f.prepare(engine);
        CancelToken cancel;
        if (cancelAt.isEmpty())
            cancel.cancel();
        QList<Update> updates;
        QList<CleanCategory> categories;
        const QList<CleanCategory> result = engine.scanAll(
            cancel,
            [&](const Update& u) {
                updates << u;
                // Cancels on the start update of the named category, recognised by having no path.
                if (u.categoryName == cancelAt && !u.currentPath)
                    cancel.cancel();
            },
            [&](const CleanCategory& c) { categories << c; });

        QCOMPARE(describe(updates.last()), start("Scan stopped", 1.0, completed));
        int finals = 0;
        for (const Update& u : updates)
            finals += u.fraction == 1.0 ? 1 : 0;
        // Exactly one update reaches 1.0, the stop line, even after a cancel.
        QCOMPARE(finals, 1);
        if (cancelAt.isEmpty())
            QCOMPARE(updates.size(), 1);
        else
            QCOMPARE(updates[updates.size() - 2].categoryName, cancelAt); // it ran to its end, nothing after
        QCOMPARE(types(categories), handedOut);
        QList<CategoryType> sorted = handedOut;
        // What is returned must be the handed-out categories sorted largest first. stable_sort
        // keeps equal totals in the order they were handed out.
        std::stable_sort(sorted.begin(), sorted.end(), [&](CategoryType a, CategoryType b) {
            const auto total = [&](CategoryType t) {
                return std::find_if(categories.begin(), categories.end(), [t](auto& c) { return c.type == t; })
                    ->totalSize();
            };
            return total(a) > total(b);
        });
        QCOMPARE(types(result), sorted);
    }

    // The package manager's cache lies in the caches folder and the crash
    // reports in the logs folder: each is kept once, by the category that
    // finds it first, so no byte counts twice and no removal reclaims nothing.
    void nothingCountedTwice()
    {
        // Homebrew lies under Caches and DiagnosticReports under Logs, so each could be found by
        // two categories.
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        for (const char* tool : {"xcrun", "docker", "tmutil", "diskutil"})
            tools.silent(tool);
        const QString brew = fx.makeDir("Library/Caches/Homebrew");
        const QString logs = fx.makeDir("Library/Logs");
        const QString reports = fx.makeDir("Library/Logs/DiagnosticReports");
        const QString cookies = fx.makeDir("Library/Cookies");
        const QHash<QString, qint64> sizes = {
            {brew, 200'000'000}, {logs, 300'000'000}, {reports, 200'000'000}, {cookies, 30'000'000}};
        ScannerEngine engine;
        engine.setMeasure([sizes](const QString& p) { return sizes.value(p, 0); });
        QHash<CategoryType, QStringList> found;
        for (const CleanCategory& c : engine.scanAll(CancelToken(), {}, {})) {
            for (const JunkItem& i : c.items)
                found[c.type] << i.path;
        }
        // Each list is exact, so a path found twice, or under the wrong category, fails the
        // comparison.
        QCOMPARE(found.value(CategoryType::appCaches), QStringList{brew});
        QCOMPARE(found.value(CategoryType::systemLogs), QStringList{logs});
        QCOMPARE(found.value(CategoryType::systemData), QStringList{cookies});
    }

    // With the real walk: Stop while a location is walked ends that walk at
    // its next entry (no folder is opened after it) and drops the category it
    // belonged to. Meanwhile walkedBytes() is the walk's running count; 0 once
    // the walk is over.
    void stopDuringAWalk()
    {
        FixtureHome fx(Places::Table::macOS);
        FakeTools tools;
        for (const char* tool : {"xcrun", "docker", "tmutil", "diskutil"})
            tools.silent(tool);
        // Both bases get 30 subfolders, d0 to d29, each holding one 100000-byte file.
        for (const QString base : {"Library/Caches/big.cache", ".cache/big.cache"}) {
            for (int i = 0; i < 30; ++i)
                fx.writeFile(QString("%1/d%2/file.bin").arg(base).arg(i), 100000);
        }
        // A single walking thread opens entries one after another, so the samples come in order.
        AllocatedSizeWalk::Tuning alone;
        alone.threads = 1;
        AllocatedSizeWalk::setTuning(alone);
        ScannerEngine engine;
        CancelToken cancel;
        QList<qint64> sampled;
        // At each subfolder opened, recognised by a name starting with 'd', this records the
        // walk's running byte count, and cancels on the third. sampled.size() staying at 3 shows
        // that no folder was opened after the cancel.
        AllocatedSizeWalk::setOpenHook([&](const char* name) {
            if (name[0] == 'd') {
                sampled << engine.walkedBytes();
                if (sampled.size() == 3)
                    cancel.cancel();
            }
            return false;
        });
        QList<Update> updates;
        QList<CleanCategory> categories;
        const QList<CleanCategory> result = engine.scanAll(
            cancel, [&](const Update& u) { updates << u; }, [&](const CleanCategory& c) { categories << c; });
        // The hook and tuning are static, so they are restored for later tests.
        AllocatedSizeWalk::setOpenHook({});
        AllocatedSizeWalk::setTuning({});

        QCOMPARE(updates.last().categoryName, QString("Scan stopped"));
        // App Caches was being walked when Stop came, and it is dropped, so nothing is handed out
        // or returned.
        QCOMPARE(updates[updates.size() - 2].categoryName, QString("App Caches"));
        QVERIFY(categories.isEmpty());
        QVERIFY(result.isEmpty());
        QCOMPARE(sampled.size(), 3);
        // The second sample comes after the first folder and its 100000-byte file have been
        // counted.
        QVERIFY(sampled[1] >= 100000); // the first folder and its file
        QVERIFY(sampled[2] > sampled[1]);
        QCOMPARE(engine.walkedBytes(), qint64(0));
    }

    // The scan runs on a worker; its receivers are called there.
    void runsOffTheMainThread()
    {
        ScanFixture f;
        ScannerEngine engine;
        f.prepare(engine);
        // Atomic, because the receivers run on the worker thread while the test thread reads the
        // counts.
        std::atomic<int> onMain{0};
        std::atomic<int> calls{0};
        QThread* main = QThread::currentThread();
        QFutureWatcher<QList<CleanCategory>> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(QtConcurrent::run([&] {
            return engine.scanAll(
                CancelToken(),
                [&](const Update&) {
                    ++calls;
                    onMain += QThread::currentThread() == main;
                },
                [&](const CleanCategory&) { onMain += QThread::currentThread() == main; });
        }));
        // Blocks until the worker's scan finishes, while the lambdas still refer to this frame's
        // locals.
        QVERIFY(finished.wait());
        QCOMPARE(watcher.result().size(), 4);
        // The same 16 updates as in fullScanSnapshots: 11 starts, 4 items and the final line.
        QCOMPARE(calls.load(), 16);
        // None of the receivers ran on the test's thread.
        QCOMPARE(onMain.load(), 0);
    }
};

MORVANE_TEST_MAIN(ScanDriverTest)
#include "tst_scandriver.moc"
