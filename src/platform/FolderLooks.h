#pragma once

#include <QStringList>

#include <vector>

// The folders a job starts from (a tool's own folders), looked at as volumes
// are (VolumeLooks): each is opened on a thread of its own under the bound,
// and one that has not answered by then (a network share whose server is
// gone, mounted at the folder or above it) is left out, the job going on with
// the rest. While that look still hangs, later calls leave the folder out
// without a look, so stuck threads never pile up; once it ended, the folder
// is looked at again. Any thread; the caller waits at most about the bound
// for the folders that do not answer (a worker, never the window's thread).
namespace FolderLooks {

struct Opened {
    // Per folder, in the order given: an open descriptor (read-only, a
    // folder; a link at the folder itself is followed), which the caller
    // owns and closes; -1 when the folder is missing, is no folder, cannot be
    // opened or did not answer.
    std::vector<int> descriptors;
    // The folders that did not answer, in the order given.
    QStringList silent;
};

Opened open(const QStringList& folders);

// The folders of `folders` that do not answer now, in the order given;
// nothing is kept open.
QStringList silent(const QStringList& folders);

} // namespace FolderLooks
