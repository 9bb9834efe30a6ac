#include "TestMain.h"

#include "FixtureHome.h"
#include "RemovalTestTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"

#include <QtConcurrent>

using namespace RemovalTest;

// The bounded batch (deleteItems, trashFiles) and emptying the Trash. The
// single removals are held at a gate (the engine's removal start hook), so the
// order of starts, reports and finishes is set by the test, never by timing.
class BatchTest : public QObject {
    Q_OBJECT

    using Progress = ScannerEngine::DeletionProgress;

    // Reports as the batch makes them, with the thread each came on.
    struct Reports {
        QMutex mutex;
        QList<Progress> list;
        QSet<QThread*> threads;
        Gate* gate = nullptr;
        std::function<void(const Progress&)> also;

        ScannerEngine::ProgressSink sink()
        {
            return [this](const Progress& p) {
                {
                    QMutexLocker lock(&mutex);
                    list << p;
                    threads << QThread::currentThread();
                }
                if (also)
                    also(p);
                if (gate)
                    gate->logReport(p.completed);
            };
        }
        QList<Progress> all()
        {
            QMutexLocker lock(&mutex);
            return list;
        }
    };

    // Ten files f0..f9 of (index + 1) KB below the caches folder.
    static QList<JunkItem> makeItems(FixtureHome& fx, int count)
    {
        QList<JunkItem> items;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            items << JunkItem::make(name, fx.writeFile("Library/Caches/batch/" + name, 1000 * (i + 1)), 1000 * (i + 1));
        }
        return items;
    }

    // Runs deleteItems on a worker of the global pool, as callers do; records
    // the thread the batch itself ran on.
    static QFuture<QList<ScannerEngine::DeletionOutcome>> startDelete(ScannerEngine& engine,
                                                                      const QList<JunkItem>& items, bool useTrash,
                                                                      Reports& reports, const CancelToken& cancel,
                                                                      QThread** batchThread)
    {
        return QtConcurrent::run([&engine, items, useTrash, &reports, cancel, batchThread] {
            *batchThread = QThread::currentThread();
            return engine.deleteItems(items, useTrash, reports.sink(), cancel);
        });
    }

    static QStringList names(const QList<Progress>& reports)
    {
        QStringList out;
        for (const Progress& p : reports)
            out << p.currentName;
        return out;
    }

