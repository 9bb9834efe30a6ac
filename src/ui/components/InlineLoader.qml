import Morvane
import QtQuick

// InlineLoader: a small indicator for rows. The three slabs of the mark pulse
// in turn from bottom to top (1.2 s cycle); all inline loaders pulse in step.
// Under Reduce Motion all three show at full strength. Hidden from
// accessibility: the row it sits in says what is running.
//
//   size          side of its square, in points (default 14)
//   tint          colour of the slabs (default Theme.textSecondary)
//   reduceMotion  defaults to AnimationClock.reduceMotion
//
//   InlineLoader { size: 14; tint: row.selected ? "white" : Theme.accent }
InlineCanvas {
    property real size: 14

    implicitWidth: size
    implicitHeight: size
    tint: Theme.textSecondary
    reduceMotion: AnimationClock.reduceMotion
    Accessible.ignored: true
}
