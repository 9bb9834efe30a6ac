#pragma once

#include "core/Async.h"
#include "core/ForGoodQuestion.h"
#include "tools/uninstaller/UninstallerEngine.h"
#include "tools/uninstaller/UninstallerListModels.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ScanCoordinator;
class ToolActivity;

// What the uninstaller pane shows and does: the application list (read on
// the pane's turn or when the pane is opened, shown once the reading ends),
// the search, the review of one application's leftovers with its selection,
// and the removal. Every text is C++; the QML lays it out. Engines run on
// workers, a fresh one per job; results of a job the pane has moved on from
// are dropped. Offered means removable: the review judges, on the search's
// worker, what Uninstall would refuse (UninstallerEngine::refusals): a
// leftover the move would refuse is locked with why, never ticked or
// counted; an app the move would refuse (not a Flatpak app) cannot be
// uninstalled, so its leftovers are locked too and nothing is counted. What
// a removal refused is locked from then on. Flatpak removes an app for
// good, so Uninstall of one asks ForGoodGate's question first (unless the
// questions are off); an AppImage goes to the Trash unasked. Main thread only.
class UninstallerPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool isReviewing READ isReviewing NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool rowsShowLoader READ rowsShowLoader NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isWaitingForTurn READ isWaitingForTurn NOTIFY changed)
    Q_PROPERTY(bool isUninstalling READ isUninstalling NOTIFY changed)
    Q_PROPERTY(QString loadingTitle READ loadingTitle NOTIFY changed)
    Q_PROPERTY(QString loadingDetail READ loadingDetail NOTIFY changed)
    Q_PROPERTY(QString placeholderIcon READ placeholderIcon NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderDetail READ placeholderDetail NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString reviewPath READ reviewPath NOTIFY changed)
    Q_PROPERTY(QImage reviewIcon READ reviewIcon NOTIFY changed)
    Q_PROPERTY(QString reviewIconName READ reviewIconName NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QString sharedNote READ sharedNote NOTIFY changed)
    Q_PROPERTY(QString reviewLock READ reviewLock NOTIFY changed)
    Q_PROPERTY(bool canUninstall READ canUninstall NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(UninstallerAppsModel* apps READ apps CONSTANT)
    Q_PROPERTY(UninstallerLeftoversModel* leftovers READ leftovers CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    Q_PROPERTY(QString sortLabel READ sortLabel CONSTANT)
    Q_PROPERTY(QString backTitle READ backTitle CONSTANT)

public:
    // What fills the list area.
    enum Content { Waiting, Reading, AppList, NoApps, FindingLeftovers, LeftoverList, NoLeftovers };
    Q_ENUM(Content)

    using AppInfo = UninstallerEngine::AppInfo;
    using ResidualFile = UninstallerEngine::ResidualFile;
    using EngineFactory = std::function<std::shared_ptr<UninstallerEngine>()>;

    // The tool key under which the pane takes turns and reports.
    static QString toolKey() { return QStringLiteral("uninstaller"); }

    explicit UninstallerPaneModel(QObject* parent = nullptr);
    ~UninstallerPaneModel() override;

    // Collaborators; the shared ones and real engines unless a test sets its own.
    void setEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    void setServices(ScanCoordinator* coordinator, ToolActivity* activity);
    // Waits, tests shorten them: the poll while holding the turn, its cap, and
    // how old a reading may be before opening the pane reads again.
    void setPollInterval(std::chrono::milliseconds v) { m_pollInterval = v; }
    void setTurnCap(std::chrono::milliseconds v) { m_turnCap = v; }
    void setReloadAge(std::chrono::milliseconds v) { m_reloadAge = v; }

    QString headerTitle() const;
    QString statusLine() const;
    bool isReviewing() const { return m_selectedApp.has_value(); }
    Content content() const;
    bool rowsShowLoader() const { return m_isLoading || m_isWaitingForTurn || m_isFindingResiduals; }
    bool isLoading() const { return m_isLoading; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isWaitingForTurn() const { return m_isWaitingForTurn; }
    bool isFindingResiduals() const { return m_isFindingResiduals; }
    bool isUninstalling() const { return m_isUninstalling; }
    QString loadingTitle() const;
    QString loadingDetail() const;
    QString placeholderIcon() const;
    QString placeholderTitle() const;
    QString placeholderDetail() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // Where the reviewed app lies ("~" for the home), each of its names.
    QString reviewPath() const;
    // The reviewed app's icon image and Icon name (empty without a review).
    QImage reviewIcon() const { return m_selectedApp ? m_selectedApp->icon : QImage(); }
    QString reviewIconName() const { return m_selectedApp ? m_selectedApp->iconName : QString(); }
    QVariantList columns() const;
    QString selectionSummary() const;
    QString explanation() const;
    QString buttonTitle() const;
    // One line in the review when the search held back entries named after
    // the app because an installed program shares them, and offered none
    // named by a name only, or held back places a Flatpak app is granted;
    // empty otherwise.
    QString sharedNote() const;
    // Why the reviewed app cannot be moved to the Trash; empty when it can
    // (and without a review).
    QString reviewLock() const { return m_appLock.value_or(QString()); }
    // Uninstall would remove something: the app can go, or (an app gone
    // already) a leftover is ticked.
    bool canUninstall() const;
    // The lock of a leftover of an app that cannot be moved.
    static QString staysWithTheAppReason();
    bool isShown() const { return m_shown; }
    // The pane became the shown tool (sectionChanged) or stopped being it.
    // Shown, it reads the list again when the last reading is older than the
    // reload age or an app was added or removed in its folders since.
    void setShown(bool shown);
    UninstallerAppsModel* apps() { return &m_appsModel; }
    UninstallerLeftoversModel* leftovers() { return &m_leftoversModel; }
    static QString searchPlaceholder() { return QStringLiteral("Search apps…"); }
    static QString sortLabel() { return QStringLiteral("Sorted by size"); }
    static QString backTitle() { return QStringLiteral("All apps"); }

    const QList<AppInfo>& allApps() const { return m_apps; }
    const QSet<QUuid>& selectedResiduals() const { return m_selectedResiduals; }
    // Leftovers of the review that Uninstall would not take, with why.
    const QHash<QUuid, QString>& lockedResiduals() const { return m_leftoverLocks; }
    qint64 selectedResidualBytes() const;
    qint64 totalResidualBytes() const;

    // The appearance task: waits for the pane's turn at the coordinator, reads,
    // gives the turn back when the reading ends (at the latest after the cap);
    // reads at once without a turn when automatic scans are off.
    Q_INVOKABLE void appear();
    // Reads the applications (a new reading replaces one under way).
    Q_INVOKABLE void load();
    // Reviews the application of list row `row`.
    Q_INVOKABLE void selectApp(int row);
    // Back to the list of apps; the app just reviewed is its current row
    // again (returnedToList), when the list still shows it.
    Q_INVOKABLE void backToAllApps();
    // Toggles the leftover of review row `row`; nothing for a locked one.
    Q_INVOKABLE void toggleLeftover(int row);
    // Removes the reviewed application and its selected leftovers; a Flatpak
    // app after ForGoodGate's question (flatpakQuestion), on its confirm, and
    // only while the review is the one asked about.
    Q_INVOKABLE void uninstall();
    // The question before `app` (a Flatpak app) is uninstalled with
    // `leftovers` ticked: "Uninstall <name> for good?"; Flatpak removes it
    // (from the named installation when it is not the user's) for good, and
    // what becomes of the ticked leftovers; "Uninstall".
    static ForGoodQuestion flatpakQuestion(const AppInfo& app, qsizetype leftovers);

signals:
    void changed();
    void searchTextChanged();
    void shownChanged();
    // A reading, search or removal job has ended and its result was applied
    // or dropped, or a look at the list's folders found nothing to read again.
    void settled();
    // The review was left for the list, whose row `row` is the app it showed.
    void returnedToList(int row);

private:
    QCoro::Task<> waitForTurnAndLoad();
    QCoro::Task<> runLoad(quint64 run);
    // Reads the list again when its folders changed since the last reading
    // (AppSources::stamp, taken on a worker).
    QCoro::Task<> readAgainIfChanged();
    QCoro::Task<> runSearch(quint64 run, AppInfo app);
    // Starts removing the reviewed app with `leftovers`.
    void startUninstall(const QList<ResidualFile>& leftovers);
    QCoro::Task<> runUninstall(quint64 run, AppInfo app, QList<ResidualFile> leftovers);
    void finishLoad(const QList<AppInfo>& apps, const QByteArray& stamp);
    // Stores the list's bytes and count as the tool's total.
    void recordTotal(const QDateTime& measuredAt);
    void clearReview();
    // The app cannot be moved (why): every leftover is locked with it.
    void lockApp(const QString& why);
    // The leftovers Uninstall can take.
    qsizetype removableResidualCount() const;
    void track(const QFuture<void>& job);

    EngineFactory m_engineFactory;
    ScanCoordinator* m_coordinator = nullptr;
    ToolActivity* m_activity = nullptr;

    QList<AppInfo> m_apps;
    bool m_isLoading = false;
    bool m_hasLoaded = false;
    QString m_searchText;
    std::optional<AppInfo> m_selectedApp;
    QList<ResidualFile> m_residuals;
    bool m_sharedStays = false; // the search's answer (findResiduals)
    bool m_reviewedAppGone = false; // the app was uninstalled elsewhere; its leftovers stay reviewed
    bool m_isFindingResiduals = false;
    QSet<QUuid> m_selectedResiduals;
    std::optional<QString> m_appLock;          // the reviewed app cannot be moved: why
    QHash<QUuid, QString> m_leftoverLocks;     // leftovers Uninstall would not take: why
    bool m_isUninstalling = false;
    bool m_isWaitingForTurn = false;
    std::optional<QDateTime> m_loadedAt;
    QByteArray m_loadedStamp; // the list's folders when the last reading began
    bool m_shown = false;
    bool m_appeared = false;
    // "Could not remove …" while the review it concerns stays; "Removed … ·
    // k leftovers could not be moved" in the list until the next reading.
    QString m_reviewNote;
    QString m_listNote;

    RunGeneration m_loadRun;
    RunGeneration m_reviewRun; // every selection, return to the list and removal
    CancelToken m_loadCancel;

    UninstallerAppsModel m_appsModel;
    UninstallerLeftoversModel m_leftoversModel;
    QList<QFuture<void>> m_jobs;

    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_turnCap{900'000};
    std::chrono::milliseconds m_reloadAge{300'000};
};
