import Morvane
import QtQuick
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

        Accessible.role: Accessible.ButtonMenu
        Accessible.name: MorvaneApp.productName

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

        // The commands; a divider is an entry without a title. A command
        // runs once the menu has closed and the focus is back on the title.
        PopupMenu {
            id: menu

            objectName: "appMenu"
            y: bar.height
            implicitWidth: 240
            fill: ShellStyle.dialogFill
            outline: ShellStyle.dialogOutline
            entries: MorvaneApp.commands
            current: 0
            entryPrefix: "command."
            onPicked: index => MorvaneApp.run(MorvaneApp.commands[index].id)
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
}
