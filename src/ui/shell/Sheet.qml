import Morvane
import QtQuick
import QtQuick.Templates as T

// Sheet: a modal card centred over the window, the window dimmed behind it;
// Escape closes it. Its content sets the size. Closed, it gives the focus
// back to the control that had it (the menu title that opened About).
//
//   Sheet { id: about; SomeView {} }   about.open()
//
// Declare it in an item that covers the window.
T.Popup {
    id: sheet

    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 0
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding

    T.Overlay.modal: Rectangle {
        color: ShellStyle.dimming
    }

    background: Rectangle {
        radius: 10
        color: ShellStyle.dialogFill
        border.width: 1
        border.color: ShellStyle.dialogOutline

        // Here, not in the content, which a sheet may replace.
        FocusReturn {
            popup: sheet
        }
    }
}
