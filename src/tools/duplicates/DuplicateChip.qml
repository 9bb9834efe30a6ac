import Morvane
import QtQuick

// DuplicateChip: a FilterChip of the duplicate finder's toolbar that the
// keyboard reaches: Tab focuses it (a ring shows), Space or Return runs its
// action; the help shows as a tooltip while the pointer rests on it.
//
//   help  the tooltip's text; none when empty
//   (and every FilterChip property)
FilterChip {
    id: chip

    property string help

    activeFocusOnTab: true
    Keys.onSpacePressed: PaneKit.run(chip.action)
    Keys.onReturnPressed: PaneKit.run(chip.action)
    Keys.onEnterPressed: PaneKit.run(chip.action)

    HoverHandler {
        id: hover
    }

    HelpTip {
        objectName: "chipHelp"
        text: chip.help
        visible: chip.help.length > 0 && hover.hovered
    }

    FocusRing {
        cornerRadius: chip.height / 2
    }
}
