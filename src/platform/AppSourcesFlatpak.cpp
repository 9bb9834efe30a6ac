// GLib first: its headers use names that Qt defines as macros.
#include <glib.h>

// Flatpak's installations, what they hold, what an app's metadata grants it
// and which command lines start which install.
#include "platform/AppSources.h"

#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/LinksWithin.h"
#include "platform/Places.h"
#include "platform/SmallFile.h"

#include <QSet>

#include <algorithm>

namespace AppSources {

namespace {

QString inFolder(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// Collapses runs of slashes and drops a trailing one, keeping a leading slash:
// "//var///lib/flatpak/" gives "/var/lib/flatpak". It does not resolve "." or "..". That is why
// readConf rejects ".." pieces itself and why the path comparisons below work on tidied forms.
QString tidyPath(const QString& path)
{
    const QString joined = path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

// The [Installation "id"] groups of one .conf file with an absolute Path.
QList<Installation> readConf(const QString& path)
{
    QList<Installation> out;
    // Reads at most SmallFile::kListLimit bytes. A missing, unreadable or oversized file gives no
    // installations.
    const auto data = SmallFile::read(path, SmallFile::kListLimit);
    if (!data)
        return out;
    // A file GLib cannot parse also yields an empty list. The key file is freed after the if in
    // either case.
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, data->constData(), gsize(data->size()), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        gchar** groups = g_key_file_get_groups(file, &count);
        for (gsize i = 0; i < count; ++i) {
            const QString group = QString::fromUtf8(groups[i]);
            const QString prefix = QStringLiteral("Installation \"");
            // Only groups shaped `Installation "<id>"` with a non-empty id count. The prefix is 14
            // characters, so the 15-character `Installation ""` fails the size test.
            if (!group.startsWith(prefix) || !group.endsWith(QLatin1Char('"')) || group.size() <= prefix.size() + 1)
                continue;
            gchar* raw = g_key_file_get_string(file, groups[i], "Path", nullptr);
            // A group without Path gives an empty folder, which the absolute-path test below
            // rejects.
            const QString folder = raw ? tidyPath(QString::fromUtf8(raw)) : QString();
            g_free(raw);
            gchar* shown = g_key_file_get_string(file, groups[i], "DisplayName", nullptr);
            const QString displayName = shown ? QString::fromUtf8(shown).simplified() : QString();
            g_free(shown);
            // The id is the text between the quotes: `Installation "extra"` gives "extra".
            // Relative paths and any ".." piece drop the group.
            if (folder.startsWith(QLatin1Char('/')) && !folder.split(QLatin1Char('/')).contains(QLatin1String("..")))
                out << Installation{folder, group.mid(prefix.size(), group.size() - prefix.size() - 1), displayName};
        }
        // Frees the array of group names and every name in it, so groups[i] is not used after
        // this.
        g_strfreev(groups);
    }
    g_key_file_free(file);
    return out;
}

// Options of `flatpak run` that take a value, given after them when not
// joined with "=".
bool takesValue(const QString& option)
{
    // Built once on first call. Options missing from this set are read as taking no value, so
    // flatpakRun would then take their value for the app's ref.
    static const QSet<QString> options = {
        "--arch",        "--branch",          "--command",        "--cwd",           "--runtime",
        "--runtime-version", "--commit",      "--runtime-commit", "--share",         "--unshare",
        "--socket",      "--nosocket",        "--device",         "--nodevice",      "--allow",
        "--disallow",    "--filesystem",      "--nofilesystem",   "--env",           "--env-fd",
        "--unset-env",   "--own-name",        "--talk-name",      "--no-talk-name",  "--system-own-name",
        "--system-talk-name", "--system-no-talk-name", "--add-policy", "--remove-policy", "--persist",
        "--app-path",    "--usr-path",        "--parent-pid",     "--instance-id-fd", "--installation",
        "--policy"};
    return options.contains(option);
}

// The installation folders by id.
QString installationPath(const QList<Installation>& installations, const QString& id)
{
    // Linear search, and the first match wins. The empty string for an unknown id is what callers
    // test for "no such installation".
    for (const Installation& installation : installations) {
        if (installation.id == id)
            return installation.path;
    }
    return {};
}

} // namespace

// Lists the installation folders: the fixed places first (index 0 named "user", the others
// "default"), then each .conf in the config folders. add keeps only the first installation seen
// for a path, so a .conf naming a fixed folder cannot rename it.
QList<Installation> flatpakInstallations()
{
    QList<Installation> out;
    const auto add = [&out](const Installation& installation) {
        const bool known = std::any_of(out.begin(), out.end(), [&](const Installation& i) { return i.path == installation.path; });
        if (!known)
            out << installation;
    };
    const QStringList known = Places::paths(Places::Key::uninstallerFlatpakInstallations);
    for (qsizetype i = 0; i < known.size(); ++i)
        add(Installation{known[i], i == 0 ? QStringLiteral("user") : QStringLiteral("default"), {}});
    for (const QString& folder : Places::paths(Places::Key::uninstallerFlatpakConfigs)) {
        // An unlistable folder counts as empty. The names are sorted so the order of .conf files,
        // and so which id wins a shared path, does not depend on listing order.
        QStringList names = FolderListing::names(folder).value_or(QStringList());
        names.sort();
        for (const QString& name : std::as_const(names)) {
            // Hidden files and non-.conf names are skipped.
            if (name.endsWith(QLatin1String(".conf")) && !name.startsWith(QLatin1Char('.'))) {
                for (const Installation& installation : readConf(inFolder(folder, name)))
                    add(installation);
            }
        }
    }
    return out;
}

// The "user" installation gets an empty name and "default" gets "system". Others get their
// DisplayName, or "system (<id>)" when it is empty.
QString installationName(const Installation& installation)
{
    if (installation.id == QLatin1String("user"))
        return {};
    if (installation.id == QLatin1String("default"))
        return QStringLiteral("system");
    if (!installation.displayName.isEmpty())
        return installation.displayName;
    return QStringLiteral("system (") + installation.id + QLatin1Char(')');
}

// The option that selects the installation on a flatpak command line: --user, --system or
// --installation=<id>. flatpakRun maps these back to the same ids.
QString installationOption(const Installation& installation)
{
    if (installation.id == QLatin1String("user"))
        return QStringLiteral("--user");
    if (installation.id == QLatin1String("default"))
        return QStringLiteral("--system");
    return QStringLiteral("--installation=") + installation.id;
}

// Re-reads all installations on each call. The match is exact, so path must be in the tidied form
// readConf produces.
std::optional<Installation> installationAt(const QString& path)
{
    for (const Installation& installation : flatpakInstallations()) {
        if (installation.path == path)
            return installation;
    }
    return std::nullopt;
}

// Parses one line of `flatpak list --columns=application,installation`. "org.example.App\tuser"
// gives that id with the user installation's folder. A line without exactly two tab-separated
// fields, or with an invalid id, gives nothing. An unrecognised installation name still returns
// the app, with an empty installation path.
std::optional<InstalledFlatpak> parseListedFlatpak(const QByteArray& line, const QList<Installation>& installations)
{
    const QList<QByteArray> columns = line.trimmed().split('\t');
    if (columns.size() != 2)
        return std::nullopt;
    const QString id = QString::fromUtf8(columns[0].trimmed());
    const QString named = QString::fromUtf8(columns[1].trimmed());
    if (!isFlatpakId(id) || named.isEmpty())
        return std::nullopt;
    // "user", "system", or "system (<id>)" for one a .conf file names.
    QString installation;
    if (named == QLatin1String("user"))
        installation = installationPath(installations, QStringLiteral("user"));
    else if (named == QLatin1String("system"))
        installation = installationPath(installations, QStringLiteral("default"));
    else if (named.startsWith(QLatin1String("system (")) && named.endsWith(QLatin1Char(')')))
        installation = installationPath(installations, named.mid(8, named.size() - 9));
    return InstalledFlatpak{id, installation};
}

// Gathers apps from two sources: app folders deployed on disk, then `flatpak list` for
// installations that hold a repo. It never sets *whole to true, so the caller must start it true.
// It is cleared when the deadline is already past or the child process times out.
QList<InstalledFlatpak> installedFlatpaks(const QDeadlineTimer& deadline, qsizetype limit, bool* whole)
{
    QList<InstalledFlatpak> out;
    // Keeps at most limit entries, drops invalid ids and duplicates; the first source to report an
    // (id, installation) pair wins.
    const auto add = [&out, limit](const InstalledFlatpak& app) {
        if (out.size() < limit && isFlatpakId(app.id) && !out.contains(app))
            out << app;
    };
    const QList<Installation> installations = flatpakInstallations();
    // Each installation that holds a repository, named: flatpak makes the
    // repository of an installation it lists without one (in the user's
    // home), and one without a repository has nothing installed.
    QStringList options;
    for (const Installation& installation : installations) {
        const QString apps = inFolder(installation.path, QStringLiteral("app"));
        // Each name under <installation>/app is taken as an app id.
        for (const QString& id : FolderListing::names(apps).value_or(QStringList())) {
            // What an uninstall left of an app (its folder) is none.
            Source app;
            app.kind = Kind::flatpak;
            app.path = inFolder(apps, id);
            app.id = id;
            if (isDeployed(app))
                add(InstalledFlatpak{id, installation.path});
        }
        const auto repo = FileFacts::stat(inFolder(installation.path, QStringLiteral("repo")));
        // The repo must be a real folder, not a link to one.
        if (repo && repo->isDir && !repo->isLink)
            options << installationOption(installation);
    }
    // With no repository anywhere no process is started, and *whole is left as it is.
    if (options.isEmpty())
        return out;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (deadline.hasExpired() || left.count() <= 0) {
        if (whole)
            *whole = false;
        return out;
    }
    // For example `flatpak list --user --system --app --columns=application,installation`, given
    // the time left on the deadline.
    const ChildProcess::Result listed = ChildProcess::run(
        QStringLiteral("flatpak"),
        QStringList{QStringLiteral("list")} + options
            + QStringList{QStringLiteral("--app"), QStringLiteral("--columns=application,installation")},
        left);
    if (listed.timedOut && whole)
        *whole = false;
    // Output is read only on exit code 0, so a failed or killed run adds nothing beyond the
    // on-disk apps. Lines that do not parse (empty ones, for instance) are skipped.
    if (listed.exitCode == 0) {
        for (const QByteArray& line : listed.output.split('\n')) {
            if (const auto app = parseListedFlatpak(line, installations))
                add(*app);
        }
    }
    return out;
}

namespace {

// The entries of a key file's [Context] filesystems=, in their order.
QStringList filesystemEntries(const QByteArray& keyFile)
{
    QStringList entries;
    // Empty data and data over kListLimit give no entries, matching the limit used when the files
    // are read.
    if (keyFile.isEmpty() || keyFile.size() > SmallFile::kListLimit)
        return entries;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, keyFile.constData(), gsize(keyFile.size()), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        // GLib splits the value on ';'. A missing group or key gives a null list, which the loop
        // condition guards and g_strfreev accepts.
        gchar** list = g_key_file_get_string_list(file, "Context", "filesystems", &count, nullptr);
        for (gsize i = 0; list && i < count; ++i)
            entries << QString::fromUtf8(list[i]);
        g_strfreev(list);
    }
    g_key_file_free(file);
    return entries;
}

// One entry of filesystems= that names a place below the home: its base and
// the pieces below it (none: the whole base), whether it lets the app write
// there and whether it takes the place back ("!").
struct FilesystemEntry {
    // Defaults describe a writable grant under the home. readEntry changes only what the entry's
    // text states.
    Grant::Base base = Grant::Base::home;
    QStringList pieces;
    bool writable = true;
    bool taken = false;
};

// Reads one entry. "!xdg-config/foo:ro" becomes taken, read-only, base config, pieces ["foo"].
// "~/.local/share/bar" becomes base data, pieces ["bar"]. Suffixes other than ro, rw and create
// reject the entry, and only the text after the last colon is the mode.
std::optional<FilesystemEntry> readEntry(QString entry)
{
    FilesystemEntry out;
    out.taken = entry.startsWith(QLatin1Char('!'));
    if (out.taken)
        entry.remove(0, 1);
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString mode = entry.mid(colon + 1);
        if (mode == QLatin1String("ro"))
            out.writable = false;
        else if (mode != QLatin1String("rw") && mode != QLatin1String("create"))
            return std::nullopt;
        entry.truncate(colon);
    }
    // Flatpak writes some places with "." pieces (xdg-config/X/., ~/.config/./X).
    QStringList pieces = entry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    pieces.removeAll(QStringLiteral("."));
    // Any ".." piece rejects the whole entry, so a place can never climb out of its base.
    if (pieces.isEmpty() || pieces.contains(QStringLiteral("..")))
        return std::nullopt;
    // The first piece picks the base. "~" and "home" both mean the home; any other first piece,
    // such as "host", rejects the entry.
    const QString first = pieces.takeFirst();
    if (first == QLatin1String("xdg-config"))
        out.base = Grant::Base::config;
    else if (first == QLatin1String("xdg-data"))
        out.base = Grant::Base::data;
    else if (first == QLatin1String("xdg-cache"))
        out.base = Grant::Base::cache;
    else if (first != QLatin1String("~") && first != QLatin1String("home"))
        return std::nullopt;
    if (out.base == Grant::Base::home) {
        // The base folders named from the home.
        struct HomeBase {
            QStringList folder;
            Grant::Base base;
        };
        const HomeBase bases[] = {{{QStringLiteral(".config")}, Grant::Base::config},
                                  {{QStringLiteral(".local"), QStringLiteral("share")}, Grant::Base::data},
                                  {{QStringLiteral(".cache")}, Grant::Base::cache}};
        for (const HomeBase& base : bases) {
            // Matches a leading run of pieces: ~/.config/x becomes config with ["x"].
            // ~/.local/share alone becomes data with no pieces, which means the whole base.
            if (pieces.mid(0, base.folder.size()) == base.folder) {
                out.base = base.base;
                pieces = pieces.mid(base.folder.size());
                break;
            }
        }
    }
    out.pieces = pieces;
    return out;
}

// The grant an entry makes: one entry directly in its base (a hidden one of
// the home).
std::optional<Grant> grantOf(const FilesystemEntry& entry)
{
    // Only an entry naming exactly one folder in its base makes a grant. Under the home it must be
    // hidden: "~/.myapp" grants home ".myapp", while "~/Documents" and "xdg-config/a/b" grant
    // nothing.
    if (entry.pieces.size() != 1)
        return std::nullopt;
    const QString& name = entry.pieces.first();
    if (entry.base == Grant::Base::home && !name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return Grant{entry.base, name};
}

} // namespace

// Entries are applied in file order, and each removes any equal grant already present. It comes
// back only when not taken and writable. So "xdg-config/foo" followed by "!xdg-config/foo" or
// "xdg-config/foo:ro" leaves no grant for foo, and grants from earlier files can be taken back.
void applyGrants(QList<Grant>& grants, const QByteArray& keyFile)
{
    for (const QString& text : filesystemEntries(keyFile)) {
        const auto entry = readEntry(text);
        const auto grant = entry ? grantOf(*entry) : std::nullopt;
        if (!grant)
            continue;
        grants.removeAll(*grant);
        if (!entry->taken && entry->writable)
            grants << *grant;
    }
}

QList<Grant> parseGrants(const QByteArray& metadata)
{
    QList<Grant> out;
    applyGrants(out, metadata);
    return out;
}

namespace {

// The metadata of each deployed branch of the app (current/active/metadata
// where none is found), read with links followed only inside its installation.
QList<QByteArray> branchMetadata(const Source& app)
{
    QStringList deployed;
    for (const QString& ref : flatpakRefs(app))
        deployed << ref.section(QLatin1Char('/'), 2, 3);
    if (deployed.isEmpty())
        deployed << QStringLiteral("current");
    QList<QByteArray> out;
    for (const QString& branch : std::as_const(deployed)) {
        if (const auto data = LinksWithin::read(app.installation, inFolder(app.path, branch + QStringLiteral("/active/metadata")),
                                                SmallFile::kListLimit))
            out << *data;
    }
    return out;
}

// What `flatpak override` wrote for the app, in the order Flatpak reads it
// over the metadata: the computer's global and own overrides, then the user's.
QList<QByteArray> overrideFiles(const QString& id)
{
    QList<QByteArray> out;
    const QList<Installation> installations = flatpakInstallations();
    // Reads the default installation's global then <id> override, then the user's. applyGrants
    // lets later files win, so this order makes the user's own override last. An installation that
    // is not known is skipped.
    for (const char* which : {"default", "user"}) {
        const QString folder = installationPath(installations, QLatin1String(which));
        if (folder.isEmpty())
            continue;
        for (const QString& name : {QStringLiteral("global"), id}) {
            if (const auto data = LinksWithin::read(folder, folder + QStringLiteral("/overrides/") + name, SmallFile::kListLimit))
                out << *data;
        }
    }
    return out;
}

} // namespace

// Metadata grants are merged without duplicates, so one branch cannot take back another's. Only
// the override files, applied afterwards, can remove or re-add a grant.
QList<Grant> flatpakGrants(const Source& app)
{
    // Every deployed branch may have written what it was granted, and an
    // uninstall takes them all.
    QList<Grant> grants;
    for (const QByteArray& metadata : branchMetadata(app)) {
        for (const Grant& grant : parseGrants(metadata)) {
            if (!grants.contains(grant))
                grants << grant;
        }
    }
    for (const QByteArray& file : overrideFiles(app.id))
        applyGrants(grants, file);
    return grants;
}

QStringList grantFolders(Grant::Base base)
{
    // Config, data and cache can map to several folders each, the home to exactly one. Each grant
    // is looked for under all of them.
    switch (base) {
    case Grant::Base::config:
        return Places::paths(Places::Key::leftoverPreferences);
    case Grant::Base::data:
        return Places::paths(Places::Key::leftoverAppSupport);
    case Grant::Base::cache:
        return Places::paths(Places::Key::leftoverCaches);
    case Grant::Base::home:
        return {Places::home()};
    }
    // Reached only for a value outside the four cases, giving no folders.
    return {};
}

// Unlike flatpakGrants, this keeps deeper and read-only places and any home path. "!" entries in
// metadata are ignored, and only those in override files remove a place. Each place is joined
// under every folder of its base: "xdg-data/foo/bar" with data folder F gives "F/foo/bar".
QStringList grantedPlaces(const Source& app)
{
    struct Place {
        Grant::Base base;
        QStringList pieces;
        bool operator==(const Place&) const = default;
    };
    QList<Place> places;
    const auto apply = [&places](const QByteArray& file, bool takesBack) {
        for (const QString& text : filesystemEntries(file)) {
            const auto entry = readEntry(text);
            // A whole base, or ~/.local that holds one, is no place of its own.
            if (!entry || entry->pieces.isEmpty()
                || (entry->base == Grant::Base::home && entry->pieces == QStringList{QStringLiteral(".local")}))
                continue;
            const Place place{entry->base, entry->pieces};
            if (entry->taken) {
                if (takesBack)
                    places.removeAll(place);
            } else if (!places.contains(place)) {
                places << place;
            }
        }
    };
    for (const QByteArray& metadata : branchMetadata(app))
        apply(metadata, false);
    for (const QByteArray& file : overrideFiles(app.id))
        apply(file, true);
    QStringList out;
    for (const Place& place : std::as_const(places)) {
        for (const QString& folder : grantFolders(place.base))
            out << folder + QLatin1Char('/') + place.pieces.join(QLatin1Char('/'));
    }
    out.removeDuplicates();
    return out;
}

QString userOverrideFile(const Source& app)
{
    // Empty when there is no user installation. Otherwise it is the last file overrideFiles reads
    // for the app.
    const QString user = installationPath(flatpakInstallations(), QStringLiteral("user"));
    return user.isEmpty() ? QString() : user + QStringLiteral("/overrides/") + app.id;
}

// Looks for the layout <path>/<arch>/<branch>/active, skipping "current" and hidden names, and
// returns sorted refs such as "app/org.x.App/x86_64/stable". An unlistable folder gives no refs.
QStringList flatpakRefs(const Source& app)
{
    QStringList refs;
    for (const QString& arch : FolderListing::names(app.path).value_or(QStringList())) {
        if (arch == QLatin1String("current") || arch.startsWith(QLatin1Char('.')))
            continue;
        for (const QString& branch : FolderListing::names(inFolder(app.path, arch)).value_or(QStringList())) {
            if (!branch.startsWith(QLatin1Char('.')) && FileFacts::stat(inFolder(inFolder(app.path, arch), branch) + QStringLiteral("/active")))
                refs << QStringLiteral("app/%1/%2/%3").arg(app.id, arch, branch);
        }
    }
    refs.sort();
    return refs;
}

bool isDeployed(const Source& app)
{
    // Deployed when <path>/current exists or any arch/branch has an active entry.
    return FileFacts::stat(inFolder(app.path, QStringLiteral("current"))).has_value() || !flatpakRefs(app).isEmpty();
}

// Reads a `flatpak ... run [options] <ref>` command line.
// ["/usr/bin/flatpak","run","--branch","stable","--user","org.x.App//stable","%U"] gives
// installation "user" and id "org.x.App". Another subcommand, a value-taking option at the end or
// no ref gives nothing. When several installation options appear, the last one wins.
std::optional<FlatpakRun> flatpakRun(const QStringList& exec)
{
    if (exec.isEmpty() || exec.first().section(QLatin1Char('/'), -1) != QLatin1String("flatpak"))
        return std::nullopt;
    qsizetype i = 1;
    while (i < exec.size() && exec[i].startsWith(QLatin1Char('-')))
        ++i; // flatpak's own options take no value
    if (i >= exec.size() || exec[i] != QLatin1String("run"))
        return std::nullopt;
    FlatpakRun run;
    for (++i; i < exec.size(); ++i) {
        const QString& a = exec[i];
        // "--" ends the options, and the ref is the next argument.
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        // The first argument that is not an option is the ref.
        if (!a.startsWith(QLatin1Char('-')))
            break;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString option = eq < 0 ? a : a.left(eq);
        QString value = eq < 0 ? QString() : a.mid(eq + 1);
        // "--installation=extra" carries its value; "--installation extra" takes the next
        // argument.
        if (eq < 0 && takesValue(option)) {
            if (++i >= exec.size())
                return std::nullopt;
            value = exec[i];
        }
        if (option == QLatin1String("--user"))
            run.installation = QStringLiteral("user");
        else if (option == QLatin1String("--system"))
            run.installation = QStringLiteral("default");
        else if (option == QLatin1String("--installation"))
            run.installation = value;
    }
    if (i >= exec.size())
        return std::nullopt;
    // "<id>", "<id>//<branch>" or "<id>/<arch>/<branch>".
    run.id = exec[i].section(QLatin1Char('/'), 0, 0);
    // The part before the first slash must be a valid id, so "org.x.App//stable" and
    // "org.x.App/x86_64/stable" both give "org.x.App".
    if (!isFlatpakId(run.id))
        return std::nullopt;
    return run;
}

// Matches a launcher line to an installed app. A flatpak run line must name the same id and, if it
// names an installation, one at app.installation's path. A plain line must start the
// installation's exports/bin/<id> launcher, given by path or through programFile.
bool runsFlatpak(const QStringList& exec, const Source& app)
{
    if (exec.isEmpty())
        return false;
    if (const auto run = flatpakRun(exec)) {
        if (run->id != app.id)
            return false;
        const QList<Installation> installations = flatpakInstallations();
        // An id that is not a known installation gives an empty path here, which compares against
        // app.installation as is.
        if (run->installation)
            return installationPath(installations, *run->installation) == app.installation;
        // None named: flatpak runs the first install of the id it finds, so
        // while another installation keeps the id the entry starts that copy
        // once this one went. Deployed nowhere else, it is this install's.
        return std::none_of(installations.begin(), installations.end(), [&app](const Installation& installation) {
            return installation.path != app.installation
                   && FileFacts::stat(inFolder(installation.path, QStringLiteral("app/") + app.id + QStringLiteral("/current")));
        });
    }
    // The launcher the installation exports: exports/bin/<id>, named or on PATH.
    const QString program = exec.first();
    // The program's last path piece must be the app id, and the app must have an installation.
    if (program.section(QLatin1Char('/'), -1) != app.id || app.installation.isEmpty())
        return false;
    const QString launcher = app.installation + QStringLiteral("/exports/bin/") + app.id;
    // Tidying lets "/var/lib//flatpak/exports/bin/org.x.App" match.
    if (tidyPath(program) == launcher)
        return true;
    const auto file = programFile(program);
    const auto own = programFile(launcher);
    // Otherwise both names go through programFile and must agree. No result on either side means
    // no match.
    return file && own && *file == *own;
}

} // namespace AppSources
