pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SettingsView: the content of the settings window, a 600-wide dark panel: a
// tab bar ("General", "Updates") over a content area that holds the selected
// tab; its implicit height shows the whole tab, and where the window cannot
// grow that far the area scrolls. The tab lives only as long as the view, starting at
// General; switching tabs builds the tab's content afresh. Each time it is
// shown the General tab's button has the focus, its ring drawn.
//
//   tab      the tab shown (SettingsModel.General or SettingsModel.Updates),
//            read only; the tab bar changes it
//
//   SettingsView {}
Rectangle {
    id: view

    readonly property int tab: settings.tab

    implicitWidth: 600
    // The tab bar and the whole tab: the window grows to show it unscrolled.
    implicitHeight: tabBar.implicitHeight + content.implicitHeight + 44
    color: Theme.background

    SettingsModel {
        id: settings

        content: true
    }

    // Opened, the General tab's button holds the focus, its ring drawn.
    FirstFocus {
        target: tabButtons.count > 0 ? tabButtons.itemAt(0) : null
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Tab bar
        Rectangle {
            id: tabBar

            objectName: "tabBar"
            color: Theme.sidebar
            implicitHeight: tabRow.implicitHeight + 24
            Layout.fillWidth: true

            RowLayout {
                id: tabRow

                x: 20
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Repeater {
                    id: tabButtons

                    model: settings.tabs

                    delegate: T.AbstractButton {
                        id: tabButton

                        required property var modelData
                        readonly property bool selected: settings.tab === modelData

                        objectName: "tab" + settings.title(modelData)
                        text: settings.title(modelData)
                        focusPolicy: Qt.TabFocus
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 4
                        bottomPadding: 4
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        implicitHeight: implicitContentHeight + topPadding + bottomPadding
                        Accessible.role: Accessible.PageTab
                        onClicked: settings.select(modelData)

                        contentItem: Text {
                            text: tabButton.text
                            textFormat: Text.PlainText
                            font: settings.tabFont(tabButton.selected)
                            color: settings.tabColor(tabButton.selected)
                        }
                        hoverEnabled: true

                        background: Rectangle {
                            radius: 6
                            color: settings.tabFill(tabButton.selected)

                            HoverFill {
                                shown: tabButton.hovered && !tabButton.selected
                                radius: parent.radius
                            }
                            FocusRing {
                                shown: tabButton.visualFocus
                                gap: 0
                                cornerRadius: parent.radius
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.separator
            }
        }

        // Tab content
        Flickable {
            id: scroller

            objectName: "tabContent"
            clip: true
            contentWidth: width
            contentHeight: content.height + 44
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true

            T.ScrollBar.vertical: T.ScrollBar {
                id: scrollBar

                objectName: "scrollBar"
                policy: scroller.contentHeight > scroller.height ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                // The template draws its handle whatever the policy says.
                visible: policy === T.ScrollBar.AlwaysOn
                padding: 2
                implicitWidth: 10
                contentItem: Rectangle {
                    implicitWidth: 6
                    radius: 3
                    color: Theme.textTertiary
                    opacity: scrollBar.pressed ? 0.9 : 0.6
                }
            }

            Loader {
                id: content

                objectName: "tabLoader"
                x: 28
                y: 22
                width: scroller.width - 56

                // Loaded from its file (not an inline component) so that each
                // switch builds the tab afresh in a context of its own.
                function build() {
                    if (settings.tab === SettingsModel.Updates)
                        content.setSource("../../updates/UpdateSettingsView.qml", { updateManager: UpdateManager });
                    else
                        content.setSource("GeneralSettingsSection.qml", {});
                }
                Component.onCompleted: build()

                Connections {
                    target: settings
                    function onTabChanged() { content.build(); }
                }
            }
        }
    }
}
