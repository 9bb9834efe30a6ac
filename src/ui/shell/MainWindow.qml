import Morvane
import QtQuick
import QtQuick.Window

// MainWindow: the window "main". Until onboarding is complete it holds the
// onboarding at 520 × 560; then the main view, at least 920 × 640, at once.
// Over either: the application menu, the launch-time Full Disk Access sheet
// and the About sheet. Showing it runs the launch sequence (once).
Window {
    id: window

    readonly property bool showsMain: MorvaneApp.onboardingComplete
    readonly property int menuHeight: menuBar.implicitHeight

    objectName: "main"
    title: MorvaneApp.productName
    color: Theme.background
    width: showsMain ? 1100 : MorvaneApp.onboardingWidth
    height: (showsMain ? 720 : MorvaneApp.onboardingHeight) + menuHeight
    minimumWidth: showsMain ? ShellStyle.minimumWidth : MorvaneApp.onboardingWidth
    minimumHeight: (showsMain ? ShellStyle.minimumHeight : MorvaneApp.onboardingHeight) + menuHeight
    maximumWidth: showsMain ? 16777215 : MorvaneApp.onboardingWidth
    maximumHeight: showsMain ? 16777215 : MorvaneApp.onboardingHeight + menuHeight

    AppMenuBar {
        id: menuBar
        width: parent.width
    }

    Item {
        id: root

        anchors.fill: parent
        anchors.topMargin: window.menuHeight

        Loader {
            objectName: "rootLoader"
            anchors.fill: parent
            sourceComponent: window.showsMain ? contentView : onboarding
        }

        LaunchAccessSheet {}

        AboutSheet {
            id: about
        }
    }

    AppShortcuts {}

    Component {
        id: contentView
        ContentView {}
    }

    Component {
        id: onboarding
        OnboardingView {
            objectName: "onboarding"
            onIsCompleteChanged: if (isComplete) MorvaneApp.completeOnboarding()
            onFinish: MorvaneApp.startFirstScan()
        }
    }

    Connections {
        target: MorvaneApp
        function onAboutRequested() { about.open() }
    }

    Component.onCompleted: MorvaneApp.launch()
}
