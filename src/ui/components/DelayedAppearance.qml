import Morvane
import QtQuick

// DelayedAppearance: shows its content only after it has been on screen
// (visible, in a window) for 0.4 s, so that short waits show no indicator.
// When it leaves the screen the content goes at once, and the next time it
// comes on screen the full wait starts again. The content is created when it
// is shown and destroyed when it is hidden; until then the wrapper has no
// size, so give its slot a size of its own if the space must stay reserved.
//
//   content  the item to show: the default property, or a Component bound to
//            `content` (content: busy ? spinner : bar)
//   delay    the wait in milliseconds (tests shorten it)
//   shown    whether the content is shown
//
//   Item { width: 44; height: 44
//       DelayedAppearance { anchors.centerIn: parent; SweepLoader { size: 44 } } }
Item {
    id: root

    default property Component content
    property alias delay: gate.delay
    readonly property alias shown: gate.shown

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    AppearanceDelay {
        id: gate
        active: root.visible && root.Window.window !== null
    }

    Loader {
        id: loader
        anchors.centerIn: parent
        active: gate.shown
        sourceComponent: root.content
    }
}
