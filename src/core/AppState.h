#pragma once

#include "core/Async.h"
#include "core/ScanModel.h"
#include "core/ScanResultsModel.h"
#include "core/ScannerEngine.h"
#include "core/SmartScanEngine.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class Defaults;
class DiskEvents;
class QJSEngine;
class QQmlEngine;
class ScanCoordinator;
class ScanHistory;
class ToolActivity;

// The smart scan's state: the categories the last scan found, the selection
// among them, the live progress of a scan or clean, the scan-and-clean state
// the smart-scan screen switches on, and the summary of the last clean (the
// source of undo). One instance lives for the whole process (shared()).
//
// The engine's jobs run on worker threads; their progress comes back to the
// main thread as queued calls. A scan that was stopped or replaced changes
// nothing more: its late values and its result are dropped by run number.
// The settings confirmDelete and useTrash are read at the moment of a clean.
//
// Main thread only.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ScanResultsModel* results READ results CONSTANT)
    Q_PROPERTY(ScanStateKind scanStateKind READ scanStateKind NOTIFY scanStateChanged)
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanCurrentTask READ scanCurrentTask NOTIFY scanStateChanged)
    Q_PROPERTY(qint64 cleanDoneFreed READ cleanDoneFreed NOTIFY scanStateChanged)
    Q_PROPERTY(qint64 totalSpaceFreeable READ totalSpaceFreeable NOTIFY totalSpaceFreeableChanged)
    Q_PROPERTY(qint64 selectedSize READ selectedSize NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool selectionIsAllSafe READ selectionIsAllSafe NOTIFY selectionChanged)
    Q_PROPERTY(QDateTime lastCleanDate READ lastCleanDateValue NOTIFY lastCleanDateChanged)
    Q_PROPERTY(bool pendingCleanConfirmation READ pendingCleanConfirmation WRITE setPendingCleanConfirmation
                   NOTIFY pendingCleanConfirmationChanged)
    // The last clean's summary.
    Q_PROPERTY(bool hasLastClean READ hasLastClean NOTIFY lastCleanChanged)
    Q_PROPERTY(qint64 lastCleanFreed READ lastCleanFreed NOTIFY lastCleanChanged)
    Q_PROPERTY(int lastCleanItemCount READ lastCleanItemCount NOTIFY lastCleanChanged)
    Q_PROPERTY(int lastCleanRestorableCount READ lastCleanRestorableCount NOTIFY lastCleanChanged)
    // What the running scan reported last.
    Q_PROPERTY(QString activityCategoryName READ activityCategoryName NOTIFY scanActivityChanged)
    Q_PROPERTY(QString activityCurrentPath READ activityCurrentPath NOTIFY scanActivityChanged)
    Q_PROPERTY(bool activityHasCurrentPath READ activityHasCurrentPath NOTIFY scanActivityChanged)
    Q_PROPERTY(qint64 activityPartialItems READ activityPartialItems NOTIFY scanActivityChanged)
    Q_PROPERTY(qint64 activityPartialBytes READ activityPartialBytes NOTIFY scanActivityChanged)
    Q_PROPERTY(qint64 activityCompletedCategories READ activityCompletedCategories NOTIFY scanActivityChanged)
    Q_PROPERTY(qint64 activityTotalCategories READ activityTotalCategories NOTIFY scanActivityChanged)
    // The running clean's progress.
    Q_PROPERTY(bool hasCleanProgress READ hasCleanProgress NOTIFY cleanProgressChanged)
    Q_PROPERTY(qint64 cleanCompleted READ cleanCompleted NOTIFY cleanProgressChanged)
    Q_PROPERTY(qint64 cleanTotal READ cleanTotal NOTIFY cleanProgressChanged)
    Q_PROPERTY(QString cleanCurrentName READ cleanCurrentName NOTIFY cleanProgressChanged)
    Q_PROPERTY(qint64 cleanFreedSoFar READ cleanFreedSoFar NOTIFY cleanProgressChanged)
    // A clean task is held (it can be stopped).
    Q_PROPERTY(bool isCleanRunning READ isCleanRunning NOTIFY cleanTaskChanged)
    // An undo is putting items back.
    Q_PROPERTY(bool isRestoring READ isRestoring NOTIFY restoringChanged)

