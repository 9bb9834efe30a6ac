import QtQuick
import Morvane

// FilterLabel: a caption in a FilterBar, shown verbatim in 12 points,
// Theme.textTertiary.
//
//   FilterLabel { text: "Keep" }
Text {
    textFormat: Text.PlainText
    font: Fonts.text(12, Font.Normal)
    color: Theme.textTertiary
}
