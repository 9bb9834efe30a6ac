/*
 * Builds the words of the question asked before the Trash is emptied: fixed title and button
 * texts, and a message joining the item count and byte size, which after a clean also says when
 * the Trash holds more than that clean moved.
 */
#include "core/TrashQuestion.h"

#include "platform/Texts.h"

namespace TrashQuestion {

namespace {
const QString kUndone = QStringLiteral(". This cannot be undone.");

QString countAndSize(int itemCount, qint64 bytes)
{
    return Texts::counted(itemCount, QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(" \u00B7 ")
        + Texts::byteCount(bytes);
}
} // namespace

QString title() { return QStringLiteral("Empty the Trash?"); }

QString confirmTitle() { return QStringLiteral("Empty Trash"); }

QString cancelTitle() { return QStringLiteral("Cancel"); }

QString message(int itemCount, qint64 bytes) { return countAndSize(itemCount, bytes) + kUndone; }

QString message(int itemCount, qint64 bytes, int movedByClean)
{
    // Gives the plain message when the clean moved nothing or the Trash holds no more than it
    // moved; 5 items with 2 moved give "the 2".
    if (movedByClean < 1 || itemCount <= movedByClean)
        return message(itemCount, bytes);
    const QString moved = movedByClean == 1 ? QStringLiteral("the one") : QStringLiteral("the %1").arg(movedByClean);
    return countAndSize(itemCount, bytes) + QStringLiteral(", not only ") + moved
        + QStringLiteral(" this clean moved there") + kUndone;
}

ForGoodQuestion question(int itemCount, qint64 bytes, int movedByClean)
{
    return {title(), message(itemCount, bytes, movedByClean), confirmTitle()};
}

} // namespace TrashQuestion
