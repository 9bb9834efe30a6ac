#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "tools/largefiles/LargeFile.h"
#include "tools/largefiles/LargeFileList.h"
#include "tools/largefiles/LargeFileRows.h"
#include "tools/largefiles/LargeFileSort.h"
#include "tools/largefiles/LargeFileWalk.h"

#include <QColor>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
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

// The large-file finder: its state, its operations and every text its pane
// shows. The walk runs on a worker; its publications are applied here, only
// the newest one pending (the end's always), as row insertions and removals.
// A walk carries a run number that startScan() advances: everything an older
// walk publishes is dropped. A stopped walk, with no newer one, still delivers
// its end: the files found so far, its summary (none when it found nothing)
// and total. Files moved to the Trash since the walk started never come back
// from its later publications.
// A stopped walk, or one that left out roots that did not answer, never
// reads as having found nothing: the texts say it was stopped, or name
// what was left out. Stop never waits for the walk's worker.
// The list follows the disk after every removal event: files another tool
// took leave it, and return when they are put back.
// Offered means removable: a file the move to the Trash would refuse
// (LargeFileLocks, judged on the walk's worker as each publication is made)
// is listed locked with why, never ticked nor counted in the selection, the
// title, the sidebar's summary or total; so is a file a removal refused, from
// then on. Main thread only.
class LargeFileFinderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LargeFileRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    // The running removal's progress as ToolFooter takes it; null before the first report.
    Q_PROPERTY(QVariant deleteProgress READ deleteProgressValue NOTIFY changed)
    Q_PROPERTY(double thresholdMB READ thresholdMB NOTIFY changed)
    Q_PROPERTY(QString thresholdTitle READ thresholdTitle NOTIFY changed)
    // [{ title: "50 MB", value: 50 }, …]
    Q_PROPERTY(QVariantList thresholdOptions READ thresholdOptions CONSTANT)
    Q_PROPERTY(int thresholdIndex READ thresholdIndex NOTIFY changed)
    Q_PROPERTY(int sort READ sort NOTIFY changed)
    // [{ title: "Size", value: LargeFileSort.Size }, …]
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
    // The kind the list is narrowed to; empty for all kinds.
    Q_PROPERTY(QString kindFilter READ kindFilterText NOTIFY changed)
    Q_PROPERTY(QStringList kindOptions READ kindOptions NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool rowsShowLoader READ rowsShowLoader NOTIFY changed)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(QString noScanDetail READ noScanDetail NOTIFY changed)
    Q_PROPERTY(QString nothingDetail READ nothingDetail NOTIFY changed)
    Q_PROPERTY(QString measuringDetail READ measuringDetail CONSTANT)
    // Rows leaving after a removal animate; other changes do not.
    Q_PROPERTY(bool animatesRemoval READ animatesRemoval NOTIFY changed)
    Q_PROPERTY(int removalAnimationDuration READ removalAnimationDuration CONSTANT)
    // Fixed texts and the column list of ColumnHeader.
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)
    Q_PROPERTY(QString overLabel READ overLabel CONSTANT)
    Q_PROPERTY(QString allKindsTitle READ allKindsTitle CONSTANT)
    Q_PROPERTY(QString measuringTitle READ measuringTitle CONSTANT)
    Q_PROPERTY(QString noScanTitle READ noScanTitle CONSTANT)
    Q_PROPERTY(QString noScanIcon READ noScanIcon CONSTANT)
    Q_PROPERTY(QString nothingTitle READ nothingTitle NOTIFY changed)
    Q_PROPERTY(QString nothingIcon READ nothingIcon NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)

