/*
 * Runs the system-data analysis as a fixed, ordered table of phases. Each phase pairs a progress
 * message and fraction with an engine scan method and the place keys that scan reads. analyze
 * walks the table and skips any phase with no present place. It gathers every scan's items
 * together with a parallel list of flags that say whether each item came from a folder listing. It
 * then merges duplicates, removes nested items and labels the result. The scans come in three
 * kinds: ones that list a folder's children, ones that measure fixed places through measuredSpots,
 * and ones with logic of their own for snapshots, swap files and firmware packages.
 */
#include "tools/systemdata/SystemDataEngine.h"

#include "platform/FolderListing.h"

#include <QFile>

// The analysis and its 22 phases. A phase with no place in the selected
// places table is neither run nor reported.

namespace {

using Cat = SystemDataSubCategory;
using Key = Places::Key;

// Decimal megabyte of 1,000,000 bytes, so a threshold written as 5 * kMB is 5,000,000 bytes rather
// than 5 MiB.
constexpr qint64 kMB = 1000 * 1000;

// One row of the phase table, read by analyze and phaseMessages.
struct Phase {
    const char* message;
    double fraction;
    // Pointer to an engine member. analyze calls it through this->* on the running engine, so each
    // entry must name a parameterless SystemDataEngine method that returns items.
    QList<SystemDataItem> (SystemDataEngine::*scan)();
    QList<Key> keys;   // the places it reads: it runs when one has a location
    // analyze copies this flag once per item the phase returns and passes the flags to
    // mergeDuplicates beside the items.
    bool listing;      // it lists a folder's children
};

// Built once on first call as a function-local static. Its order is the run order. The fractions
// rise from 0.04 to 0.92, which leaves 1.0 for the completion message that analyze sends after
// post-processing.
const QList<Phase>& phases()
{
    using E = SystemDataEngine;
    static const QList<Phase> table = {
        {"Scanning Application Support...", 0.04, &E::scanApplicationSupport, {Key::systemDataApplicationSupport}, true},
        {"Scanning Containers...", 0.08, &E::scanContainers, {Key::systemDataContainers}, true},
        {"Scanning Group Containers...", 0.12, &E::scanGroupContainers, {Key::systemDataGroupContainers}, true},
        {"Scanning App Caches...", 0.16, &E::scanAppCaches, {Key::systemDataAppCaches}, true},
        {"Scanning Developer Tools...", 0.20, &E::scanDeveloperTools,
         {Key::systemDataXcodeUserData, Key::systemDataSimulatorDevices, Key::systemDataSimulatorCaches,
          Key::systemDataSimulatorImages, Key::systemDataIOSDeviceSupport, Key::systemDataWatchOSDeviceSupport,
          Key::systemDataMacOSDeviceSupport, Key::systemDataDerivedData, Key::systemDataXcodeArchives,
          Key::systemDataXcodeProducts, Key::systemDataXcodeDocsCache, Key::systemDataPlaygroundDevices,
          Key::systemDataXCTestDevices, Key::systemDataAndroid, Key::systemDataAndroidSdk,
          Key::systemDataAndroidConfig, Key::systemDataCommandLineTools, Key::systemDataSystemSimulators},
         false},
        {"Scanning Package Manager Caches...", 0.25, &E::scanPackageManagerCaches,
         {Key::systemDataNpm, Key::systemDataYarn, Key::systemDataPnpm, Key::systemDataCocoaPods,
          Key::systemDataGradle, Key::systemDataMaven, Key::systemDataCargo, Key::systemDataNuGet, Key::systemDataGems,
          Key::systemDataPubCache, Key::systemDataPip, Key::systemDataGoBuild, Key::systemDataGoModules,
          Key::systemDataRustup, Key::systemDataPyenv, Key::systemDataNvm, Key::systemDataRbenv, Key::systemDataConda,
          Key::systemDataMiniconda, Key::systemDataAnaconda},
         false},
        {"Scanning Time Machine...", 0.30, &E::scanTimeMachineSnapshots, {Key::systemDataSnapshots}, false},
        {"Scanning System Temp...", 0.34, &E::scanSystemTemp,
         {Key::systemDataTempFolders, Key::systemDataSystemTmp, Key::systemDataTempFiles}, false},
        {"Scanning VM & Swap...", 0.38, &E::scanVMSwap, {Key::systemDataVMFolder, Key::systemDataSwapTable}, false},
        {"Scanning System Databases...", 0.42, &E::scanSystemDatabases, {Key::systemDataDatabases}, false},
        {"Scanning System Library...", 0.47, &E::scanSystemLibrary,
         {Key::systemDataSystemAppSupport, Key::systemDataSystemCaches, Key::systemDataSystemPreferences,
          Key::systemDataSystemFrameworks, Key::systemDataSystemExtensions, Key::systemDataAudioLibraries,
          Key::systemDataSystemFonts, Key::systemDataUsrLocal, Key::systemDataUsrShare, Key::systemDataRosetta,
          Key::systemDataFlatpak},
         false},
        {"Scanning Mail Storage...", 0.52, &E::scanMailStorage, {Key::systemDataMail, Key::systemDataMailDownloads},
         false},
        {"Scanning Homebrew...", 0.56, &E::scanHomebrew,
         {Key::systemDataHomebrewCache, Key::systemDataHomebrewInstallation, Key::systemDataHomebrewCellar}, false},
        {"Scanning Logs...", 0.60, &E::scanLogs,
         {Key::systemDataUserLogs, Key::systemDataSystemLogs, Key::systemDataLibraryLogs}, false},
        {"Scanning Firmware...", 0.64, &E::scanFirmware, {Key::systemDataFirmwareFolders}, false},
        {"Scanning Spotlight...", 0.68, &E::scanSpotlightIndex, {Key::systemDataSearchIndex}, false},
        {"Scanning Diagnostics...", 0.72, &E::scanDiagnostics,
         {Key::systemDataUserDiagnostics, Key::systemDataSystemDiagnostics}, false},
        {"Scanning Preferences...", 0.76, &E::scanPreferences, {Key::systemDataUserPreferences}, false},
        {"Scanning Saved State...", 0.80, &E::scanSavedState, {Key::systemDataSavedState}, false},
        {"Scanning Cookies...", 0.84, &E::scanCookies, {Key::systemDataCookies, Key::systemDataHTTPStorage}, false},
        {"Scanning iCloud Data...", 0.88, &E::scanICloudData, {Key::systemDataICloud}, true},
        {"Scanning remaining Library data...", 0.92, &E::scanOtherLibrary,
         {Key::systemDataOtherLibrary, Key::systemDataOtherHidden}, true},
    };
    return table;
}

// True when at least one of the phase's keys has a location according to Places::has. A phase with
// an empty keys list would therefore never run.
bool hasPlace(const Phase& phase)
{
    return std::any_of(phase.keys.cbegin(), phase.keys.cend(), [](Key key) { return Places::has(key); });
}

} // namespace

