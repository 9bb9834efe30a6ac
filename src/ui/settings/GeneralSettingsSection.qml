import Morvane
import QtQuick
import QtQuick.Layouts

// GeneralSettingsSection: the General tab of the settings window: startup,
// deleting, Full Disk Access, scanning and About rows. Everything it shows
// and does comes from its GeneralSettingsModel; the menu-bar box is the
// menu-bar controller's own switch.
//
// Made afresh each time the tab is shown: it then probes Full Disk Access
// and reads the login item again.
//
//   permissions  the PermissionsManager shown (default: the shared one)
//
//   GeneralSettingsSection { width: parent.width }
ColumnLayout {
    id: section

    property PermissionsManager permissions: PermissionsManager
    readonly property GeneralSettingsModel model: general

    spacing: 22

    GeneralSettingsModel {
        id: general

        permissions: section.permissions
    }

    Component.onCompleted: general.refreshStatus()

    Text {
        objectName: "settingsNotKept"
        visible: general.settingsNotKept !== ""
        text: general.settingsNotKept
        textFormat: Text.PlainText
        font: Fonts.text(11)
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    SettingsRow {
        objectName: "startupRow"
        label: general.startupLabel
        Layout.fillWidth: true

        SettingsCheckbox {
            objectName: "launchAtLoginBox"
            title: general.launchAtLoginTitle
            isOn: general.launchAtLogin
            onChangeRequested: on => general.applyLaunchAtLogin(on)
        }
        Text {
            objectName: "loginItemCaption"
            visible: general.loginItemUnavailable
            text: general.loginItemCaption
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SettingsCheckbox {
            objectName: "menuBarBox"
            title: general.menuBarTitle
            isOn: MenuBarController.isEnabled
            onChangeRequested: on => MenuBarController.isEnabled = on
        }
    }

    SettingsRow {
        objectName: "deletingRow"
        label: general.deletingLabel
        Layout.fillWidth: true

        SettingsCheckbox {
            objectName: "useTrashBox"
            title: general.useTrashTitle
            isOn: general.useTrash
            onChangeRequested: on => general.useTrash = on
        }
        SettingsCheckbox {
            objectName: "confirmDeleteBox"
            title: general.confirmDeleteTitle
            isOn: general.confirmDelete
            onChangeRequested: on => general.confirmDelete = on
        }
        Text {
            objectName: "deletingNote"
            text: general.deletingNote
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Fonts.lineHeight(font, 2)
            Layout.fillWidth: true
            Layout.maximumWidth: 320
        }
    }

    SettingsRow {
        objectName: "accessRow"
        label: general.accessLabel
        Layout.fillWidth: true

        RowLayout {
            spacing: 10
            baselineOffset: accessText.y + accessText.baselineOffset

            Text {
                id: accessText

                objectName: "accessStatus"
                text: general.accessText
                font: Fonts.text(13, Font.Medium)
                color: general.accessColor
            }
            PlainButton {
                objectName: "openSettingsLink"
                visible: general.showsAccessSettings
                title: general.openSettingsTitle
                font: Fonts.text(12)
                color: Theme.accent
                onClicked: general.openFullDiskAccessSettings()
            }
            PlainButton {
                objectName: "reopenLink"
                visible: general.showsReopen
                title: general.reopenTitle
                font: Fonts.text(12)
                color: Theme.textSubtitle
                onClicked: general.relaunchApp()
            }
        }
    }

    SettingsRow {
        objectName: "scanningRow"
        label: general.scanningLabel
        Layout.fillWidth: true

        SettingsCheckbox {
            objectName: "backgroundScanBox"
            title: general.backgroundScanTitle
            isOn: general.backgroundScanOnLaunch
            onChangeRequested: on => general.backgroundScanOnLaunch = on
        }
        SettingsCheckbox {
            objectName: "developerJunkBox"
            title: general.developerJunkTitle
            isOn: general.includeDeveloperJunk
            onChangeRequested: on => general.includeDeveloperJunk = on
        }
        Text {
            objectName: "scanningNote"
            text: general.scanningNote
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.maximumWidth: 320
        }
    }

    SettingsRow {
        objectName: "aboutRow"
        label: general.aboutLabel
        Layout.fillWidth: true

        RowLayout {
            spacing: 10
            baselineOffset: versionColumn.y + versionText.y + versionText.baselineOffset

            MorvaneAppIcon {
                size: 32
            }
            ColumnLayout {
                id: versionColumn

                spacing: 1

                Text {
                    id: versionText

                    objectName: "versionLine"
                    text: general.versionLine
                    textFormat: Text.PlainText
                    font: Fonts.text(12, Font.Medium)
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "systemLine"
                    text: general.systemLine
                    textFormat: Text.PlainText
                    font: Fonts.text(11)
                    color: Theme.textTertiary
                }
            }
        }
        RowLayout {
            spacing: 12

            PlainButton {
                objectName: "privacyLink"
                title: general.privacyTitle
                font: Fonts.text(12)
                color: Theme.accent
                onClicked: general.openAddress(general.privacyAddress)
            }
            PlainButton {
                objectName: "termsLink"
                title: general.termsTitle
                font: Fonts.text(12)
                color: Theme.accent
                onClicked: general.openAddress(general.termsAddress)
            }
            PlainButton {
                objectName: "supportLink"
                title: general.supportTitle
                font: Fonts.text(12)
                color: Theme.accent
                onClicked: general.openAddress(general.supportAddress)
            }
        }
        PlainButton {
            objectName: "resetOnboardingButton"
            title: general.resetOnboardingTitle
            font: Fonts.text(12)
            color: Theme.textSubtitle
            onClicked: general.resetOnboarding()
        }
    }
}
