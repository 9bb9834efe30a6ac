import Morvane
import QtQuick
import QtQuick.Templates as T

// PrimaryButton: the filled accent button for the main action of a screen.
//
//   title      the label, shown verbatim
//   onClicked  the action
//   enabled    false shows the fill at 0.4 opacity (the title stays white)
//              and blocks the action; disabling a container does the same
//
// 30 px high; as wide as the title plus 16 px on each side. No hover look;
// dims while pressed. Colours and measures come from ButtonStyle.
//
//   PrimaryButton { title: "Clean"; enabled: model.hasSelection; onClicked: model.clean() }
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
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    background: Rectangle {
        implicitHeight: ButtonStyle.primaryHeight
        radius: ButtonStyle.cornerRadius
        color: ButtonStyle.primaryFill(control.enabled)

        // Shown only when focus came from the keyboard.
        FocusRing {
            shown: control.visualFocus
            cornerRadius: ButtonStyle.cornerRadius
        }
    }
}
