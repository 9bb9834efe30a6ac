/*
 * Gives the Linux wording for the System Data tool's group names, explanations, phase messages,
 * finding names and fixed sentences, chosen by a Table value. The macOS name of a group is the key
 * callers pass in. It indexes kGroups through a hash built on first use, while phase messages and
 * finding names are looked up in pair tables by exact text. A title, phase message or finding name
 * that no table knows is returned unchanged, while an unknown group's explanation is empty. The
 * fixed sentences hand one macOS and one Linux text to pick with the table.
 */
#include "platform/PlatformWords.h"

#include <QHash>

// The System Data tool's words: what each group holds, in the words of the
// system whose places the analysis reads. On Linux the groups measure
// ~/.local/share, ~/.cache, /tmp, /var/lib, /usr and the like, and the texts
// name those.

namespace PlatformWords {
namespace {

// One row per group. `group` is both the lookup key and the title shown on macOS, so the macOS
// title is not stored a second time.
struct GroupWords {
    const char* group;         // the display name, the group's identity
    const char* macOSText;     // its explanation on macOS
    const char* linuxTitle;    // its name on Linux
    const char* linuxText;     // its explanation on Linux
};

// clang-format off
const GroupWords kGroups[] = {
    {"Application Support",
     "The working data of installed apps: libraries, databases, saved sessions. Removing a folder here empties that app. Uninstall the app instead, or clear its caches from inside it.",
     "App Data",
     "The working data of installed apps in ~/.local/share: libraries, databases, saved sessions. Removing a folder here empties that app. Uninstall the app instead, or clear its caches from inside it."},
    {"Containers",
     "Sandboxed app data. A Docker VM can be pruned from Docker; most other containers hold the app's own documents and settings.",
     "App Sandboxes",
     "Data of Flatpak and Snap apps in ~/.var/app and ~/snap. Each folder holds that app's own documents, settings and caches."},
    {"Group Containers",
     "Data shared between an app and its extensions. WhatsApp and Telegram keep their message history here, so emptying a folder signs you out and loses the chats. Clear media from inside each app.",
     "Shared App Data",
     "Data an app shares with its helpers. Emptying a folder can sign you out and lose the app's history. Clear media from inside each app."},
    {"Developer Tools",
     "Xcode data, iOS simulators, Android SDK. Delete old simulators and unused SDKs.",
     "Developer Tools",
     "Android SDK, emulator images and their settings. Delete old emulator images and unused SDKs."},
    {"Package Manager Caches",
     "Cached packages from npm, yarn, pip, CocoaPods, Gradle, etc. Safe to delete \u2014 will re-download when needed.",
     "Package Manager Caches",
     "Cached packages from npm, yarn, pip, Cargo, Gradle, Maven, Go, etc. Safe to delete \u2014 will re-download when needed."},
    {"Time Machine Snapshots",
     "Local snapshots kept for Time Machine. Safe to delete \u2014 your external backups remain intact.",
     "Local Snapshots",
     "Snapshots of the file system kept on this disk. Managed by the tool that made them."},
    {"System Temp Files",
     "Temporary files created by macOS and apps. Mostly auto-managed, some can be cleared.",
     "System Temp Files",
     "Temporary files in /tmp and /var/tmp. Most are cleared at restart."},
    {"VM & Swap",
     "Virtual memory used by macOS. Cannot be deleted \u2014 system-managed and essential.",
     "VM & Swap",
     "Swap files the kernel uses as virtual memory. Cannot be deleted \u2014 system-managed and essential."},
    {"System Databases",
     "System databases (fseventsd, dyld, etc.). Cannot be deleted \u2014 essential for macOS.",
     "System Service Data",
     "Data of system services and the package manager in /var/lib. Managed by the system."},
    {"Mail Storage",
     "Email data and attachments. Manage in Mail.app by deleting old emails.",
     "Mail Storage",
     "Email data and attachments of Thunderbird and Evolution. Manage them in the mail app by deleting old emails."},
    {"Homebrew",
     "Cached package downloads. Run 'brew cleanup' to free this space.",
     "Homebrew",
     "Cached package downloads and the Homebrew installation. Run 'brew cleanup' to free the cache."},
    {"Firmware Files",
     "iOS/iPadOS firmware files (IPSW). Safe to delete after updating your devices.",
     "Firmware Files",
     "Firmware packages for phones and tablets. Safe to delete after updating your devices."},
    {"Spotlight Index",
     "Search index built by Spotlight. Cannot be manually deleted \u2014 system-managed.",
     "Search Index",
     "Search index built by the desktop's file search (Baloo, Tracker). Rebuilt by the system \u2014 do not delete manually."},
    {"Diagnostic Reports",
     "Crash reports and diagnostic logs. Safe to delete.",
     "Diagnostic Reports",
     "Crash reports in /var/crash. Safe to delete."},
    {"Saved App State",
     "Window positions and state saved by apps. Safe to delete \u2014 apps recreate on launch.",
     "Saved App State",
     "Window positions and state saved by apps. Safe to delete \u2014 apps recreate on launch."},
    {"Cookies & Web Storage",
     "Browser cookies and web storage. Deleting may log you out of websites.",
     "Cookies & Web Storage",
     "Browser cookies and web storage. Deleting may log you out of websites."},
    {"App Caches",
     "Temporary cache files from all apps. Safe to delete \u2014 apps will regenerate them.",
     "App Caches",
     "Cache files of your apps in ~/.cache. Safe to delete \u2014 apps will regenerate them."},
    {"System Library Data",
     "System-level library data. Cannot be deleted \u2014 essential for macOS and installed apps.",
     "System Folders",
     "Installed software and system files in /usr, /opt, /etc and /var/cache, kernel modules and Flatpak runtimes. Managed by the package manager \u2014 do not delete."},
    {"Logs",
     "System and app log files. Safe to delete \u2014 they accumulate over time.",
     "Logs",
     "System and app log files in /var/log. Safe to delete \u2014 they accumulate over time."},
    {"Preferences & Config",
     "App preferences and configuration files. Do not delete \u2014 may reset app settings.",
     "Preferences & Config",
     "App settings and configuration files in ~/.config. Do not delete \u2014 may reset app settings."},
    {"iCloud & Mobile Docs",
     "iCloud Drive and Mobile Documents data. Managed by iCloud \u2014 do not delete manually.",
     "Cloud Documents",
     "Local copies of cloud drive documents. Managed by the sync app \u2014 do not delete manually."},
    {"Other Library Data",
     "Other data in your Library folder not covered by specific categories. Review individually.",
     "Other Hidden Data",
     "Other hidden folders in your home folder not covered by specific categories. Review individually."},
};

// Phase messages whose macOS words Linux names otherwise.
const char* const kPhaseMessages[][2] = {
    {"Scanning Application Support...", "Scanning app data..."},
    {"Scanning Containers...", "Scanning app sandboxes..."},
    {"Scanning Group Containers...", "Scanning shared app data..."},
    {"Scanning Time Machine...", "Scanning snapshots..."},
    {"Scanning System Databases...", "Scanning system service data..."},
    {"Scanning System Library...", "Scanning system folders..."},
    {"Scanning Spotlight...", "Scanning search indexes..."},
    {"Scanning iCloud Data...", "Scanning cloud documents..."},
    {"Scanning remaining Library data...", "Scanning the rest of the home folder..."},
};
// Names of fixed findings whose macOS words Linux names otherwise.
const char* const kFindingNames[][2] = {
    {"Spotlight Index", "Search Index"},
    {"System Databases", "System Service Data"},
    {"System App Support", "Optional Software"},
    {"System Preferences", "System Configuration"},
    {"System Extensions", "Kernel Modules"},
    {"System Diagnostic Reports", "Crash Reports"},
    {"User Preferences", "User Configuration"},
};
// clang-format on

// The Linux text of `text` in `pairs`, else `text` itself.
template <size_t N>
QString onLinux(const QString& text, Table table, const char* const (&pairs)[N][2])
{
    // The macOS table gets its text back unchanged. For Linux the pairs are scanned in order and
    // the first exact, case-sensitive match of the first column wins. For example, "Scanning
    // Containers..." becomes "Scanning app sandboxes...", and a message missing from the table,
    // such as "Scanning Homebrew...", stays as given.
    if (table == Table::macOS)
        return text;
    for (const auto& pair : pairs) {
        if (text == QLatin1String(pair[0]))
            return QString::fromUtf8(pair[1]);
    }
    return text;
}

const GroupWords* wordsOf(const QString& group)
{
    // The index is built once, on the first call; C++ makes that first-time setup of a
    // function-local static wait for itself across threads. The stored pointers point into the
    // static array kGroups, so they stay valid for the whole run.
    static const QHash<QString, const GroupWords*> index = [] {
        QHash<QString, const GroupWords*> out;
        for (const GroupWords& words : kGroups)
            out.insert(QString::fromUtf8(words.group), &words);
        return out;
    }();
    // A group with no row gives nullptr, which both callers test for before reading a field.
    return index.value(group, nullptr);
}

} // namespace

QString systemDataGroupTitle(const QString& group, Table table)
{
    const GroupWords* words = wordsOf(group);
    // Only a known group on the Linux table is renamed: "Containers" becomes "App Sandboxes". A
    // known group on macOS, or an unknown group on either table, returns the name it was given.
    return words && table == Table::Linux ? QString::fromUtf8(words->linuxTitle) : group;
}

QString systemDataExplanation(const QString& group, Table table)
{
    const GroupWords* words = wordsOf(group);
    // Unlike the title, an unknown group gets an empty explanation rather than its own name back,
    // so a caller can tell a missing explanation by emptiness.
    return words ? pick(table, words->macOSText, words->linuxText) : QString();
}

// Scan progress texts: only the nine macOS phase names in kPhaseMessages change on Linux; any
// other message passes through.
QString systemDataPhaseMessage(const QString& message, Table table) { return onLinux(message, table, kPhaseMessages); }

// Fixed finding names go through the same exact-match lookup, using the seven pairs in
// kFindingNames.
QString systemDataFindingName(const QString& name, Table table) { return onLinux(name, table, kFindingNames); }

QString systemDataNotAnalysed(Table table)
{
    // The two wordings differ only in what the system's own view is called: Storage settings on
    // macOS, disk usage views on Linux.
    return pick(table, "Not analysed yet. Storage settings will not say what is in these folders. Morvane will.",
                "Not analysed yet. Disk usage views will not say what is in these folders. Morvane will.");
}

QString systemDataResultLead(Table table)
{
    // Both texts end with a space, so the caller can append the next sentence directly.
    return pick(table,
                "System Data, plus the Developer, Mail and app folders Storage settings files elsewhere and explains "
                "just as poorly. ",
                "System folders, caches and app data, plus the developer and mail folders a disk usage view lumps "
                "together and explains just as poorly. ");
}

QString systemDataNeededBySystem(Table table) { return pick(table, "macOS needs these", "the system needs these"); }

QString systemDataSidebarHelp(const QString& size, Table table)
{
    // The size comes first and the picked text begins with a space, so the result reads as one
    // phrase, for example "12 GB" followed by the rest of the sentence.
    return size
        + pick(table, " Morvane can remove from the folders macOS keeps out of Storage settings",
               " Morvane can remove from system, cache and app folders");
}

QStringList systemDataScopeTitles(Table table)
{
    // Three scope titles for macOS, one per scope; callers get the same count for either table.
    if (table == Table::macOS)
        return {QStringLiteral("Device backups, Mail downloads, Homebrew and other caches"),
                QStringLiteral("Local Time Machine snapshots"),
                QStringLiteral("Swap, iCloud local copies, system frameworks")};
    // The Linux titles take the same three places, in the same order as the macOS ones.
    return {QStringLiteral("Package manager and app caches, logs and crash reports"),
            QStringLiteral("App data, Flatpak and Snap app folders, SDKs"),
            QStringLiteral("Swap, system folders, kernel modules")};
}

// Labels the access a scan needs: a named system permission on macOS, and plain folder access on
// Linux.
QString systemDataAccessLabel(Table table) { return pick(table, "Needs Full Disk Access", "Folder access"); }

} // namespace PlatformWords