// Lists every phase's message in table order, including phases that analyze will skip for lack of
// a place.
QStringList SystemDataEngine::phaseMessages()
{
    QStringList messages;
    for (const Phase& phase : phases())
        messages << QString::fromUtf8(phase.message);
    return messages;
}

QList<SystemDataItem> SystemDataEngine::analyze(const CancelToken& cancel, const ProgressSink& progress)
{
    // The token is stored on the engine before any scan runs.
    m_cancel = cancel;
    QList<SystemDataItem> found;
    // Kept index-aligned with found: the flag at index i belongs to the item at index i.
    QList<bool> fromListing;
    for (const Phase& phase : phases()) {
        // Checked between phases. A cancellation that arrives during a scan takes effect at the
        // next check, and everything found so far is dropped.
        if (cancel.isCancelled())
            return {};
        if (!hasPlace(phase))
            continue;
        // An empty sink turns reporting off. Skipped phases send no message, so the fractions a
        // caller sees can jump.
        if (progress)
            progress(QString::fromUtf8(phase.message), phase.fraction);
        const QList<SystemDataItem> items = (this->*phase.scan)();
        found += items;
        // One flag per item. For example, a listing phase that returns three items appends three
        // true values.
        for (qsizetype i = 0; i < items.size(); ++i)
            fromListing << phase.listing;
    }
    if (cancel.isCancelled())
        return {};
    // Duplicates are merged first because fromListing only lines up with found in its collected
    // order. Nested items are removed from the merged list afterwards.
    QList<SystemDataItem> result = SystemData::removingNestedItems(mergeDuplicates(found, fromListing));
    labelByGuard(result);
    // The completion message is sent only after labelling, at fraction 1.0.
    if (progress)
        progress(completeMessage(), 1.0);
    return result;
}

