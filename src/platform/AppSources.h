#pragma once

#include "platform/DesktopEntryReader.h"
#include "platform/FileFacts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

// Where installed applications come from, read without running anything:
// application bundles in the folders of Places::Key::uninstallerAppFolders
// (the macOS table), the user's Flatpak apps and the AppImage files of the
// user's own folders (the Linux table). Blocking; any thread.
namespace AppSources {

enum class Kind { bundle, flatpak, appImage };

struct Source {
    Kind kind = Kind::bundle;
    QString path;      // the bundle, the Flatpak app's folder or the AppImage file
    QString id;        // bundle identifier, Flatpak id, or the AppImage's entry name
    QString name;      // display name
    FileFacts::FileId entry; // the listed entry's (device, inode)
    QString icon;      // the Icon of the app's desktop entry; empty without one
    friend bool operator==(const Source&, const Source&) = default;
};

// Bundles: direct entries named "*.app" (extension compared with case) that
// are real folders (not links) and whose information list has an identifier.
// Name: CFBundleDisplayName, else CFBundleName, else the file name less ".app".
QList<Source> bundles();
// Flatpak apps: folders (not links) in the Flatpak app folder whose name is a
// valid id and which hold "current". Name: the Name of the app's exported
// desktop entry, else the id; icon: that entry's Icon.
QList<Source> flatpakApps();
// AppImages: regular files (not links) directly in the AppImage folders that
// carry the AppImage magic; never run. Id and name: the entry name and Name
// of the user's desktop entry whose Exec program is the file, else
// appImageName() of the file name for both. Icon: that entry's Icon.
QList<Source> appImages();
// bundles(), flatpakApps() and appImages(), in that order; each root in table
// order, each root's entries in listing order.
QList<Source> all();

// The ids of every Flatpak app installed for the user or the computer: the
// folders of Places::Key::uninstallerFlatpakApps and uninstallerSystemFlatpakApps
// and the lines of `flatpak list --app --columns=application` (run with an
// argument list, bounded by `bound`; nothing when it cannot run). Each id
// once, valid ids only, at most `limit`.
QStringList installedFlatpakIds(std::chrono::milliseconds bound, qsizetype limit);

// A program the system's packages installed, by the names it answers to.
struct Program {
    QString id;       // a desktop entry's file name less ".desktop"; a program's file name
    QString name;     // the entry's Name; empty for a program or an entry that cannot be read
    QString program;  // the file name of the entry's Exec program; empty for a program
    QString path;     // the entry or the program
    QStringList exec; // the entry's Exec, split (which app it runs); empty for a program
    friend bool operator==(const Program&, const Program&) = default;
};
// The desktop entries in the folders of Places::Key::uninstallerSystemEntries,
// then the entries of the folders of Places::Key::uninstallerPrograms, each
// folder in listing order, hidden names left out. Only names are read:
// nothing is run, no link is followed (an entry that is a link or cannot be
// read gives its file name alone). Stops once `bound` has passed or `limit`
// programs are listed, and answers what it read by then.
QList<Program> systemPrograms(std::chrono::milliseconds bound, qsizetype limit);

// Letters, digits, ".", "_" and "-", not beginning with "-"; not empty.
bool isFlatpakId(const QString& id);
// An ELF header with "AI" and type 1 or 2 at byte 8.
bool hasAppImageMagic(const QByteArray& head);
// The regular file at `path` (lstat) begins with the AppImage magic.
bool isAppImage(const QString& path);
// "Notes-1.5.3-x86_64.AppImage" -> "Notes": the name less ".AppImage" (any
// case), cut before the first "-" or "_" followed by a digit; the uncut name
// when the cut would leave nothing.
QString appImageName(const QString& fileName);
// Whether `entry` runs the app at `source`: its Exec program is the
// AppImage's path; for a Flatpak app, the program is "flatpak" and the
// arguments hold "run" and the id.
bool runs(const DesktopEntryReader::Entry& entry, const Source& source);

} // namespace AppSources
