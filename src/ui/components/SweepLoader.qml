import Morvane
import QtQuick

// SweepLoader: the indicator for reading work. A band of light climbs through
// the silhouette of the mark every 1.5 s; all sweep loaders move in step.
// Under Reduce Motion the silhouette shows still, evenly lit.
//
//   size          side of its square, in points (default 44)
//   reduceMotion  defaults to AnimationClock.reduceMotion
//
//   SweepLoader { size: 44 }
SweepCanvas {
    property real size: 44

    implicitWidth: size
    implicitHeight: size
    reduceMotion: AnimationClock.reduceMotion
    Accessible.role: Accessible.Animation
    Accessible.name: accessibleLabel
}
