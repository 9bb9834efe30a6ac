import QtQuick
import Morvane

// FilterChip: a capsule-shaped chip of a FilterBar that selects a filter or
// runs an action, and that may carry a small remove button.
//
//   title         shown verbatim, 12 points
//   isSelected    a selected filter: a stronger fill (white 0.10 instead of 0.04)
//   isDashed      an action chip (such as one that adds a folder): no fill, a
//                 dashed outline and a dimmer title; looks the same selected or not
//   action        a function run when the chip is pressed; without one the
//                 chip is a plain label that takes no clicks
//   removeAction  a function: the chip ends in a small "×" button that runs
//                 it. The keyboard removes through that button alone (Tab
//                 reaches it, Space or Return presses it); the chip itself is
//                 then no Tab stop, so no key on the chip removes it
//   removeName    the remove button's tooltip and accessible name
//   removable     read-only: the chip has its remove button
//   removeButton  read-only: that button (to give it the focus)
//
// 10 points left and right of the title (the remove button adds 18 on the
// right), 4 above and below. The flags change colours only, never the
// chip's size. Looks come from PaneKit.chipStyle.
//
//   FilterChip { title: "Newest"; isSelected: vm.rule === 0; action: () => vm.setRule(0) }
Item {
    id: root

    property string title
    property bool isSelected: false
    property bool isDashed: false
    property var action: null
    property var removeAction: null
    property string removeName

    readonly property bool removable: PaneKit.isAction(root.removeAction)
    readonly property alias removeButton: remove

    implicitWidth: label.implicitWidth + 20 + (root.removable ? remove.width + 4 : 0)
    implicitHeight: label.implicitHeight + 8
    opacity: ButtonStyle.primaryOpacity(tap.pressed)

    Accessible.role: PaneKit.isAction(root.action) ? Accessible.Button : Accessible.StaticText
    Accessible.name: title

    // A chip with an action is reached by Tab and pressed by Space or Return,
    // unless its keys are its remove button's.
    activeFocusOnTab: PaneKit.isAction(root.action) && !root.removable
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
        x: 10
        anchors.verticalCenter: parent.verticalCenter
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

    Item {
        id: remove
        objectName: "removeButton"
        visible: root.removable
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        activeFocusOnTab: root.removable
        Keys.onSpacePressed: PaneKit.run(root.removeAction)
        Keys.onReturnPressed: PaneKit.run(root.removeAction)
        Keys.onEnterPressed: PaneKit.run(root.removeAction)

        Accessible.role: Accessible.Button
        Accessible.name: root.removeName

        HoverFill {
            radius: width / 2
            shown: removeArea.containsMouse
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: "xmark"
            size: 9
            weight: Font.DemiBold
            color: PaneKit.chipTitleColor(root.isSelected, root.isDashed)
        }
        FocusRing {
            cornerRadius: remove.width / 2
            gap: 1
        }
        // Above the chip's own area: a press here is the button's alone.
        MouseArea {
            id: removeArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: PaneKit.run(root.removeAction)
        }
        HelpTip {
            text: root.removeName
            visible: root.removeName.length > 0 && removeArea.containsMouse
        }
    }
}
