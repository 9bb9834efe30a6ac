#include "platform/places/PlaceRows.h"

// The places of the storage tool.

namespace Places {

QList<Row> storageRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
