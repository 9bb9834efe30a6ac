#include "platform/places/PlaceRows.h"

// The places of the large-file finder.

namespace Places {

QList<Row> largeFilesRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
