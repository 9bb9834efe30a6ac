// Finding what an application left behind.
#include "tools/uninstaller/UninstallerEngine.h"

#include "core/DeletionGuard.h"
#include "core/ScanOffer.h"
#include "platform/DesktopEntryReader.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/Places.h"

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
    {Key::uninstallerAutostartEntries, UninstallerEngine::ResidualCategory::other, true},
};

// The folders of the user's desktop and autostart entries.
bool isEntriesFolder(const QString& folder)
{
    return Places::paths(Key::uninstallerDesktopEntries).contains(folder)
           || Places::paths(Key::uninstallerAutostartEntries).contains(folder);
}

// The files named by the app's id that are its own wherever they lie: the
// user's override file of a Flatpak app, the browsers' native messaging
// manifests (<id>.json).
QStringList idNamedFiles(const AppSources::Source& app)
{
    QStringList out;
    if (!DeletionGuard::isAppId(app.id))
        return out;
    if (app.kind == AppSources::Kind::flatpak)
        out << AppSources::userOverrideFile(app);
    for (const QString& folder : Places::paths(Key::uninstallerNativeMessagingHosts))
        out << folder + QLatin1Char('/') + app.id + QStringLiteral(".json");
    out.removeAll(QString());
    return out;
}

// A host place a Flatpak app's metadata or overrides grant it, with the kind
// of leftover it is: an entry of ~/.config, ~/.cache or ~/.local/share as
// those places are searched, a hidden one of the home as app data.
struct GrantedPlace {
    QString path;
    UninstallerEngine::ResidualCategory category;
};

