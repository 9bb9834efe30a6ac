import Morvane
import QtQuick

// DuplicateChip: a FilterChip of the duplicate finder's toolbar with a help
// tooltip, shown while the pointer rests on it. The keys come from
// FilterChip: Tab focuses it (a ring shows), Space or Return runs its action
// once.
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
