#include "TestMain.h"

#include "platform/VolumeLooks.h"

#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>
#include <memory>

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
};

MORVANE_TEST_MAIN(VolumeLooksTest)
#include "tst_volumelooks.moc"
