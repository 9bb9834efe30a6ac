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

// One call's looks, shared with its threads: a thread whose look outran the
// bound holds it after the call has returned. Under `mutex`.
struct Run {
    // A look under way: when its pulse last moved, and to what.
    struct Watch {
        Clock::time_point moved;
        qint64 seen = 0;
    };

    QList<QByteArray> keys;
    std::function<void(qsizetype, Pulse&)> look;
    std::vector<std::unique_ptr<Pulse>> pulses;
    std::mutex mutex;
    std::condition_variable finished; // the last look ended, or a thread left
    std::vector<bool> skipped;         // an earlier look at the volume still hangs
    std::vector<bool> answered;
    qsizetype next = 0;                // the next look to start
    QHash<qsizetype, Watch> running;   // looks under way
    qsizetype live = 0;                // threads taking looks, those held by a hung one not counted

    bool waiting() { return nextLook() < qsizetype(skipped.size()); }
    qsizetype nextLook()
    {
        while (next < qsizetype(skipped.size()) && skipped[size_t(next)])
            ++next;
        return next;
    }
};

// Takes the looks in order until none is left, or until its own look outran
// the bound (another thread takes its place then).
void work(const std::shared_ptr<Run>& run)
{
    std::unique_lock lock(run->mutex);
    while (run->waiting()) {
        const qsizetype i = run->next++;
        Pulse& pulse = *run->pulses[size_t(i)];
        run->running.insert(i, {Clock::now(), pulse.progress.load(std::memory_order_relaxed)});
        lock.unlock();
        run->look(i, pulse);
        lock.lock();
        if (!run->running.remove(i)) {
            // Left behind as hanging; answered at last: the volume may be
            // looked at again.
            std::lock_guard hung(hangingMutex());
            if (--hangingLooks()[run->keys[i]] <= 0)
                hangingLooks().remove(run->keys[i]);
            return;
        }
        run->answered[size_t(i)] = true;
    }
    --run->live;
    run->finished.notify_all();
}

// A thread for the looks; false when none can be made. Under the run's lock.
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

std::vector<bool> each(const QList<QByteArray>& keys, const std::function<void(qsizetype, Pulse&)>& look,
                       const std::function<bool()>& stop)
{
    const auto run = std::make_shared<Run>();
    run->keys = keys;
    run->look = look;
    const size_t n = size_t(keys.size());
    run->skipped.assign(n, false);
    run->answered.assign(n, false);
    for (size_t i = 0; i < n; ++i)
        run->pulses.push_back(std::make_unique<Pulse>());
    {
        std::lock_guard hung(hangingMutex());
        for (size_t i = 0; i < n; ++i)
            run->skipped[i] = hangingLooks().contains(keys[qsizetype(i)]);
    }
    // Looked at often enough to find a hung look within a quarter of the
    // bound past it, and a stop soon; woken early when the looks are over.
    const std::chrono::milliseconds limit = bound();
    const auto tick = std::clamp(limit / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
    std::unique_lock lock(run->mutex);
    for (;;) {
        const bool stopped = stop && stop();
        if (stopped) {
            // Nothing more starts; what runs is left to end on its own.
            for (; run->waiting(); ++run->next)
                run->pulses[size_t(run->next)]->leaveOut();
        }
        const Clock::time_point now = Clock::now();
        for (auto it = run->running.begin(); it != run->running.end();) {
            Pulse& pulse = *run->pulses[size_t(it.key())];
            if (const qint64 moved = pulse.progress.load(std::memory_order_relaxed); moved != it->seen) {
                it->seen = moved;
                it->moved = now;
            }
            if (!stopped && now - it->moved < limit) {
                ++it;
                continue;
            }
            // Outran the bound: left to end on its own, its thread lost to
            // this call.
            {
                std::lock_guard hung(hangingMutex());
                ++hangingLooks()[keys[it.key()]];
            }
            pulse.leaveOut();
            --run->live;
            it = run->running.erase(it);
        }
        if (!run->waiting() && run->running.isEmpty())
            break;
        const qsizetype wanted = std::min(kThreads, qsizetype(n) - run->next);
        while (run->live < wanted && startThread(run)) {
        }
        if (run->live == 0) {
            // No thread to be had: what is left does not answer.
            for (; run->waiting(); ++run->next)
                run->pulses[size_t(run->next)]->leaveOut();
            continue;
        }
        run->finished.wait_for(lock, tick);
    }
    return run->answered;
}

Answers run(const QList<QByteArray>& keys, const std::function<QStringList(qsizetype)>& look)
{
    // Each look writes its own element only; those of looks that answered
    // are read once they ended.
    const auto results = std::make_shared<std::vector<QStringList>>(size_t(keys.size()));
    const std::vector<bool> answered =
        each(keys, [look, results](qsizetype i, Pulse&) { (*results)[size_t(i)] = look(i); });
    Answers answers;
    answers.found.resize(answered.size());
    for (size_t i = 0; i < answered.size(); ++i) {
        if (answered[i])
            answers.found[i] = std::move((*results)[i]);
        else
            ++answers.silent;
    }
    return answers;
}

} // namespace VolumeLooks
