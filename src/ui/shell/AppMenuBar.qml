pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQml.Models
import QtQuick.Templates as T

// AppMenuBar: the application's menu at the top of the main window: one
// "Morvane" menu with MorvaneApp's commands, their shortcuts shown beside
// them, and the "Settings…" command at the right end. The shortcuts work
// from every window (AppShortcuts, SettingsWindowButton).
Rectangle {
    id: bar

    objectName: "appMenuBar"
    implicitHeight: 24
    color: Theme.sidebar

    T.AbstractButton {
        id: title

        objectName: "appMenuTitle"
        x: 8
        height: bar.height
        leftPadding: 8
        rightPadding: 8
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        onClicked: menu.opened ? menu.close() : menu.open()

        background: Rectangle {
            radius: 4
            color: menu.opened || title.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
        contentItem: Text {
            objectName: "appMenuName"
            text: MorvaneApp.productName
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.DemiBold)
            color: Theme.textPrimary
            verticalAlignment: Text.AlignVCenter
        }

        FocusRing {
            shown: title.visualFocus
            gap: 0
            cornerRadius: 4
        }
    }

    SettingsWindowButton {
        objectName: "settingsCommand"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }

    T.Menu {
        id: menu

        objectName: "appMenu"
        x: title.x
        y: bar.height
        padding: 4
        implicitWidth: 240
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

        contentItem: ListView {
            implicitHeight: contentHeight
            model: menu.contentModel
            interactive: false
            clip: true
        }
        background: Rectangle {
            radius: 6
            color: ShellStyle.dialogFill
            border.width: 1
            border.color: ShellStyle.dialogOutline
        }

        Instantiator {
            model: MorvaneApp.commands
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            delegate: T.MenuItem {
                id: entry

                required property var modelData
                readonly property bool divider: modelData.id === ""

                objectName: "command." + (divider ? "divider" : modelData.id)
                enabled: !divider
                width: menu?.availableWidth ?? 0 // the id reads null while the window is torn down
                implicitHeight: divider ? 9 : 24
                leftPadding: 10
                rightPadding: 10
                onTriggered: MorvaneApp.run(modelData.id)

                background: Rectangle {
                    radius: 4
                    color: entry.highlighted && !entry.divider ? Theme.accent : "transparent"
                    Rectangle {
                        visible: entry.divider
                        anchors.verticalCenter: parent.verticalCenter
                        x: 6
                        width: parent.width - 12
                        height: 1
                        color: Theme.separator
                    }
                }
                contentItem: Item {
                    visible: !entry.divider
                    implicitHeight: 16
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.title
                        font: Fonts.text(12)
                        color: Theme.textPrimary
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.shortcut
                        font: Fonts.text(12)
                        color: entry.highlighted ? Theme.textPrimary : Theme.textTertiary
                    }
                }
            }
        }
    }
}
