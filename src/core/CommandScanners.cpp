/*
 * Turns the text printed by command-line tools into CleanCategory values. Each scan runs its
 * commands through runShell or runCommand and checks the text with the local parsers. It measures
 * candidate folders and keeps only those past its size threshold, then ends in CleanCategory::make
 * with whatever items it found, possibly none. The parsers accept only well-formed text and read
 * anything else as absent or zero, so a missing or failing tool leads to fewer items rather than
 * an error.
 */
#include "core/ScanLocations.h"
#include "core/ScannerEngine.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "platform/Texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

// The categories learnt from command-line tools: iOS Simulators (the
// simulator tool's unavailable devices), Docker (the container engine's disk
// report, else its data folders) and Time Machine (the local snapshots).

using namespace ScanLocations;
using Places::Key;

namespace {

const QString kRuntimePrefix = QStringLiteral("com.apple.CoreSimulator.SimRuntime.");
constexpr qint64 kDeviceThreshold = 1'000'000;      // kept when larger
constexpr qint64 kDockerFolderThreshold = 100'000;  // kept when larger
constexpr qint64 kUnknownSnapshotSize = 524'288'000; // 500 MiB

// Error output is discarded inside the shell line, so only standard output reaches the parsers.
const QString kSimulatorListing = QStringLiteral("xcrun simctl list devices unavailable --json 2>/dev/null");
const QString kDockerInfo = QStringLiteral("docker info --format '{{.ID}}' 2>/dev/null");
const QString kDockerDiskUsage = QStringLiteral("docker system df 2>/dev/null");
const QString kSnapshotDates = QStringLiteral("tmutil listlocalsnapshotdates / 2>/dev/null");

// The simulator listing as runtime -> device objects; nullopt when the text
// is not an object whose "devices" maps each runtime to a list of objects.
std::optional<QJsonObject> simulatorDevices(const QString& listing)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(listing.toUtf8(), &error);
    // A parse error, or a top level that is not an object, rejects the whole listing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue devices = doc.object().value(QLatin1String("devices"));
    if (!devices.isObject())
        return std::nullopt;
    const QJsonObject groups = devices.toObject();
    // A single malformed group or device rejects the whole listing, which lets the caller treat
    // each group as an array of objects without further checks.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        const QJsonArray list = it.value().toArray();
        for (const QJsonValue& device : list) {
            if (!device.isObject())
                return std::nullopt;
        }
    }
    return groups;
}

// A device identifier names its folder inside the devices folder; text read
// from a command is accepted only as one plain path component.
bool isPlainComponent(const QString& s)
{
    // Example: "ABC-123" passes, while "", ".", "..", "a/b" and any text with a NUL fail, so the
    // joined folder stays directly inside the devices folder.
    return !s.isEmpty() && s != QLatin1String(".") && s != QLatin1String("..") && !s.contains(QLatin1Char('/'))
           && !s.contains(QChar(0));
}

QString trimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Only spaces and tabs are stripped; a carriage return at the end is kept.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(s.at(begin)))
        ++begin;
    while (end > begin && blank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// Splits at runs of blanks, as awk and the disk table's columns do.
QStringList fields(const QString& line)
{
    QStringList out;
    QString piece;
    // Example: "  Size:  12 B " gives "Size:", "12" and "B"; text that is empty or all blanks
    // gives an empty list.
    for (const QChar c : line) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!piece.isEmpty())
                out << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        out << piece;
    return out;
}

// A decimal integer: an optional sign and digits only, in the 64-bit range.
std::optional<qint64> readInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // Empty text or a lone sign is not a number.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = int(c - u'0');
        // Digits accumulate with the sign already applied, so the most negative 64-bit value
        // parses without overflow. Example "-42": 0*10-4 = -4, then -4*10-2 = -42. An overflow in
        // either step rejects the text.
        if (__builtin_mul_overflow(value, 10, &value)
            || __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}

