#pragma once

#include "core/Clock.h"

#include <chrono>

// A clock that stands still until the test moves it on; each move makes the
// waits measured against it look again at once.
class ManualClock : public Clock {
public:
    ManualClock() : m_now(std::chrono::steady_clock::now()) {}

    TimePoint now() const override { return m_now; }
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        emit jumped();
    }

private:
    TimePoint m_now;
};
