#include "ui/shell/WindowOpener.h"

#include <QJSEngine>

namespace {
WindowOpener::Handler g_handler;
} // namespace

WindowOpener::WindowOpener(QObject* parent) : QObject(parent) {}

WindowOpener& WindowOpener::shared()
{
    static WindowOpener* instance = new WindowOpener(nullptr); // lives until the process ends
    return *instance;
}

WindowOpener* WindowOpener::create(QQmlEngine*, QJSEngine*)
{
    WindowOpener* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void WindowOpener::setHandler(Handler handler) { g_handler = std::move(handler); }

bool WindowOpener::hasHandler() { return bool(g_handler); }

void WindowOpener::open(const QString& id)
{
    if (g_handler)
        g_handler(id);
}
