import QtQuick
import Morvane

// FateTag: "KEEP" in Theme.success or "DELETE" in Theme.warning, 10
// points bold with 0.4 points of letter spacing, at the left of a 46-point
// frame, so that tags line up in a column.
//
//   fate  Fate.Keep, Fate.Delete or Fate.Locked ("LOCKED" in Theme.textTertiary:
//         the removal would refuse the file)
//
//   FateTag { fate: model.kept ? Fate.Keep : Fate.Delete }
Item {
    id: root

    property int fate: Fate.Keep

    implicitWidth: 46
    implicitHeight: label.implicitHeight

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: PaneKit.fateText(root.fate)
        textFormat: Text.PlainText
        color: PaneKit.fateColor(root.fate)
        font: PaneKit.fateFont
    }
}
