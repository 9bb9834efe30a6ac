/*
 * Turns the permissions manager's Full Disk Access state into the access sheet's texts, symbol and
 * colours, and reports a grant while the sheet is on screen. setPermissions subscribes to one
 * manager at a time. Each change from that manager runs grantedMayHaveChanged, which caches the
 * answer in m_granted so that every granted-dependent getter and grantedChanged stay in step.
 * show() sets m_active and then asks the manager to probe again.
 */
#include "ui/onboarding/FullDiskAccessModel.h"

#include "core/PermissionsManager.h"

namespace {
// A process-wide override shared by every instance. While it is null, showsSigningNote asks
// PermissionsManager::lacksSigningIdentity instead.
bool (*g_lacksSigningIdentity)() = nullptr;

QColor rgb(int r, int g, int b, float opacity = 1) { return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, opacity); }
} // namespace

FullDiskAccessModel::FullDiskAccessModel(QObject* parent) : QObject(parent)
{
    // Goes through setPermissions so the connection and the first m_granted value are set up.
    // m_active is still false here, so an existing grant emits grantedChanged but never
    // accessGranted.
    setPermissions(&PermissionsManager::shared());
}

FullDiskAccessModel::~FullDiskAccessModel() = default;

PermissionsManager* FullDiskAccessModel::permissions() const { return m_permissions; }

void FullDiskAccessModel::setPermissions(PermissionsManager* permissions)
{
    // A null argument falls back to the shared manager, so this setter never stores null.
    if (!permissions)
        permissions = &PermissionsManager::shared();
    if (m_permissions == permissions)
        return;
    if (m_permissions)
        disconnect(m_permissions, nullptr, this, nullptr);
    m_permissions = permissions;
    connect(m_permissions, &PermissionsManager::hasFullDiskAccessChanged, this,
            &FullDiskAccessModel::grantedMayHaveChanged);
    emit permissionsChanged();
    // The new manager may answer differently, so the cache is refreshed at once rather than at
    // that manager's next signal.
    grantedMayHaveChanged();
}

void FullDiskAccessModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

bool FullDiskAccessModel::isGranted() const { return m_permissions && m_permissions->hasFullDiskAccess(); }

void FullDiskAccessModel::grantedMayHaveChanged()
{
    const bool granted = isGranted();
    // Repeated signals with the same answer emit nothing. A turn to false emits grantedChanged
    // only.
    if (granted == m_granted)
        return;
    m_granted = granted;
    emit grantedChanged();
    // Needs both the turn to true and an active view. If the grant was cached before show(), the
    // probe in show() finds no change and no accessGranted follows.
    if (granted && m_active)
        emit accessGranted();
}

QString FullDiskAccessModel::symbol() const
{
    return m_granted ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("lock.shield.fill");
}

QColor FullDiskAccessModel::symbolStart() const { return m_granted ? green() : orange(); }

QColor FullDiskAccessModel::symbolEnd() const { return m_granted ? mint() : yellow(); }

QString FullDiskAccessModel::title() const
{
    return m_granted ? QStringLiteral("Full Disk Access granted") : QStringLiteral("One permission to set up");
}

QString FullDiskAccessModel::explanation() const
{
    return m_granted ? QStringLiteral("Morvane can measure every location Storage settings keeps out of sight.")
                     : QStringLiteral("macOS keeps caches, logs and backups behind Full Disk Access. "
                                      "Without it, some categories will show 0 bytes.");
}

QStringList FullDiskAccessModel::steps()
{
    return {QStringLiteral("Click the button below — System Settings opens on the right page"),
            QStringLiteral("Turn on the switch next to Morvane"), QStringLiteral("Quit and reopen Morvane")};
}

QVariantList FullDiskAccessModel::stepRows()
{
    QVariantList rows;
    const QStringList texts = steps();
    // Numbers are 1-based strings, so the three steps give rows "1", "2" and "3".
    for (qsizetype i = 0; i < texts.size(); ++i)
        rows.append(QVariantMap{{QStringLiteral("number"), QString::number(i + 1)}, {QStringLiteral("text"), texts.at(i)}});
    return rows;
}

QString FullDiskAccessModel::openSettingsTitle() { return QStringLiteral("Open System Settings"); }

QString FullDiskAccessModel::skipNote()
{
    return QStringLiteral("You can skip this and grant it later in Settings. Morvane still finds plenty without it.");
}

bool FullDiskAccessModel::showsSigningNote() const
{
    if (m_granted)
        return false;
    // The grant test comes first, so once access is granted the note is hidden whatever the
    // signing check says.
    return g_lacksSigningIdentity ? g_lacksSigningIdentity() : PermissionsManager::lacksSigningIdentity();
}

QString FullDiskAccessModel::signingNote()
{
    return QStringLiteral("This build has no signing identity, so macOS treats every rebuild as a different app "
                          "and forgets the permission. Released builds keep it.");
}

QString FullDiskAccessModel::dismissTitle() const
{
    return m_granted ? QStringLiteral("Continue") : QStringLiteral("Skip for now");
}

QColor FullDiskAccessModel::secondaryText() { return QColor::fromRgbF(1, 1, 1, 0.55f); }

QColor FullDiskAccessModel::green() { return rgb(48, 209, 88); }

QColor FullDiskAccessModel::mint() { return rgb(99, 230, 226); }

QColor FullDiskAccessModel::orange() { return rgb(255, 159, 10); }

QColor FullDiskAccessModel::yellow() { return rgb(255, 214, 10); }

QColor FullDiskAccessModel::blue() { return rgb(10, 132, 255); }

QColor FullDiskAccessModel::purple() { return rgb(191, 90, 242); }

QColor FullDiskAccessModel::stepsFill() { return rgb(255, 159, 10, 0.07f); }

QColor FullDiskAccessModel::stepsOutline() { return rgb(255, 159, 10, 0.2f); }

void FullDiskAccessModel::show()
{
    // The order matters: m_active is set first, so a change reported by the probe can count as
    // accessGranted.
    setActive(true);
    recheckAccess();
}

void FullDiskAccessModel::hide() { setActive(false); }

void FullDiskAccessModel::recheckAccess()
{
    if (m_permissions)
        m_permissions->updateAccess();
}

void FullDiskAccessModel::openSettings()
{
    if (m_permissions)
        m_permissions->openFullDiskAccessSettings();
}

// Passing nullptr restores the PermissionsManager check. The pointer is global, so it affects
// every model.
void FullDiskAccessModel::setSigningCheck(bool (*lacksSigningIdentity)()) { g_lacksSigningIdentity = lacksSigningIdentity; }
