#pragma once

#include "core/ForGoodQuestion.h"
#include "tools/privacy/PrivacyItem.h"

#include <QList>
#include <QString>

#include <optional>

// Every text and rule the privacy pane shows, as pure functions.
namespace PrivacyTexts {

// What clearing a category costs the user.
QString costText(PrivacyCategory category);
// Cookies and the clipboard: their cost is shown as a warning, they are not
// preselected, and selecting them changes the footer's explanation.
bool isRisky(PrivacyCategory category);

struct Section {
    QString title;
    QList<PrivacyItem> items;
};
// The titles of the three sections on the selected places table.
QStringList sectionTitles();
// The section a category belongs to (0, 1 or 2).
int sectionOf(PrivacyCategory category);
// The items in their sections, in section order, empty sections left out;
// each section's items by size, largest first, equal sizes in scan order.
QList<Section> sections(const QList<PrivacyItem>& items);

// The finished scan's summary for the sidebar: "<n> trails", "1 trail" for one.
QString activitySummary(qsizetype count);
// The ITEMS cell: the count when it is 1 or more, else an em dash.
QString countText(qint64 count);
// The SIZE cell of an item whose every trail was left out, in place of a
// size: "Left out" (the row's line under the name says why).
QString leftOutSize();

struct ClearTally {
    qint64 cleaned = 0;
    qint64 freed = 0;
    qint64 notCleared = 0;
    bool browserRan = false;
};
// The header's subtitle: the step label while scanning; after a clear
// "Cleared <n> trails · <bytes> freed" ("1 trail" for one), with " · <k> not cleared" when some
// were not and ": quit the browser and clear again" when a browser ran;
// otherwise the explanation of what a trail is.
QString banner(bool isScanning, const QString& currentTask, const std::optional<ClearTally>& lastResult);

// The footer.
QString selectionSummary(qsizetype count, qint64 bytes);
QString explanation(qsizetype riskyCount);
QString buttonTitle(qsizetype count);

// The question before `batch` is cleared for good: "Clear <n> trails for
// good?"; each item by name with the browsers its trails belong to
// ("Browser Cookies (Firefox, Chromium)"), their size where it is known (not
// 0), and that cleared trails do not go to the Trash; "Clear for good".
ForGoodQuestion clearQuestion(const QList<PrivacyItem>& batch);

// The placeholders.
QString loadingTitle();
QString loadingDetail();
QString noScanTitle();
QString noScanDetail(); // names the computer on Linux, the Mac on macOS
QString noScanIcon();
QString nothingTitle();
QString nothingDetail();
QString nothingIcon();

} // namespace PrivacyTexts
