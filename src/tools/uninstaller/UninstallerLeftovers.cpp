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
    return {app.kind, app.appURL, app.bundleID, app.name, app.entry, app.iconName};
}

} // namespace

InstalledElsewhere UninstallerEngine::installedElsewhere(const AppInfo& app)
{
    InstalledElsewhere::Lists lists;
    lists.apps = AppSources::flatpakApps() + AppSources::appImages();
    lists.flatpakIds = installedFlatpakIds();
    if (app.kind == AppKind::flatpak && AppSources::isFlatpakId(app.bundleID)) {
        for (const QString& folder : Places::paths(Key::uninstallerSystemFlatpakApps)) {
            if (FileFacts::stat(folder + QLatin1Char('/') + app.bundleID + QStringLiteral("/current")))
                lists.idOnComputer = true;
        }
    }
    lists.programs = AppSources::systemPrograms(installedListBound(), installedListLimit());
    return InstalledElsewhere(sourceOf(app), lists);
}

QList<UninstallerEngine::ResidualFile> UninstallerEngine::findResiduals(const AppInfo& app, bool* sharedStays)
{
    const QStringList terms = matchTerms(app);
    const DeletionGuard::Scope scope = DeletionGuard::Scope::makeResiduals(terms);
    const QString home = Places::home();
    // Linux: what another installed program answers to is not this app's
    // alone; the list is read once, here.
    std::optional<InstalledElsewhere> others;
    if (Places::selected() == Places::Table::Linux)
        others = installedElsewhere(app);
    int heldBack = 0;
    bool offeredByName = false;
    QList<ResidualFile> found;
    for (const Location& location : kLocations) {
        for (const QString& folder : Places::paths(location.key)) {
            for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
                if (name.startsWith(QLatin1Char('.')) || isProtectedAppData(name) || !nameMatches(name, terms, app.bundleID))
                    continue;
                const QString path = folder + QLatin1Char('/') + name;
                const auto facts = FileFacts::stat(path);
                if (!facts)
                    continue;
                const bool byId = DeletionGuard::namedById(name, app.bundleID);
                if (location.onlyEntriesThatRunTheApp) {
                    // An entry that runs the app is its own, whatever its name.
                    const auto entry = facts->isLink ? std::nullopt : DesktopEntryReader::read(path);
                    if (!entry || !AppSources::runs(*entry, sourceOf(app)))
                        continue;
                } else if (others) {
                    const bool shared = byId ? others->holdsId()
                                             : DeletionGuard::isDesktopComponent(name) || others->answers(name);
                    if (shared) {
                        heldBack += facts->isLink ? 0 : 1;
                        continue;
                    }
                }
                // Offer only what the removal will let go (never a mount point, a file's either).
                if (DeletionGuard::refusalReason(path, scope, home) || Mounts::isMountPoint(path))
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
