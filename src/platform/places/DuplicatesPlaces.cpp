#include "platform/places/PlaceRows.h"

// The places of the duplicate finder.

namespace Places {

QList<Row> duplicatesRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
