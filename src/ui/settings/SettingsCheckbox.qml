import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SettingsCheckbox: a check box with its title; the whole row, gaps included,
// takes the click. It shows `isOn` and never changes it itself: a click asks
// the owner of the value for the opposite through changeRequested(), and the
// box shows whatever the value then is.
//
//   title            shown verbatim, 13 px; wraps when the row is narrower
//   isOn             the value shown (bind it to its owner)
//   changeRequested(isOn)  emitted on a click with the wanted value
//   spacing          between box and title (default 8)
//   titleColor       default Theme.textPrimary
//
// Its baseline is the title's, so a SettingsRow lines its label up with it.
//
//   SettingsCheckbox { title: "Move to Trash instead of deleting"; isOn: general.useTrash
//                      onChangeRequested: on => general.useTrash = on }
T.AbstractButton {
    id: control

    property string title
    property bool isOn
    property color titleColor: Theme.textPrimary

    signal changeRequested(bool isOn)

    text: title
    spacing: 8
    padding: 0
    focusPolicy: Qt.TabFocus
    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight
    // As wide as its title, but never wider than its column.
    Layout.fillWidth: true
    Layout.maximumWidth: implicitWidth
    baselineOffset: face.y + titleText.y + titleText.baselineOffset
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: control.isOn
    Accessible.name: control.title
    onClicked: control.changeRequested(!control.isOn)

    // The face is a plain child (not the contentItem) so its parts can be
    // named without undoing the template's deferred loading.
    Item {
        id: face

        anchors.fill: parent
        implicitWidth: box.width + control.spacing + titleText.implicitWidth
        implicitHeight: Math.max(box.height, titleText.implicitHeight)

        SelectionBox {
            id: box

            objectName: "box"
            size: 15
            anchors.verticalCenter: parent.verticalCenter
            selection: control.isOn ? SelectionState.All : SelectionState.None
            tabStop: false
            onClicked: control.clicked()
        }
        Text {
            id: titleText

            objectName: "title"
            x: box.width + control.spacing
            width: Math.min(implicitWidth, face.width - x)
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: control.title
            textFormat: Text.PlainText
            font: Fonts.text(13)
            color: control.titleColor
        }
        // Shown only when focus came from the keyboard.
        FocusRing {
            shown: control.visualFocus
            cornerRadius: 1
        }
    }
}
