import Morvane
import QtQuick
import QtQuick.Layouts

// EmptyTrashDialog: the confirmation before the Trash is emptied for good,
// shown while shell.confirmEmptyTrash is true. "Empty Trash" empties it;
// "Cancel", Escape or any other close only closes it.
//
//   shell  the window's AppShellModel
//
// Declare it in an item that covers the window; it centres itself there.
Sheet {
    id: dialog

    required property AppShellModel shell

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
            text: dialog.shell.emptyTrashTitle
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Bold)
            color: Theme.textPrimary
            Layout.fillWidth: true
        }
        BodyText {
            objectName: "emptyTrashMessage"
            text: dialog.shell.emptyTrashMessage
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight

            SecondaryButton {
                id: cancelButton
                objectName: "cancelEmptyTrash"
                title: dialog.shell.emptyTrashCancelTitle
                onClicked: dialog.shell.cancelEmptyTrash()
            }
            DestructiveButton {
                id: confirmButton
                objectName: "confirmEmptyTrash"
                title: dialog.shell.emptyTrashConfirmTitle
                onClicked: dialog.shell.emptyTrash()
            }
        }
    }
    // qmllint enable deferred-property-id

    DefaultButtonShortcut {
        button: confirmButton
        active: dialog.opened
    }

    // It opens with the focus and its ring on Cancel: Return alone cancels.
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    FocusReturn {
        popup: dialog
    }
    // Any way of closing ends the confirmation.
    onClosed: shell.cancelEmptyTrash()

    Connections {
        target: dialog.shell
        function onConfirmEmptyTrashChanged() {
            if (dialog.shell.confirmEmptyTrash)
                dialog.open()
            else
                dialog.close()
        }
    }
}
