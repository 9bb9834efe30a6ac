/*
 * Turns the pane's state and figures into the texts, colours, fractions and choices the System
 * Data pane shows: header and status line, analysis progress, row tags and shares, footer and
 * confirmation, removal banner, overview chart and empty state. Apart from the constructor and
 * create(), each function is static and depends only on its arguments and the shared word,
 * text-formatting, font and palette helpers, so the rows model and QML bindings can call them in
 * any order. Several build on one another: removableShare() and usedFraction() clamp through
 * progressFill(), bannerTitle() asks bannerWarns() and itemCount(), and scopeRows() and columns()
 * turn scopeRowList() and columnSpecs() into maps for QML.
 */
#include "tools/systemdata/SystemDataRules.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

#include <cmath>

namespace {
// The separator placed between the parts of headers, footer, banner, legends and subtitles, with a
// space on each side.
const QString kDot = QStringLiteral(" \u00B7 ");
} // namespace

SystemDataRules::SystemDataRules(QObject* parent) : QObject(parent) {}

// The QML singleton factory; it ignores both engine arguments and builds the instance without a
// parent.
SystemDataRules* SystemDataRules::create(QQmlEngine*, QJSEngine*) { return new SystemDataRules; }

// --- pane and header ---------------------------------------------------------------

SystemDataRules::Content SystemDataRules::content(bool isScanning, bool hasResult)
{
    // Scanning takes precedence over an existing result, so a re-analysis shows progress instead
    // of the previous result.
    if (isScanning)
        return Analysing;
    return hasResult ? Result : Empty;
}

SystemDataRules::HeaderAction SystemDataRules::headerAction(bool isScanning, bool hasResult)
{
    // Same precedence as content(): while scanning the one button stops, with or without a result;
    // afterwards it offers re-analysis only when a result exists.
    if (isScanning)
        return Stop;
    return hasResult ? Reanalyse : Analyse;
}

QString SystemDataRules::headerActionTitle(HeaderAction action)
{
    // Analyse only breaks out of the switch, so the title after it also answers for any value
    // outside the three enumerators; tagText() and tagColor() use the same pattern.
    switch (action) {
    case Stop:
        return QStringLiteral("Stop");
    case Reanalyse:
        return QStringLiteral("Re-analyse");
    case Analyse:
        break;
    }
    return QStringLiteral("Analyse");
}

QString SystemDataRules::headerTitle(bool hasResult, qint64 totalBytes)
{
    const QString title = QStringLiteral("System Data");
    // Only the titled form depends on totalBytes; without a result the total is ignored, even if
    // nonzero.
    return hasResult ? title + kDot + Texts::byteCount(totalBytes) : title;
}

QString SystemDataRules::statusLine(bool hasResult, qint64 removableBytes)
{
    if (!hasResult)
        return PlatformWords::systemDataNotAnalysed();
    return PlatformWords::systemDataResultLead() + Texts::byteCount(removableBytes) + QStringLiteral(" of it can go.");
}

// --- analysis progress -----------------------------------------------------------------

QString SystemDataRules::progressLabel(const QString& message)
{
    // An empty message means the engine has sent none yet.
    return message.isEmpty() ? QStringLiteral("Measuring") : PlatformWords::systemDataPhaseMessage(message);
}

QString SystemDataRules::progressPercent(double fraction)
{
    const double percent = fraction * 100;
    // Infinity reads as complete only when positive; negative infinity and NaN both give "0%".
    // Finite values are not clamped: 1.5 gives "150%", and 0.999 gives 99.9, truncated to "99%",
    // so "100%" needs a fraction of at least 1.
    if (!std::isfinite(percent))
        return std::isinf(percent) && percent > 0 ? QStringLiteral("100%") : QStringLiteral("0%");
    return QString::number(qint64(std::trunc(percent))) + QLatin1Char('%');
}

double SystemDataRules::progressFill(double fraction)
{
    // The NaN test must come first: every comparison with NaN is false, so NaN would otherwise
    // pass both tests and be returned unchanged.
    if (std::isnan(fraction) || fraction <= 0)
        return 0;
    return fraction >= 1 ? 1 : fraction;
}

