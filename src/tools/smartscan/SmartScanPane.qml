import Morvane
import QtQuick
import QtQuick.Layouts

// SmartScanPane: the home of the smart scan. A header (title, status line,
// "Select safe only", and Scan/Rescan or Stop), a divider, the cleaned
// banner after a clean, and the content the scan state chooses: the preview
// before a scan, the live table while scanning, the review table with the
// other tools' findings and the clean footer, or the empty result. Owns the
// alert that confirms a clean of Review items. Everything shown comes from
// AppState through SmartScanPaneModel; every control is one AppState call.
//
//   appState           the AppState (the application's by default)
//   openTool(toolKey)  a chip of the other tools' findings was clicked: the
//                      window shows that tool
//
//   SmartScanPane { anchors.fill: parent; onOpenTool: toolKey => area.openTool(toolKey) }
Rectangle {
    id: pane

    property AppState appState: AppState
    readonly property SmartScanPaneModel model: paneModel

    signal openTool(string toolKey)

    color: Theme.background

    SmartScanPaneModel {
        id: paneModel
        appState: pane.appState
    }

    // When a job pressed from the keyboard has ended (a scan, a clean, a
    // restore and the scan after it, an emptying of the Trash), the focus
    // goes to the list of findings, never to Clean or another button that
    // removes; without a list, to the banner's Restore, else to Scan. The
    // work runs while Scan is disabled or reads Stop.
    FocusKeeper {
        scope: pane
        heirs: ["rows", "restore", "scan", "dismiss"]
        yields: ["scan", "clean"]
        ready: paneModel.mainActionEnabled && !paneModel.mainActionStops
               && (pane.appState === null || pane.appState.scanStateKind !== AppState.Cleaning)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: paneModel.headerTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.paneTitleFont
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: paneModel.statusLine
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textSubtitle
                }
            }

            SecondaryButton {
                objectName: "selectSafeOnly"
                visible: paneModel.showsSelectSafeOnly
                title: paneModel.selectSafeOnlyTitle
                onClicked: paneModel.selectSafeOnly()
            }
            SecondaryButton {
                objectName: "stopScan"
                visible: paneModel.mainActionStops
                title: paneModel.mainActionTitle
                onClicked: paneModel.stopScan()
            }
            PrimaryButton {
                objectName: "scan"
                visible: !paneModel.mainActionStops
                enabled: paneModel.mainActionEnabled
                title: paneModel.mainActionTitle
                onClicked: paneModel.rescan()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        // A banner is made anew for every clean, so each one reads the disk once more.
        Loader {
            id: bannerSlot
            objectName: "banner"
            Layout.fillWidth: true
            active: paneModel.showsBanner
            visible: active
            sourceComponent: CleanedBanner {}

            Binding {
                target: bannerSlot.item
                property: "appState"
                value: pane.appState
                when: bannerSlot.item !== null
                restoreMode: Binding.RestoreNone
            }
        }

        Loader {
            objectName: "preview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: paneModel.content === SmartScanPaneModel.Preview
            visible: active
            sourceComponent: ScanPreview {}
        }

        Loader {
            id: scanningSlot
            objectName: "scanning"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: paneModel.content === SmartScanPaneModel.Scanning
            visible: active
            sourceComponent: ScanningTable {
                objectName: "scanningTable"
            }

            Binding {
                target: scanningSlot.item
                property: "appState"
                value: pane.appState
                when: scanningSlot.item !== null
                restoreMode: Binding.RestoreNone
            }
        }

        ColumnLayout {
            objectName: "review"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: paneModel.content === SmartScanPaneModel.Review
            spacing: 0

            Loader {
                id: reviewSlot
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: parent.visible
                sourceComponent: ReviewTable {
                    objectName: "reviewTable"
                }

                Binding {
                    target: reviewSlot.item
                    property: "appState"
                    value: pane.appState
                    when: reviewSlot.item !== null
                    restoreMode: Binding.RestoreNone
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.separator
            }
            ElsewhereStrip {
                objectName: "reviewStrip"
                Layout.fillWidth: true
                onOpenTool: toolKey => pane.openTool(toolKey)
            }
            CleanFooter {
                objectName: "footer"
                Layout.fillWidth: true
                appState: pane.appState
            }
        }

        ColumnLayout {
            objectName: "nothingFound"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: paneModel.content === SmartScanPaneModel.NothingFound
            spacing: 0

            NothingFound {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            ElsewhereStrip {
                objectName: "emptyStrip"
                Layout.fillWidth: true
                onOpenTool: toolKey => pane.openTool(toolKey)
            }
        }
    }

    ReviewAlert {
        pane: paneModel
    }
}
