#pragma once

#include "core/Async.h"

#include <QCoroTask>
#include <QObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core/AppState.h"
#include "platform/UserDatabase.h"

class Defaults;
class PermissionsManager;
class QJSEngine;
class QQmlEngine;

// The application as a whole: the one AppState, the choice between the
// first-run onboarding and the main view, the launch-time Full Disk Access
// sheet, and the launch sequence of the main window (window hook, menu-bar
// item, the access offer made once, the automatic scan of the launch).
//
// Made once per process on the main thread; QML sees it as the `MorvaneApp`
// singleton. Obsolete settings are tidied when it is made.
class MorvaneApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool onboardingComplete READ onboardingComplete WRITE setOnboardingComplete NOTIFY
                   onboardingCompleteChanged)
    Q_PROPERTY(bool showPermissionSetup READ showPermissionSetup WRITE setShowPermissionSetup NOTIFY
                   showPermissionSetupChanged)
    Q_PROPERTY(AppState* appState READ appState CONSTANT)
    Q_PROPERTY(int onboardingWidth READ onboardingWidth CONSTANT)
    Q_PROPERTY(int onboardingHeight READ onboardingHeight CONSTANT)
    Q_PROPERTY(QVariantList commands READ commands CONSTANT)
    Q_PROPERTY(QVariantList keyCommands READ keyCommands CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The product's name: the main window's title, the application menu's
    // title and the About sheet's heading.
    Q_PROPERTY(QString productName READ productName CONSTANT)
    // The About sheet's button: "OK".
    Q_PROPERTY(QString aboutButtonTitle READ aboutButtonTitle CONSTANT)
public:
    // The application menu's commands, in order. An empty id is a divider.
    struct Command {
        QString id;
        QString title;
        QString shortcut; // a QKeySequence text, empty for none
    };
    // Opens a window by its id ("main", "settings").
    using WindowAction = std::function<void(const QString& id)>;
    // Attaches the menu-bar item to the application's state.
    using MenuBarAttach = std::function<void(AppState&)>;

    struct Services {
        Defaults& defaults;
        PermissionsManager& permissions;
        AppState& appState;
        MenuBarAttach attachMenuBar;
    };

    // Reads onboarding_complete, then removes clean_schedule and last_auto_clean.
    MorvaneApp(Services services, QObject* parent);
    ~MorvaneApp() override;

    // The application's one instance, over the shared services, made on first use.
    static MorvaneApp& shared();

    // Why the program cannot run with `home` as the home folder (HOME): empty
    // when it names an existing folder that, its links and "." pieces
    // resolved, is not "/" and either is the home the system's user database
    // keeps for the running user (`recorded`; root's /root too) or is neither
    // a folder the deletion guard names as a system root ("/etc", "/root",
    // "/home", ...) nor lies in a folder of the system's own files ("/usr",
    // "/etc", "/var/log", ...; Places::Key::homeSystemTrees), folders below
    // "/home" and "/var/home" excepted; and that neither is nor lies in the
    // home of another account of the user database (`accountOf` names that
    // account for a resolved folder; empty: none), whoever runs it (root with
    // HOME=/home/alice, as sudo keeps it on some systems): the reason then
    // says to run Morvane as that user. Looked at before anything is read or
    // made below it, so nothing is made in a refused home.
    static QString homeProblem(const QByteArray& home);
    using AccountHoming = std::function<QString(const QByteArray& folder)>;
    static QString homeProblem(const QByteArray& home, const QByteArray& recorded, const AccountHoming& accountOf = {});
    // The account, other than the running user, whose home in the user
    // database the resolved folder `folder` is (the folder's owner's home);
    // empty when none. `accounts` stands for the system's database (tests).
    static QString accountHoming(const QByteArray& folder, const UserDatabase::Lookup& accounts = {});
    // The rule on the texts: `where` is what the home `shown` resolves to,
    // `recorded` what the user database's home resolves to.
    static QString placeProblem(const QString& shown, const QString& where, const QString& recorded);
    // The running user's home in the system's user database (getpwuid); empty
    // when it has none.
    static QByteArray recordedHome();
    static MorvaneApp* create(QQmlEngine*, QJSEngine*);
    // What a start says when it found an instance that does not answer
    // (`foundAt` as SingleInstance tells it, its process `pid`, 0 when
    // unknown): that this one runs in its place (`tookOver`) or beside it,
    // and how to end the old one.
    static QString silentInstanceNote(const QString& foundAt, qint64 pid, bool tookOver);

    bool onboardingComplete() const { return m_onboardingComplete; }
    void setOnboardingComplete(bool complete);
    bool showPermissionSetup() const { return m_showPermissionSetup; }
    void setShowPermissionSetup(bool show);
    AppState* appState() const { return &m_services.appState; }

    static int onboardingWidth() { return 520; }
    static int onboardingHeight() { return 560; }

    // About, "Check for Updates…" right after it, Settings on Ctrl+, and Quit;
    // nothing opens a second main window.
    static QList<Command> commandTable();
    // "Version 1.0.0 (42)", from the application information.
    static QString versionText();
    static QString productName();
    static QString aboutButtonTitle();
    // The table for QML: maps of id, title, shortcut.
    static QVariantList commands();
    // The commands with a shortcut of their own (Settings' is its button's).
    static QVariantList keyCommands();
    // Runs the command `id` of the table ("about" is the window's own: it only
    // emits aboutRequested).
    Q_INVOKABLE void run(const QString& id);

    // The windows' opening action; the launch sequence installs it as the
    // process-wide window hook.
    void setOpenWindow(WindowAction action) { m_openWindow = std::move(action); }

    // Runs the launch sequence, once for the lifetime of this object: later
    // calls do nothing. The main window calls it once its first frame is on
    // screen, since the sequence reads the disk.
    Q_INVOKABLE void launch();

    // The access sheet's own close (its bottom button, Escape).
    Q_INVOKABLE void dismissPermissionSetup() { setShowPermissionSetup(false); }
    // The onboarding has stored its completion: the main view replaces it
    // on the next turn of the event loop, once the onboarding's own call
    // (which may still start the first scan) has returned.
    Q_INVOKABLE void completeOnboarding();
    // The onboarding finished with "Run first scan".
    Q_INVOKABLE void startFirstScan();
    // Menu commands.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openSettings();

signals:
    void onboardingCompleteChanged();
    void showPermissionSetupChanged();
    void aboutRequested();
    // The launch sequence has ended (the automatic scan, if any, is over).
    void launchFinished();

private:
    QCoro::Task<> launchSequence();

    Services m_services;
    WindowAction m_openWindow;
    CancelToken m_cancel;
    bool m_onboardingComplete = false;
    bool m_showPermissionSetup = false;
    bool m_launched = false;
};
