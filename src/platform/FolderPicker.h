#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

// The folder chooser of the tools that search folders the user names. Where
// the desktop runs the XDG desktop portal, its own chooser, asked over D-Bus
// (org.freedesktop.portal.FileChooser, OpenFile for folders, several at once);
// otherwise a file dialog of our own in the application's dark look. Either
// is titled title(), starts at the home folder and accepts with
// acceptLabel(); our dialog also says message(). Main thread only.
namespace FolderPicker {

// The chosen folders as absolute paths, in the chooser's order; empty when it
// was cancelled.
using Answer = std::function<void(const QStringList& folders)>;

// Shows the chooser without blocking and calls `answer` once it closes,
// unless `context` is gone by then. `look` colours our own dialog. The
// chooser belongs to the window the user asked from (the focus window): our
// dialog stays above it and blocks it while open, and the portal is told
// that window where the desktop takes it (X11). One chooser at a time: while
// one is open, choose() brings our dialog forward (or leaves the desktop's
// chooser be) and asks nothing more; only the open chooser answers.
void choose(QObject* context, Answer answer, const QPalette& look = {});

// Our dialog while choose() shows it; nullptr otherwise.
QFileDialog* openDialog();

// Asks the portal on `bus` for folders. False when no portal is there (nothing
// was asked). Once asked, `answer` gets the choice, or `unavailable` is called
// when the portal turns the request down (no chooser behind it, an error).
bool askPortal(const QDBusConnection& bus, const Answer& answer, const std::function<void()>& unavailable);

// The dialog choose() shows without a portal, configured and not yet shown;
// the caller owns it. Accepted before the user selected, typed or went into
// a folder (a Return at once), it takes nothing and stays open.
QFileDialog* makeDialog(const QPalette& look = {});

QString title();       // "Choose a Folder"
QString acceptLabel(); // "Scan This Folder"
QString message();     // "Morvane reads only the folders listed here."

// Tests answer in place of the chooser: `chooser` gets each request's answer
// function. Empty restores the chooser.
using Chooser = std::function<void(const Answer& answer)>;
void setChooser(Chooser chooser);

} // namespace FolderPicker
