#pragma once

#include "core/DiskMonitor.h"
#include "ui/components/Sections.h"

#include <QColor>
#include <QString>

#include <optional>

// The texts and rules of the sidebar: the disk card, each tool row's size,
// percent, finished mark and tooltip. Pure functions of the values the
// sidebar observes; AppShellModel applies them.
namespace SidebarRules {

// A tool's latest totals as the sidebar reads them.
struct ToolTotal {
    qint64 bytes = 0;
    qint64 items = 0;
};

// What a tool is doing now, as the sidebar reads it.
struct Activity {
    enum class Kind { Idle, Running, Progress, Finished };
    Kind kind = Kind::Idle;
    double fraction = 0; // Progress
    QString summary;     // Finished
};

// What a row shows at its right.
enum class TrailingKind {
    None,     // nothing
    Value,    // the row's size or percent (`trailing`)
    Percent,  // the tool's own progress
    Finished, // the finished mark and its summary
};

struct Trailing {
    TrailingKind kind = TrailingKind::None;
    QString text;
    friend bool operator==(const Trailing&, const Trailing&) = default;
};

// "Morvane", beside the mark at the top.
QString brandName();

// A fraction as a whole percent, cut (not rounded): 0.416 -> 41, 0.929 -> 92.
// Tolerates the binary error of a product like 0.29 * 100 (-> 29, not 28).
// Clamped to 0...100; a fraction that is not a number gives 0.
int truncatedPercent(double fraction);

// --- disk card ---------------------------------------------------------------
// used / total, clamped to 0...1; nothing when the volume could not be read
// (a total of 0), so that no figure is made up.
std::optional<double> usedFraction(const DiskStats& stats);
// "<p>% full" with p = used / total as a cut percent, computed exactly on
// the byte counts; empty when there is no fraction.
QString percentFullText(const DiskStats& stats);
// The fill turns to the warning colour above 90 % used (exactly 90 % is not).
bool isNearlyFull(const DiskStats& stats);
QColor fillColor(const DiskStats& stats);
// The usage bar's fill width in a bar `width` wide: never below 0 nor above
// the bar, 0 without a fraction.
double fillWidth(double width, const DiskStats& stats);
// "<free> free of <total>".
QString freeLine(const DiskStats& stats);

// --- tool rows ---------------------------------------------------------------
// The size or percent at the right of a row when the tool shows no activity:
// Storage never; the Smart Scan its scan's percent while it scans
// (`scanProgress` set); else the tool's total bytes when it has at least 1.
std::optional<QString> trailingText(Sections::Section section, std::optional<double> scanProgress,
                                    std::optional<ToolTotal> total);
// The sentence about a tool's latest results; nothing without a total of at
// least 1 byte, and never for Storage.
std::optional<QString> helpText(Sections::Section section, std::optional<ToolTotal> total);
// The row's tooltip: the help text, or the tool's title without one.
QString tooltip(Sections::Section section, const std::optional<QString>& help);
// The icon is replaced by the small loader while the tool runs or reports progress.
bool showsLoader(Activity::Kind kind);
// What the row shows at its right: the progress percent, the finished mark
// with its summary, else `trailing` when present.
Trailing trailingPart(const Activity& activity, const std::optional<QString>& trailing);

} // namespace SidebarRules
