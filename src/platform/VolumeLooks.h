#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Looks at mounted volumes that may not answer (a network share whose server
// is gone waits in the kernel for as long as it stays mounted): each look
// runs on a thread of its own, a few at a time, and one whose volume has not
// answered within the bound is left to end on its own while the others go
// on. A volume whose look from an earlier call still hangs is not looked at
// again until that look ends, so stuck threads never pile up. Any thread;
// the calling thread only waits, at most about the bound past the last
// answer of each volume that stops answering.
namespace VolumeLooks {

// What a look shows while it runs, shared with the call that waits for it.
// A look that takes many steps on its volume (measuring a trash, emptying
// it) moves `progress` as its steps end: the bound then counts from the last
// move, so a volume that answers slowly but steadily is not left out. Once
// the volume counts as not answering, leftOut() is true: a look still able to
// go on stops at its next step, as what it finds is no longer waited for.
// Any thread.
class Pulse {
public:
    // One step answered.
    void beat() { progress.fetch_add(1, std::memory_order_relaxed); }
    bool leftOut() const { return m_leftOut.load(std::memory_order_relaxed); }
    void leaveOut() { m_leftOut.store(true, std::memory_order_relaxed); }

    // Any move of it counts as an answer (a walk's running byte count may be it).
    std::atomic<qint64> progress{0};

private:
    std::atomic_bool m_leftOut{false};
};

// Runs `look(i, pulse)` for every volume i, each named by `keys[i]` (what
// tells a volume from another across calls: its mount id and mount point).
// `look` is called on other threads, possibly after this call has returned:
// it must own what it uses, and its pulse lives as long as it runs. Returns,
// per volume in the order given, whether it answered: its look ended before
// the bound passed without a move of its pulse. A volume whose earlier look
// still hangs is not looked at and did not answer. Once `stop` (looked at
// every quarter of a second at most) answers true, the call returns at once: looks under
// way are left out as if they hung, the others are not started.
std::vector<bool> each(const QList<QByteArray>& keys, const std::function<void(qsizetype, Pulse&)>& look,
                       const std::function<bool()>& stop = {});

// What one call of run() found: per volume, in the order given, what its look
// returned, or nullopt when the volume did not answer.
struct Answers {
    std::vector<std::optional<QStringList>> found;
    int silent = 0; // volumes that did not answer
};

// each() for looks of one step that return a list.
Answers run(const QList<QByteArray>& keys, const std::function<QStringList(qsizetype)>& look);

// How long a volume may take to answer before it counts as not answering
// (2 seconds; tests shorten it).
std::chrono::milliseconds bound();
void setBound(std::chrono::milliseconds bound);

// Looks of earlier calls that still hang.
int hanging();

} // namespace VolumeLooks
