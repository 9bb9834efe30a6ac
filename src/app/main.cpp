#include "ui/components/AppIcon.h"
#include "ui/components/Fonts.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));
    Fonts::install();
    QApplication::setWindowIcon(AppIcon::icon());

    QQmlApplicationEngine engine;
    // The application's QML module lives in the resources, at qrc:/Morvane.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Morvane/ui/shell/MainWindow.qml")));
    return app.exec();
}
