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

QString tidyPath(const QString& path)
{
    const QString joined = path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

// The [Installation "id"] groups of one .conf file with an absolute Path.
QList<Installation> readConf(const QString& path)
{
    QList<Installation> out;
    const auto data = SmallFile::read(path, SmallFile::kListLimit);
    if (!data)
        return out;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, data->constData(), gsize(data->size()), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        gchar** groups = g_key_file_get_groups(file, &count);
        for (gsize i = 0; i < count; ++i) {
            const QString group = QString::fromUtf8(groups[i]);
            const QString prefix = QStringLiteral("Installation \"");
            if (!group.startsWith(prefix) || !group.endsWith(QLatin1Char('"')) || group.size() <= prefix.size() + 1)
                continue;
            gchar* raw = g_key_file_get_string(file, groups[i], "Path", nullptr);
            const QString folder = raw ? tidyPath(QString::fromUtf8(raw)) : QString();
            g_free(raw);
            if (folder.startsWith(QLatin1Char('/')) && !folder.split(QLatin1Char('/')).contains(QLatin1String("..")))
                out << Installation{folder, group.mid(prefix.size(), group.size() - prefix.size() - 1)};
        }
        g_strfreev(groups);
    }
    g_key_file_free(file);
    return out;
}

// Options of `flatpak run` that take a value, given after them when not
// joined with "=".
bool takesValue(const QString& option)
{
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
    for (const Installation& installation : installations) {
        if (installation.id == id)
            return installation.path;
    }
    return {};
}

} // namespace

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
        add(Installation{known[i], i == 0 ? QStringLiteral("user") : QStringLiteral("default")});
    for (const QString& folder : Places::paths(Places::Key::uninstallerFlatpakConfigs)) {
        QStringList names = FolderListing::names(folder).value_or(QStringList());
        names.sort();
        for (const QString& name : std::as_const(names)) {
            if (name.endsWith(QLatin1String(".conf")) && !name.startsWith(QLatin1Char('.'))) {
                for (const Installation& installation : readConf(inFolder(folder, name)))
                    add(installation);
            }
        }
    }
    return out;
}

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

QList<InstalledFlatpak> installedFlatpaks(const QDeadlineTimer& deadline, qsizetype limit, bool* whole)
{
    QList<InstalledFlatpak> out;
    const auto add = [&out, limit](const InstalledFlatpak& app) {
        if (out.size() < limit && isFlatpakId(app.id) && !out.contains(app))
            out << app;
    };
    const QList<Installation> installations = flatpakInstallations();
    for (const Installation& installation : installations) {
        for (const QString& id : FolderListing::names(inFolder(installation.path, QStringLiteral("app"))).value_or(QStringList()))
            add(InstalledFlatpak{id, installation.path});
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (deadline.hasExpired() || left.count() <= 0) {
        if (whole)
            *whole = false;
        return out;
    }
    const ChildProcess::Result listed = ChildProcess::run(
        QStringLiteral("flatpak"),
        {QStringLiteral("list"), QStringLiteral("--app"), QStringLiteral("--columns=application,installation")}, left);
    if (listed.timedOut && whole)
        *whole = false;
    if (listed.exitCode == 0) {
        for (const QByteArray& line : listed.output.split('\n')) {
            if (const auto app = parseListedFlatpak(line, installations))
                add(*app);
        }
    }
    return out;
}

QList<Grant> parseGrants(const QByteArray& metadata)
{
    QList<Grant> out;
    if (metadata.isEmpty() || metadata.size() > SmallFile::kListLimit)
        return out;
    GKeyFile* file = g_key_file_new();
    QStringList entries;
    if (g_key_file_load_from_data(file, metadata.constData(), gsize(metadata.size()), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        gchar** list = g_key_file_get_string_list(file, "Context", "filesystems", &count, nullptr);
        for (gsize i = 0; list && i < count; ++i)
            entries << QString::fromUtf8(list[i]);
        g_strfreev(list);
    }
    g_key_file_free(file);

    // The base folders a grant may name below the home folder.
    struct HomeBase {
        const char* folder;
        Grant::Base base;
    };
    constexpr HomeBase kHomeBases[] = {
        {".config", Grant::Base::config}, {".local/share", Grant::Base::data}, {".cache", Grant::Base::cache}};
    for (QString entry : std::as_const(entries)) {
        const bool taken = entry.startsWith(QLatin1Char('!'));
        if (taken)
            entry.remove(0, 1);
        bool writable = true;
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const QString mode = entry.mid(colon + 1);
            if (mode == QLatin1String("ro"))
                writable = false;
            else if (mode != QLatin1String("rw") && mode != QLatin1String("create"))
                continue;
            entry.truncate(colon);
        }
        std::optional<Grant> grant;
        const QStringList pieces = entry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const auto one = [](const QStringList& rest) { return rest.size() == 1 ? rest.first() : QString(); };
        if (pieces.size() >= 2 && pieces.first() == QLatin1String("xdg-config"))
            grant = Grant{Grant::Base::config, one(pieces.mid(1))};
        else if (pieces.size() >= 2 && pieces.first() == QLatin1String("xdg-data"))
            grant = Grant{Grant::Base::data, one(pieces.mid(1))};
        else if (pieces.size() >= 2 && pieces.first() == QLatin1String("xdg-cache"))
            grant = Grant{Grant::Base::cache, one(pieces.mid(1))};
        else if (pieces.size() >= 2 && (pieces.first() == QLatin1String("~") || pieces.first() == QLatin1String("home"))) {
            const QString rest = pieces.mid(1).join(QLatin1Char('/'));
            grant = Grant{Grant::Base::home, rest.contains(QLatin1Char('/')) ? QString() : rest};
            for (const HomeBase& base : kHomeBases) {
                const QString folder = QLatin1String(base.folder) + QLatin1Char('/');
                if (rest.startsWith(folder))
                    grant = Grant{base.base, one(rest.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))};
            }
            if (grant->base == Grant::Base::home && !grant->name.startsWith(QLatin1Char('.')))
                grant->name.clear();
        }
        if (!grant || grant->name.isEmpty() || grant->name == QLatin1String(".") || grant->name == QLatin1String(".."))
            continue;
        out.removeAll(*grant);
        if (!taken && writable)
            out << *grant;
    }
    return out;
}

