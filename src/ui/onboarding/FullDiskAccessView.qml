pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// FullDiskAccessView: why Morvane asks for Full Disk Access, the three steps
// to grant it, a button that opens the settings page, and the granted form
// once access is there (it follows the shared permission state by itself).
// It decides nothing about when it is shown and never closes itself.
//
//   permissions     the PermissionsManager observed (default: the shared one)
//   granted()       emitted when access turns on while the view is shown
//   dismissible     whether the bottom button is there ("Skip for now",
//                   "Continue" once granted; default false)
//   dismissed()     emitted by the bottom button; the presenter closes the view
//   shown           whether the view is on screen (default true); becoming
//                   shown probes the permission again
//
// 428 points wide (380 of content, 24 of padding on every side).
//
//   FullDiskAccessView { dismissible: true; onDismissed: PermissionsManager.refresh() }
Item {
    id: root

    property PermissionsManager permissions: PermissionsManager
    property bool dismissible: false
    property bool shown: true

    signal granted()
    signal dismissed()

    implicitWidth: column.width + 48
    implicitHeight: column.implicitHeight + 48

    FullDiskAccessModel {
        id: access
        permissions: root.permissions
        onAccessGranted: root.granted()
    }

    function follow() {
        if (root.shown)
            access.show()
        else
            access.hide()
    }
    onShownChanged: follow()
    Component.onCompleted: follow()

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: 380
        spacing: 18

        GradientSymbol {
            objectName: "accessSymbol"
            name: access.symbol
            size: 40
            startColor: access.symbolStart
            endColor: access.symbolEnd
            diagonal: true
            Layout.alignment: Qt.AlignHCenter
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true

            Text {
                objectName: "accessTitle"
                text: access.title
                textFormat: Text.PlainText
                font: Fonts.text(18, Font.Bold)
                color: Theme.textPrimary
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Text {
                objectName: "accessExplanation"
                text: access.explanation
                textFormat: Text.PlainText
                font: Fonts.text(13)
                color: access.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Rectangle {
            objectName: "accessSteps"
            visible: !access.granted
            color: access.stepsFill
            radius: 10
            border.width: 1
            border.color: access.stepsOutline
            implicitHeight: steps.implicitHeight + 32
            Layout.fillWidth: true

            ColumnLayout {
                id: steps
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                Repeater {
                    model: access.stepRows

                    delegate: RowLayout {
                        id: step
                        required property var modelData
                        spacing: 10
                        Layout.fillWidth: true

                        Rectangle {
                            implicitWidth: 18
                            implicitHeight: 18
                            radius: 9
                            color: access.orange
                            Layout.alignment: Qt.AlignTop

                            Text {
                                anchors.centerIn: parent
                                text: step.modelData.number
                                textFormat: Text.PlainText
                                font: Fonts.text(11, Font.Bold)
                                color: "white"
                            }
                        }
                        Text {
                            text: step.modelData.text
                            textFormat: Text.PlainText
                            font: Fonts.text(12)
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                        }
                    }
                }
            }
        }

        T.AbstractButton {
            id: openSettings
            objectName: "openSettingsButton"
            visible: !access.granted
            implicitHeight: 42
            focusPolicy: Qt.TabFocus
            opacity: openSettings.pressed ? 0.8 : 1
            Layout.fillWidth: true
            Accessible.name: access.openSettingsTitle

            background: Rectangle {
                radius: 10
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: access.buttonStart }
                    GradientStop { position: 1; color: access.buttonEnd }
                }

                FocusRing {
                    shown: openSettings.visualFocus
                    cornerRadius: 10
                }
            }
            contentItem: Text {
                text: access.openSettingsTitle
                textFormat: Text.PlainText
                font: Fonts.text(14, Font.DemiBold)
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: access.openSettings()
        }

        Text {
            objectName: "skipNote"
            visible: !access.granted
            text: access.skipNote
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: access.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Text {
            objectName: "signingNote"
            visible: access.showsSigningNote
            text: access.signingNote
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: access.orange
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        PlainButton {
            objectName: "dismissButton"
            visible: root.dismissible
            title: access.dismissTitle
            font: Fonts.text(12, Font.Medium)
            color: access.secondaryText
            Layout.alignment: Qt.AlignHCenter
            onClicked: root.dismissed()
        }
    }
}
