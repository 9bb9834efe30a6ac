#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Every location a tool looks in, and every folder the deletion guard protects
// or admits, named once: one row per place, keyed by a stable name, with the
// place's macOS location(s) and its Linux counterpart(s), or none.
//
// How to add a place
// 1. Add a key to `Places::Key`, at the end of your tool's section (sections
//    keep their order; never renumber or reuse a key).
// 2. Add its row to your section's file in src/platform/places/
//    (e.g. StoragePlaces.cpp): `{Key::x, {macOS locations}, {Linux locations}}`,
//    an empty list where that system has no such place.
// 3. Read it with `Places::paths(key)` (absolute paths, resolved at the call)
//    or, for rules that compare path texts without touching the disk,
//    `Places::texts(key)`. No other code writes a location.
// The places test fails when a key has no row or more than one.
//
// Location syntax (one text per location):
//   "~", "~/rel"                 the home folder (HOME)
//   "$XDG_CACHE_HOME/rel"        also $XDG_DATA_HOME, $XDG_CONFIG_HOME,
//                                $XDG_STATE_HOME; the XDG default when the
//                                variable is unset or bogus (see xdgHome)
//   "$XDG_DATA_DIRS/rel"         each absolute folder of the list (default
//                                /usr/local/share:/usr/share), joined to
//                                FileFacts::systemPath(); "$PATH" likewise
//                                (default /usr/local/bin:/usr/bin:/bin).
//                                Relative entries and ".." are passed over;
//                                "*" in a value is a plain character; a
//                                folder in the home folder is taken as it is
//   "$FLATPAK_SYSTEM_DIR/rel"    also $FLATPAK_CONFIG_DIR: the variable's
//                                absolute folder as it is, else
//                                /var/lib/flatpak (/etc/flatpak) joined to
//                                FileFacts::systemPath()
//   "xdg:DOCUMENTS"              an XDG user folder (DESKTOP, DOCUMENTS,
//                                DOWNLOAD, MUSIC, PICTURES, VIDEOS, TEMPLATES,
//                                PUBLICSHARE), read from user-dirs.dirs
//   "/abs"                       joined to FileFacts::systemPath()
//   a piece holding "*"          expanded one level on disk: the entries whose
//                                names match ("*" matches within one piece),
//                                sorted by name, links skipped
namespace Places {
Q_NAMESPACE

enum class Table { macOS, Linux };
Q_ENUM_NS(Table)

// The table of the system this build runs on.
Table buildTable();
// The table every lookup reads: buildTable() until select() is called.
// Process-wide; select() is for tests (FixtureHome selects and restores).
// Both are safe from any thread.
void select(Table table);
Table selected();

enum class Key {
    // --- User folders: the XDG user folders on Linux ---
    desktop,
    documents,
    downloads,
    music,
    pictures,
    videos,
    templates,
    publicShare,

    // --- Smart scan ---
    developerCaches,
    simulatorCaches,
    simulatorDevices,
    xcodeArchives,
    appCachesFolder,     // its entries are the items
    appCachesEach,       // each one item
    appCachesLeftOut,    // entries of the folder App Caches leaves out
    userLogs,
    systemLogs,
    deviceBackups,
    trashFiles,          // the home Trash's files folder
    browserCaches,
    dockerProgram,       // a fixed text: the item's path, never looked up
    dockerData,
    localSnapshots,      // a fixed text: the prefix of a snapshot item's path
    firmwareFolders,
    packageManagerCaches,
    diagnosticReports,
    savedAppState,
    cookies,
    httpStorage,
    sandboxedApps,       // folders of per-application folders (an item below
                         // one is named by its application's folder)

    // --- Full Disk Access: files only a permitted application can read ---
    accessProbes,

    // --- Deletion guard: texts, compared without touching the disk ---
    guardSystemRoots,     // exact
    guardProtected,       // prefixes
    guardManaged,         // equal or prefix
    guardOtherUsers,      // prefixes of other users' homes
    guardPersonal,        // home-relative; equal or below, "*" within a piece
    guardTooBroad,        // home-relative; exact, junk only
    guardResidualParents, // home-relative
    guardComputerResiduals, // the computer-wide residual root
    guardCleanableRoots,  // prefixes outside the home
    guardResidualIdOnlyParents, // home-relative residual parents whose entries
                                // are named by a full app id, and only by it
    homeSystemTrees,      // a home folder (HOME) of another than the system's
                          // own record lies in none of these folders
    homeUserTrees,        // ... unless below one of these (users' homes)

    // --- Storage (keys composition...) ---
    compositionApplications,
    compositionDocuments,
    compositionDesktop,
    compositionDownloads,
    compositionPhotos,
    compositionMusic,
    compositionMovies,
    compositionDeveloper,
    compositionICloud,
    compositionMail,
    compositionContainers,
    compositionAppSupport,
    compositionCaches,
    compositionLeftOut,  // never entered by a measurement (the Trash)