private slots:
    // Ten items: six start at once (the first six in input order), each later
    // one only after a report; at most six are ever held at once; reports and
    // outcomes come in finishing order with running counts; the callback runs
    // on the batch's own thread.
    void boundOfSixAndFinishingOrder()
    {
        FixtureHome fx;
        const QList<JunkItem> items = makeItems(fx, 10);
        Gate gate;
        Reports reports;
        reports.gate = &gate;
        ScannerEngine engine;
        QSet<QThread*> workers;
        QMutex workersMutex;
        engine.setRemovalStartHook([&](qsizetype i) {
            {
                QMutexLocker lock(&workersMutex);
                workers << QThread::currentThread();
            }
            gate.enter(i);
        });
        QThread* batchThread = nullptr;
        auto future = startDelete(engine, items, true, reports, CancelToken(), &batchThread);
        const auto finish = qScopeGuard([&] { gate.releaseAll(); future.waitForFinished(); });

        QVERIFY(gate.waitStarted(6));
        QCOMPARE(gate.started(), (QList<qsizetype>{0, 1, 2, 3, 4, 5}));
        // Finish them in an order of the test's choosing, one at a time.
        const QList<qsizetype> finishing = {3, 0, 5, 6, 1, 9, 2, 8, 4, 7};
        for (int k = 0; k < finishing.size(); ++k) {
            const qsizetype index = finishing.at(k);
            QVERIFY(gate.waitStarted(std::min(10, 6 + k)));
            QVERIFY2(gate.started().contains(index), qPrintable(QString::number(index)));
            gate.release(index);
            QVERIFY(gate.waitReports(k + 1));
        }
        future.waitForFinished();
        const auto outcomes = future.result();

        QCOMPARE(gate.peak(), 6);
        QCOMPARE(gate.started(), (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Element 6 + k starts only after report k + 1.
        const QStringList log = gate.log();
        for (int k = 0; k < 4; ++k)
            QVERIFY2(log.indexOf(QStringLiteral("report %1").arg(k + 1)) < log.indexOf(QStringLiteral("start %1").arg(6 + k)),
                     qPrintable(log.join(", ")));

        const QList<Progress> got = reports.all();
        QCOMPARE(got.size(), 10);
        qint64 freed = 0;
        for (int k = 0; k < 10; ++k) {
            const JunkItem& item = items.at(finishing.at(k));
            freed += item.size;
            QCOMPARE(got.at(k), (Progress{k + 1, 10, item.name, freed}));
            QCOMPARE(outcomes.at(k).originalURL, item.path);
            QCOMPARE(outcomes.at(k).reclaimed, item.size);
            QVERIFY(outcomes.at(k).trashedURL);
            QVERIFY(!present(item.path));
        }
        QCOMPARE(reports.threads, QSet<QThread*>{batchThread});
        QVERIFY(!workers.contains(batchThread));
        QVERIFY(batchThread != QThread::currentThread());
        QCOMPARE(namesIn(fx.trashFiles()).size(), 10);
    }

    // Three items all start at once; reports follow in finishing order.
    void threeItemsInFinishingOrder()
    {
        FixtureHome fx;
        const QList<JunkItem> items = makeItems(fx, 3);
        Gate gate;
        Reports reports;
        reports.gate = &gate;
        ScannerEngine engine;
        engine.setRemovalStartHook([&](qsizetype i) { gate.enter(i); });
        QThread* batchThread = nullptr;
        auto future = startDelete(engine, items, false, reports, CancelToken(), &batchThread);
        const auto finish = qScopeGuard([&] { gate.releaseAll(); future.waitForFinished(); });

        QVERIFY(gate.waitStarted(3));
        int expected = 0;
        for (const qsizetype i : {2, 0, 1}) {
            gate.release(i);
            QVERIFY(gate.waitReports(++expected));
        }
        future.waitForFinished();

        QCOMPARE(names(reports.all()), (QStringList{"f2", "f0", "f1"}));
        QCOMPARE(reports.all().last(), (Progress{3, 3, "f1", 6000}));
        QCOMPARE(future.result().size(), 3);
        QCOMPARE(future.result().at(0).originalURL, items.at(2).path);
        QCOMPARE(namesIn(fx.path("Library/Caches/batch")), QStringList());
    }

    // Cancelled between the first and the second report: the second is still
    // made, then the batch stops with two outcomes. Seven removals were started;
    // the five uncollected ones still finish on disk, items 8 to 10 stay.
    void cancelBetweenFirstAndSecondReport()
    {
        FixtureHome fx;
        const QList<JunkItem> items = makeItems(fx, 10);
        Gate gate;
        Reports reports;
        reports.gate = &gate;
        ScannerEngine engine;
        engine.setRemovalStartHook([&](qsizetype i) { gate.enter(i); });
        CancelToken cancel;
        QThread* batchThread = nullptr;
        auto future = startDelete(engine, items, true, reports, cancel, &batchThread);
        const auto finish = qScopeGuard([&] { gate.releaseAll(); future.waitForFinished(); });

        QVERIFY(gate.waitStarted(6));
        gate.release(0);
        QVERIFY(gate.waitReports(1));
        QVERIFY(gate.waitStarted(7)); // the seventh, started after the first report
        cancel.cancel();
        gate.release(1);
        QVERIFY(gate.waitReports(2));
        gate.releaseAll();
        future.waitForFinished();
        const auto outcomes = future.result();

        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.at(0).originalURL, items.at(0).path);
        QCOMPARE(outcomes.at(1).originalURL, items.at(1).path);
        QCOMPARE(reports.all().size(), 2);
        QCOMPARE(reports.all().last(), (Progress{2, 10, "f1", 3000}));
        QCOMPARE(gate.started(), (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6}));
        for (int i = 0; i < 7; ++i)
            QVERIFY2(!present(items.at(i).path), qPrintable(items.at(i).name)); // finished on disk
        for (int i = 7; i < 10; ++i)
            QCOMPARE(QFileInfo(items.at(i).path).size(), qint64(1000 * (i + 1))); // never started
        QCOMPARE(namesIn(fx.trashFiles()).size(), 7);
    }

    void emptyInput()
    {
        FixtureHome fx;
        ScannerEngine engine;
        int hooks = 0;
        engine.setRemovalStartHook([&](qsizetype) { ++hooks; });
        int calls = 0;
        const auto count = [&](const Progress&) { ++calls; };
        QVERIFY(engine.deleteItems({}, true, count).isEmpty());
        QVERIFY(engine.trashFiles({}, count).isEmpty());
        QCOMPARE(calls, 0);
        QCOMPARE(hooks, 0);
    }

    // Refused, vanished and failed items are reported like the others: they
    // advance `completed`, add nothing to `freed`, stay in place.
    void refusedAndVanishedItems()
    {
        FixtureHome fx;
        const QString moved1 = fx.writeFile("Movies/a.mov", 100);
        const QString refused = fx.writeFile("b.mov", 100); // directly in the home folder
        const QString vanished = fx.path("Movies/c.mov");
        const QString moved2 = fx.writeFile("Downloads/d.iso", 100);
        const QList<ScannerEngine::PickedFile> files = {
            {moved1, "a", 10}, {refused, "b", 20}, {vanished, "c", 40}, {moved2, "d", 80}};

        ScannerEngine engine;
        Reports reports;
        const QSet<QString> trashed = engine.trashFiles(files, reports.sink());

        QCOMPARE(trashed, (QSet<QString>{moved1, moved2}));
        const QList<Progress> got = reports.all();
        QCOMPARE(got.size(), 4);
        qint64 freed = 0;
        QSet<QString> reported;
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(got.at(k).completed, qint64(k + 1));
            QCOMPARE(got.at(k).total, qint64(4));
            QVERIFY(got.at(k).freed >= freed);
            freed = got.at(k).freed;
            reported << got.at(k).currentName;
        }
        QCOMPARE(freed, qint64(90));
        QCOMPARE(reported, (QSet<QString>{"a.mov", "b.mov", "c.mov", "d.iso"})); // last path components
        QVERIFY(present(refused));
        QVERIFY(!present(moved1) && !present(moved2));

        // The same mix through deleteItems: zero bytes for the ones that stayed.
        const QString kept = fx.writeFile("Documents/notes.txt", 100);
        const QString gone = fx.writeFile("Library/Caches/x/blob", 100);
        const QList<JunkItem> items = {JunkItem::make("notes", kept, 5), JunkItem::make("blob", gone, 7),
                                       JunkItem::make("ghost", fx.path("Library/Caches/x/ghost"), 11)};
        Reports second;
        const auto outcomes = engine.deleteItems(items, false, second.sink());
        QCOMPARE(outcomes.size(), 3);
        qint64 sum = 0;
        for (const auto& o : outcomes) {
            QCOMPARE(o.reclaimed, o.originalURL == gone ? qint64(7) : qint64(0));
            QVERIFY(!o.trashedURL);
            sum += o.reclaimed;
        }
        QCOMPARE(second.all().last().freed, sum);
        QVERIFY(present(kept));
    }

    // Emptying removes every entry, hidden ones too, each with its record, the
    // records left without an item, and nothing a link inside points at.
    void emptyTrashRemovesEntriesAndRecords()
    {
        FixtureHome fx;
        const QString outside = fx.writeText("/outside/target.txt", "keep me");
        fx.makeDir("/outside/folder");
        const QString outsideInner = fx.writeText("/outside/folder/inner.txt", "keep me too");
        fx.writeFile("Library/Caches/t/plain.bin", 5000);
        fx.writeFile("Library/Caches/t/.hidden", 3000);
        fx.writeFile("Library/Caches/t/folder/nested/deep.bin", 7000);
        fx.makeLink("Library/Caches/t/folder/link-to-file", outside);
        fx.makeLink("Library/Caches/t/folder/link-to-folder", fx.path("/outside/folder"));
        fx.makeLink("Library/Caches/t/lone-link", fx.path("/outside/folder"));
        for (const char* name : {"plain.bin", ".hidden", "folder", "lone-link"})
            QVERIFY(Trash::moveToTrash(fx.path(QStringLiteral("Library/Caches/t/") + name)));
        fx.writeFile(".local/share/Trash/files/stray-without-record", 1000);
        fx.writeText(".local/share/Trash/info/orphan.trashinfo", "[Trash Info]\nPath=/gone\n");
        fx.writeText(".local/share/Trash/info/.hidden-orphan.trashinfo", "[Trash Info]\nPath=/gone2\n");

        qint64 expected = 0;
        const QStringList children = namesIn(fx.trashFiles());
        QCOMPARE(children.size(), 5);
        for (const QString& name : children)
            expected += ScannerEngine::allocatedSize(fx.trashFiles() + "/" + name);
        QVERIFY(expected > 0);

        ScannerEngine engine;
        Reports reports;
        const qint64 freed = engine.emptyTrash(reports.sink());

        QCOMPARE(freed, expected);
        const QList<Progress> got = reports.all();
        QCOMPARE(got.size(), 5);
        QCOMPARE(got.last().completed, qint64(5));
        QCOMPARE(got.last().total, qint64(5));
        QCOMPARE(got.last().freed, expected);
        QSet<QString> reported;
        for (const Progress& p : got)
            reported << p.currentName;
        QCOMPARE(reported, QSet<QString>(children.begin(), children.end()));
        QCOMPARE(namesIn(fx.trashFiles()), QStringList());
        QCOMPARE(namesIn(fx.trashInfo()), QStringList());
        QCOMPARE(contentOf(outside), QByteArray("keep me"));
        QCOMPARE(contentOf(outsideInner), QByteArray("keep me too"));
    }

    void emptyTrashThatIsEmptyOrMissing()
    {
        FixtureHome fx;
        ScannerEngine engine;
        int calls = 0;
        const auto count = [&](const Progress&) { ++calls; };
        fx.writeText(".local/share/Trash/info/orphan.trashinfo", "[Trash Info]\nPath=/gone\n");
        QCOMPARE(engine.emptyTrash(count), qint64(0));
        QCOMPARE(namesIn(fx.trashInfo()), QStringList()); // the orphan went all the same
        QVERIFY(FileOps::removeForGood(fx.trashFiles()));
        QCOMPARE(engine.emptyTrash(count), qint64(0));
        QCOMPARE(engine.emptyTrash(), qint64(0));
        QCOMPARE(calls, 0);
    }
};

MORVANE_TEST_MAIN(BatchTest)
#include "tst_batch.moc"
