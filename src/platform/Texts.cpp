/*
 * Builds fixed English texts for byte counts, counts, name lists, relative dates and paths, and
 * locale-aware date texts. Byte counts are rounded by roundTo before the unit is chosen and
 * printed by trimmedNumber. dayMonth, mediumDate and mediumDateShortTime all start from
 * mediumDateFormat, so a change to that pattern reaches all three. Path texts go through
 * withoutTrailingSlashes and tildePath, which leftOut and displayPath reuse.
 */
#include "platform/Texts.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace Texts {
namespace {

// Prints with a fixed number of decimals, then drops trailing zeros and a bare point: 2.50 gives
// "2.5" and 1.0 gives "1". A text without a point keeps its zeros, so 100 stays "100".
QString trimmedNumber(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // Rounds half away from zero at the given decimals: 1.25 with one decimal gives 12.5, rounded
    // to 13, so 1.3.
    return std::round(value * f) / f;
}

} // namespace

QString byteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 0) {
        // Negating the smallest qint64 would overflow, so it is first moved up by one byte.
        if (bytes == std::numeric_limits<qint64>::min())
            bytes += 1;
        return QLatin1Char('-') + byteCount(-bytes);
    }
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");

    struct Unit { const char* name; double factor; int decimals; };
    static constexpr Unit units[] = {
        {"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2},
    };
    constexpr int count = int(std::size(units));
    for (int i = 0; i < count; ++i) {
        // Rounding comes before the test, so a unit that rounds to 1,000 hands over to the next
        // one. For example, 999,999 bytes gives 999.999 KB, rounded to 1000, so the loop goes on
        // to MB. There it gives 1.0 MB, printed "1 MB".
        const double v = roundTo(double(bytes) / units[i].factor, units[i].decimals);
        // PB is the last unit, so larger counts stay in PB with more than three digits.
        if (v < 1000.0 || i == count - 1)
            return trimmedNumber(v, units[i].decimals) + QLatin1Char(' ') + QLatin1String(units[i].name);
    }
    // Not reached: the last unit always returns.
    return {};
}

QString counted(qint64 count, const QString& one, const QString& many)
{
    // Only exactly 1 takes the singular; 0 and negative counts take the plural.
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString lockedNotice(qint64 count, const QString& one, const QString& many)
{
    if (count == 1)
        return counted(count, one, many) + QStringLiteral(" cannot be moved to the Trash and stays where it is. It shows why.");
    return counted(count, one, many)
        + QStringLiteral(" cannot be moved to the Trash and stay where they are. Each shows why.");
}

QString relativeDate(const QDateTime& date, const QDateTime& now, RelativeStyle style)
{
    if (!date.isValid() || !now.isValid())
        return {};
    // secsTo is positive when `date` is earlier than `now`, which picks "ago" over "in" below.
    const qint64 diff = date.secsTo(now); // positive: in the past
    const qint64 mag = std::llabs(diff);
    if (mag < 1)
        return QStringLiteral("now");

    struct Unit { qint64 seconds; const char* one; const char* many; const char* abbrOne; const char* abbrMany; };
    static constexpr Unit units[] = {
        {365 * 86400, "year", "years", "yr.", "yr."},
        {30 * 86400, "month", "months", "mo.", "mo."},
        {7 * 86400, "week", "weeks", "wk.", "wk."},
        {86400, "day", "days", "day", "days"},
        {3600, "hour", "hours", "hr.", "hr."},
        {60, "minute", "minutes", "min.", "min."},
        {1, "second", "seconds", "sec.", "sec."},
    };
    // Units run from largest to smallest, and the first one that fits wins. For example, 90
    // seconds in the past skips years through hours and gives "1 minute ago".
    for (const Unit& u : units) {
        if (mag < u.seconds)
            continue;
        // Integer division truncates: 119 seconds is "1 minute" and 45 days is "1 month".
        const qint64 n = mag / u.seconds;
        const char* word = style == RelativeStyle::Full ? (n == 1 ? u.one : u.many)
                                                        : (n == 1 ? u.abbrOne : u.abbrMany);
        const QString phrase = QString::number(n) + QLatin1Char(' ') + QLatin1String(word);
        return diff > 0 ? phrase + QStringLiteral(" ago") : QStringLiteral("in ") + phrase;
    }
    // Not reached: any mag of at least 1 fits the seconds unit.
    return QStringLiteral("now");
}

QString relativeDate(const QDateTime& date, RelativeStyle style)
{
    return relativeDate(date, QDateTime::currentDateTime(), style);
}

QString mediumDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Leave out the weekday ("dddd" or "ddd") with the separator that follows
    // it, or, at the end, the one before it.
    static const QRegularExpression leadingWeekday(QStringLiteral("(?<!d)d{3,4}(?!d)[\\s,;\u060c]*"));
    // The lookarounds take only runs of exactly three or four d's, so the day numbers "d" and "dd"
    // are kept.
    static const QRegularExpression trailingWeekday(QStringLiteral("[\\s,;\u060c]*(?<!d)d{3,4}$"));
    // A weekday at the end loses the separator before it. Otherwise every weekday match is removed
    // with the separator after it, so "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy".
    const QRegularExpressionMatch atEnd = trailingWeekday.match(format);
    if (atEnd.hasMatch() && atEnd.capturedStart() > 0)
        format.remove(atEnd.capturedStart(), atEnd.capturedLength());
    else
        format.remove(leadingWeekday);
    // A full month name becomes its abbreviation.
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Trimming drops whitespace that a removal left at either edge.
    return format.trimmed();
}

