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

QList<UninstallerEngine::ResidualFile> UninstallerEngine::findResiduals(const AppInfo& app)
{
    const QStringList terms = matchTerms(app);
    const DeletionGuard::Scope scope = DeletionGuard::Scope::makeResiduals(terms);
    const QString home = Places::home();
    // Data named after another installed Flatpak app is that app's, whatever
    // this app's name: only a Flatpak app owns what bears its own id.
    QStringList otherApps;
    if (Places::has(Key::uninstallerFlatpakApps)) {
        for (const QString& id : installedFlatpakIds()) {
            if (app.kind != AppKind::flatpak || id != app.bundleID)
                otherApps << id;
        }
    }
    QList<ResidualFile> found;
    for (const Location& location : kLocations) {
        for (const QString& folder : Places::paths(location.key)) {
            for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
                if (name.startsWith(QLatin1Char('.')) || isProtectedAppData(name) || !nameMatches(name, terms, app.bundleID)
                    || DeletionGuard::residualNameMatches(name, otherApps))
                    continue;
                const QString path = folder + QLatin1Char('/') + name;
                const auto facts = FileFacts::stat(path);
                if (!facts)
                    continue;
                if (location.onlyEntriesThatRunTheApp) {
                    const auto entry = facts->isLink ? std::nullopt : DesktopEntryReader::read(path);
                    if (!entry || !AppSources::runs(*entry, sourceOf(app)))
                        continue;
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
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const ResidualFile& a, const ResidualFile& b) { return a.size > b.size; });
    return found;
}
