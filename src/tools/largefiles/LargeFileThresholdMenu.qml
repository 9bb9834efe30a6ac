pragma ComponentBehavior: Bound
import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// LargeFileThresholdMenu: the borderless menu button of the filter bar that
// chooses the size threshold: its label is the threshold ("100 MB"), its
// items the offered thresholds; choosing one only sets the threshold (the next
// walk uses it). Tab reaches it; Space or Return opens the menu, whose items
// the arrows and Return choose.
//
//   finder  the pane's LargeFileFinderModel
T.AbstractButton {
    id: control

    required property LargeFileFinderModel finder

    objectName: "thresholdMenu"
    focusPolicy: Qt.TabFocus
    padding: 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: ButtonStyle.primaryOpacity(control.pressed)

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: control.finder.thresholdTitle

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: RowLayout {
        spacing: 3

        Text {
            objectName: "thresholdLabel"
            text: control.finder.thresholdTitle
            textFormat: Text.PlainText
            font: Fonts.text(12, Font.Normal)
            color: Theme.textPrimary
        }

        SymbolIcon {
            name: "chevron.down"
            size: 10
            weight: Font.Medium
            color: Theme.textTertiary
        }
    }

    background: Item {
        FocusRing {
            shown: control.visualFocus
            gap: 0
            cornerRadius: 4
        }
    }

    onClicked: {
        popup.open();
        popup.currentIndex = 0;
    }

    T.Menu {
        id: popup

        objectName: "thresholdMenuPopup"
        y: control.height + 2
        padding: 4
        implicitWidth: 120
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

        contentItem: ListView {
            implicitHeight: contentHeight
            model: popup.contentModel
            interactive: false
            clip: true
            currentIndex: popup.currentIndex
        }

        background: Rectangle {
            radius: 6
            color: Theme.sidebar
            border.width: 1
            border.color: Theme.separator
        }

        Instantiator {
            model: control.finder.thresholdOptions
            onObjectAdded: (index, object) => popup.insertItem(index, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)

            delegate: T.MenuItem {
                id: entry

                required property var modelData

                objectName: "threshold " + modelData.title
                width: popup.availableWidth
                implicitHeight: 24
                leftPadding: 10
                rightPadding: 10
                onTriggered: control.finder.chooseThreshold(modelData.value)

                background: Rectangle {
                    radius: 4
                    color: entry.highlighted ? Theme.accent : "transparent"
                }

                contentItem: Text {
                    text: entry.modelData.title
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textPrimary
                }
            }
        }
    }
}
