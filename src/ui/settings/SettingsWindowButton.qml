import Morvane
import QtQuick

// SettingsWindowButton: the "Settings…" command: brings the settings window
// (window id "settings") forward, or has the application open it. Ctrl+,
// (Command-comma on a Mac keyboard) does the same from any window of the
// application while the button exists.
//
//   SettingsWindowButton {}
PlainButton {
    id: control

    title: settings.commandTitle
    onClicked: settings.openWindow()

    SettingsModel {
        id: settings
    }

    Shortcut {
        objectName: "settingsShortcut"
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: control.clicked()
    }
}
