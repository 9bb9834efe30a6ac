import QtQuick
import Morvane

// FilterChip: a capsule-shaped chip of a FilterBar that selects a filter or
// runs an action.
//
//   title       shown verbatim, 12 points
//   isSelected  a selected filter: a stronger fill (white 0.10 instead of 0.04)
//   isDashed    an action chip (such as one that adds a folder): no fill, a
//               dashed outline and a dimmer title; looks the same selected or not
//   action      a function run when the chip is pressed; without one the
//               chip is a plain label that takes no clicks
//
// 10 points left and right of the title, 4 above and below. The flags change
// colours only, never the chip's size. Looks come from PaneKit.chipStyle.
//
//   FilterChip { title: "Newest"; isSelected: vm.rule === 0; action: () => vm.setRule(0) }
Item {
    id: root

    property string title
    property bool isSelected: false
    property bool isDashed: false
    property var action: null

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    opacity: ButtonStyle.primaryOpacity(tap.pressed)

    Accessible.role: PaneKit.isAction(root.action) ? Accessible.Button : Accessible.StaticText
    Accessible.name: title

    // A chip with an action is reached by Tab and pressed by Space or Return.
    activeFocusOnTab: PaneKit.isAction(root.action)
    Keys.onSpacePressed: PaneKit.run(root.action)
    Keys.onReturnPressed: PaneKit.run(root.action)
    Keys.onEnterPressed: PaneKit.run(root.action)

    CapsuleFrame {
        objectName: "face"
        anchors.fill: parent
        fill: PaneKit.chipFill(root.isSelected, root.isDashed)
        outline: PaneKit.chipOutline(root.isSelected, root.isDashed)
        dashed: root.isDashed
    }

    FocusRing {
        cornerRadius: root.height / 2
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.text(12, Font.Normal)
        color: PaneKit.chipTitleColor(root.isSelected, root.isDashed)
    }

    MouseArea {
        id: tap
        anchors.fill: parent
        enabled: PaneKit.isAction(root.action)
        onClicked: PaneKit.run(root.action)
    }
}
