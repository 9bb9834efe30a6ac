#include "platform/places/PlaceRows.h"

// The user's own folders. On Linux they are the XDG user folders, which
// user-dirs.dirs may rename or turn off.

namespace Places {

QList<Row> userFolderRows()
{
    return {
        {Key::desktop, {"~/Desktop"}, {"xdg:DESKTOP"}},
        {Key::documents, {"~/Documents"}, {"xdg:DOCUMENTS"}},
        {Key::downloads, {"~/Downloads"}, {"xdg:DOWNLOAD"}},
        {Key::music, {"~/Music"}, {"xdg:MUSIC"}},
        {Key::pictures, {"~/Pictures"}, {"xdg:PICTURES"}},
        {Key::videos, {"~/Movies"}, {"xdg:VIDEOS"}},
        {Key::templates, {}, {"xdg:TEMPLATES"}},
        {Key::publicShare, {"~/Public"}, {"xdg:PUBLICSHARE"}},
    };
}

} // namespace Places
