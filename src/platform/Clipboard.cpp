/*
 * Answers clipboard questions from any thread by running a small check where QClipboard lives.
 * holdsNow() and clearNow() touch the clipboard directly. onMainThread() either calls them in
 * place or queues them to the application object, then polls a semaphore every 20 ms and asks
 * gaveUp between tries.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace Clipboard {

namespace {

bool holdsNow()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && ((data->hasText() && !data->text().isEmpty()) || data->hasImage());
}

bool clearNow()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->clear();
    // Checking again after clearing catches an owner that filled the clipboard straight back.
    return !holdsNow();
}

// Runs `fn` on the main thread and answers its result; false when the caller
// gave up first (the call may still run there later, harmlessly).
bool onMainThread(bool (*fn)(), const GaveUp& gaveUp)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    struct Call {
        QSemaphore done;
        std::atomic_bool result{false};
    };
    // The call state is shared with the queued lambda, so a call that runs after the caller gave
    // up still writes into live memory.
    const auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        app,
        [call, fn] {
            call->result = fn();
            call->done.release();
        },
        Qt::QueuedConnection);
    while (!call->done.tryAcquire(1, 20)) {
        if (gaveUp && gaveUp())
            return false;
    }
    return call->result;
}

} // namespace

bool holdsTextOrImage(const GaveUp& gaveUp) { return onMainThread(&holdsNow, gaveUp); }

bool clear(const GaveUp& gaveUp) { return onMainThread(&clearNow, gaveUp); }

} // namespace Clipboard