// A decimal floating-point number, the whole text (an optional leading "+").
std::optional<double> readDecimal(const QString& text)
{
    QByteArray s = text.toUtf8();
    // from_chars takes no leading plus, so one "+" is stripped; "+-1" keeps its plus and then
    // fails.
    if (s.startsWith('+') && !s.startsWith("+-"))
        s.remove(0, 1);
    if (s.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.constData(), s.constData() + s.size(), value);
    // Trailing characters such as "5x" fail. from_chars also accepts "inf" and "nan", which
    // parseDockerSize screens out afterwards.
    if (ec != std::errc() || end != s.constData() + s.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<CleanCategory> ScannerEngine::scanSimulators()
{
    QList<JunkItem> items;
    for (const QString& caches : Places::paths(Key::simulatorCaches)) {
        if (!FileFacts::exists(caches) || !offers(caches))
            continue;
        // Only caches that measure at least one byte become items.
        if (const qint64 size = measure(caches); size >= 1)
            items << JunkItem::make(QStringLiteral("CoreSimulator Caches"), caches, size);
    }
    // Only the first devices folder is used; with none, only the cache items are returned.
    const QString devicesFolder = Places::paths(Key::simulatorDevices).value(0);
    if (devicesFolder.isEmpty())
        return CleanCategory::make(CategoryType::simulators, items);

    // A listing that fails validation adds no device items, but the cache items are still
    // returned.
    const std::optional<QJsonObject> groups = simulatorDevices(runShell(kSimulatorListing));
    if (groups) {
        for (auto group = groups->begin(); group != groups->end(); ++group) {
            const QJsonArray devices = group.value().toArray();
            for (const QJsonValue& value : devices) {
                const QJsonObject device = value.toObject();
                // An empty device object cannot carry a udid and is skipped early.
                if (device.isEmpty())
                    continue;
                const QJsonValue udid = device.value(QLatin1String("udid"));
                if (!udid.isString() || !isPlainComponent(udid.toString()))
                    continue;
                const QString folder = devicesFolder + QLatin1Char('/') + udid.toString();
                if (!FileFacts::exists(folder) || !offers(folder))
                    continue;
                const qint64 size = measure(folder);
                // Devices of at most kDeviceThreshold bytes are left out.
                if (size <= kDeviceThreshold)
                    continue;
                const QJsonValue nameValue = device.value(QLatin1String("name"));
                const QString name = nameValue.isString() ? nameValue.toString() : udid.toString();
                const QJsonValue runtimeValue = device.value(QLatin1String("runtime"));
                const QString runtime =
                    runtimeValue.isString() ? runtimeValue.toString().remove(kRuntimePrefix) : QString();
                items << JunkItem::make(name + QStringLiteral(" (") + runtime + QStringLiteral(") \u2014 unavailable"),
                                        folder, size);
            }
        }
    }
    return CleanCategory::make(CategoryType::simulators, items);
}

std::optional<CleanCategory> ScannerEngine::scanDocker()
{
    QList<JunkItem> items;
    // A non-empty answer to the info query is taken as a running daemon; otherwise the data
    // folders are measured instead.
    if (!runShell(kDockerInfo).isEmpty()) {
        // The daemon answers: its own count of what it can reclaim is the item.
        const qint64 reclaimable = dockerReclaimableBytes(runShell(kDockerDiskUsage));
        // The item's path is the program text, not a folder. With no program text, no item is
        // added even when space is reclaimable.
        const QString program = Places::texts(Key::dockerProgram).value(0);
        if (reclaimable >= 1 && !program.isEmpty())
            items << JunkItem::make(QStringLiteral("Docker reclaimable (images, containers, volumes, cache)"), program,
                                    reclaimable);
    } else {
        for (const QString& folder : Places::paths(Key::dockerData)) {
            if (!FileFacts::exists(folder) || !offers(folder))
                continue;
            // A folder must be strictly larger than kDockerFolderThreshold to be kept.
            if (const qint64 size = measure(folder); size > kDockerFolderThreshold)
                items << JunkItem::make(lastComponent(folder), folder, size);
        }
    }
    return CleanCategory::make(CategoryType::dockerData, items);
}

std::optional<CleanCategory> ScannerEngine::scanTimeMachine()
{
    QList<JunkItem> items;
    const QString prefix = Places::texts(Key::localSnapshots).value(0);
    // Without a snapshot prefix, no command runs and the category has no items.
    if (prefix.isEmpty())
        return CleanCategory::make(CategoryType::timeMachine, items);
    const QStringList lines = runShell(kSnapshotDates).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Lines with no dash, or of eight characters or fewer, are skipped.
        if (!line.contains(QLatin1Char('-')) || line.size() <= 8)
            continue; // the heading and blank lines
        const QString date = trimBlanks(line);
        if (date.isEmpty())
            continue;
        // The snapshot date is text read from a command: it is matched in the
        // listing here, never put into a shell line.
        const QString listing = runCommand(QStringLiteral("diskutil"),
                                           {QStringLiteral("apfs"), QStringLiteral("listSnapshots"), QStringLiteral("/")});
        // A size that cannot be read as one integer falls back to kUnknownSnapshotSize. This
        // covers no matching line and several matched sizes joined by newlines.
        const qint64 size = readInteger(snapshotSizeText(listing, date).trimmed()).value_or(kUnknownSnapshotSize);
        // A date not in this form keeps its raw text in the shown name; the item's path is always
        // the prefix followed by the raw date.
        const QDateTime when = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd-HHmmss"));
        const QString shown = when.isValid() ? Texts::mediumDateShortTime(when) : date;
        items << JunkItem::make(QStringLiteral("Snapshot \u2014 ") + shown, prefix + date, size);
    }
    return CleanCategory::make(CategoryType::timeMachine, items);
}

QString ScannerEngine::snapshotSizeText(const QString& listing, const QString& date)
{
    // grep -A3 <date>: each matching line and the three lines after it.
    const QStringList lines = listing.split(QLatin1Char('\n'));
    QStringList printed;
    qsizetype contextUntil = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An empty date matches nothing, so the result is empty. A match sets the window to its
        // own line plus the next three, and a later match moves the window on.
        if (!date.isEmpty() && lines[i].contains(date))
            contextUntil = i + 3;
        // Only lines inside a window are looked at; every earlier and later line is skipped.
        if (i > contextUntil)
            continue;
        // | grep Size | awk '{print $2}'
        if (lines[i].contains(QLatin1String("Size"))) {
            const QStringList f = fields(lines[i]);
            // As awk does, a matched line with no second field contributes an empty entry.
            printed << (f.size() >= 2 ? f[1] : QString());
        }
    }
    return printed.join(QLatin1Char('\n')).trimmed();
}

