import Morvane
import QtQuick
import QtQuick.Window

// SettingsWindow: the settings window, 600 wide and as tall as its content,
// at least 420 and at most the screen's room; not resizable, dark. Its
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
    width: fit.size.width
    height: fit.size.height
    minimumWidth: fit.minimum.width
    minimumHeight: fit.minimum.height
    maximumWidth: fit.maximum.width
    maximumHeight: fit.maximum.height
    color: Theme.background

    WindowFit {
        id: fit

        window: window
        preferredSize: Qt.size(600, Math.max(420, content.item ? (content.item as Item).implicitHeight : 0))
        minimumSize: preferredSize
        maximumSize: preferredSize
    }

    SettingsModel {
        id: settingsModel
    }

    // Escape and Ctrl+W close the window.
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: window.close()
    }

    Loader {
        id: content

        objectName: "contentLoader"
        anchors.fill: parent
        active: window.visible
        sourceComponent: SettingsView {
            objectName: "settingsView"
        }
    }
}
