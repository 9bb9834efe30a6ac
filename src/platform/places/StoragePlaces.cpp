/*
 * Supplies the storage tool's rows: each key names one slice of the disk's composition and pairs a
 * macOS list with a Linux list of folders, and Places.cpp joins these rows with the other
 * sections'. One key, the left-out row, names the Trash instead of a slice.
 */
#include "platform/places/PlaceRows.h"

// The places of the storage tool: the folders whose sizes make up the disk's
// composition, one key per slice, and the folders no measurement enters.

namespace Places {

QList<Row> storageRows()
{
    // On Linux a slice may gather several roots: Applications spans /opt, the system and user
    // Flatpak app folders, Snap's snaps and ~/Applications. iCloud has an empty Linux list, so
    // that slice has no location there. The left-out $XDG_DATA_HOME/Trash lies inside the App
    // Support slice's $XDG_DATA_HOME, and naming it here is what keeps it out of that measurement.
    return {
        {Key::compositionApplications,
         {"/Applications"},
         {"/opt", "/var/lib/flatpak/app", "/var/lib/snapd/snaps", "$XDG_DATA_HOME/flatpak/app", "~/Applications"}},
        {Key::compositionDocuments, {"~/Documents"}, {"xdg:DOCUMENTS"}},
        {Key::compositionDesktop, {"~/Desktop"}, {"xdg:DESKTOP"}},
        {Key::compositionDownloads, {"~/Downloads"}, {"xdg:DOWNLOAD"}},
        {Key::compositionPhotos, {"~/Pictures"}, {"xdg:PICTURES"}},
        {Key::compositionMusic, {"~/Music"}, {"xdg:MUSIC"}},
        {Key::compositionMovies, {"~/Movies"}, {"xdg:VIDEOS"}},
        {Key::compositionDeveloper,
         {"~/Library/Developer"},
         {"~/.rustup", "~/.cargo", "~/.npm", "~/.gradle", "~/.m2", "~/go", "~/Android/Sdk",
          "$XDG_DATA_HOME/containers"}},
        {Key::compositionICloud, {"~/Library/Mobile Documents"}, {}},
        {Key::compositionMail,
         {"~/Library/Mail"},
         {"~/.thunderbird", "~/.var/app/org.mozilla.Thunderbird/.thunderbird",
          "~/snap/thunderbird/common/.thunderbird", "$XDG_DATA_HOME/evolution/mail"}},
        {Key::compositionContainers, {"~/Library/Containers"}, {"~/.var/app", "~/snap"}},
        {Key::compositionAppSupport, {"~/Library/Application Support"}, {"$XDG_DATA_HOME", "$XDG_CONFIG_HOME"}},
        {Key::compositionCaches, {"~/Library/Caches"}, {"$XDG_CACHE_HOME"}},
        {Key::compositionLeftOut, {"~/.Trash"}, {"$XDG_DATA_HOME/Trash"}},
    };
}

} // namespace Places
