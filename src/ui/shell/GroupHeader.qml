import Morvane
import QtQuick

// GroupHeader: the small capital title above a group of sidebar rows.
//
//   text  shown as given (callers pass capitals)
//
//   GroupHeader { text: Sections.storageHeader }
Text {
    textFormat: Text.PlainText
    font.family: Fonts.textFamily
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.4
    color: Theme.textTertiary
    leftPadding: 16
    rightPadding: 16
    topPadding: 18
    bottomPadding: 6
}
