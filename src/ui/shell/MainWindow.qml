import Morvane
import QtQuick
import QtQuick.Window

// MainWindow: the window "main". Until onboarding is complete it holds the
// onboarding at 520 × 560; then the main view, at least 920 × 640, at once,
// at the size it had at the end of the last launch. Sizes and limits are kept
// within the screen.
// Over either: the application menu, the launch-time Full Disk Access sheet
// and the About sheet. Its first frame on screen runs the launch sequence
// (once), so that nothing the sequence reads holds that frame back.
Window {
    id: window

    readonly property bool showsMain: MorvaneApp.onboardingComplete
    readonly property int menuHeight: menuBar.implicitHeight

    objectName: "main"
    title: MorvaneApp.productName
    color: Theme.background
    width: fit.size.width
    height: fit.size.height
    minimumWidth: fit.minimum.width
    minimumHeight: fit.minimum.height
    maximumWidth: fit.maximum.width
    maximumHeight: fit.maximum.height

    // The first size within the screen; the main view's size is remembered.
    WindowFit {
        id: fit

        window: window
        key: window.showsMain ? "main" : ""
        preferredSize: Qt.size(window.showsMain ? 1100 : MorvaneApp.onboardingWidth,
                               (window.showsMain ? 720 : MorvaneApp.onboardingHeight) + window.menuHeight)
        minimumSize: Qt.size(window.showsMain ? ShellStyle.minimumWidth : MorvaneApp.onboardingWidth,
                             (window.showsMain ? ShellStyle.minimumHeight : MorvaneApp.onboardingHeight) + window.menuHeight)
        maximumSize: Qt.size(window.showsMain ? WindowFit.Unbounded : MorvaneApp.onboardingWidth,
                             window.showsMain ? WindowFit.Unbounded : MorvaneApp.onboardingHeight + window.menuHeight)
    }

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
            // The main view, at a start with the onboarding done or once the
            // onboarding is left by its buttons: its first action takes the
            // focus, its ring drawn, so the first Return or Space presses
            // what is seen.
            onLoaded: if (window.showsMain) windowKeeper.handOn()
        }

        LaunchAccessSheet {}

        AboutSheet {
            id: about
        }

        FirstFrame {
            id: firstFrame
            window: root.Window.window
            onDrawnChanged: {
                if (!firstFrame.drawn)
                    return
                TrashMonitor.startReading()
                MorvaneApp.launch()
            }
        }
    }

    AppShortcuts {}

    // The menu strip's controls keep their focus ring when the window is
    // left (for the settings) and activated again; the onboarding and the
    // main view keep their own controls. When the main view comes, the
    // smart scan's Scan button (else its sidebar row) takes the focus.
    FocusKeeper {
        id: windowKeeper

        scope: window.contentItem
        heirs: ["scan", "row.smartScan"]
    }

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
}
