#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "tools/duplicates/DuplicateFindings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// Moves the chosen copies of duplicate groups to the Trash through the core's
// batch remover. Each copy goes with the facts the scan read and with the
// copy its group keeps, so the remover moves it only while both still are
// the files that were compared: regular files with the scan's (device, inode,
// size, date). A copy that fails that check, that the deletion guard refuses,
// or whose move fails stays where it is and gets the remover's reason. Runs
// on a worker thread.
namespace DuplicateRemoval {

struct Outcome {
    QSet<QUuid> moved;              // copies now in the Trash
    QHash<QUuid, QString> notMoved; // copies the remover finished without moving them, with the reason
};

// What the remover is handed for one copy.
ScannerEngine::PickedFile pickedFile(const DuplicateFindings::Removal& removal);

// The copies of `groups` that the removal would refuse, each with why: the
// check the remover itself applies first (RemovalCheck::trashRefusals, for a
// picked file of the current home folder; a copy on a volume that stopped
// answering is refused as such, after the volumes' bound). `cancel` stops the
// look (what was judged so far is answered). Reads the file system: a worker
// thread.
QHash<QUuid, QString> lockedCopies(const QList<DuplicateGroup>& groups, const CancelToken& cancel = {});

// Hands every copy to `engine.trashFileResults` (which gets `progress` and
// `cancel`) and sorts its answer. A stopped batch leaves the copies it never
// started out of both sets.
Outcome run(ScannerEngine& engine, const QList<DuplicateFindings::Removal>& copies,
            const ScannerEngine::ProgressSink& progress, const CancelToken& cancel);

} // namespace DuplicateRemoval
