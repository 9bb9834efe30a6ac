/*
 * Supplies the system data tool's rows, one key per phase, each pairing a macOS and a Linux list
 * of places; Places.cpp joins them with the other sections' rows. The rows run from the user's
 * library folders, whose children are listed, through developer tools, package managers, temporary
 * and swap space, system library data, mail, logs and diagnostics. Two catch-alls close the list:
 * ~/Library on macOS and the whole home folder on Linux. A few keys have an empty macOS list and
 * so exist only on Linux, such as the swap table, Flatpak and the left-out list.
 */
#include "platform/places/PlaceRows.h"

// The places of the system data tool. Linux has no group containers,
// simulators, local snapshots, firmware packages, saved window state, cookie
// folders or cloud documents: those rows are empty there and their phases do
// not run.

namespace Places {

// For several package managers the Linux list names a sub-folder of the folder the macOS list
// names: npm is ~/.npm against ~/.npm/_cacache, Gradle ~/.gradle against ~/.gradle/caches, Maven
// ~/.m2 against ~/.m2/repository, Cargo ~/.cargo against ~/.cargo/registry, and Go modules ~/go
// against ~/go/pkg/mod. Pip and the Go build cache use a literal ~/.cache on macOS but
// $XDG_CACHE_HOME on Linux. Tools with one folder on both systems, such as CocoaPods, rustup,
// pyenv, nvm and conda, repeat the same text in both lists.
QList<Row> systemDataRows()
{
    // Each of the left-out row's four Linux entries matches a place handled elsewhere:
    // $XDG_DATA_HOME/flatpak is systemDataFlatpak's, $XDG_DATA_HOME/pnpm holds systemDataPnpm's
    // store, $XDG_DATA_HOME/evolution holds systemDataMail's evolution/mail, and the Trash belongs
    // to no phase. All four are kept out when $XDG_DATA_HOME's children are listed. System library
    // rows map to Linux counterparts: /Library/Caches to /var/cache, /Library/Preferences to /etc,
    // /Library/Extensions to /usr/lib/modules. A Linux place can be a file, not a folder, as the
    // swap table /proc/swaps is.
    return {
        // Folders whose children are listed.
        {Key::systemDataApplicationSupport, {"~/Library/Application Support"}, {"$XDG_DATA_HOME"}},
        // Measured by other phases (the Trash is never System Data).
        {Key::systemDataApplicationSupportLeftOut,
         {},
         {"$XDG_DATA_HOME/Trash", "$XDG_DATA_HOME/flatpak", "$XDG_DATA_HOME/pnpm", "$XDG_DATA_HOME/evolution"}},
        {Key::systemDataContainers, {"~/Library/Containers"}, {"~/.var/app", "~/snap"}},
        {Key::systemDataGroupContainers, {"~/Library/Group Containers"}, {}},
        {Key::systemDataAppCaches, {"~/Library/Caches"}, {"$XDG_CACHE_HOME"}},

        // Developer tools.
        {Key::systemDataXcodeUserData, {"~/Library/Developer/Xcode/UserData"}, {}},
        {Key::systemDataSimulatorDevices, {"~/Library/Developer/CoreSimulator/Devices"}, {}},
        {Key::systemDataSimulatorCaches, {"~/Library/Developer/CoreSimulator/Caches"}, {}},
        {Key::systemDataSimulatorImages, {"~/Library/Developer/CoreSimulator/Images"}, {}},
        {Key::systemDataIOSDeviceSupport, {"~/Library/Developer/Xcode/iOS DeviceSupport"}, {}},
        {Key::systemDataWatchOSDeviceSupport, {"~/Library/Developer/Xcode/watchOS DeviceSupport"}, {}},
        {Key::systemDataMacOSDeviceSupport, {"~/Library/Developer/Xcode/macOS DeviceSupport"}, {}},
        {Key::systemDataDerivedData, {"~/Library/Developer/Xcode/DerivedData"}, {}},
        {Key::systemDataXcodeArchives, {"~/Library/Developer/Xcode/Archives"}, {}},
        {Key::systemDataXcodeProducts, {"~/Library/Developer/Xcode/Products"}, {}},
        {Key::systemDataXcodeDocsCache, {"~/Library/Developer/Xcode/DocumentationCache"}, {}},
        {Key::systemDataPlaygroundDevices, {"~/Library/Developer/XCPGDevices"}, {}},
        {Key::systemDataXCTestDevices, {"~/Library/Developer/XCTestDevices"}, {}},
        {Key::systemDataAndroid, {"~/Library/Android"}, {}},
        {Key::systemDataAndroidSdk, {"~/Library/Android/sdk"}, {"~/Android/Sdk"}},
        {Key::systemDataAndroidConfig, {"~/.android"}, {"~/.android/avd"}},
        {Key::systemDataCommandLineTools, {"/Library/Developer/CommandLineTools"}, {}},
        {Key::systemDataSystemSimulators, {"/Library/Developer/CoreSimulator"}, {}},

        // Package managers.
        {Key::systemDataNpm, {"~/.npm"}, {"~/.npm/_cacache"}},
        {Key::systemDataYarn, {"~/.yarn"}, {"$XDG_CACHE_HOME/yarn"}},
        {Key::systemDataPnpm, {"~/.pnpm-store"}, {"$XDG_DATA_HOME/pnpm/store"}},
        {Key::systemDataCocoaPods, {"~/.cocoapods"}, {"~/.cocoapods"}},
        {Key::systemDataGradle, {"~/.gradle"}, {"~/.gradle/caches"}},
        {Key::systemDataMaven, {"~/.m2"}, {"~/.m2/repository"}},
        {Key::systemDataCargo, {"~/.cargo"}, {"~/.cargo/registry"}},
        {Key::systemDataNuGet, {"~/.nuget"}, {"~/.nuget/packages"}},
        {Key::systemDataGems, {"~/.gem"}, {"~/.gem"}},
        {Key::systemDataPubCache, {"~/.pub-cache"}, {"~/.pub-cache"}},
        {Key::systemDataPip, {"~/.cache/pip"}, {"$XDG_CACHE_HOME/pip"}},
        {Key::systemDataGoBuild, {"~/.cache/go-build"}, {"$XDG_CACHE_HOME/go-build"}},
        {Key::systemDataGoModules, {"~/go"}, {"~/go/pkg/mod"}},
        {Key::systemDataRustup, {"~/.rustup"}, {"~/.rustup"}},
        {Key::systemDataPyenv, {"~/.pyenv"}, {"~/.pyenv"}},
        {Key::systemDataNvm, {"~/.nvm"}, {"~/.nvm"}},
        {Key::systemDataRbenv, {"~/.rbenv"}, {"~/.rbenv"}},
        {Key::systemDataConda, {"~/.conda"}, {"~/.conda"}},
        {Key::systemDataMiniconda, {"~/miniconda3"}, {"~/miniconda3"}},
        {Key::systemDataAnaconda, {"~/anaconda3"}, {"~/anaconda3"}},

        {Key::systemDataSnapshots, {"/.MobileBackups"}, {}},

        // Temporary files, virtual memory, system databases.
        {Key::systemDataTempFolders, {"/private/var/folders"}, {}},
        {Key::systemDataSystemTmp, {"/private/var/tmp"}, {"/var/tmp"}},
        {Key::systemDataTempFiles, {"/tmp"}, {"/tmp"}},
        {Key::systemDataVMFolder, {"/private/var/vm"}, {}},
        {Key::systemDataSwapTable, {}, {"/proc/swaps"}},
        {Key::systemDataDatabases, {"/private/var/db"}, {"/var/lib"}},

        // System library data.
        {Key::systemDataSystemAppSupport, {"/Library/Application Support"}, {"/opt"}},
        {Key::systemDataSystemCaches, {"/Library/Caches"}, {"/var/cache"}},
        {Key::systemDataSystemPreferences, {"/Library/Preferences"}, {"/etc"}},
        {Key::systemDataSystemFrameworks, {"/Library/Frameworks"}, {}},
        {Key::systemDataSystemExtensions, {"/Library/Extensions"}, {"/usr/lib/modules"}},
        {Key::systemDataAudioLibraries, {"/Library/Audio"}, {}},
        {Key::systemDataSystemFonts, {"/Library/Fonts"}, {}},
        {Key::systemDataUsrLocal, {"/usr/local"}, {"/usr/local"}},
        {Key::systemDataUsrShare, {"/usr/share"}, {"/usr/share"}},
        {Key::systemDataRosetta, {"/private/var/db/oah"}, {}},
        {Key::systemDataFlatpak, {}, {"$XDG_DATA_HOME/flatpak"}},

        // Mail, package caches of the system's package manager, logs.
        {Key::systemDataMail, {"~/Library/Mail"}, {"~/.thunderbird", "$XDG_DATA_HOME/evolution/mail"}},
        {Key::systemDataMailDownloads, {"~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"}, {}},
        {Key::systemDataHomebrewCache, {"~/Library/Caches/Homebrew"}, {"$XDG_CACHE_HOME/Homebrew"}},
        {Key::systemDataHomebrewInstallation, {"/opt/homebrew"}, {"/home/linuxbrew/.linuxbrew"}},
        {Key::systemDataHomebrewCellar, {"/usr/local/Cellar"}, {}},
        {Key::systemDataUserLogs, {"~/Library/Logs"}, {}},
        {Key::systemDataSystemLogs, {"/var/log"}, {"/var/log"}},
        {Key::systemDataLibraryLogs, {"/Library/Logs"}, {}},
        {Key::systemDataFirmwareFolders,
         {"~/Library/iTunes/iPhone Software Updates", "~/Library/iTunes/iPad Software Updates",
          "~/Library/iTunes/iPod Software Updates"},
         {}},
        {Key::systemDataSearchIndex, {"/.Spotlight-V100"}, {"$XDG_DATA_HOME/baloo", "$XDG_CACHE_HOME/tracker3"}},
        {Key::systemDataUserDiagnostics, {"~/Library/Logs/DiagnosticReports"}, {}},
        {Key::systemDataSystemDiagnostics, {"/Library/Logs/DiagnosticReports"}, {"/var/crash"}},
        {Key::systemDataUserPreferences, {"~/Library/Preferences"}, {"$XDG_CONFIG_HOME"}},
        {Key::systemDataSavedState, {"~/Library/Saved Application State"}, {}},
        {Key::systemDataCookies, {"~/Library/Cookies"}, {}},
        {Key::systemDataHTTPStorage, {"~/Library/HTTPStorages"}, {}},
        {Key::systemDataICloud, {"~/Library/Mobile Documents"}, {}},
        {Key::systemDataOtherLibrary, {"~/Library"}, {}},
        {Key::systemDataOtherHidden, {}, {"~"}},
    };
}

} // namespace Places
