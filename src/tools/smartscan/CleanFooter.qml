import Morvane
import QtQuick
import QtQuick.Layouts

// CleanFooter: the bar under the smart scan's results. At rest it sums up
// the selection, says what a clean of it means (in the warning colour when
// it holds Review items) and offers "Clean <bytes>"; while a clean runs it
// shows "Removing <k> of <n> · <bytes> so far", a bar and the current item,
// with Stop beside the disabled "Cleaning…". After a clean that removed
// nothing, a warning line under the bar says so until the next action.
// Draws no divider of its own.
//
//   appState  the AppState
//
//   CleanFooter { appState: AppState; Layout.fillWidth: true }
Rectangle {
    id: footer

    required property AppState appState

    implicitHeight: row.implicitHeight + 24 + (warning.visible ? warning.implicitHeight + 8 : 0)
    color: Theme.panelFill

    CleanFooterModel {
        id: footerModel
        appState: footer.appState
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 16

        ColumnLayout {
            objectName: "selectionBlock"
            Layout.fillWidth: true
            visible: !footerModel.showsProgress
            spacing: 1

            Text {
                objectName: "summary"
                Layout.fillWidth: true
                text: footerModel.summary
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Text {
                objectName: "caption"
                Layout.fillWidth: true
                text: footerModel.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Fonts.text(11, Font.Normal)
                color: footerModel.captionWarns ? Theme.warning : Theme.textSubtitle
            }
        }

        ColumnLayout {
            objectName: "progressBlock"
            Layout.fillWidth: true
            visible: footerModel.showsProgress
            spacing: 4

            Text {
                objectName: "progressLine"
                Layout.fillWidth: true
                text: footerModel.progressLine
                textFormat: Text.PlainText
                font: Fonts.text(13, Font.DemiBold)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            LinearProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                Layout.maximumWidth: 320
                value: footerModel.barValue
            }
            Text {
                objectName: "nameLine"
                Layout.fillWidth: true
                text: footerModel.nameLine
                textFormat: Text.PlainText
                font: Fonts.text(11, Font.Normal)
                color: Theme.textSubtitle
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }

        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        SecondaryButton {
            objectName: "stopCleaning"
            visible: footerModel.showsStop
            title: PaneKit.stopTitle
            onClicked: footerModel.stopCleaning()
        }

        PrimaryButton {
            objectName: "clean"
            title: footerModel.buttonTitle
            enabled: footerModel.buttonEnabled
            onClicked: footerModel.clean()
        }
    }

    Text {
        id: warning
        objectName: "nothingRemoved"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: row.bottom
        anchors.topMargin: 8
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        visible: footerModel.nothingRemovedLine !== ""
        text: footerModel.nothingRemovedLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.text(11, Font.Medium)
        color: Theme.warning
    }
}
