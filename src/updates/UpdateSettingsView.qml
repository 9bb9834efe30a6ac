import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// UpdateSettingsView: the Updates tab of the settings window. It shows the
// application's version, the state of the update check with a button that
// checks now (or, with an update found, brings up its window again), the
// switch for automatic checks and a link to the release notes. Every text,
// symbol and colour comes from the update manager; the view only lays them
// out and forwards the two actions.
//
//   updateManager  the manager to show; the settings window passes the
//                  UpdateManager singleton
//   autoCheck      the "Check automatically" switch; starts from the update
//                  component's setting (or the value given at creation);
//                  each toggle writes the new value back to the setting
//
//   UpdateSettingsView { updateManager: UpdateManager }
Item {
    id: view

    required property UpdateManager updateManager
    property bool autoCheck: updateManager.automaticallyChecks

    // Writes the switch's value to the update component's setting.
    function setAutomaticChecks(value: bool) {
        view.updateManager.automaticallyChecks = value;
    }

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        // Header
        RowLayout {
            objectName: "header"
            Layout.fillWidth: true

            GradientSymbol {
                objectName: "headerSymbol"
                name: "arrow.down.circle.fill"
                size: 18
            }
            Text {
                objectName: "heading"
                text: view.updateManager.heading
                textFormat: Text.PlainText
                font: Fonts.text(15, Font.DemiBold)
                color: Theme.textPrimary
            }
            Item {
                Layout.fillWidth: true
            }
        }

        // Card
        Rectangle {
            objectName: "card"
            Layout.fillWidth: true
            implicitWidth: rows.implicitWidth
            implicitHeight: rows.implicitHeight
            radius: 10
            color: Theme.panelFill

            ColumnLayout {
                id: rows

                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0

                // Version row
                RowLayout {
                    objectName: "versionRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 12

                    Text {
                        objectName: "versionLabel"
                        text: view.updateManager.versionLabel
                        textFormat: Text.PlainText
                        font: Fonts.text(12)
                        color: Theme.textSecondary
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "versionText"
                        text: view.updateManager.versionText
                        textFormat: Text.PlainText
                        font: Fonts.mono(12, Font.DemiBold)
                        color: Theme.textPrimary
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    implicitHeight: 1
                    color: Theme.separator
                }

                // Status row
                RowLayout {
                    objectName: "statusRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 12

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        RowLayout {
                            spacing: 5

                            SymbolIcon {
                                objectName: "statusSymbol"
                                name: view.updateManager.statusSymbol
                                size: 12
                                weight: Font.DemiBold
                                color: view.updateManager.statusColor
                            }
                            Text {
                                objectName: "statusTitle"
                                text: view.updateManager.statusTitle
                                textFormat: Text.PlainText
                                font: Fonts.text(12, Font.DemiBold)
                                color: view.updateManager.statusColor
                            }
                        }
                        Text {
                            objectName: "statusSubtitle"
                            Layout.fillWidth: true
                            text: view.updateManager.statusSubtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Fonts.text(11)
                            color: Theme.textSecondary
                        }
                    }

                    T.AbstractButton {
                        id: checkButton

                        objectName: "checkButton"
                        enabled: !view.updateManager.isChecking
                        focusPolicy: Qt.TabFocus
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 6
                        bottomPadding: 6
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        implicitHeight: implicitContentHeight + topPadding + bottomPadding
                        opacity: ButtonStyle.secondaryOpacity(checkButton.enabled, checkButton.pressed)
                        text: view.updateManager.checkButtonTitle
                        Accessible.name: checkButton.text
                        onClicked: view.updateManager.checkNow()

                        contentItem: RowLayout {
                            spacing: 5

                            Item {
                                implicitWidth: 12
                                implicitHeight: 12

                                InlineLoader {
                                    objectName: "checkingIndicator"
                                    anchors.centerIn: parent
                                    size: 12
                                    tint: "white"
                                    visible: view.updateManager.isChecking
                                }
                                SymbolIcon {
                                    objectName: "checkSymbol"
                                    anchors.centerIn: parent
                                    name: "arrow.clockwise"
                                    size: 10
                                    weight: Font.DemiBold
                                    color: "white"
                                    visible: !view.updateManager.isChecking
                                }
                            }
                            Text {
                                objectName: "checkTitle"
                                text: checkButton.text
                                textFormat: Text.PlainText
                                font: Fonts.text(12, Font.DemiBold)
                                color: "white"
                            }
                        }

                        background: Rectangle {
                            objectName: "checkBackground"
                            radius: height / 2
                            color: view.updateManager.checkButtonColor

                            FocusRing {
                                shown: checkButton.visualFocus
                                cornerRadius: parent.height / 2
                            }
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    implicitHeight: 1
                    color: Theme.separator
                }

                // Automatic checks row
                RowLayout {
                    objectName: "autoCheckRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 12

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            objectName: "autoCheckTitle"
                            text: view.updateManager.autoCheckTitle
                            textFormat: Text.PlainText
                            font: Fonts.text(12, Font.Medium)
                            color: Theme.textPrimary
                        }
                        Text {
                            Layout.fillWidth: true
                            objectName: "autoCheckDetail"
                            text: view.updateManager.autoCheckDetail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Fonts.text(11)
                            color: Theme.textSecondary
                        }
                    }
                    T.Switch {
                        id: autoCheckSwitch

                        objectName: "autoCheckSwitch"
                        checked: view.autoCheck
                        focusPolicy: Qt.TabFocus
                        implicitWidth: 36
                        implicitHeight: 20
                        Accessible.name: view.updateManager.autoCheckTitle
                        onToggled: {
                            view.autoCheck = checked;
                            view.setAutomaticChecks(checked);
                        }

                        indicator: Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: autoCheckSwitch.checked ? Theme.accent : Theme.textTertiary

                            FocusRing {
                                shown: autoCheckSwitch.visualFocus
                                cornerRadius: parent.height / 2
                            }

                            Rectangle {
                                x: autoCheckSwitch.checked ? parent.width - width - 2 : 2
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.height - 4
                                height: width
                                radius: width / 2
                                color: "white"
                            }
                        }
                    }
                }
            }
        }

        // Release notes link
        T.AbstractButton {
            id: releaseNotes

            objectName: "releaseNotesLink"
            focusPolicy: Qt.TabFocus
            text: view.updateManager.releaseNotesTitle
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            onClicked: view.updateManager.openReleaseNotes()

            contentItem: Text {
                text: releaseNotes.text
                font.family: Fonts.textFamily
                font.pixelSize: 11
                font.underline: releaseNotes.hovered || releaseNotes.visualFocus
                color: Theme.accent
            }

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }

            FocusRing {
                shown: releaseNotes.visualFocus
                cornerRadius: 1
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
