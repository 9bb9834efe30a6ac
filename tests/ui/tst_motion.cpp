/*
 * Tests the motion layer: an appearance delay that shows a control only after it stays active for
 * a set wait, a shared animation clock that ticks only while objects subscribe and holds one time
 * per frame, the reading of the Reduce Motion preference from an environment variable and from
 * desktop settings, and clocked QML indicators that subscribe only while shown, sized and allowed
 * to move. The shared clock lives for the whole run, so init and cleanup reset its preference and
 * time source around each test.
 */
#include "TestMain.h"

#include "QmlHarness.h"

#include "platform/Motion.h"
#include "ui/components/AnimationClock.h"
#include "ui/components/AppearanceDelay.h"
#include "ui/components/ClockedItem.h"

#include <QElapsedTimer>

// The appearance delay, the shared clock and the Reduce Motion preference.
class MotionTest : public QObject {
    Q_OBJECT
private slots:
    // Reduce Motion is set on the process-wide clock, so one test turning it on would otherwise
    // carry over into the next; each test starts with motion allowed.
    void init() { AnimationClock::shared().setReduceMotion(false); }
    // Clears any time source left on the shared clock so later tests do not read a replaced time.
    void cleanup() { AnimationClock::shared().setTimeSource({}); }

    void delayShowsAfterTheWait()
    {
        AppearanceDelay gate;
        // The default wait is 400 ms; the test shortens it to 60 ms to run fast.
        QCOMPARE(gate.delay(), 400);
        gate.setDelay(60);
        QSignalSpy shown(&gate, &AppearanceDelay::shownChanged);
        QElapsedTimer clock;
        clock.start();
        gate.setActive(true);
        // Activation alone does not show; showing comes from the timer and is seen through
        // shownChanged.
        QVERIFY(!gate.isShown());
        QVERIFY(shown.wait(2000));
        QVERIFY(gate.isShown());
        // The bound sits 5 ms under the 60 ms delay to allow for timer granularity.
        QVERIFY(clock.elapsed() >= 55);
        gate.setActive(false);
        // Deactivating hides at once, with no wait.
        QVERIFY(!gate.isShown());
    }

    void delayLeftEarlyNeverShowsAndRestartsInFull()
    {
        AppearanceDelay gate;
        gate.setDelay(80);
        QSignalSpy shown(&gate, &AppearanceDelay::shownChanged);
        gate.setActive(true);
        QTest::qWait(40);
        // Leaves after 40 of the 80 ms, before the show could fire.
        gate.setActive(false);
        // The cancelled wait fires nothing, even after its time is up.
        QVERIFY(!shown.wait(120));
        QCOMPARE(shown.count(), 0);
        // Back on screen: a full wait again, not the rest of the old one.
        QElapsedTimer clock;
        clock.start();
        gate.setActive(true);
        QVERIFY(shown.wait(2000));
        // If the 40 ms already spent had carried over, the show could arrive after about 40 ms and
        // fail this 75 ms bound.
        QVERIFY(clock.elapsed() >= 75);
        QVERIFY(gate.isShown());
    }

    void clockTicksOnlyWithSubscribersAtMost30PerSecond()
    {
        AnimationClock clock(nullptr);
        QVERIFY(!clock.isTicking());
        // 1000 divided by the interval is the tick rate; with a cap of 30, an interval of 34 ms
        // gives about 29.4 and passes, while 33 ms gives about 30.3 and fails.
        QVERIFY(1000.0 / AnimationClock::tickInterval <= AnimationClock::maxFramesPerSecond);
        QObject a, b;
        QSignalSpy ticking(&clock, &AnimationClock::tickingChanged);
        clock.subscribe(&a);
        // A second subscribe of the same object is not counted, so the count below is 2, not 3.
        clock.subscribe(&a);
        clock.subscribe(&b);
        QCOMPARE(clock.subscriberCount(), 2);
        QVERIFY(clock.isTicking());
        QSignalSpy ticks(&clock, &AnimationClock::tick);
        QVERIFY(ticks.wait(1000));
        clock.unsubscribe(&a);
        QVERIFY(clock.isTicking());
        clock.unsubscribe(&b);
        QVERIFY(!clock.isTicking());
        // Exactly two changes: on at the first subscribe and off at the last unsubscribe; the
        // repeated subscribe and the first unsubscribe emit nothing.
        QCOMPARE(ticking.count(), 2);
        // A destroyed subscriber stops needing ticks.
        {
            QObject c;
            clock.subscribe(&c);
            QVERIFY(clock.isTicking());
        }
        // Leaving the scope destroys c, and the clock drops it with no unsubscribe call.
        QVERIFY(!clock.isTicking());
        QCOMPARE(clock.subscriberCount(), 0);
    }

    void clockTimeIsTheTickTimeWhileTicking()
    {
        AnimationClock clock(nullptr);
        double now = 1000.0;
        // The lambda reads now by reference, so assigning to now steers the clock.
        clock.setTimeSource([&now] { return now; });
        QCOMPARE(clock.time(), 1000.0);
        now = 1001.0;
        // While not ticking, time() reads the source on every call.
        QCOMPARE(clock.time(), 1001.0);
        QObject a;
        clock.subscribe(&a);
        now = 1002.0;
        // Drawings of one frame all read the time of the frame's tick.
        QCOMPARE(clock.time(), 1001.0);
        QSignalSpy ticks(&clock, &AnimationClock::tick);
        QVERIFY(ticks.wait(1000));
        // The tick took a fresh reading, so the frame time is now 1002.
        QCOMPARE(clock.time(), 1002.0);
        clock.unsubscribe(&a);
    }