// --- folder listings ------------------------------------------------------------------

namespace {
// 5,000,000-byte floor passed to the four Library listing scans.
constexpr qint64 kLibraryMinimum = 5 * kMB;
}

// Lists the children of each Application Support folder. This is the only listing scan that passes
// a left-out list, so the paths under that key are not reported here.
QList<SystemDataItem> SystemDataEngine::scanApplicationSupport()
{
    QList<SystemDataItem> items;
    const QStringList leftOut = Places::paths(Key::systemDataApplicationSupportLeftOut);
    for (const QString& folder : Places::paths(Key::systemDataApplicationSupport))
        items += childItems(folder, Cat::applicationSupport, kLibraryMinimum, leftOut);
    return items;
}

// Lists each Containers folder's children above the 5,000,000-byte floor.
QList<SystemDataItem> SystemDataEngine::scanContainers()
{
    QList<SystemDataItem> items;
    for (const QString& folder : Places::paths(Key::systemDataContainers))
        items += childItems(folder, Cat::containers, kLibraryMinimum);
    return items;
}

// Lists each Group Containers folder's children above the 5,000,000-byte floor.
QList<SystemDataItem> SystemDataEngine::scanGroupContainers()
{
    QList<SystemDataItem> items;
    for (const QString& folder : Places::paths(Key::systemDataGroupContainers))
        items += childItems(folder, Cat::groupContainers, kLibraryMinimum);
    return items;
}

// Lists each app cache folder's children above the 5,000,000-byte floor.
QList<SystemDataItem> SystemDataEngine::scanAppCaches()
{
    QList<SystemDataItem> items;
    for (const QString& folder : Places::paths(Key::systemDataAppCaches))
        items += childItems(folder, Cat::caches, kLibraryMinimum);
    return items;
}

// Unlike the other listing scans, this one checks that each folder exists before listing it, and
// it uses a 10,000,000-byte floor.
QList<SystemDataItem> SystemDataEngine::scanICloudData()
{
    QList<SystemDataItem> items;
    for (const QString& folder : Places::paths(Key::systemDataICloud)) {
        if (FileFacts::exists(folder))
            items += childItems(folder, Cat::icloudData, 10 * kMB);
    }
    return items;
}

// Reports large Library children not claimed by an earlier phase, then large hidden children of
// the home folder that contain no known place, all sorted largest first.
QList<SystemDataItem> SystemDataEngine::scanOtherLibrary()
{
    // Library child names that other phases already report. They are matched exactly and with
    // case, so a differently cased name would still be listed here.
    static const QStringList kCovered = {
        "Application Support", "Containers", "Group Containers", "Caches",     "Developer",
        "Mail",                "Logs",       "Preferences",      "Cookies",    "HTTPStorages",
        "Saved Application State", "Mobile Documents"};
    QList<SystemDataItem> items;
    for (const QString& folder : Places::paths(Key::systemDataOtherLibrary)) {
        // A folder that cannot be listed gives an empty name list and contributes nothing. Mount
        // points are left out of the listing.
        QStringList names = FolderListing::names(folder, false, FolderListing::MountPoints::leftOut).value_or(QStringList());
        names.removeIf([](const QString& name) { return kCovered.contains(name); });
        items += listedChildren(folder, names, Cat::otherLibrary, 10 * kMB);
    }

    // Hidden children of the home folder that hold none of the other places.
    QStringList places;
    // Gathers the paths of every key whose name starts with "systemData", except the hidden-folder
    // key itself. The walk runs over integer values from 0 up to endOfKeys.
    for (int k = 0; k < int(Key::endOfKeys); ++k) {
        const Key key = Key(k);
        if (key != Key::systemDataOtherHidden && Places::keyName(key).startsWith(QLatin1String("systemData")))
            places += Places::paths(key);
    }
    for (const QString& folder : Places::paths(Key::systemDataOtherHidden)) {
        QStringList names = FolderListing::names(folder, false, FolderListing::MountPoints::leftOut).value_or(QStringList());
        // Keeps only dot-names that neither are a place nor hold one. The slash appended before
        // startsWith stops "/h/.np" from matching a place "/h/.npm". For example, ".npm" is
        // dropped when "/h/.npm/_cacache" is a place.
        names.removeIf([&](const QString& name) {
            if (!name.startsWith(QLatin1Char('.')))
                return true;
            const QString child = folder + QLatin1Char('/') + name;
            return std::any_of(places.cbegin(), places.cend(), [&](const QString& place) {
                return place == child || place.startsWith(child + QLatin1Char('/'));
            });
        });
        items += listedChildren(folder, names, Cat::otherLibrary, 10 * kMB);
    }
    // stable_sort keeps listing order among equal sizes, so on a tie Library children stay ahead
    // of hidden ones.
    std::stable_sort(items.begin(), items.end(),
                     [](const SystemDataItem& a, const SystemDataItem& b) { return a.size > b.size; });
    return items;
}