QList<Grant> flatpakGrants(const Source& app)
{
    // Every deployed branch may have written what it was granted, and an
    // uninstall takes them all; "current" stands in where none is found.
    QStringList deployed;
    for (const QString& ref : flatpakRefs(app))
        deployed << ref.section(QLatin1Char('/'), 2, 3);
    if (deployed.isEmpty())
        deployed << QStringLiteral("current");
    QList<Grant> grants;
    for (const QString& branch : std::as_const(deployed)) {
        const auto data = LinksWithin::read(app.installation, inFolder(app.path, branch + QStringLiteral("/active/metadata")),
                                            SmallFile::kListLimit);
        if (!data)
            continue;
        for (const Grant& grant : parseGrants(*data)) {
            if (!grants.contains(grant))
                grants << grant;
        }
    }
    return grants;
}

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
    return FileFacts::stat(inFolder(app.path, QStringLiteral("current"))).has_value() || !flatpakRefs(app).isEmpty();
}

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
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        if (!a.startsWith(QLatin1Char('-')))
            break;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString option = eq < 0 ? a : a.left(eq);
        QString value = eq < 0 ? QString() : a.mid(eq + 1);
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
    if (!isFlatpakId(run.id))
        return std::nullopt;
    return run;
}

bool runsFlatpak(const QStringList& exec, const Source& app)
{
    if (exec.isEmpty())
        return false;
    if (const auto run = flatpakRun(exec)) {
        if (run->id != app.id)
            return false;
        const QList<Installation> installations = flatpakInstallations();
        if (run->installation)
            return installationPath(installations, *run->installation) == app.installation;
        // None named: flatpak runs the first install it finds; once the id is
        // deployed nowhere, the entry is the last install's, this one.
        for (const Installation& installation : installations) {
            if (FileFacts::stat(inFolder(installation.path, QStringLiteral("app/") + app.id + QStringLiteral("/current"))))
                return installation.path == app.installation;
        }
        return true;
    }
    // The launcher the installation exports: exports/bin/<id>, named or on PATH.
    const QString program = exec.first();
    if (program.section(QLatin1Char('/'), -1) != app.id || app.installation.isEmpty())
        return false;
    const QString launcher = app.installation + QStringLiteral("/exports/bin/") + app.id;
    if (tidyPath(program) == launcher)
        return true;
    const auto file = programFile(program);
    const auto own = programFile(launcher);
    return file && own && *file == *own;
}

} // namespace AppSources
