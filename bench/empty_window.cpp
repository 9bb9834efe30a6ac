// The floor under bench/startup.sh: the same process start, shared libraries
// and Qt Quick set-up as the application, with a window that holds one line
// of text instead of Morvane's. Prints "first-frame" once the window has put
// its first frame on screen, and quits by itself after 3.5 s (idle memory is
// read by the script after 3 s).
//   bench_empty_window
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1100; height: 720; visible: true; color: "#1e1e1e"
    Label { anchors.centerIn: parent; text: "Empty window" }
}
)");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::puts("first-frame");
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    QTimer::singleShot(3500, &app, &QCoreApplication::quit);
    return app.exec();
}
