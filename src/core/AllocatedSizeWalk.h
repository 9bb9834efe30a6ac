#pragma once

#include <QtGlobal>

#include <functional>

// Tuning and test seams of the folder walk (FolderWalk::measure, and
// ScannerEngine::allocatedSize through it).
//
// The walk starts on the calling thread. Once it has read `poolAfterEntries`
// entries (a folder it entered counting as 16), it starts up to `threads - 1` helper threads that take folders and
// batches of directory records from it as they find them; they end with the
// call. Each thread keeps at most `descriptorWindow` folders open; deeper
// folders are reached again through "..", so trees of any depth are walked
// within the open-file limit.
//
// Setters are for tests and benchmarks: call them while no walk runs.
namespace AllocatedSizeWalk {

struct Tuning {
    int threads = 0;                // 0: the processors this process may run on, at most 8
    qint64 poolAfterEntries = 2048; // entries the calling thread reads alone first (a folder counts 16)
    int descriptorWindow = 0;       // 0: from the open-file limit
    // Unread directory records a thread keeps for the folders above it; past
    // this, a folder is re-read from its position when the walk returns to it.
    // A read that was shared out in part is kept whole, up to one large read
    // (256 KB) past this.
    qint64 pendingBudget = 256 * 1024;
    // Tests: once it has started its helpers, the calling thread waits until
    // every one of them waits for work, so that its next records are shared.
    bool helpersFirst = false;
};

Tuning tuning();
void setTuning(const Tuning& tuning);

// Called with a folder's name (the location's last name, then each subfolder's)
// before the walk opens it; returning true makes the open fail as for an
// unreadable folder. The hook may also change the tree (remove the folder) to
// show a folder vanishing during the walk. Called from the walk's threads.
// Empty removes it.
using OpenHook = std::function<bool(const char* name)>;
void setOpenHook(OpenHook hook);

// Threads that the last finished walk of a folder ran on (1: the calling
// thread alone), and the batches of directory records it handed from one
// thread to another.
int lastWalkThreads();
int lastWalkShares();

} // namespace AllocatedSizeWalk
