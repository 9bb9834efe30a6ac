import Morvane
import QtQuick
import QtQuick.Layouts

// NothingFound: the smart-scan pane's content when a scan or a clean left no
// findings: a check mark and two lines, centred in the space it is given.
//
//   NothingFound { Layout.fillWidth: true; Layout.fillHeight: true }
Item {
    ScanPreviewModel {
        id: texts
    }

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 10

        SymbolIcon {
            name: texts.nothingFoundSymbol
            size: 34
            weight: Font.Light
            color: Theme.success
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "nothingFoundTitle"
            text: texts.nothingFoundTitle
            textFormat: Text.PlainText
            font: Fonts.text(15, Font.DemiBold)
            color: Theme.textPrimary
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: texts.nothingFoundLine
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textTertiary
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
