#pragma once

#include "platform/DesktopEntryReader.h"
#include "platform/FileFacts.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where installed applications come from, read without running anything:
// application bundles in the folders of Places::Key::uninstallerAppFolders
// (the macOS table), the Flatpak apps of every installation and the AppImage
// files of the user's own folders (the Linux table). Blocking; any thread.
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
    // A Flatpak app of another installation than the user's: that
    // installation's name (installationName()); empty for the user's.
    QString installationName;
    // An AppImage: the other names of the same file in the home (hard links),
    // in listing order; the app goes with all of them.
    QStringList aliases;
    friend bool operator==(const Source&, const Source&) = default;
};

// Bundles: direct entries named "*.app" (extension compared with case) that
// are real folders (not links) and whose information list has an identifier.
// Name: CFBundleDisplayName, else CFBundleName, else the file name less ".app".
QList<Source> bundles();
// Flatpak apps: folders (not links) in the app folder of each installation
// (flatpakInstallations(), in their order) whose name is a valid id and which
// hold "current". Name and icon: the Name and Icon of the app's desktop entry
// as its installation exports it (links followed only inside the
// installation, LinksWithin), else of its deployed entry; the id when neither
// has a Name.
QList<Source> flatpakApps();
// AppImages: regular files (not links) directly in the AppImage folders that
// carry the AppImage magic, then those the user's desktop entries run from
// anywhere else in the home folder (their Exec program, through links or
// PATH); never run. One per file (device, inode): a hard link of a file
// listed already is one of its aliases. Id and name: the entry name and Name of the
// user's desktop entry whose Exec program is the file (also through a link
// or PATH, leadsTo()), else appImageName() of the file name for both.
// Icon: that entry's Icon.
QList<Source> appImages();
// bundles(), flatpakApps() and appImages(), in that order; each root in table
// order, each root's entries in listing order.
QList<Source> all();

// A cheap summary of the folders the list is read from (their change times,
// identities and names): it differs once an app was added, removed or
// renamed there, or a desktop entry changed in the user's entries folder.
QByteArray stamp();

// --- Flatpak ---

// One Flatpak installation.
struct Installation {
    QString path; // its folder
    QString id;   // "user", "default" (the computer's) or its .conf file's id
    QString displayName; // its .conf file's DisplayName; empty without one
    friend bool operator==(const Installation&, const Installation&) = default;
};
// Every installation Flatpak itself knows, in the order it looks in them:
// the user's (Places::Key::uninstallerFlatpakInstallations, first), the
// computer's, then those the *.conf files of
// Places::Key::uninstallerFlatpakConfigs name (`[Installation "id"]` groups
// with an absolute Path=, files in name order). A folder once.
QList<Installation> flatpakInstallations();
// How a row names the installation: empty for the user's, "system" for the
// computer's, else its DisplayName, or "system (<id>)" without one.
QString installationName(const Installation& installation);
// The option of a flatpak command that picks the installation: "--user",
// "--system" or "--installation=<id>".
QString installationOption(const Installation& installation);
// The installation whose folder is `path`; nullopt when none is.
std::optional<Installation> installationAt(const QString& path);

// One app installed in one installation.
struct InstalledFlatpak {
    QString id;
    QString installation; // its folder; empty: one `flatpak list` names that is not known here
    friend bool operator==(const InstalledFlatpak&, const InstalledFlatpak&) = default;
};
// Every Flatpak app of every installation: the app folders of
// flatpakInstallations() (valid ids, deployed: isDeployed()) and the lines of `flatpak list
// --app --columns=application,installation` with the option of each
// installation that holds a repository (installationOption(); run with an
// argument list, within what is left of `deadline`; not run once it has
// passed, nor when no installation holds one: flatpak would make the
// repository of one it is asked to list). Each pair once, at most `limit`.
// `whole` (when given) is cleared when the command was not run to its end in
// time.
QList<InstalledFlatpak> installedFlatpaks(const QDeadlineTimer& deadline, qsizetype limit, bool* whole = nullptr);
// One line of that list ("org.x.App\tsystem (extra)") read against the
// known installations; nullopt when it is no such line.
std::optional<InstalledFlatpak> parseListedFlatpak(const QByteArray& line, const QList<Installation>& installations);

