pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// Sidebar: the content of the window's left column, top to bottom: the
// product's name, the disk card, the Smart Scan row, the STORAGE and APPS
// groups, the Trash row between two rules and the settings gear. Up and Down
// on a tool's row move the focus to the tool row above or below and show its
// tool, as a click would.
//
//   shell  the window's AppShellModel
ColumnLayout {
    id: sidebar

    required property AppShellModel shell

    spacing: 0

    Keys.onUpPressed: event => event.accepted = sidebar.step(-1)
    Keys.onDownPressed: event => event.accepted = sidebar.step(1)

    // Moves from the focused tool row by `by` rows (none past the first or
    // the last); false when no tool row has the focus.
    function step(by: int): bool {
        const rows = [smartScanRow];
        for (const group of [storageRows, appsRows]) {
            for (let i = 0; i < group.count; ++i)
                rows.push(group.itemAt(i));
        }
        const at = rows.indexOf(sidebar.Window.activeFocusItem);
        if (at < 0)
            return false;
        const next = rows[at + by];
        if (next) {
            sidebar.shell.select(next.row.section);
            next.forceActiveFocus(Qt.TabFocusReason);
        }
        return true;
    }

    RowLayout {
        spacing: 9
        Layout.margins: 14

        MorvaneMark { size: 22 }
        Text {
            text: sidebar.shell.brandName
            textFormat: Text.PlainText
            font: Fonts.text(14, Font.DemiBold)
            color: Theme.textPrimary
        }
    }

    DiskCard {
        shell: sidebar.shell
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.bottomMargin: 16
    }

    SidebarRow {
        id: smartScanRow
        row: sidebar.shell.row(Sections.SmartScan)
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        onClicked: sidebar.shell.select(row.section)
    }

    GroupHeader { text: Sections.storageHeader }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8

        Repeater {
            id: storageRows
            model: Sections.storageGroup
            delegate: SidebarRow {
                required property int modelData
                row: sidebar.shell.row(modelData)
                Layout.fillWidth: true
                onClicked: sidebar.shell.select(row.section)
            }
        }
    }

    GroupHeader { text: Sections.appsHeader }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8

        Repeater {
            id: appsRows
            model: Sections.appsGroup
            delegate: SidebarRow {
                required property int modelData
                row: sidebar.shell.row(modelData)
                Layout.fillWidth: true
                onClicked: sidebar.shell.select(row.section)
            }
        }
    }

    Item {
        Layout.fillHeight: true
        Layout.minimumHeight: 12
    }

    Rectangle {
        color: Theme.separator
        Layout.fillWidth: true
        Layout.preferredHeight: 1
    }

    TrashRow {
        shell: sidebar.shell
        Layout.fillWidth: true
    }

    Rectangle {
        color: Theme.separator
        Layout.fillWidth: true
        Layout.preferredHeight: 1
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 10
        Layout.bottomMargin: 10

        Item { Layout.fillWidth: true }

        T.AbstractButton {
            id: gear
            objectName: "settingsButton"
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            padding: 6
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            opacity: gear.pressed ? 0.7 : 1
            Accessible.name: sidebar.shell.settingsHelp

            background: HoverFill {
                shown: gear.hovered
            }
            contentItem: SymbolIcon {
                name: "gearshape"
                size: 13
                color: Theme.textTertiary
            }
            onClicked: sidebar.shell.openSettings()

            FocusRing {
                shown: gear.visualFocus
                cornerRadius: 4
            }

            HelpTip {
                text: sidebar.shell.settingsHelp
                visible: gear.hovered
            }
        }
    }
}
