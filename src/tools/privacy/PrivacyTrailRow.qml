import Morvane
import QtQuick
import QtQuick.Layouts

// PrivacyTrailRow: one trail of the privacy list, its cells under the column
// titles: the check box, the name (with why it was not cleared or was left
// out, when it was), what clearing costs, the count and the size. Tab reaches
// the row and Space toggles it; a click on the check box does the same. A row
// that offers nothing to clear has no check box.
//
//   privacy  the pane's PrivacyPaneModel (its toggle)
//   columns  the pane's column list, so the cells line up with the titles
//   the row's model roles: itemId, title, cost, costWarns, countText, size,
//   selected, reason, clearable, sizeText (shown in place of the size when
//   not empty)
FocusScope {
    id: row

    required property PrivacyPaneModel privacy
    required property var columns
    required property string itemId
    required property string title
    required property string cost
    required property bool costWarns
    required property string countText
    required property double size
    required property bool selected
    required property string reason
    required property bool clearable
    required property string sizeText

    readonly property var widths: PaneKit.columnWidths(columns, width - 2 * PaneKit.sidePadding)

    objectName: "trail " + title
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: cells.implicitHeight + 20
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: clearable
    Accessible.checked: selected

    Keys.onSpacePressed: row.privacy.toggle(row.itemId)

    FocusRing {
        gap: 0
        cornerRadius: 4
    }

    RowLayout {
        id: cells

        x: PaneKit.sidePadding
        y: 10
        width: row.width - 2 * PaneKit.sidePadding
        spacing: PaneKit.columnSpacing

        Item {
            Layout.preferredWidth: row.widths[0]
            Layout.preferredHeight: 16

            SelectionBox {
                objectName: "checkBox"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.clearable
                size: 16
                tabStop: false
                selection: row.selected ? SelectionState.All : SelectionState.None
                onClicked: row.privacy.toggle(row.itemId)
            }
        }

        ColumnLayout {
            Layout.preferredWidth: row.widths[1]
            Layout.maximumWidth: row.widths[1]
            spacing: 1

            Text {
                objectName: "name"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.Normal)
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                objectName: "reason"
                Layout.fillWidth: true
                visible: row.reason.length > 0
                text: row.reason
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.warning
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "cost"
            Layout.preferredWidth: row.widths[2]
            text: row.cost
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: row.privacy.costColor(row.costWarns)
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "count"
            Layout.preferredWidth: row.widths[3]
            horizontalAlignment: Text.AlignRight
            text: row.countText
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
        }

        ByteText {
            objectName: "size"
            Layout.preferredWidth: row.widths[4]
            visible: row.sizeText.length === 0
            horizontalAlignment: Text.AlignRight
            bytes: row.size
            size: 13
            weight: Font.DemiBold
        }

        Text {
            objectName: "sizeText"
            Layout.preferredWidth: row.widths[4]
            visible: row.sizeText.length > 0
            horizontalAlignment: Text.AlignRight
            text: row.sizeText
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textSubtitle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.rowSeparator
    }
}
