import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// DonutLegendRow: one line of a ring chart's legend: swatch, label (and an
// optional second line), the share as a percent and the size.
//
//   slice          {id, label, value, color}, as the chart's slices
//   share          the slice's share of the whole (0.25 for a quarter)
//   isHighlighted  label semibold and a faint fill behind the row
//   subtitle       second line (a path, a count), "" for none; shown verbatim
//   hover(inside)  signal: the pointer entered (true) or left (false), or
//                  keyboard focus came (true) or went (false)
//   tapAction      function(): a click, Space or Return (null: the row takes
//                  the click and does nothing)
//
// The whole row takes clicks and hovering. Tab reaches it; keyboard focus
// shows the highlight fill like hovering does, and the focus ring.
//
//   DonutLegendRow { slice: modelData.slice; share: modelData.share
//                    onHover: inside => model.hover(modelData.id, inside) }
T.AbstractButton {
    id: row

    property var slice: ({})
    property real share: 0
    property bool isHighlighted: false
    property string subtitle
    property var tapAction: null

    signal hover(bool inside)

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 6
    rightPadding: 6
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    onHoveredChanged: hover(hovered)
    onActiveFocusChanged: hover(activeFocus)
    onClicked: PaneKit.run(tapAction)
    Keys.onReturnPressed: PaneKit.run(tapAction)
    Keys.onEnterPressed: PaneKit.run(tapAction)

    background: Rectangle {
        radius: 5
        color: row.isHighlighted || row.visualFocus ? DonutKit.highlightFill : "transparent"

        FocusRing {
            shown: row.visualFocus
            gap: 0
            cornerRadius: 5
        }
    }

    contentItem: RowLayout {
        spacing: 9

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            implicitWidth: 8
            implicitHeight: 8
            radius: 2
            color: row.slice.color ?? "transparent"
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "legendLabel"
                Layout.fillWidth: true
                text: row.slice.label ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Fonts.text(12, row.isHighlighted ? Font.DemiBold : Font.Normal)
                color: Theme.textPrimary
            }
            Text {
                objectName: "legendSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Fonts.text(11, Font.Normal)
                color: Theme.textTertiary
            }
        }

        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        Text {
            objectName: "legendPercent"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 34
            horizontalAlignment: Text.AlignRight
            text: DonutKit.percentText(row.share)
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Normal)
            color: Theme.textSubtitle
        }
        Text {
            objectName: "legendSize"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 68
            horizontalAlignment: Text.AlignRight
            text: PaneKit.byteText(row.slice.value ?? 0)
            textFormat: Text.PlainText
            font: Fonts.text(11, Font.Medium)
            color: Theme.textSecondary
        }
    }
}
