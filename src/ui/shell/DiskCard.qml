import Morvane
import QtQuick
import QtQuick.Layouts

// DiskCard: the start-up disk's name, how full it is, a usage bar and the
// free space, from AppShellModel.
//
//   shell  the window's AppShellModel
ColumnLayout {
    id: card

    required property AppShellModel shell

    spacing: 7

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        Text {
            objectName: "volumeName"
            text: card.shell.volumeName
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textSubtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        Text {
            objectName: "percentFull"
            visible: text !== ""
            text: card.shell.percentFullText
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textSubtitle
            Layout.leftMargin: 8
        }
    }

    Item {
        id: bar
        objectName: "usageBar"
        Layout.fillWidth: true
        Layout.preferredHeight: 6

        Rectangle {
            anchors.fill: parent
            radius: 3
            color: ShellStyle.diskTrack
        }
        Rectangle {
            objectName: "usageFill"
            width: bar.width * card.shell.usedFraction
            height: parent.height
            radius: 3
            color: card.shell.diskFillColor
        }
    }

    Text {
        objectName: "freeLine"
        text: card.shell.freeLine
        textFormat: Text.PlainText
        font: Fonts.text(11)
        color: Theme.textTertiary
    }
}
