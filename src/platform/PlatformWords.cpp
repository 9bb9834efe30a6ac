/*
 * Turns each user-facing phrase into the wording of the table asked for, macOS or Linux. Most
 * functions hand two UTF-8 literals to pick(), which tests for Table::macOS and decodes only the
 * chosen one. Two functions fill a %1 with a folder path, and hasAccessSettings returns the same
 * test as a bool. The leftover-kind texts sit in one static array of rows, indexed by kind and by
 * table. Three public accessors reach its fields through one pointer-to-member helper, which also
 * checks the range.
 */
#include "platform/PlatformWords.h"

#include <iterator>

namespace PlatformWords {

// Any Table value other than Table::macOS selects the Linux text, and the literal not chosen is
// never decoded.
QString pick(Table table, const char* onMacOS, const char* onLinux)
{
    return QString::fromUtf8(table == Table::macOS ? onMacOS : onLinux);
}

QString showInFileManager(Table table) { return pick(table, "Show in Finder", "Show in File Manager"); }

QString openTrashInFileManager(Table table)
{
    return pick(table, "Open the Trash in Finder", "Open the Trash in the file manager");
}

QString findsWhatTheFileManagerHides(Table table)
{
    return pick(table, "Morvane finds what the Finder hides", "Morvane finds what the file manager hides");
}

// The Linux word is lower case because the text is set inside a sentence, where the macOS word is
// a proper noun.
QString computer(Table table) { return pick(table, "Mac", "computer"); }

// Both volume fallbacks give the same macOS name. On Linux the start-up volume and a separate home
// volume get different words, so the two functions cannot be merged.
QString bootVolumeFallbackName(Table table) { return pick(table, "Macintosh HD", "Computer"); }

QString trashUnreadable(Table table) { return pick(table, "Needs Full Disk Access", "Cannot be read"); }

QString trashUnreadableHelp(Table table)
{
    return pick(table, "macOS keeps the Trash behind Full Disk Access", "Your account cannot read the Trash folder");
}

// U+00B7 is a middle dot, joining the Trash row's name to its state on one tray line.
QString trayTrashUnreadable(Table table)
{
    return pick(table, "Trash \u00B7 needs Full Disk Access", "Trash \u00B7 cannot be read");
}

// pick() yields the pattern and arg() fills its %1. With folder "/home/a/.local/share/Trash" the
// Linux text ends "opened the Trash: /home/a/.local/share/Trash", while the macOS text sets the
// folder in parentheses.
QString trashNotOpened(const QString& folder, Table table)
{
    return QString(pick(table, "Finder could not open the Trash (%1)", "No file manager opened the Trash: %1"))
        .arg(folder);
}

QString homeVolumeFallbackName(Table table) { return pick(table, "Macintosh HD", "Home"); }

// Returns no words, only the same Table test pick() makes, so the access button and the access
// texts agree on the system.
bool hasAccessSettings(Table table) { return table == Table::macOS; }

QString welcomeLead(Table table)
{
    return pick(table,
                "App caches, old iPhone backups, browser leftovers, logs and the residue apps leave behind when you "
                "drag them to the Trash.",
                "App caches, browser leftovers, logs and the residue apps leave behind when you remove them.");
}

QString accessLead(Table table)
{
    return pick(table,
                "Without this permission macOS hides the caches and backups that take up the most room, and Morvane "
                "reports far less than is really there.",
                "Linux has no such permission: Morvane sees every folder your account can read.");
}

QString developerCacheExamples(Table table)
{
    return pick(table, "Xcode, npm, Docker", "pip, npm, yarn, Go build, Cargo, Gradle");
}

QString reviewItemExamples(Table table)
{
    return pick(table, "iPhone backups, Xcode archives, local snapshots",
                "crash reports and the Homebrew download cache");
}

QString removedForGoodKinds(Table table)
{
    return pick(table, "the Trash's own items and local snapshots", "the Trash's own items");
}

QString otherToolsRemoveForGood(Table table)
{
    return pick(table, "what Privacy clears", "what Privacy clears and the Flatpak apps you uninstall");
}

QString personalFoldersNote(Table table)
{
    return pick(table,
                "Your personal folders are never cleaned as junk: only files you pick there in Duplicates or "
                "Large Files move to the Trash.",
                "Smart Scan, System Data and Privacy never touch your personal folders (Documents, Downloads and "
                "the like); Duplicates and Large Files move only the files you pick there to the Trash, and the "
                "Uninstaller moves an AppImage you uninstall to the Trash wherever it lies, Downloads included.");
}

// Bypasses pick() because only the Linux sentence has a %1; on macOS `folder` is ignored.
QString loginItemUnavailable(const QString& folder, Table table)
{
    if (table == Table::macOS)
        return QStringLiteral("Unavailable until Morvane is signed and in /Applications.");
    return QStringLiteral("Unavailable: your account cannot write the autostart folder %1.").arg(folder);
}

// --- Access, settings and the tray item ----------------------------------------------------

QString accessStepTitle(Table table) { return pick(table, "Give it Full Disk Access", "What Morvane can see"); }

QString accessGrantedStatus(Table table)
{
    return pick(table, "Full Disk Access granted. Morvane can see everything it measures.",
                "Morvane can see every folder your account can read.");
}

QString accessLabel(Table table) { return pick(table, "Full Disk Access", "Folders"); }

QString accessGranted(Table table) { return pick(table, "Granted", "every folder your account can read"); }

QString trayPlace(Table table) { return pick(table, "menu bar", "system tray"); }

// U+2026 is the ellipsis, and only the Linux label carries it.
QString settingsCommand(Table table) { return pick(table, "Preferences", "Settings\u2026"); }

// --- Uninstaller ---

QString uninstallerAppsTail(Table table)
{
    // Starts with a space and a middle dot because it is appended straight after the count: "3
    // apps" becomes "3 apps · removing one leaves its settings and data behind".
    return pick(table, " \u00B7 dragging one to the Trash leaves its support files behind",
                " \u00B7 removing one leaves its settings and data behind");
}

QString uninstallerReadingStatus(Table table)
{
    return pick(table, "Reading /Applications\u2026", "Reading applications\u2026");
}

QString uninstallerReadingDetail(Table table)
{
    return pick(table, "Measuring every app in /Applications and ~/Applications.",
                "Measuring every Flatpak app, and the AppImages in your home folder.");
}

QString uninstallerSearchingDetail(Table table)
{
    return pick(table, "Checking Preferences, Caches, Application Support, Containers and Logs.",
                "Checking ~/.config, ~/.cache, ~/.local/share, ~/.local/state and ~/.var/app.");
}

QString uninstallerNoAppsDetail(Table table)
{
    return pick(table, "Nothing found in /Applications.", "No Flatpak apps or AppImages found.");
}

QString uninstallerIdColumn(Table table) { return pick(table, "BUNDLE", "APP ID"); }

namespace {

// One row per leftover kind, holding the three texts a kind needs, each as a pair of literals.
struct LeftoverKindWords {
    const char* title[2]; // macOS, Linux
    const char* note[2];
    const char* tip[2];
};

// A row's position is the kind number the uninstaller passes in, 0 to 7 across these eight rows,
// so the order must follow that numbering. A row added at the end widens the accepted range by
// itself, since leftoverKindText bounds the index with std::size.
const LeftoverKindWords kLeftoverKinds[] = {
    {{"Preferences", "Settings"},
     {"Settings and licence keys", "Settings and licence keys"},
     {"The app's settings. Kept unless you select it: without them the app starts afresh and may ask for its "
      "licence again.",
      "The app's settings in ~/.config. Kept unless you select it: without them the app starts afresh and may ask "
      "for its licence again."}},
    {{"Caches", "Caches"},
     {"Rebuilt on next launch", "Rebuilt on next launch"},
     {"Copies the app keeps to work faster. Safe to remove: it makes them again when it runs.",
      "Copies the app keeps in ~/.cache to work faster. Safe to remove: it makes them again when it runs."}},
    {{"App Support", "App data"},
     {"Documents and unsynced data", "Documents and unsynced data"},
     {"What the app stores for you: libraries, documents and data not yet synced. Kept unless you select it.",
      "What the app stores for you in ~/.local/share or a folder of its own in your home: libraries, documents and "
      "data not yet synced. Kept unless you select it."}},
    {{"Logs", "Logs"},
     {"Diagnostics only", "Diagnostics only"},
     {"Records of what the app did, kept for diagnosing problems. Safe to remove.",
      "Records of what the app did, kept for diagnosing problems. Safe to remove."}},
    {{"Containers", "Sandbox data"},
     {"Sandboxed app data", "Sandboxed app data"},
     {"The app's sandbox: its settings, caches and documents in one folder.",
      "The Flatpak app's own folder in ~/.var/app: its settings, caches and documents in one place."}},
    {{"Saved State", "State"},
     {"Window positions", "History and session state"},
     {"Where the app's windows were, so that it can open them again. Safe to remove.",
      "History and session state the app keeps in ~/.local/state between runs. Safe to remove."}},
    {{"Cookies", "Cookies"},
     {"Signs you out", "Signs you out"},
     {"The app's cookies: removing them signs you out of the sites it used.",
      "The app's cookies: removing them signs you out of the sites it used."}},
    {{"Other", "Launchers"},
     {"Review before removing", "Menu entries and links"},
     {"Data of the app that fits no other kind. Review it before removing.",
      "What starts the app: its entry in the applications menu, or a link to it in a folder of your PATH. Once the "
      "app is gone it starts nothing."}},
};

// `texts` points to one of the struct's two-element arrays, so one function serves title, note and
// tip. For example, kind 1 with the Linux table and &LeftoverKindWords::note reads row 1, array
// note, index 1, giving "Rebuilt on next launch".
QString leftoverKindText(int kind, Table table, const char* (LeftoverKindWords::*texts)[2])
{
    // A negative kind, or one past the last row, gives an empty QString instead of a read outside
    // the array. The int cast keeps the comparison signed, so -1 is caught rather than turned into
    // a huge unsigned value.
    if (kind < 0 || kind >= int(std::size(kLeftoverKinds)))
        return {};
    return QString::fromUtf8((kLeftoverKinds[kind].*texts)[table == Table::macOS ? 0 : 1]);
}

} // namespace

QString leftoverKindTitle(int kind, Table table) { return leftoverKindText(kind, table, &LeftoverKindWords::title); }
QString leftoverKindNote(int kind, Table table) { return leftoverKindText(kind, table, &LeftoverKindWords::note); }
QString leftoverKindTip(int kind, Table table) { return leftoverKindText(kind, table, &LeftoverKindWords::tip); }

} // namespace PlatformWords
