#pragma once

#include "core/SharedTypes.h"

#include <QColor>
#include <QFont>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <optional>

// The texts and rules of the tool-pane kit (ColumnHeader, SelectionBox,
// SafetyTag, FateTag, ByteText, RevealButton, ToolPane, IndeterminateBar,
// ToolFooter, the filter bar, the group and detail rows, ToolPlaceholder).
// The QML files hold layout and bindings only; every text, every choice of
// look and every number they show comes from here. Main thread only.

// The three-state selection of a row or a group. QML: SelectionState.None,
// SelectionState.Partial, SelectionState.All.
namespace SelectionState {
Q_NAMESPACE
QML_ELEMENT
enum State { None, Partial, All };
Q_ENUM_NS(State)
} // namespace SelectionState

// What will happen to one file. QML: Fate.Keep, Fate.Delete, Fate.Locked
// (the removal would refuse it: it stays, neither kept by choice nor deleted).
namespace Fate {
Q_NAMESPACE
QML_ELEMENT
enum Kind { Keep, Delete, Locked };
Q_ENUM_NS(Kind)
} // namespace Fate

// The safety of a finding as QML passes it: the values of SafetyLevel.
// QML: Safety.Safe, Safety.Caution.
namespace Safety {
Q_NAMESPACE
QML_ELEMENT
enum Level { Safe = int(SafetyLevel::safe), Caution = int(SafetyLevel::caution) };
Q_ENUM_NS(Level)
} // namespace Safety

// One column of a table: its title (callers pass capitals, or nothing), a
// fixed width in points or none (the column shares the free width), and where
// the title sits (leading or trailing; vertically always centred). In QML a
// column is a plain object: { title: "SIZE", width: 90, alignment: Qt.AlignRight };
// `width` left out, null or undefined means a sharing column, `alignment` left
// out means Qt.AlignLeft.
struct ColumnSpec {
    QString title;
    std::optional<qreal> width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The look of a filter chip.
struct ChipStyle {
    QColor fill;
    QColor outline;  // drawn in every style (transparent when not dashed), so the size never changes
    bool dashed = false;
    QColor title;
    friend bool operator==(const ChipStyle&, const ChipStyle&) = default;
};

class PaneKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Layout numbers shared by the header, the rows and every table built on them.
    Q_PROPERTY(qreal sidePadding READ sidePadding CONSTANT)
    Q_PROPERTY(qreal columnSpacing READ columnSpacing CONSTANT)
    Q_PROPERTY(qreal detailIndent READ detailIndent CONSTANT)
    // The busy bar's segment: its share of the bar's width and the time one
    // sweep across takes, in milliseconds.
    Q_PROPERTY(qreal barSegmentFraction READ barSegmentFraction CONSTANT)
    Q_PROPERTY(int barSweepDuration READ barSweepDuration CONSTANT)
    Q_PROPERTY(QString revealHelp READ revealHelp CONSTANT)
    Q_PROPERTY(QString stopTitle READ stopTitle CONSTANT) // "Stop"
    // The wait before a busy indicator shows (DelayedAppearance's), in ms.
    Q_PROPERTY(int appearanceDelay READ appearanceDelay CONSTANT)

    // Colours and fonts of the kit that the palette does not name.
    Q_PROPERTY(QColor selectionOutline READ selectionOutline CONSTANT) // white 0.35, the empty box
    Q_PROPERTY(QColor barTrack READ barTrack CONSTANT)                 // white 0.08, the busy bar's track
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)       // white 0.1, a progress bar's track
    Q_PROPERTY(QColor dividerColor READ dividerColor CONSTANT)         // white 0.12, FilterDivider
    Q_PROPERTY(QColor detailRowFill READ detailRowFill CONSTANT)       // white 0.02, every detail row
    Q_PROPERTY(QFont columnTitleFont READ columnTitleFont CONSTANT)    // 11 px semibold, tracking 0.3
    Q_PROPERTY(QFont fateFont READ fateFont CONSTANT)                  // 10 px bold, tracking 0.4
    Q_PROPERTY(QFont pathFont READ pathFont CONSTANT)                  // monospaced, the folder line

