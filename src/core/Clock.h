#pragma once

#include <QObject>

#include <chrono>

// The time a wait is measured against. Clock::system() follows the steady
// system clock; a test puts a clock of its own in its place and moves it on by
// hand, so a wait ends exactly when the test says, not when a machine under
// load gets round to it. A timer still does the waking: the owner of a wait
// arms it for the time left by now(), and looks again when the clock jumps.
//
// Main thread only.
class Clock : public QObject {
    Q_OBJECT
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    using QObject::QObject;

    // The steady system clock; it never jumps.
    static Clock& system();

    virtual TimePoint now() const { return std::chrono::steady_clock::now(); }

signals:
    // The time moved on by more than its own passing (a test's clock was set
    // forward): waits measured against this clock are due to be looked at.
    void jumped();
};
