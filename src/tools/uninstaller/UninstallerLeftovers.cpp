// Finding what an application left behind.
#include "tools/uninstaller/UninstallerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/DesktopEntryReader.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/Places.h"

#include <algorithm>

namespace {

using Category = UninstallerEngine::ResidualCategory;
using Places::Key;

struct Location {
    Key key;
    Category category;
    bool onlyEntriesThatRunTheApp = false;
};

// The places searched, in search order.
constexpr Location kLocations[] = {
    {Key::leftoverPreferences, Category::preferences},
    {Key::leftoverCaches, Category::caches},
    {Key::leftoverAppSupport, Category::appSupport},
    {Key::leftoverLogs, Category::logs},
    {Key::leftoverContainers, Category::containers},
    {Key::leftoverGroupContainers, Category::containers},
    {Key::leftoverSavedState, Category::savedState},
    {Key::leftoverCookies, Category::cookies},
    {Key::leftoverHTTPStorages, Category::caches},
    {Key::leftoverComputerPreferences, Category::preferences},
    {Key::leftoverComputerAppSupport, Category::appSupport},
    {Key::leftoverComputerCaches, Category::caches},
    {Key::uninstallerDesktopEntries, Category::other, true},
};

AppSources::Source sourceOf(const UninstallerEngine::AppInfo& app)
{
    return {app.kind, app.appURL, app.bundleID, app.name, app.entry, app.iconName, {}};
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
    lists.flatpakIds = installedFlatpakIds(deadline, &lists.whole);
    if (app.kind == AppKind::flatpak && AppSources::isFlatpakId(app.bundleID)) {
        for (const QString& folder : Places::paths(Key::uninstallerSystemFlatpakApps)) {
            if (FileFacts::stat(folder + QLatin1Char('/') + app.bundleID + QStringLiteral("/current")))
                lists.idOnComputer = true;
        }
    }
    lists.programs = AppSources::systemPrograms(deadline, installedListLimit(), &lists.whole);
    return InstalledElsewhere(sourceOf(app), lists);
}

QStringList UninstallerEngine::ownEntries(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    const QStringList folders = Places::paths(Key::uninstallerDesktopEntries);
    QStringList names;
    for (const ResidualFile& leftover : leftovers) {
        const QString folder = leftover.url.section(QLatin1Char('/'), 0, -2);
        if (!folders.contains(folder))
            continue;
        const auto entry = DesktopEntryReader::read(leftover.url);
        if (entry && AppSources::runs(*entry, sourceOf(app)))
            names << leftover.url.section(QLatin1Char('/'), -1);
    }
    return names;
}

QList<UninstallerEngine::ResidualFile> UninstallerEngine::findResiduals(const AppInfo& app, bool* sharedStays)
{
    const QStringList terms = matchTerms(app);
    const QString home = Places::home();
    // Linux: what another installed program answers to is not this app's
    // alone; the lists are read once, here.
    std::optional<InstalledElsewhere> others;
    if (Places::selected() == Places::Table::Linux)
        others = installedElsewhere(app);
    const QStringList sandboxes = DeletionGuard::residualIdOnlyParents();
    int heldBack = 0;
    bool offeredByName = false;
    QList<ResidualFile> found;
    for (const Location& location : kLocations) {
        for (const QString& folder : Places::paths(location.key)) {
            const bool isSandboxes = folder.startsWith(home + QLatin1Char('/')) && sandboxes.contains(folder.mid(home.size() + 1));
            for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
                if (name.startsWith(QLatin1Char('.')) || isProtectedAppData(name))
                    continue;
                // An entry that starts the app is its own, whatever its name;
                // everything else is the app's by its name.
                if (!location.onlyEntriesThatRunTheApp && !nameMatches(name, terms, app.bundleID))
                    continue;
                const QString path = folder + QLatin1Char('/') + name;
                const auto facts = FileFacts::stat(path);
                if (!facts)
                    continue;
                const bool byId = DeletionGuard::namedById(name, app.bundleID);
                QStringList entries;
                if (location.onlyEntriesThatRunTheApp) {
                    const auto entry = facts->isLink ? std::nullopt : DesktopEntryReader::read(path);
                    if (!entry || !AppSources::runs(*entry, sourceOf(app)))
                        continue;
                    entries << name;
                } else if (others) {
                    const bool shared = byId ? (isSandboxes ? others->holdsSandbox() : others->holdsId())
                                             : DeletionGuard::isDesktopComponent(name) || others->answers(name);
                    if (shared) {
                        heldBack += facts->isLink ? 0 : 1;
                        continue;
                    }
                }
                // Offer only what the removal will let go (never a mount point, a file's either).
                if (DeletionGuard::refusalReason(path, DeletionGuard::Scope::makeResiduals(terms, entries), home)
                    || Mounts::isMountPoint(path))
                    continue;
                const qint64 size = itemSize(path);
                if (size < 1)
                    continue;
                ResidualFile leftover{QUuid::createUuid(), path, size, location.category, true, facts->id,
                                      facts->isDir && !facts->isLink, std::nullopt};
                if (!leftover.isFolder)
                    leftover.fileFacts = ScannerEngine::factsOf(path);
                found << leftover;
                offeredByName = offeredByName || (!byId && !location.onlyEntriesThatRunTheApp);
            }
        }
    }
    if (sharedStays)
        *sharedStays = heldBack > 0 && !offeredByName;
    std::stable_sort(found.begin(), found.end(),
                     [](const ResidualFile& a, const ResidualFile& b) { return a.size > b.size; });
    return found;
}
