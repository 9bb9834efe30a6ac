#pragma once

#include <QObject>
#include <QString>

// The words of the user's own system in the texts the application shows: the
// macOS words the texts were written with, and their Linux counterparts, in
// one table beside the table of places. Each function answers for the table
// given, by default the selected one.
namespace PlatformWords {
Q_NAMESPACE

enum class Table { macOS, Linux };
Q_ENUM_NS(Table)

// The table of the system this build runs on.
Table buildTable();
// The table the functions read by default: buildTable() until select() is
// called. Process-wide; select() is for tests. Safe from any thread.
void select(Table table);
Table selected();

// The reveal button's tooltip: "Show in Finder" / "Show in File Manager".
QString showInFileManager(Table table = selected());
// The Trash row's tooltip: "Open the Trash in Finder" / "Open the Trash in
// the file manager".
QString openTrashInFileManager(Table table = selected());
// The welcome title: "Morvane finds what the Finder hides" / "Morvane finds
// what the file manager hides".
QString findsWhatTheFileManagerHides(Table table = selected());
// The user's machine in a sentence: "Mac" / "computer".
QString computer(Table table = selected());
// The start-up volume's name when it has no label: "Macintosh HD" / "Computer".
QString bootVolumeFallbackName(Table table = selected());
// Whether the system has a settings page where the user grants Full Disk
// Access. Linux has no such permission: access shows as granted, with no
// button that would open a page.
bool hasAccessSettings(Table table = selected());
// The developer caches the smart scan looks in, as the setting's example
// list: "Xcode, npm, Docker" / "pip, npm, yarn, Go build, Cargo, Gradle".
QString developerCacheExamples(Table table = selected());

} // namespace PlatformWords
