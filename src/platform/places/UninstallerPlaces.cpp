#include "platform/places/PlaceRows.h"

// The places of the application uninstaller.

namespace Places {

QList<Row> uninstallerRows()
{
    return {
        {Key::uninstallerAppFolders, {"/Applications", "~/Applications"}, {}},
        {Key::uninstallerFlatpakApps, {}, {"$XDG_DATA_HOME/flatpak/app"}},
        {Key::uninstallerFlatpakEntries, {}, {"$XDG_DATA_HOME/flatpak/exports/share/applications"}},
        {Key::uninstallerAppImageFolders, {}, {"~/Applications", "~/.local/bin"}},
        // Also searched for leftovers: only entries that run the app.
        {Key::uninstallerDesktopEntries, {}, {"~/.local/share/applications"}},
        {Key::leftoverPreferences, {"~/Library/Preferences"}, {"~/.config"}},
        {Key::leftoverCaches, {"~/Library/Caches"}, {"~/.cache"}},
        {Key::leftoverAppSupport, {"~/Library/Application Support"}, {"~/.local/share"}},
        {Key::leftoverLogs, {"~/Library/Logs"}, {}},
        {Key::leftoverContainers, {"~/Library/Containers"}, {"~/.var/app"}},
        {Key::leftoverGroupContainers, {"~/Library/Group Containers"}, {}},
        {Key::leftoverSavedState, {"~/Library/Saved Application State"}, {"~/.local/state"}},
        {Key::leftoverCookies, {"~/Library/Cookies"}, {}},
        {Key::leftoverHTTPStorages, {"~/Library/HTTPStorages"}, {}},
        {Key::leftoverComputerPreferences, {"/Library/Preferences"}, {}},
        {Key::leftoverComputerAppSupport, {"/Library/Application Support"}, {}},
        {Key::leftoverComputerCaches, {"/Library/Caches"}, {}},
        {Key::guardProtectedAppData,
         {"com.apple.Music", "com.apple.TV", "com.apple.podcasts", "com.apple.iTunes", "com.apple.Photos",
          "com.apple.PhotoLibrary", "com.apple.CloudPhotos", "com.apple.PhotoBooth", "com.apple.AddressBook",
          "com.apple.ContactsUI", "com.apple.iCal", "com.apple.reminders", "com.apple.mail", "com.apple.Safari",
          "com.apple.Notes", "com.apple.Home", "com.apple.AMS", "com.apple.AppleMediaServices",
          "com.apple.MarkupUI", "group.com.apple.music", "group.com.apple.photos"},
         {"Trash", "flatpak", "applications", "icons", "fonts", "keyrings", "mime", "themes", "sounds", "autostart",
          "dconf", "gtk-3.0", "gtk-4.0", "systemd", "pulse", "fontconfig", "thumbnails"}},
        // Words that desktop folders and vendors' ids are made of: a leftover
        // named only by one of them (~/.local/share/desktop-directories,
        // ~/.config/git-config) is nobody's in particular. Lower case.
        {Key::leftoverCommonWords,
         {},
         {"desktop", "config", "configs", "configuration", "data", "settings", "cache", "caches", "share", "shared",
          "local", "state", "app", "apps", "application", "applications", "user", "users", "files", "file", "backup",
          "backups", "gnome", "kde", "plasma", "gtk", "qt", "xdg", "flatpak", "appimage", "snap", "org", "com", "io",
          "net", "dev", "github", "gitlab", "freedesktop", "linux", "home", "temp", "tmp", "log", "logs", "icons",
          "fonts", "themes", "mime", "menus", "autostart", "profile", "profiles", "session", "sessions", "storage",
          "default", "system", "plugins", "extensions"}},
        {Key::uninstallerSystemFlatpakApps, {}, {"/var/lib/flatpak/app"}},
        {Key::uninstallerIconFolders,
         {},
         {"$XDG_DATA_HOME/icons", "$XDG_DATA_HOME/flatpak/exports/share/icons", "/usr/share/icons"}},
    };
}

} // namespace Places
