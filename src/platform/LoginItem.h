#pragma once
#include <QString>

// Opening the application at login, as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/morvane.desktop, ~/.config when unset).
namespace LoginItem {

// True when the entry exists and is not hidden or disabled.
bool isEnabled();
// True when an entry can be made: the autostart folder is a writable folder,
// or the nearest existing folder above it is (it will be created). False when
// something else stands in its place or it cannot be written.
bool isAvailable();
// Writes or removes the entry; true when the state now matches `on`. The
// entry starts the running program (the installed one when the menu entry
// started it), with the menu entry's name and icon.
bool setEnabled(bool on);
// The entry's path.
QString entryPath();

} // namespace LoginItem
