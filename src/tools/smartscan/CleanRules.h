#pragma once

#include "core/AppState.h"
#include "core/ScannerEngine.h"

#include <QList>
#include <QString>

#include <optional>

// The texts and choices of the clean footer and the cleaned banner. Pure
// functions; their models feed them from AppState and the monitors.
namespace CleanRules {

// --- footer -----------------------------------------------------------------------
// "<bytes> selected · <count> items".
QString footerSummary(qint64 selectedSize, int selectedCount);
// What a clean of the selection means: nothing selected, all Safe, or with
// Review items; the non-empty captions end with where the items go, which
// depends on the Trash setting (off: they are deleted for good). With the
// Trash on, a selection holding items that already lie in the Trash adds
// that those are deleted for good.
QString footerCaption(int selectedCount, bool selectionIsAllSafe, bool useTrash, bool holdsTrashItems = false);
// The caption is drawn in the warning colour (a selection with Review items).
bool footerCaptionWarns(bool selectionIsAllSafe);
// "Cleaning…" while a clean runs, else "Clean <bytes>".
QString footerButtonTitle(bool isCleaning, qint64 selectedSize);
// Clean waits while a clean or a put-back runs, and needs a selection.
bool footerButtonEnabled(bool isCleaning, int selectedCount, bool isRestoring = false);
// The progress block replaces the selection block while a clean runs and has
// reported its first progress.
bool footerShowsProgress(bool isCleaning, bool hasProgress);
bool footerShowsStop(bool isCleaning);
// Under the footer after a clean that removed nothing: "Nothing was removed:
// <n> items could not be removed."; empty when there is nothing to say.
QString footerNothingRemovedLine(int notRemovedCount);

// --- cleaned banner -------------------------------------------------------------------
// "<freed> freed · <n> items moved to Trash · <k> deleted for good", the part
// of a count of 0 left out (the first count keeps the word "items"); with
// no item at all "<freed> freed · 0 items removed". Items a removal for good
// left in part (`partlyRemoved`, their paths) close it: "· cache removed in
// part" naming the one, "· 2 items removed in part" for more.
QString bannerFreedLine(qint64 freed, int movedToTrash, int deletedForGood, const QStringList& partlyRemoved = {});
// The paths of the items removed in part, one a line (home as "~"), for
// the banner's tooltip; empty for none.
QString bannerPartlyRemovedDetail(const QStringList& partlyRemoved);
// "<free> free on disk", with the reminder that the Trash still holds the
// space when the clean moved items there: all of it when nothing was deleted
// for good, else only the bytes that went to the Trash.
QString bannerDiskLine(qint64 freeBytes, int movedToTrash, int deletedForGood = 0, qint64 bytesInTrash = 0);
QString bannerRestoreTitle(bool isRestoring);
// After an undo that could not put everything back: "<k> items could not be
// put back: their place is taken." (or what else kept them), and the tooltip
// listing their paths (home as "~"), each with its reason when the reasons
// differ.
QString bannerPutBackLine(const QList<AppState::PutBackProblem>& problems);
QString bannerPutBackDetail(const QList<AppState::PutBackProblem>& problems);
QString bannerEmptyTrashTitle();
// Putting items back and emptying the Trash exclude each other: emptying
// while items are being put back would delete what the user asked back, and
// a put-back during an emptying finds its items half gone.
// Restore also waits while a clean runs.
bool bannerCanRestore(bool isRestoring, bool isEmptying, bool isCleaning = false);
bool bannerCanEmptyTrash(bool isRestoring, bool isEmptying);

} // namespace CleanRules
