/*
 * Exercises the uninstaller engine from end to end against throwaway fixture homes. Each test lays
 * out files, desktop entries, Flatpak installations and AppImages with FixtureHome, and puts
 * scripts named flatpak or pkexec on PATH through FakeTools. It then lists apps with
 * installedApps, asks findResiduals what would go with one of them, and often passes exactly that
 * list to uninstall to see what moved, what stayed and why. Other tests call the pieces the engine
 * relies on directly: term building and name matching, DeletionGuard's refusals, grant parsing,
 * desktop entry and bundle parsing, link resolution inside a folder, and the lists of what else is
 * installed. The Table given to FixtureHome decides which platform's rules apply. The engine's
 * Flatpak timeout and installed-list bound are class-wide settings that some tests shorten, and
 * cleanup sets them back after every test function.
 */
#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"
#include "MountNamespace.h"
#include "UninstallerFixtures.h"

#include "core/DeletionGuard.h"
#include "platform/AppSources.h"
#include "platform/BundleInfo.h"
#include "platform/DesktopEntryReader.h"
#include "platform/LinksWithin.h"
#include "tools/uninstaller/InstalledElsewhere.h"
#include "tools/uninstaller/UninstallerListModels.h"
#include "tools/uninstaller/UninstallerEngine.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UninstallerFixtures;
using Engine = UninstallerEngine;
using LeftoverKind = Engine::ResidualCategory;
using Places::Table;

// Registers the two types with Qt's meta-type system so they can serve as QTest data columns and
// be read back with QFETCH. The Offer enum below gets no such registration, which is why
// grantsAsPublishedAppsWriteThem stores it in an int column.
Q_DECLARE_METATYPE(Places::Table)
Q_DECLARE_METATYPE(QList<AppSources::Grant>)

namespace {

// What becomes of a granted place (grantsAsPublishedAppsWriteThem).
enum Offer { Offered, Held, Never };

// Builds an app record by hand, without listing anything, for the tests of term building and name
// matching that need no files on disk. Each call draws a fresh random id, so two records made from
// the same arguments never share an id. The URL defaults to empty and the kind to a macOS bundle.
Engine::AppInfo appOf(const QString& id, const QString& name, const QString& url = {},
                      AppSources::Kind kind = AppSources::Kind::bundle)
{
    Engine::AppInfo app;
    app.id = QUuid::createUuid();
    app.bundleID = id;
    app.name = name;
    app.appURL = url;
    app.kind = kind;
    return app;
}

// "path size category" per leftover, home-relative, for readable failures.
QStringList describe(const QList<Engine::ResidualFile>& found, const FixtureHome& fx)
{
    // Each line is the leftover's path with the home and the slash after it cut off, then its byte
    // size and the category's display text from categoryText. For example, with the home at
    // /tmp/h, a 10-byte leftover at /tmp/h/.config/notes starts with ".config/notes 10". The order
    // of the found list is kept, so comparing these lines also checks the order the engine
    // returns.
    QStringList out;
    for (const auto& r : found)
        out << QStringLiteral("%1 %2 %3").arg(r.url.mid(fx.home().size() + 1)).arg(r.size).arg(Engine::categoryText(r.category));
    return out;
}

// One line per app as name, bundle id and size, separated by bars. The lines come in the engine's
// own order, so one QCOMPARE checks which apps were listed, their names, their ids, their sizes
// and their order together.
QStringList describe(const QList<Engine::AppInfo>& apps)
{
    QStringList out;
    for (const auto& a : apps)
        out << QStringLiteral("%1|%2|%3").arg(a.name, a.bundleID).arg(a.appSize);
    return out;
}

// An engine that knows its own list of installed Flatpak apps, all of them
// the user's.
class KnownFlatpaks final : public Engine {
public:
    // Takes the ids of the Flatpak apps this engine reports as installed. An empty list means it
    // reports none.
    explicit KnownFlatpaks(QStringList ids) : m_ids(std::move(ids)) {}

protected:
    // Answers from the given ids alone and ignores both the deadline and the second parameter. The
    // ownLeftoversOnly rows can therefore name other installed Flatpak apps without running any
    // program.
    QList<AppSources::InstalledFlatpak> installedFlatpaks(const QDeadlineTimer&, bool*) override
    {
        QList<AppSources::InstalledFlatpak> out;
        for (const QString& id : m_ids)
            out << AppSources::InstalledFlatpak{id, Places::xdgHome(Places::XdgBase::data) + "/flatpak"};
        return out;
    }

private:
    // The ids given to the constructor, reported in this order on every call.
    QStringList m_ids;
};

// An engine run by root, or by an ordinary user whom the system asks for
// authorization to change its installations.
class RunBy final : public Engine {
public:
    // The flag decides only what runsAsRoot reports. This lets the authorization rows take root's
    // path or an ordinary user's path without changing who actually runs the tests.
    explicit RunBy(bool root) : m_root(root) {}

protected:
    bool runsAsRoot() const override { return m_root; }

private:
    bool m_root;
};

// The installation a .conf file of the fixture's system names ("extra").
const QString kExtraInstallation = QStringLiteral("/opt/flatpak-extra");

// Names the third installation ("extra", shown as `name`) in the fixture's
// installations.d.
void addExtraInstallation(const FixtureHome& fx, const QByteArray& name = {})
{
    // Writes extra.conf under the fixture's /etc/flatpak/installations.d, with Path set to the
    // fixture's location for kExtraInstallation and encoded as file-system bytes. A DisplayName
    // line is added only for a non-empty name. Without one, the authorization rows expect the
    // installation to be listed as "system (extra)". With "Extra Apps", sameAppInEveryInstallation
    // expects that name in the row text.
    fx.writeText("/etc/flatpak/installations.d/extra.conf",
                 "[Installation \"extra\"]\nPath=" + FileFacts::encode(fx.path(kExtraInstallation)) + "\n"
                     + (name.isEmpty() ? QByteArray() : "DisplayName=" + name + "\n"));
}

// A stand-in `flatpak` over the user's, the computer's and the third
// installation, as the real one answers: `list` prints the deployed apps of
// the installations its options name ("user", "system", "system (extra)"),
// `uninstall` undeploys the refs in the one its option names. Every command
// line goes to the file `log`, one a line.
void addFlatpakOfThreeInstallations(const FixtureHome& fx, FakeTools& tools, const QString& log)
{
    // The script logs its whole argument line first. Then where() maps one option to a folder and
    // a listed name, and fails for anything else. That is how list skips --app and --columns=...,
    // and how uninstall rejects a command whose second word names no known installation. A list
    // prints, for each app folder holding current, the id, a tab and the installation's name. For
    // uninstall, the ref app/org.example.Atlas/x86_64/stable first gives id
    // org.example.Atlas/x86_64/stable, then branch x86_64/stable, then id org.example.Atlas. The
    // script then removes that branch's active and the app's current.
    tools.add("flatpak", "LOG='" + FileFacts::encode(log) + "'\n"
                         "USERDIR='" + FileFacts::encode(fx.path(".local/share/flatpak")) + "'\n"
                         "SYSTEMDIR='" + FileFacts::encode(fx.path("/var/lib/flatpak")) + "'\n"
                         "EXTRADIR='" + FileFacts::encode(fx.path(kExtraInstallation)) + "'\n"
                         "echo \"$*\" >> \"$LOG\"\n"
                         "where() { case \"$1\" in --user) dir=$USERDIR; name=user ;; --system) dir=$SYSTEMDIR; name=system ;;\n"
                         "  --installation=extra) dir=$EXTRADIR; name='system (extra)' ;; *) return 1 ;; esac; }\n"
                         "case \"$1\" in\n"
                         "list) for o; do where \"$o\" || continue\n"
                         "    for d in \"$dir\"/app/*; do [ -e \"$d/current\" ] && printf '%s\\t%s\\n' \"${d##*/}\" \"$name\"; done\n"
                         "  done ;;\n"
                         "uninstall) where \"$2\" || exit 1\n"
                         "  for ref; do case \"$ref\" in app/*) id=${ref#app/}; branch=${id#*/}; id=${id%%/*}\n"
                         "    rm -f \"$dir/app/$id/$branch/active\" \"$dir/app/$id/current\" ;; esac; done ;;\n"
                         "esac\n");
}

// The apps of the own-leftovers table: a Flatpak app (its id, its exported
// name) or an AppImage (its file name's app name; with a desktop entry named
// by the id when the id differs).
Engine::AppInfo makeApp(const FixtureHome& fx, const QString& id, const QString& name, bool flatpak)
{
    // A Flatpak row deploys the app with size 100 under its display name. An AppImage row instead
    // writes a 100-byte ELF named <name>-1.0.AppImage under ~/Applications.
    if (flatpak) {
        makeFlatpak(fx, id, 100, true, name);
    } else {
        const QString file = makeElf(fx, "Applications/" + name + "-1.0.AppImage", 100);
        // A menu entry is written only when the id differs from the name. It is saved under the
        // id's file name and runs the AppImage, so the listing names the app by that id. With
        // equal id and name, the AppImage's file name alone names it.
        if (id != name)
            fx.writeText(".local/share/applications/" + id + ".desktop",
                         "[Desktop Entry]\nName=" + name.toUtf8() + "\nExec=" + FileFacts::encode(file) + "\n");
    }
    // Returns the app as the engine lists it under the id, so every row is checked against what
    // the engine itself reads, not against a record built by hand.
    return listedApp(id);
}

// AppImages named as the desktop keeps its own data, and that data.
constexpr const char* kComponentApps[] = {"kwalletd", "evolution", "akonadi", "containers", "enchant",
                                          "gnome-shell", "baloo", "kwin", "monitors", "QtProject"};

// A stand-in `flatpak` that lists the apps of the user's and the computer's
// installations that have a deployment, as the real one does, and
// uninstalls refs of the user's by removing their deployment.
void addFakeFlatpak(const FixtureHome& fx, FakeTools& tools, const QString& user = ".local/share/flatpak")
{
    // Unlike the three-installation script, list must be called with exactly `list --app
    // --columns=application,installation`; any other list line exits 1. It prints the user's apps
    // that have current first, tagged user, then the computer's, tagged system. uninstall takes
    // every app/ ref and removes that branch's active and the app's current in the user's folder
    // only, whatever installation option it is given. `user` lets a test move the user's
    // installation, as the XDG_DATA_HOME rows do.
    tools.add("flatpak", "APPS='" + FileFacts::encode(fx.path(user + "/app")) + "'\n"
                         "SYSTEM='" + FileFacts::encode(fx.path("/var/lib/flatpak/app")) + "'\n"
                         "case \"$1\" in\n"
                         "list) [ \"$*\" = 'list --app --columns=application,installation' ] || exit 1\n"
                         "  for d in \"$APPS\"/*; do [ -e \"$d/current\" ] && printf '%s\\tuser\\n' \"${d##*/}\"; done\n"
                         "  for d in \"$SYSTEM\"/*; do [ -e \"$d/current\" ] && printf '%s\\tsystem\\n' \"${d##*/}\"; done\n"
                         "  exit 0 ;;\n"
                         "uninstall) for ref; do case \"$ref\" in app/*)\n"
                         "    id=${ref#app/}; branch=${id#*/}; id=${id%%/*}\n"
                         "    rm -f \"$APPS/$id/$branch/active\" \"$APPS/$id/current\" ;; esac; done ;;\n"
                         "esac\n");
}

// A home of Flatpak apps (the user's; two more and one of them again for the
// computer), AppImages (two versions of Obsidian), the system's desktop
// entries (XDG_DATA_DIRS: usr/local/share, relative, then /usr/share and
// Flatpak's exports) and programs (PATH: usr/local/bin, relative, then
// /usr/bin), the data of each and folders that look like theirs, with the
// stand-in `flatpak`.
void makeMixedHome(const FixtureHome& fx, FakeTools& tools)
{
    // The flatpak script goes in before any app, so every listing the rows make can run it.
    addFakeFlatpak(fx, tools);
    // Each with the host places its metadata grants: Krita's settings, data
    // and cache, GitHub Desktop's settings, Obsidian's settings (which the
    // AppImages of its name use too), Calculator's state (no such grant).
    const QString user = ".local/share/flatpak";
    makeFlatpak(fx, "org.kde.krita", 100, true, "Krita", user,
                {"xdg-config/kritarc", "xdg-data/krita:create", "xdg-cache/krita", "xdg-pictures"});
    // Of these grants, the row for this id expects only the settings folder and the sandbox to go.
    // home:ro and xdg-config/git:ro only read, ~/.gitconfig is a plain file of the home, and
    // ~/.ghdesktop is a hidden folder named unlike the app. The row also expects the note that
    // shared data stays.
    makeFlatpak(fx, "io.github.shiftey.Desktop", 100, true, "GitHub Desktop", user,
                {"home:ro", "xdg-config/GitHub Desktop", "xdg-config/git:ro", "~/.gitconfig", "~/.ghdesktop:create"});
    // This app's only grant is a settings folder whose name the AppImages below also answer to, so
    // the Flatpak's row keeps the folder and notes that shared data stays.
    makeFlatpak(fx, "md.obsidian.Obsidian", 100, true, "Obsidian", user, {"xdg-config/obsidian"});
    // The state folder grant yields no offer: the row for this id expects
    // ~/.local/state/calculator to stay and only the sandbox to go.
    makeFlatpak(fx, "org.gnome.Calculator", 100, true, "Calculator", user, {"xdg-state/calculator"});
    // Two of these apps share the display name Reader under different vendors, and one id is also
    // deployed on the computer below. The rest are deployed with size 100 and no grants at all.
    for (const auto& [id, name] : {std::pair{"com.other.Notes", "Other Notes"}, std::pair{"org.a.Reader", "Reader"},
                                   std::pair{"org.b.Reader", "Reader"}, std::pair{"org.gnome.Evolution", "Evolution"},
                                   std::pair{"org.example.Twice", "Twice"}})
        makeFlatpak(fx, id, 100, true, name);
    // The computer's Flatpak apps: another app whose id differs in case
    // alone, and one the user has too.
    fx.makeDir("/var/lib/flatpak/app/com.other.notes/current");
    // A bare current folder is all the script's list checks for, so this alone makes the computer
    // report the id as well.
    fx.makeDir("/var/lib/flatpak/app/org.example.Twice/current");
    // From exports/share/applications the link climbs three levels to the installation's folder
    // and then enters app/com.other.notes. It therefore leads to a folder rather than to an entry
    // file.
    fx.makeLink("/var/lib/flatpak/exports/share/applications/com.other.notes.desktop", "../../../app/com.other.notes");

    // This AppImage has no entry, so only its file name names it; its row expects nothing offered
    // because the word notes answers to other apps here.
    makeElf(fx, "Applications/Notes-1.2.AppImage", 100);
    const QString obsidian = makeElf(fx, "Applications/Obsidian-1.5.3.AppImage", 100);
    // The user's entry runs this version with a %u field code after the path, so the entry reader
    // must drop the code to find the file.
    fx.writeText(".local/share/applications/obsidian.desktop",
                 "[Desktop Entry]\nName=Obsidian\nExec=" + FileFacts::encode(obsidian) + " %u\n");
    // A second version in ~/.local/bin answers to the same name, which keeps the shared settings
    // folder in use for both AppImage rows.
    makeElf(fx, ".local/bin/Obsidian-1.6.0.AppImage", 100);
    // Each of these file names matches data the desktop itself keeps in the home, so every such
    // row expects nothing offered and shared data noted.
    for (const char* name : kComponentApps)
        makeElf(fx, "Applications/" + QString(name) + ".AppImage", 100);
    // These three AppImages each have a system counterpart below: a system entry, a program in
    // /usr/bin, and, for the last, only copies under usr/local that the relative search folders
    // never reach.
    makeElf(fx, "Applications/GIMP-2.10.38-x86_64.AppImage", 100);
    makeElf(fx, "Applications/Inkscape-1.3.AppImage", 100);
    makeElf(fx, "Applications/Typora-1.8.AppImage", 100);

    // The system's packages: GIMP's and Evolution's entries, inkscape's
    // program; Typora's only in relative folders.
    fx.writeText("/usr/share/applications/gimp.desktop",
                 "[Desktop Entry]\nName=GNU Image Manipulation Program\nExec=gimp-2.10 %U\n");
    fx.writeText("/usr/share/applications/org.gnome.Evolution.desktop", "[Desktop Entry]\nName=Evolution\nExec=evolution %U\n");
    fx.writeText("/usr/bin/inkscape", "#!/bin/sh\n");
    // Written under the fixture's /usr/local, while the test's PATH names usr/local/bin without a
    // leading slash. The row expects this relative folder to name nothing, so the AppImage's own
    // settings are still offered.
    fx.writeText("/usr/local/bin/typora", "#!/bin/sh\n");
    fx.writeText("/usr/local/share/applications/typora.desktop", "[Desktop Entry]\nName=Typora\nExec=typora\n");

    // Every name below gets 10 bytes of data, so sizes never decide which leftover is which in the
    // comparisons.
    for (const char* entry :
         {".config/kritarc", ".local/share/krita", ".cache/krita", ".var/app/org.kde.krita", ".config/GitHub Desktop",
          ".var/app/io.github.shiftey.Desktop", ".var/app/org.gnome.Calculator", ".local/state/calculator",
          ".var/app/com.other.Notes", ".var/app/com.other.notes", ".config/notes", ".cache/notes", ".config/notes.conf",
          ".config/notesrc", ".config/NOTES.INI", ".config/obsidian", ".var/app/md.obsidian.Obsidian",
          ".config/md.obsidian.Obsidian", ".var/app/org.a.Reader", ".var/app/org.b.Reader", ".config/reader",
          ".local/share/kwalletd", ".local/share/evolution", ".config/evolution", ".cache/evolution",
          ".local/share/akonadi", ".config/akonadi", ".local/share/containers", ".config/containers", ".config/enchant",
          ".local/share/gnome-shell", ".local/share/baloo", ".config/kwinrc", ".config/monitors.xml",
          ".config/QtProject.conf", ".var/app/org.gnome.Evolution", ".config/GIMP", ".config/inkscape", ".config/Typora",
          ".var/app/org.example.Twice", ".config/twice", ".config/git", ".ghdesktop"}) {
        const QString relative = entry;
        // Names ending in rc, .conf, .xml or .INI become 10-byte files; every other name becomes a
        // folder holding a 10-byte data file. For example, .config/notesrc becomes a file, while
        // .config/notes becomes the folder .config/notes with data inside it.
        if (relative.contains(QRegularExpression("(rc|\\.conf|\\.xml|\\.INI)$")))
            fx.writeFile(relative, 10);
        else
            fx.writeFile(relative + "/data", 10);
    }
    // A file of the home GitHub Desktop is granted: the user's own, for every program.
    fx.writeText(".gitconfig", "[user]\n\tname = Someone\n");
    // Look-alikes: no app's whole name, another app's menu entry, personal files.
    for (const char* lookAlike :
         {".config/plasma-org.kde.plasma.desktop-appletsrc", ".local/share/desktop-directories/x", ".config/kritadisplayrc",
          ".config/gnome-notes-backup/x", ".config/git-config", ".local/share/user-data/x", ".cache/calculator-old/x",
          ".config/github/x", ".config/desktop/x", ".local/share/notes-app/x", "Documents/notes/x", "Documents/krita/x"})
        fx.writeFile(lookAlike, 20);
    // This entry's file name is notes, but it runs another program. The word notes therefore
    // already answers to something installed, which is why the Notes AppImage's row offers
    // nothing.
    fx.writeText(".local/share/applications/notes.desktop", "[Desktop Entry]\nName=Notes\nExec=/usr/bin/other-notes\n");
}

// A home laid out as real installs leave it (see realLayouts): Flatpak apps
// of the user and of the computer with their exported entries and icons as
// relative links and their metadata (some granting host places), one export
// leading out of its installation and one missing, an app installed for the
// user and for the computer, one with two branches, AppImages started
// through a link on PATH, named in the user's desktop entries or run by one
// from ~/Downloads, a system package bearing a Flatpak's id or a piece of an
// app's name, a per-user install in ~/opt, a mail store, and the data of
// each. The system root's /h is the home folder, so that XDG_DATA_DIRS
// names the user's Flatpak exports through a link as a session's profile
// may; PATH names ~/.local/bin.
void makeRealHome(const FixtureHome& fx, FakeTools& tools)
{
    addFakeFlatpak(fx, tools);
    // The fixture's /h is a link to the home. realLayouts sets XDG_DATA_DIRS to
    // /h/.local/share/flatpak/exports/share, which reaches the user's exports only through this
    // link.
    fx.makeLink("/h", fx.home());
    // Writes a user menu entry under the given file name. The Icon line is added only when an icon
    // is passed, so an empty icon means the entry names none.
    const auto userEntry = [&fx](const QString& id, const QString& name, const QByteArray& exec, const QByteArray& icon = {}) {
        fx.writeText(".local/share/applications/" + id + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec + "\n"
                         + (icon.isEmpty() ? QByteArray() : "Icon=" + icon + "\n"));
    };
    // Saves a 48-pixel square PNG of one colour. The folders are made first because QImage::save
    // does not create missing directories.
    const auto png = [&fx](const QString& relative, QColor colour) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        QDir().mkpath(QFileInfo(fx.path(relative)).path());
        image.save(fx.path(relative));
    };
    const QString user = ".local/share/flatpak";
    const QString computer = "/var/lib/flatpak";

