import Morvane
import QtQuick

// AccessSheet: the Full Disk Access sheet over the whole window, shown while
// a tool waits for the user's answer (shell.accessSheetPresented). Its button
// asks the permission again and runs the waiting work; closing it any other
// way (Escape, the window closing) does the same, once.
//
//   shell     the window's AppShellModel
//   inWindow  the frame is in a window (a sheet opens only then)
//
// Declare it in an item that covers the window; it centres itself there.
Sheet {
    id: sheet

    required property AppShellModel shell
    required property bool inWindow

    objectName: "accessSheet"

    // It asks the permission again each time the sheet shows.
    FullDiskAccessView {
        id: view
        shown: sheet.visible
        dismissible: true
        onDismissed: sheet.shell.dismissAccessSheet()
    }

    function follow() {
        if (sheet.shell.accessSheetPresented && sheet.inWindow)
            sheet.open()
        else if (!sheet.shell.accessSheetPresented)
            sheet.close()
    }

    // The popup learns of its window from the same change, maybe later:
    // follow it from the event loop.
    onInWindowChanged: deferredFollow.restart()
    onClosed: shell.accessSheetClosed()
    Component.onCompleted: follow()

    Timer {
        id: deferredFollow
        interval: 0
        onTriggered: sheet.follow()
    }

    Connections {
        target: sheet.shell
        function onAccessSheetPresentedChanged() { sheet.follow() }
    }
}
