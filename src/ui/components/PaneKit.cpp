/*
 * Backs the QML tool-pane singleton with stateless rules. Loosely typed QML values such as wrapped
 * JS objects, maps, lists, URLs and numbers go through plain(), number(), columnsFrom() and
 * progressFrom() into typed C++ values first. Typed static rules then pick the texts, colours,
 * fonts and layout numbers. Each QVariant overload parses its input and delegates to its typed
 * twin, so C++ view models and QML reach the same result.
 */
#include "ui/components/PaneKit.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "platform/Workspace.h"
#include "ui/components/AppearanceDelay.h"
#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

#include <QJSValue>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// A QML value as a plain variant: JS objects and arrays arrive as QJSValue.
QVariant plain(const QVariant& value)
{
    // JS objects and arrays passed through `var` properties arrive wrapped. toVariant() turns them
    // into a QVariantMap or QVariantList so that toMap() and toList() below work. Any other value
    // is returned untouched.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// Absent, null, non-numeric and NaN all give nullopt. A key missing from a map reads as an invalid
// QVariant, so a left-out width becomes nullopt. A string "90" converts to 90.
std::optional<qreal> number(const QVariant& raw)
{
    const QVariant value = plain(raw);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qreal n = value.toDouble(&ok);
    if (!ok || std::isnan(n))
        return std::nullopt;
    return n;
}

} // namespace

PaneKit::PaneKit(QObject* parent) : QObject(parent) {}

// Both engines are ignored. The instance carries no state, so any instance gives the same answers.
PaneKit* PaneKit::create(QQmlEngine*, QJSEngine*) { return new PaneKit; }

QString PaneKit::revealHelp() { return PlatformWords::showInFileManager(); }

QString PaneKit::stopTitle() { return QStringLiteral("Stop"); }

int PaneKit::appearanceDelay() { return AppearanceDelay::defaultDelay; }

QColor PaneKit::selectionOutline() { return Palette::white(0.35); }
QColor PaneKit::barTrack() { return Palette::white(0.08); }
QColor PaneKit::progressTrack() { return Palette::white(0.10); }
QColor PaneKit::dividerColor() { return Palette::white(0.12); }
QColor PaneKit::detailRowFill() { return Palette::white(0.02); }

