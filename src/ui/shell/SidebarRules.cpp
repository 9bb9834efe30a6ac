/*
 * Computes the disk card's figures and each tool row's texts from DiskStats, tool totals and
 * activity; it keeps no state. Percents are cut, never rounded. truncatedPercent() works on
 * doubles with a small tolerance, while percentFullText() and isNearlyFull() work on the byte
 * counts in 128-bit integers, so their products cannot overflow. trailingText() and helpText()
 * give a row's idle value and its tooltip sentence. trailingPart() chooses between the activity's
 * own mark and that idle value.
 */
#include "ui/shell/SidebarRules.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"

#include <algorithm>
#include <cmath>

namespace SidebarRules {

QString brandName() { return QStringLiteral("Morvane"); }

int truncatedPercent(double fraction)
{
    // NaN and infinities give 0 here, since std::clamp below would pass a NaN through to the int
    // conversion.
    if (!std::isfinite(fraction))
        return 0;
    // A small allowance so that 0.29 * 100 = 28.999999999999996 counts as 29;
    // far below any real difference of a hundredth.
    const double percent = std::floor(fraction * 100.0 + 1e-7);
    // Example: 1.5 gives floor(150.0000001) = 150, clamped to 100; -0.2 gives -20, clamped to 0.
    return int(std::clamp(percent, 0.0, 100.0));
}

std::optional<double> usedFraction(const DiskStats& stats)
{
    // Rejecting a zero or negative total also keeps the division below from dividing by zero.
    if (stats.totalBytes <= 0)
        return std::nullopt;
    const double fraction = double(stats.usedBytes) / double(stats.totalBytes);
    if (!std::isfinite(fraction))
        return std::nullopt;
    return std::clamp(fraction, 0.0, 1.0);
}

QString percentFullText(const DiskStats& stats)
{
    if (!usedFraction(stats))
        return {};
    // On the byte counts themselves, so that the cut is exact.
    const auto used = std::clamp<__int128>(stats.usedBytes, 0, stats.totalBytes);
    // used is clamped to 0...total first, so the result stays within 0...100. Example: 1 of 3
    // bytes gives 100 / 3 = 33, cut.
    const auto percent = used * 100 / __int128(stats.totalBytes);
    return QStringLiteral("%1% full").arg(qint64(percent));
}

bool isNearlyFull(const DiskStats& stats)
{
    if (stats.totalBytes <= 0)
        return false;
    // Compares used × 10 with total × 9 instead of a fraction. With a total of 100, 90 used gives
    // 900 > 900, which is false; 91 used gives 910 > 900, which is true.
    return __int128(stats.usedBytes) * 10 > __int128(stats.totalBytes) * 9;
}

QColor fillColor(const DiskStats& stats)
{
    return isNearlyFull(stats) ? Palette::warning() : QColor::fromRgbF(0.56f, 0.56f, 0.56f);
}

double fillWidth(double width, const DiskStats& stats)
{
    // The negated test also sends a NaN width to 0.
    if (!(width > 0))
        return 0;
    return width * usedFraction(stats).value_or(0);
}

QString freeLine(const DiskStats& stats)
{
    return QStringLiteral("%1 free of %2").arg(Texts::byteCount(stats.freeBytes), Texts::byteCount(stats.totalBytes));
}

std::optional<QString> trailingText(Sections::Section section, std::optional<double> scanProgress,
                                    std::optional<ToolTotal> total)
{
    if (section == Sections::Storage)
        return std::nullopt;
    // While the Smart Scan scans, its percent replaces its total. Other sections ignore
    // scanProgress.
    if (section == Sections::SmartScan && scanProgress)
        return QStringLiteral("%1%").arg(truncatedPercent(*scanProgress));
    // A total of 0 bytes shows nothing rather than a zero size.
    if (total && total->bytes >= 1)
        return Texts::byteCount(total->bytes);
    return std::nullopt;
}

std::optional<QString> helpText(Sections::Section section, std::optional<ToolTotal> total)
{
    if (!total || total->bytes < 1)
        return std::nullopt;
    const QString size = Texts::byteCount(total->bytes);
    switch (section) {
    case Sections::SmartScan:
        return size + QStringLiteral(" of junk found in ")
               + Texts::counted(total->items, QStringLiteral("item"), QStringLiteral("items"));
    case Sections::Storage:
        return std::nullopt;
    case Sections::Duplicates:
        return size + QStringLiteral(" reclaimable across ")
               + Texts::counted(total->items, QStringLiteral("extra copy"), QStringLiteral("extra copies"));
    case Sections::LargeFiles:
        return Texts::counted(total->items, QStringLiteral("file"), QStringLiteral("files"))
               + QStringLiteral(" over the size threshold, ") + size + QStringLiteral(" in total");
    case Sections::SystemData:
        return PlatformWords::systemDataSidebarHelp(size);
    case Sections::Uninstaller:
        return Texts::counted(total->items, QStringLiteral("app"), QStringLiteral("apps"))
               + QStringLiteral(" installed, ") + size + QStringLiteral(" on disk");
    case Sections::Privacy:
        return Texts::counted(total->items, QStringLiteral("trail"), QStringLiteral("trails")) + QStringLiteral(", ")
               + size;
    }
    // Reached only for a section value outside the switch's cases.
    return std::nullopt;
}

QString tooltip(Sections::Section section, const std::optional<QString>& help)
{
    return help ? *help : Sections::title(section);
}

bool showsLoader(Activity::Kind kind) { return kind == Activity::Kind::Running || kind == Activity::Kind::Progress; }

Trailing trailingPart(const Activity& activity, const std::optional<QString>& trailing)
{
    // Progress and Finished carry their own text. Idle and Running fall through to the row's idle
    // value, so a Running tool still shows its size.
    switch (activity.kind) {
    case Activity::Kind::Progress:
        return {TrailingKind::Percent, QStringLiteral("%1%").arg(truncatedPercent(activity.fraction))};
    case Activity::Kind::Finished:
        return {TrailingKind::Finished, activity.summary};
    case Activity::Kind::Idle:
    case Activity::Kind::Running:
        break;
    }
    if (trailing)
        return {TrailingKind::Value, *trailing};
    return {};
}

} // namespace SidebarRules
