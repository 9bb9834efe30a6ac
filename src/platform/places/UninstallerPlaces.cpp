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
        // Also searched for leftovers: only entries that run the app, which
        // the removal guard admits there by their exact name.
        {Key::uninstallerDesktopEntries, {}, {"$XDG_DATA_HOME/applications"}},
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
        {Key::uninstallerSystemFlatpakApps, {}, {"$FLATPAK_SYSTEM_DIR/app"}},
        // A Flatpak app's icons are its installation's (exports/share/icons).
        {Key::uninstallerIconFolders, {}, {"$XDG_DATA_HOME/icons", "/usr/share/icons"}},
        // Data the desktop and the system's own programs keep under a name
        // an app could bear (an app named "Evolution" or "kwin"): keyrings and
        // wallets, mail and PIM stores (mail folders under their common
        // names: mail, Maildir, .maildir), container storage, spelling
        // dictionaries, shell, window manager and session settings, monitor
        // layouts, toolkit settings, indexers and input methods. Compared with
        // whole names as leftovers are ("kwinrc", "monitors.xml"); lower case.
        {Key::guardDesktopComponents,
         {},
         {"keyrings", "gnome-keyring", "kwallet", "kwalletd", "kwalletd5", "kwalletd6", "kwalletmanager",
          "kwalletmanager5", "evolution", "evolution-data-server", "akonadi", "akonadi-firstrun", "kmail2",
          "korganizer", "kaddressbook", "kontact", "kdepim", "emailidentities", "mailtransports", "mail", ".mail",
          "maildir", ".maildir", "mailbox", "mailboxes", "mbox", "containers",
          "podman", "enchant", "hunspell", "aspell", "gnome-shell", "gnome-session", "gnome-settings-daemon",
          "mutter", "baloo", "baloofile", "kwin", "kwinrules", "kwinoutputconfig", "kscreen", "kscreenlocker",
          "kglobalshortcuts", "kglobalaccel", "kdeglobals", "kdedefaults", "kded5", "kded6", "kactivitymanagerd",
          "plasmashell", "plasma-workspace", "plasma-locale", "powermanagementprofiles", "powerdevil", "ksmserver",
          "krunner", "kxkb", "monitors", "qtproject", "trolltech", "xsettingsd", "xfce4", "xfconf", "xfwm4",
          "xfce4-session", "cinnamon", "cinnamon-session", "muffin", "lxqt", "lxsession", "lxpanel", "openbox",
          "compiz", "i3", "sway", "hypr", "hyprland", "tracker", "tracker3", "zeitgeist", "ibus", "fcitx", "fcitx5",
          "gvfs-metadata", "pipewire", "wireplumber", "user-dirs.dirs", "user-dirs.locale", "mimeapps.list",
          "recently-used.xbel"}},
        // What the system's packages installed: their desktop entries and
        // their programs. Only names are read; nothing found there is run.
        {Key::uninstallerSystemEntries, {}, {"$XDG_DATA_DIRS/applications"}},
        {Key::uninstallerPrograms, {}, {"$PATH"}},
        {Key::uninstallerFlatpakInstallations, {}, {"$XDG_DATA_HOME/flatpak", "$FLATPAK_SYSTEM_DIR"}},
        {Key::uninstallerFlatpakConfigs, {}, {"$FLATPAK_CONFIG_DIR/installations.d"}},
        // Also searched for leftovers: only entries that run the app.
        {Key::uninstallerAutostartEntries, {}, {"$XDG_CONFIG_HOME/autostart"}},
        {Key::uninstallerFlatpakOverrides, {}, {"$XDG_DATA_HOME/flatpak/overrides"}},
        // Where browsers look for the programs an extension may talk to: a
        // manifest named by an app's id (<id>.json) is that app's.
        {Key::uninstallerNativeMessagingHosts,
         {},
         {"~/.mozilla/native-messaging-hosts", "~/.librewolf/native-messaging-hosts",
          "$XDG_CONFIG_HOME/google-chrome/NativeMessagingHosts", "$XDG_CONFIG_HOME/chromium/NativeMessagingHosts",
          "$XDG_CONFIG_HOME/BraveSoftware/Brave-Browser/NativeMessagingHosts",
          "$XDG_CONFIG_HOME/microsoft-edge/NativeMessagingHosts", "$XDG_CONFIG_HOME/vivaldi/NativeMessagingHosts"}},
    };
}

} // namespace Places
