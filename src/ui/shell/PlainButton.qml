import Morvane
import QtQuick
import QtQuick.Templates as T

// PlainButton: a button that is only its title, with an optional tooltip; a
// faint fill shows around the title while the pointer is over it.
//
//   title  shown verbatim
//   font   default Fonts.text(11, Font.Medium)
//   color  default Theme.accent
//   help   tooltip text; none when empty
//
//   PlainButton { title: "Empty"; help: shell.emptyHelp; onClicked: shell.requestEmptyTrash() }
T.AbstractButton {
    id: control

    property string title
    property color color: Theme.accent
    property string help

    text: title
    font: Fonts.text(11, Font.Medium)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: control.pressed ? 0.7 : 1

    background: HoverFill {
        shown: control.hovered && control.enabled
        anchors.leftMargin: -5
        anchors.rightMargin: -5
        anchors.topMargin: -2
        anchors.bottomMargin: -2
    }

    contentItem: Text {
        text: control.title
        textFormat: Text.PlainText
        font: control.font
        color: control.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusRing {
        shown: control.visualFocus
        cornerRadius: 3
    }

    HelpTip {
        text: control.help
        visible: control.hovered && control.help !== ""
    }
}
