#pragma once

#include <chrono>

// How the process ends once its event loop has returned. Every setting and
// the history are written when they change, each as a new file renamed over
// the old one, so nothing is left to write then, and an end at any moment
// leaves them whole. What remains is letting the process's objects go, which
// waits for their workers; a worker that waits in the kernel on a volume that
// never answers (a share whose server is gone) would hold that for as long as
// the volume stays mounted. So the windows go at once, and the ordinary end
// runs under a bound: when it has not come within the bound, the process
// ends there (_exit) with the event loop's status.
namespace Quitting {

// 4 seconds: a worker that was told to stop ends within one entry or one
// read; one that has not by then waits in the kernel.
inline constexpr std::chrono::milliseconds kBound{4000};

// Hides every window and starts the bound. Main thread, once, right after
// the event loop has returned; the caller then lets its objects go as usual.
void endWithin(int status, std::chrono::milliseconds bound = kBound);

} // namespace Quitting
