#include "platform/places/PlaceRows.h"

// The places of the duplicate finder.

namespace Places {

QList<Row> duplicatesRows()
{
    return {
        // A user folder set to the home folder itself is turned off, and left out.
        {Key::duplicatesScanFolders,
         {"~/Documents", "~/Downloads", "~/Desktop"},
         {"xdg:DOCUMENTS", "xdg:DOWNLOAD", "xdg:DESKTOP"}},
    };
}

} // namespace Places
