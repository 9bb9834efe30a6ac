#include "platform/places/PlaceRows.h"

// The places of the privacy cleaner.

namespace Places {

QList<Row> privacyRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