// A host place a Flatpak app's metadata lets it write, named by one entry
// directly in a base folder: xdg-config/X, xdg-data/X, xdg-cache/X (also
// written ~/.config/X, ~/.local/share/X, ~/.cache/X) or a hidden ~/.X
// (also home/.X).
struct Grant {
    enum class Base { config, data, cache, home };
    Base base = Base::config;
    QString name;
    friend bool operator==(const Grant&, const Grant&) = default;
};
// The grants of a metadata file's bytes ([Context] filesystems=), in their
// order: entries read in turn, a later one of the same place replacing an
// earlier one and "!place" taking it back; read-only ones (":ro") are no
// grant to write. Whole folders (home, host, xdg-config alone) and places
// deeper than one entry are none either. "." pieces are dropped, as Flatpak
// writes some places (xdg-config/X/., ~/.config/./X); an entry with ".." is
// none. applyGrants() reads one more file (an override) over `grants`.
QList<Grant> parseGrants(const QByteArray& metadata);
void applyGrants(QList<Grant>& grants, const QByteArray& keyFile);
// The grants of the Flatpak app `app`: those of each deployed branch
// (<arch>/<branch>/active/metadata, else current/active/metadata, read with
// links followed only inside its installation), each once, then what
// `flatpak override` made of them, as Flatpak applies it: the computer's
// overrides (global, then the app's own) and the user's, each read over the
// last; none when nothing can be read.
QList<Grant> flatpakGrants(const Source& app);
// The folders of the home a grant's base names: ~/.config, ~/.local/share,
// ~/.cache (Places' leftover places), or the home folder itself.
QStringList grantFolders(Grant::Base base);
// Every host place the app's metadata and overrides name below the home, of
// any depth, read-only ones too (another app that reads a place uses it), as
// absolute paths; no whole base folder (xdg-config, home) and nothing that
// holds one (~/.local).
QStringList grantedPlaces(const Source& app);
// The user's override file of the app (<user installation>/overrides/<id>),
// which `flatpak override --user` writes; whether anything lies there or not.
QString userOverrideFile(const Source& app);
// The full refs ("app/<id>/<arch>/<branch>") of the app's deployed branches
// (each <arch>/<branch> folder holding "active"), sorted.
QStringList flatpakRefs(const Source& app);
// Whether anything of the app is still deployed: its "current" or a ref.
bool isDeployed(const Source& app);

// What an Exec runs when it is `flatpak run`: flatpak's own options, "run",
// run's options (those taking a value with it or after it), then the app
// ("<id>", "<id>//<branch>" or "<id>/<arch>/<branch>"); what follows is the
// app's. `installation`: the id of the installation --user ("user"),
// --system ("default") or --installation=<id> names; nullopt when none is.
struct FlatpakRun {
    QString id;
    std::optional<QString> installation;
    friend bool operator==(const FlatpakRun&, const FlatpakRun&) = default;
};
std::optional<FlatpakRun> flatpakRun(const QStringList& exec);
// Whether the Exec `exec` starts the Flatpak app `app` (see runs()).
bool runsFlatpak(const QStringList& exec, const Source& app);
// The file the Exec program `program` runs (an absolute path, or a bare name
// found in the folders of Places::Key::uninstallerPrograms), links followed;
// nullopt when nothing lies there.
std::optional<FileFacts::FileId> programFile(const QString& program);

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
// folder in listing order, hidden names left out. Only names are read and
// nothing is run: an entry that is a link is read through it as the desktop
// reads it (readThrough), except in a Flatpak installation's exports, whose
// links are followed only while they stay inside it; one that cannot be
// read gives its file name alone. Stops once `deadline`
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
// AppImage's or bundle's file (its path, or leadsTo()), or one of its
// aliases; for a Flatpak app, it is `flatpak run` of the app's id
// (flatpakRun()) in the app's installation (the one named; none named: no
// other installation has the id deployed, since the entry would start that
// copy once this one went), or the launcher the app's installation exports
// for it (exports/bin/<id>, also reached on PATH).
bool runs(const DesktopEntryReader::Entry& entry, const Source& source);
// The links directly in the folders of PATH that lie in the home folder
// which lead to the file `file` (links followed), in PATH order.
QStringList homeLinksTo(const FileFacts::FileId& file);

} // namespace AppSources