    // The user's Flatpak apps, as Flatpak deploys and exports them.
    makeFlatpak(fx, "com.spotify.Client", 5000, true, "Spotify", user, {"xdg-music:ro", "xdg-pictures:ro"});
    // realLayouts compares the colour at the listed icon's centre, so each exported icon gets a
    // colour no other row uses.
    exportFlatpakIcon(fx, "com.spotify.Client", 64, Qt::red);
    makeFlatpak(fx, "org.gnome.TextEditor", 5000, true, "Text Editor");
    exportFlatpakIcon(fx, "org.gnome.TextEditor", 128, Qt::yellow);
    makeFlatpak(fx, "com.discordapp.Discord", 5000, true, "Discord", user, {"xdg-download", "xdg-videos:ro"});
    exportFlatpakIcon(fx, "com.discordapp.Discord", 64, Qt::magenta);
    // Exports that lead out of the installation: an icon, and an entry.
    makeFlatpak(fx, "org.example.Peek", 5000, true, "Peek", user, {"home:ro", "xdg-videos", "xdg-config/peek:create"});
    png("Pictures/peek.png", Qt::blue);
    // The exported icon is an absolute link to a picture in ~/Pictures, outside the installation.
    // The row expects the app to be listed with no icon, since such a link is not followed.
    fx.makeLink(".local/share/flatpak/exports/share/icons/hicolor/48x48/apps/org.example.Peek.png", fx.path("Pictures/peek.png"));
    makeFlatpak(fx, "org.example.Tally", 5000);
    // The entry lives at ~/.local/share/tally.desktop. The export link climbs four levels from
    // exports/share/applications (past share, exports and flatpak) to reach it, so it leads out of
    // the installation, and the row expects the app listed by its bare id.
    fx.writeText(".local/share/tally.desktop", flatpakEntry("org.example.Tally", "Tally"));
    fx.makeLink(".local/share/flatpak/exports/share/applications/org.example.Tally.desktop", "../../../../tally.desktop");
    // An export that is missing: named from its deployed entry.
    makeFlatpak(fx, "org.example.Ledger", 5000, true, "Ledger");
    // With the exported entry deleted, the row expects the name to come from the entry inside the
    // deployment instead.
    QVERIFY(QFile::remove(fx.path(".local/share/flatpak/exports/share/applications/org.example.Ledger.desktop")));
    // Flatpaks named as the host's own programs are (Chromium beside the
    // system's chromium-browser, Code beside a tarball of it, Music), and
    // one whose id a system package's program bears.
    makeFlatpak(fx, "org.chromium.Chromium", 5000, true, "Chromium", user, {"xdg-download", "xdg-music:ro"});
    // A whole-home grant and a read-only one. Neither makes a host folder the app's, so its row
    // expects only the sandbox.
    makeFlatpak(fx, "com.visualstudio.code", 5000, true, "Code", user, {"xdg-config/git:ro", "home"});
    makeFlatpak(fx, "org.example.Music", 5000, true, "Music", user, {"xdg-music"});
    // The only grant is a settings folder named by the app's id, and a system program below also
    // bears that id, so the row holds the folder and notes shared data.
    makeFlatpak(fx, "org.example.Viewer", 5000, true, "Viewer", user, {"xdg-config/org.example.Viewer"});
    // One app for the user and for the computer, with the user's entries
    // running each; one with two branches, run by an entry of one of them;
    // one named only as an argument of another app's entry.
    makeFlatpak(fx, "org.test.Dup", 5000, true, "Dup", user, {"xdg-config/dupsettings"});
    // The same id is also deployed on the computer, with the same dupsettings grant. Because the
    // other install can use it, the row keeps the folder, and only the entry that runs the user's
    // install goes.
    makeFlatpak(fx, "org.test.Dup", 5000, true, "Dup", computer, {"xdg-config/dupsettings"});
    userEntry("dup-user", "Dup", "flatpak run --user org.test.Dup");
    // An absolute flatpak path with --system and a branch option. This entry belongs to the
    // computer's install and must stay with the user's.
    userEntry("dup-system", "Dup (system)", "/usr/bin/flatpak run --system --branch=stable org.test.Dup %U");
    makeFlatpak(fx, "org.example.App", 5000, true, "App");
    // A second branch, beta, of 500 bytes with its flag false and no name, unlike the stable
    // branch above. The realLayouts row for this id expects the beta entry to go with it.
    makeFlatpak(fx, "org.example.App", 500, false, {}, user, {}, "beta");
    userEntry("app-beta", "App (beta)", "flatpak run org.example.App//beta");
    makeFlatpak(fx, "org.example.AppBeta", 5000, true, "App Beta");
    // The id org.example.App appears here only after --manage, as an argument to another app. The
    // entry therefore belongs to org.example.AppBeta, not to org.example.App.
    userEntry("app-beta-manage", "Manage App", "flatpak run org.example.AppBeta --manage org.example.App");
    // The computer's Flatpak app, named only in its exported entry.
    makeFlatpak(fx, "org.example.Lens", 5000, true, "Picture Lens", computer);

    // AppImages: one started through its link in ~/.local/bin, whose entry
    // names the link's name alone, and an entry named unlike it; one beside
    // the computer's Flatpak of its name; one named as a mail store; one of
    // three letters; one without an entry, whose name a system program
    // answers to in one form only; one whose name a system package's name
    // holds a piece of; one run from ~/Downloads through env; one reached at
    // a second path (a hard link its entry runs).
    makeElf(fx, "Applications/Obsidian-1.5.3.AppImage", 300);
    // A relative link in ~/.local/bin that climbs two levels to the home and goes into
    // ~/Applications. The entries below name the AppImage only by the link's name, which PATH
    // resolves.
    fx.makeLink(".local/bin/obsidian", "../../Applications/Obsidian-1.5.3.AppImage");
    userEntry("obsidian", "Obsidian", "obsidian %U", "obsidian");
    // An entry whose file name differs from the app's but which runs the same link. The row
    // expects it to go with the app as well.
    userEntry("appimagekit_5f3a9c-Obsidian", "Obsidian", "obsidian --no-sandbox %U");
    // A user-theme icon under the name the entry's Icon line gives. The row expects green at the
    // listed icon's centre.
    png(".local/share/icons/hicolor/48x48/apps/obsidian.png", Qt::green);
    const QString lens = makeElf(fx, "Applications/PictureLens-2.0-x86_64.AppImage", 300);
    // The entry runs the file by its absolute path. The computer's Flatpak of the same display
    // name makes that name held, so the row keeps shared data.
    userEntry("picturelens", "Picture Lens", FileFacts::encode(lens));
    makeElf(fx, "Applications/Mail-1.0.AppImage", 300);
    const QString foo = makeElf(fx, "Applications/Foo.AppImage", 300);
    // A quoted program path followed by a %F field code. The app's three-letter name is too short
    // to match folders by, so its row expects only its entry, not .config/foo.
    userEntry("foo", "Foo", "\"" + FileFacts::encode(foo) + "\" %F");
    // This AppImage has no entry. /usr/bin/bluenote below answers to the joined form of its name,
    // while the spaced form .config/Blue Note is still offered, and the row notes no shared data.
    makeElf(fx, "Applications/Blue Note-1.0.AppImage", 300);
    const QString proton = makeElf(fx, "Applications/ProtonMail-3.0.AppImage", 300);
    // A system entry below holds pieces of this app's two-word name, so its row keeps the folders
    // named that way and notes that shared data stays.
    userEntry("proton-mail", "Proton Mail", FileFacts::encode(proton) + " %U");
    makeElf(fx, "Downloads/Sketchbook-2.1.AppImage", 300);
    // The file lies in ~/Downloads, and the entry starts it through env with two settings first.
    // The entry reader must skip them to reach the path.
    userEntry("sketchbook", "Sketchbook",
              "env APPIMAGE_SILENT=1 DESKTOPINTEGRATION=0 " + FileFacts::encode(fx.path("Downloads/Sketchbook-2.1.AppImage"))
                  + " %U");
    const QString quill = makeElf(fx, "Applications/Quill-1.0.AppImage", 300);
    QDir().mkpath(fx.path("AppImages"));
    // A hard link, ~/AppImages/Quill.AppImage, shares the file. The entry runs this second name,
    // and the row expects the app to go under both names.
    QVERIFY(::link(FileFacts::encode(quill).constData(), FileFacts::encode(fx.path("AppImages/Quill.AppImage")).constData()) == 0);
    userEntry("quill", "Quill", FileFacts::encode(fx.path("AppImages/Quill.AppImage")));

    // The system's packages: a text editor with the Flatpak's id, a program
    // named as one form of Blue Note's name, Chromium and Proton Mail's
    // bridge, and a viewer whose program is named by a Flatpak's id.
    fx.writeText("/usr/share/applications/org.gnome.TextEditor.desktop",
                 "[Desktop Entry]\nName=Text Editor\nExec=gnome-text-editor %U\nIcon=org.gnome.TextEditor\n");
    // A system entry named by the Flatpak's own id, with its program in /usr/bin. The row for that
    // id expects only its sandbox to go.
    fx.writeText("/usr/bin/gnome-text-editor", "#!/bin/sh\n");
    fx.writeText("/usr/bin/bluenote", "#!/bin/sh\n");
    fx.writeText("/usr/share/applications/chromium-browser.desktop",
                 "[Desktop Entry]\nName=Chromium Web Browser\nExec=/usr/bin/chromium-browser %U\n");
    fx.writeText("/usr/share/applications/protonmail-bridge.desktop",
                 "[Desktop Entry]\nName=Proton Mail Bridge\nExec=protonmail-bridge\n");
    // This system program's path ends in a Flatpak's id, so that Flatpak's granted settings folder
    // of the same id is held rather than offered.
    fx.writeText("/usr/share/applications/viewer.desktop", "[Desktop Entry]\nName=Image Viewer\nExec=/usr/bin/org.example.Viewer %f\n");
    // Per-user installs: Discord unpacked in ~/opt with its menu entry, and
    // Code whose entry is a link into its folder.
    const QString discord = fx.writeFile("opt/Discord/Discord", 400);
    userEntry("discord", "Discord", FileFacts::encode(discord), FileFacts::encode(fx.path("opt/Discord/discord.png")));
    fx.writeFile("opt/VSCode/code", 400);
    fx.writeText("opt/VSCode/vscode.desktop",
                 "[Desktop Entry]\nName=Visual Studio Code\nExec=" + FileFacts::encode(fx.path("opt/VSCode/code")) + " %F\n");
    // From ~/.local/share/applications the link climbs three levels to the home and goes into the
    // ~/opt install. The menu entry is therefore read through a link leading out of the menu
    // folder.
    fx.makeLink(".local/share/applications/vscode.desktop", "../../../opt/VSCode/vscode.desktop");

    // Every place gets a 10-byte data file inside a folder. Which of them each realLayouts row
    // expects offered is stated in that row.
    for (const char* entry :
         {".config/spotify", ".cache/spotify", ".var/app/com.spotify.Client", ".var/app/org.gnome.TextEditor",
          ".local/share/org.gnome.TextEditor", ".var/app/com.discordapp.Discord", ".config/discord",
          ".var/app/org.example.Peek", ".config/peek", ".var/app/org.example.Tally", ".var/app/org.example.tally",
          ".config/tally", ".config/obsidian", ".config/Picture Lens", ".local/share/mail/cur",
          ".local/share/Maildir/new", ".config/foo", ".config/bluenote", ".config/Blue Note", ".var/app/org.example.Ledger",
          ".var/app/org.chromium.Chromium", ".config/chromium", ".cache/chromium", ".var/app/com.visualstudio.code",
          ".config/Code", ".cache/Code", ".config/git", ".var/app/org.example.Music", ".config/Music", ".local/share/Music",
          ".var/app/org.example.Viewer", ".config/org.example.Viewer", ".var/app/org.test.Dup", ".config/dupsettings", ".var/app/org.example.App",
          ".var/app/org.example.AppBeta", ".config/protonmail", ".cache/protonmail", ".local/share/protonmail",
          ".config/Proton Mail", ".config/sketchbook", ".config/quill"})
        fx.writeFile(QString(entry) + "/data", 10);
}

} // namespace

