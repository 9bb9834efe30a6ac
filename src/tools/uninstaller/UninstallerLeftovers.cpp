// Finding what an application left behind.
#include "tools/uninstaller/UninstallerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/DesktopEntryReader.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/Places.h"

#include <QHash>

#include <algorithm>

namespace {

using Places::Key;

struct Location {
    Key key;
    UninstallerEngine::ResidualCategory category;
    bool onlyEntriesThatRunTheApp = false;
};

// The places searched, in search order.
constexpr Location kLocations[] = {
    {Key::leftoverPreferences, UninstallerEngine::ResidualCategory::preferences},
    {Key::leftoverCaches, UninstallerEngine::ResidualCategory::caches},
    {Key::leftoverAppSupport, UninstallerEngine::ResidualCategory::appSupport},
    {Key::leftoverLogs, UninstallerEngine::ResidualCategory::logs},
    {Key::leftoverContainers, UninstallerEngine::ResidualCategory::containers},
    {Key::leftoverGroupContainers, UninstallerEngine::ResidualCategory::containers},
    {Key::leftoverSavedState, UninstallerEngine::ResidualCategory::savedState},
    {Key::leftoverCookies, UninstallerEngine::ResidualCategory::cookies},
    {Key::leftoverHTTPStorages, UninstallerEngine::ResidualCategory::caches},
    {Key::leftoverComputerPreferences, UninstallerEngine::ResidualCategory::preferences},
    {Key::leftoverComputerAppSupport, UninstallerEngine::ResidualCategory::appSupport},
    {Key::leftoverComputerCaches, UninstallerEngine::ResidualCategory::caches},
    {Key::uninstallerDesktopEntries, UninstallerEngine::ResidualCategory::other, true},
};


bool isDesktopEntriesFolder(const QString& folder)
{
    return Places::paths(Key::uninstallerDesktopEntries).contains(folder);
}

// The host places a Flatpak app's metadata grants it, by path, with the
// kind of leftover each is: entries of ~/.config, ~/.local/share and ~/.cache
// as those places are searched, a hidden folder of the home as app data.
QHash<QString, UninstallerEngine::ResidualCategory> grantedPlaces(const AppSources::Source& app)
{
    QHash<QString, UninstallerEngine::ResidualCategory> out;
    for (const AppSources::Grant& grant : AppSources::flatpakGrants(app)) {
        QStringList folders;
        UninstallerEngine::ResidualCategory category = UninstallerEngine::ResidualCategory::appSupport;
        switch (grant.base) {
        case AppSources::Grant::Base::config:
            folders = Places::paths(Key::leftoverPreferences);
            category = UninstallerEngine::ResidualCategory::preferences;
            break;
        case AppSources::Grant::Base::data:
            folders = Places::paths(Key::leftoverAppSupport);
            break;
        case AppSources::Grant::Base::cache:
            folders = Places::paths(Key::leftoverCaches);
            category = UninstallerEngine::ResidualCategory::caches;
            break;
        case AppSources::Grant::Base::home:
            folders = {Places::home()};
            break;
        }
        for (const QString& folder : std::as_const(folders))
            out.insert(folder + QLatin1Char('/') + grant.name, category);
    }
    return out;
}

} // namespace

InstalledElsewhere UninstallerEngine::installedElsewhere(const AppInfo& app)
{
    // One bound for every list: a slow Flatpak command leaves the rest less.
    const QDeadlineTimer deadline(installedListBound());
    InstalledElsewhere::Lists lists;
    // The user's entries name the AppImages too: read once, first.
    lists.userEntries = AppSources::userPrograms(deadline, installedListLimit(), &lists.whole);
    lists.apps = AppSources::flatpakApps() + AppSources::appImages(lists.userEntries);
    lists.flatpaks = installedFlatpaks(deadline, &lists.whole);
    lists.programs = AppSources::systemPrograms(deadline, installedListLimit(), &lists.whole);
    return InstalledElsewhere(source(app), lists);
}

QStringList UninstallerEngine::ownEntries(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    QStringList names;
    for (const ResidualFile& leftover : leftovers) {
        if (!isDesktopEntriesFolder(leftover.url.section(QLatin1Char('/'), 0, -2)))
            continue;
        const auto entry = DesktopEntryReader::readThrough(leftover.url);
        if (entry && AppSources::runs(*entry, source(app)))
            names << leftover.url.section(QLatin1Char('/'), -1);
    }
    return names;
}

QStringList UninstallerEngine::ownPaths(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    if (Places::selected() != Places::Table::Linux)
        return {};
    QStringList own;
    if (app.kind == AppKind::flatpak) {
        const QHash<QString, UninstallerEngine::ResidualCategory> granted = grantedPlaces(source(app));
        for (const ResidualFile& leftover : leftovers) {
            if (granted.contains(leftover.url))
                own << leftover.url;
        }
    } else if (app.kind == AppKind::appImage) {
        const QStringList links = AppSources::homeLinksTo(app.entry);
        for (const ResidualFile& leftover : leftovers) {
            if (links.contains(leftover.url))
                own << leftover.url;
        }
    }
    return own;
}

