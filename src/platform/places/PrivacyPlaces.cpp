#include "platform/places/PlaceRows.h"

// The places of the privacy cleaner. The roots and caches of each browser
// family pair up by position: the n-th cache location holds the caches of the
// profiles of the n-th root. Linux keeps no Dock, downloads, quarantine or
// location records: those rows are empty there.

namespace Places {

QList<Row> privacyRows()
{
    return {
        {Key::privacyChromiumRoots,
         {"~/Library/Application Support/Google/Chrome"},
         {"$XDG_CONFIG_HOME/google-chrome", "$XDG_CONFIG_HOME/chromium", "$XDG_CONFIG_HOME/BraveSoftware/Brave-Browser",
          "$XDG_CONFIG_HOME/microsoft-edge", "~/.var/app/com.google.Chrome/config/google-chrome",
          "~/.var/app/org.chromium.Chromium/config/chromium",
          "~/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
          "~/.var/app/com.microsoft.Edge/config/microsoft-edge", "~/snap/chromium/common/chromium"}},
        {Key::privacyChromiumCaches,
         {"~/Library/Caches/Google/Chrome"},
         {"$XDG_CACHE_HOME/google-chrome", "$XDG_CACHE_HOME/chromium", "$XDG_CACHE_HOME/BraveSoftware/Brave-Browser",
          "$XDG_CACHE_HOME/microsoft-edge", "~/.var/app/com.google.Chrome/cache/google-chrome",
          "~/.var/app/org.chromium.Chromium/cache/chromium",
          "~/.var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser",
          "~/.var/app/com.microsoft.Edge/cache/microsoft-edge", "~/snap/chromium/common/.cache/chromium"}},
        {Key::privacyFirefoxRoots,
         {"~/Library/Application Support/Firefox/Profiles"},
         {"~/.mozilla/firefox", "~/.var/app/org.mozilla.firefox/.mozilla/firefox",
          "~/snap/firefox/common/.mozilla/firefox"}},
        {Key::privacyFirefoxCaches,
         {"~/Library/Caches/Firefox/Profiles"},
         {"$XDG_CACHE_HOME/mozilla/firefox", "~/.var/app/org.mozilla.firefox/cache/mozilla/firefox",
          "~/snap/firefox/common/.cache/mozilla/firefox"}},
        {Key::privacyOtherHistory, {"~/Library/Safari/History.db"}, {}},
        {Key::privacyOtherCookies, {"~/Library/Cookies"}, {}},
        {Key::privacyOtherCaches,
         {"~/Library/Caches/com.apple.Safari", "~/Library/Caches/com.google.Chrome",
          "~/Library/Caches/com.brave.Browser", "~/Library/Caches/com.microsoft.edgemac"},
         {}},
        // macOS: the folder of the lists; Linux: the lists themselves.
        {Key::privacyRecentLists,
         {"~/Library/Application Support/com.apple.sharedfilelist"},
         {"$XDG_DATA_HOME/recently-used.xbel", "~/.recently-used.xbel"}},
        {Key::privacyRecentApps, {"~/Library/Preferences/com.apple.dock.plist"}, {}},
        {Key::privacyDownloadsList,
         {"~/Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.RecentDownloads.sfl2"},
         {}},
        {Key::privacyQuarantine, {"~/Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2"}, {}},
        {Key::privacyLocationCaches, {"~/Library/Caches/com.apple.locationd", "~/Library/Caches/locationd"}, {}},
    };
}

} // namespace Places
