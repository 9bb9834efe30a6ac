import Morvane
import QtQuick
import QtQuick.Templates as T

// MenuButton: a borderless menu button of a filter bar: its title with a
// small chevron; a click, Space or Return opens its PopupMenu below it, with
// the current entry highlighted (the menu's keys are PopupMenu's), and a
// pick calls picked(index) once the focus is back on the button.
//
//   title        the button's text (the current choice)
//   entries      the menu's entries (PopupMenu.entries)
//   current      the index of the current choice (-1: none)
//   entryPrefix  the entries' objectName prefix (PopupMenu.entryPrefix)
//   menuName     the menu's objectName
//   menuWidth    the menu's width (default 180)
//   menu         read-only: the PopupMenu
//   picked(index)  an entry was chosen
//
//   MenuButton { objectName: "keepMenu"; title: finder.keepRuleTitle; entries: finder.keepRuleTitles
//                current: finder.keepRuleIndex; onPicked: index => finder.selectKeepRule(index) }
T.AbstractButton {
    id: control

    property string title
    property var entries: []
    property int current: -1
    property string entryPrefix
    property string menuName
    property real menuWidth: 180
    readonly property alias menu: popup

    signal picked(int index)

    text: control.title
    focusPolicy: Qt.TabFocus
    padding: 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: ButtonStyle.primaryOpacity(control.pressed)
    onClicked: popup.opened ? popup.close() : popup.open()

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: control.title

    contentItem: Row {
        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textPrimary
        }

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 10
            weight: Font.DemiBold
            color: Theme.textTertiary
        }
    }

    background: Item {
        FocusRing {
            shown: control.visualFocus
            gap: 0
            cornerRadius: 4
        }
    }

    PopupMenu {
        id: popup

        objectName: control.menuName
        y: control.height + 2
        implicitWidth: control.menuWidth
        entries: control.entries
        current: control.current
        entryPrefix: control.entryPrefix
        onPicked: index => control.picked(index)
    }
}
