/*
 * Decides whether Full Disk Access is granted with probeFullDiskAccess() and keeps the answer in a
 * property that is refreshed at construction, in requestAccess(), refresh(), updateAccess() and on
 * each poll tick. requestAccess() and refresh() work as a pair: the first parks work and raises
 * isRequestingAccess at most once per launch, the second, called when the sheet goes, lowers it
 * and runs the parked work. openFullDiskAccessSettings() starts two timers, a repeating one that
 * probes again and a single-shot one that stops both. Launching and quitting go through the
 * function members m_launcher and m_quit, set in the constructor and replaceable by setLauncher()
 * and setQuitter().
 */
#include "core/PermissionsManager.h"

#include "platform/BuildInfo.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty by default; once set through setProbeOpener(), it replaces opensForReading for every
// probe, and as a file-scope global it is shared by all instances.
PermissionsManager::ProbeOpener g_opener;

bool fileExists(const QString& path)
{
    struct stat st {};
    // Existence is tested separately from opening, so a file that is present but refused on open
    // can be told apart from one that is absent.
    return ::stat(FileFacts::encode(path).constData(), &st) == 0;
}

// Opens for reading only; O_NONBLOCK so that a FIFO in place of the file
// cannot hang the interface thread.
bool opensForReading(const QString& path)
{
    // O_CLOEXEC keeps the descriptor out of processes started later, and O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal.
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

PermissionsManager::PermissionsManager(QObject* parent)
    : QObject(parent), m_hasFullDiskAccess(probeFullDiskAccess())
{
    // By default the polling probes every 2 s and stops after 120 s, which is at most 60 ticks per
    // startPolling() call.
    m_pollTimer.setInterval(std::chrono::seconds(2));
    m_pollLimitTimer.setSingleShot(true);
    m_pollLimitTimer.setInterval(std::chrono::seconds(120));
    connect(&m_pollTimer, &QTimer::timeout, this, &PermissionsManager::pollTick);
    connect(&m_pollLimitTimer, &QTimer::timeout, this, &PermissionsManager::stopPolling);
    m_launcher = [](const QString& program, const QStringList& arguments) {
        // A detached process outlives this one, which quits right after launching it in
        // relaunchApp().
        return QProcess::startDetached(program, arguments);
    };
    // Quitting is queued on the event loop, so relaunchApp() returns and pending events run first;
    // with no application object it does nothing.
    m_quit = [] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    };
}

PermissionsManager::~PermissionsManager() = default;

PermissionsManager& PermissionsManager::shared()
{
    static PermissionsManager* instance = new PermissionsManager(nullptr); // lives until the process ends
    return *instance;
}

PermissionsManager* PermissionsManager::create(QQmlEngine*, QJSEngine*)
{
    PermissionsManager* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QStringList PermissionsManager::probePaths() { return Places::paths(Places::Key::accessProbes); }

bool PermissionsManager::probeFullDiskAccess()
{
    // For example, with two probes where the first is absent and the second exists but will not
    // open, the loop ends with anyExists true and the result is false.
    bool anyExists = false;
    for (const QString& path : probePaths()) {
        if (!fileExists(path))
            continue;
        anyExists = true;
        // The first probe that opens settles the answer; later probes are not tried.
        if (g_opener ? g_opener(path) : opensForReading(path))
            return true;
    }
    // A protected file that is there but cannot be read means no access;
    // with none of them there, nothing is hidden.
    return !anyExists;
}

void PermissionsManager::setProbeOpener(ProbeOpener opener) { g_opener = std::move(opener); }

void PermissionsManager::setHasFullDiskAccess(bool value)
{
    // Unchanged values emit nothing, so repeated probes while polling do not disturb bound views.
    if (m_hasFullDiskAccess == value)
        return;
    m_hasFullDiskAccess = value;
    emit hasFullDiskAccessChanged();
}

void PermissionsManager::setRequestingAccess(bool value)
{
    if (m_isRequestingAccess == value)
        return;
    m_isRequestingAccess = value;
    emit isRequestingAccessChanged();
}

void PermissionsManager::requestAccess(Work work)
{
    setHasFullDiskAccess(probeFullDiskAccess());
    // Once the user has been asked in this launch, later requests run their work at once even
    // without access, so the sheet never shows twice.
    if (m_hasFullDiskAccess || m_hasAskedThisLaunch) {
        if (work)
            work();
        return;
    }
    m_hasAskedThisLaunch = true;
    m_pendingWork = std::move(work);
    setRequestingAccess(true);
}

void PermissionsManager::refresh()
{
    setRequestingAccess(false);
    setHasFullDiskAccess(probeFullDiskAccess());
    // Cleared before it runs, so that work which asks again parks afresh.
    Work work = std::exchange(m_pendingWork, nullptr);
    if (work)
        work();
}

void PermissionsManager::updateAccess() { setHasFullDiskAccess(probeFullDiskAccess()); }

QUrl PermissionsManager::settingsUrl()
{
    return QUrl(QStringLiteral(
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFilesAccess"));
}

QUrl PermissionsManager::legacySettingsUrl()
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFilesAccess"));
}

void PermissionsManager::openFullDiskAccessSettings()
{
    // The result of opening the first address decides whether the fallback is tried; polling
    // starts either way.
    if (!Workspace::openUrl(settingsUrl()))
        Workspace::openUrl(legacySettingsUrl());
    startPolling();
}

void PermissionsManager::startPolling()
{
    m_pollTimer.start();
    m_pollLimitTimer.start();
}

void PermissionsManager::pollTick()
{
    setHasFullDiskAccess(probeFullDiskAccess());
    // Polling stops early only when access is seen; a loss of access is stored, but polling goes
    // on until the limit.
    if (m_hasFullDiskAccess)
        stopPolling();
}

void PermissionsManager::stopPolling()
{
    m_pollTimer.stop();
    m_pollLimitTimer.stop();
}

bool PermissionsManager::lacksSigningIdentity() { return !BuildInfo::isSigned(); }

void PermissionsManager::relaunchApp()
{
    // The new instance gets no arguments.
    m_launcher(QCoreApplication::applicationFilePath(), {});
    m_quit();
}

void PermissionsManager::setPollInterval(std::chrono::milliseconds interval) { m_pollTimer.setInterval(interval); }

void PermissionsManager::setPollLimit(std::chrono::milliseconds limit) { m_pollLimitTimer.setInterval(limit); }