    void wallTimeCountsFrom2001()
    {
        // Seconds since the epoch minus the reference point's seconds since the epoch gives
        // seconds since the reference point.
        const double expected = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() / 1000.0
                                - QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() / 1000.0;
        // One second of slack covers the gap between the two readings of the current time.
        QVERIFY(qAbs(AnimationClock::wallTime() - expected) < 1.0);
    }

    void reduceMotionOverride_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");  // -1: no answer
        QTest::addRow("1") << QByteArray("1") << 1;
        QTest::addRow("true") << QByteArray("true") << 1;
        // Case and surrounding spaces are ignored, so " On " reads as on.
        QTest::addRow("On, padded") << QByteArray(" On ") << 1;
        QTest::addRow("0") << QByteArray("0") << 0;
        QTest::addRow("off") << QByteArray("off") << 0;
        // Empty and unknown text give no value at all, rather than false.
        QTest::addRow("empty") << QByteArray() << -1;
        QTest::addRow("nonsense") << QByteArray("maybe") << -1;
    }

    void reduceMotionOverride()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        const auto got = Motion::parseOverride(text);
        // An empty optional maps to -1, true to 1 and false to 0, so one int column covers all
        // three outcomes.
        QCOMPARE(got.has_value() ? int(*got) : -1, expected);
    }

    void reduceMotionFromTheEnvironment()
    {
        // isNull tells an unset variable from one set to an empty value, so the environment is
        // restored exactly as it was.
        const QByteArray saved = qgetenv("MORVANE_REDUCE_MOTION");
        qputenv("MORVANE_REDUCE_MOTION", "1");
        QVERIFY(Motion::readReduceMotion());
        qputenv("MORVANE_REDUCE_MOTION", "0");
        QVERIFY(!Motion::readReduceMotion());
        if (saved.isNull())
            qunsetenv("MORVANE_REDUCE_MOTION");
        else
            qputenv("MORVANE_REDUCE_MOTION", saved);
    }

    void desktopSettings_data()
    {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        const QString gnome = QStringLiteral("org.gnome.desktop.interface");
        const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
        // The GNOME key is inverted: animations off means Reduce Motion on.
        QTest::addRow("GNOME animations off") << gnome << "enable-animations" << QVariant(false) << 1;
        QTest::addRow("GNOME animations on") << gnome << "enable-animations" << QVariant(true) << 0;
        // A value of the wrong type gives no answer instead of being converted.
        QTest::addRow("GNOME value of the wrong type") << gnome << "enable-animations" << QVariant(QStringLiteral("no")) << -1;
        QTest::addRow("GNOME no answer") << gnome << "enable-animations" << QVariant() << -1;
        // A KDE duration factor of 0 (instant animations) counts as Reduce Motion on, and 1.0
        // counts as off.
        QTest::addRow("KDE instant animations") << kde << "AnimationDurationFactor" << QVariant(0.0) << 1;
        QTest::addRow("KDE normal speed") << kde << "AnimationDurationFactor" << QVariant(1.0) << 0;
        // Keys the parser does not know give no answer, whatever their value.
        QTest::addRow("unknown key") << gnome << "cursor-size" << QVariant(24) << -1;
    }

    void desktopSettings()
    {
        QFETCH(QString, nameSpace);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto got = Motion::fromDesktopSetting(nameSpace, key, value);
        QCOMPARE(got.has_value() ? int(*got) : -1, expected);
    }

    void indicatorsNeedTheClockOnlyWhileShownAndMoving()
    {
        AnimationClock& clock = AnimationClock::shared();
        QmlHarness qml;
        // A 44-sized sweep whose visibility follows showSweep, and a zero-sized inline indicator
        // beside it.
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    property bool showSweep: true
    SweepLoader { objectName: "sweep"; size: 44; visible: parent.showSweep }
    InlineLoader { objectName: "inline"; x: 50; size: 0 }
}
)",
                                          {}, QSize(100, 50));
        QVERIFY(root);
        auto* sweep = qobject_cast<ClockedItem*>(qml.find(QStringLiteral("sweep")));
        auto* inlineLoader = qobject_cast<ClockedItem*>(qml.find(QStringLiteral("inline")));
        QVERIFY(sweep && inlineLoader);
        QVERIFY(sweep->isSubscribed());
        QVERIFY(!inlineLoader->isSubscribed());  // size 0: nothing to draw
        // With the sweep subscribed the shared clock ticks.
        QVERIFY(clock.isTicking());

        root->setProperty("showSweep", false);
        QVERIFY(!sweep->isSubscribed());
        // Hiding the only subscribed indicator stops the shared clock.
        QVERIFY(!clock.isTicking());
        root->setProperty("showSweep", true);
        QVERIFY(sweep->isSubscribed());

        // Turning Reduce Motion on unsubscribes even a visible indicator; turning it off
        // subscribes it again.
        clock.setReduceMotion(true);
        QVERIFY(!sweep->isSubscribed());
        QVERIFY(!clock.isTicking());
        clock.setReduceMotion(false);
        QVERIFY(sweep->isSubscribed());

        // A hidden window counts as not shown, which also stops the clock.
        qml.window()->hide();
        QVERIFY(!sweep->isSubscribed());
        QVERIFY(!clock.isTicking());
    }
};

MORVANE_TEST_MAIN(MotionTest)
#include "tst_motion.moc"
