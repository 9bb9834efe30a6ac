#pragma once

#include "platform/Places.h"

#include <QString>
#include <QStringList>

// The words of the user's own system in the texts the application shows: the
// macOS words the texts were written with, and their Linux counterparts, in
// one table beside the table of places. Each function answers for the table
// given, by default the one Places has selected (the running system's, unless
// a test selected the other).
namespace PlatformWords {

using Table = Places::Table;

// The text of the given table: `onMacOS` on macOS, `onLinux` on Linux.
QString pick(Table table, const char* onMacOS, const char* onLinux);

// The reveal button's tooltip: "Show in Finder" / "Show in File Manager".
QString showInFileManager(Table table = Places::selected());
// The Trash row's tooltip: "Open the Trash in Finder" / "Open the Trash in
// the file manager".
QString openTrashInFileManager(Table table = Places::selected());
// The welcome title: "Morvane finds what the Finder hides" / "Morvane finds
// what the file manager hides".
QString findsWhatTheFileManagerHides(Table table = Places::selected());
// The user's machine in a sentence: "Mac" / "computer".
QString computer(Table table = Places::selected());
// The start-up volume's name when it has no label: "Macintosh HD" / "Computer".
QString bootVolumeFallbackName(Table table = Places::selected());
// The home folder's volume's name when it has no label and is not "/": "Home".
QString homeVolumeFallbackName(Table table = Places::selected());
// Whether the system has a settings page where the user grants Full Disk
// Access. Linux has no such permission: access shows as granted, with no
// button that would open a page.
bool hasAccessSettings(Table table = Places::selected());
// The welcome step's lead: what Morvane finds, in this system's places.
QString welcomeLead(Table table = Places::selected());
// The access step's lead: why the access matters, or that there is none.
QString accessLead(Table table = Places::selected());
// The developer caches the smart scan looks in, as the setting's example
// list: "Xcode, npm, Docker" / "pip, npm, yarn, Go build, Cargo, Gradle".
QString developerCacheExamples(Table table = Places::selected());
// The smart scan's Review items a clean's question names as examples, only
// of categories offered on the system: "iPhone backups, Xcode archives, local
// snapshots" / "crash reports and the Homebrew download cache".
QString reviewItemExamples(Table table = Places::selected());
// What a clean deletes for good even while removals go to the Trash: "the
// Trash's own items and local snapshots" / "the Trash's own items".
QString removedForGoodKinds(Table table = Places::selected());
// What the tools other than Smart Scan delete for good, whatever the Trash
// setting: "what Privacy clears" / "what Privacy clears and the Flatpak apps
// you uninstall" (the Uninstaller moves every other app to the Trash).
QString otherToolsRemoveForGood(Table table = Places::selected());
// What each tool does in the user's personal folders (Documents, Downloads
// and the like), in one sentence of the deleting note: on Linux the
// Uninstaller also moves an AppImage it finds there.
QString personalFoldersNote(Table table = Places::selected());
// Why launch at login cannot be switched on: the macOS service wants a
// signed copy in /Applications; Linux's autostart folder (`folder`, as
// shown) cannot be written.
QString loginItemUnavailable(const QString& folder, Table table = Places::selected());

// --- The System Data tool (SystemDataWords.cpp) -----------------------------
// A group is named by its display name ("Spotlight Index"), its identity on
// both systems. Its title is what the pane shows as its name (the display
// name itself on macOS); its explanation the paragraph under the name. An
// unknown group keeps its name and has no explanation.
QString systemDataGroupTitle(const QString& group, Table table = Places::selected());
QString systemDataExplanation(const QString& group, Table table = Places::selected());
// The progress message of an analysis phase ("Scanning Spotlight..."); an
// unknown message is shown as it is.
QString systemDataPhaseMessage(const QString& message, Table table = Places::selected());
// The name of a fixed finding ("Spotlight Index") as shown; any other name
// is shown as it is.
QString systemDataFindingName(const QString& name, Table table = Places::selected());
// The header's status line before any result; with a result, the words
// before "<size> of it can go.".
QString systemDataNotAnalysed(Table table = Places::selected());
QString systemDataResultLead(Table table = Places::selected());
// The legend's suffix of a group that is never offered: "macOS needs these".
QString systemDataNeededBySystem(Table table = Places::selected());
// The sidebar row's tooltip, given the removable size as a text.
QString systemDataSidebarHelp(const QString& size, Table table = Places::selected());
// The titles of the empty state's three scope rows: safe, review, shown only.
QStringList systemDataScopeTitles(Table table = Places::selected());
// The empty state's access row: "Needs Full Disk Access".
QString systemDataAccessLabel(Table table = Places::selected());

// --- Access, settings and the tray item ----------------------------------------------------

// The onboarding's access step title: "Give it Full Disk Access" / "What
// Morvane can see".
QString accessStepTitle(Table table = Places::selected());
// The access step's status once access is there.
QString accessGrantedStatus(Table table = Places::selected());
// The access row's label in the settings and the onboarding's summary:
// "Full Disk Access" / "Folders".
QString accessLabel(Table table = Places::selected());
// That row's value once access is there: "Granted" / "every folder your
// account can read".
QString accessGranted(Table table = Places::selected());
// Where the tray item shows, in a sentence: "menu bar" / "system tray".
QString trayPlace(Table table = Places::selected());
// The tray popover's button that opens the settings: "Preferences" /
// "Settings…", as the main window's menu names it.
QString settingsCommand(Table table = Places::selected());

// The Trash row while the Trash cannot be read: its detail line ("Needs Full
// Disk Access" / "Cannot be read") and its button's help (Linux has no
// button: no setting grants what the account cannot read).
QString trashUnreadable(Table table = Places::selected());
QString trashUnreadableHelp(Table table = Places::selected());
// The tray popover's Trash row then: "Trash · needs Full Disk Access" /
// "Trash · cannot be read".
QString trayTrashUnreadable(Table table = Places::selected());
// The Trash row's line when no file manager opened the Trash folder
// (`folder`, as shown).
QString trashNotOpened(const QString& folder, Table table = Places::selected());

// --- Uninstaller ---
// The list's status line after the count of apps ("3 apps", "1 app"):
// " · dragging one to the Trash leaves its support files behind" /
// " · removing one leaves its settings and data behind".
QString uninstallerAppsTail(Table table = Places::selected());
// The status line while the apps are read.
QString uninstallerReadingStatus(Table table = Places::selected());
// The loader's detail while the apps are read, and while one app's leftovers
// are looked for.
QString uninstallerReadingDetail(Table table = Places::selected());
QString uninstallerSearchingDetail(Table table = Places::selected());
// The placeholder's detail when no app was found.
QString uninstallerNoAppsDetail(Table table = Places::selected());
// The title of the app list's identifier column: "BUNDLE" / "APP ID".
QString uninstallerIdColumn(Table table = Places::selected());
// A kind of leftover, by its place in the uninstaller's order of kinds (0
// Preferences, 1 Caches, 2 App Support, 3 Logs, 4 Containers, 5 Saved State,
// 6 Cookies, 7 Other): its title, its short note and its tooltip. Linux names
// its own places: Settings, Caches, App data, Logs, Sandbox data, State,
// Cookies, Launchers. Empty for a position out of range.
QString leftoverKindTitle(int kind, Table table = Places::selected());
QString leftoverKindNote(int kind, Table table = Places::selected());
QString leftoverKindTip(int kind, Table table = Places::selected());

} // namespace PlatformWords
