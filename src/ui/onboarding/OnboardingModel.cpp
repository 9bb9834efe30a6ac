/*
 * Drives the three-step first-run sheet from an integer step, a settings store and a permissions
 * manager. View-facing getters are computed on demand from m_step, the store's showMenuBar and
 * useTrash keys, and the manager's hasFullDiskAccess. The constructor wires all three sources to
 * the matching NOTIFY signals. advance() moves the step or hands off to the manager, and finish()
 * writes the completion defaults once and then latches m_isComplete.
 */
#include "ui/onboarding/OnboardingModel.h"

#include "core/PermissionsManager.h"
#include "platform/Defaults.h"
#include "platform/PlatformWords.h"
#include "ui/components/Palette.h"

#include <QFont>

OnboardingModel::OnboardingModel(QObject* parent)
    : OnboardingModel(Defaults::shared(), &PermissionsManager::shared(), parent)
{
}

OnboardingModel::OnboardingModel(Defaults& defaults, PermissionsManager* permissions, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    // Only two keys matter here: showMenuBar refreshes its own property, and useTrash refreshes
    // the texts that say where removals go. All other keys are ignored.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Defaults::showMenuBar))
            emit showMenuBarChanged();
        else if (key == QLatin1String(Defaults::useTrash))
            emit viewChanged();
    });
    // Chains the step signal into viewChanged, so step-dependent getters such as primaryTitle,
    // dots and showsLater refresh without setStep emitting viewChanged itself.
    connect(this, &OnboardingModel::stepChanged, this, &OnboardingModel::viewChanged);
    // m_permissions starts null, so a non-null manager is always connected here. A null manager
    // returns early without emitting anything.
    setPermissions(permissions);
}

void OnboardingModel::setStep(int step)
{
    // Any int is accepted, and page() and primaryTitle() map values outside 0–2. Entering step 1,
    // for example through advance() from step 0, probes access again.
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
    if (m_step == 1)
        recheckAccess();
}

OnboardingModel::Page OnboardingModel::page() const
{
    switch (m_step) {
    case 0:
        return Page::Welcome;
    case 1:
        return Page::FullDiskAccess;
    default:
        return Page::Ready;
    }
}

void OnboardingModel::setPermissions(PermissionsManager* permissions)
{
    if (m_permissions == permissions)
        return;
    // Disconnecting a default-constructed connection does nothing, so the first call and a switch
    // away from null need no special case.
    disconnect(m_accessConnection);
    m_permissions = permissions;
    if (m_permissions)
        m_accessConnection = connect(m_permissions, &PermissionsManager::hasFullDiskAccessChanged, this,
                                     &OnboardingModel::viewChanged);
    emit permissionsChanged();
    // The new manager may answer differently, so every access-dependent getter is refreshed at
    // once.
    emit viewChanged();
}

bool OnboardingModel::hasFullDiskAccess() const { return m_permissions && m_permissions->hasFullDiskAccess(); }

bool OnboardingModel::showMenuBar() const { return m_defaults.boolValue(QLatin1String(Defaults::showMenuBar), true); }

void OnboardingModel::setShowMenuBar(bool on) { m_defaults.setBool(QLatin1String(Defaults::showMenuBar), on); }

QString OnboardingModel::primaryTitle() const
{
    switch (m_step) {
    case 1:
        return hasFullDiskAccess() ? QStringLiteral("Continue") : QStringLiteral("Open System Settings");
    case 2:
        return QStringLiteral("Run first scan");
    default:
        return QStringLiteral("Continue");
    }
}

QVariantList OnboardingModel::instructions() const
{
    if (!PlatformWords::hasAccessSettings())
        return {}; // no settings page to lead the user through
    const bool missing = !hasFullDiskAccess();
    auto row = [](int number, const QString& text, bool current) {
        // Only the first row can be current, and only while access is missing. Rows 2 and 3 are
        // never highlighted.
        return QVariantMap{{"number", number}, {"text", text}, {"isCurrent", current}};
    };
    return {row(1, QStringLiteral("Open Privacy & Security → Full Disk Access"), missing),
            row(2, QStringLiteral("Find Morvane in the list and switch it on"), false),
            row(3, QStringLiteral("Come back here, then reopen Morvane to apply it"), false)};
}

QString OnboardingModel::accessStatusText() const
{
    return hasFullDiskAccess() ? PlatformWords::accessGrantedStatus()
                               : QStringLiteral("Waiting for permission — status updates automatically.");
}

QColor OnboardingModel::accessStatusColor() const
{
    return hasFullDiskAccess() ? Palette::success() : Palette::warning();
}

QVariantList OnboardingModel::summaryRows() const
{
    auto row = [](const QString& label, const QString& value, const QColor& color) {
        // The weight follows the colour: only subtitle-coloured values stay Normal. So "Trash" is
        // Normal, while the success, warning and "deleted permanently" values are Medium.
        const int weight = color == Palette::textSubtitle() ? QFont::Normal : QFont::Medium;
        return QVariantMap{{"label", label}, {"value", value}, {"color", color}, {"weight", weight}};
    };
    const bool granted = hasFullDiskAccess();
    // The Trash setting is Smart Scan's; the other tools' removals go where they always do.
    const QVariantMap removals = useTrash()
        ? row(QStringLiteral("Most removals go to"), QStringLiteral("Trash"), Palette::textSubtitle())
        : row(QStringLiteral("Smart Scan's cleans"), QStringLiteral("deleted permanently"), Palette::warning());
    return {row(PlatformWords::accessLabel(), granted ? PlatformWords::accessGranted() : QStringLiteral("Not granted"),
                granted ? Palette::success() : Palette::warning()),
            removals};
}