    // --- System data (keys systemData...) ---
    systemDataApplicationSupport, // folders whose children are the findings
    systemDataApplicationSupportLeftOut, // children left out (counted elsewhere)
    systemDataContainers,         // folders whose children are the findings
    systemDataGroupContainers,    // folders whose children are the findings
    systemDataAppCaches,          // folders whose children are the findings
    systemDataXcodeUserData,
    systemDataSimulatorDevices,
    systemDataSimulatorCaches,
    systemDataSimulatorImages,
    systemDataIOSDeviceSupport,
    systemDataWatchOSDeviceSupport,
    systemDataMacOSDeviceSupport,
    systemDataDerivedData,
    systemDataXcodeArchives,
    systemDataXcodeProducts,
    systemDataXcodeDocsCache,
    systemDataPlaygroundDevices,
    systemDataXCTestDevices,
    systemDataAndroid,
    systemDataAndroidSdk,
    systemDataAndroidConfig,
    systemDataCommandLineTools,
    systemDataSystemSimulators,
    systemDataNpm,
    systemDataYarn,
    systemDataPnpm,
    systemDataCocoaPods,
    systemDataGradle,
    systemDataMaven,
    systemDataCargo,
    systemDataNuGet,
    systemDataGems,
    systemDataPubCache,
    systemDataPip,
    systemDataGoBuild,
    systemDataGoModules,
    systemDataRustup,
    systemDataPyenv,
    systemDataNvm,
    systemDataRbenv,
    systemDataConda,
    systemDataMiniconda,
    systemDataAnaconda,
    systemDataSnapshots,          // a fixed text: the prefix of a snapshot's path
    systemDataTempFolders,
    systemDataSystemTmp,
    systemDataTempFiles,
    systemDataVMFolder,           // its children over 100 MB are the findings
    systemDataSwapTable,          // the kernel's table of swap areas
    systemDataDatabases,
    systemDataSystemAppSupport,
    systemDataSystemCaches,
    systemDataSystemPreferences,
    systemDataSystemFrameworks,
    systemDataSystemExtensions,
    systemDataAudioLibraries,
    systemDataSystemFonts,
    systemDataUsrLocal,
    systemDataUsrShare,
    systemDataRosetta,
    systemDataFlatpak,
    systemDataMail,
    systemDataMailDownloads,
    systemDataHomebrewCache,
    systemDataHomebrewInstallation,
    systemDataHomebrewCellar,
    systemDataUserLogs,
    systemDataSystemLogs,
    systemDataLibraryLogs,
    systemDataFirmwareFolders,    // folders whose .ipsw/.ipa files are the findings
    systemDataSearchIndex,
    systemDataUserDiagnostics,
    systemDataSystemDiagnostics,
    systemDataUserPreferences,
    systemDataSavedState,
    systemDataCookies,
    systemDataHTTPStorage,
    systemDataICloud,             // folders whose children are the findings
    systemDataOtherLibrary,       // folders whose uncovered children are the findings
    systemDataOtherHidden,        // folders whose hidden children holding no other place are the findings

    // --- Duplicates ---
    duplicatesScanFolders, // the folders a new duplicate finder searches

    // --- Large files ---
    largeFileRoots,       // the folders the large-file walk starts from, in order

    // --- Uninstaller ---
    uninstallerAppFolders,      // folders of application bundles (direct entries)
    uninstallerFlatpakApps,     // the user's Flatpak apps, one folder per id
    uninstallerFlatpakEntries,  // desktop entries Flatpak exports for them
    uninstallerAppImageFolders, // folders of AppImage files (direct entries)
    uninstallerDesktopEntries,  // the user's own desktop entries (the guard
                                // admits an app's own entry there)
    leftoverPreferences,        // the places searched for leftovers, in
    leftoverCaches,             // search order (UninstallerEngine reads
    leftoverAppSupport,         // each one's category)
    leftoverLogs,
    leftoverContainers,
    leftoverGroupContainers,
    leftoverSavedState,
    leftoverCookies,
    leftoverHTTPStorages,
    leftoverComputerPreferences,
    leftoverComputerAppSupport,
    leftoverComputerCaches,
    guardProtectedAppData,      // name prefixes of data never offered nor
                                // removed as leftovers; texts, not places
    leftoverCommonWords,        // words of desktop folder names that name no
                                // app: such a term matches only as a full id;
                                // texts, not places
    uninstallerSystemFlatpakApps, // the computer's Flatpak apps, one folder per id
    uninstallerIconFolders,     // icon theme folders (hicolor below each)
    guardDesktopComponents,     // names of the desktop's and the system's own
                                // data (keyrings, mail stores, window manager
                                // settings): never an app's leftover, whatever
                                // its name; texts, not places
    uninstallerSystemEntries,   // the system's desktop entries (XDG_DATA_DIRS)
    uninstallerPrograms,        // the folders of programs on PATH
    uninstallerFlatpakInstallations, // the Flatpak installations (the user's,
                                // then the computer's): links in one are
                                // followed only while they stay inside it
    uninstallerFlatpakConfigs,  // folders of *.conf files naming more
                                // Flatpak installations ([Installation "id"] Path=)
    uninstallerAutostartEntries, // the user's autostart entries (the guard
                                // admits an app's own entry there)
    uninstallerFlatpakOverrides, // the user's Flatpak override files, one per
                                // app id (the guard admits an app's own)
    guardKeyStores,             // home-relative places of keys, credentials
                                // and wallets other programs use: never an
                                // app's leftover, nor below or holding one
    guardMailStores,            // home-relative mail stores: likewise
    guardDesktopPlaces,         // home-relative places the desktop shares
                                // (themes, fonts, menus, its settings): likewise
    uninstallerNativeMessagingHosts, // browsers' folders of native messaging
                                // manifests (an app's own is named by its id)

