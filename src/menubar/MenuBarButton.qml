import Morvane
import QtQuick
import QtQuick.Templates as T

// MenuBarButton: one action row of the tray popover, a plain row that lights
// up while the pointer is over it. Tab reaches it (its ring drawn inside the
// row); Return and Space press it.
//
//   icon.name  system-symbol name of the row's icon
//   label      the row's title, shown verbatim
//   onClicked  the action
//   enabled    false dims the row, ignores clicks and keys, does not light
//              up and is left out of Tab
//
// 12 px symbol in an 18 px column and 12 px title, 8 px apart, padded 8 px
// across and 6 px down; give it the width of its column.
//
//   MenuBarButton { icon.name: "gear"; label: "Preferences"; onClicked: open() }
T.AbstractButton {
    id: control

    property string label

    text: label
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : MenuBarStyle.disabledOpacity
    Accessible.name: label

    contentItem: Row {
        spacing: 8

        SymbolIcon {
            width: 18
            anchors.verticalCenter: parent.verticalCenter
            name: control.icon.name
            size: 12
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            textFormat: Text.PlainText
            font: Fonts.text(12)
            color: Theme.textPrimary
        }
    }

    background: Rectangle {
        radius: 6
        color: control.hovered && control.enabled ? MenuBarStyle.hoverFill : "transparent"

        FocusRing {
            shown: control.visualFocus
            gap: 0
            cornerRadius: 6
        }
    }
}
