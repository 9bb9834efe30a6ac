#include "app/MorvaneApp.h"
#include "app/WindowScenes.h"
#ifdef MORVANE_UI_PROBE
#include "app/UiProbe.h"
#endif
#include "menubar/MenuBarController.h"
#include "platform/FileFacts.h"
#include "ui/components/AppIcon.h"
#include "ui/components/Fonts.h"

#include <QApplication>
#include <QQmlEngine>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Absolute locations are read under this folder instead of "/" (tests).
    if (qEnvironmentVariableIsSet("MORVANE_SYSTEM_ROOT"))
        FileFacts::setSystemRoot(qEnvironmentVariable("MORVANE_SYSTEM_ROOT"));
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    Fonts::install();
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

    WindowScenes scenes(engine);
    MenuBarController::shared().setQmlEngine(&engine);
    MorvaneApp::shared().setOpenWindow([&scenes](const QString& id) { scenes.open(id); });
    if (!scenes.loadMain())
        return 1;
    // For start-up measurements: one line on standard output once the main
    // window's first frame is on screen.
    if (qEnvironmentVariableIsSet("MORVANE_REPORT_FIRST_FRAME")) {
        QQuickWindow* window = scenes.mainWindow();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
            QObject::disconnect(*connection);
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        });
    }
    return app.exec();
}
