import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SystemDataAlert: the confirmation before the selected findings move to the
// Trash, open while the pane model's confirmDelete is true. "Cancel" has the
// focus, so Return and Escape cancel; "Move to Trash" moves the selection.
//
//   pane  the SystemDataPaneModel
//
// Declare it in an item that covers the pane; it centres itself there.
T.Popup {
    id: alert

    required property SystemDataPaneModel pane

    objectName: "removalAlert"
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

        // Cancelled, the focus goes back to the button that asked.
        FocusReturn {
            popup: alert
        }
    }

    // The cancel button's id makes the content immediate, as it must be for
    // the button to take focus when the alert opens.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 8

        Text {
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: alert.pane.confirmTitle
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Bold)
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            text: alert.pane.confirmMessage
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight

            SecondaryButton {
                id: cancelButton
                objectName: "cancelRemoval"
                title: SystemDataRules.confirmCancelTitle
                onClicked: alert.close()
                Keys.onReturnPressed: alert.close()
                Keys.onEnterPressed: alert.close()
            }
            DestructiveButton {
                objectName: "confirmRemoval"
                title: SystemDataRules.confirmMoveTitle
                onClicked: alert.pane.confirmRemoval()
                Keys.onReturnPressed: alert.pane.confirmRemoval()
            }
        }
    }

    // qmllint enable deferred-property-id
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    // Any way of closing ends the confirmation.
    onClosed: alert.pane.cancelRemoval()

    Connections {
        target: alert.pane
        function onConfirmDeleteChanged() {
            if (alert.pane.confirmDelete && !alert.visible)
                alert.open()
            else if (!alert.pane.confirmDelete && alert.visible)
                alert.close()
        }
    }
}
