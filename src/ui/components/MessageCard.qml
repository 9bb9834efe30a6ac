import Morvane
import QtQuick

// MessageCard: a short message on a rounded panel, for a section with
// nothing to show yet.
//
//   text  the message, shown verbatim, wrapped
//
// Fills its width; 14 points of padding on every side; Theme.panelFill
// behind, corners of radius 8.
//
//   MessageCard { width: parent.width; text: model.emptyMessage }
Rectangle {
    id: card

    property string text

    implicitHeight: message.implicitHeight + 28
    radius: 8
    color: Theme.panelFill

    Text {
        id: message
        objectName: "messageText"
        x: 14
        y: 14
        width: card.width - 28
        text: card.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.text(12, Font.Normal)
        color: Theme.textTertiary
    }
}