QString dayMonth(const QDateTime& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    // The medium date's pattern without the year and the separators next to it.
    QString format = mediumDateFormat(locale);
    static const QRegularExpression year(QStringLiteral("[\\s,]*y+[.\u5e74\ub144]?[\\s,]*"));
    const QRegularExpressionMatch found = year.match(format);
    if (found.hasMatch()) {
        // A year between two fields is replaced by one space so they do not run together. At
        // either edge it simply goes, so "MMM d, yyyy" becomes "MMM d".
        const bool inside = found.capturedStart() > 0 && found.capturedEnd() < format.size();
        format.replace(found.capturedStart(), found.capturedLength(), inside ? QStringLiteral(" ") : QString());
    }
    // The date is taken in local time, as in mediumDate.
    return locale.toString(date.toLocalTime().date(), format.trimmed());
}

QString mediumDate(const QDateTime& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    return locale.toString(date.toLocalTime().date(), mediumDateFormat(locale));
}

QString mediumDateShortTime(const QDateTime& date, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    return mediumDate(date, locale) + QStringLiteral(", ")
           + locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

namespace {

// `path` without trailing slashes; "/" stays "/".
QString withoutTrailingSlashes(const QString& path)
{
    qsizetype end = path.size();
    // The end > 1 bound keeps a lone "/", so "///" gives "/".
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end);
}

} // namespace

QString tildePath(const QString& path, const QString& rawHome)
{
    const QString home = withoutTrailingSlashes(rawHome);
    // The home folder must be absolute and longer than "/"; otherwise nothing is replaced.
    if (home.size() < 2 || !home.startsWith(QLatin1Char('/')))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The character after the home prefix must be "/", so with home /home/al the path /home/alice
    // is left as it is.
    if (path.size() > home.size() && path.startsWith(home) && path.at(home.size()) == QLatin1Char('/'))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString tildePath(const QString& path) { return tildePath(path, QDir::homePath()); }

QString listed(const QStringList& names)
{
    // value(0) gives an empty text for an empty list and the only name for a list of one.
    if (names.size() < 2)
        return names.value(0);
    // The last name is joined with " and ": ["A", "B", "C"] gives "A, B and C".
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

QString leftOut(const QStringList& folders)
{
    if (folders.isEmpty())
        return {};
    QStringList shown;
    for (const QString& folder : folders)
        shown << tildePath(folder);
    return listed(shown) + (folders.size() == 1 ? QStringLiteral(" did not answer and was left out")
                                        : QStringLiteral(" did not answer and were left out"));
}

QString displayPath(const QString& rawPath, const QString& home)
{
    const QString path = withoutTrailingSlashes(rawPath);
    if (path.isEmpty())
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {}; // a bare name has no folder to show
    // "/etc" has its slash at index 0, so its parent is "/".
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString shown = tildePath(parent, home);
    // tildePath may return "~" or "/". A closing slash is added only when missing, so "/" is never
    // doubled and "~" becomes "~/".
    return shown.endsWith(QLatin1Char('/')) ? shown : shown + QLatin1Char('/');
}

QString displayPath(const QString& path) { return displayPath(path, QDir::homePath()); }

} // namespace Texts
