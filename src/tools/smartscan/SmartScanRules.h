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

// The question before a clean that deletes something for good or holds
// Review items (AppState::requestClean() decides whether it is asked). The
// title and the message name what goes for good, how many items and how much;
// with Review items in the selection the message says what they are, with
// examples of the categories the system offers; it never promises the Trash
// for what does not go there.
struct CleanFacts {
    bool useTrash = true;
    bool holdsReview = false; // an item of a Review category is selected
    int selectedCount = 0;
    AppState::ForGood forGood; // what the clean deletes for good
};
struct CleanQuestion {
    QString title;
    QString message;
    QString confirmTitle;
    friend bool operator==(const CleanQuestion&, const CleanQuestion&) = default;
};
CleanQuestion cleanQuestion(const CleanFacts& facts);
QString alertCancelTitle();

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
// What a scan and a clean do: items move to the Trash, except those a clean
// deletes for good (the Trash's own items); with the Trash off, cleaning
// deletes for good.
QString previewNote(bool useTrash);

// --- empty result ---------------------------------------------------------------
QString nothingFoundSymbol();
QString nothingFoundTitle();
// What an empty result means: nothing found, or nothing removable at all in
// `home` (a home the removal guard admits nothing in, root's own).
QString nothingFoundLine(const QString& home);

} // namespace SmartScanRules
