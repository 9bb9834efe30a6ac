import Morvane
import QtQuick

// DuplicateChip: a FilterChip of the duplicate finder's toolbar whose help
// shows as a tooltip while the pointer rests on it. The keys and the ring are
// FilterChip's: Tab reaches a chip with an action, or the remove button of a
// chip that has one.
//
//   help  the tooltip's text; none when empty
//   (and every FilterChip property)
FilterChip {
    id: chip

    property string help

    HoverHandler {
        id: hover
    }

    HelpTip {
        objectName: "chipHelp"
        text: chip.help
        visible: chip.help.length > 0 && hover.hovered
    }
}
