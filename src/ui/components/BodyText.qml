import Morvane
import QtQuick

// BodyText: a wrapped paragraph of a dialog or sheet, with the line spacing
// the application's other paragraphs have (2 px between lines).
//
//   text   shown verbatim
//   font   default Fonts.text(11); color default Theme.textSecondary
//
//   BodyText { text: ForGoodGate.message; Layout.fillWidth: true }
Text {
    textFormat: Text.PlainText
    font: Fonts.text(11)
    color: Theme.textSecondary
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: Fonts.lineHeight(font, 2)
}