public:
    // The three looks of ToolFooter: resting texts with the removal button;
    // resting texts with "Working…" while a removal runs without progress yet;
    // progress line, bar and name line while a removal runs.
    enum FooterLook { Resting, BusyResting, Removing };
    Q_ENUM(FooterLook)
    // What ToolPlaceholder shows above its title.
    enum PlaceholderIndicator { ProgressIndicator, LoaderIndicator, SymbolIndicator };
    Q_ENUM(PlaceholderIndicator)

    explicit PaneKit(QObject* parent = nullptr);
    static PaneKit* create(QQmlEngine*, QJSEngine*);

    static constexpr qreal kSidePadding = 24;
    static constexpr qreal kColumnSpacing = 12;
    static constexpr qreal kDetailIndent = 52;
    static qreal sidePadding() { return kSidePadding; }
    static qreal columnSpacing() { return kColumnSpacing; }
    static qreal detailIndent() { return kDetailIndent; }
    static qreal barSegmentFraction() { return 0.3; }
    static int barSweepDuration() { return 1800; }
    static QString revealHelp();
    static QString stopTitle();
    static int appearanceDelay();

    static QColor selectionOutline();
    static QColor barTrack();
    static QColor progressTrack();
    static QColor dividerColor();
    static QColor detailRowFill();
    static QFont columnTitleFont();
    static QFont fateFont();
    static QFont pathFont();

    // --- columns ---------------------------------------------------------------
    // The widths of the columns laid side by side, 12 points apart, in
    // `contentWidth` (the row's width without its 24-point sides): a column
    // with a width is exactly that wide (a negative one counts as 0); the
    // columns without one split equally what the fixed columns and the gaps
    // leave, never less than 0. ColumnHeader and every row of a table call this,
    // so their cells line up.
    static QList<qreal> columnWidths(const QList<ColumnSpec>& columns, qreal contentWidth);
    // A QML column list (see ColumnSpec) read into specs; entries that are not
    // objects count as sharing columns without a title.
    static QList<ColumnSpec> columnsFrom(const QVariant& list);
    Q_INVOKABLE QVariantList columnWidths(const QVariant& columns, qreal contentWidth) const;
    // The title's horizontal alignment (Text.AlignLeft, AlignRight or AlignHCenter).
    Q_INVOKABLE int columnAlignment(const QVariant& column) const;
    // The columns laid out in `contentWidth`: one object per column with its
    // title, width and horizontal alignment, ready for a Repeater.
    Q_INVOKABLE QVariantList columnCells(const QVariant& columns, qreal contentWidth) const;

    // --- actions ---------------------------------------------------------------
    // The kit's optional actions are JavaScript functions held in `var`
    // properties; null or undefined means none (the control is left out or
    // does nothing). isAction() tells whether one is given, run() calls it
    // (nothing for none) and warns with the script's error if it throws.
    Q_INVOKABLE static bool isAction(const QJSValue& action) { return action.isCallable(); }
    Q_INVOKABLE static void run(const QJSValue& action);

    // --- selection box ---------------------------------------------------------
    // The state of a row or group of which `selected` of `total` members are
    // selected: None for none (also when there are no members), All for all,
    // Partial in between.
    Q_INVOKABLE static SelectionState::State selectionState(qint64 selected, qint64 total);
    // The symbol drawn over the filled box: "" (None: outline only), "minus"
    // (Partial), "checkmark" (All).
    Q_INVOKABLE static QString selectionSymbol(int state);
    Q_INVOKABLE static bool selectionFilled(int state);
    Q_INVOKABLE static qreal selectionCornerRadius(qreal size) { return size * 0.25; }
    Q_INVOKABLE static qreal selectionGlyphSize(qreal size) { return size * 0.62; }

    // --- tags and byte counts ----------------------------------------------------
    static QString safetyText(SafetyLevel level);
    static QString fateText(Fate::Kind fate);
    // "Safe" or "Review" for a Safety level.
    Q_INVOKABLE static QString safetyText(int level);
    Q_INVOKABLE static QString fateText(int fate);
    // Palette.success for safe, Palette.warning for caution.
    Q_INVOKABLE static QColor safetyColor(int level);
    // Palette.success for keep, Palette.warning for delete, Palette.textTertiary for locked.
    Q_INVOKABLE static QColor fateColor(int fate);
    // The byte count as the whole system shows it (file style, decimal units).
    Q_INVOKABLE static QString byteText(qint64 bytes);

    // --- paths and reveal ----------------------------------------------------------
    // The folder line of a file: its parent folder with the home folder as "~"
    // and a closing "/". Takes a path or a file URL (a url or a string).
    Q_INVOKABLE static QString displayPath(const QVariant& location);
    // A path or file URL itself with the home folder as "~" ("~/Downloads").
    Q_INVOKABLE static QString tildePath(const QVariant& location);
    // Shows the item in the file manager through the platform layer; false when
    // nothing took the request (an empty or non-local location included).
    Q_INVOKABLE static bool reveal(const QVariant& location);
    // A local path from a path text or a file URL; empty for anything else.
    static QString localPath(const QVariant& location);
    // Whether a row shows a folder line and a reveal button for `location`.
    Q_INVOKABLE static bool hasPath(const QVariant& location) { return !localPath(location).isEmpty(); }
    // The magnifying glass: Palette.accent while hovered, else Palette.textTertiary.
    Q_INVOKABLE static QColor revealColor(bool hovered);

    // --- tool pane -------------------------------------------------------------------
    // The header button exists only when the screen gives both a title and an
    // action; it reads "Stop" while the tool is busy.
    Q_INVOKABLE static bool showsHeaderAction(const QString& actionTitle, bool hasAction);
    Q_INVOKABLE static QString headerActionTitle(bool isBusy, const QString& actionTitle);
    // The busy bar shows while the tool is busy unless the rows show their own loader.
    Q_INVOKABLE static bool showsBusyBar(bool isBusy, bool rowsShowLoader) { return isBusy && !rowsShowLoader; }
    // The current row of a list the keys walk (ToolPane.keyboardRows) once
    // its rows changed: a list with rows always has one, the row nearest
    // `current` (after a removal left it past the end: the last row); -1
    // without rows.
    Q_INVOKABLE static int currentRowWithin(int current, int count);

    // --- footer ------------------------------------------------------------------------
    static FooterLook footerLook(bool isBusy, const std::optional<DeletionProgress>& progress);
    // "Removing 3 of 5 · 1.2 MB so far": the item worked on is completed + 1,
    // never more than total.
    static QString footerProgressLine(const DeletionProgress& progress);
    // completed / total, capped to 0…1; 0 when total is 0.
    static qreal footerBarValue(const DeletionProgress& progress);
    // The current item's name, "Starting…" while there is none yet.
    static QString footerNameLine(const DeletionProgress& progress);
    Q_INVOKABLE static QString footerButtonTitle(bool isBusy, const QString& buttonTitle);
    Q_INVOKABLE static bool footerButtonEnabled(bool isBusy, bool isEnabled) { return !isBusy && isEnabled; }
    Q_INVOKABLE static bool footerShowsStop(bool isBusy, bool hasStop) { return isBusy && hasStop; }

    // A removal's progress as QML holds it: an object with completed, total,
    // currentName and freed; null or undefined for none. View models hand their
    // progress to QML with progressValue().
    static QVariantMap progressValue(const DeletionProgress& progress);
    static std::optional<DeletionProgress> progressFrom(const QVariant& value);
    Q_INVOKABLE int footerLook(bool isBusy, const QVariant& progress) const;
    Q_INVOKABLE QString footerProgressLine(const QVariant& progress) const;
    Q_INVOKABLE qreal footerBarValue(const QVariant& progress) const;
    Q_INVOKABLE QString footerNameLine(const QVariant& progress) const;

    // --- filter chips ----------------------------------------------------------------
    static ChipStyle chipStyle(bool isSelected, bool isDashed);
    Q_INVOKABLE static QColor chipFill(bool isSelected, bool isDashed) { return chipStyle(isSelected, isDashed).fill; }
    Q_INVOKABLE static QColor chipOutline(bool isSelected, bool isDashed) { return chipStyle(isSelected, isDashed).outline; }
    Q_INVOKABLE static QColor chipTitleColor(bool isSelected, bool isDashed) { return chipStyle(isSelected, isDashed).title; }

    // --- placeholder --------------------------------------------------------------------
    // A progress value is present when it is a number (not NaN); it is shown
    // clamped to 0…1.
    static PlaceholderIndicator placeholderIndicator(std::optional<qreal> progress, bool isBusy);
    Q_INVOKABLE PlaceholderIndicator placeholderIndicator(const QVariant& progress, bool isBusy) const;
    Q_INVOKABLE static qreal placeholderProgress(const QVariant& progress);
    // The button exists only when both a title and an action are given.
    Q_INVOKABLE static bool showsPlaceholderAction(const QString& actionTitle, bool hasAction);

    // --- group and detail rows -------------------------------------------------------------
    Q_INVOKABLE static QString chevronSymbol(bool isExpanded);
    // The keys a focused group row takes for its disclosure: Left, Right,
    // Return and Enter.
    Q_INVOKABLE static bool isDisclosureKey(int key);
    // Whether `key` opens or closes the focused group: Right opens a closed
    // one, Left closes an open one, Return and Enter toggle.
    Q_INVOKABLE static bool togglesDisclosure(int key, bool isExpanded);
    // White 0.03 while the pointer is over a group row, else clear.
    Q_INVOKABLE static QColor groupRowFill(bool hovered);
    // A detail row's name: Palette.textSecondary when dimmed, else Palette.textPrimary.
    Q_INVOKABLE static QColor detailNameColor(bool dimmed);
};
