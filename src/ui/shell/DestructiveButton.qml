import Morvane
import QtQuick
import QtQuick.Templates as T

// DestructiveButton: the button of a confirmation that removes for good;
// shaped like PrimaryButton, filled with the destructive colour.
//
//   title      shown verbatim
//   onClicked  the action
//
//   DestructiveButton { title: "Empty Trash"; onClicked: shell.emptyTrash() }
T.AbstractButton {
    id: control

    property string title

    text: title
    focusPolicy: Qt.TabFocus
    leftPadding: ButtonStyle.primaryPadding
    rightPadding: ButtonStyle.primaryPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: ButtonStyle.primaryHeight
    opacity: ButtonStyle.primaryOpacity(control.pressed)

    contentItem: Text {
        text: control.title
        textFormat: Text.PlainText
        font: ButtonStyle.primaryFont
        color: ButtonStyle.primaryTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: ButtonStyle.cornerRadius
        color: ShellStyle.destructive

        FocusRing {
            shown: control.visualFocus
            cornerRadius: ButtonStyle.cornerRadius
        }
    }
}
