#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "platform/AppSources.h"
#include "platform/FileFacts.h"
#include "tools/uninstaller/InstalledElsewhere.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// Lists the installed applications with their sizes, finds what one of them
// left behind (its leftovers) and removes an application with the leftovers
// the user chose. Every location comes from Places; every removal goes
// through ScannerEngine (leftovers behind the guard's residual scope).
//
// Keeps no state: callers make a fresh engine for every call. All operations
// block and run on a worker (never the main thread); none throws or reports
// an error: a failure counts as empty, 0 bytes or "not removed".
class UninstallerEngine {
public:
    enum class ResidualCategory { preferences, caches, appSupport, logs, containers, savedState, cookies, other };
    // The display text ("App Support") and every case in order.
    static QString categoryText(ResidualCategory category);
    static const QList<ResidualCategory>& allCategories();

    using AppKind = AppSources::Kind;

    struct ResidualFile {
        QUuid id;
        QString url; // absolute path: a direct entry of a leftover location
        qint64 size = 0; // a link: the length of its target text
        ResidualCategory category = ResidualCategory::other;
        bool isSelected = true;
        // What lay there when it was found: removal moves it only while the
        // same entry (and, for a file, unchanged) lies there.
        FileFacts::FileId entry;
        bool isFolder = false;
        bool isLink = false; // a link itself (an entry or a launcher), never what it leads to
        std::optional<ScannerEngine::ExpectedFacts> fileFacts; // a file's facts when found
        // The app's own by what the review read of its metadata (a place it
        // was granted): Uninstall removes it as such also once that metadata
        // is gone (the app was removed meanwhile).
        bool ownByMetadata = false;
        friend bool operator==(const ResidualFile&, const ResidualFile&) = default;
    };

    struct AppInfo {
        QUuid id;
        QString name;
        QString bundleID;
        QString appURL; // the bundle, the Flatpak app's folder or the AppImage
        qint64 appSize = 0;
        AppKind kind = AppKind::bundle;
        FileFacts::FileId entry; // the listed entry's (device, inode)
        std::optional<ScannerEngine::ExpectedFacts> fileFacts; // an AppImage's facts when listed
        QList<ResidualFile> residuals; // empty in every listed application
        QString iconName; // the Icon of its desktop entry, for the icon theme
        QImage icon;      // that icon read from its file; null when none was found
        QString installation; // a Flatpak app: the installation it is deployed in
        QString installationName; // ... when it is not the user's: its name (AppSources::installationName)
        QStringList aliases; // an AppImage: the other names of its file (hard links), removed with it
    };

    struct UninstallResult {
        bool appRemoved = false; // it went now, or was gone already (appWasGone)
        bool appWasGone = false; // nothing of it was there any more to remove
        qint64 bytesFreed = 0;
        int leftoversMoved = 0;
        int leftoversLeft = 0;
        QString reason; // why the app stayed; empty when it went
        // The app stayed because the move would refuse it (appRefusal()):
        // it stays until that changes, and nothing of it was moved.
        bool appRefused = false;
        // Other names of the app (an AppImage's hard links) that went to the
        // Trash before the app itself could not: only after a move failed
        // that its check had let through.
        QStringList appNamesMoved;
        QList<QUuid> leftoversStayed; // the given leftovers that are still there
        QString leftoverReason; // why the first of them stayed
        QHash<QUuid, QString> stayedWhy; // why each of them stayed
        friend bool operator==(const UninstallResult&, const UninstallResult&) = default;
    };

    // What Uninstall would refuse, told before it is tried, with why.
    struct Refusals {
        std::optional<QString> app;      // appRefusal()
        QHash<QUuid, QString> leftovers; // leftover id -> why the move would refuse it
    };

    UninstallerEngine() = default;
    virtual ~UninstallerEngine() = default;
    UninstallerEngine(const UninstallerEngine&) = delete;
    UninstallerEngine& operator=(const UninstallerEngine&) = delete;