public:
    // What the rows area shows, the first that applies.
    enum Content { Measuring, NoScanYet, NothingThatBig, Rows };
    Q_ENUM(Content)

    struct Services {
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        PermissionsManager& permissions;
        DiskEvents& diskEvents;
    };
    // Runs one walk (blocking, on a worker); tests hold or script it.
    using WalkRunner =
        std::function<void(const LargeFileWalk::Settings&, const CancelToken&, const LargeFileWalk::Sink&)>;
    // The folders a walk starts from, in order.
    using RootsProvider = std::function<QStringList()>;
    // A fresh engine for each removal.
    using RemoverFactory = std::function<std::unique_ptr<ScannerEngine>()>;

    static constexpr const char* toolKey = "largeFiles";
    static const QList<double>& thresholdValues(); // 50, 100, 250, 500, 1000

    // With the application's services.
    explicit LargeFileFinderModel(QObject* parent = nullptr);
    LargeFileFinderModel(Services services, QObject* parent = nullptr);
    ~LargeFileFinderModel() override;

    // --- state ------------------------------------------------------------------
    LargeFileRows* rows() const { return m_rows; }
    // The files found, largest first (stable): a copy.
    std::vector<LargeFile> files() const { return m_list.files(); }
    const QSet<LargeFile::Id>& selected() const { return m_selected; }
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    double progress() const { return m_progress; }
    QString currentPath() const { return m_currentPath; }
    bool isDeleting() const { return m_isDeleting; }
    const std::optional<ScannerEngine::DeletionProgress>& deleteProgress() const { return m_deleteProgress; }
    QVariant deleteProgressValue() const;
    double thresholdMB() const { return m_thresholdMB; }
    qint64 thresholdBytes() const;
    LargeFileSort::Order sortOrder() const { return m_sort; }
    int sort() const { return int(m_sort); }
    const std::optional<QString>& kindFilter() const { return m_kindFilter; }
    QString kindFilterText() const { return m_kindFilter.value_or(QString()); }
    // The last walk was stopped before its end.
    bool wasStopped() const { return m_stopped; }
    // The roots the last walk left out because they did not answer.
    const QStringList& leftOut() const { return m_leftOut; }
    // Why the move to the Trash would refuse a file, or refused it; empty for
    // a file it can take.
    QString reason(LargeFile::Id id) const { return m_locks.value(id); }
    bool isLocked(LargeFile::Id id) const { return m_locks.contains(id); }
    int lockedCount() const { return int(m_locks.size()); }

    // --- derived ------------------------------------------------------------------
    std::vector<LargeFile> visibleFiles() const;
    QStringList kindOptions() const;
    std::vector<LargeFile> selectedFiles() const;
    int foundCount() const { return m_list.size(); }
    qint64 foundBytes() const { return m_list.totalBytes(); }
    // The listed files the move can take (the locked ones left out): what the
    // title and the sidebar count.
    int removableCount() const { return m_list.size() - lockedCount(); }
    qint64 removableBytes() const;
    qint64 selectedBytes() const;
    qint64 selectedCount() const;

    // --- texts --------------------------------------------------------------------
    QString title() const;
    QString subtitle() const;
    QString thresholdTitle() const;
    static QVariantList thresholdOptions();
    // The threshold's place in thresholdOptions (the menu opens on it); -1
    // for a threshold the menu does not offer.
    int thresholdIndex() const { return int(thresholdValues().indexOf(m_thresholdMB)); }
    static QVariantList sortOptions();
    Content content() const;
    bool rowsShowLoader() const { return m_isScanning && m_list.isEmpty(); }
    bool showsFooter() const { return m_rows->rowCount() > 0; }
    QString selectionSummary() const;
    QString explanation() const;
    QString buttonTitle() const;
    bool canRemove() const { return selectedCount() > 0; }
    QString noScanDetail() const;
    QString nothingDetail() const;
    static QString measuringDetail();
    bool animatesRemoval() const { return m_animatesRemoval; }
    static int removalAnimationDuration() { return 280; }
    static QString actionTitle();
    static QString overLabel();
    static QString allKindsTitle();
    static QString measuringTitle();
    static QString noScanTitle();
    static QString noScanIcon();
    QString nothingTitle() const;
    QString nothingIcon() const;
    static QVariantList columns();
    // Palette.warning for a file never opened or not for over a year, else Palette.textSubtitle.
    Q_INVOKABLE static QColor lastOpenedColor(bool warns);
    // Where keyboard scrolling puts the top of a list: arrows move one row,
    // Page keys one page, Home and End to the ends, never past them. NaN for
    // any other key.
    Q_INVOKABLE static qreal scrollTarget(int key, qreal contentY, qreal originY, qreal viewHeight,
                                          qreal contentHeight, qreal rowHeight);

    // --- operations ---------------------------------------------------------------
    // The header button: stops a running walk, else starts one (asking for
    // access once per launch).
    Q_INVOKABLE void requestScan();
    // The placeholder's Rescan: starts a walk, asking for access once per launch.
    Q_INVOKABLE void requestAccessAndScan();
    // Empties the list and the selection and starts a walk with the threshold.
    Q_INVOKABLE void startScan();
    // Stops the walk; its end still delivers what it found so far.
    Q_INVOKABLE void cancelScan();
    // The pane's task when it first shows: autoScanIfNeeded() with the pane's
    // token, which the model's destruction cancels.
    Q_INVOKABLE void startAutoScan();
    QCoro::Task<> autoScanIfNeeded(CancelToken cancel);
    // Ticks or unticks a file; nothing for a locked one.
    Q_INVOKABLE void toggleSelection(quint64 id);
    Q_INVOKABLE void chooseThreshold(double megabytes);
    // The threshold at `index` of thresholdOptions; nothing for another index.
    Q_INVOKABLE void chooseThresholdAt(int index);
    Q_INVOKABLE void chooseSort(int order);
    Q_INVOKABLE void showAllKinds();
    Q_INVOKABLE void toggleKind(const QString& kind);
    // Moves the selected files to the Trash.
    Q_INVOKABLE void deleteSelected();
    // Stops the removal: what moved stays moved.
    Q_INVOKABLE void stopDeletion();

    // --- seams ----------------------------------------------------------------------
    void setWalkRunner(WalkRunner runner) { m_walkRunner = std::move(runner); }
    void setRoots(RootsProvider roots) { m_roots = std::move(roots); }
    void setRemoverFactory(RemoverFactory factory) { m_removerFactory = std::move(factory); }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }
    // The default roots: the places the walk looks in.
    static QStringList defaultRoots();
    // Waits for every worker of this model (tests, before they look at the disk).
    void waitForWorkers();