QList<UninstallerEngine::ResidualFile> UninstallerEngine::findResiduals(const AppInfo& app, bool* sharedStays)
{
    const QStringList terms = matchTerms(app);
    const QString home = Places::home();
    const bool isLinux = Places::selected() == Places::Table::Linux;
    // Linux: what another installed program answers to is not this app's
    // alone; the lists are read once, here.
    std::optional<InstalledElsewhere> others;
    if (isLinux)
        others = installedElsewhere(app);
    // A Flatpak app's own host data is what Flatpak gives it: its sandbox and
    // what its metadata grants, never a folder that merely bears its name.
    const bool onlyWhatFlatpakGives = isLinux && app.kind == AppKind::flatpak;
    const QHash<QString, UninstallerEngine::ResidualCategory> granted = onlyWhatFlatpakGives ? grantedPlaces(source(app)) : QHash<QString, UninstallerEngine::ResidualCategory>();
    const QStringList sandboxes = DeletionGuard::residualIdOnlyParents();
    int heldBack = 0;
    bool offeredByName = false;
    QList<ResidualFile> found;

    // Offers `path` when the removal will let it go (never a mount point, a
    // file's either) and it is not empty. A link is offered only where it is
    // the app's own as a link (`linkItself`: an entry, a launcher on PATH).
    const auto offer = [&](const QString& path, const FileFacts::Entry& facts, UninstallerEngine::ResidualCategory category,
                           const DeletionGuard::Scope& scope, bool linkItself = false) {
        if (DeletionGuard::refusalReason(path, scope, home) || Mounts::isMountPoint(path))
            return false;
        const qint64 size = facts.isLink ? (linkItself ? facts.logicalSize : 0) : itemSize(path);
        if (size < 1)
            return false;
        ResidualFile leftover{QUuid::createUuid(), path, size, category, true, facts.id, facts.isDir && !facts.isLink,
                              facts.isLink, std::nullopt};
        if (!leftover.isFolder && !leftover.isLink)
            leftover.fileFacts = ScannerEngine::factsOf(path);
        found << leftover;
        return true;
    };
    // An entry named by a name, held while another program answers to it.
    const auto shared = [&](const QString& name) {
        return others && (DeletionGuard::isDesktopComponent(name) || others->answers(name));
    };
    // What a Flatpak app's metadata grants, held also while another
    // installation has the app: that install writes the same places.
    const auto grantShared = [&](const QString& name) {
        return shared(name) || (others && others->holdsSandbox());
    };

    for (const Location& location : kLocations) {
        for (const QString& folder : Places::paths(location.key)) {
            const bool isSandboxes = folder.startsWith(home + QLatin1Char('/')) && sandboxes.contains(folder.mid(home.size() + 1));
            for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
                if (name.startsWith(QLatin1Char('.')) || isProtectedAppData(name))
                    continue;
                const QString path = folder + QLatin1Char('/') + name;
                // An entry that starts the app is its own, whatever its name.
                if (location.onlyEntriesThatRunTheApp) {
                    const auto facts = FileFacts::stat(path);
                    const auto entry = facts ? DesktopEntryReader::readThrough(path) : std::nullopt;
                    if (entry && AppSources::runs(*entry, source(app)))
                        offer(path, *facts, location.category, DeletionGuard::Scope::makeResiduals(terms, {name}), true);
                    continue;
                }
                const bool byId = DeletionGuard::namedById(name, app.bundleID);
                const bool isGrant = granted.contains(path);
                if (onlyWhatFlatpakGives ? !(isSandboxes ? byId : isGrant) : !nameMatches(name, terms, app.bundleID))
                    continue;
                const auto facts = FileFacts::stat(path);
                if (!facts)
                    continue;
                if (others) {
                    const bool held = isGrant ? grantShared(name)
                                      : byId  ? (isSandboxes ? others->holdsSandbox() : others->holdsId())
                                              : shared(name);
                    if (held) {
                        heldBack += facts->isLink ? 0 : 1;
                        continue;
                    }
                }
                const QStringList own = isGrant ? QStringList{path} : QStringList();
                if (offer(path, *facts, isGrant ? granted.value(path) : location.category,
                          DeletionGuard::Scope::makeResiduals(terms, {}, own)))
                    offeredByName = offeredByName || !byId || isGrant;
            }
        }
    }
    if (onlyWhatFlatpakGives) {
        // Hidden folders of the home the metadata grants (~/.X); never a
        // file there (~/.gitconfig, ~/.bashrc: the user's own settings for
        // every program).
        QStringList paths = granted.keys();
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            const QString name = path.section(QLatin1Char('/'), -1);
            if (path != home + QLatin1Char('/') + name)
                continue;
            const auto facts = FileFacts::stat(path);
            if (!facts || facts->isLink || !facts->isDir)
                continue;
            if (grantShared(name)) {
                heldBack += facts->isLink ? 0 : 1;
                continue;
            }
            if (offer(path, *facts, granted.value(path), DeletionGuard::Scope::makeResiduals(terms, {}, {path})))
                offeredByName = true;
        }
    } else if (isLinux && app.kind == AppKind::appImage) {
        // Links to the AppImage on PATH (~/.local/bin/<name>): the links alone.
        for (const QString& path : AppSources::homeLinksTo(app.entry)) {
            if (const auto facts = FileFacts::stat(path))
                offer(path, *facts, UninstallerEngine::ResidualCategory::other,
                      DeletionGuard::Scope::makeResiduals(terms, {}, {path}), true);
        }
    }
    if (sharedStays)
        *sharedStays = heldBack > 0 && !offeredByName;
    std::stable_sort(found.begin(), found.end(),
                     [](const ResidualFile& a, const ResidualFile& b) { return a.size > b.size; });
    return found;
}
