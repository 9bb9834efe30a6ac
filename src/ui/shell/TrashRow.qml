import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// TrashRow: what the Trash holds, near the bottom of the sidebar. A click
// anywhere on the row shows the Trash folder; at its right a spinner while it
// is emptied, Empty (asks for confirmation; disabled while items are being
// put back from the Trash) or Grant (opens the access settings when the
// Trash cannot be read, where a setting grants access). Lines below name the
// volumes that did not answer and were left out, after an emptying what it
// left and why, and, for a while, that no file manager opened the Trash.
//
//   shell  the window's AppShellModel
T.AbstractButton {
    id: control

    required property AppShellModel shell
    // The pointer is over the Empty or Grant button (which has its own tooltip).
    property bool controlHovered: false

    objectName: "trashRow"
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 9
    bottomPadding: 9
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.name: shell.trashTitle

    // The whole row takes clicks; it shows the hover fill unless the pointer
    // is over its own button.
    background: HoverFill {
        shown: control.hovered && !control.controlHovered
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
    }

    contentItem: ColumnLayout {
        spacing: 1

        RowLayout {
            spacing: 9
            Layout.fillWidth: true

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18

                SymbolIcon {
                    objectName: "trashIcon"
                    anchors.centerIn: parent
                    name: control.shell.trashSymbol
                    size: 13
                    color: control.shell.trashIconColor
                }
            }

            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true

                Text {
                    text: control.shell.trashTitle
                    textFormat: Text.PlainText
                    font: Fonts.text(13)
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "trashDetail"
                    text: control.shell.trashDetail
                    textFormat: Text.PlainText
                    font: Fonts.text(10.5)
                    color: Theme.textSubtitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }

            InlineLoader {
                objectName: "trashSpinner"
                visible: control.shell.trashControl === AppShellModel.TrashSpinner
                size: 14
                Layout.leftMargin: 6
            }
            PlainButton {
                objectName: "emptyButton"
                visible: control.shell.trashControl === AppShellModel.TrashEmptyButton
                enabled: control.shell.trashEmptyEnabled
                opacity: ButtonStyle.secondaryOpacity(enabled, pressed)
                title: control.shell.emptyTitle
                help: control.shell.emptyHelp
                Layout.leftMargin: 6
                onClicked: control.shell.requestEmptyTrash()
                onHoveredChanged: control.controlHovered = hovered
            }
            PlainButton {
                objectName: "grantButton"
                visible: control.shell.trashControl === AppShellModel.TrashGrantButton
                title: control.shell.grantTitle
                help: control.shell.grantHelp
                Layout.leftMargin: 6
                onClicked: control.shell.grantTrashAccess()
                onHoveredChanged: control.controlHovered = hovered
            }
        }

        // Under the texts, as wide as the row: the trashes left out, or
        // what the last emptying left.
        Text {
            objectName: "trashVolumesNote"
            visible: text.length > 0
            text: control.shell.trashVolumesNote
            textFormat: Text.PlainText
            font: Fonts.text(10.5)
            color: Theme.textSubtitle
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 6
            Layout.fillWidth: true
            Layout.leftMargin: 18 + 9
        }
        Text {
            objectName: "trashOpenNote"
            visible: text.length > 0
            text: control.shell.trashOpenNote
            textFormat: Text.PlainText
            font: Fonts.text(10.5)
            color: Theme.warning
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 18 + 9
        }
    }

    FocusRing {
        shown: control.visualFocus
        gap: 0
        cornerRadius: 6
    }

    HelpTip {
        text: control.shell.trashHelp
        visible: control.hovered && !control.controlHovered
    }

    onClicked: shell.openTrashInFinder()
}
