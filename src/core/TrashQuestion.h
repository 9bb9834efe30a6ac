#pragma once

#include "core/ForGoodQuestion.h"

#include <QString>

// The question before the Trash is emptied for good, wherever Empty Trash is
// offered (ForGoodGate asks it): one title, one message and one pair of
// buttons. Pure functions.
namespace TrashQuestion {

QString title();        // "Empty the Trash?"
QString confirmTitle(); // "Empty Trash" (destructive)
QString cancelTitle();  // "Cancel"
// "<count> · <size>. This cannot be undone.", the count in the singular for
// one item.
QString message(int itemCount, qint64 bytes);
// The same after a clean that moved `movedByClean` items there: when the
// Trash holds more than those, it says that emptying takes the others too
// ("5 items · 12 MB, not only the 2 this clean moved there. This cannot be
// undone.").
QString message(int itemCount, qint64 bytes, int movedByClean);
// The whole question: the title, message(itemCount, bytes, movedByClean)
// and "Empty Trash".
ForGoodQuestion question(int itemCount, qint64 bytes, int movedByClean = 0);

} // namespace TrashQuestion