// The uninstaller's engine over real fixture homes: which apps are listed,
// which leftovers are offered, and what a removal really moved.
class UninstallerEngineTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function. It sets back the Flatpak timeout (120 s) and
    // the installed-list bound (10 s) that uninstallFlatpak and installedListsShareOneBound
    // shorten. Both are settings of the engine class, so they would otherwise carry into every
    // later test.
    void cleanup()
    {
        Engine::setFlatpakTimeout(std::chrono::seconds(120));
        Engine::setInstalledListBound(std::chrono::seconds(10));
    }

    void matchTerms_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("terms");
        // On macOS the id's term is lower-cased. The joined, spaced and dashed forms of the name
        // come from its two words, so four terms result.
        QTest::addRow("macOS: bundle id and spaced name, all lower case")
            << Table::macOS << "aa.quux.BlueNote" << "Blue Note"
            << QStringList{"bluenote", "blue note", "blue-note", "aa.quux.bluenote"};
        // On Linux the same id keeps its case, and the three name forms stay lower-case.
        QTest::addRow("Linux: the id keeps its case")
            << Table::Linux << "aa.quux.BlueNote" << "Blue Note"
            << QStringList{"bluenote", "blue note", "blue-note", "aa.quux.BlueNote"};
        // The leading vendor pieces never become terms. The last piece equals the lower-cased
        // name, so it appears once.
        QTest::addRow("vendor piece is no term") << Table::Linux << "org.gnome.Calculator" << "Calculator"
                                                 << QStringList{"calculator", "org.gnome.Calculator"};
        // Any number of vendor pieces before the last is dropped in the same way.
        QTest::addRow("vendor of many pieces") << Table::Linux << "io.github.someone.Tool" << "Tool"
                                               << QStringList{"tool", "io.github.someone.Tool"};
        // Here the last piece and the name are both three letters, and no term is made from them.
        // Only the whole id remains.
        QTest::addRow("short last piece and name") << Table::Linux << "com.vendor.App" << "App"
                                                   << QStringList{"com.vendor.App"};
        // An id without dots is treated as a name: its lower-cased form is the only term, and it
        // is not kept a second time as an id.
        QTest::addRow("identifier without dots is a name") << Table::Linux << "Notes" << "Notes" << QStringList{"notes"};
        // Even a two-letter term stays when the id is all there is.
        QTest::addRow("short identifier kept whole") << Table::Linux << "ab" << "Ab" << QStringList{"ab"};
        // When the name equals a dotted id, as for a Flatpak listed without a name, no name terms
        // are made, and the id stays exact in case.
        QTest::addRow("nameless Flatpak: its exact id alone")
            << Table::Linux << "org.example.Tally" << "org.example.Tally" << QStringList{"org.example.Tally"};
    }
    void matchTerms()
    {
        QFETCH(Table, table);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QStringList, terms);
        // The fixture's table decides which platform's rules the static matchTerms follows. The
        // first two rows show this with the same id and name.
        FixtureHome fx(table);
        QStringList got = Engine::matchTerms(appOf(id, name));
        // Both lists are sorted, because only the set of terms matters here, not the order the
        // engine returns them in.
        got.sort();
        terms.sort();
        QCOMPARE(got, terms);
    }

    // macOS: a piece of the name or the whole name.
    void nameMatches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        // A folder named by the joined form matches whatever its case.
        QTest::addRow("folder named as the app") << "BlueNote" << true;
        // Dotted names are split into pieces, and one piece equal to the id term is enough.
        QTest::addRow("a piece of a dotted name") << "aa.quux.bluenote.plist" << true;
        QTest::addRow("the whole name with a dash") << "blue-note" << true;
        // A term must match a whole piece. BlueNotes contains bluenote but is a longer word, so it
        // does not match.
        QTest::addRow("term inside a longer piece") << "BlueNotes" << false;
        // Neither another id of the same vendor nor the vendor piece alone matches.
        QTest::addRow("another app of the vendor") << "aa.quux.Other" << false;
        QTest::addRow("the vendor alone") << "quux" << false;
    }
    void nameMatches()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // macOS rules, so the id term is lower-case and names are split on dots.
        FixtureHome fx(Table::macOS);
        const Engine::AppInfo app = appOf("aa.quux.BlueNote", "Blue Note");
        // The terms come from matchTerms exactly as findResiduals would build them, and the bundle
        // id is passed as the third argument.
        QCOMPARE(Engine::nameMatches(name, Engine::matchTerms(app), app.bundleID), matches);
    }

    void isProtectedAppData_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isProtected");
        // On macOS a protected name matches in any case, and also as the start of a longer name.
        QTest::addRow("macOS list file") << Table::macOS << "com.apple.Safari.plist" << true;
        QTest::addRow("macOS other case") << Table::macOS << "COM.APPLE.MAILSERVICESAGENT" << true;
        QTest::addRow("macOS prefix of a longer name") << Table::macOS << "com.apple.AMSEngagement" << true;
        // The same last word under another vendor's prefix is not protected.
        QTest::addRow("macOS third party") << Table::macOS << "com.vendor.Safari" << false;
        // On Linux, font configuration, Trash and gtk settings are protected in any case, while an
        // app's own folder name is not.
        QTest::addRow("Linux fonts any case") << Table::Linux << "FONTCONFIG" << true;
        QTest::addRow("Linux Trash") << Table::Linux << "Trash" << true;
        QTest::addRow("Linux gtk") << Table::Linux << "gtk-4.0" << true;
        QTest::addRow("Linux app folder") << Table::Linux << "calculator" << false;
    }
    void isProtectedAppData()
    {
        QFETCH(Table, table);
        QFETCH(QString, name);
        QFETCH(bool, isProtected);
        // The table again picks which protected list isProtectedAppData consults.
        FixtureHome fx(table);
        QCOMPARE(Engine::isProtectedAppData(name), isProtected);
    }

    // The guard never lets a leftover go that names shared data, whatever
    // the terms.
    void guardRefusesSharedData_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("refused");
        QTest::addRow("Linux app folder") << Table::Linux << ".local/share/notes" << false;
        // A name that holds the term is still refused when it is shared data, such as a fonts
        // folder named after the app.
        QTest::addRow("Linux fonts named after the app") << Table::Linux << ".local/share/fonts-notes" << true;
        QTest::addRow("Linux Trash any case") << Table::Linux << ".local/share/TRASH.notes" << true;
        // The app's own menu entry file is admitted even though the menu folder as a whole is
        // shared.
        QTest::addRow("Linux desktop entry of the app") << Table::Linux << ".local/share/applications/notes.desktop" << false;
        // The autostart folder as a whole is refused.
        QTest::addRow("Linux autostart entry") << Table::Linux << ".config/autostart" << true;
        QTest::addRow("macOS protected prefix") << Table::macOS << "Library/Caches/com.apple.Notes.notes" << true;
    }
    void guardRefusesSharedData()
    {
        QFETCH(Table, table);
        QFETCH(QString, relative);
        QFETCH(bool, refused);
        FixtureHome fx(table);
        // The scope carries only the term notes and no own paths. A refusal comes back as a reason
        // and an admission as an empty optional, so has_value means refused.
        const auto reason = DeletionGuard::refusalReason(fx.path(relative), DeletionGuard::Scope::makeResiduals({"notes"}), fx.home());
        QCOMPARE(reason.has_value(), refused);
    }

    // One macOS home holding one fault per entry.
    void findResidualsMacOS()
    {
        FixtureHome fx(Table::macOS);
        fx.writeFile("Library/Application Support/BlueNote/data", 100);
        fx.writeFile("Library/Caches/blue-note/cache", 100);               // equal size: table order
        fx.writeFile("Library/Preferences/aa.quux.bluenote.plist", 50);
        fx.writeFile("Library/Caches/BlueNotes/cache", 500);               // term inside a piece
        fx.writeFile("Library/Containers/aa.quux.Other/data", 500);         // the vendor's other app
        fx.writeFile("Library/Caches/COM.APPLE.SAFARI.bluenote/x", 500);    // protected, any case
        fx.writeFile("Library/Logs/BlueNote.log", 0);                      // empty file
        fx.makeDir("Library/Containers/BlueNote");                         // empty folder
        fx.writeFile("Library/Saved Application State/bluenote.savedState/.state", 30); // hidden only
        // The link points at a 900-byte folder elsewhere. It is not offered, and its target's size
        // is counted nowhere.
        fx.writeFile("elsewhere/big", 900);
        fx.makeLink("Library/Cookies/bluenote", fx.path("elsewhere"));      // a link
        const QString a = fx.writeFile("Library/HTTPStorages/bluenote/a", 40);
        // a and b are two names of one 40-byte file, so the folder counts 40 bytes, not 80.
        QVERIFY(::link(FileFacts::encode(a).constData(), FileFacts::encode(fx.path("Library/HTTPStorages/bluenote/b")).constData()) == 0);

        Engine engine;
        // The expected order is by size, largest first. The two 100-byte folders come in the
        // engine's table order, and the hard-linked folder comes last at 40. Dropped are the
        // longer word, the vendor's other app, the protected name, the empty file, the empty
        // folder, the folder holding only a hidden file, and the link.
        const auto found = engine.findResiduals(appOf("aa.quux.BlueNote", "Blue Note"));
        QCOMPARE(describe(found, fx), (QStringList{"Library/Caches/blue-note 100 Caches",
                                                   "Library/Application Support/BlueNote 100 App Support",
                                                   "Library/Preferences/aa.quux.bluenote.plist 50 Preferences",
                                                   "Library/HTTPStorages/bluenote 40 Caches"}));
        // Every leftover starts selected, so uninstalling the whole found list takes all of it.
        for (const auto& r : found)
            QVERIFY(r.isSelected);
    }

    void findResidualsLinux()
    {
        FixtureHome fx(Table::Linux);
        // The Flatpak is deployed with size 100 and no display name given; it is looked up by id
        // below.
        makeFlatpak(fx, "org.gnome.Calculator", 100);
        fx.writeFile(".var/app/org.gnome.Calculator/.local/share/data", 200); // hidden only: counts here
        fx.writeFile(".var/app/org.gnome.Weather/.cache/x", 500);          // the vendor's other app
        fx.writeFile(".config/calculator/settings", 10);
        fx.writeFile(".cache/Fontconfig-calculator/x", 500);               // protected, any case
        fx.writeFile(".local/state/calculator", 0);                        // empty file
        fx.writeFile("elsewhere/big", 900);
        fx.makeLink(".cache/calculator", fx.path("elsewhere"));             // a link
        // A user entry named calculator that runs another program makes the word calculator answer
        // to something else, which keeps ~/.config/calculator.
        fx.writeText(".local/share/applications/calculator.desktop", "[Desktop Entry]\nName=Calc\nExec=/usr/bin/other\n");
        // The entry named by the id runs flatpak with only a branch option and no installation. It
        // is offered in the Other category at its own size.
        fx.writeText(".local/share/applications/org.gnome.Calculator.desktop",
                     "[Desktop Entry]\nName=Calculator\nExec=/usr/bin/flatpak run --branch=stable org.gnome.Calculator\n");
        // Names that are not UTF-8: a look-alike, and the own folder of an
        // AppImage whose file name is not UTF-8 either.
        const QByteArray share = FileFacts::encode(fx.path(".local/share"));
        // Makes a folder and a 5-byte file x inside it with POSIX calls, because these names are
        // raw bytes that are not UTF-8. It reports false if any step fails, and QVERIFY turns that
        // into a test failure.
        const auto rawFolder = [&share](const QByteArray& name) {
            const QByteArray folder = share + "/" + name;
            const int fd = ::mkdir(folder.constData(), 0755) == 0
                               ? ::open((folder + "/x").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)
                               : -1;
            const bool written = fd >= 0 && ::write(fd, "12345", 5) == 5;
            ::close(fd);
            return written;
        };
        // First the look-alike, then the AppImage's own folder, whose name is the raw name the
        // AppImage below is listed under.
        QVERIFY(rawFolder("calculator-\xff"));
        QVERIFY(rawFolder("calc\xff"));
        // An 11-byte header followed by 89 filler bytes, 100 bytes in all. It is written under a
        // raw file name that a QString path could not carry.
        const QByteArray elf = QByteArray("\x7f" "ELF\x02\x01\x01\x00" "AI\x02", 11) + QByteArray(89, 'x');
        fx.makeDir("Applications");
        // The file name calc<byte>-2.AppImage loses its -2 version piece, so the app's name is
        // calc followed by the same raw byte, which is the name of the second folder above.
        const int fd = ::open((FileFacts::encode(fx.path("Applications")) + "/calc\xff-2.AppImage").constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0755);
        QVERIFY(fd >= 0 && ::write(fd, elf.constData(), size_t(elf.size())) == elf.size());
        ::close(fd);

        Engine engine;
        const auto found = engine.findResiduals(listedApp("org.gnome.Calculator"));
        // The entry's size is read from disk rather than counted from its text, because the
        // leftover reports the size on disk.
        const qint64 entrySize = QFileInfo(fx.path(".local/share/applications/org.gnome.Calculator.desktop")).size();
        // ~/.config/calculator stays: the user's own calculator.desktop runs
        // another program, which answers to that name.
        QCOMPARE(describe(found, fx), (QStringList{".var/app/org.gnome.Calculator 200 Containers",
                                                   QString(".local/share/applications/org.gnome.Calculator.desktop %1 Other").arg(entrySize)}));
        // decode turns the raw bytes into the QString form the engine uses for names, so listedApp
        // can find the app by that id.
        const Engine::AppInfo rawApp = listedApp(FileFacts::decode(QByteArray("calc\xff")));
        // On failure the message lists every installed app, showing what was listed instead.
        QVERIFY2(!rawApp.appURL.isEmpty(), qPrintable(describe(engine.installedApps()).join(';')));
        const auto raw = engine.findResiduals(rawApp);
        // Only the folder of the exact raw name is offered, at its 5 bytes; the calculator
        // look-alike with the same raw byte stays.
        QCOMPARE(describe(raw, fx), QStringList{".local/share/" + FileFacts::decode(QByteArray("calc\xff")) + " 5 App Support"});
        // A name that is not UTF-8 still reaches its entry.
        QVERIFY(FileFacts::isDir(raw.first().url));
    }

    // Linux: one entry in a fixture home per row, and whether the app is
    // offered it. Other installed Flatpak apps are `others`. What the engine
    // does not offer for an AppImage's name alone, the guard refuses too; a
    // Flatpak app is offered no host folder by its name (its metadata grants
    // it none here).
    void ownLeftoversOnly_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("offered");
        const QStringList none;
        // Rows for one app, either as a Flatpak under its id or as an AppImage whose id equals its
        // name, with no other Flatpak installed.
        const auto krita = [](const char* row, const char* entry, bool offered, bool flatpak = false) {
            QTest::addRow("%s", row) << (flatpak ? "org.kde.krita" : "Krita") << "Krita" << flatpak << entry
                                     << QStringList() << offered;
        };
        krita("krita + rc", ".config/kritarc", true);
        krita("krita data folder", ".local/share/krita", true);
        krita("krita sandbox", ".var/app/org.kde.krita", true, true);
        krita("krita exported id with .desktop", ".local/share/applications/org.kde.krita.desktop", true, true);
        // A settings file holding the name inside a longer word, and one with two extensions, are
        // not the AppImage's. The guard must refuse them too.
        krita("krita with another word", ".config/kritadisplayrc", false);
        krita("two extensions", ".config/krita.conf.bak", false);
        // As a Flatpak, the same names are not offered. Without grants, none of its host folders
        // is chosen by name, only its sandbox and an entry that runs its id.
        krita("krita Flatpak: settings it was not granted", ".config/kritarc", false, true);
        krita("krita Flatpak: a data folder of its name", ".local/share/krita", false, true);
        krita("krita Flatpak: settings named by its id", ".config/org.kde.krita", false, true);
        // The same rows for an app with a two-word name, whose dashed, underscored and .json forms
        // count as its own when it is an AppImage.
        const auto github = [](const char* row, const char* entry, bool offered, bool flatpak = false) {
            QTest::addRow("%s", row) << (flatpak ? "io.github.shiftey.Desktop" : "GitHub Desktop") << "GitHub Desktop"
                                     << flatpak << entry << QStringList() << offered;
        };
        github("GitHub Desktop folder", ".config/GitHub Desktop", true);
        github("GitHub Desktop with a dash", ".cache/github-desktop", true);
        github("GitHub Desktop with an underscore and .json", ".config/GitHub_Desktop.json", true);
        github("its sandbox by its id", ".var/app/io.github.shiftey.Desktop", true, true);
        // Longer names that hold the name's second word as part of something else are left alone.
        github("the panel layout", ".config/plasma-org.kde.plasma.desktop-appletsrc", false);
        github("desktop directories", ".local/share/desktop-directories", false);
        // For the Flatpak, neither the last piece of its id, a common word here, nor a vendor
        // piece names a folder of its own.
        github("last piece is a common word", ".config/desktop", false, true);
        github("vendor piece", ".config/github", false, true);
        // Sandboxes are found by id only; one named by the display name is not offered.
        github("sandbox named by the name", ".var/app/GitHub Desktop", false, true);
        // An AppImage whose name an installed Flatpak shares does not get the settings folder of
        // that name while the Flatpak is installed.
        QTest::addRow("obsidian stays while the Obsidian Flatpak is installed")
            << "obsidian" << "Obsidian" << false << ".config/obsidian" << QStringList{"md.obsidian.Obsidian"} << false;
        QTest::addRow("obsidian for the Obsidian AppImage alone")
            << "obsidian" << "Obsidian" << false << ".config/obsidian" << none << true;
        QTest::addRow("the Obsidian Flatpak's sandbox is not the AppImage's")
            << "obsidian" << "Obsidian" << false << ".var/app/md.obsidian.Obsidian" << QStringList{"md.obsidian.Obsidian"}
            << false;
        // An AppImage listed under a Flatpak's id still never takes that Flatpak's sandbox or
        // settings while the Flatpak is installed.
        QTest::addRow("an AppImage with a Flatpak's id leaves that app's sandbox alone")
            << "md.obsidian.Obsidian" << "Obsidian" << false << ".var/app/md.obsidian.Obsidian"
            << QStringList{"md.obsidian.Obsidian"} << false;
        QTest::addRow("an AppImage with a Flatpak's id leaves that app's settings alone")
            << "md.obsidian.Obsidian" << "Obsidian" << false << ".config/md.obsidian.Obsidian.json"
            << QStringList{"md.obsidian.Obsidian"} << false;
        // The Flatpak itself, installed among others, keeps its own sandbox.
        QTest::addRow("a Flatpak's id stays its own while installed")
            << "md.obsidian.Obsidian" << "Obsidian" << true << ".var/app/md.obsidian.Obsidian"
            << QStringList{"md.obsidian.Obsidian", "com.other.Notes"} << true;
        // A Flatpak whose last id piece equals the AppImage's name owns the sandbox and settings
        // of that id, so the AppImage gets neither.
        QTest::addRow("com.other.Notes not for Notes")
            << "Notes" << "Notes" << false << ".var/app/com.other.Notes" << QStringList{"com.other.Notes"} << false;
        QTest::addRow("com.other.Notes settings not for Notes")
            << "Notes" << "Notes" << false << ".config/com.other.Notes" << QStringList{"com.other.Notes"} << false;
        QTest::addRow("Notes' own settings") << "Notes" << "Notes" << false << ".config/notes" << none << true;
        // A backup folder of the desktop that holds the word is no app's.
        QTest::addRow("notes backup of the desktop") << "Notes" << "Notes" << false << ".config/gnome-notes-backup" << none
                                                     << false;
        // Three letters are too short for an AppImage's name to match folders by. A Flatpak of
        // that name still has its sandbox by id.
        QTest::addRow("3-letter AppImage") << "Zed" << "Zed" << false << ".config/zed" << none << false;
        QTest::addRow("3-letter Flatpak by its name") << "dev.zed.Zed" << "Zed" << true << ".config/zed" << none << false;
        QTest::addRow("3-letter Flatpak by its id") << "dev.zed.Zed" << "Zed" << true << ".var/app/dev.zed.Zed" << none
                                                    << true;
        // A common word used as a name matches no folder, whether whole or inside another name.
        QTest::addRow("common word AppImage, look-alike") << "Config" << "Config" << false << ".config/git-config" << none
                                                          << false;
        QTest::addRow("common word AppImage, whole") << "Config" << "Config" << false << ".config/config" << none << false;
        QTest::addRow("common word Data") << "Data" << "Data" << false << ".local/share/user-data" << none << false;
    }
    void ownLeftoversOnly()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, flatpak);
        QFETCH(QString, entry);
        QFETCH(QStringList, others);
        QFETCH(bool, offered);
        FixtureHome fx(Table::Linux);
        // makeApp returns the app as the engine lists it, so the next check shows it was listed
        // under the row's id.
        const Engine::AppInfo app = makeApp(fx, id, name, flatpak);
        QCOMPARE(app.bundleID, id);
        // An entry row is written as a menu entry that runs flatpak run with the id; any other row
        // becomes a folder with a 10-byte file.
        if (entry.endsWith(".desktop"))
            fx.writeText(entry, "[Desktop Entry]\nName=" + name.toUtf8() + "\nExec=flatpak run " + id.toUtf8() + "\n");
        else
            fx.writeFile(entry + "/data", 10);
        // The other Flatpak ids come from the row alone, through KnownFlatpaks, so no flatpak
        // program is needed.
        KnownFlatpaks engine(others);
        bool isOffered = false;
        // Any leftover other than the row's place must be the AppImage's own menu entry under its
        // id, the one makeApp writes when id and name differ.
        for (const auto& leftover : engine.findResiduals(app)) {
            if (leftover.url == fx.path(entry))
                isOffered = true;
            else // nothing else but the AppImage's own menu entry
                QCOMPARE(leftover.url, fx.path(".local/share/applications/" + id + ".desktop"));
        }
        QCOMPARE(isOffered, offered);
        // The guard is given the same terms the engine used, and no own paths.
        const auto refused = DeletionGuard::refusalReason(
            fx.path(entry), DeletionGuard::Scope::makeResiduals(Engine::matchTerms(app)), fx.home());
        // The guard's answer is checked only with no other app installed, and only for an AppImage
        // or an offered Flatpak place. Other installs, and a Flatpak's grants, let the engine hold
        // places the guard's name rule alone would admit. For example, the AppImage row with two
        // extensions must be refused, while the Flatpak row for a data folder of its name is not
        // checked here.
        if (others.isEmpty() && (!flatpak || offered))
            QCOMPARE(refused.has_value(), !offered);
    }

    // One home of many apps (see makeMixedHome). Per row one app is
    // uninstalled with everything it is offered: exactly its own leftovers,
    // whether the review says that shared data stays, and every other file of
    // the home and the system folders is where it was, unchanged.
    void ownLeftoversOfAHome_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("sharedStays");
        const QStringList nothing;
        QTest::addRow("Krita: its sandbox and the places its metadata grants")
            << "org.kde.krita"
            << QStringList{".config/kritarc", ".local/share/krita", ".cache/krita", ".var/app/org.kde.krita"} << false;
        QTest::addRow("GitHub Desktop: the settings named for it; a hidden folder named otherwise stays, and never the "
                      "whole home, a file of it, nor what it may only read")
            << "io.github.shiftey.Desktop" << QStringList{".config/GitHub Desktop", ".var/app/io.github.shiftey.Desktop"}
            << true;
        QTest::addRow("Calculator: state it was not granted") << "org.gnome.Calculator"
                                                              << QStringList{".var/app/org.gnome.Calculator"} << false;
        QTest::addRow("Other Notes: its sandbox, not one of an id in other case; folders named notes are no Flatpak's, "
                      "so nothing is noted")
            << "com.other.Notes" << QStringList{".var/app/com.other.Notes"} << false;
        QTest::addRow("Notes AppImage: notes answer to other Flatpak apps too") << "Notes" << nothing << true;
        QTest::addRow("Obsidian 1.5.3: its menu entry; its settings serve 1.6.0 and the Flatpak")
            << "obsidian" << QStringList{".local/share/applications/obsidian.desktop"} << true;
        QTest::addRow("Obsidian 1.6.0") << "Obsidian" << nothing << true;
        QTest::addRow("Obsidian Flatpak: its sandbox; the granted settings serve the AppImages")
            << "md.obsidian.Obsidian" << QStringList{".var/app/md.obsidian.Obsidian"} << true;
        QTest::addRow("Reader of one vendor: its sandbox; the folder of the name two apps bear is no Flatpak's, so "
                      "nothing is noted")
            << "org.a.Reader" << QStringList{".var/app/org.a.Reader"} << false;
        QTest::addRow("Reader of another vendor: likewise, its own sandbox by its own id")
            << "org.b.Reader" << QStringList{".var/app/org.b.Reader"} << false;
        // Every AppImage named like the desktop's own data gets nothing, with a note that shared
        // data stays.
        for (const char* name : kComponentApps)
            QTest::addRow("AppImage named %s", name) << name << nothing << true;
        QTest::addRow("Evolution Flatpak beside the system's Evolution: its sandbox; the desktop's mail store is no "
                      "Flatpak's, so nothing is noted")
            << "org.gnome.Evolution" << QStringList{".var/app/org.gnome.Evolution"} << false;
        QTest::addRow("GIMP AppImage beside the system's GIMP entry") << "GIMP" << nothing << true;
        QTest::addRow("Inkscape AppImage beside the system's inkscape program") << "Inkscape" << nothing << true;
        // The only AppImage row here whose settings go, because nothing under the relative search
        // folders counts.
        QTest::addRow("Typora: relative folders of PATH and XDG_DATA_DIRS name nothing")
            << "Typora" << QStringList{".config/Typora"} << false;
        QTest::addRow("Flatpak app installed for the computer too") << "org.example.Twice" << nothing << true;
    }
    void ownLeftoversOfAHome()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, offered);
        QFETCH(bool, sharedStays);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // The first data folder is relative and so names nothing; /usr/share and the computer's
        // Flatpak exports follow.
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "usr/local/share:/usr/share:/var/lib/flatpak/exports/share");
        // A relative usr/local/bin goes before the real PATH. The fixture's program there must not
        // count as installed.
        const EnvironmentValue path("PATH", "usr/local/bin:" + qgetenv("PATH"));
        makeMixedHome(fx, tools);
        // The user's install, where the computer has the id too.
        const Engine::AppInfo app = listedApp(id);
        // An empty url means the id was not listed; the message names the id that was not found.
        QVERIFY2(!app.appURL.isEmpty(), qPrintable(id));
        uninstallsExactlyItsOwn(fx, app, offered, sharedStays);
    }

    // Real layouts (makeRealHome): per row one app, listed by its name with
    // its icon (the colour at its centre; none: no icon), uninstalled with
    // everything it is offered: exactly its own data, whether the review says
    // that shared data stays, and every other file of the home and the
    // system folders where it was, unchanged.
    void realLayouts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("icon");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("sharedStays");
        // An invalid QColor marks a row whose app must be listed without an icon.
        const QColor none;
        // The home-relative path of a user menu entry, from its file name.
        const auto entry = [](const char* name) { return QString(".local/share/applications/%1.desktop").arg(name); };
        QTest::addRow("Flatpak through its exported links: its sandbox, no host folder of its name")
            << "com.spotify.Client" << "Spotify" << QColor(Qt::red) << QStringList{".var/app/com.spotify.Client"}
            << false;
        QTest::addRow("Flatpak whose exported icon leads out of its installation: the settings it is granted")
            << "org.example.Peek" << "Peek" << none << QStringList{".config/peek", ".var/app/org.example.Peek"} << false;
        QTest::addRow("Flatpak whose exported entry leads out: nameless, its data by its exact id")
            << "org.example.Tally" << "org.example.Tally" << none << QStringList{".var/app/org.example.Tally"} << false;
        QTest::addRow("Flatpak whose exported entry is missing: named from its deployed entry")
            << "org.example.Ledger" << "Ledger" << none << QStringList{".var/app/org.example.Ledger"} << false;
        // The link in ~/.local/bin and both entries that run it go with the settings folder.
        QTest::addRow("AppImage started through its link in ~/.local/bin: the link and an entry named unlike it go too")
            << "obsidian" << "Obsidian" << QColor(Qt::green)
            << QStringList{".config/obsidian", entry("obsidian"), entry("appimagekit_5f3a9c-Obsidian"), ".local/bin/obsidian"}
            << false;
        QTest::addRow("AppImage beside the computer's Flatpak of its name")
            << "picturelens" << "Picture Lens" << none << QStringList{entry("picturelens")} << true;
        QTest::addRow("Flatpak beside a system package of its id")
            << "org.gnome.TextEditor" << "Text Editor" << QColor(Qt::yellow) << QStringList{".var/app/org.gnome.TextEditor"}
            << false;
        QTest::addRow("Flatpak beside a per-user install of its name")
            << "com.discordapp.Discord" << "Discord" << QColor(Qt::magenta)
            << QStringList{".var/app/com.discordapp.Discord"} << false;
        // The word mail answers to the mail stores in the home, so nothing is offered.
        QTest::addRow("AppImage named as a mail store") << "Mail" << "Mail" << none << QStringList() << true;
        QTest::addRow("short-named AppImage: its own menu entry")
            << "foo" << "Foo" << none << QStringList{entry("foo")} << false;
        QTest::addRow("one form of the name held, another offered: no shared line")
            << "Blue Note" << "Blue Note" << none << QStringList{".config/Blue Note"} << false;
        QTest::addRow("Chromium Flatpak beside the system's chromium-browser")
            << "org.chromium.Chromium" << "Chromium" << none << QStringList{".var/app/org.chromium.Chromium"} << false;
        QTest::addRow("Code Flatpak beside a tarball of Code; a whole home grant offers nothing")
            << "com.visualstudio.code" << "Code" << none << QStringList{".var/app/com.visualstudio.code"} << false;
        QTest::addRow("Music Flatpak: no folder of its word") << "org.example.Music" << "Music" << none
                                                             << QStringList{".var/app/org.example.Music"} << false;
        QTest::addRow("Flatpak whose id a system program bears: the grant named by it stays")
            << "org.example.Viewer" << "Viewer" << none << QStringList{".var/app/org.example.Viewer"} << true;
        // Only dup-user goes. dup-system names the computer's install, and the settings folder
        // both installs share stays.
        QTest::addRow("Flatpak installed for the computer too: only the user's entry that runs the user's install")
            << "org.test.Dup" << "Dup" << none << QStringList{entry("dup-user")} << true;
        // The beta entry runs this app on another branch, so it goes; the entry that names it only
        // as an argument does not.
        QTest::addRow("Flatpak of two branches: an entry of one branch, not another app's entry naming it")
            << "org.example.App" << "App" << none << QStringList{".var/app/org.example.App", entry("app-beta")} << false;
        QTest::addRow("Flatpak whose entry names another app as an argument")
            << "org.example.AppBeta" << "App Beta" << none
            << QStringList{".var/app/org.example.AppBeta", entry("app-beta-manage")} << false;
        QTest::addRow("AppImage whose name a system package's name holds in pieces")
            << "proton-mail" << "Proton Mail" << none << QStringList{entry("proton-mail")} << true;
        QTest::addRow("AppImage run from ~/Downloads through env by its entry")
            << "sketchbook" << "Sketchbook" << none << QStringList{".config/sketchbook", entry("sketchbook")} << false;
        QTest::addRow("AppImage reached at a second path (a hard link) by its entry: it goes with both names")
            << "quill" << "Quill" << none << QStringList{".config/quill", entry("quill")} << false;
    }
    void realLayouts()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QColor, icon);
        QFETCH(QStringList, offered);
        QFETCH(bool, sharedStays);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // The user's exports are named first, through the /h link, then the computer's exports,
        // then /usr/share.
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/h/.local/share/flatpak/exports/share:/var/lib/flatpak/exports/share:/usr/share");
        // ~/.local/bin is appended so that the link there runs the AppImage by its bare name.
        const EnvironmentValue path("PATH", qgetenv("PATH") + ":" + FileFacts::encode(fx.path(".local/bin")));
        makeRealHome(fx, tools);
        // makeRealHome checks with QVERIFY, which on failure returns only from that function. The
        // test stops here instead of carrying on with a broken home.
        if (QTest::currentTestFailed())
            return;
        const Engine::AppInfo app = listedApp(id);
        // On failure the message lists every app a fresh engine listed.
        QVERIFY2(!app.appURL.isEmpty(), qPrintable(describe(Engine().installedApps()).join(';')));
        QCOMPARE(app.name, name);
        // The icon must be null exactly when the row expects none. Otherwise the colour at its
        // centre pixel tells which file was read.
        QCOMPARE(app.icon.isNull(), !icon.isValid());
        if (icon.isValid())
            QCOMPARE(app.icon.pixelColor(app.icon.width() / 2, app.icon.height() / 2), icon);
        uninstallsExactlyItsOwn(fx, app, offered, sharedStays);
    }

    // The user's desktop entries read as the desktop reads them, one per row:
    // whether it runs the listed install (a Flatpak app of the user's, which
    // the computer has too in some rows, or an AppImage with a link on PATH)
    // and is offered with it. An entry that names no installation starts
    // whichever install flatpak finds first: while the computer keeps the id
    // it is held. An entry that is a link is read through it, and removing it
    // removes the link alone. `dataHome`: XDG_DATA_HOME below the home, empty
    // for the default.
    void entriesAsTheDesktopReadsThem_data()
    {
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<QByteArray>("exec"); // $APP: the AppImage's path; $USER, $SYSTEM: the installations
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<bool>("onComputer"); // the computer's installation has the id too
        QTest::addColumn<bool>("offered");
        // The lambda takes its arguments in another order than the columns; addRow writes them in
        // column order, so rows can leave the trailing defaults out.
        const auto flatpak = [](const char* row, const QByteArray& exec, bool offered, bool onComputer = false,
                                bool link = false, const QString& dataHome = {}) {
            QTest::addRow("Flatpak: %s", row) << true << exec << link << dataHome << onComputer << offered;
        };
        flatpak("flatpak run", "flatpak run org.example.App", true);
        flatpak("flatpak run while the computer keeps the id", "flatpak run org.example.App", false, true);
        // The Exec line flatpak writes into its exports, with branch, arch, command and
        // file-forwarding markers. The id still follows the options.
        flatpak("as flatpak exports it", "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=app "
                                         "--file-forwarding org.example.App @@u %U @@", true);
        flatpak("as flatpak exports it, while the computer keeps the id",
                "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=app --file-forwarding org.example.App @@u %U @@",
                false, true);
        flatpak("a branch named with the id", "flatpak run org.example.App//beta", true);
        // An option of flatpak's own before run does not hide the id.
        flatpak("flatpak's own option first", "flatpak --verbose run org.example.App", true);
        // Naming the user's install with --user makes the entry the user's even while the computer
        // keeps the id.
        flatpak("the user's install named", "flatpak run --user org.example.App", true);
        flatpak("the user's install named, while the computer keeps the id", "flatpak run --user org.example.App", true,
                true);
        flatpak("the computer's install named", "flatpak run --system org.example.App", false, true);
        // No installation named extra is set up in this fixture, so the entry runs none of the
        // app's installs.
        flatpak("an installation not known here", "flatpak run --installation=extra org.example.App", false);
        // The id placed after another app's id, or given as the value of --command, is not the app
        // being run.
        flatpak("the id as another app's argument", "flatpak run org.example.AppBeta --manage org.example.App", false);
        flatpak("the id as an option's value", "flatpak run --command org.example.App org.example.AppBeta", false);
        flatpak("through env", "env GDK_BACKEND=x11 flatpak run org.example.App %U", true);
        // A shell command line is not read into, so the id inside the quotes does not count.
        flatpak("a shell's command line", "sh -c 'flatpak run org.example.App'", false);
        // The launcher under the user's installation's exports/bin runs the user's install, even
        // while the computer keeps the id.
        flatpak("the user's installation's launcher", "$USER/exports/bin/org.example.App", true, true);
        flatpak("the computer's installation's launcher", "$SYSTEM/exports/bin/org.example.App", false, true);
        // A host program named by the id is not the Flatpak.
        flatpak("a system program of its id", "/usr/bin/org.example.App", false);
        flatpak("a link to an entry elsewhere", "flatpak run org.example.App", true, false, true);
        // XDG_DATA_HOME is moved to ~/data, and the entry and the installation move with it.
        flatpak("in XDG_DATA_HOME's entries", "flatpak run org.example.App", true, false, false, "data");
        const auto appImage = [](const char* row, const QByteArray& exec, bool offered, bool link = false) {
            QTest::addRow("AppImage: %s", row) << false << exec << link << QString() << false << offered;
        };
        // A setting passed through env before the AppImage's path.
        appImage("its path through env", "env APPIMAGE_SILENT=1 $APP", true);
        appImage("its path quoted, a field code after", "\"$APP\" %U", true);
        // tally resolves through the link in ~/.local/bin, which PATH names.
        appImage("its link on PATH", "tally --no-sandbox", true);
        // A path that merely starts with the AppImage's path is another file.
        appImage("another file", "$APP.old", false);
        appImage("a link to an entry elsewhere", "$APP", true, true);
    }
    void entriesAsTheDesktopReadsThem()
    {
        QFETCH(bool, flatpak);
        QFETCH(QByteArray, exec);
        QFETCH(bool, link);
        QFETCH(QString, dataHome);
        QFETCH(bool, onComputer);
        QFETCH(bool, offered);
        FixtureHome fx(Table::Linux);
        // The default data home is ~/.local/share; a row's dataHome replaces it.
        const QString data = dataHome.isEmpty() ? ".local/share" : dataHome;
        FakeTools tools;
        // XDG_DATA_HOME is always set, even to the default, so the engine reads entries from the
        // fixture's home.
        const EnvironmentValue xdgData("XDG_DATA_HOME", FileFacts::encode(fx.path(data)));
        const EnvironmentValue path("PATH", qgetenv("PATH") + ":" + FileFacts::encode(fx.path(".local/bin")));
        // The script's user installation follows the data home, so moved rows list and uninstall
        // in the moved folder.
        addFakeFlatpak(fx, tools, data + "/flatpak");
        makeFlatpak(fx, "org.example.App", 1000, true, "App", data + "/flatpak");
        // The same app on the computer, listed as a separate install.
        if (onComputer)
            makeFlatpak(fx, "org.example.App", 1000, true, "App", "/var/lib/flatpak");
        makeFlatpak(fx, "org.example.AppBeta", 1000, true, "App Beta", data + "/flatpak");
        const QString file = makeElf(fx, "Applications/Tally-3.0.AppImage", 300);
        // An absolute link in ~/.local/bin, which the PATH above includes, reaches the AppImage by
        // the bare name tally.
        fx.makeLink(".local/bin/tally", file);
        // $APP becomes the AppImage's encoded path, and $USER and $SYSTEM the installations'
        // folders, so each Exec line holds real paths.
        exec.replace("$APP", FileFacts::encode(file));
        exec.replace("$USER", FileFacts::encode(fx.path(data + "/flatpak")));
        exec.replace("$SYSTEM", FileFacts::encode(fx.path("/var/lib/flatpak")));
        const QByteArray text = "[Desktop Entry]\nType=Application\nName=Entry\nExec=" + exec + "\n";
        const QString entry = data + "/applications/entry.desktop";
        // A link row keeps the entry under ~/opt/app and puts a relative link in the menu folder
        // that climbs three levels from .local/share/applications to the home.
        if (link) {
            fx.writeText("opt/app/entry.desktop", text);
            fx.makeLink(entry, "../../../opt/app/entry.desktop");
        } else {
            fx.writeText(entry, text);
        }
        Engine::AppInfo app;
        // Flatpak rows take the user's install, the one with no installation name, and skip the
        // computer's; AppImage rows match the file's path.
        for (const Engine::AppInfo& listed : Engine().installedApps()) {
            if (flatpak ? listed.bundleID == "org.example.App" && listed.installationName.isEmpty() : listed.appURL == file)
                app = listed;
        }
        QVERIFY(!app.appURL.isEmpty());
        Engine engine;
        const auto found = engine.findResiduals(app);
        const bool isOffered = std::any_of(found.begin(), found.end(), [&](const auto& r) { return r.url == fx.path(entry); });
        QCOMPARE(isOffered, offered);
        // Nothing is uninstalled when the entry is not offered.
        if (!offered)
            return;
        // Uninstall gets exactly the found list, so the entry goes only if it was offered.
        const auto result = engine.uninstall(app, found);
        QVERIFY2(result.appRemoved, qPrintable(result.reason));
        QCOMPARE(result.leftoversLeft, 0);
        QVERIFY(!FileFacts::exists(fx.path(entry)));
        // For a link row, opt/app must still hold its one file: removing the menu entry took the
        // link, not its target.
        if (link)
            QCOMPARE(checksums(fx.path("opt/app")).size(), 1);
    }

    // What a Flatpak app's metadata grants it to write on the host, entry
    // by entry in their order.
    void grantsOfMetadata_data()
    {
        using Base = AppSources::Grant::Base;
        QTest::addColumn<QStringList>("filesystems");
        QTest::addColumn<QList<AppSources::Grant>>("grants");
        // Builds a settings grant of the given name, to keep the rows short.
        const auto config = [](const char* name) { return AppSources::Grant{Base::config, name}; };
        QTest::addRow("settings, data and cache") << QStringList{"xdg-config/foo", "xdg-data/bar", "xdg-cache/baz"}
                                                  << QList{config("foo"), AppSources::Grant{Base::data, "bar"},
                                                           AppSources::Grant{Base::cache, "baz"}};
        // :create and :rw grant writing, just as a plain entry does.
        QTest::addRow("made when missing, or read and written") << QStringList{"xdg-config/foo:create", "xdg-config/bar:rw"}
                                                                << QList{config("foo"), config("bar")};
        // Read-only grants are dropped, since only writable places count as grants here.
        QTest::addRow("read only") << QStringList{"xdg-config/foo:ro"} << QList<AppSources::Grant>{};
        // The later entry decides: a grant taken back with ! is gone, and one granted after a !
        // stands.
        QTest::addRow("taken back") << QStringList{"xdg-config/foo", "!xdg-config/foo"} << QList<AppSources::Grant>{};
        QTest::addRow("taken back, then granted") << QStringList{"!xdg-config/foo", "xdg-config/foo"} << QList{config("foo")};
        // A later :ro replaces the earlier write grant.
        QTest::addRow("granted, then read only") << QStringList{"xdg-config/foo", "xdg-config/foo:ro"}
                                                 << QList<AppSources::Grant>{};
        // Whole-folder grants, such as home, host or an entire base, yield no single place.
        QTest::addRow("whole folders") << QStringList{"home", "host", "host-os", "host-etc", "xdg-config", "~", "xdg-data/"}
                                       << QList<AppSources::Grant>{};
        // ~/ and home/ both mean the home base, and the leading dot stays part of the name.
        QTest::addRow("a hidden folder of the home, written two ways")
            << QStringList{"~/.foo", "home/.bar:create"}
            << QList{AppSources::Grant{Base::home, ".foo"}, AppSources::Grant{Base::home, ".bar"}};
        // A home path through .config, .local/share or .cache maps to that XDG base, and a closing
        // slash is dropped.
        QTest::addRow("base folders named from the home") << QStringList{"~/.config/foo", "home/.local/share/bar/", "~/.cache/baz"}
                                                          << QList{config("foo"), AppSources::Grant{Base::data, "bar"},
                                                                   AppSources::Grant{Base::cache, "baz"}};
        // Trailing /. pieces and inner ./ pieces are dropped before mapping, so ~/.config/./bar
        // becomes a settings grant named bar.
        QTest::addRow("as flatpak writes places: a closing \".\", a \".\" piece")
            << QStringList{"xdg-config/foo/.", "~/.config/./bar:create", "home/./.baz"}
            << QList{config("foo"), config("bar"), AppSources::Grant{Base::home, ".baz"}};
        // A base folder itself is no grant. ~/.local is not a base, though, so it stays a hidden
        // folder of the home named .local.
        QTest::addRow("a base folder named from the home, whole") << QStringList{"~/.config", "~/.local/share/", "~/.local"}
                                                                  << QList{AppSources::Grant{Base::home, ".local"}};
        // Any .. piece drops the grant, even where the path would end inside a base.
        QTest::addRow("a parent piece") << QStringList{"xdg-config/../.ssh", "~/.config/foo/..", "~/../x"}
                                        << QList<AppSources::Grant>{};
        // Nested places, visible home folders, XDG user folders, absolute paths, unknown modes,
        // and a lone . or .. all yield nothing.
        QTest::addRow("deeper than one entry, the user's folders, absolute places, unknown modes")
            << QStringList{"xdg-config/foo/bar", "~/Games", "~/.foo/bar", "xdg-documents/x", "xdg-download", "/opt/foo",
                           "xdg-config/foo:bogus", "xdg-config/.", "xdg-config/.."}
            << QList<AppSources::Grant>{};
    }
    void grantsOfMetadata()
    {
        QFETCH(QStringList, filesystems);
        QFETCH(QList<AppSources::Grant>, grants);
        // The metadata text is built for the app from the row's filesystems list, then parsed as
        // the engine would parse it.
        const QList<AppSources::Grant> got = AppSources::parseGrants(flatpakMetadata("org.example.App", filesystems));
        // The sizes are compared first, so a count mismatch shows two numbers. The equality check
        // then covers each grant's base and name in order.
        QCOMPARE(got.size(), grants.size());
        QVERIFY(got == grants);
    }

    // Grants as published apps write them ([Context] filesystems= of the
    // app's metadata, as `flatpak build-finish` writes it), one per row, with
    // what lies at the place and what else is installed. A grant is a
    // permission, not ownership. Offered: the place goes with the app.
    // Held: it stays and the review says so, though the guard alone would
    // admit it as the app's (it is not named for the app, or something else
    // answers to it). Never: the guard keeps it whatever the app (a key,
    // credential, wallet or mail store, a place the desktop shares, a folder
    // holding the user's protected files).
    void grantsAsPublishedAppsWriteThem_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("grant");       // one filesystems= entry
        QTest::addColumn<QString>("place");       // home-relative; "file:" a file
        QTest::addColumn<QStringList>("contents"); // files inside a folder place
        // What else is installed: "entry:<id>=<Name>=<Exec>" a system entry,
        // "program:<name>" on PATH, "appimage:<file>", "computer:<id>" the
        // app on the computer too, "flatpak:<id>=<grant>" or
        // "systemflatpak:<id>=<grant>" another Flatpak granted that.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("offer");
        // The usual contents of a folder place: one 10-byte file named data.
        const QStringList data = {"data"};
        const QStringList none;
        // Rows give what, id, name, grant, place, contents, installed and offer in column order.
        // The offer is stored as an int, since the enum has no meta-type.
        const auto row = [](const char* what, const char* id, const char* name, const char* grant, const QString& place,
                            const QStringList& contents, const QStringList& installed, Offer offer) {
            QTest::addRow("%s", what) << QString(id) << QString(name) << QString(grant) << place << contents << installed
                                      << int(offer);
        };
        // Named for the app, and nothing else answers to it.
        row("settings by the id's last piece", "org.kde.krita", "Krita", "xdg-config/kritarc", "file:.config/kritarc", none,
            none, Offered);
        // Data by the name, with :create. The place has no match elsewhere, so it is offered and
        // removed by uninstall.
        row("data by the name, made when missing", "org.example.Sketch", "Sketch", "xdg-data/sketch:create",
            ".local/share/sketch", data, none, Offered);
        row("cache by the id", "org.example.Tool", "Tool", "xdg-cache/org.example.Tool", ".cache/org.example.Tool", data,
            none, Offered);
        // Written as flatpak writes it, with a space in the name and a closing /. piece. It still
        // maps to the settings folder of the spaced name.
        row("as flatpak writes it: xdg-config/X/.", "com.example.HelloWorld", "Hello World", "xdg-config/hello world/.",
            ".config/hello world", data, none, Offered);
        row("as flatpak writes it: ~/.config/./X", "org.example.Peek", "Peek", "~/.config/./peek:create", ".config/peek",
            data, none, Offered);
        row("a hidden folder of the home by the name", "org.example.Sketch", "Sketch", "home/.sketch:rw", ".sketch", data,
            none, Offered);
        // Another Flatpak that reads a different place does not hold this one.
        row("a place one other app only reads elsewhere", "org.vendor.Suite", "Suite", "xdg-config/suite", ".config/suite",
            data, QStringList{"flatpak:org.vendor.Other=xdg-config/other:ro"}, Offered);
        // Not provably the app's.
        row("a hidden folder named otherwise", "io.github.shiftey.Desktop", "GitHub Desktop", "~/.ghdesktop:create",
            ".ghdesktop", data, none, Held);
        // A file of the home that holds the user's own settings for every program is held even
        // though the app is granted it.
        row("the home's own settings file", "io.github.shiftey.Desktop", "GitHub Desktop", "~/.gitconfig",
            "file:.gitconfig", none, none, Held);
        // A second Flatpak granted the same place makes it held rather than offered.
        row("a place another Flatpak is granted too", "org.vendor.Suite", "Suite", "xdg-config/suite", ".config/suite",
            data, QStringList{"flatpak:org.vendor.SuiteHelper=xdg-config/suite"}, Held);
        // Even a read-only grant held by the computer's Flatpak holds the place.
        row("a place the computer's Flatpak may read", "org.vendor.Suite", "Suite", "xdg-config/suite", ".config/suite",
            data, QStringList{"systemflatpak:org.vendor.Viewer=xdg-config/suite:ro"}, Held);
        // A place that contains another app's granted place is held too.
        row("a place holding one another Flatpak is granted", "org.vendor.Suite", "Suite", "xdg-config/suite",
            ".config/suite", data, QStringList{"flatpak:org.vendor.Plugin=xdg-config/suite/plugins:create"}, Held);
        row("a vendor's place granted to two of its apps", "org.vendor.Alpha", "Alpha", "xdg-config/VendorSuite",
            ".config/VendorSuite", data, QStringList{"flatpak:org.vendor.Beta=xdg-config/VendorSuite"}, Held);
        // A system entry whose program is named code answers to the folder's name.
        row("named for it, while a system program answers to it", "com.visualstudio.code", "Code", "xdg-config/Code",
            ".config/Code", data, QStringList{"entry:code=Visual Studio Code=/usr/share/code/code"}, Held);
        row("named for it, while an AppImage answers to it", "md.obsidian.Obsidian", "Obsidian", "xdg-config/obsidian",
            ".config/obsidian", data, QStringList{"appimage:Obsidian-1.5.3.AppImage"}, Held);
        // While the computer keeps the same app, the place may still be used, so it is held.
        row("named for it, while the computer keeps the app", "org.example.Sketch", "Sketch", "xdg-config/sketch",
            ".config/sketch", data, QStringList{"computer:org.example.Sketch"}, Held);
        // Keys, credentials and wallets of other programs.
        row("a cluster's config, kubectl installed", "io.example.Kube", "Kube", "~/.kube", ".kube", QStringList{"config"},
            QStringList{"program:kubectl"}, Never);
        // Each Never row holds the kind of file the guard keeps, so even a grant named for the app
        // cannot admit it.
        row("a coin wallet", "org.example.Bitcoin", "Bitcoin", "~/.bitcoin:create", ".bitcoin", QStringList{"wallet.dat"},
            none, Never);
        row("another coin wallet", "org.electrum.electrum", "Electrum", "~/.electrum", ".electrum",
            QStringList{"wallets/default_wallet"}, none, Never);
        row("a cloud account", "io.example.Azure", "Azure", "~/.azure", ".azure", QStringList{"msal_token_cache.json"},
            none, Never);
        row("infrastructure credentials", "io.example.Terraform", "Terraform", "~/.terraform.d", ".terraform.d",
            QStringList{"credentials.tfrc.json"}, none, Never);
        row("virtual machine keys", "io.example.Vagrant", "Vagrant", "~/.vagrant.d", ".vagrant.d",
            QStringList{"insecure_private_key"}, none, Never);
        row("a device key, adb installed", "io.example.Android", "Android", "~/.android", ".android",
            QStringList{"adbkey"}, QStringList{"program:adb"}, Never);
        row("a local cluster", "io.example.Minikube", "Minikube", "~/.minikube", ".minikube", QStringList{"ca.key"}, none,
            Never);
        row("build credentials, mvn installed", "io.example.Maven", "m2", "~/.m2", ".m2",
            QStringList{"settings-security.xml"}, QStringList{"program:mvn"}, Never);
        row("old keyrings", "io.example.Gnome2", "Gnome2", "~/.gnome2", ".gnome2", QStringList{"keyrings/login.keyring"},
            none, Never);
        row("chat accounts, Pidgin installed", "im.pidgin.Purple", "Purple", "~/.purple", ".purple",
            QStringList{"accounts.xml"}, QStringList{"entry:pidgin=Pidgin Internet Messenger=pidgin"}, Never);
        row("paired devices' keys", "org.kde.kdeconnect", "KDE Connect", "xdg-config/kdeconnect", ".config/kdeconnect",
            QStringList{"privateKey.pem"}, none, Never);
        row("online accounts", "org.gnome.goa", "goa-1.0", "xdg-config/goa-1.0", ".config/goa-1.0",
            QStringList{"accounts.conf"}, none, Never);
        row("browser profiles holding passwords, Firefox installed", "org.example.Mozilla", "Mozilla", "~/.mozilla",
            ".mozilla", QStringList{"firefox/abc.default-release/key4.db", "firefox/abc.default-release/logins.json"},
            QStringList{"entry:firefox=Firefox Web Browser=firefox"}, Never);
        // Mail stores.
        row("KMail's store, KMail installed", "org.example.LocalMail", "local-mail", "xdg-data/local-mail",
            ".local/share/local-mail", QStringList{"cur/1"}, QStringList{"entry:org.kde.kmail2=KMail=kmail"}, Never);
        // Mail stores are kept in every case, whether or not a mail program is installed.
        row("Thunderbird's store of old", "org.example.Thunderbird", "mozilla-thunderbird", "~/.mozilla-thunderbird",
            ".mozilla-thunderbird", QStringList{"profiles.ini"}, QStringList{"entry:thunderbird=Thunderbird=thunderbird"},
            Never);
        row("Icedove's store", "org.example.Icedove", "Icedove", "~/.icedove", ".icedove", QStringList{"profiles.ini"},
            none, Never);
        row("Claws Mail's store", "org.claws_mail.Claws-Mail", "claws-mail", "~/.claws-mail", ".claws-mail",
            QStringList{"accountrc"}, none, Never);
        row("Geary's store", "org.gnome.Geary", "Geary", "xdg-data/geary", ".local/share/geary",
            QStringList{"account_01/geary.db"}, none, Never);
        // What the desktop shares.
        for (const auto& [grant, place] :
             {std::pair{"~/.themes", ".themes"}, std::pair{"~/.icons", ".icons"}, std::pair{"~/.fonts", ".fonts"},
              std::pair{"xdg-config/menus", ".config/menus"},
              std::pair{"xdg-data/desktop-directories", ".local/share/desktop-directories"},
              std::pair{"xdg-config/environment.d", ".config/environment.d"},
              std::pair{"xdg-data/color-schemes", ".local/share/color-schemes"},
              std::pair{"xdg-config/gtk-2.0", ".config/gtk-2.0"}, std::pair{"xdg-config/Kvantum", ".config/Kvantum"},
              std::pair{"xdg-config/qt5ct", ".config/qt5ct"},
              std::pair{"xdg-config/xdg-desktop-portal", ".config/xdg-desktop-portal"},
              std::pair{"xdg-data/plasma", ".local/share/plasma"}, std::pair{"xdg-data/RecentDocuments", ".local/share/RecentDocuments"},
              std::pair{"xdg-data/telepathy", ".local/share/telepathy"}}) {
            // An app named as the place, the worst case.
            QString bare = QString(place).section('/', -1);
            // The app is named after the place's last piece without its leading dot, so the name
            // rule alone would admit it. For example, ~/.themes gives themes, and xdg-config/menus
            // gives menus.
            if (bare.startsWith('.'))
                bare.remove(0, 1);
            // All folder rows use one id and 10 bytes of data inside.
            QTest::addRow("the desktop's %s", grant) << "org.example.Tool" << bare << QString(grant) << QString(place)
                                                    << data << none << int(Never);
        }
        for (const auto& [grant, place] :
             {std::pair{"xdg-data/user-places.xbel", ".local/share/user-places.xbel"},
              std::pair{"xdg-config/kioslaverc", ".config/kioslaverc"}, std::pair{"xdg-config/kcminputrc", ".config/kcminputrc"},
              std::pair{"xdg-config/breezerc", ".config/breezerc"}, std::pair{"xdg-config/plasmarc", ".config/plasmarc"},
              std::pair{"xdg-config/khotkeysrc", ".config/khotkeysrc"}, std::pair{"xdg-config/klipperrc", ".config/klipperrc"},
              std::pair{"xdg-config/systemsettingsrc", ".config/systemsettingsrc"}, std::pair{"~/.gtkrc-2.0", ".gtkrc-2.0"}}) {
            // The file rows name the app after the file itself, such as user-places.xbel, and have
            // no contents.
            QTest::addRow("the desktop's file %s", grant) << "org.example.Tool" << QString(place).section('/', -1)
                                                         << QString(grant) << "file:" + QString(place) << none << none
                                                         << int(Never);
        }
    }
    void grantsAsPublishedAppsWriteThem()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, grant);
        QFETCH(QString, place);
        QFETCH(QStringList, contents);
        QFETCH(QStringList, installed);
        QFETCH(int, offer);
        FixtureHome fx(Table::Linux);
        // The search folders are narrowed to /usr/share and /usr/bin, so only what a row installs
        // there answers.
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/usr/share");
        const EnvironmentValue path("PATH", "/usr/bin");
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        // The row's app is granted only the row's single filesystems entry.
        makeFlatpak(fx, id, 1000, true, name, ".local/share/flatpak", {grant});
        // A place starting with file: is a file. The five-character prefix is cut, so
        // file:.gitconfig becomes .gitconfig, while a folder place loses nothing.
        const bool isFile = place.startsWith("file:");
        place.remove(0, isFile ? 5 : 0);
        if (isFile)
            fx.writeFile(place, 10);
        // A folder place gets each listed file at 10 bytes; a file place has no contents.
        for (const QString& file : std::as_const(contents))
            fx.writeFile(place + "/" + file, 10);
        for (const QString& other : std::as_const(installed)) {
            // Each installed item splits into a kind before the first colon and fields joined by
            // =. For example, flatpak:org.vendor.SuiteHelper=xdg-config/suite gives the kind
            // flatpak, the id org.vendor.SuiteHelper and the grant xdg-config/suite.
            const QString kind = other.section(':', 0, 0);
            const QStringList parts = other.section(':', 1).split('=');
            // An entry's fields are id, Name and Exec. A computer item copies the app with its
            // grant into /var/lib/flatpak. Other Flatpaks are named by the last piece of their id
            // and given their one grant.
            if (kind == "entry")
                fx.writeText("/usr/share/applications/" + parts[0] + ".desktop",
                             "[Desktop Entry]\nName=" + parts[1].toUtf8() + "\nExec=" + parts[2].toUtf8() + "\n");
            else if (kind == "program")
                fx.writeText("/usr/bin/" + parts[0], "#!/bin/sh\n");
            else if (kind == "appimage")
                makeElf(fx, "Applications/" + parts[0], 100);
            else if (kind == "computer")
                makeFlatpak(fx, parts[0], 1000, true, name, "/var/lib/flatpak", {grant});
            else
                makeFlatpak(fx, parts[0], 1000, true, parts[0].section('.', -1),
                            kind == "flatpak" ? ".local/share/flatpak" : "/var/lib/flatpak", {parts[1]});
        }
        const Engine::AppInfo app = listedApp(id);
        // The app must be listed under the row's name, since the name rule decides what answers to
        // it.
        QCOMPARE(app.name, name);
        Engine engine;
        bool stays = false;
        // stays reports whether the engine held back anything as shared.
        const auto found = engine.findResiduals(app, &stays);
        const bool offered = std::any_of(found.begin(), found.end(), [&](const auto& r) { return r.url == fx.path(place); });
        QVERIFY2(offered == (offer == Offered), qPrintable(describe(found, fx).join("; ")));
        // Held and Never rows both report that something stays.
        QCOMPARE(stays, offer != Offered);
        // Never: the guard keeps it even as what the system names the app's own.
        const auto refused = DeletionGuard::refusalReason(
            fx.path(place), DeletionGuard::Scope::makeResiduals(Engine::matchTerms(app), {}, {fx.path(place)}), fx.home());
        QVERIFY2(refused.has_value() == (offer == Never), qPrintable(refused.value_or("admitted")));
        // Offered places must really go with uninstall, leaving nothing behind.
        if (offered) {
            const auto result = engine.uninstall(app, found);
            QVERIFY2(result.appRemoved, qPrintable(result.reason));
            QCOMPARE(result.leftoversLeft, 0);
            QVERIFY(!FileFacts::exists(fx.path(place)));
        }
    }

    // What `flatpak override` writes is read like the metadata, over it: the
    // computer's overrides, then the user's, each global one before the
    // app's own. The user's override file of the app goes with it, while no
    // other installation keeps the app.
    void overridesReadLikeMetadata_data()
    {
        QTest::addColumn<QStringList>("metadata");  // the app's filesystems=
        QTest::addColumn<QStringList>("overrides"); // "<user|system>/<file>=<filesystems>"
        QTest::addColumn<QStringList>("installed"); // "computer": the computer has the app too; "other": another Flatpak
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("sharedStays");
        const QStringList none;
        // The user's override file for the app, expected to go with it wherever no other install
        // keeps the app.
        const QString own = ".local/share/flatpak/overrides/org.example.Sketch";
        QTest::addRow("the user's override grants a place named for it")
            << none << QStringList{"user/org.example.Sketch=xdg-config/sketch"} << none
            << QStringList{".config/sketch", own} << false;
        // The computer's override file is not the user's and is never offered.
        QTest::addRow("the computer's override grants it") << none
                                                           << QStringList{"system/org.example.Sketch=xdg-config/sketch"}
                                                           << none << QStringList{".config/sketch"} << false;
        QTest::addRow("as flatpak override writes a place") << none
                                                            << QStringList{"user/org.example.Sketch=xdg-config/sketch/."}
                                                            << none << QStringList{".config/sketch", own} << false;
        // A global override grants this app the place, while the global file itself stays.
        QTest::addRow("a global override, no other Flatpak") << none << QStringList{"user/global=xdg-config/sketch"} << none
                                                             << QStringList{".config/sketch"} << false;
        // With another Flatpak installed, the global grant serves it too, so nothing is offered
        // and shared data stays.
        QTest::addRow("a global override grants every Flatpak") << none << QStringList{"user/global=xdg-config/sketch"}
                                                                << QStringList{"other"} << QStringList() << true;
        // The app's own override file still goes, even though it only took a grant back.
        QTest::addRow("the user's override takes the metadata's grant back")
            << QStringList{"xdg-config/sketch"} << QStringList{"user/org.example.Sketch=!xdg-config/sketch"} << none
            << QStringList{own} << false;
        // The user's app override is read after the computer's global one, so its grant brings the
        // place back.
        QTest::addRow("the computer's global override takes it back, the user's grants it again")
            << QStringList{"xdg-config/sketch"}
            << QStringList{"system/global=!xdg-config/sketch", "user/org.example.Sketch=xdg-config/sketch"} << none
            << QStringList{".config/sketch", own} << false;
        // A :ro override replaces the metadata's write grant, leaving only the override file
        // itself to go.
        QTest::addRow("the user's override leaves it readable only")
            << QStringList{"xdg-config/sketch"} << QStringList{"user/org.example.Sketch=xdg-config/sketch:ro"} << none
            << QStringList{own} << false;
        QTest::addRow("the computer keeps the app: its overrides serve it too")
            << none << QStringList{"user/org.example.Sketch=xdg-config/sketch"} << QStringList{"computer"} << QStringList()
            << true;
    }
    void overridesReadLikeMetadata()
    {
        QFETCH(QStringList, metadata);
        QFETCH(QStringList, overrides);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, offered);
        QFETCH(bool, sharedStays);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        makeFlatpak(fx, "org.example.Sketch", 1000, true, "Sketch", ".local/share/flatpak", metadata);
        if (installed.contains("computer"))
            makeFlatpak(fx, "org.example.Sketch", 1000, true, "Sketch", "/var/lib/flatpak");
        if (installed.contains("other"))
            makeFlatpak(fx, "org.example.Other", 1000, true, "Other");
        for (const QString& override : std::as_const(overrides)) {
            const QString where = override.section('=', 0, 0);
            const QString folder = where.startsWith("user/") ? ".local/share/flatpak/overrides/" : "/var/lib/flatpak/overrides/";
            fx.writeText(folder + where.section('/', 1), "[Context]\nfilesystems=" + override.section('=', 1).toUtf8() + ";\n");
        }
        // The one host place every row is about.
        fx.writeFile(".config/sketch/data", 10);
        QStringList got;
        bool stays = false;
        Engine engine;
        const Engine::AppInfo app = listedApp("org.example.Sketch");
        const auto found = engine.findResiduals(app, &stays);
        for (const auto& leftover : found)
            got << leftover.url.mid(fx.home().size() + 1);
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
        QCOMPARE(stays, sharedStays);
        // Uninstall must move everything found, including when the list is empty.
        const auto result = engine.uninstall(app, found);
        QVERIFY2(result.appRemoved, qPrintable(result.reason));
        QCOMPARE(result.leftoversMoved, int(found.size()));
    }

    // One app installed for the user, for the computer and in a third
    // installation (installations.d): listed three times, each row naming
    // its installation, and uninstalled one at a time with its own
    // installation's option. The user's own data (its sandbox, the place its
    // metadata grants, the entry that names no installation) goes with the
    // last install alone; an entry that names the computer's install goes
    // with that one. The third installation's app, which `flatpak list` names
    // "system (extra)", keeps its own sandbox as its own.
    void sameAppInEveryInstallation()
    {
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // The log lives in the fixture home; its first and last lines are read after each round.
        const QString log = fx.path("flatpak.log");
        addFlatpakOfThreeInstallations(fx, tools, log);
        addExtraInstallation(fx, "Extra Apps");
        // The app is deployed in all three installations, each granting xdg-config/atlas.
        for (const QString& installation : {QString(".local/share/flatpak"), QString("/var/lib/flatpak"), kExtraInstallation})
            makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", installation, {"xdg-config/atlas"});
        fx.writeFile(".var/app/org.example.Atlas/data", 10);
        fx.writeFile(".config/atlas/data", 10);
        // Writes a user entry and returns its home-relative path, for use in the expected lists.
        const auto entry = [&fx](const QString& name, const QByteArray& exec) {
            fx.writeText(".local/share/applications/" + name + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=Atlas\nExec=" + exec + "\n");
            return ".local/share/applications/" + name + ".desktop";
        };
        const QString plain = entry("atlas", "flatpak run org.example.Atlas");
        const QString onComputer = entry("atlas-system", "flatpak run --system org.example.Atlas");

        QStringList rows;
        // idText is the apps model's row text: the bare id for the user's install, and the id
        // followed by the installation's shown name for the others.
        for (const Engine::AppInfo& app : Engine().installedApps())
            rows << UninstallerAppsModel::idText(app);
        QCOMPARE(rows, (QStringList{"org.example.Atlas", "org.example.Atlas · system", "org.example.Atlas · Extra Apps"}));

        // Each install: what its review offers, whether shared data stays,
        // and the command line that uninstalls it.
        const auto uninstalls = [&](const QString& installation, QStringList offered, bool sharedStays,
                                    const QByteArray& option) {
            // The log is removed so that each round's lines are its own.
            QFile::remove(log);
            // The install is picked by installation name; an empty name means the user's.
            const Engine::AppInfo app = listedApp("org.example.Atlas", installation);
            QVERIFY(!app.appURL.isEmpty());
            uninstallsExactlyItsOwn(fx, app, offered, sharedStays);
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
            // The round's last command must uninstall the right ref with that installation's
            // option.
            QCOMPARE(lines.last(), "uninstall " + option + " --app --noninteractive --assumeyes app/org.example.Atlas/x86_64/stable");
            // The deployment's current link must be gone, as the script removes it.
            QVERIFY(!FileFacts::exists(app.appURL + "/current"));
        };
        // The computer's install goes first. Only the entry naming --system goes, and shared data
        // stays for the other two installs.
        uninstalls("system", {onComputer}, true, "--system");
        if (QTest::currentTestFailed())
            return;
        // Asked about every installation that holds a repository, by name.
        QFile file(fx.path("flatpak.log"));
        // The first command of the system round listed all three installations by option.
        QVERIFY(file.open(QIODevice::ReadOnly) && file.readAll().startsWith(
                    "list --user --system --installation=extra --app --columns=application,installation\n"));
        file.close();
        // The user's install goes next. Nothing goes, because the third installation still keeps
        // the id.
        uninstalls({}, {}, true, "--user");
        if (QTest::currentTestFailed())
            return;
        // The last install takes the sandbox, the granted settings and the entry that names no
        // installation.
        uninstalls("Extra Apps", {".var/app/org.example.Atlas", ".config/atlas", plain}, false, "--installation=extra");
    }

    // An entry that runs the id with no installation named belongs to the
    // app once nothing else has the id deployed, also once the app's own
    // deployment went (removed outside Morvane while its review was open).
    void entryOfAnUndeployedApp()
    {
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas");
        const QString entry = ".local/share/applications/atlas.desktop";
        fx.writeText(entry, "[Desktop Entry]\nType=Application\nName=Atlas\nExec=flatpak run org.example.Atlas\n");
        // The app is listed while still deployed; the deployment is then removed behind the
        // engine's back, as the script's uninstall would remove it.
        const Engine::AppInfo app = listedApp("org.example.Atlas");
        QVERIFY(QFile::remove(fx.path(".local/share/flatpak/app/org.example.Atlas/current")));
        QVERIFY(QFile::remove(fx.path(".local/share/flatpak/app/org.example.Atlas/x86_64/stable/active")));
        Engine engine;
        const auto found = engine.findResiduals(app);
        // The first leftover's path, the text before the first space, must be the entry.
        QCOMPARE(describe(found, fx).join(';').section(' ', 0, 0), entry);
        const auto result = engine.uninstall(app, found);
        // Uninstall reports that the app was already gone, yet still moves the one entry.
        QVERIFY(result.appWasGone);
        QCOMPARE(result.leftoversMoved, 1);
        QVERIFY(!FileFacts::exists(fx.path(entry)));
    }

    // What the review read of the app's metadata holds at Uninstall: the
    // places it was granted go as shown, also when the app was removed
    // outside Morvane meanwhile (its metadata with it). A folder put in the
    // app's place meanwhile is a change, not the app gone: nothing goes.
    void reviewsReadingHolds_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("appRemoved");
        QTest::addColumn<bool>("appWasGone");
        QTest::addColumn<int>("moved");
        // moved is 3: the granted settings folder, ~/.atlas and the sandbox.
        QTest::addRow("nothing") << "" << true << false << 3;
        QTest::addRow("the app was uninstalled elsewhere") << "uninstalled" << true << true << 3;
        QTest::addRow("its metadata changed") << "metadata" << true << false << 3;
        QTest::addRow("another folder put in its place") << "replaced" << false << false << 0;
    }
    void reviewsReadingHolds()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, appRemoved);
        QFETCH(bool, appWasGone);
        QFETCH(int, moved);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        // makeFlatpak returns the app's folder in the installation, which the rows below remove or
        // rename.
        const QString folder = makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", ".local/share/flatpak",
                                           {"xdg-config/atlas", "~/.atlas"});
        for (const char* data : {".config/atlas/data", ".atlas/data", ".var/app/org.example.Atlas/data"})
            fx.writeFile(data, 10);
        const Engine::AppInfo app = listedApp("org.example.Atlas");
        Engine engine;
        const auto found = engine.findResiduals(app);
        // Three places are found before anything changes.
        QCOMPARE(found.size(), 3);
        if (meanwhile == "uninstalled") {
            // Removing the whole app folder stands for an uninstall done elsewhere: appWasGone is
            // set, yet the found places still go.
            QDir(folder).removeRecursively();
        } else if (meanwhile == "metadata") {
            // The metadata is rewritten with no grants, and the places found earlier still go.
            fx.writeText(".local/share/flatpak/app/org.example.Atlas/x86_64/stable/" + flatpakCommit() + "/metadata",
                         flatpakMetadata("org.example.Atlas", {}));
        } else if (meanwhile == "replaced") {
            // The folder is renamed and a new empty one is made at its path. That is a different
            // folder, so uninstall refuses and moves nothing.
            QVERIFY(QDir().rename(folder, folder + ".old"));
            fx.makeDir(".local/share/flatpak/app/org.example.Atlas");
        }
        const auto result = engine.uninstall(app, found);
        QCOMPARE(result.appRemoved, appRemoved);
        QCOMPARE(result.appWasGone, appWasGone);
        QCOMPARE(result.leftoversMoved, moved);
        if (!appRemoved)
            QCOMPARE(result.reason, QString("Changed since it was found."));
        // Each place must exist afterwards exactly when nothing moved.
        for (const char* data : {".config/atlas", ".atlas", ".var/app/org.example.Atlas"})
            QCOMPARE(FileFacts::exists(fx.path(data)), moved == 0);
    }

    // The app's own autostart entry (one that runs this install) goes with
    // its menu entries; another program's, or one for another install, stays.
    void ownAutostartEntry_data()
    {
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<QByteArray>("exec"); // $APP: the AppImage's path
        QTest::addColumn<bool>("offered");
        // Runs this user install, with an extra argument after the id.
        QTest::addRow("Flatpak: runs this install") << true << QByteArray("flatpak run --user org.example.Atlas --minimized")
                                                    << true;
        QTest::addRow("Flatpak: runs the computer's") << true << QByteArray("flatpak run --system org.example.Atlas") << false;
        QTest::addRow("Flatpak: another program") << true << QByteArray("/usr/bin/atlas-helper") << false;
        QTest::addRow("AppImage: runs its file") << false << QByteArray("$APP --tray") << true;
        QTest::addRow("AppImage: another file") << false << QByteArray("$APP.old") << false;
    }
    void ownAutostartEntry()
    {
        QFETCH(bool, flatpak);
        QFETCH(QByteArray, exec);
        QFETCH(bool, offered);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas");
        const QString file = makeElf(fx, "Applications/Atlas-2.0.AppImage", 300);
        exec.replace("$APP", FileFacts::encode(file));
        // Inside the autostart folder, which the guard refuses as a whole; a single entry in it
        // may still go.
        const QString entry = ".config/autostart/atlas-tray.desktop";
        fx.writeText(entry, "[Desktop Entry]\nType=Application\nName=Atlas\nExec=" + exec + "\n");
        // The AppImage is listed by the name from its file, Atlas.
        const Engine::AppInfo app = listedApp(flatpak ? "org.example.Atlas" : "Atlas");
        QVERIFY(!app.appURL.isEmpty());
        Engine engine;
        const auto found = engine.findResiduals(app);
        const bool isOffered = std::any_of(found.begin(), found.end(), [&](const auto& r) { return r.url == fx.path(entry); });
        QCOMPARE(isOffered, offered);
        // Uninstall runs in every row; the entry must stay exactly when it was not offered.
        const auto result = engine.uninstall(app, found);
        QVERIFY2(result.appRemoved, qPrintable(result.reason));
        QCOMPARE(result.leftoversLeft, 0);
        QCOMPARE(FileFacts::exists(fx.path(entry)), !offered);
    }

    // A browser's native messaging manifest named by the app's id is the
    // app's (the browser starts the app through it); one of another id is
    // not, and neither is one while another install bears the id.
    void nativeMessagingManifestsNamedByItsId_data()
    {
        QTest::addColumn<bool>("onComputer"); // the computer has the id too
        QTest::addColumn<QStringList>("offered");
        QTest::addRow("the app alone") << false
                                       << QStringList{".mozilla/native-messaging-hosts/org.example.Atlas.json",
                                                      ".config/chromium/NativeMessagingHosts/org.example.Atlas.json"};
        QTest::addRow("the computer keeps the id") << true << QStringList();
    }
    void nativeMessagingManifestsNamedByItsId()
    {
        QFETCH(bool, onComputer);
        QFETCH(QStringList, offered);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas");
        if (onComputer)
            makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", "/var/lib/flatpak");
        // Two manifests named by the id, one named by another id, and one named by the app's name.
        for (const char* manifest : {".mozilla/native-messaging-hosts/org.example.Atlas.json",
                                     ".config/chromium/NativeMessagingHosts/org.example.Atlas.json",
                                     ".mozilla/native-messaging-hosts/org.example.Other.json",
                                     ".config/chromium/NativeMessagingHosts/atlas.json"})
            fx.writeText(manifest, "{\"name\": \"x\", \"type\": \"stdio\"}\n");
        // A browser data file next to the manifests, which no row may touch.
        fx.writeText(".config/chromium/Default/Login Data", "secret");
        // While the computer keeps the id, nothing is offered and shared data stays.
        uninstallsExactlyItsOwn(fx, listedApp("org.example.Atlas"), offered, onComputer);
    }

    // An AppImage reached at two names (hard links in ~/Applications and
    // ~/.local/bin) is one app: one row, its settings offered once, and it
    // goes with both names.
    void hardLinkedAppImageIsOneApp()
    {
        FixtureHome fx(Table::Linux);
        const QString file = makeElf(fx, "Applications/Hard-1.0.AppImage", 300);
        fx.makeDir(".local/bin");
        // A hard link: the same file under a second name, not a symbolic link.
        QVERIFY(::link(FileFacts::encode(file).constData(), FileFacts::encode(fx.path(".local/bin/hard")).constData()) == 0);
        fx.writeFile(".config/Hard/settings", 10);
        const QList<Engine::AppInfo> apps = Engine().installedApps();
        // One app of 300 bytes: the shared file counts once.
        QCOMPARE(describe(apps), QStringList{"Hard|Hard|300"});
        // The second name is recorded as the app's alias.
        QCOMPARE(apps.first().aliases, QStringList{fx.path(".local/bin/hard")});
        uninstallsExactlyItsOwn(fx, apps.first(), {".config/Hard"}, false);
        // Both names must be gone after uninstall.
        QVERIFY(!FileFacts::exists(fx.path(".local/bin/hard")));
        QVERIFY(!FileFacts::exists(file));
    }

    // A place the app may have written that holds another mount (a tmpfs
    // inside its granted folder, or its sandbox) is not offered: no removal
    // takes such a folder whole. Its own other places still are.
    void placeHoldingAMountIsNotOffered_data()
    {
        QTest::addColumn<QString>("mountedIn"); // home-relative
        QTest::addRow("in a granted folder") << ".config/atlas/cloud";
        QTest::addRow("in its sandbox") << ".var/app/org.example.Atlas/cache";
        QTest::addRow("a granted folder itself") << ".atlas";
    }
    void placeHoldingAMountIsNotOffered()
    {
        QFETCH(QString, mountedIn);
        // Without root and a mount namespace of its own, the test cannot mount, so it skips.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addFakeFlatpak(fx, tools);
        makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", ".local/share/flatpak", {"xdg-config/atlas", "~/.atlas"});
        QStringList places = {".config/atlas", ".atlas", ".var/app/org.example.Atlas"};
        for (const QString& place : std::as_const(places))
            fx.writeFile(place + "/data", 10);
        // makeDir returns the full path, which serves as the mount point.
        const QString point = fx.makeDir(mountedIn);
        // Mounts can be made here: a fixture that cannot be is a failure.
        QVERIFY2(MountNamespace::mountTmpfs(point), strerror(errno));
        // A file inside the mount, so the place is not empty.
        fx.writeFile(mountedIn + "/inside", 10);
        Engine engine;
        bool stays = false;
        QStringList got;
        for (const auto& leftover : engine.findResiduals(listedApp("org.example.Atlas"), &stays))
            got << leftover.url.mid(fx.home().size() + 1);
        // The tmpfs is unmounted before the checks, so a failed comparison does not leave the
        // mount in place.
        MountNamespace::unmount(point);
        // Drops the place that is, or contains, the mount point. For example, .config/atlas/cloud
        // drops .config/atlas, and .atlas drops .atlas itself.
        places.removeIf([&mountedIn](const QString& place) { return mountedIn == place || mountedIn.startsWith(place + "/"); });
        got.sort();
        places.sort();
        QCOMPARE(got, places);
        // A held granted place makes the engine report that shared data stays; a sandbox held
        // because of a mount does not.
        QCOMPARE(stays, !mountedIn.startsWith(".var/"));
    }

    // Listing and reviewing read and write nothing in the home when the user
    // has no Flatpak installation: flatpak is asked about the installations
    // that hold a repository alone (it makes one for an installation it is
    // asked about), and not run when none does.
    void aLookWritesNothing_data()
    {
        QTest::addColumn<bool>("onComputer");
        QTest::addColumn<int>("flatpakRuns"); // in each review
        QTest::addRow("no installation") << false << 0;
        QTest::addRow("the computer's alone") << true << 1;
    }
    void aLookWritesNothing()
    {
        QFETCH(bool, onComputer);
        QFETCH(int, flatpakRuns);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // The log path starts with a slash, so it is the fixture's path outside the home, and
        // writing it leaves the home's listing unchanged.
        const QString log = fx.path("/flatpak.log");
        // This script only logs its arguments and prints nothing.
        tools.add("flatpak", "echo \"$*\" >> '" + FileFacts::encode(log) + "'");
        // In this row only the computer has an installation.
        if (onComputer)
            makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", "/var/lib/flatpak");
        // One AppImage, listed in both rows.
        makeElf(fx, "Applications/Notes-1.0.AppImage", 300);
        // Every entry below the home, hidden and special files included, sorted, so the before and
        // after listings compare exactly.
        const auto tree = [&fx] {
            QStringList out;
            QDirIterator it(fx.home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                out << it.next();
            out.sort();
            return out;
        };
        const QStringList before = tree();
        Engine engine;
        const QList<Engine::AppInfo> apps = engine.installedApps();
        // The AppImage, plus the computer's Flatpak in the second row.
        QCOMPARE(apps.size(), onComputer ? 2 : 1);
        // findResiduals for each app; none of these calls may change the home.
        for (const Engine::AppInfo& app : apps)
            engine.findResiduals(app);
        QCOMPARE(tree(), before);
        // Runs are counted per app looked at: two runs when the computer has an installation, none
        // otherwise. Listing itself adds none.
        QCOMPARE(tools.runs("flatpak"), flatpakRuns * int(apps.size()));
        if (flatpakRuns > 0) {
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Both lines ask about the computer alone, because the user's installation holds no
            // repository.
            QCOMPARE(file.readAll(), QByteArray("list --system --app --columns=application,installation\n").repeated(2));
        }
    }

    // The user's Flatpak app's sandbox stays while any other installation
    // Flatpak knows holds its id: the computer's (FLATPAK_SYSTEM_DIR, else
    // /var/lib/flatpak), one an installations.d file names, or one only
    // `flatpak list` names.
    void everyInstallationHoldsTheSandbox_data()
    {
        QTest::addColumn<QString>("systemDir"); // FLATPAK_SYSTEM_DIR below the root; empty: the default
        QTest::addColumn<QString>("installation"); // where else the id is installed, below the root
        QTest::addColumn<QByteArray>("conf");   // an installations.d file; $PATH: its folder
        QTest::addColumn<QByteArray>("listed"); // what the stand-in flatpak lists
        QTest::addColumn<bool>("offered");
        // With no other installation, the sandbox is offered and nothing stays.
        QTest::addRow("alone") << "" << "" << QByteArray() << QByteArray() << true;
        QTest::addRow("the computer's, at FLATPAK_SYSTEM_DIR") << "/srv/flatpak" << "/srv/flatpak" << QByteArray()
                                                               << QByteArray() << false;
        // With FLATPAK_SYSTEM_DIR set, /var/lib/flatpak is not the computer's installation.
        QTest::addRow("the default place while FLATPAK_SYSTEM_DIR names another")
            << "/srv/flatpak" << "/var/lib/flatpak" << QByteArray() << QByteArray() << true;
        QTest::addRow("one an installations.d file names")
            << "" << "/opt/extra" << QByteArray("[Installation \"extra\"]\nPath=$PATH\n") << QByteArray() << false;
        // A relative Path in installations.d names no installation.
        QTest::addRow("one named with a relative path: none")
            << "" << "/opt/extra" << QByteArray("[Installation \"extra\"]\nPath=opt/extra\n") << QByteArray() << true;
        // The list names an installation that no folder reveals.
        QTest::addRow("one flatpak alone lists") << "" << "" << QByteArray()
                                                 << QByteArray("org.example.App\tuser\norg.example.App\tsystem (elsewhere)\n")
                                                 << false;
        // A list that names only the user's own install holds nothing back.
        QTest::addRow("flatpak lists the user's own") << "" << "" << QByteArray() << QByteArray("org.example.App\tuser\n")
                                                      << true;
    }
    void everyInstallationHoldsTheSandbox()
    {
        QFETCH(QString, systemDir);
        QFETCH(QString, installation);
        QFETCH(QByteArray, conf);
        QFETCH(QByteArray, listed);
        QFETCH(bool, offered);
        FixtureHome fx(Table::Linux);
        std::optional<EnvironmentValue> system;
        // The variable is set only when a row names a folder.
        if (!systemDir.isEmpty())
            system.emplace("FLATPAK_SYSTEM_DIR", FileFacts::encode(fx.path(systemDir)));
        FakeTools tools;
        // The flatpak script prints the row's list text and nothing else.
        tools.printing("flatpak", listed);
        makeFlatpak(fx, "org.example.App", 1000, true, "App");
        if (!installation.isEmpty())
            makeFlatpak(fx, "org.example.App", 1000, true, "App", installation);
        if (!conf.isEmpty())
            fx.writeText("/etc/flatpak/installations.d/extra.conf", conf.replace("$PATH", FileFacts::encode(fx.path(installation))));
        fx.writeFile(".var/app/org.example.App/data", 10);
        Engine engine;
        bool stays = false;
        const auto found = engine.findResiduals(listedApp("org.example.App"), &stays);
        // The sandbox is the only place, so the result is one leftover or none.
        QCOMPARE(found.size(), offered ? 1 : 0);
        QCOMPARE(stays, !offered);
    }

    // An app deployed in two branches is offered what each branch's metadata
    // grants (Uninstall takes both), not only what the current one grants.
    void everyBranchsGrantsAreOffered()
    {
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // Only the user's install is listed.
        tools.printing("flatpak", "org.example.Sketch\tuser\n");
        // The stable branch, with its flag false and no name, grants settings; the beta branch,
        // current and named, grants the cache.
        makeFlatpak(fx, "org.example.Sketch", 1000, false, {}, ".local/share/flatpak", {"xdg-config/sketch"}, "stable");
        makeFlatpak(fx, "org.example.Sketch", 1000, true, "Sketch", ".local/share/flatpak", {"xdg-cache/sketch"}, "beta");
        // sketcher holds the name inside a longer word and is not offered.
        for (const char* data : {".config/sketch", ".cache/sketch", ".var/app/org.example.Sketch", ".config/sketcher"})
            fx.writeFile(QString(data) + "/data", 10);
        Engine engine;
        bool stays = false;
        QStringList found;
        for (const Engine::ResidualFile& residual : engine.findResiduals(listedApp("org.example.Sketch"), &stays))
            found << residual.url.mid(fx.home().size() + 1);
        found.sort();
        // Both branches' grants plus the sandbox.
        QCOMPARE(found, (QStringList{".cache/sketch", ".config/sketch", ".var/app/org.example.Sketch"}));
    }

    // Another program holds a name when the name, as it is or less one
    // suffix, equals one of its names or a run of their pieces, ignoring case.
    void holdsByNamePieces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        QTest::addRow("a piece of the entry's name") << "chromium" << true;
        QTest::addRow("a piece of the program's name") << "Chromium" << true;
        // Two adjacent pieces of the title, joined by a dash.
        QTest::addRow("two pieces of the Name") << "web-browser" << true;
        QTest::addRow("the Name whole") << "Chromium Web Browser" << true;
        // Pieces that are not adjacent, or are merged into one word, do not hold.
        QTest::addRow("pieces not next to each other") << "web chromium.conf" << false;
        QTest::addRow("pieces joined") << "chromiumweb" << false;
        // A suffix is dropped first, leaving a whole piece of a program's id.
        QTest::addRow("a piece with a suffix") << "protonmail.conf" << true;
        // The last piece of a program's id holds the name.
        QTest::addRow("the last piece of an id") << "Evince" << true;
        // The leading pieces of an id count as a run too.
        QTest::addRow("the vendor pieces of an id") << "org.gnome" << true;
        // A word longer than a piece is not held.
        QTest::addRow("a longer word") << "protonmails" << false;
        QTest::addRow("no one's") << "quillmark" << false;
    }
    void holdsByNamePieces()
    {
        QFETCH(QString, name);
        QFETCH(bool, held);
        FixtureHome fx(Table::Linux);
        InstalledElsewhere::Lists lists;
        // Builds a program record: its id, its title, the last path piece of its first Exec word
        // (/usr/bin/x gives x), its entry under /usr/share/applications, the Exec words, and two
        // empty fields.
        const auto program = [](const QString& id, const QString& title, const QStringList& exec) {
            return AppSources::Program{id, title, exec.value(0).section('/', -1), "/usr/share/applications/" + id + ".desktop",
                                       exec, {}, {}};
        };
        lists.programs = {program("chromium-browser", "Chromium Web Browser", {"/usr/bin/chromium-browser"}),
                          program("protonmail-bridge", "Proton Mail Bridge", {"protonmail-bridge"}),
                          program("org.gnome.Evince", "Document Viewer", {"evince"})};
        // The app asked about is an AppImage; quillmark, its name's look-alike, is held by none of
        // the listed programs.
        const AppSources::Source self{AppSources::Kind::appImage, fx.path("Applications/Quill.AppImage"), "quill", "Quill",
                                      {}, {}, {}, {}, {}};
        // answers is asked with the three programs above as everything else installed.
        QCOMPARE(InstalledElsewhere(self, lists).answers(name), held);
    }

    // What the system names as an app's own, whatever it is called (a
    // Flatpak's grant, a link on PATH), is admitted only where such a thing
    // lies and never when it is shared, the desktop's, the user's own files
    // or a place that holds others; anything else keeps the name rule.
    void guardAdmitsOwnPaths_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("own"); // named in the scope's own paths
        QTest::addColumn<bool>("admitted");
        QTest::addRow("granted settings") << ".config/foo" << true << true;
        QTest::addRow("granted data") << ".local/share/foo" << true << true;
        QTest::addRow("granted cache") << ".cache/foo" << true << true;
        QTest::addRow("a hidden folder of the home") << ".foo" << true << true;
        QTest::addRow("a link on PATH in the home") << ".local/bin/foo" << true << true;
        QTest::addRow("not named as own: the name rule") << ".config/foo" << false << false;
        // Own paths are admitted only where such things lie: a visible home folder is not such a
        // place.
        QTest::addRow("a visible folder of the home") << "foo" << true << false;
        QTest::addRow("deeper than one entry") << ".config/foo/bar" << true << false;
        QTest::addRow("a folder not on PATH") << "bin/foo" << true << false;
        QTest::addRow("a whole base") << ".config" << true << false;
        QTest::addRow("a folder holding the bases") << ".local" << true << false;
        QTest::addRow("a folder holding the sandboxes") << ".var" << true << false;
        // A sandbox is not admitted through own paths.
        QTest::addRow("the sandboxes' folder's entry") << ".var/app/foo" << true << false;
        QTest::addRow("autostart") << ".config/autostart" << true << false;
        QTest::addRow("the menu entries") << ".local/share/applications" << true << false;
        QTest::addRow("keys") << ".ssh" << true << false;
        QTest::addRow("a keyring") << ".local/share/keyrings" << true << false;
        QTest::addRow("a mail store") << ".config/evolution" << true << false;
        QTest::addRow("Thunderbird's profiles") << ".thunderbird" << true << false;
        QTest::addRow("a cluster's config") << ".kube" << true << false;
        QTest::addRow("a coin wallet") << ".bitcoin" << true << false;
        QTest::addRow("the desktop's themes, a hidden folder") << ".themes" << true << false;
        QTest::addRow("the desktop's fonts, a hidden folder") << ".fonts" << true << false;
        QTest::addRow("a folder holding browser profiles") << ".mozilla" << true << false;
        // The app's own override file is admitted, but the global file and other Flatpak files are
        // not.
        QTest::addRow("the app's override file") << ".local/share/flatpak/overrides/org.example.App" << true << true;
        QTest::addRow("the override file of every app") << ".local/share/flatpak/overrides/global" << true << false;
        QTest::addRow("another file of Flatpak's") << ".local/share/flatpak/org.example.App" << true << false;
        // A manifest named by an id is admitted; one named otherwise, and the folder itself, are
        // not.
        QTest::addRow("a browser's native messaging manifest named by an id")
            << ".mozilla/native-messaging-hosts/org.example.App.json" << true << true;
        QTest::addRow("a manifest named by no id") << ".mozilla/native-messaging-hosts/app.json" << true << false;
        QTest::addRow("the manifests' folder") << ".mozilla/native-messaging-hosts" << true << false;
        QTest::addRow("a link on PATH in a personal folder") << "Documents/bin/foo" << true << false;
    }
    void guardAdmitsOwnPaths()
    {
        QFETCH(QString, relative);
        QFETCH(bool, own);
        QFETCH(bool, admitted);
        FixtureHome fx(Table::Linux);
        // PATH names ~/.local/bin and ~/Documents/bin, so the rows can tell a PATH folder in a
        // hidden base from one in a personal folder.
        const EnvironmentValue path("PATH", "/usr/bin:" + FileFacts::encode(fx.path(".local/bin")) + ":"
                                                + FileFacts::encode(fx.path("Documents/bin")));
        const QString full = fx.path(relative);
        // Own rows pass the path itself as the scope's own path; the only term is the id.
        const auto reason = DeletionGuard::refusalReason(
            full, DeletionGuard::Scope::makeResiduals({"org.example.App"}, {}, own ? QStringList{full} : QStringList()),
            fx.home());
        // The path must be refused exactly when not admitted; the message shows the reason.
        QVERIFY2(reason.has_value() != admitted, qPrintable(reason.value_or("admitted")));
    }

    // Links inside one folder: followed while they stay inside it.
    void linksWithin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("leadsTo"); // below the installation; empty: not followed
        QTest::addRow("relative links down and up") << "exports/entry.desktop" << "app/x/commit/entry.desktop";
        QTest::addRow("absolute link inside") << "exports/absolute.desktop" << "app/x/commit/entry.desktop";
        QTest::addRow("relative link out") << "exports/out.desktop" << "";
        QTest::addRow("absolute link out") << "exports/absolute-out.desktop" << "";
        QTest::addRow("folder link out on the way") << "exports/via/entry.desktop" << "";
        QTest::addRow("up past the installation and back in") << "exports/around.desktop" << "";
        QTest::addRow("loop") << "exports/loop.desktop" << "";
        QTest::addRow("dangling") << "exports/dangling.desktop" << "";
        QTest::addRow("a file on the way") << "app/x/commit/entry.desktop/more" << "";
        QTest::addRow("outside to begin with") << "../outside.desktop" << "";
        QTest::addRow("absolute link to a sibling named as the installation and more") << "exports/sibling.desktop" << "";
    }
    void linksWithin()
    {
        QFETCH(QString, path);
        QFETCH(QString, leadsTo);
        FixtureHome fx(Table::Linux);
        // The folder that links must stay within.
        const QString root = fx.path("flatpak");
        fx.writeText("flatpak/app/x/commit/entry.desktop", "[Desktop Entry]\nName=Inside\n");
        // current is a relative link to commit, so resolved paths show commit in its place.
        fx.makeLink("flatpak/app/x/current", "commit");
        // Down via exports, up one level, into current: resolves to the commit's entry.
        fx.makeLink("flatpak/exports/entry.desktop", "../app/x/current/entry.desktop");
        // An absolute link into the root resolves the same way.
        fx.makeLink("flatpak/exports/absolute.desktop", root + "/app/x/current/entry.desktop");
        fx.writeText("outside.desktop", "[Desktop Entry]\nName=Outside\n");
        fx.makeLink("flatpak/exports/out.desktop", "../../outside.desktop");
        fx.makeLink("flatpak/exports/absolute-out.desktop", fx.path("outside.desktop"));
        fx.writeText("elsewhere/entry.desktop", "[Desktop Entry]\nName=Outside\n");
        // A folder link in the middle of the path leads out of the root.
        fx.makeLink("flatpak/exports/via", "../../elsewhere");
        // Climbs above the root into the home and comes back in; refused even though it ends
        // inside.
        fx.makeLink("flatpak/exports/around.desktop", "../../flatpak/app/x/current/entry.desktop");
        // A link to itself, and below a link to nothing; neither is followed.
        fx.makeLink("flatpak/exports/loop.desktop", "loop.desktop");
        fx.makeLink("flatpak/exports/dangling.desktop", "../app/none.desktop");
        // The sibling's entry, and one where a prefix compared as text
        // would land ("flatpak" + "-x/..." read as "flatpak/-x/...").
        fx.writeText("flatpak-x/app/x/commit/entry.desktop", "[Desktop Entry]\nName=Outside\n");
        fx.writeText("flatpak/-x/app/x/commit/entry.desktop", "[Desktop Entry]\nName=Inside\n");
        // An absolute link to the sibling flatpak-x, whose path starts with the root's text.
        fx.makeLink("flatpak/exports/sibling.desktop", root + "-x/app/x/commit/entry.desktop");
        const QString full = fx.path("flatpak/" + path);
        // resolve gives the real path, with current replaced by commit, or nothing at all.
        QCOMPARE(LinksWithin::resolve(root, full).value_or(QString()), leadsTo.isEmpty() ? QString() : root + "/" + leadsTo);
        // readWithin reads an entry only where resolve follows, and the name shows which file was
        // read.
        const auto entry = DesktopEntryReader::readWithin(root, full);
        QCOMPARE(entry.has_value(), !leadsTo.isEmpty());
        if (entry)
            QCOMPARE(entry->name, QString("Inside"));
    }

    // A folder of entries beside an installation whose name extends the
    // installation's (<installation>-x/exports/...) is not that
    // installation's: its entries are read as any other (links followed)
    // and are none of the installation's exports.
    void siblingOfAnInstallationIsNotIt()
    {
        FixtureHome fx(Table::Linux);
        const QString sibling = ".local/share/flatpak-x";
        // An entry in a sibling folder whose name extends flatpak, laid out like a deployment.
        fx.writeText(sibling + "/app/org.example.App/current/active/export/share/applications/org.example.App.desktop",
                     flatpakEntry("org.example.App", "Sibling App"));
        fx.makeLink(sibling + "/exports/share/applications/org.example.App.desktop",
                    "../../../app/org.example.App/current/active/export/share/applications/org.example.App.desktop");
        // Only the sibling's exports are searched.
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", FileFacts::encode(fx.path(sibling + "/exports/share")));
        // No deadline, and at most 100 programs.
        const QList<AppSources::Program> programs = AppSources::systemPrograms(QDeadlineTimer::Forever, 100);
        const auto it = std::find_if(programs.begin(), programs.end(),
                                     [](const AppSources::Program& p) { return p.id == "org.example.App"; });
        QVERIFY(it != programs.end());
        QCOMPARE(it->name, QString("Sibling App"));
        // The entry is read through its link and named from it, but attributed to no installation.
        QCOMPARE(it->installation, QString());
    }

    // What else is installed is read under one bound (the hook tests
    // shorten): a Flatpak command that outlives it leaves no time for the
    // system's programs, and whatever is named after the app stays then (a
    // Flatpak's grant, an AppImage's data named by its id), as it does when
    // the bound has passed before anything was read; the sandbox, known from
    // the installations' folders, and the entry that runs the app are still
    // offered.
    void installedListsShareOneBound_data()
    {
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<bool>("flatpakHangs");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("flatpakRuns");
        const QStringList sandbox = {".var/app/org.example.Notes"};
        const QStringList entry = {".local/share/applications/org.example.Notes.desktop"};
        // Three rows per kind: in time, a bound already passed, and a hanging list.
        for (const bool flatpak : {true, false}) {
            // own is what is offered whatever the bound: the sandbox for the Flatpak, the entry
            // for the AppImage. all adds the place named after the app, which is offered only in
            // time.
            const QStringList own = flatpak ? sandbox : entry;
            const QStringList all = own + QStringList{flatpak ? ".config/notes" : ".config/org.example.Notes"};
            const char* kind = flatpak ? "Flatpak" : "AppImage";
            // A 10 s bound with an instant script: everything is offered, and flatpak runs once.
            QTest::addRow("%s: in time", kind) << flatpak << 10'000 << false << all << 1;
            // A 0 ms bound has passed before anything is read, so flatpak is never run.
            QTest::addRow("%s: passed before anything was read", kind) << flatpak << 0 << false << own << 0;
            // A 300 ms bound while flatpak sleeps 30 s: flatpak ran, and the rest was not read.
            QTest::addRow("%s: the Flatpak list outlives it", kind) << flatpak << 300 << true << own << 1;
        }
    }
    void installedListsShareOneBound()
    {
        QFETCH(bool, flatpak);
        QFETCH(int, boundMs);
        QFETCH(bool, flatpakHangs);
        QFETCH(QStringList, offered);
        QFETCH(int, flatpakRuns);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // exec replaces the shell with sleep, so the running process is sleep itself.
        tools.add("flatpak", flatpakHangs ? "exec sleep 30" : "exit 0");
        // The user's Flatpak installation, which flatpak is asked about.
        fx.writeText(".local/share/flatpak/repo/config", "[core]\nrepo_version=1\n");
        if (flatpak) {
            makeFlatpak(fx, "org.example.Notes", 1000, true, "Notes", ".local/share/flatpak", {"xdg-config/notes"});
        } else {
            const QString file = makeElf(fx, "Applications/Notes-1.0.AppImage", 100);
            fx.writeText(".local/share/applications/org.example.Notes.desktop",
                         "[Desktop Entry]\nName=Notes\nExec=" + FileFacts::encode(file) + "\n");
        }
        // A Flatpak's settings named by its id are not what it was granted.
        const QStringList data = flatpak ? QStringList{".config/notes", ".config/org.example.Notes", ".var/app/org.example.Notes"}
                                         : QStringList{".config/org.example.Notes"};
        // In Flatpak rows a settings folder named by the id is written too, and it is never
        // offered, since it was not granted.
        for (const QString& folder : data)
            fx.writeFile(folder + "/x", 10);
        // The bound used by this test; the function run after each test sets it back.
        Engine::setInstalledListBound(std::chrono::milliseconds(boundMs));
        const Engine::AppInfo app = listedApp("org.example.Notes");
        Engine engine;
        bool stays = false;
        QStringList got;
        for (const auto& leftover : engine.findResiduals(app, &stays))
            got << leftover.url.mid(fx.home().size() + 1);
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
        // Shared data stays exactly when only the own place was offered.
        QCOMPARE(stays, offered.size() < 2);
        QCOMPARE(tools.runs("flatpak"), flatpakRuns);
    }

    // The system's programs are read until the deadline has passed or the
    // limit is reached, and say whether they were read whole.
    void systemProgramsHonourTheirBounds_data()
    {
        QTest::addColumn<int>("deadlineMs"); // -1: none
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("whole");
        // 45 is the 5 entries plus the 40 programs.
        QTest::addRow("no deadline") << -1 << 1000 << 45 << true;
        // A 0 ms deadline has already passed: nothing is listed, and the list is not whole.
        QTest::addRow("deadline passed") << 0 << 1000 << 0 << false;
        // Listing stops at the limit of 10, so the list is not whole.
        QTest::addRow("limit reached") << -1 << 10 << 10 << false;
    }
    void systemProgramsHonourTheirBounds()
    {
        QFETCH(int, deadlineMs);
        QFETCH(int, limit);
        QFETCH(int, listed);
        QFETCH(bool, whole);
        FixtureHome fx(Table::Linux);
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/usr/share");
        const EnvironmentValue path("PATH", "/usr/bin");
        for (int i = 0; i < 5; ++i)
            fx.writeText(QString("/usr/share/applications/app%1.desktop").arg(i), "[Desktop Entry]\nName=App\nExec=app\n");
        for (int i = 0; i < 40; ++i)
            fx.writeText(QString("/usr/bin/tool%1").arg(i), "#!/bin/sh\n");
        // Starts true, so the call must be the one that writes false.
        bool read = true;
        // -1 means no deadline.
        const QDeadlineTimer deadline = deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(deadlineMs);
        QCOMPARE(AppSources::systemPrograms(deadline, limit, &read).size(), listed);
        QCOMPARE(read, whole);
    }

    void installedAppsMacOS()
    {
        FixtureHome fx(Table::macOS);
        // The display name is preferred over the bundle name in the expected list.
        const qint64 zoom = makeBundle(fx, "/Applications/Zoom.app",
                                       {{"CFBundleIdentifier", "us.zoom"}, {"CFBundleDisplayName", "Zoom"}, {"CFBundleName", "zm"}}, true);
        // Without a leading slash this is the home's Applications folder; the bundle has a
        // lower-case name.
        const qint64 calendar = makeBundle(fx, "Applications/calendar.app", {{"CFBundleIdentifier", "x.calendar"}, {"CFBundleName", "calendar"}}, false);
        // A bundle with no name keys is named after its bundle file.
        const qint64 plain = makeBundle(fx, "/Applications/Plain.app", {{"CFBundleIdentifier", "x.plain"}}, false);
        // The same id in the system's and the home's Applications, at 10 and 20 bytes; both are
        // listed.
        const qint64 same1 = makeBundle(fx, "/Applications/Same.app", {{"CFBundleIdentifier", "x.same"}}, true, 10);
        const qint64 same2 = makeBundle(fx, "Applications/Same.app", {{"CFBundleIdentifier", "x.same"}}, true, 20);
        // An upper-case .APP extension is not listed.
        makeBundle(fx, "/Applications/Tool.APP", {{"CFBundleIdentifier", "x.tool"}}, true);
        // A bundle with no identifier is not listed.
        makeBundle(fx, "/Applications/NoId.app", {{"CFBundleName", "NoId"}}, true);
        // A bundle inside a subfolder is not listed.
        makeBundle(fx, "/Applications/Sub/Inner.app", {{"CFBundleIdentifier", "x.inner"}}, true);
        // A cut-short plist, and below a 2 MiB one (2 << 20 bytes), give no identifier.
        fx.writeText("/Applications/Broken.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier");
        fx.writeFile("/Applications/Huge.app/Contents/Info.plist", 2 << 20);
        // A link to another bundle is not a second row.
        fx.makeLink("/Applications/Link.app", fx.path("/Applications/Zoom.app"));

        Engine engine;
        const auto apps = engine.installedApps();
        // The expected order puts upper-case names before the lower-case calendar, and the
        // /Applications copy of Same first.
        QCOMPARE(describe(apps), (QStringList{QString("Plain|x.plain|%1").arg(plain), QString("Same|x.same|%1").arg(same1),
                                              QString("Same|x.same|%1").arg(same2), QString("Zoom|us.zoom|%1").arg(zoom),
                                              QString("calendar|x.calendar|%1").arg(calendar)}));
        // Two installs of one id keep distinct records.
        QVERIFY(apps[1].id != apps[2].id);
        // Listing fills in no residuals.
        for (const auto& app : apps)
            QVERIFY(app.residuals.isEmpty());
    }

    void installedAppsLinux()
    {
        FixtureHome fx(Table::Linux);
        makeFlatpak(fx, "org.gnome.Calculator", 1000, true, "Calculator");
        // A Flatpak without a name is listed by its id.
        makeFlatpak(fx, "org.example.Bare", 500);
        // A Flatpak with its flag false is not listed.
        makeFlatpak(fx, "org.example.NoCurrent", 500, false);
        // An id that starts with a dash is not listed.
        makeFlatpak(fx, "-rf", 500);
        // The version and architecture are cut, leaving Notes.
        makeElf(fx, "Applications/Notes-1.5.3-x86_64.AppImage", 300);
        // An ELF in ~/.local/bin is listed by its name; the one below with its flag false is not.
        makeElf(fx, ".local/bin/tool", 200);
        makeElf(fx, ".local/bin/plain", 200, false);
        // A link to the Notes AppImage adds no row.
        fx.makeLink(".local/bin/link.AppImage", fx.path("Applications/Notes-1.5.3-x86_64.AppImage"));
        // A folder with an AppImage's name is not listed.
        fx.writeFile("Applications/x.AppImage/inside", 10);
        const QString sketch = makeElf(fx, "Applications/Sketch_2.AppImage", 400);
        // The entry names the AppImage Sketch Pad, and its id comes from the entry's file name.
        fx.writeText(".local/share/applications/sketchpad.desktop",
                     "[Desktop Entry]\nName=Sketch Pad\nExec=\"" + FileFacts::encode(sketch) + "\" %U\n");

        Engine engine;
        QStringList measured;
        // The callback receives each listed app; the first argument is left default.
        const auto apps = engine.installedApps({}, [&measured](const Engine::AppInfo& a) { measured << a.name; });
        QCOMPARE(describe(apps), (QStringList{"Calculator|org.gnome.Calculator|1000", "Notes|Notes|300",
                                              "Sketch Pad|sketchpad|400", "org.example.Bare|org.example.Bare|500",
                                              "tool|tool|200"}));
        // Sorted, so only which apps were passed matters, not the order they came in.
        measured.sort();
        QCOMPARE(measured, (QStringList{"Calculator", "Notes", "Sketch Pad", "org.example.Bare", "tool"}));
    }

    // Icons are read while listing: a Flatpak app's exported icon (a relative
    // link into its deployment, as Flatpak exports it), an absolute path, a
    // scalable icon of the user's theme folder, a name no folder has (kept
    // for the icon theme) and a pipe (never read).
    void appIcons()
    {
        FixtureHome fx(Table::Linux);
        // Writes a menu entry with a name, an Exec line and an Icon line.
        const auto entry = [&fx](const QString& relative, const QString& name, const QString& exec, const QString& icon) {
            fx.writeText(relative, "[Desktop Entry]\nName=" + name.toUtf8() + "\nExec=" + FileFacts::encode(exec)
                                       + "\nIcon=" + FileFacts::encode(icon) + "\n");
        };
        // Saves a square PNG and returns its path, or an empty string when saving failed.
        const auto png = [&fx](const QString& relative, int side, QColor colour) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(colour);
            const QString path = fx.path(relative);
            QDir().mkpath(QFileInfo(path).path());
            return image.save(path) ? path : QString();
        };
        makeFlatpak(fx, "org.example.Paint", 1000, true, "Paint");
        QVERIFY(exportFlatpakIcon(fx, "org.example.Paint", 64, Qt::red));
        const QString sketch = makeElf(fx, "Applications/Sketch.AppImage", 100);
        // An absolute icon path to a 16-pixel image is kept at 16 pixels.
        entry(".local/share/applications/sketch.desktop", "Sketch", sketch, png("pictures/sketch.png", 16, Qt::blue));
        const QString draw = makeElf(fx, "Applications/Draw.AppImage", 100);
        // The icon name draw is found as an SVG in the user's hicolor scalable folder and rendered
        // at the listing's icon size.
        entry(".local/share/applications/draw.desktop", "Draw", draw, "draw");
        fx.writeText(".local/share/icons/hicolor/scalable/apps/draw.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                     "fill='#00ff00'/></svg>");
        const QString tool = makeElf(fx, "Applications/Tool.AppImage", 100);
        // A name no folder holds yields no image, but the name is kept for the theme.
        entry(".local/share/applications/tool.desktop", "Tool", tool, "no-such-icon");
        const QString piped = makeElf(fx, "Applications/Piped.AppImage", 100);
        // A named pipe sits where an icon file would be; opening it for reading would wait for a
        // writer, and the app gets no icon.
        QVERIFY(::mkfifo(FileFacts::encode(fx.path("pictures/pipe.png")).constData(), 0644) == 0);
        entry(".local/share/applications/piped.desktop", "Piped", piped, fx.path("pictures/pipe.png"));

        Engine engine;
        QMap<QString, Engine::AppInfo> byName;
        for (const auto& app : engine.installedApps())
            byName.insert(app.name, app);
        // Five apps: the Flatpak and four AppImages.
        QCOMPARE(byName.size(), 5);
        const int side = Engine::iconPixels();
        // The exported 64-pixel icon is delivered at the listing's size.
        QCOMPARE(byName["Paint"].icon.size(), QSize(side, side));
        QCOMPARE(byName["Paint"].icon.pixelColor(side / 2, side / 2), QColor(Qt::red));
        QCOMPARE(byName["Sketch"].icon.size(), QSize(16, 16));
        QCOMPARE(byName["Sketch"].icon.pixelColor(8, 8), QColor(Qt::blue));
        QCOMPARE(byName["Draw"].icon.size(), QSize(side, side));
        QCOMPARE(byName["Draw"].icon.pixelColor(side / 2, side / 2), QColor(Qt::green));
        QVERIFY(byName["Tool"].icon.isNull());
        QCOMPARE(byName["Tool"].iconName, QString("no-such-icon"));
        QVERIFY(byName["Piped"].icon.isNull());
    }

    void appImageName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // The version and architecture are cut from the file name.
        QTest::addRow("version and arch") << "Notes-1.5.3-x86_64.AppImage" << "Notes";
        QTest::addRow("underscore version") << "Sketch_2.AppImage" << "Sketch";
        // A lower-case extension is cut too; a dash not followed by a digit stays part of the
        // name.
        QTest::addRow("dash without digit kept") << "my-app.appimage" << "my-app";
        QTest::addRow("no extension") << "tool" << "tool";
        // When the cut would leave nothing, the name stays -1.
        QTest::addRow("nothing before the cut") << "-1.AppImage" << "-1";
    }
    void appImageName()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(AppSources::appImageName(file), name);
    }

    // Malformed, oversized or wrongly typed lists count as missing keys.
    void bundleInfoParse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("hasIdentifier");
        // Binary and XML plists both parse.
        QTest::addRow("binary") << plistBytes({{"CFBundleIdentifier", "a.b"}}, true) << true;
        QTest::addRow("XML") << plistBytes({{"CFBundleIdentifier", "a.b"}}, false) << true;
        // Cut at 60 bytes, so the plist is unfinished.
        QTest::addRow("cut short") << plistBytes({{"CFBundleIdentifier", "a.b"}}, false).left(60) << false;
        // The explicit length keeps the leading zero byte, which would otherwise end the literal.
        QTest::addRow("garbage") << QByteArray("\x00\x01garbage", 9) << false;
        // 1 << 20 added spaces push the data over one megabyte.
        QTest::addRow("over one megabyte") << (plistBytes({{"CFBundleIdentifier", "a.b"}}, false) + QByteArray(1 << 20, ' '))
                                           << false;
    }
    void bundleInfoParse()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, hasIdentifier);
        QCOMPARE(BundleInfo::parse(data).identifier.has_value(), hasIdentifier);
    }

    void desktopEntryParse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("exec");
        // The quoted program is kept whole, and %U is dropped.
        QTest::addRow("quoted program, a field code dropped")
            << QByteArray("[Desktop Entry]\nName=A B\nExec=\"/x/my app\" --flag %U\n") << "A B"
            << QStringList{"/x/my app", "--flag"};
        // An unbalanced quote gives no Exec words but keeps the name.
        QTest::addRow("unbalanced quote") << QByteArray("[Desktop Entry]\nName=A\nExec=\"/x\n") << "A" << QStringList{};
        // The value's own escapes are undone first (a doubled backslash becomes one, backslash-s a
        // space). Then the quoting rules turn backslash-quote and backslash-dollar inside the
        // quotes into plain characters.
        QTest::addRow("escapes in quotes, and of the string")
            << QByteArray("[Desktop Entry]\nName=A\nExec=\"/x/a \\\\\"b\\\\\" \\\\$c\"\\s--y\n") << "A"
            << QStringList{"/x/a \"b\" $c", "--y"};
        // Field codes are cut out of an argument, %i, %c and %k vanish, and %% becomes a single %.
        QTest::addRow("field codes inside an argument, a doubled percent sign kept as one")
            << QByteArray("[Desktop Entry]\nName=A\nExec=app --file=%f --rate=50%% %i %c %k\n") << "A"
            << QStringList{"app", "--file=", "--rate=50%"};
        // env's -u with its variable, and each NAME=value setting, are skipped, leaving the
        // program.
        QTest::addRow("env and its settings passed over")
            << QByteArray("[Desktop Entry]\nName=A\nExec=env -u LANG APPIMAGE_SILENT=1 A=\"b c\" /x/Tally.AppImage %U\n")
            << "A" << QStringList{"/x/Tally.AppImage"};
        // env -S cannot be followed, so the words stay as written.
        QTest::addRow("env with an option it cannot read") << QByteArray("[Desktop Entry]\nName=A\nExec=env -S \"a b\"\n")
                                                           << "A" << QStringList{"env", "-S", "a b"};
        // Single quotes group words as a shell groups them.
        QTest::addRow("single quotes as a shell reads them")
            << QByteArray("[Desktop Entry]\nName=A\nExec='/x/my app' x\n") << "A" << QStringList{"/x/my app", "x"};
        // Without the Desktop Entry group nothing is read.
        QTest::addRow("no group") << QByteArray("Name=A\nExec=/x\n") << "" << QStringList{};
    }
    void desktopEntryParse()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        QFETCH(QStringList, exec);
        const auto entry = DesktopEntryReader::parse(data);
        // value_or makes an absent entry and an empty one compare alike.
        QCOMPARE(entry.value_or(DesktopEntryReader::Entry{}).name, name);
        QCOMPARE(entry.value_or(DesktopEntryReader::Entry{}).exec, exec);
    }

    // The fake flatpak's script, then what the removal did.
    void uninstallFlatpak_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("removed");
        // Removes the app's current and the stable branch's active, which uninstall then counts as
        // removed.
        const QByteArray undeploy = "rm -f \"$APPDIR/current\" \"$APPDIR/x86_64/stable/active\"; ";
        QTest::addRow("exit 0 and gone") << undeploy + "exit 0" << true;
        QTest::addRow("exit 1") << undeploy + "exit 1" << false;
        // Only current is removed; the branch's active remains, so the app is not removed.
        QTest::addRow("exit 0, a branch still there") << QByteArray("rm -f \"$APPDIR/current\"; exit 0") << false;
        // Exit 0 with everything left in place.
        QTest::addRow("exit 0 but still there") << QByteArray("echo Uninstalled; exit 0") << false;
        // 300 random bytes of output.
        QTest::addRow("garbage output") << QByteArray("head -c 300 /dev/urandom; exit 0") << false;
        // Sleeps past the 500 ms timeout set below.
        QTest::addRow("hangs past the bound") << QByteArray("sleep 30") << false;
        // No flatpak program is added.
        QTest::addRow("absent") << QByteArray() << false;
    }
    void uninstallFlatpak()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, removed);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        // Size 100; its folder is the one the script empties.
        const QString dir = makeFlatpak(fx, "org.example.Notes", 100);
        // 30 bytes in the sandbox, the only leftover.
        fx.writeFile(".var/app/org.example.Notes/config/x", 30);
        const QString args = fx.path("args");
        // The script answers list with nothing, records the uninstall's arguments, then runs the
        // row's part.
        if (!script.isEmpty())
            tools.add("flatpak", "[ \"$1\" = list ] && exit 0\nAPPDIR='" + FileFacts::encode(dir) + "'\necho \"$@\" > '"
                                     + FileFacts::encode(args) + "'\n" + script);
        // 500 ms, so the hanging row ends quickly.
        Engine::setFlatpakTimeout(std::chrono::milliseconds(500));

        const Engine::AppInfo app = listedApp("org.example.Notes");
        Engine engine;
        const auto leftovers = engine.findResiduals(app);
        QCOMPARE(leftovers.size(), 1);
        const auto result = engine.uninstall(app, leftovers);
        QCOMPARE(result.appRemoved, removed);
        QCOMPARE(result.leftoversMoved, removed ? 1 : 0);
        // Freed bytes are the app's size plus the sandbox's 30, or nothing.
        QCOMPARE(result.bytesFreed, removed ? app.appSize + 30 : 0);
        QCOMPARE(FileFacts::exists(fx.path(".var/app/org.example.Notes")), !removed);
        QCOMPARE(result.reason.isEmpty(), removed);
        if (!script.isEmpty()) {
            QFile f(args);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The exact command: user installation, app only, no questions asked, and the full
            // ref.
            QCOMPARE(f.readAll().trimmed(),
                     QByteArray("uninstall --user --app --noninteractive --assumeyes app/org.example.Notes/x86_64/stable"));
        }
    }

    // Uninstalling from the computer's installations as an ordinary user:
    // flatpak alone where the system allows it; where it refuses this user,
    // the same command through pkexec, so that the desktop asks for the
    // administrator's password. A refused or unavailable authorization
    // removes nothing and says why; the user's own installation, and root,
    // are never asked for one.
    void authorizationForTheComputersInstallations_data()
    {
        QTest::addColumn<QString>("installation"); // "user", "system" or "extra"
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<bool>("flatpakRefuses");
        QTest::addColumn<QByteArray>("pkexec");    // its script; empty: none installed
        QTest::addColumn<QString>("reason");       // empty: removed
        QTest::addColumn<int>("pkexecRuns");
        // Sets ALLOWED=1 and then runs the rest of pkexec's arguments as the command, which the
        // flatpak script lets through.
        const QByteArray gives = "ALLOWED=1 exec \"$@\"";
        // In flatpak's own words, as it said them.
        const QString refused = "Flatpak could not uninstall it: Flatpak system operation Uninstall not allowed for user.";
        // Where the system allows it, flatpak alone runs and pkexec is never used.
        QTest::addRow("the computer's, allowed") << "system" << false << false << gives << "" << 0;
        QTest::addRow("the computer's, authorized") << "system" << false << true << gives << "" << 1;
        QTest::addRow("the third installation's, authorized") << "extra" << false << true << gives << "" << 1;
        // Exit 126 is reported as a cancelled password request.
        QTest::addRow("the computer's, the password dialog cancelled")
            << "system" << false << true << QByteArray("exit 126") << "The request for the password was cancelled." << 1;
        // Exit 127 is reported as not allowed.
        QTest::addRow("the computer's, not authorized") << "system" << false << true << QByteArray("exit 127")
                                                        << "The system did not allow it." << 1;
        // Flatpak's own error line is passed on in the reason.
        QTest::addRow("the computer's, authorized but flatpak fails")
            << "system" << false << true << QByteArray("echo 'error: The app is running' >&2; exit 1")
            << "Flatpak could not uninstall it: The app is running." << 1;
        // No pkexec anywhere on PATH.
        QTest::addRow("the computer's, no pkexec") << "system" << false << true << QByteArray()
                                                   << "The system cannot ask for the password it needs here (pkexec is "
                                                      "missing)."
                                                   << 0;
        // The user's installation is never retried through pkexec; flatpak's refusal becomes the
        // reason.
        QTest::addRow("the user's own is never asked for") << "user" << false << true << gives << refused << 0;
        // Root is never sent through pkexec either.
        QTest::addRow("root is never asked") << "system" << true << true << gives << refused << 0;
    }
    void authorizationForTheComputersInstallations()
    {
        QFETCH(QString, installation);
        QFETCH(bool, asRoot);
        QFETCH(bool, flatpakRefuses);
        QFETCH(QByteArray, pkexec);
        QFETCH(QString, reason);
        QFETCH(int, pkexecRuns);
        FixtureHome fx(Table::Linux);
        FakeTools tools;
        addExtraInstallation(fx);
        // The installation's folder for the row.
        const QString folder = installation == "user" ? ".local/share/flatpak"
                               : installation == "system" ? "/var/lib/flatpak"
                                                          : kExtraInstallation;
        // makeFlatpak returns the app's folder, whose current and active the script below removes.
        const QString app = makeFlatpak(fx, "org.example.Atlas", 1000, true, "Atlas", folder);
        fx.writeFile(".var/app/org.example.Atlas/data", 10);
        const QString log = fx.path("/pkexec.log");
        // flatpak refuses a user the computer's installations, as the system helper does.
        tools.add("flatpak", QByteArray("[ \"$1\" = list ] && exit 0\n")
                                 + (flatpakRefuses ? "if [ \"$ALLOWED\" != 1 ]; then\n"
                                                     "  echo 'error: Flatpak system operation Uninstall not allowed for user' >&2\n"
                                                     "  exit 1\nfi\n"
                                                   : "")
                                 + "rm -f '" + FileFacts::encode(app) + "/current' '" + FileFacts::encode(app)
                                 + "/x86_64/stable/active'\n");
        // pkexec logs its arguments, then runs the row's script.
        if (!pkexec.isEmpty())
            tools.add("pkexec", "echo \"$*\" >> '" + FileFacts::encode(log) + "'\n" + pkexec);
        // Where no pkexec is installed, none may be found elsewhere on PATH.
        std::optional<EnvironmentValue> path;
        // PATH is narrowed to the tools' folder, where pkexec is absent, so no real one is found.
        if (pkexec.isEmpty())
            path.emplace("PATH", FileFacts::encode(tools.binDir()));
        // Listed names: empty for the user's, system, and system (extra), since no DisplayName is
        // given.
        const Engine::AppInfo listed = listedApp("org.example.Atlas", installation == "user" ? QString()
                                                                      : installation == "system" ? QString("system")
                                                                                                 : QString("system (extra)"));
        QVERIFY(!listed.appURL.isEmpty());
        // Runs as root or not, depending on the row.
        RunBy engine(asRoot);
        const auto found = engine.findResiduals(listed);
        QCOMPARE(found.size(), 1);
        const auto result = engine.uninstall(listed, found);
        QCOMPARE(result.appRemoved, reason.isEmpty());
        QCOMPARE(result.reason, reason.isEmpty() ? QString() : reason);
        QCOMPARE(FileFacts::exists(fx.path(".var/app/org.example.Atlas")), !reason.isEmpty());
        QCOMPARE(tools.runs("pkexec"), pkexecRuns);
        if (pkexecRuns > 0) {
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray option = installation == "system" ? "--system" : "--installation=extra";
            // pkexec receives flatpak's absolute path in the tools' folder and the same uninstall
            // command.
            QCOMPARE(file.readAll(), FileFacts::encode(tools.binDir()) + "/flatpak uninstall " + option
                                         + " --app --noninteractive --assumeyes app/org.example.Atlas/x86_64/stable\n");
        }
    }

    // AppImage removals and their leftovers, one fault per row.
    void uninstallAppImage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("left");
        // Found 2: the 20-byte settings and the 40-byte cache.
        QTest::addRow("all go") << "" << 2 << true << 2 << 0;
        QTest::addRow("refused leftover") << "refused" << 2 << true << 2 << 1;
        QTest::addRow("app replaced after listing") << "replaced" << 2 << false << 0 << 0;
        QTest::addRow("app turned into a link") << "link app" << 2 << false << 0 << 0;
        QTest::addRow("leftover swapped for a link") << "link leftover" << 2 << true << 1 << 1;
        QTest::addRow("app removed meanwhile: its leftovers still go") << "gone" << 2 << true << 2 << 0;
        // Found 3 includes the PATH link; with the AppImage gone it can no longer be matched, so
        // it stays.
        QTest::addRow("app removed meanwhile: its link on PATH can no longer be told")
            << "gone with a link" << 3 << true << 2 << 1;
        // Found 4: two folders and two entries; the rewritten entry stays.
        QTest::addRow("menu entry rewritten in place to run another program") << "entry rewritten" << 4 << true << 3 << 1;
    }
    void uninstallAppImage()
    {
        QFETCH(QString, fault);
        QFETCH(int, found);
        QFETCH(bool, removed);
        QFETCH(int, moved);
        QFETCH(int, left);
        FixtureHome fx(Table::Linux);
        // ~/.local/bin is on PATH, for the link row.
        const EnvironmentValue path("PATH", qgetenv("PATH") + ":" + FileFacts::encode(fx.path(".local/bin")));
        const QString file = makeElf(fx, "Applications/Notes-1.0.AppImage", 300);
        fx.writeFile(".config/notes/settings", 20);
        fx.writeFile(".cache/notes/c", 40);
        const QString target = fx.writeFile("elsewhere/keep", 10);
        if (fault == "gone with a link")
            fx.makeLink(".local/bin/notes", file);
        // The entry named unlike the app, which that row rewrites.
        const QString entry = fx.path(".local/share/applications/jotter.desktop");
        const QByteArray runs = "[Desktop Entry]\nName=Notes\nExec=" + FileFacts::encode(file) + "\n";
        // Two entries run it: notes.desktop, which names it, and one named
        // unlike it, which is rewritten.
        if (fault == "entry rewritten") {
            fx.writeText(".local/share/applications/notes.desktop", runs);
            fx.writeText(".local/share/applications/jotter.desktop", runs);
        }
        Engine::AppInfo app;
        // The app is picked by its path among the listed apps.
        for (const Engine::AppInfo& listed : Engine().installedApps()) {
            if (listed.appURL == file)
                app = listed;
        }
        Engine engine;
        auto leftovers = engine.findResiduals(app);
        QCOMPARE(leftovers.size(), found);
        // A leftover the engine did not offer, added by hand with its current file identity; the
        // guard refuses it, leaving one.
        if (fault == "refused") {
            fx.writeFile(".config/other-tool/x", 5);
            leftovers << Engine::ResidualFile{QUuid::createUuid(), fx.path(".config/other-tool"), 5, LeftoverKind::preferences,
                                              true, FileFacts::stat(fx.path(".config/other-tool"))->id, true, false,
                                              std::nullopt};
        } else if (fault == "replaced") {
            // A new file of the same size in the AppImage's place.
            replaceFile(fx, "Applications/Notes-1.0.AppImage", 300);
        } else if (fault == "link app") {
            // The AppImage is moved away and a link put at its old path.
            QVERIFY(QFile::rename(file, fx.path("moved.AppImage")));
            fx.makeLink("Applications/Notes-1.0.AppImage", fx.path("moved.AppImage"));
        } else if (fault == "link leftover") {
            // The cache folder is replaced by a link to elsewhere; the link stays, and elsewhere
            // keeps its file.
            QVERIFY(QDir(fx.path(".cache/notes")).removeRecursively());
            fx.makeLink(".cache/notes", fx.path("elsewhere"));
        } else if (fault.startsWith("gone")) {
            // Both gone rows remove the AppImage.
            QVERIFY(QFile::remove(file));
        } else if (fault == "entry rewritten") {
            // The same file, of the same size and time, now running another program.
            QByteArray other = runs;
            // The path is replaced by as many x characters, keeping the size the same.
            other.replace(FileFacts::encode(file), QByteArray(FileFacts::encode(file).size(), 'x'));
            struct stat before {};
            // lstat before the rewrite, to keep the modification time for restoring.
            QVERIFY(::lstat(FileFacts::encode(entry).constData(), &before) == 0);
            QFile rewrite(entry);
            // ReadWrite without truncation, writing the same length in place.
            QVERIFY(rewrite.open(QIODevice::ReadWrite) && rewrite.write(other) == other.size());
            rewrite.close();
            // The access time is left alone and the modification time restored.
            const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, FileFacts::encode(entry).constData(), times, 0) == 0);
            // factsOf equals the facts recorded when the entry was found, so only the contents
            // differ.
            QVERIFY(ScannerEngine::factsOf(entry) == std::find_if(leftovers.begin(), leftovers.end(), [&](const auto& r) {
                                                          return r.url == entry;
                                                      })->fileFacts);
        }

        const auto result = engine.uninstall(app, leftovers);
        QCOMPARE(result.appRemoved, removed);
        QCOMPARE(result.appWasGone, fault.startsWith("gone"));
        QCOMPARE(result.leftoversMoved, moved);
        QCOMPARE(result.leftoversLeft, left);
        QCOMPARE(result.leftoversStayed.size(), left);
        QCOMPARE(result.leftoverReason.isEmpty(), left == 0);
        QCOMPARE(FileFacts::exists(file), !removed && !fault.startsWith("gone"));
        QVERIFY(QFileInfo::exists(target));
        if (!removed)
            QVERIFY(FileFacts::exists(fx.path(".config/notes/settings")));
        if (fault == "refused")
            QVERIFY(FileFacts::exists(fx.path(".config/other-tool/x")));
        if (fault == "gone with a link")
            QVERIFY(FileFacts::isLink(fx.path(".local/bin/notes")));
        if (fault == "entry rewritten")
            QVERIFY(FileFacts::exists(entry));
        const qint64 entryBytes = fault == "entry rewritten" ? runs.size() : 0;
        // Moved bytes are 20 when the cache became a link; otherwise 60, plus the notes entry in
        // the rewritten row.
        const qint64 movedBytes = fault == "link leftover" ? 20 : removed ? 60 + entryBytes : 0;
        // 300 for the AppImage itself when it is removed, unless it was already gone. For example,
        // all go: 300 + 60 = 360.
        const qint64 appBytes = removed && !fault.startsWith("gone") ? 300 : 0;
        QCOMPARE(result.bytesFreed, appBytes + movedBytes);
    }

    // A running AppImage is not pulled from under its process.
    void runningAppImageStays()
    {
        FixtureHome fx(Table::Linux);
        // A copy of /bin/sleep with bytes 8 to 10 set to what the header in findResidualsLinux
        // holds there, so the copy is listed as an AppImage yet still runs.
        QFile sleep("/bin/sleep");
        QVERIFY(sleep.open(QIODevice::ReadOnly));
        QByteArray program = sleep.readAll();
        program[8] = 'A';
        program[9] = 'I';
        program[10] = 2;
        const QString file = fx.writeText("Applications/Sleeper.AppImage", program);
        // Owner read, write and execute.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        const Engine::AppInfo app = listedApp("Sleeper");
        QVERIFY(!app.appURL.isEmpty());
        QProcess running;
        // Started with 30, so it is still running during uninstall.
        running.start(file, {"30"});
        // Skipped where files in the temporary folder cannot run.
        if (!running.waitForStarted())
            QSKIP("programs cannot run from the temporary folder here");
        Engine engine;
        // No leftovers are passed, so only the app's own removal is tried.
        const auto result = engine.uninstall(app, {});
        // Killed before the checks, so a failure leaves no process behind.
        running.kill();
        running.waitForFinished();
        QVERIFY(!result.appRemoved);
        QCOMPARE(result.reason, QString("It is running."));
        QVERIFY(FileFacts::exists(file));
    }
};

// TestMain.h's macro supplies the program's main for this class. The .moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp file.
MORVANE_TEST_MAIN(UninstallerEngineTest)
#include "tst_uninstallerengine.moc"
