import Morvane
import QtQuick

// LaunchAccessSheet: the Full Disk Access sheet the application offers once,
// at launch, while MorvaneApp.showPermissionSetup is true. Its bottom button
// and Escape close it; nothing else happens on closing.
//
// Declare it in an item that covers the window; it centres itself there.
Sheet {
    id: sheet

    objectName: "launchAccessSheet"

    FullDiskAccessView {
        shown: sheet.visible
        dismissible: true
        onDismissed: MorvaneApp.dismissPermissionSetup()
    }

    function follow() {
        if (MorvaneApp.showPermissionSetup)
            sheet.open()
        else
            sheet.close()
    }

    onClosed: MorvaneApp.dismissPermissionSetup()
    // The popup learns of its window after it is made: follow from the event loop.
    Component.onCompleted: deferredFollow.restart()

    Timer {
        id: deferredFollow
        interval: 0
        onTriggered: sheet.follow()
    }

    Connections {
        target: MorvaneApp
        function onShowPermissionSetupChanged() { deferredFollow.restart() }
    }
}
