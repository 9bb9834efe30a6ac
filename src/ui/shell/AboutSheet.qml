import Morvane
import QtQuick
import QtQuick.Layouts

// AboutSheet: the application's icon, name, version and build, over the
// main window; "OK" or Escape closes it. It opens with "OK" focused and
// ringed.
Sheet {
    id: sheet

    objectName: "aboutSheet"
    padding: 24
    width: 300

    // The default button has an id for its shortcut, so the content is made
    // at once rather than deferred.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 6

        MorvaneMark {
            Layout.alignment: Qt.AlignHCenter
            size: 64
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            objectName: "aboutName"
            text: MorvaneApp.productName
            textFormat: Text.PlainText
            font: Fonts.text(15, Font.Bold)
            color: Theme.textPrimary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: MorvaneApp.versionText
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: Theme.textSubtitle
        }
        PrimaryButton {
            id: okButton
            objectName: "aboutOk"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            title: MorvaneApp.aboutButtonTitle
            onClicked: sheet.close()
        }
    }
    // qmllint enable deferred-property-id

    DefaultButtonShortcut {
        button: okButton
        active: sheet.opened
    }

    // Closed, it keeps no focused button, which opening again would focus
    // for the popup without a ring.
    onOpened: okButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: okButton.focus = false
}
