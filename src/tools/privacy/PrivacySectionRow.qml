import Morvane
import QtQuick

// PrivacySectionRow: the title over one section of the privacy list.
//
//   title  the section's title ("BROWSERS")
Item {
    id: row

    required property string title

    objectName: "section " + title
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: label.implicitHeight + 16 + 6

    Text {
        id: label
        x: PaneKit.sidePadding
        y: 16
        width: row.width - 2 * PaneKit.sidePadding
        text: row.title
        textFormat: Text.PlainText
        font.family: Fonts.textFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        color: Theme.textTertiary
        elide: Text.ElideRight
    }
}
