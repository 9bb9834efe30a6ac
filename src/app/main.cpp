#include "app/MorvaneApp.h"
#include "app/Quitting.h"
#include "app/RenderLoop.h"
#include "app/StartupReport.h"
#include "app/WindowScenes.h"
#include "core/TrashMonitor.h"
#ifdef MORVANE_UI_PROBE
#include "app/UiProbe.h"
#endif
#include "menubar/MenuBarController.h"
#include "platform/DesktopEntry.h"
#include "platform/FileFacts.h"
#include "platform/SingleInstance.h"
#include "ui/components/AppIcon.h"
#include "ui/components/ButtonKeys.h"
#include "ui/components/Fonts.h"

#include <QApplication>
#include <QQmlEngine>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before anything reads or makes files below the home folder.
    if (const QString problem = MorvaneApp::homeProblem(qgetenv("HOME")); !problem.isEmpty()) {
        std::fprintf(stderr, "Morvane cannot start: %s.\n", qPrintable(problem));
        return 2;
    }
    QApplication app(argc, argv);
    // Absolute locations are read under this folder instead of "/" (tests).
    if (qEnvironmentVariableIsSet("MORVANE_SYSTEM_ROOT"))
        FileFacts::setSystemRoot(qEnvironmentVariable("MORVANE_SYSTEM_ROOT"));
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    QGuiApplication::setDesktopFileName(DesktopEntry::applicationId());

    // One instance: a later start brings the running one's main window
    // forward and ends. One on another display is left there.
    SingleInstance instance(DesktopEntry::applicationId());
    const SingleInstance::Claim claim = instance.claim(SingleInstance::launchToken());
    switch (claim) {
    case SingleInstance::Claim::Forwarded:
        return 0;
    case SingleInstance::Claim::Elsewhere:
        std::fprintf(stderr,
                     "Morvane already runs on %s (found through %s); its window shows there. "
                     "Quit it there to start Morvane here.\n",
                     qPrintable(instance.otherDisplay()), qPrintable(instance.foundAt()));
        return 1;
    case SingleInstance::Claim::TookOver:
    case SingleInstance::Claim::Failed:
        // An instance that does not answer is no reason to leave the user
        // without a window: this one starts, and says how to end the other.
        std::fprintf(stderr, "%s\n", qPrintable(MorvaneApp::silentInstanceNote(
                                          instance.foundAt(), instance.otherProcess(),
                                          claim == SingleInstance::Claim::TookOver)));
        break;
    case SingleInstance::Claim::First:
        break;
    }
    // Before the first window: the render loop this system draws safely with.
    RenderLoop::chooseForThisSystem();
    Fonts::install();
    ButtonKeys::install();
    QApplication::setWindowIcon(AppIcon::icon());

    QQmlEngine engine;
    // The application's QML module lives in the resources, at qrc:/Morvane.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);

    // While the menu-bar item shows, closing the last window keeps the
    // application running (the item opens the window again); without the
    // item it quits.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [] {
        if (!MenuBarController::shared().hasStatusItem())
            QCoreApplication::quit();
    });

#ifdef MORVANE_UI_PROBE
    UiProbe::startFromEnvironment(&app);
#endif

    // The window's first frame does not wait for the Trash to be read.
    TrashMonitor::holdFirstReading(true);
    WindowScenes scenes(engine);
    MenuBarController::shared().setQmlEngine(&engine);
    MorvaneApp::shared().setOpenWindow([&scenes](const QString& id) { scenes.open(id); });
    if (!scenes.loadMain())
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, &scenes, [&scenes](const QString& token) {
        // Wayland hands the focus to the window that presents the launcher's token.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        scenes.open(QStringLiteral("main"));
    });
    // Start-up measurements, when the environment asks for them.
    StartupReport::startFromEnvironment(scenes.mainWindow());
    const int status = app.exec();
    Quitting::endWithin(status);
    // A later start is the one instance from now on, while this one ends.
    instance.release();
    return status;
}
