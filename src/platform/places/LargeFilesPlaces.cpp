#include "platform/places/PlaceRows.h"

// The places of the large-file finder.

namespace Places {

QList<Row> largeFilesRows()
{
    return {
        // Linux has no Xcode folder; its cache folder is walked although hidden.
        {Key::largeFileRoots,
         {"~/Documents", "~/Downloads", "~/Desktop", "~/Movies", "~/Music", "~/Pictures", "~/Library/Developer",
          "~/Library/Caches"},
         {"xdg:DOCUMENTS", "xdg:DOWNLOAD", "xdg:DESKTOP", "xdg:VIDEOS", "xdg:MUSIC", "xdg:PICTURES",
          "$XDG_CACHE_HOME"}},
    };
}

} // namespace Places
