import QtQuick
import Morvane

// ByteText: a byte count as text ("Zero KB", "999 bytes", "1.5 MB"; file
// style, decimal units), with equal-width digits so that counts line up.
//
//   bytes   the count (a whole number; negative counts show a "-")
//   size    font size in points (default 13)
//   weight  font weight (default Font.Normal)
//   color   default Theme.textPrimary
//
//   ByteText { bytes: model.bytes; size: 12; weight: Font.Medium; color: Theme.textSecondary }
Text {
    property double bytes
    property int size: 13
    property int weight: Font.Normal

    text: PaneKit.byteText(bytes)
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font: Fonts.text(size, weight)
}
