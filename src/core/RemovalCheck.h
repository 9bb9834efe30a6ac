#pragma once

#include "core/Async.h"
#include "core/DeletionGuard.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

// Whether a move to the Trash would leave an item where it is, told before
// it is tried. ScannerEngine::trashURL() asks it first for every item it
// moves, and a tool that offers files for that move (Duplicates) asks it
// when it lists them, so that what is offered is what the move takes.
//
// Reads the file system (the item and its folder, reached as the move
// reaches them: Beneath, no link followed); any thread, never the window's.
namespace RemovalCheck {

// Nothing when the move may go ahead; otherwise why not, in this order:
// - the deletion guard's refusal for `scope`;
// - (a file the user picked, Linux) the item lies outside `home`: the
//   Trash of the Linux build takes picked files only from the home folder;
// - the item cannot be reached as the move reaches it (a link on the way,
//   gone): the move's own words (ScannerEngine::notMovedReason);
// - its volume is read-only;
// - (a file the user picked) it belongs to another account;
// - its folder does not let the current user (RemovalRights) unlink it: a
//   folder of another account, a read-only folder, or a sticky folder and
//   an entry of someone else.
std::optional<QString> trashRefusal(const QString& path, const DeletionGuard::Scope& scope, const QString& home);

// A file a tool lists for the user to pick, and the device it was found on.
struct Candidate {
    QString path;
    dev_t device = 0;
};

// trashRefusal() for many files the user may pick, keyed by their index in
// `files`. The files of the home folder's own volume are judged on the
// calling thread; those of any other volume (by the device given) a volume
// at a time, each on a thread of its own under VolumeLooks' bound: a volume
// that stopped answering after the tool met its files (a share whose server
// went away) holds the judgement up no longer than the bound, and while that
// look hangs the volume is not looked at again. The files it did not judge
// are refused with silentVolumeReason(). A cancelled call returns what it
// judged so far, the rest unjudged. Blocks; any thread but the window's.
QHash<qsizetype, QString> trashRefusals(const QList<Candidate>& files, const CancelToken& cancel = {});

// The refusal of a file on a volume that did not answer in time.
QString silentVolumeReason();

// The texts of the refusals that are this check's own.
QString outsideHomeReason();         // "It lies outside your home folder, where nothing is moved."
QString otherAccountReason();        // "It belongs to another account."
QString otherAccountFolderReason();  // "Its folder belongs to another account."
QString readOnlyFolderReason();      // "Its folder is read-only."

} // namespace RemovalCheck
