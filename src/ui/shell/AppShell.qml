import Morvane
import QtQuick
import QtQuick.Layouts

// AppShell: the main window's frame: the 232-point sidebar, a rule, and the
// detail area holding the tool panes; the Full Disk Access sheet and the
// Trash row's question before emptying the Trash over it. Dark in every
// appearance.
Rectangle {
    id: root

    // The frame's state and actions, over the application's shared services
    // unless given.
    property AppShellModel shell: AppShellModel {}

    color: Theme.background

    // The focus never stays on a control that is hidden or disabled (Empty,
    // once the Trash is emptied): it goes on to the next control, its ring
    // drawn. The panes keep their own controls.
    FocusKeeper {
        scope: root
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "sidebar"
            color: Theme.sidebar
            Layout.preferredWidth: ShellStyle.sidebarWidth
            Layout.fillHeight: true

            Sidebar {
                anchors.fill: parent
                shell: root.shell
            }
        }

        Rectangle {
            color: Theme.separator
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }

        DetailArea {
            objectName: "detailArea"
            shownSection: root.shell.section
            onOpenTool: toolKey => root.shell.openTool(toolKey)
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    AccessSheet {
        id: accessSheet
        shell: root.shell
        inWindow: root.Window.window !== null
    }

    ForGoodDialog {
        objectName: "emptyTrashDialog"
        from: ForGoodGate.TrashRow
    }

    // A window that closes closes its sheet too, which runs the waiting work.
    Connections {
        target: root.Window.window
        function onClosing() { accessSheet.close() }
    }
}
