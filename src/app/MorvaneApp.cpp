/*
 * The application object: on construction it reads whether onboarding is done and drops two
 * obsolete settings, and launch() runs a one-shot coroutine that installs the window hook,
 * attaches the menu bar, offers Full Disk Access once and awaits the launch scan before emitting
 * launchFinished. It also serves the menu command table to QML and dispatches its ids in run().
 * The static home checks run in a fixed chain: homeProblem tests HOME's form and existence,
 * resolves it, walks up the resolved path asking accountHoming for another account's home, and
 * then hands the decoded texts to placeProblem for the system-folder rules.
 */
#include "app/MorvaneApp.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/PermissionsManager.h"
#include "menubar/MenuBarController.h"
#include "platform/Defaults.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "ui/settings/SettingsModel.h"
#include "ui/shell/WindowOpener.h"
#include "updates/UpdateManager.h"

#include <QCoreApplication>
#include <QPointer>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

MorvaneApp::MorvaneApp(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    // Read only here; setOnboardingComplete changes the member and emits, but writes nothing back
    // to the defaults.
    m_onboardingComplete = m_services.defaults.boolValue(Defaults::onboardingComplete, false);
    m_services.defaults.remove(Defaults::cleanSchedule);
    m_services.defaults.remove(Defaults::lastAutoClean);
}

// The launch sequence handed the automatic scan a copy of this token before awaiting it.
MorvaneApp::~MorvaneApp() { m_cancel.cancel(); }

MorvaneApp& MorvaneApp::shared()
{
    // Built on the first call only; parented to qApp, so the application object must exist by
    // then, and the instance is deleted with it.
    static MorvaneApp* instance = new MorvaneApp(
        Services{Defaults::shared(), PermissionsManager::shared(), AppState::shared(),
                 [](AppState& state) { MenuBarController::shared().attach(&state); }},
        qApp);
    return *instance;
}

namespace {

// What `path`'s links and "." pieces lead to; empty when it cannot be resolved.
QByteArray resolved(const QByteArray& path)
{
    // With a null buffer realpath allocates its result, which is released with free below; an
    // empty path skips the call.
    char* real = path.isEmpty() ? nullptr : ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray out(real);
    std::free(real);
    return out;
}

// The first folder of `key`'s texts that `path` is or lies below; empty when none.
QString treeHolding(const QString& path, Places::Key key)
{
    // The first matching tree in table order wins; the '/' test keeps "/usr" from matching "/usrx"
    // while still matching "/usr/lib".
    for (const QString& tree : Places::texts(key, Places::buildTable())) {
        if (path == tree || path.startsWith(tree + u'/'))
            return tree;
    }
    return {};
}

} // namespace

QByteArray MorvaneApp::recordedHome()
{
    // getpwuid returns null for a uid missing from the database, and pw_dir is checked too.
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QByteArray(entry->pw_dir) : QByteArray();
}

QString MorvaneApp::homeProblem(const QByteArray& home)
{
    // The production form: the recorded home comes from getpwuid and account lookups from the
    // system's user database.
    return homeProblem(home, recordedHome(), [](const QByteArray& folder) { return accountHoming(folder); });
}

QString MorvaneApp::accountHoming(const QByteArray& folder, const UserDatabase::Lookup& accounts)
{
    struct stat st {};
    // stat follows links. A folder that cannot be read, or that belongs to the running user, is
    // nobody else's home.
    if (::stat(folder.constData(), &st) != 0 || st.st_uid == ::getuid())
        return {};
    const std::optional<UserDatabase::Account> owner =
        accounts ? accounts(st.st_uid) : UserDatabase::system(st.st_uid);
    // Ownership alone is not enough: the owner must have a name, and its recorded home, once
    // resolved, must equal the folder exactly. A root-owned folder that is not root's resolved
    // home therefore yields empty.
    if (!owner || owner->name.isEmpty() || resolved(owner->home) != folder)
        return {};
    return owner->name;
}

