import Morvane
import QtQuick
import QtQuick.Window

// SettingsWindow: the settings window, 600 × 420, not resizable, dark. Its
// window id is "settings", so opening a window by that id finds it. Its
// content exists only while it is shown: shown again after being closed, it
// starts afresh on the General tab.
//
//   SettingsWindow { visible: true }
Window {
    id: window

    readonly property string windowId: "settings"

    objectName: "settings"
    title: settingsModel.windowTitle
    width: 600
    height: 420
    minimumWidth: 600
    minimumHeight: 420
    maximumWidth: 600
    maximumHeight: 420
    color: Theme.background

    SettingsModel {
        id: settingsModel
    }

    Loader {
        objectName: "contentLoader"
        anchors.fill: parent
        active: window.visible
        sourceComponent: SettingsView {
            objectName: "settingsView"
        }
    }
}