qint64 ScannerEngine::parseDockerSize(const QString& text)
{
    struct Unit {
        QLatin1String suffix;
        double factor;
    };
    // Order matters because "B" ends every other suffix. Longer suffixes are tried first, so
    // "1.5GB" reads as 1.5 * 1e9 rather than failing on "1.5G".
    static const Unit units[] = {
        {QLatin1String("TB"), 1e12}, {QLatin1String("GB"), 1e9}, {QLatin1String("MB"), 1e6},
        {QLatin1String("kB"), 1e3},  {QLatin1String("B"), 1.0},
    };
    QString t = text;
    // A comma is read as the decimal point, so "1,5GB" gives 1.5e9.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    for (const Unit& unit : units) {
        if (!t.endsWith(unit.suffix))
            continue;
        const std::optional<double> number = readDecimal(t.chopped(unit.suffix.size()));
        // When the text before a matched suffix is not a number, the shorter suffixes are still
        // tried down to "B". Example: "xGB" fails on "GB" and then on "B", giving 0.
        if (!number)
            continue;
        // Fractional bytes are truncated toward zero, so "1.2345kB" gives 1234.
        const double bytes = std::trunc(*number * unit.factor);
        // A value that no byte count can hold (inf, nan, 1e30GB) reads as nothing.
        if (!std::isfinite(bytes) || bytes >= 9.2e18 || bytes <= -9.2e18)
            return 0;
        return qint64(bytes);
    }
    return 0;
}

qint64 ScannerEngine::dockerReclaimableBytes(const QString& table)
{
    const QStringList lines = table.split(QLatin1Char('\n'));
    // Text without a second line has no data rows; empty text splits into one line.
    if (lines.size() < 2)
        return 0;
    qint64 sum = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList pieces = fields(lines[i]);
        // Rows of at most three fields are skipped, blank lines included.
        if (pieces.size() <= 3)
            continue;
        // The reclaimable column; the last piece is its percentage.
        if (__builtin_add_overflow(sum, parseDockerSize(pieces[pieces.size() - 2]), &sum))
            return 0;
    }
    // Example: the row "Images 5 2 1.2GB 800MB (66%)" adds 800MB, that is 8e8 bytes. An
    // overflowing sum returns 0 for the whole table.
    return sum;
}
