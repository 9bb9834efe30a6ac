import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1100
    height: 720
    minimumWidth: 920
    minimumHeight: 640
    visible: true
    title: "Morvane"
    color: "#16161a"
}
