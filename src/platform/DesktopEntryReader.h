#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reads freedesktop desktop entries (.desktop files) that other programs
// wrote: their name, the program they run and their icon. Blocking; any thread.
namespace DesktopEntryReader {

struct Entry {
    QString name;     // the group's Name, untranslated; empty when missing
    QStringList exec; // Exec as the desktop runs it (splitExec()); empty
                      // when missing or malformed
    QString icon;     // Icon: a theme icon's name or an absolute path; empty when missing
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The arguments of an Exec value as the desktop runs them (freedesktop's
// desktop entry format): split at spaces outside quotes; inside double quotes
// a backslash escapes ", `, $ and itself; single quotes and a backslash
// outside quotes are read as a shell reads them. Field codes (%f, %U, %i, …)
// are dropped, an argument that was one alone with them, and %% is read as
// %. A leading `env [-i] [-u NAME] [VAR=value…]` is passed over, so that the
// first argument is the program. Empty when the value is malformed. Nothing
// is ever run.
QStringList splitExec(const QString& exec);

// The [Desktop Entry] group of a file's bytes; nullopt when the bytes are not
// a key file, lack that group or are larger than SmallFile::kListLimit.
std::optional<Entry> parse(const QByteArray& data);
// The entry at `path`; nullopt also when it is missing, a link or unreadable.
std::optional<Entry> read(const QString& path);
// The entry at `path`, read through links as the desktop reads an entry that
// is a link (only read: a regular file of at most SmallFile::kListLimit).
std::optional<Entry> readThrough(const QString& path);
// The entry `path` leads to with its links followed only while they stay
// inside `root` (LinksWithin): an entry a Flatpak installation exports.
std::optional<Entry> readWithin(const QString& root, const QString& path);

} // namespace DesktopEntryReader
