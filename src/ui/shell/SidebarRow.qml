import Morvane
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// SidebarRow: one tool of the sidebar. The tool's icon (a small loader while
// the tool works), its title, and at the right its progress, its finished mark
// with the summary, or its size. A tooltip tells about the tool's latest
// results. A click, or Space or Return while it has the focus, emits
// clicked(); the caller selects the tool (and moves by Up and Down). A click
// takes the keyboard focus, and the ring with it when the ring was shown.
//
//   row  the SidebarRowModel of the tool
//
//   SidebarRow { row: shell.row(Sections.Storage); onClicked: shell.select(row.section) }
T.AbstractButton {
    id: control

    required property SidebarRowModel row
    readonly property bool selected: row.isSelected

    objectName: "row." + row.key
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.name: row.title

    onPressed: ClickFocus.take(control)

    background: Rectangle {
        objectName: "rowBackground"
        radius: 6
        color: ShellStyle.rowFill(control.selected, control.hovered)
    }

    contentItem: RowLayout {
        spacing: 9

        Item {
            Layout.preferredWidth: 17
            Layout.preferredHeight: 17

            InlineLoader {
                objectName: "rowLoader"
                anchors.centerIn: parent
                visible: control.row.showsLoader
                size: 15
                tint: ShellStyle.rowIcon(control.selected)
            }
            MorvaneGlyph {
                objectName: "rowGlyph"
                anchors.centerIn: parent
                visible: !control.row.showsLoader && control.row.section === Sections.SmartScan
                size: 15
                color: ShellStyle.rowIcon(control.selected)
            }
            SymbolIcon {
                objectName: "rowSymbol"
                anchors.centerIn: parent
                visible: !control.row.showsLoader && control.row.symbol !== ""
                name: control.row.symbol
                size: 13
                color: ShellStyle.rowIcon(control.selected)
            }
        }

        Text {
            objectName: "rowTitle"
            text: control.row.title
            textFormat: Text.PlainText
            font: Fonts.text(13, ShellStyle.rowTitleWeight(control.selected))
            color: ShellStyle.rowTitle(control.selected)
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Text {
            objectName: "rowTrailing"
            visible: control.row.trailingKind === SidebarRowModel.ValueTrailing
                     || control.row.trailingKind === SidebarRowModel.PercentTrailing
            text: control.row.trailingText
            textFormat: Text.PlainText
            font: Fonts.text(11)
            color: ShellStyle.rowTrailing(control.selected, control.row.trailingKind)
            // The flexible gap of at least 4 points, with the spacing on both sides.
            Layout.leftMargin: 13
        }

        RowLayout {
            objectName: "rowFinished"
            visible: control.row.trailingKind === SidebarRowModel.FinishedTrailing
            spacing: 4
            Layout.leftMargin: 13

            SymbolIcon {
                name: "checkmark"
                size: 9
                weight: Font.Bold
                color: ShellStyle.rowTrailing(control.selected, SidebarRowModel.FinishedTrailing)
            }
            Text {
                text: control.row.trailingText
                textFormat: Text.PlainText
                font: Fonts.text(11)
                color: ShellStyle.rowTrailing(control.selected, SidebarRowModel.FinishedTrailing)
            }
        }
    }

    // Outside the row's fill, so it shows on the selected (accent) row too;
    // the focused row is raised so its neighbours do not cover the ring.
    z: control.visualFocus ? 1 : 0

    FocusRing {
        shown: control.visualFocus
        gap: ControlStyle.focusRingGap + 1
        cornerRadius: 6
    }

    HelpTip {
        objectName: "rowTip"
        text: control.row.tooltip
        visible: control.hovered
    }
}
