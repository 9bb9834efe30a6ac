#include "platform/VolumeLooks.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace VolumeLooks {
namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kThreads = 4;

std::atomic<qint64> g_boundMs{2000};

// The volumes whose looks hang, with how many; never destroyed, as a hung
// look may end while the process exits.
std::mutex& hangingMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
QHash<QByteArray, int>& hangingLooks()
{
    static auto* looks = new QHash<QByteArray, int>;
    return *looks;
}

enum class Stage { pending, running, done, abandoned };

// One call's looks, shared with its threads: a thread whose look outran the
// bound holds it after the call has returned.
struct Run {
    QList<QByteArray> keys;
    std::function<QStringList(qsizetype)> look;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Stage> stages;
    std::vector<Clock::time_point> started;
    std::vector<std::optional<QStringList>> found;
    qsizetype next = 0; // no pending look before it
    qsizetype live = 0; // threads taking looks, those held by a hung one not counted
};

// Takes the pending looks in order until none is left, or until its own look
// outran the bound (another thread took its place then).
void work(const std::shared_ptr<Run>& run)
{
    std::unique_lock lock(run->mutex);
    for (;;) {
        while (run->next < qsizetype(run->stages.size()) && run->stages[size_t(run->next)] != Stage::pending)
            ++run->next;
        if (run->next >= qsizetype(run->stages.size())) {
            --run->live;
            run->changed.notify_all();
            return;
        }
        const qsizetype i = run->next++;
        run->stages[size_t(i)] = Stage::running;
        run->started[size_t(i)] = Clock::now();
        run->changed.notify_all(); // its bound starts now
        lock.unlock();
        QStringList answer = run->look(i);
        lock.lock();
        if (run->stages[size_t(i)] == Stage::abandoned) {
            // Answered at last: the volume may be looked at again.
            std::lock_guard hung(hangingMutex());
            if (--hangingLooks()[run->keys[i]] <= 0)
                hangingLooks().remove(run->keys[i]);
            return;
        }
        run->found[size_t(i)] = std::move(answer);
        run->stages[size_t(i)] = Stage::done;
        run->changed.notify_all();
    }
}

// A thread for the pending looks; false when none can be made. Under the
// run's lock.
bool startThread(const std::shared_ptr<Run>& run)
{
    try {
        std::thread([run] { work(run); }).detach();
    } catch (...) {
        return false;
    }
    ++run->live;
    return true;
}

} // namespace

std::chrono::milliseconds bound() { return std::chrono::milliseconds(g_boundMs.load()); }

void setBound(std::chrono::milliseconds value) { g_boundMs.store(value.count()); }

int hanging()
{
    std::lock_guard lock(hangingMutex());
    int n = 0;
    for (const int count : std::as_const(hangingLooks()))
        n += count;
    return n;
}

Answers run(const QList<QByteArray>& keys, const std::function<QStringList(qsizetype)>& look)
{
    const auto run = std::make_shared<Run>();
    run->keys = keys;
    run->look = look;
    const size_t n = size_t(keys.size());
    run->stages.assign(n, Stage::pending);
    run->started.resize(n);
    run->found.resize(n);
    {
        std::lock_guard hung(hangingMutex());
        for (size_t i = 0; i < n; ++i) {
            if (hangingLooks().contains(keys[qsizetype(i)]))
                run->stages[i] = Stage::abandoned;
        }
    }
    const std::chrono::milliseconds limit = bound();
    std::unique_lock lock(run->mutex);
    for (;;) {
        bool open = false; // a look pending or running
        std::optional<Clock::time_point> deadline;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < n; ++i) {
            open = open || run->stages[i] == Stage::pending;
            if (run->stages[i] != Stage::running)
                continue;
            const Clock::time_point due = run->started[i] + limit;
            if (due > now) {
                open = true;
                deadline = deadline ? std::min(*deadline, due) : due;
                continue;
            }
            // Outran the bound: left to end on its own, its thread lost to
            // this call.
            run->stages[i] = Stage::abandoned;
            --run->live;
            std::lock_guard hung(hangingMutex());
            ++hangingLooks()[run->keys[qsizetype(i)]];
        }
        if (!open)
            break;
        while (run->next < qsizetype(n) && run->stages[size_t(run->next)] != Stage::pending)
            ++run->next;
        const qsizetype waiting = qsizetype(n) - run->next; // at most
        while (run->live < std::min(waiting, kThreads) && startThread(run)) {
        }
        if (run->live == 0) {
            // No thread to be had: what is left counts as not answering.
            for (Stage& stage : run->stages)
                stage = stage == Stage::pending ? Stage::abandoned : stage;
            continue;
        }
        if (deadline)
            run->changed.wait_until(lock, *deadline);
        else
            run->changed.wait(lock);
    }
    Answers answers;
    answers.found = run->found;
    for (const Stage stage : run->stages)
        answers.silent += stage == Stage::abandoned ? 1 : 0;
    return answers;
}

} // namespace VolumeLooks
