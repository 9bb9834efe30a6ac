#include "TestMain.h"

#include "platform/VolumeLooks.h"

#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Looks at volumes that may not answer, with looks that stand in for them: a
// look that never ends is left out and left to end on its own, the others'
// answers come in order, and a volume is looked at again only once its last
// look ended.
class VolumeLooksTest : public QObject {
    Q_OBJECT
private slots:
    void init() { VolumeLooks::setBound(1000ms); } // generous for a loaded machine
    void cleanup() { VolumeLooks::setBound(2000ms); }

    void hungLooksAreLeftOutAndNeverPileUp_data()
    {
        QTest::addColumn<int>("volumes");
        QTest::addColumn<QList<int>>("hung");
        QTest::addRow("one of three") << 3 << QList<int>{1};
        QTest::addRow("the first and the last") << 10 << QList<int>{0, 9};
        QTest::addRow("more than there are threads") << 12 << QList<int>{2, 3, 4, 5, 6};
        QTest::addRow("every one") << 3 << QList<int>{0, 1, 2};
    }
    void hungLooksAreLeftOutAndNeverPileUp()
    {
        QFETCH(int, volumes);
        QFETCH(QList<int>, hung);
        // Shared with the looks, which may end after the test.
        struct Shared {
            QSemaphore gate;
            std::atomic_int calls[16] = {};
        };
        const auto shared = std::make_shared<Shared>();
        const auto release = qScopeGuard([&] { shared->gate.release(100); });
        QList<QByteArray> keys;
        for (int i = 0; i < volumes; ++i)
            keys << "volume " + QByteArray::number(i) + " " + QByteArray::number(quintptr(shared.get()));
        const auto look = [shared, hung](qsizetype i) {
            ++shared->calls[i];
            if (hung.contains(int(i)))
                shared->gate.acquire();
            return QStringList{QStringLiteral("/v%1/.Trash-0").arg(i)};
        };
        const auto check = [&](const VolumeLooks::Answers& answers) {
            QCOMPARE(answers.silent, hung.size());
            QCOMPARE(int(answers.found.size()), volumes);
            for (int i = 0; i < volumes; ++i) {
                if (hung.contains(i))
                    QCOMPARE(answers.found[size_t(i)], std::nullopt);
                else
                    QCOMPARE(answers.found[size_t(i)], std::optional(QStringList{QStringLiteral("/v%1/.Trash-0").arg(i)}));
            }
        };

        check(VolumeLooks::run(keys, look));
        QCOMPARE(VolumeLooks::hanging(), hung.size());
        check(VolumeLooks::run(keys, look)); // the hung volumes are not looked at again
        QCOMPARE(VolumeLooks::hanging(), hung.size());
        for (int i = 0; i < volumes; ++i)
            QCOMPARE(shared->calls[i].load(), hung.contains(i) ? 1 : 2);

        shared->gate.release(100); // they answer at last
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
        hung.clear();
        check(VolumeLooks::run(keys, look));
    }

    // A look of many steps answers as long as its steps do: the bound counts
    // from its pulse's last move, so a look that goes on past the bound,
    // moving, answers; one that stops moving is left out, is told so, and
    // holds its volume as hanging until it ends.
    void theBoundCountsFromTheLastAnswer_data()
    {
        QTest::addColumn<int>("steps");      // steps the look answers, each within the bound
        QTest::addColumn<bool>("stopsAnswering"); // after them, it waits for the test
        QTest::addRow("steady past the bound") << 8 << false;
        QTest::addRow("answers, then stops") << 3 << true;
    }
    void theBoundCountsFromTheLastAnswer()
    {
        QFETCH(int, steps);
        QFETCH(bool, stopsAnswering);
        VolumeLooks::setBound(1000ms);
        struct Shared {
            QSemaphore gate;
            std::atomic_bool toldLeftOut{false};
            std::atomic_int stepsDone{0};
        };
        const auto shared = std::make_shared<Shared>();
        const auto release = qScopeGuard([&] { shared->gate.release(100); });
        const QList<QByteArray> keys{"stepping " + QByteArray::number(quintptr(shared.get()))};
        const auto look = [shared, steps, stopsAnswering](qsizetype, VolumeLooks::Pulse& pulse) {
            // Each step takes a quarter of the bound: together far more than it.
            for (int i = 0; i < steps; ++i) {
                std::this_thread::sleep_for(250ms);
                pulse.beat();
                ++shared->stepsDone;
            }
            if (stopsAnswering) {
                shared->gate.acquire();
                shared->toldLeftOut = pulse.leftOut();
            }
        };
        const std::vector<bool> answered = VolumeLooks::each(keys, look);
        QCOMPARE(answered, std::vector<bool>{!stopsAnswering});
        QCOMPARE(shared->stepsDone.load(), steps);
        QCOMPARE(VolumeLooks::hanging(), stopsAnswering ? 1 : 0);
        shared->gate.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
        QCOMPARE(shared->toldLeftOut.load(), stopsAnswering);
    }

    // A caller that is stopped does not wait for the looks: those under way
    // are left out (and hang until they end), the others never start.
    void aStoppedCallReturnsAtOnce()
    {
        VolumeLooks::setBound(std::chrono::milliseconds(600'000)); // never reached
        struct Shared {
            QSemaphore gate;
            std::atomic_int started{0};
        };
        const auto shared = std::make_shared<Shared>();
        const auto release = qScopeGuard([&] { shared->gate.release(100); });
        QList<QByteArray> keys;
        for (int i = 0; i < 8; ++i)
            keys << "stopped " + QByteArray::number(i) + " " + QByteArray::number(quintptr(shared.get()));
        std::atomic_bool stop{false};
        const auto look = [shared](qsizetype, VolumeLooks::Pulse&) {
            ++shared->started;
            shared->gate.acquire();
        };
        std::vector<bool> answered;
        std::thread caller([&] { answered = VolumeLooks::each(keys, look, [&stop] { return stop.load(); }); });
        QTRY_VERIFY(shared->started.load() >= 1);
        stop = true;
        caller.join();
        QCOMPARE(answered, std::vector<bool>(8, false));
        const int started = shared->started.load();
        QVERIFY(started < 8);
        QCOMPARE(VolumeLooks::hanging(), started);
        shared->gate.release(100);
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
    }
};

MORVANE_TEST_MAIN(VolumeLooksTest)
#include "tst_volumelooks.moc"