// AbsoluteSpacing adds a fixed 0.3 px after each character instead of scaling with the font size.
QFont PaneKit::columnTitleFont()
{
    QFont f = Fonts::text(11, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return f;
}

QFont PaneKit::fateFont()
{
    QFont f = Fonts::text(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return f;
}

QFont PaneKit::pathFont() { return Fonts::mono(10.5); }

// --- columns -------------------------------------------------------------------

QList<qreal> PaneKit::columnWidths(const QList<ColumnSpec>& columns, qreal contentWidth)
{
    // Example: widths {90, none, none} in 500 points. fixed = 90, sharing = 2, gaps = 24, free =
    // 500 − 24 − 90 = 386, so the result is {90, 193, 193}.
    QList<qreal> widths;
    widths.reserve(columns.size());
    // The early return also keeps `size() - 1` from producing a negative gap count.
    if (columns.isEmpty())
        return widths;
    qreal fixed = 0;
    int sharing = 0;
    for (const ColumnSpec& c : columns) {
        if (c.width)
            fixed += std::max<qreal>(0, *c.width);
        else
            ++sharing;
    }
    const qreal gaps = kColumnSpacing * qreal(columns.size() - 1);
    // When the content is too narrow, free floors at 0. Sharing columns then get 0 while fixed
    // columns keep their widths, so the total can exceed contentWidth.
    const qreal free = std::max<qreal>(0, contentWidth - gaps - fixed);
    // With no sharing column the division is skipped and any leftover width stays unused.
    const qreal share = sharing > 0 ? free / sharing : 0;
    for (const ColumnSpec& c : columns)
        widths << (c.width ? std::max<qreal>(0, *c.width) : share);
    return widths;
}

QList<ColumnSpec> PaneKit::columnsFrom(const QVariant& raw)
{
    QList<ColumnSpec> specs;
    const QVariantList list = plain(raw).toList();
    specs.reserve(list.size());
    for (const QVariant& entry : list) {
        // An entry that is not an object converts to an empty map. It becomes an untitled sharing
        // column aligned left.
        const QVariantMap map = plain(entry).toMap();
        ColumnSpec spec;
        spec.title = map.value(QStringLiteral("title")).toString();
        spec.width = number(map.value(QStringLiteral("width")));
        bool ok = false;
        // Qt.AlignRight arrives from QML as a number. An alignment of 0 or one that does not
        // convert keeps the AlignLeft default.
        const int alignment = map.value(QStringLiteral("alignment")).toInt(&ok);
        if (ok && alignment != 0)
            spec.alignment = Qt::Alignment(alignment);
        specs << spec;
    }
    return specs;
}

QVariantList PaneKit::columnWidths(const QVariant& columns, qreal contentWidth) const
{
    QVariantList widths;
    for (qreal w : columnWidths(columnsFrom(columns), contentWidth))
        widths << w;
    return widths;
}

int PaneKit::columnAlignment(const QVariant& column) const
{
    // The single column is wrapped in a list so that the same parser applies. columnsFrom yields
    // one spec per entry, so first() always exists.
    const QList<ColumnSpec> specs = columnsFrom(QVariantList{column});
    // The vertical bits are masked off, e.g. AlignRight | AlignVCenter reduces to AlignRight.
    // Trailing counts as right, right wins over centre, and anything else, such as AlignJustify,
    // falls back to left.
    const Qt::Alignment horizontal = specs.first().alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        return Qt::AlignRight;
    if (horizontal & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QVariantList PaneKit::columnCells(const QVariant& columns, qreal contentWidth) const
{
    const QList<ColumnSpec> specs = columnsFrom(columns);
    const QList<qreal> widths = columnWidths(specs, contentWidth);
    QVariantList cells;
    cells.reserve(specs.size());
    for (qsizetype i = 0; i < specs.size(); ++i) {
        // The parsed alignment is rebuilt as a one-key map so that columnAlignment reduces it
        // exactly as it does for a single column. The widths come from the shared columnWidths, so
        // header cells and row cells line up.
        const QVariantMap column{{QStringLiteral("alignment"), int(specs[i].alignment)}};
        cells << QVariantMap{{QStringLiteral("title"), specs[i].title},
                             {QStringLiteral("width"), widths[i]},
                             {QStringLiteral("alignment"), columnAlignment(column)}};
    }
    return cells;
}

// --- actions ------------------------------------------------------------------------

void PaneKit::run(const QJSValue& action)
{
    // Null, undefined and any other non-function are silently ignored.
    if (!action.isCallable())
        return;
    const QJSValue result = action.call();
    // A function that throws comes back as an error value. It is logged here rather than
    // propagated, so the caller's binding keeps running.
    if (result.isError())
        qWarning().noquote() << "PaneKit: an action failed:" << result.toString();
}

// --- selection box ------------------------------------------------------------------

SelectionState::State PaneKit::selectionState(qint64 selected, qint64 total)
{
    // Examples: (0, 5) gives None, (3, 5) gives Partial, and (5, 5) and (7, 5) both give All. A
    // total of 0 gives None even when selected is positive.
    if (total <= 0 || selected <= 0)
        return SelectionState::None;
    return selected >= total ? SelectionState::All : SelectionState::Partial;
}

QString PaneKit::selectionSymbol(int state)
{
    switch (state) {
    case SelectionState::Partial:
        return QStringLiteral("minus");
    case SelectionState::All:
        return QStringLiteral("checkmark");
    // Unknown state numbers draw no symbol, the same as None.
    default:
        return {};
    }
}

// Unknown state numbers count as unfilled.
bool PaneKit::selectionFilled(int state) { return state == SelectionState::Partial || state == SelectionState::All; }

// --- tags and byte counts ----------------------------------------------------------

QString PaneKit::safetyText(SafetyLevel level) { return safetyLabel(level); }
QString PaneKit::safetyText(int level)
{
    // Every number other than Safe, unknown values included, shows the caution text.
    return safetyText(level == Safety::Safe ? SafetyLevel::safe : SafetyLevel::caution);
}

QString PaneKit::fateText(Fate::Kind fate)
{
    switch (fate) {
    case Fate::Keep:
        return QStringLiteral("KEEP");
    case Fate::Locked:
        return QStringLiteral("LOCKED");
    case Fate::Delete:
        // Delete breaks out of the switch so that the return after it also covers out-of-range
        // enum values.
        break;
    }
    return QStringLiteral("DELETE");
}
QString PaneKit::fateText(int fate)
{
    // Numbers other than Keep and Locked are mapped to Delete before the text is chosen.
    return fateText(fate == Fate::Keep ? Fate::Keep : fate == Fate::Locked ? Fate::Locked : Fate::Delete);
}

QColor PaneKit::safetyColor(int level) { return level == Safety::Safe ? Palette::success() : Palette::warning(); }

QColor PaneKit::fateColor(int fate)
{
    // Locked is tested first. Any remaining number other than Keep, unknown ones included, gets
    // the Delete warning colour.
    if (fate == Fate::Locked)
        return Palette::textTertiary();
    return fate == Fate::Keep ? Palette::success() : Palette::warning();
}

QString PaneKit::byteText(qint64 bytes) { return Texts::byteCount(bytes); }

// --- paths and reveal ---------------------------------------------------------------

QString PaneKit::localPath(const QVariant& raw)
{
    const QVariant location = plain(raw);
    if (location.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = location.toUrl();
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    const QString text = location.toString();
    // An absolute path text is returned as written, without normalising.
    if (text.startsWith(QLatin1Char('/')))
        return text;
    const QUrl url(text);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QColor PaneKit::revealColor(bool hovered) { return hovered ? Palette::accent() : Palette::textTertiary(); }

QString PaneKit::displayPath(const QVariant& location) { return Texts::displayPath(localPath(location)); }

QString PaneKit::tildePath(const QVariant& location) { return Texts::tildePath(localPath(location)); }

bool PaneKit::reveal(const QVariant& location)
{
    const QString path = localPath(location);
    // Empty paths never reach the platform layer; they are rejected here as a failed reveal.
    if (path.isEmpty())
        return false;
    return Workspace::reveal(path);
}

// --- tool pane -------------------------------------------------------------------------

bool PaneKit::showsHeaderAction(const QString& actionTitle, bool hasAction) { return hasAction && !actionTitle.isEmpty(); }

int PaneKit::currentRowWithin(int current, int count)
{
    // This guard is needed because std::clamp is undefined when count − 1 < 0. Examples: (7, 5)
    // gives 4, (−1, 5) gives 0, and (2, 0) gives −1.
    if (count <= 0)
        return -1;
    return std::clamp(current, 0, count - 1);
}

QString PaneKit::headerActionTitle(bool isBusy, const QString& actionTitle)
{
    return isBusy ? stopTitle() : actionTitle;
}

// --- footer ------------------------------------------------------------------------------

PaneKit::FooterLook PaneKit::footerLook(bool isBusy, const std::optional<DeletionProgress>& progress)
{
    // While idle, the look is Resting whatever progress holds. While busy, the presence of
    // progress alone chooses between the two busy looks.
    if (!isBusy)
        return Resting;
    return progress ? Removing : BusyResting;
}

QString PaneKit::footerProgressLine(const DeletionProgress& p)
{
    // Example: completed 2 of 5 gives "Removing 3 of 5", and completed 5 of 5 stays at 5. With
    // total 0, min(1, 0) gives "Removing 0 of 0". A negative total floors at 0.
    const qint64 current = std::max<qint64>(0, std::min(p.completed + 1, p.total));
    return QStringLiteral("Removing %1 of %2 \u00b7 %3 so far")
        .arg(current)
        .arg(p.total)
        .arg(Texts::byteCount(p.freed));
}

qreal PaneKit::footerBarValue(const DeletionProgress& p)
{
    if (p.total <= 0)
        return 0;
    // Example: 2 of 5 gives 0.4. A completed count past the total is capped at 1.
    return std::clamp(qreal(p.completed) / qreal(p.total), qreal(0), qreal(1));
}

QString PaneKit::footerNameLine(const DeletionProgress& p)
{
    return p.currentName.isEmpty() ? QStringLiteral("Starting\u2026") : p.currentName;
}

QString PaneKit::footerButtonTitle(bool isBusy, const QString& buttonTitle)
{
    return isBusy ? QStringLiteral("Working\u2026") : buttonTitle;
}

QVariantMap PaneKit::progressValue(const DeletionProgress& p)
{
    // These keys must match the ones progressFrom reads, or the values round-trip as zeros.
    return {{QStringLiteral("completed"), p.completed},
            {QStringLiteral("total"), p.total},
            {QStringLiteral("currentName"), p.currentName},
            {QStringLiteral("freed"), p.freed}};
}

std::optional<DeletionProgress> PaneKit::progressFrom(const QVariant& raw)
{
    const QVariant value = plain(raw);
    // Numbers, strings and other non-map values mean no progress. Missing keys inside a map read
    // as 0 or an empty name.
    if (!value.isValid() || value.isNull() || !value.canConvert<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = value.toMap();
    DeletionProgress p;
    p.completed = map.value(QStringLiteral("completed")).toLongLong();
    p.total = map.value(QStringLiteral("total")).toLongLong();
    p.currentName = map.value(QStringLiteral("currentName")).toString();
    p.freed = map.value(QStringLiteral("freed")).toLongLong();
    return p;
}

int PaneKit::footerLook(bool isBusy, const QVariant& progress) const { return footerLook(isBusy, progressFrom(progress)); }

QString PaneKit::footerProgressLine(const QVariant& progress) const
{
    const auto p = progressFrom(progress);
    // Without progress, the line is empty rather than "Removing 0 of 0".
    return p ? footerProgressLine(*p) : QString();
}

qreal PaneKit::footerBarValue(const QVariant& progress) const
{
    const auto p = progressFrom(progress);
    return p ? footerBarValue(*p) : 0;
}

QString PaneKit::footerNameLine(const QVariant& progress) const
{
    const auto p = progressFrom(progress);
    return p ? footerNameLine(*p) : QString();
}

// --- filter chips -------------------------------------------------------------------

ChipStyle PaneKit::chipStyle(bool isSelected, bool isDashed)
{
    // Dashed wins over selected. The dashed style uses a visible outline and a subtitle-coloured
    // title.
    if (isDashed)
        return {Qt::transparent, Palette::white(0.25), true, Palette::textSubtitle()};
    // Non-dashed chips keep an outline of zero alpha, and only the fill strength changes with
    // selection.
    return {Palette::white(isSelected ? 0.10 : 0.04), Palette::white(0), false, Palette::textPrimary()};
}

// --- placeholder ------------------------------------------------------------------------

PaneKit::PlaceholderIndicator PaneKit::placeholderIndicator(std::optional<qreal> progress, bool isBusy)
{
    // A present progress value wins over busy. A progress of 0.5 while busy gives
    // ProgressIndicator.
    if (progress)
        return ProgressIndicator;
    return isBusy ? LoaderIndicator : SymbolIndicator;
}

PaneKit::PlaceholderIndicator PaneKit::placeholderIndicator(const QVariant& progress, bool isBusy) const
{
    return placeholderIndicator(number(progress), isBusy);
}

qreal PaneKit::placeholderProgress(const QVariant& progress)
{
    // Absent progress shows as 0. Example: 1.7 is clamped to 1 and −0.2 to 0.
    return std::clamp(number(progress).value_or(0), qreal(0), qreal(1));
}

bool PaneKit::showsPlaceholderAction(const QString& actionTitle, bool hasAction)
{
    return hasAction && !actionTitle.isEmpty();
}

// --- group rows ---------------------------------------------------------------------------

QString PaneKit::chevronSymbol(bool isExpanded)
{
    return isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

bool PaneKit::isDisclosureKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool PaneKit::togglesDisclosure(int key, bool isExpanded)
{
    // Right on an open group and Left on a closed group return false, so those keys are consumed
    // without changing anything.
    switch (key) {
    case Qt::Key_Right:
        return !isExpanded;
    case Qt::Key_Left:
        return isExpanded;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

QColor PaneKit::groupRowFill(bool hovered) { return hovered ? Palette::white(0.03) : QColor(Qt::transparent); }

QColor PaneKit::detailNameColor(bool dimmed) { return dimmed ? Palette::textSecondary() : Palette::textPrimary(); }
