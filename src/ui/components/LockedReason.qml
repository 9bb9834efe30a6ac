import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Morvane

// LockedReason: why the removal would refuse a listed item, in one line of
// 11-point tertiary text after a lock; the text elides, and hovering it
// shows the whole reason when it does not fit. Hidden while `reason` is
// empty. Set Layout.maximumWidth where it shares a line.
//
//   reason     the refusal, a user-visible text (shown as plain text)
//   showsLock  draw the lock before the text (default); false where the row
//              draws its lock elsewhere (in place of its check box)
//   tipShown   (read-only) the whole reason shows in its tooltip: a row
//              hides a tooltip of its own meanwhile
//
//   LockedReason { reason: row.reason; Layout.maximumWidth: 280 }
RowLayout {
    id: root

    property string reason
    property bool showsLock: true
    readonly property bool tipShown: hover.hovered && reasonText.truncated

    objectName: "reasonMark"
    visible: reason.length > 0
    spacing: 4

    HoverHandler {
        id: hover
    }
    ToolTip.text: root.reason
    ToolTip.visible: root.tipShown
    ToolTip.delay: PaneKit.appearanceDelay

    SymbolIcon {
        visible: root.showsLock
        name: "lock.fill"
        size: 12
        color: Theme.textTertiary
    }
    Text {
        id: reasonText
        objectName: "reasonText"
        Layout.fillWidth: true
        text: root.reason
        textFormat: Text.PlainText
        font: Fonts.text(11, Font.Normal)
        color: Theme.textTertiary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