// --- fixed locations --------------------------------------------------------------------

QList<SystemDataItem> SystemDataEngine::scanDeveloperTools()
{
    // Per-user developer places report from 10,000,000 bytes. The two system-wide places report
    // from 50,000,000 bytes and are marked protected_.
    constexpr qint64 kUser = 10 * kMB;
    constexpr qint64 kSystem = 50 * kMB;
    // Entries that name review are installed SDK or user data. Entries without a fourth value
    // leave the safety to measuredSpots.
    const auto review = ItemSafety::review;
    return measuredSpots(
        {
            {Key::systemDataXcodeUserData, "Xcode UserData", kUser, review},
            {Key::systemDataSimulatorDevices, "iOS Simulators", kUser},
            {Key::systemDataSimulatorCaches, "Simulator Caches", kUser},
            {Key::systemDataSimulatorImages, "Simulator Images", kUser},
            {Key::systemDataIOSDeviceSupport, "iOS Device Support", kUser},
            {Key::systemDataWatchOSDeviceSupport, "watchOS Device Support", kUser},
            {Key::systemDataMacOSDeviceSupport, "macOS Device Support", kUser},
            {Key::systemDataDerivedData, "Xcode DerivedData", kUser},
            {Key::systemDataXcodeArchives, "Xcode Archives", kUser},
            {Key::systemDataXcodeProducts, "Xcode Products", kUser},
            {Key::systemDataXcodeDocsCache, "Xcode Docs Cache", kUser},
            {Key::systemDataPlaygroundDevices, "Xcode Playground Devices", kUser},
            {Key::systemDataXCTestDevices, "XCTest Devices", kUser},
            {Key::systemDataAndroid, "Android SDK", kUser, review},
            {Key::systemDataAndroidSdk, "Android SDK Core", kUser, review},
            {Key::systemDataAndroidConfig, "Android AVD & Config", kUser, review},
            {Key::systemDataCommandLineTools, "Command Line Tools", kSystem, ItemSafety::protected_},
            {Key::systemDataSystemSimulators, "System Simulator Data", kSystem, ItemSafety::protected_},
        },
        Cat::developerTools);
}

// Plain download caches carry no safety value. Installed toolchains and environments are marked
// review. All entries use a 10,000,000-byte floor.
QList<SystemDataItem> SystemDataEngine::scanPackageManagerCaches()
{
    constexpr qint64 kMore = 10 * kMB;
    const auto review = ItemSafety::review;
    return measuredSpots(
        {
            {Key::systemDataNpm, "npm Cache", kMore},
            {Key::systemDataYarn, "Yarn Cache", kMore},
            {Key::systemDataPnpm, "pnpm Store", kMore},
            {Key::systemDataCocoaPods, "CocoaPods Cache", kMore},
            {Key::systemDataGradle, "Gradle Cache", kMore},
            {Key::systemDataMaven, "Maven Cache", kMore},
            {Key::systemDataCargo, "Cargo/Rust Cache", kMore},
            {Key::systemDataNuGet, "NuGet Cache", kMore},
            {Key::systemDataGems, "Ruby Gems", kMore},
            {Key::systemDataPubCache, "Dart/Flutter Pub Cache", kMore},
            {Key::systemDataPip, "pip Cache", kMore},
            {Key::systemDataGoBuild, "Go Build Cache", kMore},
            {Key::systemDataGoModules, "Go Modules", kMore, review},
            {Key::systemDataRustup, "Rustup Toolchains", kMore, review},
            {Key::systemDataPyenv, "pyenv", kMore, review},
            {Key::systemDataNvm, "nvm (Node Versions)", kMore, review},
            {Key::systemDataRbenv, "rbenv (Ruby Versions)", kMore, review},
            {Key::systemDataConda, "Conda", kMore, review},
            {Key::systemDataMiniconda, "Miniconda", kMore, review},
            {Key::systemDataAnaconda, "Anaconda", kMore, review},
        },
        Cat::packageManagerCaches);
}

