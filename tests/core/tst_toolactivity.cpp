/*
 * Checks ToolActivity, which keeps one state per tool key (idle, running, progress or finished)
 * and publishes all of them through the statesChanged signal and the states property. A finished
 * state goes back to idle once a clear delay has passed. Most tests give the activity a
 * ManualClock through setClock, so they move time by hand with advance instead of waiting. One
 * test lets a real timer run. The data-driven cases check how progress is clamped and what a
 * pending return to idle does when a later state has been written for the same key.
 */
#include "TestMain.h"

#include "ManualClock.h"

#include "core/ToolActivity.h"

using namespace std::chrono_literals;
using State = ToolActivity::State;

// Registers State as a metatype so that it can be a column type in QTest::addColumn and be read
// back with QFETCH, as supersededOrLeftAlone does.
Q_DECLARE_METATYPE(ToolActivity::State)

char* toString(const ToolActivity::State& state)
{
    // Lets QCOMPARE print a State when a check fails: the kind's name, then the fraction and the
    // summary in parentheses. QTest::toString hands back a new char array, which the test library
    // frees.
    return QTest::toString(QStringLiteral("%1(%2, \"%3\")")
                               .arg(ToolActivity::kindName(state.kind))
                               .arg(state.fraction)
                               .arg(state.summary));
}

// The per-tool activity and its return to idle after a finished run.
class ToolActivityTest : public QObject {
    Q_OBJECT
private slots:
    // A key that was never written reads as idle. A single markRunning stores the key, emits
    // statesChanged exactly once and leaves one entry in states().
    void absentKeyIsIdleAndStatesPublish()
    {
        ToolActivity activity(nullptr);
        QCOMPARE(activity.state("storage"), State::idle());
        QSignalSpy changed(&activity, &ToolActivity::statesChanged);
        activity.markRunning("storage");
        QCOMPARE(activity.state("storage"), State::running());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(activity.states().size(), 1);
    }

