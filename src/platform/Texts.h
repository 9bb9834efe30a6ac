#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The texts the whole system uses for byte counts, relative dates and paths
// (English, fixed formats, so every machine shows the same) and for calendar
// dates (in the user's locale).
namespace Texts {

// A byte count in the file style, decimal units (1 KB = 1,000 bytes):
//   0 -> "Zero KB", 1 -> "1 byte", 2..999 -> "999 bytes",
//   KB without decimals ("12 KB"), MB with one ("1.5 MB"), GB and TB with two
//   ("1.25 GB"); rounded half away from zero, trailing zeros dropped ("1 MB",
//   "2.5 GB"). A value that rounds up to 1,000 of a unit is shown in the next
//   unit (999,999 bytes -> "1 MB"). Negative counts get a leading "-".
QString byteCount(qint64 bytes);

// A count and its noun, the singular for exactly one: counted(1, "group",
// "groups") -> "1 group", counted(0, ...) -> "0 groups".
QString counted(qint64 count, const QString& one, const QString& many);

// Names in a sentence: "A", "A and B", "A, B and C"; empty for none.
QString listed(const QStringList& names);

// A footer's line while some listed items cannot be removed and are shown
// locked: lockedNotice(1, "file", "files") -> "1 file cannot be moved to the
// Trash and stays where it is. It shows why."; for more, "<n> files cannot
// be moved to the Trash and stay where they are. Each shows why."
QString lockedNotice(qint64 count, const QString& one, const QString& many);

enum class RelativeStyle { Full, Abbreviated };

// `date` relative to `now`: "5 minutes ago" / "5 min. ago", "in 2 hours" /
// "in 2 hr.", "now" within a second. Units: seconds, minutes, hours, days,
// weeks, months (30 days), years (365 days); the largest whole unit is used.
// An invalid date gives an empty text (as do the two formats below).
QString relativeDate(const QDateTime& date, const QDateTime& now, RelativeStyle style = RelativeStyle::Full);
QString relativeDate(const QDateTime& date, RelativeStyle style = RelativeStyle::Full);

// Dates in the medium date style of `locale`: its long date format with the
// weekday left out and the month name abbreviated ("Dec 14, 2026" in US
// English, "14 Dec 2026" in British English, "14. Dez. 2026" in German),
// written in local time. `locale` defaults to QLocale(), which is the
// system's locale unless QLocale::setDefault() chose another (tests pin one).
QString mediumDate(const QDateTime& date, const QLocale& locale = QLocale());
// The medium date, ", " and the time in the locale's short time format:
// "Dec 14, 2026, 2:32 PM" in US English, "14. Dez. 2026, 14:32" in German.
QString mediumDateShortTime(const QDateTime& date, const QLocale& locale = QLocale());
// The date pattern mediumDate() writes with ("MMM d, yyyy" in US English).
QString mediumDateFormat(const QLocale& locale);
// The medium date without its year: "Dec 14" in US English, "14 Dec" in
// British English.
QString dayMonth(const QDateTime& date, const QLocale& locale = QLocale());

// The one rule for showing a path with the home folder as "~": `path` itself
// when it is outside the home folder, "~" when it is the home folder, and
// "~/rest" when it lies below it. Only a whole leading home folder is replaced
// (with home /home/al, "/home/alice" stays as it is); comparison is
// case-sensitive. A home folder that is empty, relative or "/" replaces
// nothing. Trailing slashes of `home` are ignored. `home` defaults to the
// current user's home folder (QDir::homePath(), which follows HOME).
QString tildePath(const QString& path, const QString& home);
QString tildePath(const QString& path);

// What a job says of the folders it left out because they did not answer
// (a share whose server is gone): "~/Music did not answer and was left out",
// "~/Music and /mnt/nas did not answer and were left out" ("A, B and C" for
// more), each through tildePath(); empty for none. No closing full stop.
QString leftOut(const QStringList& folders);

// The folder line of a file in a list: the parent folder of `path` through
// tildePath(), with a closing "/" ("~/", "~/Documents/", "/var/log/"); a file
// directly in "/" gives "/". Trailing slashes of `path` are ignored, so a
// folder's line is its own parent folder. An empty path gives an empty text.
QString displayPath(const QString& path, const QString& home);
QString displayPath(const QString& path);

} // namespace Texts