// Three temp places, each reported from 10,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanSystemTemp()
{
    return measuredSpots({{Key::systemDataTempFolders, "System Temp Folders", 10 * kMB},
                          {Key::systemDataSystemTmp, "System Tmp", 10 * kMB},
                          {Key::systemDataTempFiles, "Temp Files", 10 * kMB}},
                         Cat::systemTemp);
}

// A single place reported only from 100,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanSystemDatabases()
{
    return measuredSpots({{Key::systemDataDatabases, "System Databases", 100 * kMB}}, Cat::systemDatabases);
}

// Shared system places, each reported from 20,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanSystemLibrary()
{
    constexpr qint64 kMore = 20 * kMB;
    return measuredSpots(
        {
            {Key::systemDataSystemAppSupport, "System App Support", kMore},
            {Key::systemDataSystemCaches, "System Caches", kMore},
            {Key::systemDataSystemPreferences, "System Preferences", kMore},
            {Key::systemDataSystemFrameworks, "System Frameworks", kMore},
            {Key::systemDataSystemExtensions, "System Extensions", kMore},
            {Key::systemDataAudioLibraries, "Audio Libraries", kMore},
            {Key::systemDataSystemFonts, "System Fonts", kMore},
            {Key::systemDataUsrLocal, "/usr/local Data", kMore},
            {Key::systemDataUsrShare, "/usr/share Data", kMore},
            {Key::systemDataRosetta, "Rosetta 2 Cache", kMore},
            {Key::systemDataFlatpak, "Flatpak Apps & Runtimes", kMore},
        },
        Cat::systemLibrary);
}

// Mail data and mail downloads, each reported from 50,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanMailStorage()
{
    return measuredSpots({{Key::systemDataMail, "Mail Data", 50 * kMB},
                          {Key::systemDataMailDownloads, "Mail Downloads", 50 * kMB}},
                         Cat::mailStorage);
}

// The cache is reported from 50,000,000 bytes with no safety value. The installation and cellar
// are reported from 100,000,000 bytes and marked protected_.
QList<SystemDataItem> SystemDataEngine::scanHomebrew()
{
    return measuredSpots(
        {{Key::systemDataHomebrewCache, "Homebrew Cache", 50 * kMB},
         {Key::systemDataHomebrewInstallation, "Homebrew Installation", 100 * kMB, ItemSafety::protected_},
         {Key::systemDataHomebrewCellar, "Homebrew Cellar", 100 * kMB, ItemSafety::protected_}},
        Cat::homebrewCache);
}

// Three log places, each reported from 5,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanLogs()
{
    return measuredSpots({{Key::systemDataUserLogs, "User Logs", 5 * kMB},
                          {Key::systemDataSystemLogs, "System Logs", 5 * kMB},
                          {Key::systemDataLibraryLogs, "Library Logs", 5 * kMB}},
                         Cat::logs);
}

// The search index is reported only from 100,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanSpotlightIndex()
{
    return measuredSpots({{Key::systemDataSearchIndex, "Spotlight Index", 100 * kMB}}, Cat::spotlightIndex);
}

// User and system diagnostic reports, each from 10,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanDiagnostics()
{
    return measuredSpots({{Key::systemDataUserDiagnostics, "User Diagnostic Reports", 10 * kMB},
                          {Key::systemDataSystemDiagnostics, "System Diagnostic Reports", 10 * kMB}},
                         Cat::diagnostics);
}

// Saved application state, reported from 10,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanSavedState()
{
    return measuredSpots({{Key::systemDataSavedState, "Saved Application State", 10 * kMB}}, Cat::savedState);
}

// User preferences, reported from 5,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanPreferences()
{
    return measuredSpots({{Key::systemDataUserPreferences, "User Preferences", 5 * kMB}}, Cat::preferences);
}

// Cookies and HTTP storage, each reported from 5,000,000 bytes.
QList<SystemDataItem> SystemDataEngine::scanCookies()
{
    return measuredSpots({{Key::systemDataCookies, "Cookies", 5 * kMB},
                          {Key::systemDataHTTPStorage, "HTTP Storage", 5 * kMB}},
                         Cat::cookiesStorage);
}

