import Morvane
import QtQuick

// LiftingLoader: the indicator for working phases. The slabs of the mark move
// apart and the top slab lifts and tilts further, then settle back, 0.8 s
// each way; all lifting loaders move in step. Under Reduce Motion it shows
// the rest pose (or, if motion was reduced after it started, the lifted pose).
//
//   size          side of its square, in points (default 44)
//   reduceMotion  defaults to AnimationClock.reduceMotion
//   animating     read-only: true once it has started moving
//
//   LiftingLoader { size: 44 }
LiftingCanvas {
    property real size: 44

    implicitWidth: size
    implicitHeight: size
    reduceMotion: AnimationClock.reduceMotion
    Accessible.role: Accessible.Animation
    Accessible.name: accessibleLabel
}
