/*
 * Prints timing lines for start-up benchmarks. startFromEnvironment prints "first-frame" at the
 * window's next swap and, when asked, then shows every other section through Navigator, timing
 * each from setSection to the next swap. nextFrame is a one-shot frameSwapped hook: its first
 * callback runs on the thread that swaps and its second is queued to the main thread. showEach
 * chains itself through timers, carrying the sections still left.
 */
#include "app/StartupReport.h"

#include "ui/components/Sections.h"
#include "ui/shell/Navigator.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace StartupReport {
namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed so a script reading through a pipe sees each line at once.
    std::fflush(stdout);
}

// Runs `atSwap` where `window` swaps its next frame (on its render thread,
// with a threaded render loop), then `then` on the main thread.
void nextFrame(QQuickWindow* window, std::function<void()> atSwap, std::function<void()> then)
{
    // Shared so the lambda can hold the connection it is stored in and disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [connection, window, atSwap = std::move(atSwap), then = std::move(then)] {
            // disconnect succeeds only once, so a second swap already dispatched on the render
            // thread finds it false and stops.
            if (!QObject::disconnect(*connection))
                return; // a later swap, already on its way out
            atSwap();
            QMetaObject::invokeMethod(window, then, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void showEach(QPointer<QQuickWindow> window, QList<Sections::Section> left)
{
    if (!window)
        return;
    if (left.isEmpty()) {
        say("panes-shown");
        return;
    }
    const Sections::Section section = left.takeFirst();
    auto clock = std::make_shared<QElapsedTimer>();
    // Atomic because the render thread writes it and the main thread reads it.
    auto shownAfter = std::make_shared<std::atomic<qint64>>(0);
    nextFrame(
        window, [clock, shownAfter] { *shownAfter = clock->nsecsElapsed(); },
        [window, left, section, shownAfter] {
            // Nanoseconds divided by 1e6 give milliseconds with one decimal: 12345678 prints
            // "12.3".
            say(QStringLiteral("pane %1 %2").arg(Sections::key(section)).arg(*shownAfter / 1e6, 0, 'f', 1).toUtf8());
            QTimer::singleShot(300, window, [window, left] { showEach(window, left); });
        });
    // Connected before the clock starts and the section changes, so the swap showing the new pane
    // cannot be missed.
    clock->start();
    Navigator::shared().setSection(section);
}

} // namespace

void startFromEnvironment(QQuickWindow* window)
{
    if (!window || !qEnvironmentVariableIsSet("MORVANE_REPORT_FIRST_FRAME"))
        return;
    const bool paneShows = qEnvironmentVariableIsSet("MORVANE_REPORT_PANE_SHOWS");
    QPointer<QQuickWindow> guarded(window);
    nextFrame(window, [] { say("first-frame"); }, [guarded, paneShows] {
        if (!paneShows || !guarded)
            return;
        QList<Sections::Section> others = Sections::all();
        // The section already on screen is left out, since choosing it again would change nothing.
        others.removeAll(Navigator::shared().section());
        QTimer::singleShot(1500, guarded, [guarded, others] { showEach(guarded, others); });
    });
}

} // namespace StartupReport