// --- rows ----------------------------------------------------------------------------------

SystemDataRules::Tag SystemDataRules::groupTag(qint64 count, qint64 reviewCount, qint64 protectedCount)
{
    // The order of tests decides the tag: no findings is shown-only; any review finding makes the
    // whole group review, even among protected ones; otherwise the group is safe unless every
    // finding is protected. Example: count 3, review 0, protected 3 gives shown-only; protected 2
    // gives safe.
    if (count <= 0)
        return Tag::shownOnly;
    if (reviewCount > 0)
        return Tag::review;
    return protectedCount >= count ? Tag::shownOnly : Tag::safe;
}

QString SystemDataRules::tagText(Tag tag)
{
    switch (tag) {
    case Tag::safe:
        return QStringLiteral("Safe to remove");
    case Tag::review:
        return QStringLiteral("Review first");
    case Tag::shownOnly:
        break;
    }
    return QStringLiteral("Shown, not offered");
}

QColor SystemDataRules::tagColor(Tag tag)
{
    switch (tag) {
    case Tag::safe:
        return Palette::success();
    case Tag::review:
        return Palette::warning();
    case Tag::shownOnly:
        break;
    }
    return Palette::textTertiary();
}

QString SystemDataRules::sharePercent(double share)
{
    // std::round goes half away from zero: 0.125 becomes 12.5 and then "13%"; NaN and infinite
    // shares read "0%".
    const double percent = share * 100;
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    return QString::number(qint64(std::round(percent))) + QLatin1Char('%');
}