public:
    static constexpr auto toolKey = "smartScan";

    enum ScanStateKind { Idle, Scanning, Done, Cleaning, CleanDone };
    Q_ENUM(ScanStateKind)

    struct ScanState {
        ScanStateKind kind = Idle;
        double progress = 0;     // Scanning: the fraction as the engine reported it
        QString currentTask;     // Scanning: what runs now
        qint64 freed = 0;        // CleanDone: bytes freed

        static ScanState idle() { return {}; }
        static ScanState scanning(double progress, QString task) { return {Scanning, progress, std::move(task), 0}; }
        static ScanState done() { return {Done, 0, {}, 0}; }
        static ScanState cleaning() { return {Cleaning, 0, {}, 0}; }
        static ScanState cleanDone(qint64 freed) { return {CleanDone, 0, {}, freed}; }
        friend bool operator==(const ScanState&, const ScanState&) = default;
    };

    // The last progress report of the running scan, without its fraction.
    struct ScanActivity {
        QString categoryName;
        std::optional<QString> currentPath;
        qint64 partialItems = 0;
        qint64 partialBytes = 0;
        qint64 completedCategories = 0;
        qint64 totalCategories = 0;
        friend bool operator==(const ScanActivity&, const ScanActivity&) = default;
    };

    struct RestorePair {
        QString original;
        QString trashed;
        friend bool operator==(const RestorePair&, const RestorePair&) = default;
    };

    // The result of one clean.
    struct CleanSummary {
        qint64 freed = 0;
        int itemCount = 0;
        QList<RestorePair> restorable;             // items that went to the Trash, in finishing order
        QMap<CategoryType, qint64> cleanedCategories; // bytes freed per category (only those that freed some)
        friend bool operator==(const CleanSummary&, const CleanSummary&) = default;
    };

    // Everything AppState works with; each must outlive it.
    struct Services {
        Defaults* defaults; // nullptr: the shared store at the moment of use
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        ScanHistory& history;
        DiskEvents& diskEvents;
        SmartScanEngineFactory engineFactory; // called on the main thread once per job
    };

    explicit AppState(Services services, QObject* parent = nullptr);
    // Stops the running jobs and waits for their workers to return.
    ~AppState() override;

    // The application's one instance, over the shared services and a fresh
    // ScannerEngine per job.
    static AppState& shared();
    // Replaces the shared instance (tests); nullptr restores the application's own.
    static void setShared(AppState* state);
    static AppState* create(QQmlEngine*, QJSEngine*);

    // --- published state --------------------------------------------------------
    const QList<CleanCategory>& scanResults() const;
    ScanResultsModel* results() const { return m_results; }
    const ScanState& scanState() const { return m_scanState; }
    qint64 totalSpaceFreeable() const { return m_totalSpaceFreeable; }
    const QSet<QUuid>& selectedItems() const { return m_selectedItems; }
    std::optional<QDateTime> lastCleanDate() const { return m_lastCleanDate; }
    bool pendingCleanConfirmation() const { return m_pendingCleanConfirmation; }
    void setPendingCleanConfirmation(bool pending);
    const QSet<CategoryType>& expandedCategories() const { return m_expandedCategories; }
    const std::optional<CleanSummary>& lastClean() const { return m_lastClean; }
    void setLastClean(std::optional<CleanSummary> summary);
    const ScanActivity& scanActivity() const { return m_scanActivity; }
    const std::optional<ScannerEngine::DeletionProgress>& cleanProgress() const { return m_cleanProgress; }
    // A scan task is held: running, or the last one that finished.
    bool hasScanTask() const { return m_scanTask.has_value(); }
    bool isCleanRunning() const { return m_cleanTask.has_value(); }
    bool isRestoring() const { return m_restoring; }

    // --- scan -------------------------------------------------------------------
    // Starts a fresh scan, replacing a running one. A running clean goes on.
    Q_INVOKABLE void startSmartScan();
    // Stops the running scan; what arrived so far stays.
    Q_INVOKABLE void stopScan();
    // The launch's automatic scan: takes the coordinator's turn, scans, and
    // gives the turn up when the scan ends, is stopped, or after autoScanCap().
    // Setting `cancel` ends the wait at the next poll.
    QCoro::Task<> autoScanOnLaunch(CancelToken cancel = {});

    // --- selection ----------------------------------------------------------------
    // Selects exactly the items of the safe categories.
    Q_INVOKABLE void selectDefaults();
    // Selects (true) or deselects (false) every item of `category`.
    void toggleCategory(const CleanCategory& category, bool select);
    Q_INVOKABLE void toggleCategoryAt(int row, bool select);
    void toggleExpanded(CategoryType type);
    Q_INVOKABLE void toggleExpanded(int type);
    void toggleItem(const JunkItem& item);
    Q_INVOKABLE void toggleItemById(const QString& itemId);
    Q_INVOKABLE bool isSelected(const QString& itemId) const;
    Q_INVOKABLE bool isExpanded(int type) const;
    // Bytes and number of the selected items of the results; computed on every read.
    qint64 selectedSize() const;
    int selectedCount() const;
    // False as soon as one selected item belongs to a caution category.
    bool selectionIsAllSafe() const;

    // --- clean ----------------------------------------------------------------------
    // Cleans at once when confirmDelete is stored as false or the selection is
    // all safe; otherwise raises pendingCleanConfirmation.
    Q_INVOKABLE void requestClean();
    // Removes the selected items (into the Trash unless useTrash is off). Does
    // nothing while a clean runs.
    Q_INVOKABLE void performClean();
    // Stops the running clean after the removals under way; it ends with a
    // summary of what was removed until then.
    Q_INVOKABLE void stopClean();
    // Drops the items of `ids` from the results and the selection.
    void removeCleanedItems(const QSet<QUuid>& ids);
    // Puts the last clean's trashed items back; the number put back. Starts a
    // new scan when at least one came back. 0 without a last clean, or while
    // another undo runs.
    QCoro::Task<int> undoLastClean();
    // undoLastClean() for the interface: restoreFinished(count) tells the result.
    Q_INVOKABLE void restoreLastClean();
    // Closes the cleaned banner (the last clean is forgotten).
    Q_INVOKABLE void clearLastClean() { setLastClean(std::nullopt); }

    // --- waits; tests shorten them --------------------------------------------------
    std::chrono::milliseconds pollInterval() const { return m_pollInterval; }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    std::chrono::milliseconds autoScanCap() const { return m_autoScanCap; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }

