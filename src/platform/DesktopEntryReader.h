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
    QStringList exec; // Exec split into arguments as a shell would (never run
                      // through one); empty when missing or malformed
    QString icon;     // Icon: a theme icon's name or an absolute path; empty when missing
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The [Desktop Entry] group of a file's bytes; nullopt when the bytes are not
// a key file, lack that group or are larger than SmallFile::kListLimit.
std::optional<Entry> parse(const QByteArray& data);
// The entry at `path`; nullopt also when it is missing, a link or unreadable.
std::optional<Entry> read(const QString& path);
// The entry `path` leads to with its links followed only while they stay
// inside `root` (LinksWithin): an entry a Flatpak installation exports.
std::optional<Entry> readWithin(const QString& root, const QString& path);

} // namespace DesktopEntryReader
