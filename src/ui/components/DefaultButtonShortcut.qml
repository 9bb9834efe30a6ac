import QtQuick
import QtQuick.Templates as T

// DefaultButtonShortcut: Return and Enter press a window's or dialog's
// default button while no button has the focus; a focused button takes them
// itself (ButtonKeys), so they never press another button than the one whose
// ring shows. Declare it inside the dialog (a modal popup blocks the
// shortcuts of what lies under it).
//
//   button  the default button (an AbstractButton); nothing while null,
//           hidden or disabled
//   active  false stops it (e.g. while its dialog is closed)
//
//   DefaultButtonShortcut { button: okButton; active: sheet.opened }
Shortcut {
    property T.AbstractButton button: null
    property bool active: true

    sequences: ["Return", "Enter"]
    enabled: active && button !== null && button.visible && button.enabled
    onActivated: button.clicked()
}
