/*
 * Turns TrashMonitor's figures, gathered in Facts, into the Trash row's icon, right-side control,
 * detail line and note. control() and detail() test the facts in a fixed order (emptying first,
 * then readability, then counts), so the earliest state that applies wins. note() reports what an
 * emptying left while none runs; otherwise it shows the volumes left out of the figures.
 */
#include "ui/shell/TrashRowRules.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"

#include <algorithm>

namespace TrashRowRules {

QString title() { return QStringLiteral("Trash"); }

QString rowHelp() { return PlatformWords::openTrashInFileManager(); }

QString emptyTitle() { return QStringLiteral("Empty"); }

QString grantTitle() { return QStringLiteral("Grant"); }

QString grantHelp() { return PlatformWords::trashUnreadableHelp(); }

QString emptyHelp(qint64 bytes)
{
    return QStringLiteral("Delete everything in the Trash and reclaim %1").arg(Texts::byteCount(bytes));
}

// Any count other than 0 picks the filled symbol.
QString symbol(int itemCount) { return itemCount != 0 ? QStringLiteral("trash.fill") : QStringLiteral("trash"); }

QColor iconColor(int itemCount) { return itemCount != 0 ? Palette::textPrimary() : Palette::textTertiary(); }

bool notReadYet(const Facts& facts) { return facts.isMeasuring && facts.itemCount == 0; }

Control control(const Facts& facts)
{
    // An emptying shows the spinner even when the Trash is unreadable or already empty.
    if (facts.isEmptying)
        return Control::Spinner;
    if (facts.isReadable)
        return facts.itemCount == 0 ? Control::None : Control::Empty;
    // Only where a setting grants the access (Linux has none to open).
    return PlatformWords::hasAccessSettings() ? Control::Grant : Control::None;
}

bool emptyEnabled(const Facts& facts) { return !facts.isRestoring; }

QString countText(int itemCount)
{
    return itemCount == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(itemCount);
}

QString detail(const Facts& facts)
{
    if (facts.isEmptying) {
        // With no progress, or with a total below 1, no count is shown.
        if (!facts.emptyProgress || facts.emptyProgress->total < 1)
            return QStringLiteral("Emptying…");
        const qint64 total = facts.emptyProgress->total;
        // The item being removed now, counted from 1; never past the last.
        const qint64 current = std::min(total, facts.emptyProgress->completed + 1);
        return QStringLiteral("Emptying %1 of %2").arg(current).arg(total);
    }
    if (!facts.isReadable)
        return PlatformWords::trashUnreadable();
    // Checked after readability, so an unreadable Trash never reads as measuring.
    if (notReadYet(facts))
        return QStringLiteral("Measuring…");
    if (facts.itemCount == 0)
        return QStringLiteral("Empty");
    if (facts.isMeasuring)
        return QStringLiteral("%1 · measuring…").arg(countText(facts.itemCount));
    return QStringLiteral("%1 · %2").arg(Texts::byteCount(facts.bytes), countText(facts.itemCount));
}

QString leftOutText(const QStringList& volumes)
{
    if (volumes.isEmpty())
        return {};
    const QString first = Texts::tildePath(volumes.first());
    if (volumes.size() == 1)
        return QStringLiteral("%1 did not answer and was left out").arg(first);
    if (volumes.size() == 2)
        return QStringLiteral("%1 and %2 did not answer and were left out").arg(first, Texts::tildePath(volumes.at(1)));
    // The number counts only the others: four volumes give "<a> and 3 other volumes".
    return QStringLiteral("%1 and %2 other volumes did not answer and were left out").arg(first).arg(volumes.size() - 1);
}

QString emptyReportText(const TrashMonitor::EmptyReport& report)
{
    // Each part a sentence of its own, closed by one full stop.
    const auto sentence = [](QString text) {
        // Every trailing full stop is removed before one is added back. An empty text stays empty,
        // so no lone full stop appears.
        while (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text.isEmpty() ? text : text + QLatin1Char('.');
    };
    QStringList parts;
    if (report.stayed == 1)
        parts << QStringLiteral("\u201C%1\u201D is still in the Trash.").arg(report.firstName);
    else if (report.stayed > 1)
        parts << QStringLiteral("%1 items are still in the Trash, among them \u201C%2\u201D.")
                     .arg(report.stayed)
                     .arg(report.firstName);
    // A reason is added only when something stayed.
    if (report.stayed > 0 && !report.firstReason.isEmpty())
        parts << sentence(report.firstReason);
    if (!report.leftOut.isEmpty())
        parts << sentence(leftOutText(report.leftOut));
    // Parts are joined by spaces. When nothing stayed and no volume was left out, the result is
    // empty.
    return parts.join(QLatin1Char(' '));
}

QString volumesNote(const Facts& facts) { return leftOutText(facts.leftOutVolumes); }

QString note(const Facts& facts)
{
    // While an emptying runs, the previous report is hidden and the volumes note shows instead.
    if (!facts.isEmptying && facts.emptyReport)
        return emptyReportText(*facts.emptyReport);
    return volumesNote(facts);
}

} // namespace TrashRowRules
