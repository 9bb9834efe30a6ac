import Morvane
import QtQuick
import QtQuick.Templates as T

// HelpTip: the application's one tooltip: light text in a dark rounded box
// with a faint outline, shown under its parent after the usual hover delay.
// Colours, font, delay and width come from ControlStyle.
//
//   text     shown verbatim, wrapped at ControlStyle.tooltipWidth
//   visible  bind to the parent's hover state
//
//   HelpTip { text: model.helpText; visible: button.hovered }
T.ToolTip {
    id: tip

    delay: ControlStyle.tooltipDelay
    x: 8
    y: parent ? parent.height + 4 : 0
    margins: 6
    padding: 6
    leftPadding: 8
    rightPadding: 8
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    implicitWidth: Math.min(implicitContentWidth, ControlStyle.tooltipWidth) + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ControlStyle.tooltipFont
        color: ControlStyle.tooltipText
    }

    background: Rectangle {
        radius: 4
        color: ControlStyle.tooltipFill
        border.width: 1
        border.color: ControlStyle.tooltipOutline
    }
}
