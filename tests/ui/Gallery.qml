// Every component of the shared look on one page, for the gallery test:
// buttons, symbols, the loaders moving and still, the marks and the loading
// panes. `still` switches the loaders to their Reduce Motion pictures.
import Morvane
import QtQuick
import QtQuick.Layouts

Rectangle {
    id: page
    color: Theme.background
    property bool still: false

    ColumnLayout {
        x: 20; y: 16
        width: page.width - 40
        spacing: 14

        Text { text: "Buttons"; font: Theme.paneTitleFont; color: Theme.textPrimary }
        Row {
            spacing: 12
            PrimaryButton { title: "Clean 1,204 items" }
            PrimaryButton { title: "Clean 8,091 items"; enabled: false }
            PrimaryButton { title: "" }
            SecondaryButton { title: "Stop" }
            SecondaryButton { title: "Select safe only" }
            SecondaryButton { title: "Rescan"; enabled: false }
            Rectangle {
                width: 200; height: 36; color: Theme.panelFill; radius: 6
                SecondaryButton { anchors.centerIn: parent; title: "On a panel" }
            }
        }

        Text { text: "Symbols: 13 pt regular, 13 pt bold, 18 pt accent"; font: Theme.rowTitleFont; color: Theme.textSecondary }
        Flow {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: Symbols.names
                Rectangle {
                    id: cell
                    required property string modelData
                    width: 196; height: 30; color: Theme.panelFill; radius: 4
                    Row {
                        x: 4; anchors.verticalCenter: parent.verticalCenter; spacing: 2
                        SymbolIcon { name: cell.modelData; anchors.verticalCenter: parent.verticalCenter }
                        SymbolIcon { name: cell.modelData; weight: Font.Bold; anchors.verticalCenter: parent.verticalCenter }
                        SymbolIcon { name: cell.modelData; size: 18; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            width: 120; elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.modelData; font.pixelSize: 10; color: Theme.textTertiary
                        }
                    }
                }
            }
        }

        Text { text: page.still ? "Loaders, Reduce Motion" : "Loaders, moving"; font: Theme.rowTitleFont; color: Theme.textSecondary }
        Row {
            spacing: 24
            SweepLoader { size: 44; reduceMotion: page.still }
            SweepLoader { size: 96; reduceMotion: page.still }
            LiftingLoader { size: 44; reduceMotion: page.still }
            LiftingLoader { size: 96; reduceMotion: page.still }
            InlineLoader { size: 14; reduceMotion: page.still }
            InlineLoader { size: 22; tint: Theme.accent; reduceMotion: page.still }
            InlineLoader { size: 44; tint: "white"; reduceMotion: page.still }
            Rectangle {
                width: 160; height: 28; color: Theme.accent; radius: 6
                Row {
                    x: 8; anchors.verticalCenter: parent.verticalCenter; spacing: 6
                    InlineLoader { size: 15; tint: "white"; reduceMotion: page.still; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Duplicates"; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }

        Text { text: "Marks"; font: Theme.rowTitleFont; color: Theme.textSecondary }
        Row {
            spacing: 24
            MorvaneMark { size: 15 }
            MorvaneMark { size: 22 }
            MorvaneMark { size: 64 }
            MorvaneMark { size: 128 }
            MorvaneGlyph { size: 15 }
            MorvaneGlyph { size: 15; color: Theme.textSecondary }
            MorvaneGlyph { size: 64 }
            MorvaneAppIcon { size: 32 }
            MorvaneAppIcon { size: 128 }
            Row {
                spacing: 8
                MorvaneMark { size: 22; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Morvane"; font: Fonts.text(15, Font.Bold); color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
            }
        }

        Row {
            LoadingPane {
                width: 400; height: 220
                title: "Reading applications"
                style: LoadingPane.Reading
                loaderDelay: 0
            }
            LoadingPane {
                width: 400; height: 220
                title: "Comparing contents"
                detail: "Hashing files of the same size to find exact copies. This takes longer on large folders of photographs and videos."
                style: LoadingPane.Working
                loaderDelay: 0
            }
        }
    }
}
