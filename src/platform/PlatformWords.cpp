#include "platform/PlatformWords.h"

namespace PlatformWords {
namespace {

QString pick(Table table, const char* onMacOS, const char* onLinux)
{
    return QString::fromUtf8(table == Table::macOS ? onMacOS : onLinux);
}

} // namespace

QString showInFileManager(Table table) { return pick(table, "Show in Finder", "Show in File Manager"); }

QString openTrashInFileManager(Table table)
{
    return pick(table, "Open the Trash in Finder", "Open the Trash in the file manager");
}

QString findsWhatTheFileManagerHides(Table table)
{
    return pick(table, "Morvane finds what the Finder hides", "Morvane finds what the file manager hides");
}

QString computer(Table table) { return pick(table, "Mac", "computer"); }

QString bootVolumeFallbackName(Table table) { return pick(table, "Macintosh HD", "Computer"); }

QString trashUnreadable(Table table) { return pick(table, "Needs Full Disk Access", "Cannot be read"); }

QString trashUnreadableHelp(Table table)
{
    return pick(table, "macOS keeps the Trash behind Full Disk Access", "Your account cannot read the Trash folder");
}

QString homeVolumeFallbackName(Table table) { return pick(table, "Macintosh HD", "Home"); }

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

QString settingsCommand(Table table) { return pick(table, "Preferences", "Settings\u2026"); }

} // namespace PlatformWords
