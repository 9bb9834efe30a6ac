#pragma once

#include "core/AppState.h"
#include "core/ScanModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The texts and choices of the smart-scan pane's header, its content area,
// the review alert, the scan preview and the empty result. Pure functions of
// the values they are given; the pane's model feeds them from AppState.
namespace SmartScanRules {

// What fills the content area below the header (and the banner).
enum class Content { Preview, Scanning, Review, NothingFound };

// "Scanning" while scanning, "Smart Scan" when idle; otherwise "<bytes> found"
// when at least one byte was found, else "Smart Scan".
QString headerTitle(AppState::ScanStateKind kind, qint64 totalSpaceFreeable);

// The line under the title:
//   scanning   the category alone, or "<category> · <path>" with the home
//              folder shown as "~" once the scanner reported a path
//   idle       "Nothing scanned yet", or "Last clean <relative phrase>"
//   otherwise  "<c> categories · <n> items" ("1 category", "1 item"), after
//              "Scan stopped · " when the results are those of a stopped scan
QString headerStatusLine(AppState::ScanStateKind kind, const AppState::ScanActivity& activity,
                         const std::optional<QDateTime>& lastCleanDate, const QDateTime& now, int categoryCount,
                         qint64 itemCount, bool scanWasStopped = false);

// "Select safe only" is offered after a scan that found something, not during
// or after a clean.
bool showsSelectSafeOnly(AppState::ScanStateKind kind, int categoryCount);
// The header's main button: "Stop" while scanning, else "Rescan" with results
// and "Scan" without.
QString mainActionTitle(AppState::ScanStateKind kind, int categoryCount);
bool mainActionStops(AppState::ScanStateKind kind);
// Scan and Rescan wait while a clean or a put-back runs; Stop is always there.
bool mainActionEnabled(AppState::ScanStateKind kind, bool canStartScan);

Content content(AppState::ScanStateKind kind, int categoryCount);

// The alert raised when a clean of Review items wants confirming. With the
// Trash off a clean deletes for good, so the message does not promise the
// Trash; with items of the Trash selected (`holdsTrashItems`) it says that
// those are deleted for good.
QString alertTitle();
QString alertMessage(bool useTrash, bool holdsTrashItems = false);
QString alertCancelTitle();
QString alertConfirmTitle();

// --- scan preview ---------------------------------------------------------------
struct PreviewRow {
    QString name;
    SafetyLevel level;
    friend bool operator==(const PreviewRow&, const PreviewRow&) = default;
};
// One row per category the scan looks at (those with a place in the selected
// places table), in the categories' fixed order.
QList<PreviewRow> previewRows();
// The rows of the left column: the first half, rounded up; the right column
// holds the rest.
int previewLeftCount(int rowCount);
QString previewHeading();
// What a scan and a clean do; with the Trash off it says cleaning deletes for good.
QString previewNote(bool useTrash);

// --- empty result ---------------------------------------------------------------
QString nothingFoundSymbol();
QString nothingFoundTitle();
QString nothingFoundLine();

} // namespace SmartScanRules