// --- phases of their own ------------------------------------------------------------------

QList<SystemDataItem> SystemDataEngine::scanTimeMachineSnapshots()
{
    // Without a configured prefix the phase returns at once and runs no command.
    const QStringList prefixes = Places::texts(Key::systemDataSnapshots);
    if (prefixes.isEmpty())
        return {};
    // The local snapshots of the root volume, parsed into names by snapshotNames.
    const QStringList names = snapshotNames(runCommand(QStringLiteral("tmutil"), {"listlocalsnapshots", "/"}));
    QList<SystemDataItem> items;
    // Read lazily on the first snapshot, so diskutil runs at most once and not at all when no
    // snapshots exist.
    std::optional<QString> sizes; // the volume's snapshot listing, read once
    for (const QString& name : names) {
        if (!sizes)
            sizes = runCommand(QStringLiteral("diskutil"), {"apfs", "listSnapshots", "/"});
        // A size that does not parse or is negative counts as unknown. The item then gets size 0
        // and a "(size unknown)" title.
        const std::optional<qint64> size = parseDecimal(snapshotSizeText(*sizes, name));
        const bool known = size && *size >= 0;
        // Only the title is cut to 30 characters. The path uses the full name under the first
        // prefix.
        QString title = QStringLiteral("Snapshot: ") + name.left(30);
        if (!known)
            title += QStringLiteral(" (size unknown)");
        // Every snapshot item is marked protected_.
        items << SystemDataItem{QUuid::createUuid(),
                                title,
                                prefixes.first() + QLatin1Char('/') + name,
                                known ? *size : 0,
                                Cat::timeMachineSnapshots,
                                ItemSafety::protected_,
                                std::nullopt,
                                false};
    }
    return items;
}

// Collects the VM folder's children and the files named in the swap table, then reports the ones
// that are large.
QList<SystemDataItem> SystemDataEngine::scanVMSwap()
{
    constexpr qint64 kMore = 100 * kMB;
    QStringList files;
    for (const QString& folder : Places::paths(Key::systemDataVMFolder)) {
        for (const QString& name : FolderListing::names(folder, false, FolderListing::MountPoints::leftOut).value_or(QStringList()))
            files << folder + QLatin1Char('/') + name;
    }
    for (const QString& table : Places::paths(Key::systemDataSwapTable)) {
        // A table that cannot be opened is skipped, and the other sources are still used.
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each path that swapFiles parses is passed through FileFacts::systemPath before its stat.
        for (const QString& path : swapFiles(file.readAll()))
            files << FileFacts::systemPath(path);
    }
    QList<SystemDataItem> items;
    for (const QString& path : files) {
        const auto entry = FileFacts::stat(path);
        // A file is reported only if its stat succeeds, it is not a directory and it is strictly
        // over 100,000,000 bytes. A file of exactly 100,000,000 bytes is skipped.
        if (!entry || entry->isDir || entry->logicalSize <= kMore)
            continue;
        // The title is the last path segment, and the entry id comes from the stat result.
        items << SystemDataItem{QUuid::createUuid(), path.section(QLatin1Char('/'), -1), path, entry->logicalSize,
                                Cat::vmSwap, std::nullopt, entry->id, true};
    }
    return items;
}

// Picks .ipsw and .ipa packages out of the firmware folders and measures each as its own location.
QList<SystemDataItem> SystemDataEngine::scanFirmware()
{
    QList<Location> packages;
    for (const QString& folder : Places::paths(Key::systemDataFirmwareFolders)) {
        for (const QString& name : FolderListing::names(folder, false, FolderListing::MountPoints::leftOut).value_or(QStringList())) {
            // The text after the last dot. For a name with no dot, section returns the whole name,
            // so a file named just "ipsw" would pass the extension test without the contains check
            // that follows.
            const QString extension = name.section(QLatin1Char('.'), -1);
            if (!name.contains(QLatin1Char('.')) || (extension != QLatin1String("ipsw") && extension != QLatin1String("ipa")))
                continue;
            // Each package gets a 50,000,000-byte floor and a title made of "Firmware: " and the
            // file name.
            packages << Location{folder + QLatin1Char('/') + name, QStringLiteral("Firmware: ") + name, 50 * kMB,
                                 std::nullopt};
        }
    }
    return measuredLocations(packages, Cat::firmware);
}