QString SystemDataRules::itemCount(qint64 count)
{
    // Only exactly 1 takes the singular; 0 and negative counts read "items".
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString SystemDataRules::groupBoxHelp(const QString& categoryName)
{
    return QStringLiteral("Select everything in ") + categoryName;
}

QString SystemDataRules::noPathText() { return QStringLiteral("no path"); }

// --- footer and confirmation ------------------------------------------------------------------

QString SystemDataRules::footerSummary(qint64 bytes, qint64 count)
{
    // The count alone decides: a count of 0 says nothing is selected even when bytes is nonzero.
    if (count <= 0)
        return QStringLiteral("Nothing selected");
    return Texts::byteCount(bytes) + QStringLiteral(" selected") + kDot
        + Texts::counted(count, QStringLiteral("item"), QStringLiteral("items"));
}

QString SystemDataRules::footerExplanation()
{
    return QStringLiteral("Only rows marked Safe to remove or Review first can be selected. Everything goes to Trash.");
}

QString SystemDataRules::footerButtonTitle(qint64 bytes)
{
    return QStringLiteral("Move ") + Texts::byteCount(bytes) + QStringLiteral(" to Trash");
}

QString SystemDataRules::confirmTitle(qint64 count)
{
    // Same singular rule as itemCount(), with the question written into each form.
    return QStringLiteral("Move ") + QString::number(count)
        + (count == 1 ? QStringLiteral(" item to Trash?") : QStringLiteral(" items to Trash?"));
}

QString SystemDataRules::confirmMessage(qint64 bytes)
{
    return QStringLiteral("This frees ") + Texts::byteCount(bytes)
        + QStringLiteral(" once the Trash is emptied. Nothing is removed permanently.");
}

QString SystemDataRules::confirmCancelTitle() { return QStringLiteral("Cancel"); }
QString SystemDataRules::confirmMoveTitle() { return QStringLiteral("Move to Trash"); }

// --- removal banner ----------------------------------------------------------------------------

bool SystemDataRules::bannerWarns(qint64 movedCount, qint64 notMovedCount)
{
    // Only a total failure warns: a partial success, say 2 moved and 1 not, keeps the success look
    // and reports the unmoved ones in the title; zero moved with zero unmoved does not warn
    // either.
    return movedCount == 0 && notMovedCount > 0;
}

QString SystemDataRules::bannerSymbol(bool warns)
{
    return warns ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");
}

QColor SystemDataRules::bannerColor(bool warns) { return warns ? Palette::warning() : Palette::success(); }

QString SystemDataRules::bannerTitle(qint64 bytes, qint64 movedCount, qint64 notMovedCount)
{
    if (bannerWarns(movedCount, notMovedCount))
        return QStringLiteral("Nothing was moved to the Trash");
    // Example: 2 moved and 1 not gives "<bytes> moved to Trash · 2 items · 1 not moved".
    QString title = Texts::byteCount(bytes) + QStringLiteral(" moved to Trash") + kDot + itemCount(movedCount);
    if (notMovedCount > 0)
        title += kDot + QString::number(notMovedCount) + QStringLiteral(" not moved");
    return title;
}

QString SystemDataRules::bannerDetail(qint64 movedCount, qint64 notMovedCount, int trashItemCount)
{
    if (bannerWarns(movedCount, notMovedCount)) {
        return QString::number(notMovedCount)
            + (notMovedCount == 1 ? QStringLiteral(" item could not be moved and stays listed.")
                                  : QStringLiteral(" items could not be moved and stay listed."));
    }
    // A trash count of 0 says the space is already back; any other count reads as space still
    // held.
    return trashItemCount == 0 ? QStringLiteral("The space is back.")
                               : QStringLiteral("The Trash still holds this space until you empty it.");
}

bool SystemDataRules::bannerShowsEmptyTrash(bool warns, int trashItemCount, bool trashReadable)
{
    // The Empty Trash button needs the success look, a nonzero trash count and a readable Trash,
    // all three.
    return !warns && trashItemCount != 0 && trashReadable;
}

QString SystemDataRules::emptyTrashTitle(bool isEmptying)
{
    return isEmptying ? QStringLiteral("Emptying\u2026") : QStringLiteral("Empty Trash");
}

// --- overview ---------------------------------------------------------------------------------------

QString SystemDataRules::removableKey(qint64 bytes) { return Texts::byteCount(bytes) + QStringLiteral(" Morvane can remove"); }

QString SystemDataRules::shownOnlyKey(qint64 bytes) { return Texts::byteCount(bytes) + QStringLiteral(" shown, never offered"); }

double SystemDataRules::removableShare(qint64 removable, qint64 total)
{
    // max(total, 1) keeps the division defined: with total 0 any positive removable gives a share
    // that clamps to 1. Example: 30 of 120 gives 0.25.
    const double share = double(removable) / double(std::max<qint64>(total, 1));
    return progressFill(share);
}

QString SystemDataRules::chartSubtitle(const QString& highlightedName, bool matched, qint64 groupBytes)
{
    if (highlightedName.isEmpty() || !matched)
        return QStringLiteral("System Data");
    return highlightedName + kDot + Texts::byteCount(groupBytes);
}

QString SystemDataRules::legendSubtitle(qint64 count, bool protectedByDefault)
{
    QString text = itemCount(count);
    if (protectedByDefault)
        text += kDot + PlatformWords::systemDataNeededBySystem();
    return text;
}

// --- empty state ---------------------------------------------------------------------------------------

QString SystemDataRules::emptyHeadline() { return QStringLiteral("\u2014 GB"); }
QString SystemDataRules::emptyHeadlineNote() { return QStringLiteral("Unknown until it is measured"); }
QString SystemDataRules::usedLegend(qint64 usedBytes) { return QStringLiteral("Used") + kDot + Texts::byteCount(usedBytes); }
QString SystemDataRules::freeLegend(qint64 freeBytes) { return QStringLiteral("Free") + kDot + Texts::byteCount(freeBytes); }
QString SystemDataRules::pendingLegend() { return QStringLiteral("System Data") + kDot + QStringLiteral("after analysis"); }

double SystemDataRules::usedFraction(qint64 usedBytes, qint64 totalBytes)
{
    // Unlike removableShare(), a total of zero or less returns 0 straight away, without dividing
    // by a substitute of 1.
    if (totalBytes <= 0)
        return 0;
    return progressFill(double(usedBytes) / double(totalBytes));
}

QString SystemDataRules::scopeCaption() { return QStringLiteral("WHAT THE ANALYSIS WILL LOOK AT"); }

QFont SystemDataRules::captionFont()
{
    QFont font = Fonts::text(12, QFont::DemiBold);
    // AbsoluteSpacing adds 0.4 pixels between letters, not a percentage of the font's spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QList<SystemDataRules::ScopeRow> SystemDataRules::scopeRowList()
{
    const QStringList titles = PlatformWords::systemDataScopeTitles();
    // QStringList::value() returns an empty string for an index past the end, so fewer than three
    // platform titles give empty titles and never an out-of-range read; the tags stay fixed in the
    // order safe, review, shown-only.
    return {{titles.value(0), Tag::safe}, {titles.value(1), Tag::review}, {titles.value(2), Tag::shownOnly}};
}

QVariantList SystemDataRules::scopeRows()
{
    QVariantList rows;
    const QList<ScopeRow> list = scopeRowList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The last row, shown-only, gets the secondary text colour and no separator below it;
        // every earlier row gets the primary colour and a separator.
        const bool last = i == list.size() - 1;
        rows.append(QVariantMap{
            {QStringLiteral("title"), list[i].title},
            {QStringLiteral("titleColor"), last ? Palette::textSecondary() : Palette::textPrimary()},
            {QStringLiteral("tag"), tagText(list[i].tag)},
            {QStringLiteral("tagColor"), tagColor(list[i].tag)},
            {QStringLiteral("separated"), !last},
        });
    }
    return rows;
}

QString SystemDataRules::scopeSize() { return QStringLiteral("\u2014"); }

QString SystemDataRules::emptyNote()
{
    return QStringLiteral("Walking these folders takes about 40 seconds, which is why it is not part of a normal scan. "
                          "It reads sizes only \u2014 nothing is selected, moved or deleted until you say so.");
}

QString SystemDataRules::accessLabel() { return PlatformWords::systemDataAccessLabel(); }
QString SystemDataRules::accessStatus(bool granted) { return granted ? QStringLiteral("Granted") : QStringLiteral("Not granted"); }
QColor SystemDataRules::accessColor(bool granted) { return granted ? Palette::success() : Palette::warning(); }
QString SystemDataRules::grantTitle() { return QStringLiteral("Grant"); }

// --- columns and colours ---------------------------------------------------------------------------------

QList<ColumnSpec> SystemDataRules::columnSpecs()
{
    // Six columns in display order, the first and last untitled; only the second has no fixed
    // width, and SHARE and SIZE align right.
    return {
        {QString(), 16, Qt::AlignLeft},
        {QStringLiteral("WHAT IT IS"), std::nullopt, Qt::AlignLeft},
        {QStringLiteral("STATUS"), 128, Qt::AlignLeft},
        {QStringLiteral("SHARE"), 56, Qt::AlignRight},
        {QStringLiteral("SIZE"), 84, Qt::AlignRight},
        {QString(), 26, Qt::AlignLeft},
    };
}

QVariantList SystemDataRules::columns()
{
    QVariantList list;
    for (const ColumnSpec& spec : columnSpecs()) {
        QVariantMap column{{QStringLiteral("title"), spec.title}, {QStringLiteral("alignment"), int(spec.alignment)}};
        // The width key is set only when the spec has one, so QML finds no width for the
        // untitled-width column.
        if (spec.width)
            column.insert(QStringLiteral("width"), *spec.width);
        list.append(column);
    }
    return list;
}

// The only colour here not taken from the palette's white levels: an opaque grey.
QColor SystemDataRules::usedFill() { return QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1); }
QColor SystemDataRules::freeFill() { return Palette::white(0.1); }
QColor SystemDataRules::freeSwatch() { return Palette::white(0.12); }
QColor SystemDataRules::pendingOutline() { return Palette::white(0.3); }
QColor SystemDataRules::trackFill() { return Palette::white(0.1); }
QColor SystemDataRules::groupHighlight() { return Palette::white(0.04); }
QColor SystemDataRules::itemFill() { return Palette::white(0.015); }
QColor SystemDataRules::itemHoverFill() { return Palette::white(0.03); }

QColor SystemDataRules::groupFill(bool highlighted, bool hovered)
{
    // Highlight and hover share one fill; otherwise the row is transparent.
    return highlighted || hovered ? groupHighlight() : QColor(Qt::transparent);
}
