#include "platform/places/PlaceRows.h"

// Files that only an application with Full Disk Access can read. Linux has no
// such permission: no probe, so access counts as granted.

namespace Places {

QList<Row> accessProbeRows()
{
    return {
        {Key::accessProbes,
         {"~/Library/Application Support/com.apple.TCC/TCC.db", "~/Library/Safari/CloudTabs.db",
          "/Library/Application Support/com.apple.TCC/TCC.db"},
         {}},
    };
}

} // namespace Places
