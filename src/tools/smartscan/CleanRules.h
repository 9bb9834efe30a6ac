#pragma once

#include "core/ScannerEngine.h"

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
// depends on the Trash setting (off: they are deleted for good).
QString footerCaption(int selectedCount, bool selectionIsAllSafe, bool useTrash);
// The caption is drawn in the warning colour (a selection with Review items).
bool footerCaptionWarns(bool selectionIsAllSafe);
// "Cleaning…" while a clean runs, else "Clean <bytes>".
QString footerButtonTitle(bool isCleaning, qint64 selectedSize);
bool footerButtonEnabled(bool isCleaning, int selectedCount);
// The progress block replaces the selection block while a clean runs and has
// reported its first progress.
bool footerShowsProgress(bool isCleaning, bool hasProgress);
bool footerShowsStop(bool isCleaning);

// --- cleaned banner -------------------------------------------------------------------
// "<freed> freed · <count> items removed" or "… items moved to Trash".
QString bannerFreedLine(qint64 freed, int itemCount, bool movedToTrash);
// "<free> free on disk", with the reminder that the Trash still holds the
// space when the clean moved items there.
QString bannerDiskLine(qint64 freeBytes, bool movedToTrash);
QString bannerRestoreTitle(bool isRestoring);
QString bannerEmptyTrashTitle();
// Putting items back and emptying the Trash exclude each other: emptying
// while items are being put back would delete what the user asked back, and
// a put-back during an emptying finds its items half gone.
bool bannerCanRestore(bool isRestoring, bool isEmptying);
bool bannerCanEmptyTrash(bool isRestoring, bool isEmptying);

} // namespace CleanRules
