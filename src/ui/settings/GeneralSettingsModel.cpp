/*
 * Backs the General settings tab with four on/off switches kept in Defaults, a mirror of the login
 * item, and a Full Disk Access status. The switch getters read the store on every call and the
 * setters write straight through. keyChanged turns Defaults::changed into the matching NOTIFY
 * signal, so a write from any code refreshes the bindings. The login item is cached in two fields
 * that readLoginItem updates from AppInfo, signalling only on a real change. Access state is read
 * from the current PermissionsManager, whose change signal setPermissions relays as accessChanged;
 * the remaining statics build fixed texts and links.
 */
#include "ui/settings/GeneralSettingsModel.h"

#include "core/AppInfo.h"
#include "core/PermissionsManager.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "platform/Workspace.h"
#include "ui/components/Palette.h"

#include <QFileInfo>
#include <QSysInfo>

// Delegates to the injectable constructor with the process-wide store and permissions manager.
GeneralSettingsModel::GeneralSettingsModel(QObject* parent)
    : GeneralSettingsModel(Defaults::shared(), &PermissionsManager::shared(), parent)
{
}

GeneralSettingsModel::GeneralSettingsModel(Defaults& defaults, PermissionsManager* permissions, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    // Connected first so that a key written by other code while this model exists still reaches
    // the switches' NOTIFY signals.
    connect(&m_defaults, &Defaults::changed, this, &GeneralSettingsModel::keyChanged);
    // Goes through setPermissions rather than assigning the field so the hasFullDiskAccessChanged
    // relay is made; a null manager equals the null QPointer, so it returns early and no
    // connection is made.
    setPermissions(permissions);
    // Seeds the two login-item fields. Both start false, so a reading of off and available emits
    // nothing, which is harmless because no binding has read them yet.
    readLoginItem(AppInfo::isLaunchAtLoginEnabled());
}

// An absent key reads as true, so a fresh store shows every switch on.
bool GeneralSettingsModel::flag(const char* key) const { return m_defaults.boolValue(QLatin1String(key), true); }

void GeneralSettingsModel::setFlag(const char* key, bool on) { m_defaults.setBool(QLatin1String(key), on); }

void GeneralSettingsModel::keyChanged(const QString& key)
{
    // Keys other than the four switches, such as the two onboarding keys, fall through without a
    // signal.
    if (key == QLatin1String(Defaults::confirmDelete))
        emit confirmDeleteChanged();
    else if (key == QLatin1String(Defaults::useTrash))
        emit useTrashChanged();
    else if (key == QLatin1String(Defaults::backgroundScanOnLaunch))
        emit backgroundScanOnLaunchChanged();
    else if (key == QLatin1String(Defaults::includeDeveloperJunk))
        emit includeDeveloperJunkChanged();
}

bool GeneralSettingsModel::confirmDelete() const { return flag(Defaults::confirmDelete); }
void GeneralSettingsModel::setConfirmDelete(bool on) { setFlag(Defaults::confirmDelete, on); }
bool GeneralSettingsModel::useTrash() const { return flag(Defaults::useTrash); }
void GeneralSettingsModel::setUseTrash(bool on) { setFlag(Defaults::useTrash, on); }
bool GeneralSettingsModel::backgroundScanOnLaunch() const { return flag(Defaults::backgroundScanOnLaunch); }
void GeneralSettingsModel::setBackgroundScanOnLaunch(bool on) { setFlag(Defaults::backgroundScanOnLaunch, on); }
bool GeneralSettingsModel::includeDeveloperJunk() const { return flag(Defaults::includeDeveloperJunk); }
void GeneralSettingsModel::setIncludeDeveloperJunk(bool on) { setFlag(Defaults::includeDeveloperJunk, on); }

// The enabled state comes from the caller, but availability is read here each time, so
// construction, refreshStatus and applyLaunchAtLogin all share one path.
void GeneralSettingsModel::readLoginItem(bool enabled)
{
    // The caption follows the service's status, read each time the row is.
    const bool unavailable = AppInfo::loginItemStatus() == AppInfo::LoginItemStatus::NotFound;
    // Emits only when either value differs: cached (true, false) and a new reading of (true,
    // false) return quietly, while (false, false) updates both fields and signals once for both
    // properties.
    if (enabled == m_launchAtLogin && unavailable == m_loginItemUnavailable)
        return;
    m_launchAtLogin = enabled;
    m_loginItemUnavailable = unavailable;
    emit loginItemChanged();
}

void GeneralSettingsModel::applyLaunchAtLogin(bool on)
{
    // Shows what setLaunchAtLogin reports back rather than `on`, so a refused request leaves the
    // box unchecked.
    readLoginItem(AppInfo::setLaunchAtLogin(on));
}

void GeneralSettingsModel::setPermissions(PermissionsManager* permissions)
{
    // The same manager again means no reconnect and no signals.
    if (m_permissions == permissions)
        return;
    // Drops the relay to the previous manager before switching; on the first call the connection
    // is still empty, so nothing is disconnected.
    disconnect(m_accessConnection);
    m_permissions = permissions;
    if (m_permissions)
        m_accessConnection = connect(m_permissions, &PermissionsManager::hasFullDiskAccessChanged, this,
                                     &GeneralSettingsModel::accessChanged);
    // accessChanged is raised as well because hasFullDiskAccess, accessText, accessColor and
    // showsReopen all derive from whichever manager is current.
    emit permissionsChanged();
    emit accessChanged();
}

// With no manager, access reads as not granted, so the row shows the warning colour and, where the
// settings page exists, the reopen button.
bool GeneralSettingsModel::hasFullDiskAccess() const { return m_permissions && m_permissions->hasFullDiskAccess(); }

