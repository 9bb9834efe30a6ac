/*
 * Turns scan findings and clear results into the strings and groupings the privacy pane shows,
 * keeping no state of its own. The grouping functions work together: sectionTitles() gives three
 * titles for the selected places table, sectionOf() maps each category to an index into them, and
 * sections() combines both into ordered, non-empty groups. Two texts depend on whether Places has
 * the macOS table selected.
 */
#include "tools/privacy/PrivacyTexts.h"

#include "platform/Places.h"
#include "platform/Texts.h"

#include <algorithm>

namespace PrivacyTexts {

QString costText(PrivacyCategory category)
{
    // Every category has its own line; the empty string after the switch is reached only for a
    // value outside the enum.
    switch (category) {
    case PrivacyCategory::browserHistory: return QStringLiteral("Autocomplete forgets sites");
    case PrivacyCategory::browserCookies: return QStringLiteral("Signs you out everywhere");
    case PrivacyCategory::browserCache: return QStringLiteral("Sites reload once, slower");
    case PrivacyCategory::recentFiles: return QStringLiteral("Recent menus empty out");
    case PrivacyCategory::recentApps: return QStringLiteral("Recent apps list empties");
    case PrivacyCategory::downloadsList: return QStringLiteral("Download history forgotten");
    case PrivacyCategory::clipboard: return QStringLiteral("Whatever you last copied");
    case PrivacyCategory::quarantine: return QStringLiteral("Downloaded-from records go");
    case PrivacyCategory::trashHistory: return QStringLiteral("Where trashed files came from");
    case PrivacyCategory::locationHistory: return QStringLiteral("Cached location lookups");
    }
    return {};
}

ForGoodQuestion clearQuestion(const QList<PrivacyItem>& batch)
{
    QStringList names;
    qint64 bytes = 0;
    for (const PrivacyItem& item : batch) {
        // Browser names are gathered per item in first-seen order without duplicates, so cookies
        // in two Firefox profiles and one Chromium profile read "Browser Cookies (Firefox,
        // Chromium)".
        QStringList browsers;
        for (const PrivacyTrail& trail : item.trails) {
            if (!trail.browser.isEmpty() && !browsers.contains(trail.browser))
                browsers << trail.browser;
        }
        names << (browsers.isEmpty() ? item.name
                                     : item.name + QStringLiteral(" (") + browsers.join(QStringLiteral(", ")) + u')');
        bytes += item.size;
    }
    // A total of 0 drops the size part entirely, so a batch holding only the clipboard shows no
    // byte count at all.
    const QString size = bytes > 0 ? QStringLiteral(" \u00B7 ") + Texts::byteCount(bytes) : QString();
    return {QStringLiteral("Clear %1 for good?").arg(Texts::counted(batch.size(), QStringLiteral("trail"),
                                                                    QStringLiteral("trails"))),
            Texts::listed(names) + size
                + QStringLiteral(". Cleared trails are deleted, not moved to the Trash: they cannot be put back."),
            QStringLiteral("Clear for good")};
}

bool isRisky(PrivacyCategory category)
{
    return category == PrivacyCategory::browserCookies || category == PrivacyCategory::clipboard;
}

QStringList sectionTitles()
{
    // Only the first two titles differ between the tables; the third stays "SYSTEM TRAILS".
    if (Places::selected() == Places::Table::macOS)
        return {QStringLiteral("SAFARI, CHROME, FIREFOX"), QStringLiteral("MACOS RECENTS"), QStringLiteral("SYSTEM TRAILS")};
    return {QStringLiteral("BROWSERS"), QStringLiteral("RECENT FILES"), QStringLiteral("SYSTEM TRAILS")};
}

int sectionOf(PrivacyCategory category)
{
    switch (category) {
    case PrivacyCategory::browserHistory:
    case PrivacyCategory::browserCookies:
    case PrivacyCategory::browserCache:
        return 0;
    case PrivacyCategory::recentFiles:
    case PrivacyCategory::recentApps:
    case PrivacyCategory::downloadsList:
    case PrivacyCategory::trashHistory:
        return 1;
    case PrivacyCategory::clipboard:
    case PrivacyCategory::quarantine:
    case PrivacyCategory::locationHistory:
        // These three fall through to section 2, as does any value the switch does not list.
        break;
    }
    return 2;
}

QList<Section> sections(const QList<PrivacyItem>& items)
{
    const QStringList titles = sectionTitles();
    QList<Section> out;
    // The section index is a position in titles, so a number from sectionOf() at or above
    // titles.size() would leave its items out of every section.
    for (int s = 0; s < titles.size(); ++s) {
        Section section{titles[s], {}};
        for (const PrivacyItem& item : items) {
            if (sectionOf(item.category) == s)
                section.items.append(item);
        }
        // stable_sort keeps scan order among equal sizes, for example several items all sized 0.
        std::stable_sort(section.items.begin(), section.items.end(),
                         [](const PrivacyItem& a, const PrivacyItem& b) { return a.size > b.size; });
        // Once a section is dropped, a position in the result no longer equals the number
        // sectionOf() gives.
        if (!section.items.isEmpty())
            out.append(std::move(section));
    }
    return out;
}

QString activitySummary(qsizetype count) { return Texts::counted(count, QStringLiteral("trail"), QStringLiteral("trails")); }

// Zero and negative counts both show the dash; only 1 or more prints a number.
QString countText(qint64 count) { return count >= 1 ? QString::number(count) : QStringLiteral("\u2014"); }

QString leftOutSize() { return QStringLiteral("Left out"); }

QString banner(bool isScanning, const QString& currentTask, const std::optional<ClearTally>& lastResult)
{
    // While scanning, the step label wins even when an earlier clear left a result.
    if (isScanning)
        return currentTask;
    if (lastResult) {
        QString text = QStringLiteral("Cleared ")
                       + Texts::counted(lastResult->cleaned, QStringLiteral("trail"), QStringLiteral("trails"))
                       + QStringLiteral(" \u00b7 ") + Texts::byteCount(lastResult->freed) + QStringLiteral(" freed");
        // The quit-the-browser hint appears only with trails not cleared; browserRan with nothing
        // left over adds no text.
        if (lastResult->notCleared > 0) {
            text += QStringLiteral(" \u00b7 %1 not cleared").arg(lastResult->notCleared);
            if (lastResult->browserRan)
                text += QStringLiteral(": quit the browser and clear again");
        }
        return text;
    }
    return QStringLiteral("Clearing a trail is not the same as freeing space. Each row says what it costs you.");
}

QString selectionSummary(qsizetype count, qint64 bytes)
{
    return Texts::counted(count, QStringLiteral("trail"), QStringLiteral("trails")) + QStringLiteral(" selected \u00b7 ")
        + Texts::byteCount(bytes);
}

QString explanation(qsizetype riskyCount)
{
    // A single risky item in the selection is enough to switch to the sign-out warning.
    return riskyCount >= 1 ? QStringLiteral("Your selection signs you out of sites. This cannot be undone.")
                           : QStringLiteral("Clearing a trail is permanent, but nothing you rely on is removed.");
}

QString buttonTitle(qsizetype count)
{
    return QStringLiteral("Clear ") + Texts::counted(count, QStringLiteral("trail"), QStringLiteral("trails"));
}

QString loadingTitle() { return QStringLiteral("Reading trails"); }
QString loadingDetail() { return QStringLiteral("Nothing is cleared by a scan."); }
QString noScanTitle() { return QStringLiteral("No scan yet"); }

QString noScanDetail()
{
    return Places::selected() == Places::Table::macOS ? QStringLiteral("Rescan to see what your Mac has recorded.")
                                                      : QStringLiteral("Rescan to see what this computer has recorded.");
}

QString noScanIcon() { return QStringLiteral("shield"); }
QString nothingTitle() { return QStringLiteral("Nothing to clear"); }
QString nothingDetail() { return QStringLiteral("No browsing or system trails were found."); }
QString nothingIcon() { return QStringLiteral("checkmark.circle"); }

} // namespace PrivacyTexts
