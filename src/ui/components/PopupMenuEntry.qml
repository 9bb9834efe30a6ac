import Morvane
import QtQuick
import QtQuick.Templates as T

// PopupMenuEntry: one entry of a PopupMenu: its title and, right-aligned, its
// shortcut; the highlighted entry (under the pointer, or moved to by the
// arrows) is filled with the accent colour, which is how the menu shows its
// keyboard focus. A divider is a thin line that takes no highlight. Tab on
// an entry closes its menu.
//
//   title      shown verbatim
//   shortcut   shown at the right end; none when empty
//   isDivider  a divider instead of an entry
T.MenuItem {
    id: entry

    property string title
    property string shortcut
    readonly property bool isDivider: title.length === 0

    enabled: !isDivider
    implicitHeight: isDivider ? 9 : 24
    leftPadding: 10
    rightPadding: 10

    Accessible.name: entry.title

    // Tab closes the menu (the focus goes back to its opener) instead of
    // moving the highlight.
    Keys.onTabPressed: entry.menu?.close()
    Keys.onBacktabPressed: entry.menu?.close()

    background: Rectangle {
        radius: 4
        color: entry.highlighted && !entry.isDivider ? Theme.accent : "transparent"

        Rectangle {
            visible: entry.isDivider
            anchors.verticalCenter: parent.verticalCenter
            x: 6
            width: parent.width - 12
            height: 1
            color: Theme.separator
        }
    }

    contentItem: Item {
        visible: !entry.isDivider
        implicitHeight: 16

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.title
            textFormat: Text.PlainText
            font: Fonts.text(12)
            color: Theme.textPrimary
        }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.shortcut
            textFormat: Text.PlainText
            font: Fonts.text(12)
            color: entry.highlighted ? Theme.textPrimary : Theme.textTertiary
        }
    }
}
