#include "platform/places/PlaceRows.h"

// Where the smart scan looks. Linux has no simulators, archives, device
// backups, local snapshots, firmware, saved window state or cookie folders:
// their rows are empty there, and their categories are not scanned.

namespace Places {

QList<Row> smartScanRows()
{
    return {
        {Key::developerCaches,
         {"~/Library/Developer/Xcode/DerivedData", "~/Library/Developer/Xcode/iOS DeviceSupport",
          "~/Library/Developer/Xcode/watchOS DeviceSupport", "~/Library/Developer/Xcode/tvOS DeviceSupport"},
         // Not ~/.m2/repository: it also holds artifacts built on this machine.
         {"$XDG_CACHE_HOME/pip", "~/.npm/_cacache", "$XDG_CACHE_HOME/yarn", "$XDG_CACHE_HOME/go-build",
          "~/.cargo/registry/cache", "~/.gradle/caches"}},
        {Key::simulatorCaches, {"~/Library/Developer/CoreSimulator/Caches"}, {}},
        {Key::simulatorDevices, {"~/Library/Developer/CoreSimulator/Devices"}, {}},
        {Key::xcodeArchives, {"~/Library/Developer/Xcode/Archives"}, {}},

        {Key::appCachesFolder, {"~/Library/Caches"}, {"$XDG_CACHE_HOME"}},
        {Key::appCachesEach, {}, {"~/.var/app/*/cache", "~/snap/*/common/.cache"}},
        // macOS: browsers, developer tools and the container engine, counted
        // elsewhere. Linux: what desktop sessions keep open or hold as user
        // data (the entries other rows name are left out as well).
        {Key::appCachesLeftOut,
         {"~/Library/Caches/com.google.Chrome*", "~/Library/Caches/Google*", "~/Library/Caches/com.apple.Safari*",
          "~/Library/Caches/Firefox*", "~/Library/Caches/com.brave.Browser*",
          "~/Library/Caches/com.microsoft.edgemac*", "~/Library/Caches/com.apple.dt.Xcode*",
          "~/Library/Caches/org.llvm*", "~/Library/Caches/com.docker.docker*"},
         {"$XDG_CACHE_HOME/doc", "$XDG_CACHE_HOME/ibus", "$XDG_CACHE_HOME/evolution", "$XDG_CACHE_HOME/obexd",
          "$XDG_CACHE_HOME/kwin", "$XDG_CACHE_HOME/plasmashell", "$XDG_CACHE_HOME/plasma_theme_*",
          "$XDG_CACHE_HOME/icon-cache.kcache", "$XDG_CACHE_HOME/qtshadercache-*",
          "$XDG_CACHE_HOME/mesa_shader_cache", "$XDG_CACHE_HOME/drkonqi", "$XDG_CACHE_HOME/wallpaper",
          "$XDG_CACHE_HOME/gnome-control-center"}},

        // Linux: not /var/log, which only root may remove.
        {Key::userLogs, {"~/Library/Logs"}, {"$XDG_DATA_HOME/xorg"}},
        {Key::systemLogs, {"/var/log"}, {}},
        {Key::deviceBackups, {"~/Library/Application Support/MobileSync/Backup"}, {}},
        // The Trash (~/.Trash on macOS) is this layer's freedesktop Trash on
        // every system; other drives' trashes are not counted.
        {Key::trashFiles, {"$XDG_DATA_HOME/Trash/files"}, {"$XDG_DATA_HOME/Trash/files"}},
        {Key::browserCaches,
         {"~/Library/Caches/Google/Chrome", "~/Library/Caches/com.google.Chrome", "~/Library/Caches/com.apple.Safari",
          "~/Library/Caches/Firefox", "~/Library/Caches/com.brave.Browser", "~/Library/Caches/com.microsoft.edgemac"},
         {"$XDG_CACHE_HOME/google-chrome", "$XDG_CACHE_HOME/chromium", "$XDG_CACHE_HOME/mozilla",
          "$XDG_CACHE_HOME/BraveSoftware", "$XDG_CACHE_HOME/microsoft-edge", "~/.var/app/com.google.Chrome/cache",
          "~/.var/app/org.chromium.Chromium/cache", "~/.var/app/org.mozilla.firefox/cache",
          "~/.var/app/com.brave.Browser/cache", "~/.var/app/com.microsoft.Edge/cache",
          "~/snap/chromium/common/.cache", "~/snap/firefox/common/.cache", "~/snap/brave/common/.cache"}},

        // A fixed text, never looked up on PATH: a program found there (a
        // rootless ~/bin/docker) could lie where the guard admits removals.
        {Key::dockerProgram, {"/usr/local/bin/docker"}, {"/usr/bin/docker"}},
        // Linux: /var/lib/docker is root's; ~/.local/share/docker holds volumes.
        {Key::dockerData,
         {"~/Library/Containers/com.docker.docker/Data/cache", "~/Library/Containers/com.docker.docker/Data/log"},
         {}},
        {Key::localSnapshots, {"/.MobileBackups/"}, {}},

        {Key::firmwareFolders,
         {"~/Library/iTunes/iPhone Software Updates", "~/Library/iTunes/iPad Software Updates",
          "~/Library/iTunes/iPod Software Updates", "~/Library/Apple/MobileSync/Backup"},
         {}},
        {Key::packageManagerCaches,
         {"~/Library/Caches/Homebrew", "/opt/homebrew/Caches", "/usr/local/Homebrew/Cache"},
         {"$XDG_CACHE_HOME/Homebrew"}},
        // Linux: the user's own crash reports (others' are not offered); not
        // /var/lib/systemd/coredump, which is root's.
        {Key::diagnosticReports, {"~/Library/Logs/DiagnosticReports", "/Library/Logs/DiagnosticReports"},
         {"/var/crash/*"}},
        {Key::savedAppState, {"~/Library/Saved Application State"}, {}},
        {Key::cookies, {"~/Library/Cookies"}, {}},
        {Key::httpStorage, {"~/Library/HTTPStorages"}, {}},
        // Flatpak's and Snap's per-application folders.
        {Key::sandboxedApps, {}, {"~/.var/app", "~/snap"}},
    };
}

} // namespace Places
