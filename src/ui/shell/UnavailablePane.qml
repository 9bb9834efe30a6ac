import Morvane
import QtQuick
import QtQuick.Layouts

// UnavailablePane: the pane of a tool that is not built yet: the tool's
// symbol, its title and a line saying it is not available yet, centred.
//
//   section  the tool (a Sections value)
//
// Interim: drawn here until the shared ToolPlaceholder exists.
ColumnLayout {
    id: pane

    required property int section

    spacing: 10

    Item { Layout.fillHeight: true }

    SymbolIcon {
        name: Sections.paneSymbolOf(pane.section)
        size: 30
        weight: Font.Light
        color: Theme.textTertiary
        Layout.alignment: Qt.AlignHCenter
    }
    Text {
        text: Sections.titleOf(pane.section)
        textFormat: Text.PlainText
        font: Fonts.text(14, Font.DemiBold)
        color: Theme.textPrimary
        Layout.alignment: Qt.AlignHCenter
    }
    Text {
        text: Sections.unavailableDetailText()
        textFormat: Text.PlainText
        font: Fonts.text(12)
        color: Theme.textTertiary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.maximumWidth: 380
        Layout.alignment: Qt.AlignHCenter
    }

    Item { Layout.fillHeight: true }
}
