/*
 * Turns the scan-state kind, counts, bytes found and selection facts into the smart-scan pane's
 * strings and choices. Most functions switch on AppState's kind: Scanning and Idle get their own
 * answers, while Done, Cleaning and CleanDone fall through to a branch driven by the category
 * count or the bytes found. cleanQuestion builds the clean alert from paragraphs that depend on
 * what is deleted for good and whether the Trash is on. The preview and empty-result helpers read
 * the scanner's category list and the deletion guard.
 */
#include "tools/smartscan/SmartScanRules.h"

#include "core/DeletionGuard.h"
#include "core/ScannerEngine.h"
#include "platform/PlatformWords.h"
#include "platform/RemovalRights.h"
#include "platform/Texts.h"

#include <QStringList>

#include <cmath>

namespace SmartScanRules {

namespace {
// The separator between the parts of a status line: a middle dot with a space on each side.
const QString kDot = QStringLiteral(" \u00B7 ");
const QString kSmartScan = QStringLiteral("Smart Scan");
} // namespace

QString headerTitle(AppState::ScanStateKind kind, qint64 totalSpaceFreeable)
{
    switch (kind) {
    case AppState::Scanning:
        return QStringLiteral("Scanning");
    case AppState::Idle:
        return kSmartScan;
    case AppState::Done:
    case AppState::Cleaning:
    case AppState::CleanDone:
        break;
    }
    // A total below one byte, negative included, keeps the plain title; 0 gives "Smart Scan", any
    // positive total gives its byte text plus " found".
    if (totalSpaceFreeable < 1)
        return kSmartScan;
    return Texts::byteCount(totalSpaceFreeable) + QStringLiteral(" found");
}

QString headerStatusLine(AppState::ScanStateKind kind, const AppState::ScanActivity& activity,
                         const std::optional<QDateTime>& lastCleanDate, const QDateTime& now, int categoryCount,
                         qint64 itemCount, bool scanWasStopped)
{
    switch (kind) {
    case AppState::Scanning:
        // Until the scanner reports a path, only the category name shows.
        if (!activity.currentPath)
            return activity.categoryName;
        return activity.categoryName + kDot + Texts::tildePath(*activity.currentPath);
    case AppState::Idle:
        if (!lastCleanDate)
            return QStringLiteral("Nothing scanned yet");
        return QStringLiteral("Last clean ") + Texts::relativeDate(*lastCleanDate, now);
    case AppState::Done:
    case AppState::Cleaning:
    case AppState::CleanDone:
        break;
    }
    // Two categories and one item give "2 categories · 1 item".
    const QString counts = Texts::counted(categoryCount, QStringLiteral("category"), QStringLiteral("categories")) + kDot
        + Texts::counted(itemCount, QStringLiteral("item"), QStringLiteral("items"));
    // Results of a stopped scan get "Scan stopped · " in front of the counts.
    return scanWasStopped ? QStringLiteral("Scan stopped") + kDot + counts : counts;
}

bool showsSelectSafeOnly(AppState::ScanStateKind kind, int categoryCount)
{
    // Only Done qualifies; Cleaning and CleanDone never offer it, even with results.
    return kind == AppState::Done && categoryCount >= 1;
}

QString mainActionTitle(AppState::ScanStateKind kind, int categoryCount)
{
    if (mainActionStops(kind))
        return QStringLiteral("Stop");
    // Zero categories give "Scan", one or more give "Rescan".
    return categoryCount >= 1 ? QStringLiteral("Rescan") : QStringLiteral("Scan");
}

bool mainActionStops(AppState::ScanStateKind kind) { return kind == AppState::Scanning; }

bool mainActionEnabled(AppState::ScanStateKind kind, bool canStartScan)
{
    // Stop stays enabled whatever canStartScan says, so a running scan can always be stopped.
    return mainActionStops(kind) || canStartScan;
}

Content content(AppState::ScanStateKind kind, int categoryCount)
{
    switch (kind) {
    case AppState::Idle:
        return Content::Preview;
    case AppState::Scanning:
        return Content::Scanning;
    case AppState::Done:
    case AppState::Cleaning:
    case AppState::CleanDone:
        break;
    }
    // After a scan or a clean, one remaining category is enough for Review; none gives the empty
    // result.
    return categoryCount >= 1 ? Content::Review : Content::NothingFound;
}

CleanQuestion cleanQuestion(const CleanFacts& facts)
{
    const int forGood = facts.forGood.count;
    const QString warningOff = QStringLiteral("Turn this warning off in Settings \u2192 General.");
    const QString examples = PlatformWords::reviewItemExamples();
    // With nothing deleted for good, the alert only concerns Review items and can promise the
    // Trash for everything.
    if (forGood < 1) {
        return {QStringLiteral("Your selection includes Review items"),
                QStringLiteral("Review items are things you might want back \u2014 ") + examples
                    + QStringLiteral(". Everything goes to the Trash, so it can be restored until you empty it.\n\n")
                    + warningOff,
                QStringLiteral("Clean anyway")};
    }
    // Three items deleted for good give "3 items · " followed by their byte text; the title reuses
    // the same count.
    const QString what = Texts::counted(forGood, QStringLiteral("item"), QStringLiteral("items")) + kDot
        + Texts::byteCount(facts.forGood.bytes);
    QString first;
    // With the Trash off the whole selection goes for good, so no other items are mentioned.
    if (!facts.useTrash) {
        first = QStringLiteral("Moving to the Trash is off in Settings, so everything selected is deleted for good: ")
            + what + QStringLiteral(". This cannot be undone.");
    } else {
        QString kinds = PlatformWords::removedForGoodKinds();
        // The platform phrase starts a sentence here, so its first letter is raised.
        kinds[0] = kinds[0].toUpper();
        first = kinds + QStringLiteral(" are deleted for good: ") + what + QStringLiteral(". This cannot be undone.");
        // The rest of the selection goes to the Trash: 5 selected with 2 for good gives "The other
        // 3 items move…", 3 with 2 gives the singular sentence, and 0 or less adds nothing.
        const int others = facts.selectedCount - forGood;
        if (others == 1)
            first += QStringLiteral(" The other item moves to the Trash and can be restored until you empty it.");
        else if (others > 1)
            first += QStringLiteral(" The other %1 items move to the Trash and can be restored until you empty it.")
                         .arg(others);
    }
    QStringList paragraphs{first};
    // The Review paragraph appears only when the selection holds Review items; the Settings hint
    // always ends the message.
    if (facts.holdsReview)
        paragraphs << QStringLiteral("Your selection also includes Review items, things you might want back \u2014 ")
                          + examples + QLatin1Char('.');
    paragraphs << warningOff;
    return {QStringLiteral("Delete %1 for good?").arg(Texts::counted(forGood, QStringLiteral("item"), QStringLiteral("items"))),
            paragraphs.join(QStringLiteral("\n\n")), QStringLiteral("Delete for good")};
}

QString alertCancelTitle() { return QStringLiteral("Cancel"); }

QList<PreviewRow> previewRows()
{
    QList<PreviewRow> rows;
    // One row per category the scanner lists, in its order, with the category's title and safety
    // level.
    for (CategoryType type : ScannerEngine::scannedCategories(true))
        rows.append({Category::title(type), Category::safety(type)});
    return rows;
}

int previewLeftCount(int rowCount)
{
    if (rowCount <= 0)
        return 0;
    // Half rounded up: 7 rows give 4 on the left and 3 on the right; 0 or negative gives 0.
    return int(std::ceil(double(rowCount) * 0.5));
}

QString previewHeading() { return QStringLiteral("WHAT A SCAN LOOKS AT"); }

QString previewNote(bool useTrash)
{
    // The platform's kinds deleted for good fill %1.
    if (useTrash)
        return QStringLiteral("Nothing is deleted by a scan. A clean moves items to the Trash, except %1, which it "
                              "deletes for good; system folders are refused outright.")
            .arg(PlatformWords::removedForGoodKinds());
    return QStringLiteral("Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes "
                          "items permanently; system folders are refused outright.");
}

QString nothingFoundSymbol() { return QStringLiteral("checkmark.circle"); }
QString nothingFoundTitle() { return QStringLiteral("Nothing worth removing"); }
QString nothingFoundLine(const QString& home)
{
    // When the guard admits nothing in this home, explains why, naming the folder the home
    // resolves to, or the home as given when it does not resolve.
    if (DeletionGuard::homeAdmitsNothing(home))
        // Named where it leads: a link to /root is /root.
        return DeletionGuard::systemHomeReason(RemovalRights::realFolder(home).value_or(home));
    // Otherwise the plain sentence for an empty result.
    return QStringLiteral("Morvane found no junk in the places it looks.");
}

} // namespace SmartScanRules
