import Morvane
import QtQuick
import QtQuick.Layouts

// ForGoodDialog: ForGoodGate's question before something is deleted for
// good (the Trash emptied, trails cleared, a Flatpak app uninstalled), shown
// next to the control that asked: open while the gate's open question is the
// one of `from`. Its title, message and confirming button are the gate's.
// It opens with the focus on Cancel; its confirming button answers the gate
// "yes"; Cancel, Escape or any other close answers "Cancel" while it still
// asks.
//
//   from   the control whose question it shows (a ForGoodGate.Control)
//
// Declare it in an item that covers the window or the pane; it centres
// itself there, at most 320 px wide and 8 px inside the window's edges.
//
//   ForGoodDialog { from: ForGoodGate.TrashRow }
Sheet {
    id: dialog

    required property int from
    readonly property bool asking: ForGoodGate.askedBy === dialog.from

    objectName: "forGoodDialog"
    padding: 20
    width: Math.min(320, parent ? parent.width - 16 : 320)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    // The buttons have ids (the default one for its shortcut, Cancel to take
    // the focus at opening), so the content is made at once, not deferred.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 8

        Text {
            objectName: "forGoodTitle"
            text: ForGoodGate.title
            textFormat: Text.PlainText
            font: Fonts.text(13, Font.Bold)
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        BodyText {
            objectName: "forGoodMessage"
            text: ForGoodGate.message
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight

            SecondaryButton {
                id: cancelButton
                objectName: "cancelForGood"
                title: ForGoodGate.cancelTitle
                onClicked: ForGoodGate.cancel()
            }
            DestructiveButton {
                id: confirmButton
                objectName: "confirmForGood"
                title: ForGoodGate.confirmTitle
                onClicked: ForGoodGate.confirm()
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
            ForGoodGate.cancel()
    }
    onAskingChanged: dialog.asking ? dialog.open() : dialog.close()
    Component.onCompleted: if (dialog.asking) dialog.open()
    // A question whose window goes away goes with it.
    Component.onDestruction: if (dialog.asking) ForGoodGate.cancel()
}
