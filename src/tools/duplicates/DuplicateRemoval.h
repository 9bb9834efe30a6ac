#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "tools/duplicates/DuplicateFindings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Moves the chosen copies of duplicate groups to the Trash through the core's
// batch remover, after checking, right before, that each copy and the copy
// its group keeps are still the files that were compared: regular files with
// the scan's (device, inode, size, date). A copy that fails the check, that
// the deletion guard refuses, or whose move fails stays where it is and gets
// the reason. Runs on a worker thread.
namespace DuplicateRemoval {

struct Outcome {
    QSet<QUuid> moved;                // copies now in the Trash
    QHash<QUuid, QString> notMoved;   // the others that were tried or planned, with the reason
};

// Whether `path` still is the file described by `facts` (lstat, links not followed).
bool stillTheSame(const QString& path, const ScannedFacts& facts);

// Why the copy at `path` cannot go: the deletion guard's refusal for a picked
// file (below the current home folder), or nothing.
std::optional<QString> guardReason(const QString& path);

// Checks every copy with its keeper, hands those that pass to
// `engine.trashFiles` (whose progress and cancellation it passes on) and sorts
// the answer. A stopped batch leaves the copies it never started out of both sets.
Outcome run(ScannerEngine& engine, const QList<DuplicateFindings::Removal>& copies,
            const ScannerEngine::ProgressSink& progress, const CancelToken& cancel);

} // namespace DuplicateRemoval