QList<GrantedPlace> grantedOwnPlaces(const AppSources::Source& app)
{
    using Base = AppSources::Grant::Base;
    using Category = UninstallerEngine::ResidualCategory;
    const std::pair<Base, Category> order[] = {{Base::config, Category::preferences},
                                               {Base::cache, Category::caches},
                                               {Base::data, Category::appSupport},
                                               {Base::home, Category::appSupport}};
    const QList<AppSources::Grant> grants = AppSources::flatpakGrants(app);
    QList<GrantedPlace> out;
    for (const auto& [base, category] : order) {
        QStringList names;
        for (const AppSources::Grant& grant : grants) {
            if (grant.base == base)
                names << grant.name;
        }
        names.sort();
        for (const QString& folder : AppSources::grantFolders(base)) {
            for (const QString& name : std::as_const(names))
                out << GrantedPlace{folder + QLatin1Char('/') + name, category};
        }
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
    // What every other Flatpak install may reach on the host.
    for (const AppSources::Source& other : std::as_const(lists.apps)) {
        if (other.kind != AppKind::flatpak || other.path == app.appURL)
            continue;
        if (deadline.hasExpired()) {
            lists.whole = false;
            break;
        }
        lists.grantedPlaces << AppSources::grantedPlaces(other);
    }
    lists.flatpaks = installedFlatpaks(deadline, &lists.whole);
    lists.programs = AppSources::systemPrograms(deadline, installedListLimit(), &lists.whole);
    return InstalledElsewhere(source(app), lists);
}

QStringList UninstallerEngine::ownEntries(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    QStringList names;
    for (const ResidualFile& leftover : leftovers) {
        if (!isEntriesFolder(leftover.url.section(QLatin1Char('/'), 0, -2)))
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
    const QStringList byId = idNamedFiles(source(app));
    for (const ResidualFile& leftover : leftovers) {
        if (leftover.ownByMetadata || byId.contains(leftover.url))
            own << leftover.url;
    }
    if (app.kind == AppKind::appImage) {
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
    const QStringList sandboxes = DeletionGuard::residualIdOnlyParents();
    int heldBack = 0;
    bool offeredByName = false;
    bool grantStays = false;
    QList<ResidualFile> found;

    // Offers `path` when the removal will let it go (never a mount point, a
    // file's either, nor a folder holding another mount) and it is not
    // empty. A link is offered only where it is the app's own as a link
    // (`linkItself`: an entry, a launcher on PATH).
    enum class Offer { offered, empty, refused };
    const auto offer = [&](const QString& path, const FileFacts::Entry& facts, UninstallerEngine::ResidualCategory category,
                           const DeletionGuard::Scope& scope, bool linkItself = false, bool ownByMetadata = false) {
        if (DeletionGuard::refusalReason(path, scope, home) || Mounts::isMountPoint(path)
            || (facts.isDir && !facts.isLink && ScanOffer::holdsMount(path)))
            return Offer::refused;
        const qint64 size = facts.isLink ? (linkItself ? facts.logicalSize : 0) : itemSize(path);
        if (size < 1)
            return Offer::empty;
        ResidualFile leftover{QUuid::createUuid(), path, size, category, true, facts.id, facts.isDir && !facts.isLink,
                              facts.isLink, std::nullopt, ownByMetadata};
        if (!leftover.isFolder && !leftover.isLink)
            leftover.fileFacts = ScannerEngine::factsOf(path);
        found << leftover;
        return Offer::offered;
    };
    // An entry named by a name, held while another program answers to it.
    const auto shared = [&](const QString& name) {
        return others && (DeletionGuard::isDesktopComponent(name) || others->answers(name));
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
                // A Flatpak app is offered its sandbox alone here; its grants below.
                if (onlyWhatFlatpakGives ? !(isSandboxes && byId) : !nameMatches(name, terms, app.bundleID))
                    continue;
                const auto facts = FileFacts::stat(path);
                if (!facts)
                    continue;
                if (others) {
                    const bool held = byId ? (isSandboxes ? others->holdsSandbox() : others->holdsId()) : shared(name);
                    if (held) {
                        heldBack += facts->isLink ? 0 : 1;
                        continue;
                    }
                }
                if (offer(path, *facts, location.category, DeletionGuard::Scope::makeResiduals(terms)) == Offer::offered)
                    offeredByName = offeredByName || !byId;
            }
        }
    }
    if (onlyWhatFlatpakGives) {
        // A place the app is granted is a permission, not ownership: offered
        // only when it is also named for the app and nothing else answers to
        // it. Never a file directly in the home (~/.gitconfig: the user's own
        // settings for every program) nor a link. What stays is noted.
        for (const GrantedPlace& place : grantedOwnPlaces(source(app))) {
            const auto facts = FileFacts::stat(place.path);
            if (!facts)
                continue;
            const QString name = place.path.section(QLatin1Char('/'), -1);
            const bool inHome = place.path == home + QLatin1Char('/') + name;
            const QString bare = inHome && name.size() > 1 ? name.mid(1) : name;
            const bool mayGo = !facts->isLink && (facts->isDir || !inHome) && DeletionGuard::residualNameMatches(bare, terms)
                               && !shared(bare) && !others->holdsSandbox() && !others->grantedElsewhere(place.path);
            const Offer offered =
                mayGo ? offer(place.path, *facts, place.category, DeletionGuard::Scope::makeResiduals(terms, {}, {place.path}),
                              false, true)
                      : Offer::refused;
            if (offered == Offer::refused)
                grantStays = true;
            offeredByName = offeredByName || offered == Offer::offered;
        }
    } else if (isLinux && app.kind == AppKind::appImage) {
        // Links to the AppImage on PATH (~/.local/bin/<name>): the links alone.
        for (const QString& path : AppSources::homeLinksTo(app.entry)) {
            if (const auto facts = FileFacts::stat(path))
                offer(path, *facts, UninstallerEngine::ResidualCategory::other,
                      DeletionGuard::Scope::makeResiduals(terms, {}, {path}), true);
        }
    }
    if (isLinux) {
        // Files named by its id wherever they lie (a Flatpak's override file,
        // the browsers' native messaging manifests), while no other install
        // bears the id.
        const QString overrides = app.kind == AppKind::flatpak ? AppSources::userOverrideFile(source(app)) : QString();
        for (const QString& path : idNamedFiles(source(app))) {
            const auto facts = FileFacts::stat(path);
            if (!facts || facts->isLink || facts->isDir)
                continue;
            if (app.kind == AppKind::flatpak ? others->holdsSandbox() : others->holdsId()) {
                ++heldBack;
                continue;
            }
            offer(path, *facts,
                  path == overrides ? UninstallerEngine::ResidualCategory::preferences
                                    : UninstallerEngine::ResidualCategory::other,
                  DeletionGuard::Scope::makeResiduals(terms, {}, {path}));
        }
    }
    if (sharedStays)
        *sharedStays = grantStays || (heldBack > 0 && !offeredByName);
    std::stable_sort(found.begin(), found.end(),
                     [](const ResidualFile& a, const ResidualFile& b) { return a.size > b.size; });
    return found;
}
