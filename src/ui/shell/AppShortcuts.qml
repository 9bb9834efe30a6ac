pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQml.Models

// AppShortcuts: the keyboard shortcuts of the application menu's commands,
// active in every window of the application. Settings' Ctrl+, is the
// SettingsWindowButton's own.
Instantiator {
    model: MorvaneApp.keyCommands
    delegate: Shortcut {
        required property var modelData
        sequence: modelData.shortcut
        context: Qt.ApplicationShortcut
        onActivated: MorvaneApp.run(modelData.id)
    }
}