    using AppSink = std::function<void(const AppInfo&)>;
    // Every installed application (AppSources::all()), measured and its icon
    // read (AppIcons, iconPixels() square) on a bounded pool of threads,
    // sorted by name: Unicode scalar order after canonical normalisation,
    // with case; stable. `onMeasured` is called on a pool thread
    // (one call at a time) as each one is measured. Once `cancel` is set no
    // further application is measured and the answer is empty.
    virtual QList<AppInfo> installedApps(const CancelToken& cancel = {}, const AppSink& onMeasured = {});
    // The leftovers of `app`, largest first (stable: table order of the
    // locations, then listing order). Only leftovers the guard would let go.
    // An entry of the user's desktop entries (a link read through it) is the
    // app's, whatever its name, when it runs the app (AppSources::runs).
    // So is the app's own autostart entry (Places::Key::uninstallerAutostartEntries).
    // Linux, an app with a dotted id: the browsers' native messaging
    // manifests named by it (<id>.json in the folders of
    // Places::Key::uninstallerNativeMessagingHosts).
    // Linux, a Flatpak app: only what Flatpak gives it besides those
    // entries: its sandbox (~/.var/app/<id>), the user's override file of
    // its id (AppSources::userOverrideFile), and of the places its metadata
    // and overrides grant it (AppSources::flatpakGrants) those that are also
    // named for it (its id, its id's last piece or its name, as an AppImage's
    // leftovers are named; a hidden one less its dot) and that nothing else
    // answers to: a grant is a permission, not ownership. No other host
    // folder, whatever its name. Linux, an AppImage: the entries named after
    // it, and the links to its file in the folders of PATH in the home
    // (AppSources::homeLinksTo). Linux, none that another installed program
    // answers to (installedElsewhere(), read once per call, under one bound):
    // the sandbox, the override file, the manifests and the grants stay
    // while another Flatpak install bears the app's id (another
    // installation, as its folders or `flatpak list` say; for an app that is
    // no Flatpak, any other install of the id); a grant also while another installed
    // Flatpak's metadata or overrides name that place or one inside it;
    // another entry named by the id while any other install bears it; one
    // named by a name (a grant too) while another app or program answers to
    // that name or a piece of it, or the desktop keeps its own data under it
    // (DeletionGuard::isDesktopComponent). Never what the guard refuses (key,
    // credential, mail stores, the desktop's places, a folder holding a file
    // it keeps) nor a folder that holds another mount. When the lists could
    // not be read whole in time, every entry named after the app but its
    // sandbox stays. `sharedStays`, when given, is set to whether a granted
    // place stays, or entries were held back by name and none that was
    // offered is named by a name only.
    virtual QList<ResidualFile> findResiduals(const AppInfo& app, bool* sharedStays = nullptr);
    // Removes the app first (nothing of it when the move would refuse any of
    // its names: appRefusal()): a Flatpak app by `flatpak uninstall` of each of
    // its deployed refs, named in full, with its installation's option (an
    // installation other than the user's asks the desktop's authorization
    // through pkexec when flatpak alone is not allowed); an AppImage with
    // its aliases, anything else to the Trash. Only when it went, or was gone
    // already (nothing at its path, or no Flatpak deployment left), each
    // given leftover in order (guard, then the Trash). An app that stays
    // leaves every leftover alone.
    virtual UninstallResult uninstall(const AppInfo& app, const QList<ResidualFile>& residuals);

    // Why the move to the Trash would refuse the app itself, told before it
    // is tried (RemovalCheck, the check the move applies first, for a file
    // the user picked): its file, then each of its other names ("~/x: " and
    // why); nothing when all may go, and always nothing for a Flatpak app,
    // which flatpak removes. Reads the file system: a worker.
    static std::optional<QString> appRefusal(const AppInfo& app);
    // What uninstall() would refuse of `app` and `leftovers`: appRefusal(),
    // and each leftover the move would refuse with the scope uninstall()
    // gives them. Reads the file system: a worker.
    static Refusals refusals(const AppInfo& app, const QList<ResidualFile>& leftovers);

