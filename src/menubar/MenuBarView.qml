import Morvane
import QtQuick
import QtQuick.Layouts

// MenuBarView: the content of the tray item's popover: the product mark and
// name, a digest of the last smart scan (its four largest categories, how
// many more there are, the total found; only while there are results) and
// the action rows (scan now, open the main window, empty the Trash, open the
// settings, quit). Follows the state and the Trash monitor live. Tab moves
// through the rows, Return and Space press the focused one; the Trash row's
// question before emptying opens over the popover.
//
//   appState  the application's AppState
//   trash     the TrashMonitor of the Trash row (TrashMonitor in the app)
//
// 260 px wide; as high as its content. MenuBarController builds a new one at
// every opening of the popover.
//
//   MenuBarView { appState: AppState; trash: TrashMonitor }
Rectangle {
    id: view

    required property AppState appState
    required property TrashMonitor trash

    implicitWidth: MenuBarStyle.viewWidth
    // Tall enough for the question while it is open.
    implicitHeight: Math.max(column.implicitHeight, question.visible ? question.implicitHeight + 16 : 0)
    color: Theme.sidebar

    MenuBarViewModel {
        id: digest
        appState: view.appState
        trash: view.trash
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.separator
    }

    ColumnLayout {
        id: column
        width: view.width
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            MorvaneMark {
                size: 18
            }
            Text {
                objectName: "productName"
                text: digest.productName
                textFormat: Text.PlainText
                font: Fonts.text(14, Font.DemiBold)
                color: Theme.textPrimary
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Divider {}

        ColumnLayout {
            objectName: "topCategories"
            visible: digest.hasResults
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 6

            Repeater {
                model: digest.topCategories

                delegate: RowLayout {
                    id: row

                    required property var modelData

                    objectName: "categoryRow"
                    Layout.fillWidth: true
                    spacing: 8

                    SymbolIcon {
                        Layout.preferredWidth: 20
                        name: row.modelData.symbol
                        size: 11
                        color: row.modelData.color
                    }
                    Text {
                        objectName: "categoryName"
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        font: Fonts.text(12)
                        color: Theme.textPrimary
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "categorySize"
                        text: row.modelData.size
                        textFormat: Text.PlainText
                        font: Fonts.text(11, Font.DemiBold)
                        color: row.modelData.color
                    }
                }
            }

            Text {
                objectName: "moreCategories"
                visible: digest.hasMoreCategories
                Layout.alignment: Qt.AlignHCenter
                text: digest.moreCategoriesText
                textFormat: Text.PlainText
                font: Fonts.text(10)
                color: Theme.textSecondary
            }
        }

        Divider {
            visible: digest.hasResults
        }

        RowLayout {
            objectName: "totalFound"
            visible: digest.hasResults
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 8

            Text {
                objectName: "totalFoundTitle"
                text: digest.totalFoundTitle
                textFormat: Text.PlainText
                font: Fonts.text(12)
                color: Theme.textSecondary
            }
            Item {
                Layout.fillWidth: true
            }
            GradientText {
                objectName: "totalFoundValue"
                text: digest.totalFoundText
                font: Fonts.text(14, Font.Bold)
                startColor: MenuBarStyle.totalGradientStart
                endColor: MenuBarStyle.totalGradientEnd
            }
        }

        Divider {
            visible: digest.hasResults
        }

        ColumnLayout {
            objectName: "actions"
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.bottomMargin: 6
            spacing: 2

            MenuBarButton {
                objectName: "scanNow"
                Layout.fillWidth: true
                icon.name: "magnifyingglass"
                label: digest.scanNowTitle
                onClicked: digest.scanNow()
            }
            MenuBarButton {
                objectName: "openMain"
                Layout.fillWidth: true
                icon.name: "macwindow"
                label: digest.openMainTitle
                onClicked: digest.showWindow("main")
            }
            MenuBarButton {
                objectName: "trayTrashRow"
                Layout.fillWidth: true
                icon.name: digest.trashIcon
                label: digest.trashLabel
                enabled: digest.trashEnabled
                onClicked: digest.emptyTrash()
            }
            Divider {
                Layout.topMargin: 2
                Layout.bottomMargin: 2
            }
            MenuBarButton {
                objectName: "preferences"
                Layout.fillWidth: true
                icon.name: "gear"
                label: digest.preferencesTitle
                onClicked: digest.showWindow("settings")
            }
            MenuBarButton {
                objectName: "quit"
                Layout.fillWidth: true
                icon.name: "xmark.circle"
                label: digest.quitTitle
                onClicked: digest.quit()
            }
        }
    }

    ForGoodDialog {
        id: question
        objectName: "popoverEmptyTrashDialog"
        from: ForGoodGate.TrayPopover
    }
}
