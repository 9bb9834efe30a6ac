import Morvane
import QtQuick

// ContentView: the content of the main window once onboarding is complete:
// the application's frame, AppShell.
Item {
    AppShell {
        anchors.fill: parent
    }
}
