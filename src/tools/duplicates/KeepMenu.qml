pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQml.Models
import QtQuick.Templates as T

// KeepMenu: the duplicate finder's Keep menu: the current rule's title with a
// small chevron; a click (or Space from the keyboard) opens the list of
// rules, and choosing one calls the finder's selectKeepRule(index). The
// current rule is not marked in the list.
//
//   finder  the DuplicateFinderModel (null: no title, no rules)
T.AbstractButton {
    id: control

    property DuplicateFinderModel finder: null

    objectName: "keepMenu"
    focusPolicy: Qt.StrongFocus
    padding: 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    onClicked: menu.opened ? menu.close() : menu.open()

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: control.finder?.keepRuleTitle ?? ""

    contentItem: Row {
        spacing: 4

        Text {
            objectName: "keepRuleTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: control.finder?.keepRuleTitle ?? ""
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

    T.Menu {
        id: menu

        objectName: "keepRules"
        y: control.height + 2
        padding: 4
        implicitWidth: 180
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

        contentItem: ListView {
            implicitHeight: contentHeight
            model: menu.contentModel
            interactive: false
            clip: true
        }
        background: Rectangle {
            radius: 6
            color: Theme.sidebar
            border.width: 1
            border.color: Theme.separator
        }

        Instantiator {
            model: control.finder?.keepRuleTitles ?? []
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            delegate: T.MenuItem {
                id: entry

                required property string modelData
                required property int index

                objectName: "keepRule" + index
                width: menu?.availableWidth ?? 0 // the id reads null while the window is torn down
                implicitHeight: 24
                leftPadding: 10
                rightPadding: 10
                onTriggered: control.finder.selectKeepRule(index)

                background: Rectangle {
                    radius: 4
                    color: entry.highlighted ? Theme.accent : "transparent"
                }
                contentItem: Text {
                    verticalAlignment: Text.AlignVCenter
                    text: entry.modelData
                    textFormat: Text.PlainText
                    font: Fonts.text(12)
                    color: Theme.textPrimary
                }
            }
        }
    }
}
