import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Templates as T

// SystemDataEmptyState: what the System Data pane shows before an analysis:
// how full the disk is, what the analysis looks at and how each kind is
// labelled, that it only reads, and whether the application may read every
// folder (with Grant while it may not). Re-reads the disk and the access
// when it appears.
Item {
    id: empty

    implicitHeight: column.implicitHeight + 20

    readonly property var stats: DiskMonitor.stats

    Component.onCompleted: {
        DiskMonitor.refresh()
        PermissionsManager.updateAccess()
    }

    ColumnLayout {
        id: column
        x: PaneKit.sidePadding
        width: empty.width - 2 * PaneKit.sidePadding
        spacing: 0

        RowLayout {
            Layout.topMargin: 16
            Layout.bottomMargin: 9
            spacing: 10
            Text {
                text: SystemDataRules.emptyHeadline
                textFormat: Text.PlainText
                font: Fonts.text(32, Font.DemiBold)
                color: Theme.textTertiary
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: SystemDataRules.emptyHeadlineNote
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Normal)
                color: Theme.textSubtitle
            }
        }

        Item {
            objectName: "usageBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 10
            Layout.bottomMargin: 9

            Rectangle {
                id: usedSegment
                objectName: "usedSegment"
                width: parent.width * SystemDataRules.usedShare(empty.stats.usedBytes, empty.stats.totalBytes)
                height: parent.height
                radius: 3
                color: SystemDataRules.usedFill
            }
            Rectangle {
                objectName: "freeSegment"
                x: usedSegment.width + 1
                width: Math.max(0, parent.width - x)
                height: parent.height
                radius: 3
                color: SystemDataRules.freeFill
            }
        }

        RowLayout {
            Layout.bottomMargin: 22
            spacing: 20
            Repeater {
                model: [
                    { label: SystemDataRules.usedLegendText(empty.stats.usedBytes), fill: SystemDataRules.usedFill },
                    { label: SystemDataRules.freeLegendText(empty.stats.freeBytes), fill: SystemDataRules.freeSwatch }
                ]
                RowLayout {
                    id: diskKey
                    required property var modelData
                    spacing: 7
                    Rectangle {
                        implicitWidth: 8
                        implicitHeight: 8
                        radius: 2
                        color: diskKey.modelData.fill
                    }
                    Text {
                        objectName: "diskLegend"
                        text: diskKey.modelData.label
                        textFormat: Text.PlainText
                        font: Fonts.text(12, Font.Normal)
                        color: Theme.textSubtitle
                    }
                }
            }
            RowLayout {
                spacing: 7
                // A dashed outline inside the swatch's edge.
                Shape {
                    implicitWidth: 8
                    implicitHeight: 8
                    ShapePath {
                        strokeColor: SystemDataRules.pendingOutline
                        strokeWidth: 1
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [2, 2]
                        fillColor: "transparent"
                        startX: 0.5; startY: 0.5
                        PathLine { x: 7.5; y: 0.5 }
                        PathLine { x: 7.5; y: 7.5 }
                        PathLine { x: 0.5; y: 7.5 }
                        PathLine { x: 0.5; y: 0.5 }
                    }
                }
                Text {
                    text: SystemDataRules.pendingLegend
                    textFormat: Text.PlainText
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textTertiary
                }
            }
        }

        Text {
            Layout.bottomMargin: 6
            text: SystemDataRules.scopeCaption
            textFormat: Text.PlainText
            font: SystemDataRules.captionFont
            color: Theme.textTertiary
        }

        Repeater {
            model: SystemDataRules.scopeRows
            Item {
                id: scopeRow
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: scope.implicitHeight + 20
                RowLayout {
                    id: scope
                    width: parent.width
                    y: 10
                    spacing: 12
                    Text {
                        objectName: "scopeTitle"
                        Layout.fillWidth: true
                        text: scopeRow.modelData.title
                        textFormat: Text.PlainText
                        font: Fonts.text(13, Font.Normal)
                        color: scopeRow.modelData.titleColor
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "scopeTag"
                        Layout.preferredWidth: 112
                        text: scopeRow.modelData.tag
                        textFormat: Text.PlainText
                        font: Fonts.text(11, Font.Medium)
                        color: scopeRow.modelData.tagColor
                    }
                    Text {
                        Layout.preferredWidth: 64
                        horizontalAlignment: Text.AlignRight
                        text: SystemDataRules.scopeSize
                        textFormat: Text.PlainText
                        font: Fonts.text(12, Font.Normal)
                        color: Theme.textTertiary
                    }
                }
                Rectangle {
                    visible: scopeRow.modelData.separated
                    width: parent.width
                    height: 1
                    anchors.bottom: parent.bottom
                    color: Theme.rowSeparator
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 16
            implicitHeight: note.implicitHeight + 28
            radius: 8
            color: Theme.panelFill
            Text {
                id: note
                x: 14
                y: 14
                width: parent.width - 28
                text: SystemDataRules.emptyNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: Fonts.lineHeight(font, 2)
                lineHeightMode: Text.FixedHeight
                font: Fonts.text(12, Font.Normal)
                color: Theme.textSecondary
            }
        }

        RowLayout {
            Layout.topMargin: 10
            spacing: 10
            Text {
                objectName: "accessLabel"
                text: SystemDataRules.accessLabel
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Normal)
                color: Theme.textTertiary
            }
            Text {
                objectName: "accessStatus"
                text: SystemDataRules.accessStatusText(PermissionsManager.hasFullDiskAccess)
                textFormat: Text.PlainText
                font: Fonts.text(12, Font.Medium)
                color: SystemDataRules.accessStatusColor(PermissionsManager.hasFullDiskAccess)
            }
            T.AbstractButton {
                id: grant
                objectName: "grant"
                visible: SystemDataRules.offersGrant(PermissionsManager.hasFullDiskAccess)
                focusPolicy: Qt.TabFocus
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                onClicked: PermissionsManager.openFullDiskAccessSettings()
                Keys.onReturnPressed: PermissionsManager.openFullDiskAccessSettings()
                contentItem: Text {
                    text: SystemDataRules.grantTitle
                    textFormat: Text.PlainText
                    font: Fonts.text(12, Font.Medium)
                    color: Theme.accent
                }
                background: Item {
                    FocusRing {
                        shown: grant.visualFocus
                        cornerRadius: 1
                    }
                }
            }
        }
    }
}
