#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "tools/duplicates/DuplicateRecords.h"
#include "tools/duplicates/DuplicateRows.h"
#include "tools/duplicates/DuplicateScanner.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DiskEvents;
class PermissionsManager;
class ScanCoordinator;
class ToolActivity;

// The duplicate finder pane's state and operations: the folders to search,
// the scan (asked for, or once per launch in the coordinator's turn), the
// groups with the keep rule and the user's choices (in `rows`), the removal
// of the chosen copies to the Trash, and every text the pane shows. A scan or
// removal runs on a worker; its progress and result come back to the main
// thread, and those of a stopped or replaced run are dropped.
// Main thread only.
class DuplicateFinderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DuplicateRows* rows READ rows CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)
    // Folder chips: {title, help, path} per folder, in order.
    Q_PROPERTY(QVariantList folderChips READ folderChips NOTIFY foldersChanged)
    Q_PROPERTY(QString foldersLabel READ foldersLabel CONSTANT)
    Q_PROPERTY(QString addFolderTitle READ addFolderTitle CONSTANT)
    Q_PROPERTY(QString keepLabel READ keepLabel CONSTANT)
    Q_PROPERTY(QStringList keepRuleTitles READ keepRuleTitles CONSTANT)
    Q_PROPERTY(QString keepRuleTitle READ keepRuleTitle NOTIFY keepRuleChanged)
    Q_PROPERTY(int keepRuleIndex READ keepRuleIndex NOTIFY keepRuleChanged)
    Q_PROPERTY(QString minSizeText READ minSizeText NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(QString loadingTitle READ loadingTitle CONSTANT)
    Q_PROPERTY(QString loadingDetail READ loadingDetail CONSTANT)
    Q_PROPERTY(QString placeholderIcon READ placeholderIcon NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderDetail READ placeholderDetail NOTIFY changed)
    Q_PROPERTY(QString placeholderAction READ placeholderAction NOTIFY changed)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString footerExplanation READ footerExplanation NOTIFY changed)
    Q_PROPERTY(QString deleteButtonTitle READ deleteButtonTitle NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(QVariant deleteProgress READ deleteProgressValue NOTIFY changed)

public:
    // What the rows region shows.
    enum Content { NotScanned, Scanning, NothingFound, Groups };
    Q_ENUM(Content)

    static constexpr const char* toolKey = "duplicates";

    // Runs one scan on a worker thread: (folders, minimum size, progress, cancel).
    using ScanFunction = std::function<QList<DuplicateGroup>(const QStringList&, qint64,
                                                             const DuplicateScanner::Progress&, const CancelToken&)>;
    // Makes the remover of one removal, on the main thread.
    using RemoverFactory = std::function<std::shared_ptr<ScannerEngine>()>;

    struct Services {
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        PermissionsManager& permissions;
        DiskEvents& diskEvents;
        ScanFunction scan;            // empty: a fresh DuplicateScanner per scan
        RemoverFactory makeRemover;   // empty: a fresh ScannerEngine per removal
    };

    // Over the application's shared services (the pane in the main window).
    explicit DuplicateFinderModel(QObject* parent = nullptr);
    DuplicateFinderModel(Services services, QObject* parent = nullptr);
    // Stops the running jobs and waits for their workers.
    ~DuplicateFinderModel() override;

    // --- state -----------------------------------------------------------------
    DuplicateRows* rows() const { return m_rows; }
    const DuplicateFindings& findings() const { return m_rows->findings(); }
    const QList<DuplicateGroup>& groups() const { return findings().groups(); }
    Content content() const;
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    bool isDeleting() const { return m_isDeleting; }
    double progress() const { return m_progress; }
    int foundCount() const { return m_foundCount; }
    QString currentPath() const { return m_currentPath; }
    std::optional<ScannerEngine::DeletionProgress> deleteProgress() const { return m_deleteProgress; }
    QStringList scanDirs() const { return m_scanDirs; }
    // The folders the last scan left out because they did not answer.
    const QStringList& leftOut() const { return m_leftOut; }
    // The folders changed since the scan whose result is shown: the result
    // tells nothing about the folders as they are now.
    bool isStale() const;
    double minSizeMB() const { return m_minSizeMB; }
    // minSizeMB truncated to a whole number, in bytes.
    qint64 minSizeBytes() const;
    DuplicateSelection::KeepRule keepRule() const { return findings().rule(); }

    // The folders a new pane lists: the user's documents, downloads and
    // desktop folders, from the places table (on Linux the XDG user folders;
    // one set to the home folder itself is left out). Whether they exist is
    // not checked: a missing folder gives nothing to a scan.
    static QStringList defaultScanFolders();

    // --- derived values ----------------------------------------------------------
    qint64 reclaimableBytes() const { return findings().reclaimableBytes(); }
    qint64 extraCopyCount() const { return findings().extraCopyCount(); }
    QList<DuplicateFile> filesToDelete() const;
    // The kept copy's id; none for a group without copies.
    std::optional<QUuid> keeperID(int group) const;
    DuplicateFindings::Selection selectionState(int group) const { return findings().state(group).selection; }
    qint64 groupReclaimableBytes(int group) const { return findings().state(group).reclaimable; }
    QString folderSummary() const;

    // --- texts -------------------------------------------------------------------
    QString headerTitle() const;
    QString headerSubtitle() const;
    static QString actionTitle();
    QVariantList folderChips() const;
    static QString foldersLabel();
    static QString addFolderTitle();
    static QString keepLabel();
    static QStringList keepRuleTitles();
    QString keepRuleTitle() const;
    // The current rule's place in keepRuleTitles (the Keep menu opens on it).
    int keepRuleIndex() const { return int(DuplicateSelection::allRules().indexOf(keepRule())); }
    QString minSizeText() const;
    static QVariantList columns();
    static QString loadingTitle();
    static QString loadingDetail();
    QString placeholderIcon() const;
    QString placeholderTitle() const;
    QString placeholderDetail() const;
    QString placeholderAction() const;
    bool showsFooter() const { return !groups().isEmpty(); }
    QString selectionSummary() const;
    QString footerExplanation() const;
    QString deleteButtonTitle() const;
    bool canDelete() const { return findings().selectedCount() > 0; }
    QVariant deleteProgressValue() const;

    // --- keyboard scrolling of the list -------------------------------------------------
    // Up, Down, Page Up, Page Down, Home and End.
    Q_INVOKABLE static bool isScrollKey(int key);
    // Where the list's top goes for `key`: a row's height (40) for an arrow, a
    // screenful less a row for a page, the start or the end; kept within the
    // list's content.
    Q_INVOKABLE static qreal scrollTarget(qreal contentY, qreal originY, qreal contentHeight, qreal viewHeight,
                                          int key);

    // --- operations ----------------------------------------------------------------
    // The header's Rescan / Stop.
    Q_INVOKABLE void requestScan();
    void cancelScan();
    void startScan();
    // The "Add folder…" chip and the placeholder's button.
    Q_INVOKABLE void addFolder();
    // The placeholder's button: "Add a folder…" before any scan, the scan
    // itself once the folders changed since the last one.
    Q_INVOKABLE void runPlaceholderAction();
    // Adds the chosen folders (as the picker answers them).
    void addFolders(const QStringList& folders);
    // A folder chip; nothing while only one folder is listed.
    Q_INVOKABLE void removeFolder(int index);
    void removeFolder(const QString& folder);
    // `detail` is the copy's row in the group (0: the kept copy).
    Q_INVOKABLE void keepThisCopy(int group, int detail);
    Q_INVOKABLE void selectKeepRule(int index);
    void selectKeepRule(DuplicateSelection::KeepRule rule);
    Q_INVOKABLE void toggleGroupSelection(int group);
    Q_INVOKABLE void toggleExpanded(int group);
    // The footer's Delete and Stop.
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void stopDeletion();

    // The pane's appearance task: once per launch, in the coordinator's turn,
    // with access and the background-scan setting on. `cancel` ends the wait
    // (the window closed); the model's destruction cancels it too.
    QCoro::Task<> autoScanIfNeeded(CancelToken cancel = {});
    Q_INVOKABLE void startAutoScan();

    // Waits of the automatic scan; tests shorten them.
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }

    // For tests and benchmarks: the scan result as a completed scan applies
    // it (with the copies the removal would refuse, which a scan works out
    // on its worker), and the minimum size (the pane itself never changes it).
    void applyScanResult(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks = {});
    void setMinSizeMB(double megabytes);

