import QtQuick
import QtQuick.Templates as T
import Morvane

// RevealButton: the small magnifying glass that shows an item in the file
// manager (through the platform layer's reveal).
//
//   url  the item: an absolute path or a file URL
//
// 20 × 20 points, all of it clickable; the glyph is Theme.textTertiary and
// Theme.accent while the pointer is over it. Tooltip PaneKit.revealHelp
// ("Show in File Manager" on Linux).
//
//   RevealButton { url: model.path }
T.AbstractButton {
    id: control

    property var url

    implicitWidth: 20
    implicitHeight: 20
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: SymbolIcon {
        name: "magnifyingglass"
        size: 11
        weight: Font.Medium
        color: PaneKit.revealColor(control.hovered)
    }

    FocusRing {
        shown: control.visualFocus
        cornerRadius: 4
    }

    HelpTip {
        text: PaneKit.revealHelp
        visible: control.hovered
    }

    Accessible.name: PaneKit.revealHelp

    onClicked: PaneKit.reveal(control.url)
}
