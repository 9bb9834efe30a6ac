import Morvane
import QtQuick

// DuplicateChip: a FilterChip of the duplicate finder's toolbar that the
// keyboard reaches: Tab focuses it (a ring shows), Space or Return runs its
// action once (the keys and the ring are FilterChip's); the help shows as a
// tooltip while the pointer rests on it.
//
//   help  the tooltip's text; none when empty
//   (and every FilterChip property)
FilterChip {
    id: chip

    property string help

    activeFocusOnTab: true

    HoverHandler {
        id: hover
    }

    HelpTip {
        objectName: "chipHelp"
        text: chip.help
        visible: chip.help.length > 0 && hover.hovered
    }
}
