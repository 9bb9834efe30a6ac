#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <coroutine>
#include <memory>
#include <utility>

// A cancellation flag shared by a job's owner (main thread) and the worker
// that runs it. Copies share one flag. Thread-safe.
class CancelToken {
public:
    CancelToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }
    friend bool operator==(const CancelToken& a, const CancelToken& b) { return a.m_flag == b.m_flag; }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

// Runs `fn` on the thread of `context` (the main thread for every observable
// object) from any thread, queued behind what runs there now. Dropped when
// `context` is destroyed first.
template <typename Fn>
void postTo(QObject* context, Fn&& fn)
{
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

// A number that identifies one run of a job. Every start and every stop
// advances it; a late result or progress value carries the number of its run
// and is dropped unless that is still the current one.
class RunGeneration {
public:
    quint64 current() const { return m_value; }
    quint64 advance() { return ++m_value; }
    bool isCurrent(quint64 run) const { return run == m_value; }

private:
    quint64 m_value = 0;
};

// An awaitable that suspends the coroutine and resumes it on the thread of
// `context`, queued behind every event already posted there:
//     QueuedResume behind(context);
//     co_await behind;
// A coroutine that awaited a worker's future uses it before it applies the
// result, so that the progress values the worker posted before it returned are
// applied first, even when the future had finished by the time it was awaited.
// The coroutine is never resumed when `context` is destroyed first; pass a
// context that outlives the caller (the application object).
class QueuedResume {
public:
    explicit QueuedResume(QObject* context) : m_context(context) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        postTo(m_context, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    QObject* m_context;
};
