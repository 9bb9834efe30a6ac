#pragma once

#include <QByteArray>
#include <QString>

// The application as the desktop knows it: its id (the menu entry's file
// name, the icon's name and the session-bus name), its window class, and the
// two freedesktop desktop entries that start it: the menu entry that the
// install puts in share/applications and the login item's autostart entry.
// Both entries name the same program, icon and texts.
namespace DesktopEntry {

// "app.morvane.Morvane": reverse DNS of the homepage's domain.
QString applicationId();
// "Morvane": the application name, which the X11 window class takes.
QString windowClass();
// The icon sizes installed under share/icons/hicolor/<n>x<n>/apps.
QList<int> iconSizes();

// `program` as one argument of an Exec key: always double-quoted, with ", `,
// $ and \ escaped for the quoting and every \ doubled again for the string
// escapes; % doubled; tab, newline and return as \t, \n, \r.
QByteArray quoteExec(const QString& program);

// The entry of the applications menu for the program at `program`.
QByteArray menuEntry(const QString& program);
// The autostart entry that opens `program` at login.
QByteArray autostartEntry(const QString& program);

} // namespace DesktopEntry
