import Morvane
import QtQuick
import QtQuick.Templates as T

// SecondaryButton: the outlined button for the actions beside the main one
// ("Stop", "Rescan", a placeholder's action).
//
//   title      the label, shown verbatim
//   onClicked  the action
//   enabled    false blocks the action and dims the button
//
// 28 px high; as wide as the title plus 12 px on each side. No fill: what is
// behind shows through a 1 px outline of white at 0.2 opacity. No hover look;
// dims while pressed. Colours and measures come from ButtonStyle.
//
//   SecondaryButton { title: "Stop"; onClicked: scan.stop() }
T.AbstractButton {
    id: control

    property string title

    text: title
    focusPolicy: Qt.TabFocus
    leftPadding: ButtonStyle.secondaryPadding
    rightPadding: ButtonStyle.secondaryPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: ButtonStyle.secondaryHeight
    opacity: ButtonStyle.secondaryOpacity(control.enabled, control.pressed)

    contentItem: Text {
        text: control.title
        textFormat: Text.PlainText
        font: ButtonStyle.secondaryFont
        color: ButtonStyle.secondaryTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    background: Item {
        implicitHeight: ButtonStyle.secondaryHeight

        // The outline is centred on the rounded rectangle's edge: half of the
        // line lies inside the frame, half outside.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -ButtonStyle.outlineWidth / 2
            radius: ButtonStyle.cornerRadius + ButtonStyle.outlineWidth / 2
            color: "transparent"
            border.width: ButtonStyle.outlineWidth
            border.color: ButtonStyle.secondaryOutlineColor
        }

        // Shown only when focus came from the keyboard.
        FocusRing {
            shown: control.visualFocus
            cornerRadius: ButtonStyle.cornerRadius
        }
    }
}