QString GeneralSettingsModel::accessText() const
{
    return hasFullDiskAccess() ? PlatformWords::accessGranted() : QStringLiteral("Not granted");
}

QColor GeneralSettingsModel::accessColor() const
{
    return hasFullDiskAccess() ? Palette::success() : Palette::warning();
}

bool GeneralSettingsModel::showsAccessSettings() { return PlatformWords::hasAccessSettings(); }

// True only where the system has an access settings page and access is currently missing.
bool GeneralSettingsModel::showsReopen() const { return showsAccessSettings() && !hasFullDiskAccess(); }

void GeneralSettingsModel::refreshStatus()
{
    // This call emits nothing itself; the access row updates through the relayed
    // hasFullDiskAccessChanged.
    if (m_permissions)
        m_permissions->updateAccess();
    readLoginItem(AppInfo::isLaunchAtLoginEnabled());
}

void GeneralSettingsModel::openFullDiskAccessSettings()
{
    // Without a manager, this and relaunchApp do nothing.
    if (m_permissions)
        m_permissions->openFullDiskAccessSettings();
}

void GeneralSettingsModel::relaunchApp()
{
    if (m_permissions)
        m_permissions->relaunchApp();
}

void GeneralSettingsModel::resetOnboarding()
{
    // Only these two keys go and the switches keep their values; keyChanged has no branch for
    // either key.
    m_defaults.remove(QLatin1String(Defaults::onboardingComplete));
    m_defaults.remove(QLatin1String(Defaults::fdaPromptShown));
}

void GeneralSettingsModel::openAddress(const QUrl& address) { Workspace::openUrl(address); }

QString GeneralSettingsModel::settingsNotKept() const { return m_defaults.notKept(); }

QString GeneralSettingsModel::versionLine()
{
    return QStringLiteral("Morvane %1 (%2)").arg(AppInfo::appVersion(), AppInfo::buildNumber());
}

QString GeneralSettingsModel::systemLine()
{
#ifdef Q_OS_MACOS
    // On macOS only the version is appended to a fixed system name; elsewhere Qt's pretty product
    // name carries both the name and the version.
    return QStringLiteral("macOS ") + QSysInfo::productVersion();
#else
    return QSysInfo::prettyProductName();
#endif
}

QUrl GeneralSettingsModel::privacyAddress() { return AppInfo::homepageURL(QStringLiteral("privacy")); }
QUrl GeneralSettingsModel::termsAddress() { return AppInfo::homepageURL(QStringLiteral("terms")); }
QUrl GeneralSettingsModel::supportAddress() { return AppInfo::supportURL(); }

QString GeneralSettingsModel::startupLabel() { return QStringLiteral("Startup"); }
QString GeneralSettingsModel::launchAtLoginTitle() { return QStringLiteral("Launch at login"); }
QString GeneralSettingsModel::loginItemCaption()
{
    // The caption names the folder that holds the login entry: absolutePath drops the file name
    // before the path goes through Texts::tildePath.
    return PlatformWords::loginItemUnavailable(Texts::tildePath(QFileInfo(LoginItem::entryPath()).absolutePath()));
}
// The place name depends on the platform and comes from PlatformWords.
QString GeneralSettingsModel::menuBarTitle() { return QStringLiteral("Show in the %1").arg(PlatformWords::trayPlace()); }
QString GeneralSettingsModel::deletingLabel() { return QStringLiteral("Deleting"); }
QString GeneralSettingsModel::useTrashTitle() { return QStringLiteral("Move to Trash instead of deleting"); }
QString GeneralSettingsModel::confirmDeleteTitle() { return QStringLiteral("Ask before deleting for good or removing Review items"); }
QString GeneralSettingsModel::deletingNote()
{
    // Two platform-specific pieces are filled in: first which tools remove for good, then the
    // personal folders note.
    return QStringLiteral("Moving to the Trash is for Smart Scan's clean: the other tools move files to the Trash, "
                          "except %1, which go for good. Asking first holds for everything that goes for good, "
                          "emptying the Trash too. System folders and other user accounts are always refused. %2")
        .arg(PlatformWords::otherToolsRemoveForGood(), PlatformWords::personalFoldersNote());
}
QString GeneralSettingsModel::accessLabel() { return PlatformWords::accessLabel(); }
QString GeneralSettingsModel::openSettingsTitle() { return QStringLiteral("Open System Settings"); }
QString GeneralSettingsModel::reopenTitle() { return QStringLiteral("Reopen Morvane"); }
QString GeneralSettingsModel::scanningLabel() { return QStringLiteral("Scanning"); }
QString GeneralSettingsModel::backgroundScanTitle() { return QStringLiteral("Measure every tool when Morvane opens"); }
QString GeneralSettingsModel::developerJunkTitle()
{
    return QStringLiteral("Include developer caches (%1)").arg(PlatformWords::developerCacheExamples());
}
QString GeneralSettingsModel::scanningNote()
{
    return QStringLiteral("Turn this off if you do not write software \u2014 those categories will stop appearing.");
}
QString GeneralSettingsModel::aboutLabel() { return QStringLiteral("About"); }
QString GeneralSettingsModel::privacyTitle() { return QStringLiteral("Privacy"); }
QString GeneralSettingsModel::termsTitle() { return QStringLiteral("Terms"); }
QString GeneralSettingsModel::supportTitle() { return QStringLiteral("Support"); }
QString GeneralSettingsModel::resetOnboardingTitle() { return QStringLiteral("Show onboarding again"); }
