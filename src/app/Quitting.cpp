#include "app/Quitting.h"

#include <QGuiApplication>
#include <QWindow>

#include <thread>

#include <unistd.h>

namespace Quitting {

void endWithin(int status, std::chrono::milliseconds bound)
{
    // Nothing on screen waits for the objects behind it to go.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        window->hide();
    try {
        std::thread([status, bound] {
            std::this_thread::sleep_for(bound);
            // Still here: a worker waits in the kernel. Nothing is left to
            // write, and no destructor or exit handler is to run now.
            ::_exit(status);
        }).detach();
    } catch (...) {
        // No thread to be had: the ordinary end, however long it takes.
    }
}

} // namespace Quitting
