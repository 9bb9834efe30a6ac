#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Looks at mounted volumes that may not answer (a network share whose server
// is gone waits in the kernel for as long as it stays mounted): each look
// runs on a thread of its own, a few at a time, and one that has not ended
// within the bound is left to end on its own while the others go on. A
// volume whose look from an earlier call still hangs is not looked at again
// until that look ends, so stuck threads never pile up. Any thread; the
// calling thread only waits, at most about the bound for each volume that
// does not answer.
namespace VolumeLooks {

// What one call found: per volume, in the order given, what its look
// returned, or nullopt when the volume did not answer (its look outran the
// bound, or an earlier one still hangs).
struct Answers {
    std::vector<std::optional<QStringList>> found;
    int silent = 0; // volumes that did not answer
};

// Runs `look(i)` for every volume i, each named by `keys[i]` (what tells a
// volume from another across calls: its mount id and mount point). `look`
// is called on other threads, possibly after this call has returned: it must
// own what it uses.
Answers run(const QList<QByteArray>& keys, const std::function<QStringList(qsizetype)>& look);

// How long a look may take before its volume counts as not answering
// (2 seconds; tests shorten it).
std::chrono::milliseconds bound();
void setBound(std::chrono::milliseconds bound);

// Looks of earlier calls that still hang.
int hanging();

} // namespace VolumeLooks
