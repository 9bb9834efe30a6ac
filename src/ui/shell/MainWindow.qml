import Morvane
import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1100
    height: 720
    minimumWidth: ShellStyle.minimumWidth
    minimumHeight: ShellStyle.minimumHeight
    visible: true
    title: "Morvane"
    color: Theme.background

    ContentView {
        anchors.fill: parent
    }
}
