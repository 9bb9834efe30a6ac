import Morvane
import QtQuick
import QtQuick.Layouts

// EmptyTrashDialog: the question before the Trash is emptied for good,
// open while `asking` is true, wherever Empty Trash is offered (the
// sidebar's Trash row, the cleaned banner). It opens with the focus on
// Cancel; its confirming button emits confirmed(); Cancel, Escape or any
// other close emits cancelled() while it still asks.
//
//   asking        the question shows
//   title, message, confirmTitle, cancelTitle   its texts
//   confirmed()   the user chose to empty the Trash
//   cancelled()   the user chose not to
//
// Declare it in an item that covers the window; it centres itself there.
//
//   EmptyTrashDialog {
//       asking: shell.confirmEmptyTrash; title: shell.emptyTrashTitle; ...
//       onConfirmed: shell.emptyTrash(); onCancelled: shell.cancelEmptyTrash()
//   }
Sheet {
    id: dialog

    property bool asking: false
    property string title
    property string message
    property string confirmTitle
    property string cancelTitle

    signal confirmed()
    signal cancelled()

    objectName: "emptyTrashDialog"
    padding: 20
    width: 320
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    // The buttons have ids (the default one for its shortcut, Cancel to take
    // the focus at opening), so the content is made at once, not deferred.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 8

        Text {
            text: dialog.title
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Bold)
            color: Theme.textPrimary
            Layout.fillWidth: true
        }
        BodyText {
            objectName: "emptyTrashMessage"
            text: dialog.message
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight

            SecondaryButton {
                id: cancelButton
                objectName: "cancelEmptyTrash"
                title: dialog.cancelTitle
                onClicked: dialog.cancelled()
            }
            DestructiveButton {
                id: confirmButton
                objectName: "confirmEmptyTrash"
                title: dialog.confirmTitle
                onClicked: dialog.confirmed()
            }
        }
    }
    // qmllint enable deferred-property-id

    DefaultButtonShortcut {
        button: confirmButton
        active: dialog.opened
    }

    // It opens with the focus and its ring on Cancel: Return alone cancels.
    // Closed, it keeps no focused button, which opening again would focus
    // for the popup without a ring.
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    FocusReturn {
        popup: dialog
    }
    // Any way of closing ends the question.
    onClosed: {
        cancelButton.focus = false
        confirmButton.focus = false
        if (dialog.asking)
            dialog.cancelled()
    }
    onAskingChanged: dialog.asking ? dialog.open() : dialog.close()
    Component.onCompleted: if (dialog.asking) dialog.open()
}