    // Each row maps a written fraction to the one that is stored. Values are clamped to 0..1, so
    // -0.5 is stored as 0 and 1.2 as 1. NaN, which fails every comparison, is stored as 0 instead
    // of passing through.
    void progressIsClamped_data()
    {
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("stored");
        QTest::addRow("inside") << 0.25 << 0.25;
        QTest::addRow("below zero") << -0.5 << 0.0;
        QTest::addRow("zero") << 0.0 << 0.0;
        QTest::addRow("above one") << 1.2 << 1.0;
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void progressIsClamped()
    {
        QFETCH(double, written);
        QFETCH(double, stored);
        ToolActivity activity(nullptr);
        // writeProgress stores the clamped fraction as a progress state, and State's equality
        // compares it with State::progress(stored).
        activity.writeProgress("systemData", written);
        QCOMPARE(activity.state("systemData"), State::progress(stored));
    }

    // Equality compares the kind and the value the kind carries: the fraction for progress and the
    // summary for finished. States of two different kinds are never equal.
    void stateEquality()
    {
        QVERIFY(State::progress(0.5) == State::progress(0.5));
        QVERIFY(!(State::progress(0.5) == State::progress(0.6)));
        QVERIFY(State::finished("1 GB") == State::finished("1 GB"));
        QVERIFY(!(State::finished("1 GB") == State::finished("2 GB")));
        QVERIFY(!(State::idle() == State::running()));
    }

    // The delay is 400 ms. The finished state is still there at 399 ms and has become idle at
    // exactly 400 ms, so an elapsed time equal to the delay already clears it.
    void finishedReturnsToIdle()
    {
        ManualClock clock;
        ToolActivity activity(nullptr);
        activity.setClock(&clock);
        activity.setClearDelay(400ms);
        activity.finish("smartScan", "12 GB");
        QCOMPARE(activity.state("smartScan"), State::finished("12 GB"));
        clock.advance(399ms);
        QCOMPARE(activity.state("smartScan"), State::finished("12 GB"));
        clock.advance(1ms);
        QCOMPARE(activity.state("smartScan"), State::idle());
        // The interface sees the same through the published map.
        QCOMPARE(activity.property("states").toMap().value("smartScan").toMap().value("kind").toString(), "idle");
    }

    // The wait is kept by a real timer, measured against the system clock.
    void finishedReturnsToIdleByItself()
    {
        // No clock is set here, so the clearing must come from a timer. QTRY_COMPARE processes
        // events while it retries, which gives that timer the chance to fire.
        ToolActivity activity(nullptr);
        activity.setClearDelay(50ms);
        activity.finish("smartScan", "12 GB");
        QCOMPARE(activity.state("smartScan"), State::finished("12 GB"));
        QTRY_COMPARE(activity.state("smartScan"), State::idle());
    }

    // A second finish restarts the wait: idle comes a full delay after it.
    void secondFinishRestartsTheWait()
    {
        // Worked through: the first finish is at 0 and the second at 250. At 500 the first
        // deadline (400) has passed, yet the state still shows "4 groups". At 649 it is still
        // finished, and at 650 (250 + 400) it is idle.
        ManualClock clock;
        ToolActivity activity(nullptr);
        activity.setClock(&clock);
        activity.setClearDelay(400ms);
        activity.finish("duplicates", "3 groups");
        clock.advance(250ms);
        activity.finish("duplicates", "4 groups");
        clock.advance(250ms); // past the first call's 400 ms, short of the second's
        QCOMPARE(activity.state("duplicates"), State::finished("4 groups"));
        clock.advance(149ms);
        QCOMPARE(activity.state("duplicates"), State::finished("4 groups"));
        clock.advance(1ms);
        QCOMPARE(activity.state("duplicates"), State::idle());
    }

    // What a pending return to idle finds when it comes.
    void supersededOrLeftAlone_data()
    {
        // "then" names what is written after finish. markRunning and markIdle cancel the pending
        // clear, and a progress state written directly is not touched by it. A finished state
        // written directly is still cleared when the pending clear comes.
        QTest::addColumn<QString>("then");
        QTest::addColumn<State>("after");
        QTest::addRow("markRunning cancels it") << "running" << State::running();
        QTest::addRow("markIdle cancels it") << "idle" << State::idle();
        QTest::addRow("direct progress is left alone") << "progress" << State::progress(0.3);
        QTest::addRow("direct finished is still cleared") << "finished" << State::idle();
    }
    void supersededOrLeftAlone()
    {
        QFETCH(QString, then);
        QFETCH(State, after);
        ManualClock clock;
        ToolActivity activity(nullptr);
        activity.setClock(&clock);
        activity.setClearDelay(60ms);
        activity.finish("privacy", "1.2 GB");
        if (then == "running")
            activity.markRunning("privacy");
        else if (then == "idle")
            activity.markIdle("privacy");
        else if (then == "progress")
            activity.writeState("privacy", State::progress(0.3));
        else
            activity.writeState("privacy", State::finished("something else"));
        // 200 ms is well past the 60 ms delay, so the pending clear has certainly come by the time
        // the state is read.
        clock.advance(200ms); // well past the delay
        QCOMPARE(activity.state("privacy"), after);
    }

    // Each key has its own deadline. storage finishes at 0 and is idle at 60. largeFiles finishes
    // at 30 and is then marked running, which its deadline does not undo. privacy finishes at 30,
    // still shows finished at 60 and is idle at 90.
    void keysAreIndependent()
    {
        ManualClock clock;
        ToolActivity activity(nullptr);
        activity.setClock(&clock);
        activity.setClearDelay(60ms);
        activity.finish("storage", "a");
        clock.advance(30ms);
        activity.finish("largeFiles", "b");
        activity.finish("privacy", "c");
        activity.markRunning("largeFiles");
        clock.advance(30ms);
        QCOMPARE(activity.state("storage"), State::idle());
        QCOMPARE(activity.state("largeFiles"), State::running());
        QCOMPARE(activity.state("privacy"), State::finished("c"));
        clock.advance(30ms);
        QCOMPARE(activity.state("privacy"), State::idle());
    }
};

MORVANE_TEST_MAIN(ToolActivityTest)
#include "tst_toolactivity.moc"
