#pragma once

#include <QString>

#include <functional>

class QWindow;

// Bringing a window of the application forward by its id ("main",
// "settings"), and the process-wide hook that opens one when none exists.
//
// A window's id is its "windowId" property when that is a non-empty text,
// else its objectName. A window matches an id when its id contains the given
// one ("main" matches "main" and "main-1").
//
// Main thread only.
namespace WindowOpener {

// Opens the window of an id (creates it, loads its QML...). Set once by the
// start-up code before the menu bar is attached; empty until then.
using Opener = std::function<void(const QString& id)>;

// Replaces the hook; an empty function removes it.
void set(Opener opener);
bool isSet();
// Calls the hook with `id`; false (doing nothing) when no hook is set.
bool open(const QString& id);

// The id a window is known by (see above).
QString idOf(const QWindow* window);
// The first top-level window, in the application's window order, whose id
// contains `id`; nullptr when none does or `id` is empty.
QWindow* find(const QString& id);

} // namespace WindowOpener

// Brings the window of `id` forward: the first matching window is shown (when
// hidden or minimised), raised and asked for the keyboard focus. Without a
// matching window the hook opens one; without the hook nothing happens. An
// empty id does nothing.
void showWindow(const QString& id);
