#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

// The folder chooser of the tools that search folders the user names: a file
// dialog that chooses folders only (several at once where the dialog allows),
// starting at the home folder, titled with message() and accepting with
// acceptLabel(). Main thread only.
namespace FolderPicker {

// The chosen folders as absolute paths, in the dialog's order; empty when the
// dialog was cancelled.
using Answer = std::function<void(const QStringList& folders)>;

// Shows the dialog without blocking and calls `answer` once it closes, unless
// `context` is gone by then.
void choose(QObject* context, Answer answer);

// The dialog choose() shows, configured and not yet shown; the caller owns it.
QFileDialog* makeDialog();

QString acceptLabel(); // "Scan This Folder"
QString message();     // "Morvane reads only the folders listed here."

// Tests answer in place of the dialog: `chooser` gets each request's answer
// function. Empty restores the dialog.
using Chooser = std::function<void(const Answer& answer)>;
void setChooser(Chooser chooser);

} // namespace FolderPicker
