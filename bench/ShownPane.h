#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace Bench {

// A tool's pane made from QML over a model of the benchmark's own and shown in
// an offscreen window of 1100 × 720 with one frame drawn: the set-up of the
// benchmarks that time a pane's main thread. Needs a QGuiApplication.
struct ShownPane {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root; // goes before the window and the engine

    // Makes `type` (a Morvane QML type) with its `property` set to `model`;
    // false, with the reason on stderr, when it cannot be made.
    bool show(const char* type, const char* property, QObject* model)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QByteArray("import Morvane\n") + type + " {}\n", QUrl(QStringLiteral("qrc:/bench/Inline.qml")));
        root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QString::fromLatin1(property), QVariant::fromValue(model)}})));
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        window.resize(1100, 720);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(1100, 720));
        window.show();
        window.grabWindow();
        return true;
    }
};

} // namespace Bench
