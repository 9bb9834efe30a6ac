/*
 * Builds the texts and button states of the clean footer and the cleaned banner from plain values
 * the models pass in. Each function reads only its arguments, so the calling models decide when to
 * recompute. Parts of the summary, freed and caption lines are joined with one shared middle-dot
 * separator. The put-back texts group AppState's put-back problems: when all share one reason it
 * goes into the line, otherwise each path in the tooltip carries its own reason.
 */
#include "tools/smartscan/CleanRules.h"

#include "platform/Texts.h"

#include <QFileInfo>
#include <QStringList>

namespace CleanRules {

namespace {
// The separator, with its surrounding spaces, placed between every pair of parts in the summary
// and freed lines.
const QString kDot = QStringLiteral(" \u00B7 ");
} // namespace

QString footerSummary(qint64 selectedSize, int selectedCount)
{
    return Texts::byteCount(selectedSize) + QStringLiteral(" selected") + kDot
        + Texts::counted(selectedCount, QStringLiteral("item"), QStringLiteral("items"));
}

QString footerCaption(int selectedCount, bool selectionIsAllSafe, bool useTrash, bool holdsTrashItems)
{
    // A zero or negative count gives the prompt before any other wording, so selectionIsAllSafe,
    // useTrash and holdsTrashItems are ignored then.
    if (selectedCount <= 0)
        return QStringLiteral("Select something to clean.");
    const QString first = selectionIsAllSafe ? QStringLiteral("Everything selected is marked Safe.")
                                             : QStringLiteral("Your selection includes Review items.");
    // With the Trash off, holdsTrashItems is not looked at, since every item is deleted
    // permanently anyway.
    if (!useTrash)
        return first + QStringLiteral(" Items are deleted permanently.");
    QString caption = first + QStringLiteral(" Items move to the Trash.");
    // Example: an all-Safe selection with the Trash on that holds Trash items reads "Everything
    // selected is marked Safe. Items move to the Trash. Items already in the Trash are deleted for
    // good."
    if (holdsTrashItems)
        caption += QStringLiteral(" Items already in the Trash are deleted for good.");
    return caption;
}

bool footerCaptionWarns(bool selectionIsAllSafe) { return !selectionIsAllSafe; }

QString footerButtonTitle(bool isCleaning, qint64 selectedSize)
{
    if (isCleaning)
        return QStringLiteral("Cleaning\u2026");
    return QStringLiteral("Clean ") + Texts::byteCount(selectedSize);
}

bool footerButtonEnabled(bool isCleaning, int selectedCount, bool isRestoring)
{
    // A running put-back blocks Clean just as a running clean does; a selection of zero or fewer
    // items also disables it.
    return !isCleaning && !isRestoring && selectedCount > 0;
}

// Stays false until the first progress report arrives, so the selection block stays visible at the
// very start of a clean.
bool footerShowsProgress(bool isCleaning, bool hasProgress) { return isCleaning && hasProgress; }

bool footerShowsStop(bool isCleaning) { return isCleaning; }

QString footerNothingRemovedLine(int notRemovedCount)
{
    // Zero or a negative count yields an empty string, which the footer reads as no line at all.
    if (notRemovedCount < 1)
        return {};
    return QStringLiteral("Nothing was removed: %1 could not be removed.")
        .arg(Texts::counted(notRemovedCount, QStringLiteral("item"), QStringLiteral("items")));
}

QString bannerFreedLine(qint64 freed, int movedToTrash, int deletedForGood, const QStringList& partlyRemoved)
{
    QString line = Texts::byteCount(freed) + QStringLiteral(" freed");
    // Only when all three lists are empty is "0 items removed" added; a partly removed item counts
    // as a removal, so it skips this branch.
    if (movedToTrash < 1 && deletedForGood < 1 && partlyRemoved.isEmpty())
        return line + kDot + QStringLiteral("0 items removed");
    if (movedToTrash >= 1)
        line += kDot + Texts::counted(movedToTrash, QStringLiteral("item"), QStringLiteral("items"))
            + QStringLiteral(" moved to Trash");
    if (deletedForGood >= 1)
        line += kDot
            + (movedToTrash >= 1 ? QString::number(deletedForGood)
                                 : Texts::counted(deletedForGood, QStringLiteral("item"), QStringLiteral("items")))
            + QStringLiteral(" deleted for good");
    // One partly removed path is named by its last component, so "/a/b/cache" gives "cache removed
    // in part"; two or more give only their count.
    if (partlyRemoved.size() == 1)
        line += kDot + QFileInfo(partlyRemoved.first()).fileName() + QStringLiteral(" removed in part");
    else if (partlyRemoved.size() > 1)
        line += kDot + QString::number(partlyRemoved.size()) + QStringLiteral(" items removed in part");
    return line;
}

QString bannerPartlyRemovedDetail(const QStringList& partlyRemoved)
{
    QStringList lines;
    for (const QString& path : partlyRemoved)
        lines << Texts::tildePath(path);
    return lines.join(QLatin1Char('\n'));
}

QString bannerDiskLine(qint64 freeBytes, int movedToTrash, int deletedForGood, qint64 bytesInTrash)
{
    QString line = Texts::byteCount(freeBytes) + QStringLiteral(" free on disk");
    // No reminder when nothing went to the Trash, even if items were deleted for good.
    if (movedToTrash < 1)
        return line;
    // When nothing was deleted for good, all freed space sits in the Trash, so bytesInTrash is not
    // needed and the wording says "this space".
    if (deletedForGood < 1)
        return line + QStringLiteral(" \u2014 the Trash still holds this space until you empty it");
    return line + QStringLiteral(" \u2014 the Trash still holds the %1 moved there until you empty it")
                      .arg(Texts::byteCount(bytesInTrash));
}

QString bannerRestoreTitle(bool isRestoring)
{
    return isRestoring ? QStringLiteral("Restoring\u2026") : QStringLiteral("Restore");
}

namespace {

// The shared reason of all problems, or none when they differ.
std::optional<AppState::PutBackProblem::Kind> sharedKind(const QList<AppState::PutBackProblem>& problems)
{
    // An empty list gives no shared kind, which callers read the same as differing reasons.
    if (problems.isEmpty())
        return std::nullopt;
    const AppState::PutBackProblem::Kind kind = problems.first().kind;
    for (const AppState::PutBackProblem& problem : problems) {
        if (problem.kind != kind)
            return std::nullopt;
    }
    return kind;
}

QString reasonOf(AppState::PutBackProblem::Kind kind, bool many)
{
    switch (kind) {
    case AppState::PutBackProblem::placeTaken:
        return many ? QStringLiteral("their place is taken") : QStringLiteral("its place is taken");
    case AppState::PutBackProblem::notInTrash:
        return many ? QStringLiteral("they are no longer in the Trash") : QStringLiteral("it is no longer in the Trash");
    case AppState::PutBackProblem::onAnotherVolume:
        return many ? QStringLiteral("parts of them lie on another volume")
                    : QStringLiteral("part of it lies on another volume");
    case AppState::PutBackProblem::moveFailed:
        // moveFailed leaves the switch and takes the fallback wording below, which also covers any
        // kind not listed.
        break;
    }
    return QStringLiteral("the move failed");
}

} // namespace

QString bannerPutBackLine(const QList<AppState::PutBackProblem>& problems)
{
    if (problems.isEmpty())
        return {};
    const QString start = Texts::counted(problems.size(), QStringLiteral("item"), QStringLiteral("items"))
        + QStringLiteral(" could not be put back");
    const std::optional<AppState::PutBackProblem::Kind> kind = sharedKind(problems);
    // Example: two problems that are both placeTaken read "2 items could not be put back: their
    // place is taken."; mixed kinds end after "put back".
    return kind ? start + QStringLiteral(": ") + reasonOf(*kind, problems.size() > 1) + QLatin1Char('.') : start + QLatin1Char('.');
}

QString bannerPutBackDetail(const QList<AppState::PutBackProblem>& problems)
{
    // With one shared reason the line already states it, so each tooltip line is the bare path; an
    // empty list gives an empty string.
    const bool sameReason = sharedKind(problems).has_value();
    QStringList lines;
    for (const AppState::PutBackProblem& problem : problems) {
        const QString path = Texts::tildePath(problem.original);
        // Per-path reasons always use the singular wording, since each line speaks of one item.
        lines << (sameReason ? path : path + QStringLiteral(": ") + reasonOf(problem.kind, false));
    }
    return lines.join(QLatin1Char('\n'));
}

QString bannerEmptyTrashTitle() { return QStringLiteral("Empty Trash"); }

bool bannerCanRestore(bool isRestoring, bool isEmptying, bool isCleaning)
{
    // Restore waits for any of the three to finish.
    return !isRestoring && !isEmptying && !isCleaning;
}

bool bannerCanEmptyTrash(bool isRestoring, bool isEmptying) { return !isRestoring && !isEmptying; }

} // namespace CleanRules
