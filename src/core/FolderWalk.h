#pragma once

#include "core/AllocatedSizeWalk.h"

#include <QtGlobal>

#include <cstddef>

// The walk behind ScannerEngine::allocatedSize(): the allocated bytes of
// everything below an open folder, hidden entries and package contents left
// out, links neither counted nor followed, a file with several hard links
// counted once. Unreadable or vanishing folders count as empty. Internal.
namespace FolderWalk {

struct Settings {
    int threads = 1;              // the calling thread and its helpers
    qint64 poolAfterEntries = 0;  // entries the calling thread reads alone first
    int descriptorWindow = 2;     // open folders per thread, at least 2
    size_t pendingBudget = 0;     // unread records kept per thread, in bytes
    AllocatedSizeWalk::OpenHook openHook;
};

struct Result {
    qint64 bytes = 0;
    int threads = 1; // threads the walk ran on
};

// Walks below the open folder `fd`, which it closes. Any thread.
Result sumBelow(int fd, const Settings& settings);

} // namespace FolderWalk
