import Morvane
import QtQuick
import QtQuick.Templates as T

// ShellToolTip: the tooltip of the window's frame, shown under its parent
// after the usual hover delay.
//
//   text     shown verbatim, wrapped at 280 points
//   visible  bind to the parent's hover state
//
//   ShellToolTip { text: "Settings"; visible: button.hovered }
T.ToolTip {
    id: tip

    delay: ShellStyle.tooltipDelay
    x: 8
    y: parent ? parent.height + 4 : 0
    margins: 6
    padding: 6
    leftPadding: 8
    rightPadding: 8
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    implicitWidth: Math.min(implicitContentWidth, 280) + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.text(11)
        color: Theme.textPrimary
    }

    background: Rectangle {
        radius: 4
        color: ShellStyle.tooltipFill
        border.width: 1
        border.color: ShellStyle.tooltipOutline
    }
}
