import Morvane
import QtQuick

// SymbolIcon: one system symbol, drawn from the icon font.
//
//   name    system-symbol name, e.g. "trash.fill" (the table is in
//           Symbols.cpp; an unknown name draws nothing and warns)
//   size    the symbol's point size, as for a system symbol set in the system
//           font of that size (default 13)
//   weight  Font.Light ... Font.Bold (default Font.Normal); semibold and
//           heavier draw emboldened, lighter weights as regular
//   color   default Theme.textPrimary
//
// The item is a square of about 1.2 × size (the icon font's em square), with
// the icon centred in it; give it a frame of another width to centre it there.
// It is hidden from accessibility: label the control that holds it.
//
//   SymbolIcon { name: "checkmark.circle.fill"; size: 18; color: Theme.success }
Text {
    id: icon

    property string name
    property real size: 13
    property int weight: Font.Normal

    visible: size > 0
    text: Symbols.ligature(name)
    color: Theme.textPrimary
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.family: Fonts.iconFamily
    font.pixelSize: Symbols.pixelSize(size)
    font.weight: Symbols.fontWeight(weight)
    Accessible.ignored: true
}
