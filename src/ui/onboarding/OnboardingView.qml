pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQuick.Layouts

// OnboardingView: the first-run window's content, 520 × 560, dark: welcome,
// Full Disk Access and ready steps with step dots, "Later" on the last step
// and the primary button. All rules are its OnboardingModel's; it probes Full
// Disk Access again each time it is shown.
//
//   isComplete   read only; turns true when the user has finished (both
//                onboarding defaults are stored by then): show the main view
//   finish()     emitted after isComplete turned true, only when the user
//                finished with "Run first scan": start the smart scan
//   permissions  the PermissionsManager followed (default: the shared one)
//
//   OnboardingView { onIsCompleteChanged: app.showMain(); onFinish: AppState.startSmartScan() }
Rectangle {
    id: root

    readonly property bool isComplete: onboarding.isComplete
    readonly property OnboardingModel model: onboarding
    property PermissionsManager permissions: PermissionsManager

    signal finish()

    implicitWidth: 520
    implicitHeight: 560
    color: Theme.background

    OnboardingModel {
        id: onboarding

        permissions: root.permissions
        onFirstScanRequested: root.finish()
    }

    Component.onCompleted: onboarding.recheckAccess()

    // The focus stays on a control that is shown, its ring drawn, also when
    // the window is left for another (the system's settings) and comes back.
    FocusKeeper {
        scope: root
    }

    // Once the window is first active, the step's button holds the focus,
    // its ring drawn: what Return presses is seen.
    FirstFocus {
        target: primaryButton
    }

    // Return and Enter go on, as the footer's filled button does.
    DefaultButtonShortcut {
        button: primaryButton
        active: root.visible
    }
    onVisibleChanged: {
        if (root.visible)
            onboarding.recheckAccess();
    }

    // A box of rows with dividers between them, outlined, without fill.
    component ListBox: Rectangle {
        default property alias rows: rowColumn.data

        color: "transparent"
        radius: 10
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.1)
        implicitHeight: rowColumn.implicitHeight
        Layout.fillWidth: true

        ColumnLayout {
            id: rowColumn

            width: parent.width
            spacing: 0
        }
    }

    // A full-width message box tinted in its text's colour.
    component StatusBox: Rectangle {
        id: box

        property string text
        property color tone

        radius: 8
        color: Qt.rgba(box.tone.r, box.tone.g, box.tone.b, 0.1)
        border.width: 0.5
        border.color: Qt.rgba(box.tone.r, box.tone.g, box.tone.b, 0.28)
        implicitHeight: boxText.implicitHeight + 22
        Layout.fillWidth: true

        Text {
            id: boxText

            objectName: "statusText"
            x: 14
            y: 11
            width: box.width - 28
            text: box.text
            textFormat: Text.PlainText
            font: Fonts.text(12)
            color: box.tone
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Fonts.lineHeight(font, 2)
        }
    }

    component StepTitle: Text {
        textFormat: Text.PlainText
        font: Fonts.text(24, Font.DemiBold)
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.bottomMargin: 10
    }

    component Lead: Text {
        objectName: "stepLead"
        textFormat: Text.PlainText
        font: Fonts.text(13.5)
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Fonts.lineHeight(font, 3)
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 36
        anchors.leftMargin: 36
        anchors.rightMargin: 36
        anchors.bottomMargin: 28
        spacing: 0

        // The current step (any step other than 0 and 1 is the ready step).
        Item {
            objectName: "stepHolder"
            Layout.fillWidth: true
            implicitHeight: onboarding.page === OnboardingModel.Welcome ? welcome.implicitHeight
                : onboarding.page === OnboardingModel.FullDiskAccess ? access.implicitHeight : ready.implicitHeight

            ColumnLayout {
                id: welcome

                objectName: "welcomeStep"
                visible: onboarding.page === OnboardingModel.Welcome
                width: parent.width
                spacing: 0

                MorvaneMark {
                    size: 64
                    Layout.bottomMargin: 22
                }
                StepTitle {
                    objectName: "stepTitle"
                    text: onboarding.welcomeTitle
                }
                Lead {
                    text: onboarding.welcomeLead
                }
                ColumnLayout {
                    spacing: 10
                    Layout.topMargin: 26
                    Layout.fillWidth: true

                    Repeater {
                        model: onboarding.reassurances

                        delegate: RowLayout {
                            id: reassurance

                            required property string modelData

                            spacing: 10
                            Layout.fillWidth: true

                            Rectangle {
                                implicitWidth: 5
                                implicitHeight: 5
                                radius: 2.5
                                color: Theme.accent
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 7
                            }
                            Text {
                                text: reassurance.modelData
                                textFormat: Text.PlainText
                                font: Fonts.text(13)
                                color: onboarding.listText
                                wrapMode: Text.Wrap
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Fonts.lineHeight(font, 2)
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                id: access

                objectName: "accessStep"
                visible: onboarding.page === OnboardingModel.FullDiskAccess
                width: parent.width
                spacing: 0

                StepTitle {
                    objectName: "stepTitle"
                    text: onboarding.accessTitle
                }
                Lead {
                    text: onboarding.accessLead
                }
                ListBox {
                    objectName: "instructions"
                    visible: onboarding.instructions.length > 0
                    Layout.topMargin: 24

                    Repeater {
                        model: onboarding.instructions

                        delegate: ColumnLayout {
                            id: instruction

                            required property var modelData
                            required property int index

                            spacing: 0
                            Layout.fillWidth: true

                            Rectangle {
                                visible: instruction.index > 0
                                implicitHeight: 1
                                color: Theme.separator
                                Layout.fillWidth: true
                            }
                            RowLayout {
                                spacing: 12
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.topMargin: 13
                                Layout.bottomMargin: 13

                                Rectangle {
                                    objectName: "badge" + instruction.modelData.number
                                    implicitWidth: 22
                                    implicitHeight: 22
                                    radius: 11
                                    color: onboarding.badgeFill(instruction.modelData.isCurrent)
                                    border.width: instruction.modelData.isCurrent ? 0 : 1
                                    border.color: onboarding.badgeOutline(instruction.modelData.isCurrent)

                                    Text {
                                        anchors.centerIn: parent
                                        text: instruction.modelData.number
                                        textFormat: Text.PlainText
                                        font: Fonts.text(12, Font.DemiBold)
                                        color: onboarding.badgeNumberColor(instruction.modelData.isCurrent)
                                    }
                                }
                                Text {
                                    text: instruction.modelData.text
                                    textFormat: Text.PlainText
                                    font: Fonts.text(13)
                                    color: onboarding.listText
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
                StatusBox {
                    objectName: "accessStatus"
                    text: onboarding.accessStatusText
                    tone: onboarding.accessStatusColor
                    Layout.topMargin: 16
                }
                RowLayout {
                    objectName: "reopenLine"
                    visible: !onboarding.hasFullDiskAccess
                    spacing: 10
                    Layout.topMargin: 10
                    Layout.fillWidth: true

                    Text {
                        objectName: "reopenQuestion"
                        text: onboarding.reopenQuestion
                        textFormat: Text.PlainText
                        font: Fonts.text(12)
                        color: Theme.textTertiary
                    }
                    PlainButton {
                        objectName: "reopenButton"
                        title: onboarding.reopenTitle
                        font: Fonts.text(12, Font.Medium)
                        color: Theme.accent
                        onClicked: onboarding.relaunchApp()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }

            ColumnLayout {
                id: ready

                objectName: "readyStep"
                visible: onboarding.page === OnboardingModel.Ready
                width: parent.width
                spacing: 0

                StepTitle {
                    objectName: "stepTitle"
                    text: onboarding.readyTitle
                }
                Lead {
                    text: onboarding.readyLead
                }
                ListBox {
                    objectName: "summary"
                    Layout.topMargin: 24

                    Repeater {
                        model: onboarding.summaryRows

                        delegate: ColumnLayout {
                            id: summary

                            required property var modelData
                            required property int index

                            spacing: 0
                            Layout.fillWidth: true

                            Rectangle {
                                visible: summary.index > 0
                                implicitHeight: 1
                                color: Theme.separator
                                Layout.fillWidth: true
                            }
                            RowLayout {
                                spacing: 12
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.topMargin: 12
                                Layout.bottomMargin: 12

                                Text {
                                    text: summary.modelData.label
                                    textFormat: Text.PlainText
                                    font: Fonts.text(13)
                                    color: Theme.textPrimary
                                    Layout.fillWidth: true
                                }
                                Text {
                                    objectName: "summaryValue" + summary.index
                                    text: summary.modelData.value
                                    textFormat: Text.PlainText
                                    font: Fonts.text(12, summary.modelData.weight)
                                    color: summary.modelData.color
                                }
                            }
                        }
                    }
                }
                SettingsCheckbox {
                    objectName: "menuBarSwitch"
                    title: onboarding.menuBarTitle
                    spacing: 10
                    titleColor: onboarding.listText
                    isOn: onboarding.showMenuBar
                    onChangeRequested: on => onboarding.showMenuBar = on
                    Layout.topMargin: 16
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 16
        }

        // Footer
        RowLayout {
            objectName: "footer"
            spacing: 12
            Layout.fillWidth: true

            Row {
                objectName: "stepDots"
                spacing: 6
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                Repeater {
                    model: onboarding.dots

                    delegate: Rectangle {
                        required property var modelData

                        width: modelData.width
                        height: 4
                        radius: 2
                        color: modelData.color
                    }
                }
            }
            PlainButton {
                objectName: "laterButton"
                visible: onboarding.showsLater
                title: onboarding.laterTitle
                font: Fonts.text(13)
                color: Theme.textSubtitle
                onClicked: onboarding.finish(false)
            }
            PrimaryButton {
                id: primaryButton
                objectName: "primaryButton"
                title: onboarding.primaryTitle
                onClicked: onboarding.advance()
            }
        }
    }
}
