/*
 * Finds a top-level window by an id and brings it forward, or falls back to a process-wide opener
 * hook. showWindow first calls find, which checks idOf for each top-level window. Only when no
 * window matches does it call open, which runs the hook if one has been set.
 */
#include "ui/shell/WindowOpener.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

namespace WindowOpener {
namespace {

Opener& hook()
{
    // Function-local static, so the hook exists on first use whatever the start-up order; it stays
    // empty until set() is called.
    static Opener opener;
    return opener;
}

} // namespace

void set(Opener opener) { hook() = std::move(opener); }

bool isSet() { return bool(hook()); }

bool open(const QString& id)
{
    // A copy: the hook may replace itself while it runs.
    const Opener opener = hook();
    if (!opener)
        return false;
    opener(id);
    return true;
}

QString idOf(const QWindow* window)
{
    const QVariant property = window->property("windowId");
    if (property.typeId() == QMetaType::QString && !property.toString().isEmpty())
        return property.toString();
    return window->objectName();
}

QWindow* find(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        // Substring match, so the first window in list order wins. For example, "main" matches a
        // window with id "main" and one with id "main-1".
        if (idOf(window).contains(id))
            return window;
    }
    return nullptr;
}

} // namespace WindowOpener

void showWindow(const QString& id)
{
    if (id.isEmpty())
        return;
    // The window is shown only when it is minimised or hidden; raise and activate run in every
    // case.
    if (QWindow* window = WindowOpener::find(id)) {
        // A closed QML window is only hidden: show it again where it was.
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        else if (!window->isVisible())
            window->show();
        window->raise();
        window->requestActivate();
        return;
    }
    WindowOpener::open(id);
}
