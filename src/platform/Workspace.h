#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening addresses and folders, and revealing items in the file manager.
// Main thread only.
namespace Workspace {

enum class Action { OpenUrl, OpenFolder, Reveal };

// Opens an address (a web page, a settings page) in its handler; true when a
// handler took it.
bool openUrl(const QUrl& url);
// Opens a folder in the file manager.
bool openFolder(const QString& path);
// Shows the item selected in the file manager (freedesktop FileManager1 over
// D-Bus); without one, opens the item's parent folder.
bool reveal(const QString& path);

// Replaces what the three calls do (tests record the calls instead of starting
// programs); the handler's result is the call's result. Empty restores them.
void setHandler(std::function<bool(Action, const QString&)> handler);

} // namespace Workspace
