import Morvane
import QtQuick
import QtQuick.Layouts

// SettingsRow: one row of a settings tab: a label right-aligned in a column
// 150 px wide, then, 16 px on, its content stacked 8 px apart and as wide as
// the rest of the row. The label sits on the baseline of the content's first
// item (give a composed item a baselineOffset to line up with it).
//
//   label    shown verbatim, 13 px in the subtitle colour
//   content  the default property: the items of the content column
//
//   SettingsRow { label: "Deleting"; SettingsCheckbox { ... } Text { ... } }
Item {
    id: row

    property string label
    default property alias content: column.data

    // The first item's baseline, in the content column.
    readonly property real firstBaseline: column.children.length > 0
        ? column.children[0].y + column.children[0].baselineOffset : labelText.baselineOffset

    implicitWidth: labelText.width + 16 + column.implicitWidth
    implicitHeight: Math.max(labelText.y + labelText.implicitHeight, column.y + column.implicitHeight)
    baselineOffset: labelText.y + labelText.baselineOffset

    Text {
        id: labelText

        objectName: "label"
        width: 150
        y: Math.max(0, row.firstBaseline - labelText.baselineOffset)
        text: row.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideLeft
        font: Fonts.text(13)
        color: Theme.textSubtitle
    }

    ColumnLayout {
        id: column

        x: labelText.width + 16
        y: Math.max(0, labelText.baselineOffset - row.firstBaseline)
        width: row.width - x
        spacing: 8
    }
}
