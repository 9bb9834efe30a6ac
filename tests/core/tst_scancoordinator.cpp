#include "TestMain.h"

#include "FixtureHome.h"

#include "core/ScanCoordinator.h"

#include <QCoroTask>

// The launch-time turn between the tools' automatic scans, and the totals.
class ScanCoordinatorTest : public QObject {
    Q_OBJECT

    // Starts beginAutoScan(key) and records its answer in `answers` when it comes.
    static void begin(ScanCoordinator& c, const QString& key, QStringList& answers, CancelToken cancel = {})
    {
        [](ScanCoordinator& c, QString key, QStringList& answers, CancelToken cancel) -> QCoro::Task<> {
            QCoro::Task<bool> asking = c.beginAutoScan(key, cancel);
            const bool turn = co_await asking;
            answers << key + (turn ? ":yes" : ":no");
        }(c, key, answers, cancel);
    }

private slots:
    void absentSettingGivesTheFreeTurnAtOnce()
    {
        FixtureHome fx;
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        begin(c, "storage", answers);
        QCOMPARE(answers, QStringList{"storage:yes"}); // no wait when the turn is free
        QVERIFY(c.isBusy());
        begin(c, "storage", answers); // one automatic scan per tool per launch
        QCOMPARE(answers, (QStringList{"storage:yes", "storage:no"}));
        QVERIFY(c.waitingKeys().isEmpty());
        c.finishTurn();
        QVERIFY(!c.isBusy());
    }

    void settingOffRefusesAndRecordsNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("false") << QVariant(false) << false;
        QTest::addRow("true") << QVariant(true) << true;
        QTest::addRow("a text counts as on") << QVariant("sometimes") << true;
    }
    void settingOffRefusesAndRecordsNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, allowed);
        FixtureHome fx;
        fx.defaults().setValue(Defaults::backgroundScanOnLaunch, stored);
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        begin(c, "largeFiles", answers);
        QCOMPARE(answers, QStringList{allowed ? "largeFiles:yes" : "largeFiles:no"});
        QCOMPARE(c.completedAutoScans().contains("largeFiles"), allowed);
        QCOMPARE(c.isBusy(), allowed);
    }

    // Holder "storage"; then duplicates, privacy and the smart scan queue.
    void queuedToolsGoByRank()
    {
        FixtureHome fx;
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        begin(c, "storage", answers);
        begin(c, "duplicates", answers);
        begin(c, "privacy", answers);
        begin(c, "smartScan", answers);
        QCOMPARE(c.waitingKeys(), (QStringList{"duplicates", "privacy", "smartScan"}));
        QCOMPARE(answers, QStringList{"storage:yes"});

        const QStringList order = {"smartScan", "privacy", "duplicates"};
        for (const QString& next : order) {
            c.finishTurn();
            QVERIFY(c.isBusy()); // handed straight on
            QTRY_COMPARE(answers.last(), next + ":yes");
        }
        QVERIFY(c.waitingKeys().isEmpty());
        c.finishTurn();
        QVERIFY(!c.isBusy());
        c.finishTurn(); // free already: nothing happens
        QVERIFY(!c.isBusy());
    }

    void unknownKeysRankLastInArrivalOrder()
    {
        FixtureHome fx;
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        begin(c, "systemData", answers);
        begin(c, "plugin-b", answers);
        begin(c, "plugin-a", answers);
        begin(c, "duplicates", answers);
        QCOMPARE(ScanCoordinator::rank("plugin-a"), 7);
        for (const char* next : {"duplicates", "plugin-b", "plugin-a"}) {
            c.finishTurn();
            QTRY_COMPARE(answers.last(), QString(next) + ":yes");
        }
    }

    // A waiter whose task was cancelled still comes up in its turn, gives it
    // on at once and answers false; the next waiter proceeds.
    void cancelledWaiterPassesTheTurnOn()
    {
        FixtureHome fx;
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        CancelToken cancel;
        begin(c, "storage", answers);
        begin(c, "smartScan", answers, cancel);
        begin(c, "duplicates", answers);
        cancel.cancel();
        QCOMPARE(c.waitingKeys(), (QStringList{"smartScan", "duplicates"})); // cancelling does not unqueue
        c.finishTurn();
        QTRY_COMPARE(answers, (QStringList{"storage:yes", "smartScan:no", "duplicates:yes"}));
        QVERIFY(c.isBusy());
        QVERIFY(c.waitingKeys().isEmpty());
        c.finishTurn();
        QVERIFY(!c.isBusy());
    }

    void secondRequestDuringTheWaitIsRefused()
    {
        FixtureHome fx;
        QStringList answers; // outlives the coordinator, which may still answer
        ScanCoordinator c(fx.defaults());
        begin(c, "storage", answers);
        begin(c, "privacy", answers);
        begin(c, "privacy", answers);
        QCOMPARE(answers, (QStringList{"storage:yes", "privacy:no"}));
        QCOMPARE(c.waitingKeys(), QStringList{"privacy"});
    }

    // A coordinator that goes while scans wait for the turn (or are being
    // handed it) answers them false at once: no waiting coroutine is left
    // suspended, and none goes on to scan.
    void destroyedCoordinatorAnswersItsWaiters_data()
    {
        QTest::addColumn<bool>("handingOver");
        QTest::addRow("waiting in the queue") << false;
        QTest::addRow("being handed the turn") << true;
    }
    void destroyedCoordinatorAnswersItsWaiters()
    {
        QFETCH(bool, handingOver);
        FixtureHome fx;
        QStringList answers;
        {
            ScanCoordinator c(fx.defaults());
            begin(c, "storage", answers);
            begin(c, "privacy", answers);
            begin(c, "duplicates", answers);
            if (handingOver)
                c.finishTurn(); // the privacy scan's resumption is queued, not run yet
        }
        QCOMPARE(answers, (QStringList{"storage:yes", "privacy:no", "duplicates:no"}));
        QCoreApplication::processEvents(); // a queued hand-over of the gone coordinator does nothing
        QCOMPARE(answers.size(), 3);
    }

    void totalsReplaceAndPublish()
    {
        FixtureHome fx;
        ScanCoordinator c(fx.defaults());
        QSignalSpy changed(&c, &ScanCoordinator::totalsChanged);
        const QDateTime t1 = QDateTime::currentDateTimeUtc();
        c.setTotal("duplicates", {500, 3, t1});
        c.setTotal("duplicates", {700, 4, t1.addSecs(5)});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(c.total("duplicates"), (ScanCoordinator::Total{700, 4, t1.addSecs(5)}));
        QVERIFY(!c.total("storage"));
        const QVariantMap qml = c.property("totals").toMap().value("duplicates").toMap();
        QCOMPARE(qml.value("bytes").toLongLong(), 700);
        QCOMPARE(qml.value("items").toLongLong(), 4);
    }
};

MORVANE_TEST_MAIN(ScanCoordinatorTest)
#include "tst_scancoordinator.moc"
