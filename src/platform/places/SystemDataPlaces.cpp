#include "platform/places/PlaceRows.h"

// The places of the system data tool.

namespace Places {

QList<Row> systemDataRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