signals:
    void changed();
    void foldersChanged();
    void keepRuleChanged();
    // A scan's result has been applied (the list is current).
    void scanFinished();
    // A removal has ended and its result has been applied.
    void deletionFinished();
    // The result of a stopped or replaced scan arrived and was dropped.
    void staleResultDropped();

private:
    struct ScanReport {
        double fraction = 0;
        int found = 0;
        QString label;
    };
    struct ReportSlot;

    QCoro::Task<> runDuplicateScan(quint64 run, QStringList folders, qint64 minSize, CancelToken token);
    QCoro::Task<> runDeletion(QList<DuplicateFindings::Removal> copies, CancelToken token);
    void applyScanProgress(quint64 run, const ScanReport& report);
    void removeTrashedCopies(const QSet<QUuid>& ids);
    void recordTotals();
    void pruneGoneCopies();
    QCoro::Task<> runPrune(quint64 list);
    void setScanDirs(QStringList dirs);
    void track(const QFuture<void>& job);

    Services m_services;
    DuplicateRows* m_rows;

    QStringList m_scanDirs;
    QStringList m_searchedDirs; // the folders of the last scan started (or result applied)
    double m_minSizeMB = 1;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_scanStopped = false; // the last scan was stopped before its end
    QStringList m_leftOut;      // folders the last scan left out: they did not answer
    bool m_isDeleting = false;
    double m_progress = 0;
    int m_foundCount = 0;
    QString m_currentPath;
    std::optional<ScannerEngine::DeletionProgress> m_deleteProgress;
    qint64 m_notRemoved = 0; // copies the last removal left in place

    RunGeneration m_scanRun;
    std::optional<CancelToken> m_scanTask;
    std::optional<CancelToken> m_deleteTask;
    RunGeneration m_listGeneration; // advanced whenever the groups change
    CancelToken m_appearance;       // cancelled with the model
    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{900'000};
    QList<QFuture<void>> m_jobs;
};
