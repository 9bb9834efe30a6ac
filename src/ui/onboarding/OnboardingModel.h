#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Defaults;
class PermissionsManager;

// The first-run walk: welcome (step 0), Full Disk Access (1) and ready (2).
// It decides which step shows, how the primary button moves on, what
// finishing stores, and when Full Disk Access is probed again; the access
// itself (probing, opening the settings page, polling, relaunching) belongs to
// PermissionsManager.
//
// - advance(): on the ready step finishes with the first scan; on the Full
//   Disk Access step while access is missing opens the settings page (which
//   starts the manager's polling) and stays; otherwise moves one step on. So
//   the access step is left only once access is granted, and never backwards.
// - finish(runFirstScan): stores onboarding_complete, then fda_prompt_shown,
//   then sets isComplete, then, with runFirstScan, emits firstScanRequested().
//   Only the first call does anything.
// - Access is probed again by recheckAccess() (the view calls it each time it
//   is shown) and whenever the Full Disk Access step is entered.
// - showMenuBar reads and writes the showMenuBar default (on when absent) and
//   follows every other writer of it; the menu-bar item follows the default.
// - Where removals go (the ready step's summary and the last reassurance)
//   follows the useTrash default (on when absent), as the clean footer does.
//
// The step is not stored: a new model starts at the welcome step.
// QML: OnboardingModel {}. Uses the shared settings store and the shared
// PermissionsManager unless given others. Main thread only.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(Page page READ page NOTIFY stepChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY isCompleteChanged)
    Q_PROPERTY(PermissionsManager* permissions READ permissions WRITE setPermissions NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY viewChanged)
    Q_PROPERTY(bool showMenuBar READ showMenuBar WRITE setShowMenuBar NOTIFY showMenuBarChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY viewChanged)
    Q_PROPERTY(bool showsLater READ showsLater NOTIFY viewChanged)
    Q_PROPERTY(QVariantList instructions READ instructions NOTIFY viewChanged)
    Q_PROPERTY(QString accessStatusText READ accessStatusText NOTIFY viewChanged)
    Q_PROPERTY(QColor accessStatusColor READ accessStatusColor NOTIFY viewChanged)
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantList dots READ dots NOTIFY viewChanged)
    Q_PROPERTY(QStringList reassurances READ reassurances NOTIFY viewChanged)
    Q_PROPERTY(QColor listText READ listText CONSTANT)
    // The steps' fixed texts.
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle CONSTANT)
    Q_PROPERTY(QString welcomeLead READ welcomeLead CONSTANT)
    Q_PROPERTY(QString accessTitle READ accessTitle CONSTANT)
    Q_PROPERTY(QString accessLead READ accessLead CONSTANT)
    Q_PROPERTY(QString reopenQuestion READ reopenQuestion CONSTANT)
    Q_PROPERTY(QString reopenTitle READ reopenTitle CONSTANT)
    Q_PROPERTY(QString readyTitle READ readyTitle CONSTANT)
    Q_PROPERTY(QString readyLead READ readyLead CONSTANT)
    Q_PROPERTY(QString menuBarTitle READ menuBarTitle CONSTANT)
    Q_PROPERTY(QString laterTitle READ laterTitle CONSTANT)

public:
    // The step's page: any step other than 0 and 1 shows the ready page.
    enum class Page { Welcome, FullDiskAccess, Ready };
    Q_ENUM(Page)

    explicit OnboardingModel(QObject* parent = nullptr);
    // With another store and manager (tests).
    OnboardingModel(Defaults& defaults, PermissionsManager* permissions, QObject* parent = nullptr);

    static constexpr int stepCount = 3;

    int step() const { return m_step; }
    // Entering the Full Disk Access step probes access again.
    void setStep(int step);
    Page page() const;
    bool isComplete() const { return m_isComplete; }

    PermissionsManager* permissions() const { return m_permissions; }
    void setPermissions(PermissionsManager* permissions);
    bool hasFullDiskAccess() const;

    bool showMenuBar() const;
    void setShowMenuBar(bool on);

    // The primary button's title: "Continue" (welcome; access step once
    // granted; any other step value), "Open System Settings" (access step
    // while missing), "Run first scan" (ready).
    QString primaryTitle() const;
    // "Later" is offered on the ready step only.
    bool showsLater() const { return m_step == 2; }

    // The access step's three instructions: {number, text, isCurrent} (none
    // where the system has no access settings); the
    // first is current while access is missing.
    QVariantList instructions() const;
    QString accessStatusText() const;
    QColor accessStatusColor() const;
    // The ready step's rows: {label, value, color, weight}; the value is
    // regular when in the subtitle colour, else medium. The second row reads
    // "Removals go to" "Trash", or with useTrash off "Removals" "Deleted
    // permanently" in the warning colour.
    QVariantList summaryRows() const;
    // The three step dots: {width, color}; the current one wide and accent.
    QVariantList dots() const;
    // The welcome step's three lines; the last says where removals go.
    QStringList reassurances() const;
    static QStringList reassurances(bool useTrash);
    bool useTrash() const;

    static QString welcomeTitle();   // "Morvane finds what the Finder hides", in the system's words
    static QString welcomeLead();
    static QString accessTitle();    // "Give it Full Disk Access" / "What Morvane can see"
    static QString accessLead();
    static QString reopenQuestion(); // "Already switched it on?"
    static QString reopenTitle();    // "Reopen Morvane"
    static QString readyTitle();     // "Ready when you are"
    static QString readyLead();
    static QString menuBarTitle();   // "Keep Morvane in the menu bar" / "... system tray"
    static QString laterTitle();     // "Later"
    // The light grey of list texts.
    static QColor listText();

    // A number badge: filled with the accent when current, else an outline of
    // white at 0.25 (fill transparent); its number white or in the subtitle
    // colour.
    Q_INVOKABLE static QColor badgeFill(bool current);
    Q_INVOKABLE static QColor badgeOutline(bool current);
    Q_INVOKABLE static QColor badgeNumberColor(bool current);
    // `color` at `opacity` (the status box's fill and outline).
    Q_INVOKABLE static QColor tint(const QColor& color, qreal opacity);

    Q_INVOKABLE void advance();
    Q_INVOKABLE void finish(bool runFirstScan);
    Q_INVOKABLE void recheckAccess();
    Q_INVOKABLE void relaunchApp();
    Q_INVOKABLE void toggleMenuBar() { setShowMenuBar(!showMenuBar()); }

signals:
    void stepChanged();
    void isCompleteChanged();
    void permissionsChanged();
    void viewChanged();
    void showMenuBarChanged();
    // Onboarding finished with "Run first scan" (after isComplete turned true).
    void firstScanRequested();

private:
    Defaults& m_defaults;
    QPointer<PermissionsManager> m_permissions;
    QMetaObject::Connection m_accessConnection;
    int m_step = 0;
    bool m_isComplete = false;
};