QString MorvaneApp::homeProblem(const QByteArray& home, const QByteArray& recorded, const AccountHoming& accountOf)
{
    // The checks run in order and the first failing one gives the reason; errno is read right
    // after the failing call.
    if (home.isEmpty())
        return QStringLiteral("the home folder is not set (HOME is empty)");
    const QString shown = FileFacts::decode(home);
    if (!home.startsWith('/'))
        return QStringLiteral("the home folder %1 is not an absolute path").arg(shown);
    struct stat st {};
    if (::stat(home.constData(), &st) != 0)
        return QStringLiteral("the home folder %1 cannot be reached (%2)").arg(shown, qt_error_string(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("the home folder %1 is not a folder").arg(shown);
    // What the home's links and "." pieces lead to: a system folder would
    // make the system's files look like the user's own.
    const QByteArray real = resolved(home);
    // realpath failed on a folder that stat reached, for example through a dangling part of its
    // path; errno comes from realpath.
    if (real.isEmpty())
        return QStringLiteral("the home folder %1 cannot be reached (%2)").arg(shown, qt_error_string(errno));
    // Another account's files are that user's to clean: as root (sudo keeps
    // HOME on some systems) they would be removed with root's rights.
    if (accountOf) {
        // Walks from the resolved home up to, but not including, "/". For "/home/alice/x" it
        // checks "/home/alice/x", then "/home/alice", then "/home"; lastIndexOf('/') on "/home" is
        // 0, max gives 1, and "/" ends the loop.
        for (QByteArray folder = real; folder.size() > 1; folder = folder.left(std::max<qsizetype>(1, folder.lastIndexOf('/')))) {
            const QString account = accountOf(folder);
            if (account.isEmpty())
                continue;
            // An exact match means HOME is that account's home; a match on an ancestor means HOME
            // lies inside it.
            if (folder == real)
                return QStringLiteral("the home folder %1 is %2's home; run Morvane as %2").arg(shown, account);
            return QStringLiteral("the home folder %1 lies in %2's home; run Morvane as %2").arg(shown, account);
        }
    }
    // The recorded home is resolved as well, so links in it compare equal. When it is empty the
    // comparison text is empty and never equals a resolved home.
    return placeProblem(shown, FileFacts::decode(real), FileFacts::decode(resolved(recorded)));
}

QString MorvaneApp::placeProblem(const QString& shown, const QString& where, const QString& recorded)
{
    // Names the resolved target only when it differs from the HOME the user gave.
    const auto isSystemFolder = [&shown, &where] {
        if (where == shown)
            return QStringLiteral("the home folder %1 is a system folder").arg(shown);
        return QStringLiteral("the home folder %1 is the system folder %2").arg(shown, where);
    };
    // Tested before the recorded home, so "/" is refused even when the database records it.
    if (where == QLatin1String("/"))
        return isSystemFolder();
    // The home the system keeps for the running user is the user's own,
    // root's /root too.
    if (where == recorded)
        return {};
    if (Places::texts(Places::Key::guardSystemRoots, Places::buildTable()).contains(where))
        return isSystemFolder();
    // A folder of users' homes holds homes; it is none itself.
    if (const QString homes = treeHolding(where, Places::Key::homeUserTrees); !homes.isEmpty())
        return homes == where ? isSystemFolder() : QString();
    // An exact match is the system folder itself; a path below it lies in that folder.
    if (const QString tree = treeHolding(where, Places::Key::homeSystemTrees); !tree.isEmpty())
        return tree == where ? isSystemFolder()
                             : QStringLiteral("the home folder %1 lies in the system folder %2").arg(shown, tree);
    return {};
}

QString MorvaneApp::silentInstanceNote(const QString& foundAt, qint64 pid, bool tookOver)
{
    // A pid of 0 or less leaves the "process N, " part out, so the text reads "(found through …)".
    const QString process = pid > 0 ? QStringLiteral("process %1, ").arg(pid) : QString();
    const QString start = tookOver
        ? QStringLiteral("Morvane already ran (%1found through %2) but did not answer; this one runs in its place.")
        : QStringLiteral("Morvane already runs (%1found through %2) but does not answer; this one runs beside it.");
    const QString end = pid > 0 ? QStringLiteral(" To end the old one: kill %1").arg(pid)
                                : QStringLiteral(" To end the old one, end the older morvane process.");
    // Both placeholders are filled in one pass, so a '%' inside foundAt is not substituted again.
    return start.arg(process, foundAt) + end;
}

MorvaneApp* MorvaneApp::create(QQmlEngine*, QJSEngine*)
{
    MorvaneApp* app = &shared();
    // shared() keeps the instance, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(app, QQmlEngine::CppOwnership);
    return app;
}

void MorvaneApp::setOnboardingComplete(bool complete)
{
    // An unchanged value emits nothing, so QML bindings are not notified again.
    if (complete == m_onboardingComplete)
        return;
    m_onboardingComplete = complete;
    emit onboardingCompleteChanged();
}

void MorvaneApp::setShowPermissionSetup(bool show)
{
    if (show == m_showPermissionSetup)
        return;
    m_showPermissionSetup = show;
    emit showPermissionSetupChanged();
}

void MorvaneApp::launch()
{
    // Set before the sequence starts, so a call made while the sequence runs is ignored.
    if (m_launched)
        return;
    m_launched = true;
    // The returned task is not kept. The sequence runs inside this call up to its first suspension
    // and resumes when the scan finishes.
    launchSequence();
}

QCoro::Task<> MorvaneApp::launchSequence()
{
    // After co_await this object may be gone, and the QPointer reports that.
    QPointer<MorvaneApp> self(this);
    // Copied before suspending, so the scan holds its own token and never reads a member of a
    // destroyed object.
    const CancelToken cancel = m_cancel;
    // An earlier hook is dropped.
    WindowOpener::set([self](const QString& id) {
        if (self && self->m_openWindow)
            self->m_openWindow(id);
    });
    if (m_services.attachMenuBar)
        m_services.attachMenuBar(m_services.appState);

    Defaults& defaults = m_services.defaults;
    // Probed only once onboarding is done, and only once ever: the flag is stored whether or not
    // access was found.
    if (m_onboardingComplete && !defaults.boolValue(Defaults::fdaPromptShown, false)) {
        PermissionsManager& permissions = m_services.permissions;
        permissions.setHasFullDiskAccess(PermissionsManager::probeFullDiskAccess());
        if (!permissions.hasFullDiskAccess())
            setShowPermissionSetup(true);
        defaults.setBool(Defaults::fdaPromptShown, true);
    }

    if (m_onboardingComplete) {
        // Runs only for a completed onboarding; a first run scans only through startFirstScan.
        QCoro::Task<> scanning = m_services.appState.autoScanOnLaunch(cancel);
        co_await scanning;
        // The object was destroyed during the scan, so no signal is emitted.
        if (!self)
            co_return;
    }
    // Emitted without a scan too, right after the synchronous steps.
    emit launchFinished();
}

void MorvaneApp::completeOnboarding()
{
    // Queued because a direct change would replace the onboarding view while its QML handler is
    // still running.
    QMetaObject::invokeMethod(this, [this] { setOnboardingComplete(true); }, Qt::QueuedConnection);
}

void MorvaneApp::startFirstScan() { m_services.appState.startSmartScan(); }

void MorvaneApp::checkForUpdates()
{
    UpdateManager::shared().checkNow();
    // The Updates tab shows the check under way and its outcome.
    SettingsModel::openWindow(SettingsModel::Tab::Updates);
}

void MorvaneApp::openSettings() { showWindow(QStringLiteral("settings")); }

QList<MorvaneApp::Command> MorvaneApp::commandTable()
{
    // The empty entries are dividers, with empty id, title and shortcut.
    return {
        {QStringLiteral("about"), QStringLiteral("About Morvane"), {}},
        {QStringLiteral("checkForUpdates"), QStringLiteral("Check for Updates\u2026"), {}},
        {},
        {QStringLiteral("settings"), QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,")},
        {},
        {QStringLiteral("quit"), QStringLiteral("Quit Morvane"), QStringLiteral("Ctrl+Q")},
    };
}

QVariantList MorvaneApp::commands()
{
    QVariantList list;
    // Dividers become maps of three empty strings, so QML can tell them apart by their empty id.
    for (const Command& command : commandTable())
        list.append(QVariantMap{{QStringLiteral("id"), command.id},
                                {QStringLiteral("title"), command.title},
                                {QStringLiteral("shortcut"), command.shortcut}});
    return list;
}

QVariantList MorvaneApp::keyCommands()
{
    QVariantList list;
    for (const QVariant& command : commands()) {
        const QVariantMap map = command.toMap();
        // Entries without a shortcut and settings are dropped; with the table above only quit
        // remains.
        if (!map.value(QStringLiteral("shortcut")).toString().isEmpty()
            && map.value(QStringLiteral("id")).toString() != QLatin1String("settings"))
            list.append(map);
    }
    return list;
}

void MorvaneApp::run(const QString& id)
{
    // Unknown ids, including a divider's empty id, do nothing.
    if (id == QLatin1String("about"))
        emit aboutRequested();
    else if (id == QLatin1String("checkForUpdates"))
        checkForUpdates();
    else if (id == QLatin1String("settings"))
        openSettings();
    else if (id == QLatin1String("quit"))
        QCoreApplication::quit();
}

QString MorvaneApp::productName() { return AppInfo::productName(); }

QString MorvaneApp::aboutButtonTitle() { return QStringLiteral("OK"); }

QString MorvaneApp::versionText()
{
    return QStringLiteral("Version %1 (%2)").arg(AppInfo::appVersion(), AppInfo::buildNumber());
}