    // --- Privacy ---
    privacyChromiumRoots,  // browser data folders holding Default, Profile <n>
    privacyChromiumCaches, // the cache folder of each root, in the same order
    privacyFirefoxRoots,   // folders of Firefox profiles
    privacyFirefoxCaches,  // the cache folder of each root, in the same order
    privacyOtherHistory,   // history databases outside the profiles
    privacyOtherCookies,   // folders of cookie files outside the profiles
    privacyOtherCaches,    // browser cache folders outside the profiles
    privacyRecentLists,    // lists of recently used files
    privacyRecentApps,     // the Dock's list of recent applications
    privacyDownloadsList,  // the list of recent downloads
    privacyQuarantine,     // the record of downloaded files
    privacyLocationCaches, // cached location lookups

    endOfKeys // not a place: the number of keys
};
Q_ENUM_NS(Key)

// The key's enumerator name ("appCachesFolder").
QString keyName(Key key);

// The selected table's location texts for `key`, as the table writes them.
const QStringList& texts(Key key);
// The texts of `key` in a given table.
const QStringList& texts(Key key, Table table);
// True when the selected table has a location for `key`.
bool has(Key key);
// The number of rows naming `key`: 1 in a sound table (the places test checks
// every key).
int rowCount(Key key);

// Absolute paths of the selected table's locations for `key`, in table order,
// resolved now (environment, user-dirs.dirs, "*" pieces); a path that
// resolves twice is listed once. Empty where the table has none. A location
// is returned whether or not something lies there, except the entries a "*"
// piece lists. Any thread.
QStringList paths(Key key);
// One location text resolved as paths() does.
QStringList resolve(const QString& location);

// The home folder (HOME), without a closing "/".
QString home();

enum class XdgBase { cache, data, config, state };
// $XDG_CACHE_HOME, $XDG_DATA_HOME, $XDG_CONFIG_HOME or $XDG_STATE_HOME.
// A value that is empty, relative, holds "..", or names the home folder,
// another base (its value or its default) or a personal folder (the English
// defaults of the user folders), or a folder above one of them, counts as
// unset: the default ~/.cache, ~/.local/share, ~/.config or ~/.local/state is
// used. A value that passes is returned standardised (no closing "/", no "."
// pieces).
QString xdgHome(XdgBase base);

// While one lives, home() and xdgHome() on the thread that made it answer
// from their first reading of the environment. For work that asks for them
// per file (a batch of removals): every reading of the environment takes a
// lock shared by the whole process.
class EnvironmentPin {
public:
    EnvironmentPin();
    ~EnvironmentPin();
    EnvironmentPin(const EnvironmentPin&) = delete;
    EnvironmentPin& operator=(const EnvironmentPin&) = delete;
};

// An XDG user folder by its name in user-dirs.dirs (DESKTOP, DOCUMENTS,
// DOWNLOAD, ...): the path the file gives, else the English default below the
// home folder. Empty when the file gives the home folder itself (the folder is
// turned off) or the name is unknown. A line that cannot be read leaves its
// folder at the default, and so does a folder that is not the user's: only a
// folder below the home folder, or on another mount whose root the user owns
// (a second disk), is taken, never the home folder's own ancestors nor a
// folder the deletion guard keeps ("/usr", "/home", another user's home).
// The file is read once per home and config folder.
QString userDir(const QString& name);

// Whether one path piece matches a table piece: "*" matches any run of
// characters within the piece; every other character matches itself.
bool matchesPiece(QStringView pattern, QStringView name);

} // namespace Places
