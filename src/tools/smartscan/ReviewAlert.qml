import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// ReviewAlert: the question before a clean that deletes something for good
// or holds Review items, open while the pane model's showsAlert is true. Its
// confirming button ("Delete for good", "Clean anyway") cleans the same
// selection; "Cancel", Escape or any other close only closes it. The title
// and message say how many items and how much go for good and whether the
// rest can be restored, as the selection and the Trash setting decide.
//
//   pane  the SmartScanPaneModel
//
// Declare it in an item that covers the pane; it centres itself there.
T.Popup {
    id: alert

    required property SmartScanPaneModel pane

    objectName: "reviewAlert"
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 20
    width: 360
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    T.Overlay.modal: Rectangle {
        color: ShellStyle.dimming
    }

    background: Rectangle {
        radius: 10
        color: ShellStyle.dialogFill
        border.width: 1
        border.color: ShellStyle.dialogOutline
    }

    // The buttons have ids (the default one for its shortcut, Cancel to take
    // the focus at opening), so the content is made at once, not deferred.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 8

        Text {
            objectName: "reviewAlertTitle"
            text: alert.pane.alertTitle
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Bold)
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        BodyText {
            objectName: "reviewAlertMessage"
            text: alert.pane.alertMessage
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight

            SecondaryButton {
                id: cancelButton
                objectName: "cancelClean"
                title: alert.pane.alertCancelTitle
                onClicked: alert.pane.cancelAlert()
            }
            DestructiveButton {
                id: confirmButton
                objectName: "cleanAnyway"
                title: alert.pane.alertConfirmTitle
                onClicked: alert.pane.cleanAnyway()
            }
        }
    }
    // qmllint enable deferred-property-id

    DefaultButtonShortcut {
        button: confirmButton
        active: alert.opened
    }

    Component.onCompleted: if (alert.pane.showsAlert) alert.open()

    // It opens with the focus and its ring on Cancel: Return alone cancels.
    // Closed, it keeps no focused button, which opening again would focus
    // for the popup without a ring.
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    FocusReturn {
        popup: alert
    }
    // Any way of closing ends the confirmation.
    onClosed: {
        cancelButton.focus = false
        confirmButton.focus = false
        alert.pane.cancelAlert()
    }

    Connections {
        target: alert.pane
        function onChanged() {
            if (alert.pane.showsAlert && !alert.visible)
                alert.open()
            else if (!alert.pane.showsAlert && alert.visible)
                alert.close()
        }
    }
}
