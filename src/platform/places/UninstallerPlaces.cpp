#include "platform/places/PlaceRows.h"

// The places of the application uninstaller.

namespace Places {

QList<Row> uninstallerRows()
{
    return {
        // {Key::..., {macOS locations}, {Linux locations}},
    };
}

} // namespace Places
