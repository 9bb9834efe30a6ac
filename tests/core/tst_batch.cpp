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

    // `count` files of 100 bytes, f00.bin, f01.bin, ..., picked in that order.
    static QList<ScannerEngine::PickedFile> pickedFiles(FixtureHome& fx, int count)
    {
        QList<ScannerEngine::PickedFile> files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
            files.append({fx.writeFile("Library/Caches/many/" + name, 100), name, 100});
        }
        return files;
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
    // made, then nothing more starts. Seven removals were started; the five
    // still under way are waited for, reported and in the answer (so undo can
    // bring them back); items 8 to 10 stay untouched.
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

        QCOMPARE(gate.started(), (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(outcomes.size(), 7);
        QCOMPARE(outcomes.at(0).originalURL, items.at(0).path);
        QCOMPARE(outcomes.at(1).originalURL, items.at(1).path);
        QSet<QString> answered;
        qint64 freed = 0;
        for (const auto& outcome : outcomes) {
            answered << outcome.originalURL;
            QVERIFY(outcome.trashedURL);
            QVERIFY(present(*outcome.trashedURL));
            freed += outcome.reclaimed;
        }
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(answered.contains(items.at(i).path), qPrintable(items.at(i).name));
            QVERIFY2(!present(items.at(i).path), qPrintable(items.at(i).name)); // moved, and in the answer
        }
        for (int i = 7; i < 10; ++i)
            QCOMPARE(QFileInfo(items.at(i).path).size(), qint64(1000 * (i + 1))); // never started
        QCOMPARE(reports.all().size(), 7);
        QCOMPARE(reports.all().at(1), (Progress{2, 10, "f1", 3000}));
        QCOMPARE(reports.all().last().completed, qint64(7));
        QCOMPARE(reports.all().last().freed, freed);
        QCOMPARE(namesIn(fx.trashFiles()).size(), 7);
    }

    // The answer of a batch of picked files lists every finished file: moved
    // or not, and why not; a cancelled one includes the moves under way.
    void pickedFilesAnswer()
    {
        FixtureHome fx;
        const QString moved = fx.writeText("Library/Caches/a.mov", "a");
        const QString refused = fx.writeText("b.mov", "b");
        const QString vanished = fx.path("Library/Caches/c.mov");
        const QString changed = fx.writeText("Library/Caches/d.iso", "d");
        const auto facts = ScannerEngine::factsOf(changed);
        QVERIFY(facts);
        fx.writeText("Library/Caches/d.iso", "d, grown since");
        const QString personal = fx.writeText("Documents/e.txt", "e");
        QList<ScannerEngine::PickedFile> files = {{moved, "a", 10}, {refused, "b", 20}, {vanished, "c", 40},
                                                  {changed, "d", 80}, {personal, "e", 160}};
        files[3].expected = facts;

        ScannerEngine engine;
        Reports reports;
        // System Data passes the junk scope: the file in Documents is then refused too.
        const auto results = engine.trashFileResults(files, reports.sink(), {}, DeletionGuard::Scope::makeJunk());
        QMap<QString, ScannerEngine::PickedResult> byUrl;
        for (const auto& r : results)
            byUrl.insert(r.url, r);
        QCOMPARE(byUrl.size(), 5);
        QCOMPARE(byUrl.value(moved), (ScannerEngine::PickedResult{moved, 10, true, {}}));
        QCOMPARE(byUrl.value(refused).reason, QStringLiteral("~/b.mov is too broad to delete safely."));
        QCOMPARE(byUrl.value(vanished).reason, QStringLiteral("Could not be moved: it is no longer there"));
        QCOMPARE(byUrl.value(changed).reason, QStringLiteral("Changed since it was found."));
        QCOMPARE(byUrl.value(personal).reason, QStringLiteral("~/Documents holds your own files, not junk."));
        for (const QString& url : {refused, vanished, changed, personal}) {
            QVERIFY(!byUrl.value(url).moved);
            QCOMPARE(present(url), url != vanished);
        }
        QCOMPARE(reports.all().last(), (Progress{5, 5, reports.all().last().currentName, 10}));

        // The same picks through trashFiles(): the set of what moved.
        const QString again = fx.writeText("Movies/f.mov", "f");
        QCOMPARE(engine.trashFiles({{again, "f", 1}, {refused, "b", 20}}, {}), QSet<QString>{again});
    }

    // Many quick files with the first two held until every other one is
    // reported: the held ones keep only their own slots, the rest move and
    // are reported meanwhile; every file starts once, and no more than six
    // are ever started and not yet reported.
    void heldFilesHoldOnlyTheirSlots()
    {
        FixtureHome fx;
        const int count = 40;
        const QList<ScannerEngine::PickedFile> files = pickedFiles(fx, count);
        QMutex mutex;
        QWaitCondition changed;
        QList<qsizetype> starts;
        int reports = 0;
        int peakInFlight = 0;
        ScannerEngine engine;
        engine.setRemovalStartHook([&](qsizetype i) {
            QMutexLocker lock(&mutex);
            starts << i;
            peakInFlight = std::max(peakInFlight, int(starts.size()) - reports);
            QDeadlineTimer deadline(20'000);
            while (i < 2 && reports < count - 2 && changed.wait(&mutex, deadline)) {
            }
        });
        QStringList reported;
        const auto results = engine.trashFileResults(files, [&](const Progress& p) {
            QMutexLocker lock(&mutex);
            reported << p.currentName;
            ++reports;
            changed.wakeAll();
        });

        QCOMPARE(results.size(), count);
        QCOMPARE(reported.size(), count);
        QCOMPARE(QSet<QString>(reported.end() - 2, reported.end()), (QSet<QString>{"f00.bin", "f01.bin"}));
        std::sort(starts.begin(), starts.end());
        QCOMPARE(starts.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(starts.at(i), qsizetype(i));
        QVERIFY2(peakInFlight <= ScannerEngine::maxRemovalsInFlight, qPrintable(QString::number(peakInFlight)));
        for (const auto& r : results)
            QVERIFY2(r.moved && !present(r.url), qPrintable(r.url));
        QCOMPARE(namesIn(fx.trashFiles()).size(), count);
    }

    // Cancelled among many quick files: what started is finished, reported
    // and in the answer; nothing starts after the cancelling report beyond
    // the slots already taken; the files never started stay where they were.
    void cancelAmongManyQuickFiles()
    {
        FixtureHome fx;
        const int count = 60;
        const QList<ScannerEngine::PickedFile> files = pickedFiles(fx, count);
        QMutex mutex;
        QSet<qsizetype> started;
        ScannerEngine engine;
        engine.setRemovalStartHook([&](qsizetype i) {
            QMutexLocker lock(&mutex);
            started << i;
        });
        CancelToken cancel;
        qint64 reports = 0;
        const auto results = engine.trashFileResults(files, [&](const Progress& p) {
            reports = p.completed;
            if (p.completed == 20)
                cancel.cancel();
        }, cancel);

        QVERIFY2(results.size() >= 20 && results.size() <= 20 + ScannerEngine::maxRemovalsInFlight,
                 qPrintable(QString::number(results.size())));
        QCOMPARE(reports, qint64(results.size()));
        QCOMPARE(started.size(), results.size());
        for (const auto& r : results)
            QVERIFY2(r.moved && !present(r.url), qPrintable(r.url));
        for (int i = 0; i < count; ++i)
            QCOMPARE(present(files.at(i).url), !started.contains(i));
        QCOMPARE(namesIn(fx.trashFiles()).size(), results.size());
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
        // As the Trash's figures count them: the hidden file inside the folder too.
        for (const QString& name : children)
            expected += ScannerEngine::trashEntrySizes({fx.trashFiles() + "/" + name}).value(0);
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

    // Emptying while the same item is put back: the put-back either wins
    // (the item is back whole and the emptying skips it) or fails (the item
    // was already taken out of the Trash's files folder); the emptying never
    // follows it back to its former place.
    void emptyingRacesPutBack_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("putBackWins");
        QTest::addRow("put back before the item is taken") << int(Trash::RemovalStage::beforeTaking) << true;
        QTest::addRow("put back while it is cleared") << int(Trash::RemovalStage::beforeClearing) << false;
    }
    void emptyingRacesPutBack()
    {
        QFETCH(int, stage);
        QFETCH(bool, putBackWins);
        FixtureHome fx;
        const QString project = fx.makeDir("Documents/project");
        for (int i = 0; i < 200; ++i)
            fx.writeText(QStringLiteral("Documents/project/sub%1/file%2.txt").arg(i % 7).arg(i), QByteArray::number(i));
        const auto trashed = Trash::moveToTrash(project);
        QVERIFY(trashed);
        const qint64 size = ScannerEngine::allocatedSize(*trashed);

        std::atomic_bool putBack = false;
        Trash::setRemovalHook([&](Trash::RemovalStage at, const QString& path) {
            if (int(at) == stage && path == *trashed)
                putBack = ScannerEngine().restore(*trashed, project);
        });
        const auto unhook = qScopeGuard([] { Trash::setRemovalHook({}); });

        const qint64 freed = ScannerEngine().emptyTrash();
        QCOMPARE(bool(putBack), putBackWins);
        QCOMPARE(freed, putBackWins ? qint64(0) : size);
        if (putBackWins) {
            for (int i = 0; i < 200; ++i)
                QCOMPARE(contentOf(fx.path(QStringLiteral("Documents/project/sub%1/file%2.txt").arg(i % 7).arg(i))),
                         QByteArray::number(i));
        } else {
            QVERIFY(!present(project));
        }
        QCOMPARE(namesIn(fx.trashFiles()), QStringList());
        QCOMPARE(namesIn(fx.trashInfo()), QStringList());
        QCOMPARE(namesIn(Trash::homeTrashPath() + "/expunged"), QStringList());
    }

    // The user's trash on another mounted volume (from the mount table) is
    // emptied too, records and all.
    void emptyingReachesEveryVolume()
    {
        FixtureHome fx;
        const QString volume = fx.makeDir("/media/usb");
        const QString uid = QString::number(::getuid());
        const QString root = volume + "/.Trash-" + uid;
        QVERIFY(QDir().mkpath(root + "/files/folder"));
        QVERIFY(QDir().mkpath(root + "/info"));
        for (const QString& p : {root + "/files/a.bin", root + "/files/folder/b.bin"}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'v'));
        }
        for (const char* record : {"/info/a.bin.trashinfo", "/info/folder.trashinfo", "/info/orphan.trashinfo"}) {
            QFile f(root + record);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Trash Info]\nPath=x\n");
        }
        const auto home = Trash::moveToTrash(fx.writeFile("Library/Caches/c.bin", 3000));
        QVERIFY(home);
        const QString table = fx.writeText("/mountinfo", "50 1 8:17 / " + QFile::encodeName(volume)
                                                             + " rw,nosuid - ext4 /dev/sdb1 rw\n");
        Trash::setMountTable(table);
        const auto restore = qScopeGuard([] { Trash::setMountTable({}); });

        const qint64 expected = ScannerEngine::allocatedSize(root + "/files/a.bin")
                                + ScannerEngine::allocatedSize(root + "/files/folder")
                                + ScannerEngine::allocatedSize(*home);
        Reports reports;
        const qint64 freed = ScannerEngine().emptyTrash(reports.sink());
        QCOMPARE(freed, expected);
        QCOMPARE(reports.all().size(), 3);
        QCOMPARE(reports.all().last().total, qint64(3));
        QCOMPARE(namesIn(root + "/files"), QStringList());
        QCOMPARE(namesIn(root + "/info"), QStringList());
        QCOMPARE(namesIn(fx.trashFiles()), QStringList());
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
