#pragma once

class QObject;

// Lets the end-to-end test find the application's controls on the screen,
// so that it clicks a button where the button is drawn. Built into test
// builds only (the CMake option MORVANE_UI_PROBE), and listening only when the
// environment variable MORVANE_UI_PROBE names a local socket to listen on.
//
// The test writes one object name per line; the application answers each
// with one line of JSON about the first visible item of that name in its
// shown windows:
//   {"found": true, "x": 840, "y": 612, "width": 92, "height": 28,
//    "enabled": true, "text": "Clean"}
// (x, y, width and height in the screen's pixels, the scale factor applied;
// x and y: the item's top-left corner on the screen; text: its
// "text" or else its "title" property, "" when it has neither), or
// {"found": false} when no visible item has that name.
//
// Main thread only.
namespace UiProbe {

// Starts listening when MORVANE_UI_PROBE is set; the server is a child of
// `parent`. Warns and does nothing more when the socket cannot be opened.
void startFromEnvironment(QObject* parent);

} // namespace UiProbe
