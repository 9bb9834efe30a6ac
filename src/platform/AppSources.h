#pragma once

#include "platform/DesktopEntryReader.h"
#include "platform/FileFacts.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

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
    QString installation; // a Flatpak app: the installation it is deployed in
    friend bool operator==(const Source&, const Source&) = default;
};

// Bundles: direct entries named "*.app" (extension compared with case) that
// are real folders (not links) and whose information list has an identifier.
// Name: CFBundleDisplayName, else CFBundleName, else the file name less ".app".
QList<Source> bundles();
// Flatpak apps: folders (not links) in the Flatpak app folder whose name is a
// valid id and which hold "current". Name and icon: the Name and Icon of the
// app's desktop entry as the installation exports it (links followed only
// inside the installation, LinksWithin), else of its deployed entry; the id
// when neither has a Name.
QList<Source> flatpakApps();
// AppImages: regular files (not links) directly in the AppImage folders that
// carry the AppImage magic; never run. Id and name: the entry name and Name
// of the user's desktop entry whose Exec program is the file (also through a
// link or PATH, leadsTo()), else appImageName() of the file name for both.
// Icon: that entry's Icon.
QList<Source> appImages();
// bundles(), flatpakApps() and appImages(), in that order; each root in table
// order, each root's entries in listing order.
QList<Source> all();

// A cheap summary of the folders the list is read from (their change times,
// identities and names): it differs once an app was added, removed or
// renamed there, or a desktop entry changed in the user's entries folder.
QByteArray stamp();

// The ids of every Flatpak app installed for the user or the computer: the
// folders of Places::Key::uninstallerFlatpakApps and uninstallerSystemFlatpakApps
// and the lines of `flatpak list --app --columns=application` (run with an
// argument list, within what is left of `deadline`; not run once it has
// passed). Each id once, valid ids only, at most `limit`. `whole` (when
// given) is cleared when the command was not run to its end in time.
QStringList installedFlatpakIds(const QDeadlineTimer& deadline, qsizetype limit, bool* whole = nullptr);

// A program installed by the system's packages or for the user alone, by
// the names it answers to.
struct Program {
    QString id;       // a desktop entry's file name less ".desktop"; a program's file name
    QString name;     // the entry's Name; empty for a program or an entry that cannot be read
    QString program;  // the file name of the entry's Exec program; empty for a program
    QString path;     // the entry or the program
    QStringList exec; // the entry's Exec, split (which app it runs); empty for a program
    QString installation; // the Flatpak installation whose exports hold it; empty elsewhere
    QString icon;     // the entry's Icon; empty for a program
    friend bool operator==(const Program&, const Program&) = default;
};
// The desktop entries in the folders of Places::Key::uninstallerSystemEntries,
// then the programs in the folders of Places::Key::uninstallerPrograms, each
// folder in listing order, hidden names left out. Only names are read:
// nothing is run, no link is followed (an entry that is a link or cannot be
// read gives its file name alone), except in a Flatpak installation's exports,
// whose links are followed while they stay inside it. Stops once `deadline`
// has passed or `limit` programs are listed, and answers what it read by
// then; `whole` (when given) is cleared when it stopped so.
QList<Program> systemPrograms(const QDeadlineTimer& deadline, qsizetype limit, bool* whole = nullptr);
// The user's own desktop entries (Places::Key::uninstallerDesktopEntries),
// read as systemPrograms() reads the system's.
QList<Program> userPrograms(const QDeadlineTimer& deadline, qsizetype limit, bool* whole = nullptr);
// appImages(), named by `userEntries` (userPrograms() read already).
QList<Source> appImages(const QList<Program>& userEntries);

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
// Whether the program of an Exec line (an absolute path, or a bare name
// looked up in the folders of Places::Key::uninstallerPrograms) is the file
// `file` once links are followed (a link in ~/.local/bin to an AppImage, a
// hard link). Reads the file system.
bool leadsTo(const QString& program, const FileFacts::FileId& file);
// Whether `entry` runs the app at `source`: its Exec program is the
// AppImage's or bundle's file (leadsTo()); for a Flatpak app, the program is
// "flatpak" and the arguments hold "run" and the id, or the program is the
// launcher Flatpak exports for the id (exports/bin/<id>, or <id> alone).
bool runs(const DesktopEntryReader::Entry& entry, const Source& source);

} // namespace AppSources
