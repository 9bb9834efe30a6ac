#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Defaults;
class PermissionsManager;

// What the General tab of the settings window shows and changes.
//
// - The four behaviour switches read the settings store directly every time
//   (an absent key reads as on) and write their key at once; they follow any
//   other writer of the key.
// - Launch at login is not stored: launchAtLogin mirrors what the login-item
//   service reports, read at construction, by refreshStatus() and after every
//   applyLaunchAtLogin() (so a refused registration shows off).
// - The Full Disk Access state follows permissions.hasFullDiskAccess live.
// - resetOnboarding() removes the two onboarding keys and nothing else; the
//   application reads them only at start.
//
// One instance per showing of the tab (QML: GeneralSettingsModel {}). Uses the
// shared settings store and the shared PermissionsManager unless given others.
// Main thread only.
class GeneralSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY confirmDeleteChanged)
    Q_PROPERTY(bool useTrash READ useTrash WRITE setUseTrash NOTIFY useTrashChanged)
    Q_PROPERTY(bool backgroundScanOnLaunch READ backgroundScanOnLaunch WRITE setBackgroundScanOnLaunch NOTIFY
                   backgroundScanOnLaunchChanged)
    Q_PROPERTY(bool includeDeveloperJunk READ includeDeveloperJunk WRITE setIncludeDeveloperJunk NOTIFY
                   includeDeveloperJunkChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY loginItemChanged)
    Q_PROPERTY(bool loginItemUnavailable READ loginItemUnavailable NOTIFY loginItemChanged)
    Q_PROPERTY(PermissionsManager* permissions READ permissions WRITE setPermissions NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY accessChanged)
    Q_PROPERTY(QString accessText READ accessText NOTIFY accessChanged)
    Q_PROPERTY(QColor accessColor READ accessColor NOTIFY accessChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    // Why settings are not saved this run (the store's file cannot hold them);
    // empty when they are.
    Q_PROPERTY(QString settingsNotKept READ settingsNotKept CONSTANT)
    Q_PROPERTY(QString systemLine READ systemLine CONSTANT)
    Q_PROPERTY(QUrl privacyAddress READ privacyAddress CONSTANT)
    Q_PROPERTY(QUrl termsAddress READ termsAddress CONSTANT)
    Q_PROPERTY(QUrl supportAddress READ supportAddress CONSTANT)
    // Whether the Full Disk Access row offers "Open System Settings": only
    // where the system has such a page.
    Q_PROPERTY(bool showsAccessSettings READ showsAccessSettings CONSTANT)
    // "Reopen Morvane" shows while access is missing, where it can be granted.
    Q_PROPERTY(bool showsReopen READ showsReopen NOTIFY accessChanged)

    // The tab's texts, row by row.
    Q_PROPERTY(QString startupLabel READ startupLabel CONSTANT)
    Q_PROPERTY(QString launchAtLoginTitle READ launchAtLoginTitle CONSTANT)
    Q_PROPERTY(QString loginItemCaption READ loginItemCaption CONSTANT)
    Q_PROPERTY(QString menuBarTitle READ menuBarTitle CONSTANT)
    Q_PROPERTY(QString deletingLabel READ deletingLabel CONSTANT)
    Q_PROPERTY(QString useTrashTitle READ useTrashTitle CONSTANT)
    Q_PROPERTY(QString confirmDeleteTitle READ confirmDeleteTitle CONSTANT)
    Q_PROPERTY(QString deletingNote READ deletingNote CONSTANT)
    Q_PROPERTY(QString accessLabel READ accessLabel CONSTANT)
    Q_PROPERTY(QString openSettingsTitle READ openSettingsTitle CONSTANT)
    Q_PROPERTY(QString reopenTitle READ reopenTitle CONSTANT)
    Q_PROPERTY(QString scanningLabel READ scanningLabel CONSTANT)
    Q_PROPERTY(QString backgroundScanTitle READ backgroundScanTitle CONSTANT)
    Q_PROPERTY(QString developerJunkTitle READ developerJunkTitle CONSTANT)
    Q_PROPERTY(QString scanningNote READ scanningNote CONSTANT)
    Q_PROPERTY(QString aboutLabel READ aboutLabel CONSTANT)
    Q_PROPERTY(QString privacyTitle READ privacyTitle CONSTANT)
    Q_PROPERTY(QString termsTitle READ termsTitle CONSTANT)
    Q_PROPERTY(QString supportTitle READ supportTitle CONSTANT)
    Q_PROPERTY(QString resetOnboardingTitle READ resetOnboardingTitle CONSTANT)

public:
    explicit GeneralSettingsModel(QObject* parent = nullptr);
    // With another store and manager (tests).
    GeneralSettingsModel(Defaults& defaults, PermissionsManager* permissions, QObject* parent = nullptr);

    bool confirmDelete() const;
    void setConfirmDelete(bool on);
    bool useTrash() const;
    void setUseTrash(bool on);
    bool backgroundScanOnLaunch() const;
    void setBackgroundScanOnLaunch(bool on);
    bool includeDeveloperJunk() const;
    void setIncludeDeveloperJunk(bool on);

    // The login item as last read from the service.
    bool launchAtLogin() const { return m_launchAtLogin; }
    // The service cannot register this copy of the application: the Startup
    // row shows a caption saying so.
    bool loginItemUnavailable() const { return m_loginItemUnavailable; }
    // The "Launch at login" box was clicked: asks the service for `on` and
    // shows what it then reports.
    Q_INVOKABLE void applyLaunchAtLogin(bool on);

    PermissionsManager* permissions() const { return m_permissions; }
    void setPermissions(PermissionsManager* permissions);
    bool hasFullDiskAccess() const;
    // "Granted" / "Not granted", in the success / warning colour.
    QString accessText() const;
    QColor accessColor() const;
    static bool showsAccessSettings();
    bool showsReopen() const;

    // Runs whenever the tab is shown: probes Full Disk Access again (into the
    // shared state) and reads the login item again.
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void openFullDiskAccessSettings();
    Q_INVOKABLE void relaunchApp();
    // Removes onboarding_complete, then fda_prompt_shown.
    Q_INVOKABLE void resetOnboarding();
    // Opens one of the three About links in the system's handler.
    Q_INVOKABLE void openAddress(const QUrl& address);

    // "Morvane 2.1.0 (57)".
    static QString versionLine();
    QString settingsNotKept() const;
    // The running system: "macOS " and its version on a Mac, the system's own
    // name and version elsewhere.
    static QString systemLine();
    static QUrl privacyAddress();
    static QUrl termsAddress();
    static QUrl supportAddress();

    // "Startup", "Launch at login", …; the developer caches' title names what
    // the system's own table scans ("Include developer caches (Xcode, npm,
    // Docker)" on macOS).
    static QString startupLabel();
    static QString launchAtLoginTitle();
    static QString loginItemCaption();
    static QString menuBarTitle();
    static QString deletingLabel();
    static QString useTrashTitle();
    static QString confirmDeleteTitle();
    static QString deletingNote();
    static QString accessLabel();
    static QString openSettingsTitle();
    static QString reopenTitle();
    static QString scanningLabel();
    static QString backgroundScanTitle();
    static QString developerJunkTitle();
    static QString scanningNote();
    static QString aboutLabel();
    static QString privacyTitle();
    static QString termsTitle();
    static QString supportTitle();
    static QString resetOnboardingTitle();

signals:
    void confirmDeleteChanged();
    void useTrashChanged();
    void backgroundScanOnLaunchChanged();
    void includeDeveloperJunkChanged();
    void loginItemChanged();
    void permissionsChanged();
    void accessChanged();

private:
    bool flag(const char* key) const;
    void setFlag(const char* key, bool on);
    void keyChanged(const QString& key);
    void readLoginItem(bool enabled);

    Defaults& m_defaults;
    QPointer<PermissionsManager> m_permissions;
    QMetaObject::Connection m_accessConnection;
    bool m_launchAtLogin = false;
    bool m_loginItemUnavailable = false;
};