signals:
    void changed();
    // A removal finished and its results are applied.
    void removalFinished();
    // A walk's end was applied.
    void scanFinished();

private:
    struct Inbox;
    void applyInbox(quint64 run, const std::shared_ptr<Inbox>& inbox);
    void finishWalk();
    void updateRows();
    void recordTotals();
    QCoro::Task<> runDeletion(QList<LargeFile> files, CancelToken token);
    void applyDeleteProgress(const CancelToken& token, const ScannerEngine::DeletionProgress& progress);
    // After a removal event: files gone from where they were (moved or
    // removed by another tool) leave the list and the totals; those that are
    // back where they were, the same files (put back from the Trash), return
    // with the tick they had. A walk's list is its own: nothing returns into it.
    QCoro::Task<> followDisk();
    void removeFiles(const QSet<LargeFile::Id>& ids, const QSet<QString>& paths);
    // Locks a listed file with why (its size leaves the figures), or drops
    // the lock of one that leaves the list.
    void lockFile(const LargeFile& file, const QString& why);
    void dropLock(LargeFile::Id id);
    void setAnimatesRemoval(bool on);
    void track(QFuture<void> job);

    Services m_services;
    LargeFileList m_list;
    QSet<LargeFile::Id> m_selected;
    QHash<LargeFile::Id, QString> m_locks; // listed files the move would refuse, or refused, with why
    qint64 m_lockedBytes = 0;              // their sizes summed
    LargeFileRows* m_rows = nullptr;

    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_stopped = false;
    QStringList m_leftOut;
    double m_progress = 0;
    QString m_currentPath;
    bool m_isDeleting = false;
    std::optional<ScannerEngine::DeletionProgress> m_deleteProgress;
    std::optional<CancelToken> m_deleteTask;
    std::optional<CancelToken> m_scanTask;
    RunGeneration m_walkRun;
    double m_thresholdMB = 100;
    LargeFileSort::Order m_sort = LargeFileSort::Size;
    std::optional<QString> m_kindFilter;
    QSet<QString> m_trashedSinceWalk;
    // Files that left the walk's list because another tool took them, with
    // their tick then; cleared by a new walk.
    struct Vanished {
        LargeFile file;
        bool selected = false;
        std::optional<QString> lock;
    };
    QList<Vanished> m_vanished;
    qint64 m_notMoved = 0;
    bool m_animatesRemoval = false;
    QTimer m_animationTimer;

    CancelToken m_viewTask;
    bool m_autoScanStarted = false;
    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{std::chrono::seconds(900)};

    WalkRunner m_walkRunner;
    RootsProvider m_roots;
    RemoverFactory m_removerFactory;
    QList<QFuture<void>> m_jobs;
};