QVariantList OnboardingModel::dots() const
{
    QVariantList list;
    for (int i = 0; i < stepCount; ++i) {
        // With step 1 the widths are 6, 18 and 6. A step outside 0–2 leaves all three dots narrow
        // and dim.
        const bool current = i == m_step;
        list << QVariantMap{{"width", current ? 18 : 6},
                            {"color", current ? Palette::accent() : QColor::fromRgbF(1, 1, 1, 0.2f)}};
    }
    return list;
}

bool OnboardingModel::useTrash() const { return m_defaults.boolValue(QLatin1String(Defaults::useTrash), true); }

QStringList OnboardingModel::reassurances() const { return reassurances(useTrash()); }

QStringList OnboardingModel::reassurances(bool useTrash)
{
    // The update check asks for the latest version; nothing of the user's goes with it.
    const QString removals = useTrash
        ? PlatformWords::pick(Places::selected(),
                              "Most removals go to the Trash and can be put back. The Trash's own items, local "
                              "snapshots and what Privacy clears go for good.",
                              "Most removals go to the Trash and can be put back. The Trash's own items, what "
                              "Privacy clears and the Flatpak apps you uninstall go for good.")
        : QStringLiteral("Smart Scan deletes what it cleans for good. The other tools move files to the Trash, "
                         "except %1.")
              .arg(PlatformWords::otherToolsRemoveForGood());
    return {QStringLiteral("Nothing of yours leaves your %1. No account, no telemetry.").arg(PlatformWords::computer()),
            QStringLiteral("Smart Scan labels every finding Safe or Review before anything moves."), removals};
}

QString OnboardingModel::welcomeTitle() { return PlatformWords::findsWhatTheFileManagerHides(); }

QString OnboardingModel::welcomeLead() { return PlatformWords::welcomeLead(); }

QString OnboardingModel::accessTitle() { return PlatformWords::accessStepTitle(); }

QString OnboardingModel::accessLead() { return PlatformWords::accessLead(); }

QString OnboardingModel::reopenQuestion() { return QStringLiteral("Already switched it on?"); }

QString OnboardingModel::reopenTitle() { return QStringLiteral("Reopen Morvane"); }

QString OnboardingModel::readyTitle() { return QStringLiteral("Ready when you are"); }

QString OnboardingModel::readyLead()
{
    return QStringLiteral("The first scan takes about a minute and deletes nothing. You will see everything it "
                          "found, grouped and labelled, before any button becomes destructive.");
}

QString OnboardingModel::menuBarTitle()
{
    return QStringLiteral("Keep Morvane in the %1").arg(PlatformWords::trayPlace());
}

QString OnboardingModel::laterTitle() { return QStringLiteral("Later"); }

QColor OnboardingModel::listText() { return QColor::fromRgbF(0.89f, 0.89f, 0.89f); }

QColor OnboardingModel::badgeFill(bool current) { return current ? Palette::accent() : QColor(Qt::transparent); }

QColor OnboardingModel::badgeOutline(bool current)
{
    return current ? QColor(Qt::transparent) : QColor::fromRgbF(1, 1, 1, 0.25f);
}

QColor OnboardingModel::badgeNumberColor(bool current) { return current ? QColor(Qt::white) : Palette::textSubtitle(); }

QColor OnboardingModel::tint(const QColor& color, qreal opacity)
{
    QColor c = color;
    // Multiplies the alpha rather than replacing it: a colour at 0.5 tinted at 0.2 ends at 0.1.
    c.setAlphaF(float(color.alphaF() * opacity));
    return c;
}

void OnboardingModel::advance()
{
    // Step 2 finishes with a scan. Step 1 without access stays put and opens settings. Any other
    // case, including step 1 with access, moves on by one.
    if (m_step == 2) {
        finish(true);
    } else if (m_step == 1 && !hasFullDiskAccess()) {
        if (m_permissions)
            m_permissions->openFullDiskAccessSettings();
    } else {
        setStep(m_step + 1);
    }
}

void OnboardingModel::finish(bool runFirstScan)
{
    // A second click that arrives before the window has moved on would store
    // nothing new but start the scan twice.
    if (m_isComplete)
        return;
    // Both keys are stored before the latch and the signals, so listeners to isCompleteChanged or
    // firstScanRequested already read them as stored.
    m_defaults.setBool(QLatin1String(Defaults::onboardingComplete), true);
    m_defaults.setBool(QLatin1String(Defaults::fdaPromptShown), true);
    m_isComplete = true;
    emit isCompleteChanged();
    if (runFirstScan)
        emit firstScanRequested();
}

void OnboardingModel::recheckAccess()
{
    // Only asks the manager to probe. The answer comes back through hasFullDiskAccessChanged,
    // which the connection made in setPermissions turns into viewChanged.
    if (m_permissions)
        m_permissions->updateAccess();
}

void OnboardingModel::relaunchApp()
{
    if (m_permissions)
        m_permissions->relaunchApp();
}
