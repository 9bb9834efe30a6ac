#pragma once

#include "core/AppState.h"

#include <QString>

// The texts AppState attaches to an item that did not go, and that the
// cleaned banner shows about a put-back. Pure.
namespace AppStateNotes {

// "Could not be moved: <error>" for a move into the Trash, "Could not be
// removed: <error>" for a removal for good; without the system's error text
// the sentence ends after "moved" or "removed".
QString couldNotRemove(bool intoTrash, const QString& systemError);

// The note of an item that stayed in the Trash: "Could not be put back: its
// place is taken." and the like.
QString couldNotPutBack(AppState::PutBackProblem::Kind kind);

} // namespace AppStateNotes
