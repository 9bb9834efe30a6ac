#include "platform/places/PlaceRows.h"

// The deletion guard's tables. The guard reads them as texts and never
// resolves them on disk: absolute entries are compared with the path as it
// is, "~/" entries with its part below the home folder, "xdg:" entries are the
// user's folders. Each list is searched in order; the first match decides.

namespace Places {
namespace {

// Profile files of the browsers that hold passwords, keys, history and
// bookmarks, below each profile folder ("*" within one piece, so the
// databases' -wal and -journal companions are covered too).
QStringList browserProfileFiles()
{
    QStringList out;
    for (const char* root : {".mozilla/firefox", ".config/mozilla/firefox", "snap/firefox/common/.mozilla/firefox",
                             ".var/app/org.mozilla.firefox/.mozilla/firefox"}) {
        for (const char* file : {"key4.db*", "logins.json*", "places.sqlite*"})
            out << QStringLiteral("~/%1/*/%2").arg(QLatin1String(root), QLatin1String(file));
    }
    for (const char* root : {".config/google-chrome", ".config/chromium", ".config/BraveSoftware/Brave-Browser",
                             ".config/microsoft-edge", "snap/chromium/common/chromium",
                             ".var/app/com.google.Chrome/config/google-chrome"}) {
        for (const char* file : {"Login Data*", "Bookmarks*"})
            out << QStringLiteral("~/%1/*/%2").arg(QLatin1String(root), QLatin1String(file));
    }
    return out;
}

QStringList linuxPersonal()
{
    QStringList out = {"~/Desktop",   "~/Documents",    "~/Downloads",     "~/Music",       "~/Pictures",
                       "~/Videos",    "~/Templates",    "~/Public",        "xdg:DESKTOP",   "xdg:DOCUMENTS",
                       "xdg:DOWNLOAD", "xdg:MUSIC",     "xdg:PICTURES",    "xdg:VIDEOS",    "xdg:TEMPLATES",
                       "xdg:PUBLICSHARE", "~/.ssh",     "~/.gnupg",        "~/.pki",        "~/.password-store",
                       "~/.local/share/keyrings", "~/.local/share/kwalletd", "~/.thunderbird",
                       "~/.local/share/evolution"};
    return out + browserProfileFiles();
}

} // namespace

QList<Row> guardRows()
{
    return {
        {Key::guardSystemRoots,
         {"/", "/Applications", "/Library", "/System", "/Users", "/bin", "/sbin", "/usr", "/etc", "/var", "/opt",
          "/private", "/Volumes"},
         {"/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/media", "/mnt",
          "/opt", "/proc", "/root", "/run", "/sbin", "/snap", "/srv", "/sys", "/tmp", "/usr", "/var"}},
        {Key::guardProtected,
         {"/System/", "/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/lib/", "/Library/Keychains/",
          "/private/var/db/"},
         {"/bin/", "/boot/", "/dev/", "/etc/", "/lib/", "/lib32/", "/lib64/", "/libx32/", "/proc/", "/run/",
          "/sbin/", "/snap/", "/sys/", "/usr/", "/var/lib/"}},
        {Key::guardManaged,
         {"/private/var/vm/", "/private/var/folders/", "/.Spotlight-V100", "/Library/Apple/usr/libexec/oah"},
         {"/swapfile", "/swap.img", "/var/swap", "/tmp/.X11-unix", "/tmp/.ICE-unix", "/tmp/systemd-private-",
          "/var/tmp/systemd-private-"}},
        {Key::guardOtherUsers, {"/Users/"}, {"/home/", "/var/home/", "/root/"}},
        {Key::guardPersonal,
         {"~/Desktop", "~/Documents", "~/Downloads", "~/Pictures", "~/Movies", "~/Music", "~/Library/Keychains",
          "~/Library/Mobile Documents", "~/Library/CloudStorage", "~/Library/Preferences",
          "~/Library/Application Support/AddressBook", "~/Library/Messages", "~/Library/Mail",
          "~/Library/Containers/com.apple.mail", "~/Library/Calendars", "~/Library/Reminders", "~/Library/Safari",
          "~/Library/Application Support/MobileSync", "~/Library/PersonalizationPortrait", "~/Library/Photos",
          "~/Library/Sharing"},
         linuxPersonal()},
        {Key::guardTooBroad,
         {},
         {"~/.local/share", "~/.local/state", "~/.local/share/Trash", "~/.local/share/Trash/files",
          "~/.local/share/Trash/info", "~/.var/app", "~/.var/app/*", "~/snap/*", "~/snap/*/*"}},
        {Key::guardResidualParents,
         {"~/Library/Preferences", "~/Library/Caches", "~/Library/Application Support", "~/Library/Containers",
          "~/Library/Group Containers", "~/Library/Saved Application State", "~/Library/HTTPStorages",
          "~/Library/WebKit", "~/Library/Logs", "~/Library/Cookies", "~/Library/Application Scripts"},
         {"~/.config/autostart", "~/.config", "~/.cache", "~/.local/share/applications", "~/.local/share",
          "~/.local/state", "~/.var/app", "~/snap"}},
        // A Flatpak app's sandbox folder is named by its id: no other app's.
        {Key::guardResidualIdOnlyParents, {}, {"~/.var/app"}},
        {Key::guardComputerResiduals, {"/Library/"}, {}},
        // Linux: not /var/cache (debconf keeps its database there) nor
        // /var/log (root's).
        {Key::guardCleanableRoots, {"/private/tmp/", "/tmp/", "/.MobileBackups/", "/Library/Caches/", "/private/var/log/"},
         {"/tmp/", "/var/crash/"}},
        // Folders of the system's own files, below which no one's home
        // folder lies (the system's record of the running user aside): a
        // home there would make the system's files look like the user's.
        {Key::homeSystemTrees,
         {"/System", "/Library", "/Applications", "/usr", "/bin", "/sbin", "/etc", "/private/etc", "/private/var",
          "/var", "/dev"},
         {"/usr", "/etc", "/boot", "/proc", "/sys", "/dev", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
          "/var/account", "/var/adm", "/var/backups", "/var/cache", "/var/crash", "/var/db", "/var/empty",
          "/var/games", "/var/lib", "/var/local", "/var/lock", "/var/log", "/var/mail", "/var/opt", "/var/run",
          "/var/snap", "/var/spool", "/var/tmp", "/var/yp"}},
        {Key::homeUserTrees, {"/Users"}, {"/home", "/var/home"}},
        // Keys, credentials and wallets of other programs (a cluster's
        // config, a cloud account, a coin wallet, an IM account, a paired
        // device's key). An app may be granted them; they are never its own.
        {Key::guardKeyStores,
         {"~/.ssh", "~/.gnupg", "~/.password-store", "~/.kube", "~/.minikube", "~/.azure", "~/.aws", "~/.terraform.d",
          "~/.vagrant.d", "~/.android", "~/.m2", "~/.docker", "~/.electrum", "~/.netrc", "~/.git-credentials",
          "~/Library/Application Support/Bitcoin"},
         {"~/.ssh", "~/.gnupg", "~/.pki", "~/.password-store", "~/.local/share/keyrings", "~/.local/share/kwalletd",
          "~/.gnome2", "~/.kube", "~/.minikube", "~/.azure", "~/.aws", "~/.config/gcloud", "~/.terraform.d",
          "~/.vagrant.d", "~/.android", "~/.m2", "~/.docker", "~/.bitcoin", "~/.electrum", "~/.netrc",
          "~/.git-credentials", "~/.config/gh", "~/.purple", "~/.config/kdeconnect", "~/.config/goa-1.0"}},
        {Key::guardMailStores,
         {"~/Library/Mail", "~/Library/Containers/com.apple.mail", "~/Library/Thunderbird"},
         {"~/.thunderbird", "~/.mozilla-thunderbird", "~/.icedove", "~/.claws-mail", "~/.sylpheed-2.0", "~/.balsa",
          "~/.mutt", "~/.local/share/local-mail", "~/.local/share/geary", "~/.local/share/evolution",
          "~/.config/evolution", "~/.local/share/kmail2", "~/.local/share/akonadi", "~/.local/share/mail",
          "~/.local/share/Maildir", "~/Maildir", "~/Mail", "~/mail", "~/.mail", "~/.maildir"}},
        // What the desktop and every program share: themes, icons, fonts, the
        // menus, the session's environment, toolkit and desktop settings,
        // places and recent documents.
        {Key::guardDesktopPlaces,
         {"~/Library/Fonts", "~/Library/Input Methods", "~/Library/Keyboard Layouts"},
         {"~/.themes", "~/.icons", "~/.fonts", "~/.fonts.conf", "~/.gtkrc-2.0", "~/.gtkrc", "~/.gnome", "~/.kde",
          "~/.kde4", "~/.config/menus", "~/.local/share/desktop-directories", "~/.config/environment.d",
          "~/.local/share/color-schemes", "~/.config/gtk-2.0", "~/.config/gtk-3.0", "~/.config/gtk-4.0",
          "~/.config/Kvantum", "~/.config/qt5ct", "~/.config/qt6ct", "~/.config/xdg-desktop-portal",
          "~/.local/share/plasma", "~/.local/share/user-places.xbel", "~/.config/kioslaverc", "~/.config/kcminputrc",
          "~/.config/breezerc", "~/.config/plasmarc", "~/.config/khotkeysrc", "~/.config/klipperrc",
          "~/.config/systemsettingsrc", "~/.config/kdeglobals", "~/.local/share/kxmlgui5",
          "~/.local/share/RecentDocuments", "~/.local/share/recently-used.xbel", "~/.local/share/telepathy",
          "~/.config/fontconfig", "~/.local/share/fonts", "~/.local/share/icons", "~/.local/share/themes",
          "~/.local/share/mime", "~/.config/mimeapps.list", "~/.config/user-dirs.dirs", "~/.config/dconf",
          "~/.config/pulse", "~/.config/pipewire", "~/.config/systemd", "~/.local/share/gnome-shell"}},
    };
}

} // namespace Places
