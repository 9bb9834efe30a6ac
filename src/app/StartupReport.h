#pragma once

class QQuickWindow;

// Start-up measurements of the application process, asked for by environment
// variables (bench/startup.sh sets them); nothing happens without them.
//   MORVANE_REPORT_FIRST_FRAME  one line "first-frame" on standard output once
//                               `window` has put its first frame on screen.
//   MORVANE_REPORT_PANE_SHOWS   after that frame and a pause of 1.5 s, every
//                               other tool is shown in turn, in sidebar order,
//                               each after a pause of 0.3 s, and a line
//                               "pane <tool key> <ms>" printed for each: the
//                               time from choosing the tool to the frame that
//                               shows its pane; then one line "panes-shown".
//
// Main thread only.
namespace StartupReport {

void startFromEnvironment(QQuickWindow* window);

} // namespace StartupReport
