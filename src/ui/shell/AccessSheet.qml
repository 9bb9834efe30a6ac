pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQuick.Templates as T

// AccessSheet: the Full Disk Access sheet over the whole window, shown while
// a tool waits for the user's answer (shell.accessSheetPresented). Its button
// asks the permission again and runs the waiting work; closing it any other
// way (Escape, the window closing) does the same, once.
//
//   shell  the window's AppShellModel
T.Popup {
    id: sheet

    required property AppShellModel shell

    objectName: "accessSheet"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    T.Overlay.modal: Rectangle {
        color: ShellStyle.dimming
    }

    background: Rectangle {
        radius: 10
        color: ShellStyle.dialogFill
        border.width: 1
        border.color: ShellStyle.dialogOutline
    }

    // The view is made afresh each time the sheet opens (so that it probes
    // again) and kept after it closes, so that the button whose click closed
    // the sheet is not destroyed while its handler runs.
    Loader {
        id: content
        active: false
        sourceComponent: FullDiskAccessView {
            shown: sheet.visible
            dismissible: true
            onDismissed: sheet.shell.dismissAccessSheet()
        }
    }

    onAboutToShow: {
        content.active = false
        content.active = true
    }
    onClosed: shell.accessSheetClosed()

    Component.onCompleted: {
        if (shell.accessSheetPresented)
            open()
    }

    Connections {
        target: sheet.shell
        function onAccessSheetPresentedChanged() {
            if (sheet.shell.accessSheetPresented)
                sheet.open()
            else
                sheet.close()
        }
    }
}
