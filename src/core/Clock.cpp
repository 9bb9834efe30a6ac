#include "core/Clock.h"

Clock& Clock::system()
{
    static Clock* clock = new Clock(nullptr); // lives until the process ends
    return *clock;
}