signals:
    void scanResultsChanged();
    void scanStateChanged();
    void totalSpaceFreeableChanged();
    void selectedItemsChanged();
    // The selected size, count or safety may have changed.
    void selectionChanged();
    void lastCleanDateChanged();
    void pendingCleanConfirmationChanged();
    void expandedCategoriesChanged();
    void lastCleanChanged();
    void scanActivityChanged();
    void cleanProgressChanged();
    void cleanTaskChanged();
    void restoringChanged();
    void restoreFinished(int count);

private:
    QCoro::Task<> runSmartScan(quint64 run, CancelToken token);
    void applyScanUpdate(quint64 run, const ScannerEngine::ScanUpdate& update);
    void appendScannedCategory(quint64 run, const CleanCategory& category);
    void finishScan(const QList<CleanCategory>& categories);
    QCoro::Task<> runClean(QList<JunkItem> items, CancelToken token);
    void applyDeletionProgress(const CancelToken& token, const ScannerEngine::DeletionProgress& progress);
    CleanSummary summarize(const QList<ScannerEngine::DeletionOutcome>& outcomes, const QList<JunkItem>& items,
                           const QHash<QUuid, CategoryType>& categoryOf, QSet<QUuid>& removed) const;

    void setScanState(const ScanState& state);
    void setTotalSpaceFreeable(qint64 total);
    void recomputeTotal();
    void setSelectedItems(QSet<QUuid> ids);
    // After an edit of m_selectedItems in place: the model and the observers follow.
    void selectionEdited();
    void setScanActivity(const ScanActivity& activity);
    void setCleanProgress(std::optional<ScannerEngine::DeletionProgress> progress);
    void setCleanTask(std::optional<CancelToken> token);
    void resultsChanged();
    void recordTotals();
    void track(QFuture<void> job);
    Defaults& defaults() const;

    // QML readers of the flattened values.
    ScanStateKind scanStateKind() const { return m_scanState.kind; }
    double scanProgress() const { return m_scanState.progress; }
    QString scanCurrentTask() const { return m_scanState.currentTask; }
    qint64 cleanDoneFreed() const { return m_scanState.freed; }
    QDateTime lastCleanDateValue() const { return m_lastCleanDate.value_or(QDateTime()); }
    bool hasLastClean() const { return m_lastClean.has_value(); }
    qint64 lastCleanFreed() const { return m_lastClean ? m_lastClean->freed : 0; }
    int lastCleanItemCount() const { return m_lastClean ? m_lastClean->itemCount : 0; }
    int lastCleanRestorableCount() const { return m_lastClean ? int(m_lastClean->restorable.size()) : 0; }
    QString activityCategoryName() const { return m_scanActivity.categoryName; }
    QString activityCurrentPath() const { return m_scanActivity.currentPath.value_or(QString()); }
    bool activityHasCurrentPath() const { return m_scanActivity.currentPath.has_value(); }
    qint64 activityPartialItems() const { return m_scanActivity.partialItems; }
    qint64 activityPartialBytes() const { return m_scanActivity.partialBytes; }
    qint64 activityCompletedCategories() const { return m_scanActivity.completedCategories; }
    qint64 activityTotalCategories() const { return m_scanActivity.totalCategories; }
    bool hasCleanProgress() const { return m_cleanProgress.has_value(); }
    qint64 cleanCompleted() const { return m_cleanProgress ? m_cleanProgress->completed : 0; }
    qint64 cleanTotal() const { return m_cleanProgress ? m_cleanProgress->total : 0; }
    QString cleanCurrentName() const { return m_cleanProgress ? m_cleanProgress->currentName : QString(); }
    qint64 cleanFreedSoFar() const { return m_cleanProgress ? m_cleanProgress->freed : 0; }

    Services m_services;
    // Declared before the model, which keeps references to them.
    QSet<QUuid> m_selectedItems;
    QSet<CategoryType> m_expandedCategories;
    ScanResultsModel* m_results;
    ScanState m_scanState;
    qint64 m_totalSpaceFreeable = 0;
    std::optional<QDateTime> m_lastCleanDate;
    bool m_pendingCleanConfirmation = false;
    std::optional<CleanSummary> m_lastClean;
    ScanActivity m_scanActivity;
    std::optional<ScannerEngine::DeletionProgress> m_cleanProgress;

    // The scan task: its token (cancelled by a stop or a new start) and the run
    // number its values carry.
    std::optional<CancelToken> m_scanTask;
    RunGeneration m_scanRun;
    std::optional<CancelToken> m_cleanTask;
    bool m_restoring = false;
    QList<QFuture<void>> m_jobs; // workers still running, waited for on destruction

    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{std::chrono::seconds(900)};
};
