#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QJSEngine;
class QQmlEngine;

// Whether the application may read everything the tools measure (the Full Disk
// Access permission), found by opening files that only a permitted application
// can read. It publishes the answer, opens the settings page that grants the
// permission and watches for the grant for a while after that, and holds the
// one piece of work that a tool parked until the user has answered the access
// sheet. Without access nothing fails: the tools find less.
//
// A platform without such a permission has none of the probe files, so the
// probe answers true there.
//
// Main thread only.
class PermissionsManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess WRITE setHasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(bool isRequestingAccess READ isRequestingAccess WRITE setRequestingAccess NOTIFY isRequestingAccessChanged)
    Q_PROPERTY(bool lacksSigningIdentity READ lacksSigningIdentity CONSTANT)

public:
    using Work = std::function<void()>;
    // Opens the file at `path` for reading and closes it again; true when it opened.
    using ProbeOpener = std::function<bool(const QString& path)>;
    // Starts `program` with `arguments` as a new, detached process; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    // Probes once, for hasFullDiskAccess.
    // No default argument: QML (Qt 6.4) makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit PermissionsManager(QObject* parent);
    ~PermissionsManager() override;

    // The application's one manager, made on first use.
    static PermissionsManager& shared();
    // The QML singleton: shared(), owned by C++.
    static PermissionsManager* create(QQmlEngine*, QJSEngine*);

    // The files opened to test for access (Places::Key::accessProbes), in
    // order: on macOS the user's permission database and a protected browser
    // file in the home folder, then the computer-wide permission database
    // joined to the system root; none on Linux.
    static QStringList probePaths();
    // True when an existing probe file opens for reading, or when none exists;
    // false when one exists and none opens. Changes no state.
    static bool probeFullDiskAccess();
    // Replaces how the probe opens a file (tests: a file that exists but cannot
    // be read); empty restores the real open.
    static void setProbeOpener(ProbeOpener opener);

    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    // Callers that probe themselves store the answer here.
    void setHasFullDiskAccess(bool value);
    bool isRequestingAccess() const { return m_isRequestingAccess; }
    // The sheet sets this back to false when the platform closes it.
    void setRequestingAccess(bool value);
    bool hasAskedThisLaunch() const { return m_hasAskedThisLaunch; }
    bool hasPendingWork() const { return bool(m_pendingWork); }
    // True while the re-check started by openFullDiskAccessSettings() runs.
    bool isPolling() const { return m_pollTimer.isActive(); }

    // Runs `work`, which needs the permission, once the user has had the
    // chance to grant it: at once when access is there or the user was
    // already asked in this launch; otherwise parks it (dropping, unrun, any
    // work parked before), raises isRequestingAccess so that the access sheet
    // shows, and runs it from refresh() when the sheet is dismissed, with or
    // without access. The user is asked at most once per launch.
    void requestAccess(Work work);

    // The access sheet was dismissed: lowers isRequestingAccess, probes again
    // and runs the parked work, if any, once.
    Q_INVOKABLE void refresh();
    // Probes again and stores the answer in hasFullDiskAccess (the views that
    // explain the permission call it when they appear).
    Q_INVOKABLE void updateAccess();
    // Opens the settings page of the permission (the newer address form,
    // falling back to the older one) and starts polling.
    Q_INVOKABLE void openFullDiskAccessSettings();
    // Probes every pollInterval until access is seen or pollLimit has passed
    // since the last call; a call restarts both. Polling never runs the parked
    // work nor touches isRequestingAccess.
    void startPolling();

    // True when the running build carries no signing identity (the system then
    // forgets the permission between builds).
    static bool lacksSigningIdentity();
    // Starts a new instance of the running executable and quits this one,
    // whether or not the new one started.
    Q_INVOKABLE void relaunchApp();

    // The two settings-page addresses, in the order they are tried.
    static QUrl settingsUrl();
    static QUrl legacySettingsUrl();

    // Durations and hooks that tests replace.
    void setPollInterval(std::chrono::milliseconds interval);
    void setPollLimit(std::chrono::milliseconds limit);
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void setQuitter(std::function<void()> quit) { m_quit = std::move(quit); }

signals:
    void hasFullDiskAccessChanged();
    void isRequestingAccessChanged();

private:
    void pollTick();
    void stopPolling();

    bool m_hasFullDiskAccess = false;
    bool m_isRequestingAccess = false;
    bool m_hasAskedThisLaunch = false;
    Work m_pendingWork;
    QTimer m_pollTimer;      // repeating re-check
    QTimer m_pollLimitTimer; // single shot: ends the re-check
    Launcher m_launcher;
    std::function<void()> m_quit;
};