    // The logical size below `path` (FolderWalk's logical mode: packages
    // entered, links not followed, hard links once, a folder's own entry 0;
    // hidden entries count on Linux only). 0 for a link or an unreadable path.
    static qint64 itemSize(const QString& path);
    // The name begins, ignoring case, with one of the protected prefixes.
    static bool isProtectedAppData(const QString& name);
    // Texts by which the app's leftovers are recognised: the last piece of
    // the identifier (4 characters or more), the name lower-cased, without
    // spaces and with "-" for spaces (4 or more), and the whole identifier
    // lower-cased; on Linux an identifier holding "." keeps its case (an id
    // is compared exactly), and an app named by that id alone (no readable
    // name) has no other term. No duplicates.
    static QStringList matchTerms(const AppInfo& app);
    // Whether a leftover named `name` matches the terms or the identifier.
    // Linux: its whole name (DeletionGuard::residualNameMatches); macOS: a
    // piece of it or the whole name equals a term of 4 or more characters,
    // else the whole name equals the identifier.
    static bool nameMatches(const QString& name, const QStringList& terms, const QString& bundleID);
    // The app as its source lists it (AppSources).
    static AppSources::Source source(const AppInfo& app);
    // Name order of installedApps().
    static bool nameLess(const QString& a, const QString& b);

    // The bound on one run of the Flatpak command; tests shorten it. One
    // that waits for the desktop's authorization has the longer one.
    static std::chrono::milliseconds flatpakTimeout();
    static void setFlatpakTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds authorizationTimeout();
    static void setAuthorizationTimeout(std::chrono::milliseconds timeout);
    // The bounds on reading what else is installed (the Flatpak list, the
    // system's programs and the user's desktop entries, all within one
    // bound): its time, which tests shorten, and how many it takes.
    static std::chrono::milliseconds installedListBound();
    static void setInstalledListBound(std::chrono::milliseconds bound);
    static qsizetype installedListLimit() { return 100'000; }
    // How many applications are measured at once.
    static int measuringThreads();
    // The side of a listed app's icon image, in pixels.
    static int iconPixels() { return 44; }

protected:
    // The installed Flatpak apps of every installation
    // (AppSources::installedFlatpaks, within `deadline`; `whole` cleared when
    // that list was cut short); tests give their own.
    virtual QList<AppSources::InstalledFlatpak> installedFlatpaks(const QDeadlineTimer& deadline, bool* whole);
    // Whether this process runs as root (which needs no authorization to
    // change the computer's installations); tests answer otherwise.
    virtual bool runsAsRoot() const;

private:
    // What the other installed apps and programs answer to, read now.
    InstalledElsewhere installedElsewhere(const AppInfo& app);
    // The file names of the given leftovers that are desktop entries in the
    // user's entries folder and start the app now (read again).
    static QStringList ownEntries(const AppInfo& app, const QList<ResidualFile>& leftovers);
    // The paths of the given leftovers that are the app's by what the system
    // says: what the review read of its Flatpak metadata (ownByMetadata),
    // files named by its id (its override file, its manifests) and links on
    // PATH that lead to its file (read again now).
    static QStringList ownPaths(const AppInfo& app, const QList<ResidualFile>& leftovers);
    // The guard's scope for the app's leftovers: its terms, and what is its
    // own by what it runs or leads to (read now, while the app is there).
    static DeletionGuard::Scope leftoverScope(const AppInfo& app, const QList<ResidualFile>& leftovers);
    // What removeApp() did.
    enum class AppRemoval { removed, wasGone, stayed, refused };
    // Removes the application itself; `reason` says why it stayed, `moved`
    // gets the other names it moved before it stayed.
    AppRemoval removeApp(const AppInfo& app, ScannerEngine& remover, QString& reason, QStringList& moved);
    std::optional<QString> removeFlatpak(const AppInfo& app);
};
