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
#include <QHash>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class Defaults;
class DiskEvents;
class QJSEngine;
class QQmlEngine;
class ScanCoordinator;
class ScanHistory;
class ToolActivity;
class TrashMonitor;
class QTimer;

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
// Results stay honest: an item the deletion guard refuses is shown locked
// with the guard's reason; an item a clean could not remove leaves the
// selection with its reason; a clean that removed nothing leaves the last
// clean's summary and undo alone; what an undo could not put back is
// reported and not offered again by default; no scan starts while a clean
// or a put-back runs.
//
// The results follow the disk: after every removal event (DiskEvents) and
// every change of the Trash monitor's figures, each finding is measured
// again; one that is gone, or holds nothing any more (another tool emptied
// it), leaves the results, its figures and the selection, and the Trash's
// category lists what the Trash holds (an item new to it joins unselected;
// the category comes back when the Trash fills again). A clean measures
// each finding as it removes it: what it records as freed is what went.
//
// The user's choices survive a Restore: the scan that follows it selects what
// was selected before the clean, category by category and item by item
// (found again at the same path); an item new to a category the user had
// left wholly unselected stays unselected. A scan the user starts selects
// the defaults.
//
// Main thread only.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ScanResultsModel* results READ results CONSTANT)
    Q_PROPERTY(ScanStateKind scanStateKind READ scanStateKind NOTIFY scanStateChanged)
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY scanStateChanged)
    Q_PROPERTY(qint64 totalSpaceFreeable READ totalSpaceFreeable NOTIFY totalSpaceFreeableChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool selectionIsAllSafe READ selectionIsAllSafe NOTIFY selectionChanged)
    Q_PROPERTY(bool pendingCleanConfirmation READ pendingCleanConfirmation WRITE setPendingCleanConfirmation
                   NOTIFY pendingCleanConfirmationChanged)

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

    // The result of one clean. Items removed without going to the Trash (the
    // Trash's own items, snapshots, every item with useTrash off) are counted
    // in itemCount but have no pair in restorable.
    struct CleanSummary {
        qint64 freed = 0;
        int itemCount = 0;
        QList<RestorePair> restorable;             // items that went to the Trash, in finishing order
        QMap<CategoryType, qint64> cleanedCategories; // bytes freed per category (only those that freed some)
        qint64 freedIntoTrash = 0;                 // the part of freed that went to the Trash (restorable)
        QStringList partlyRemoved;                 // items a removal for good left in part (their paths); not counted in itemCount
        int movedToTrash() const { return int(restorable.size()); }
        int deletedForGood() const { return itemCount - movedToTrash(); }
        friend bool operator==(const CleanSummary&, const CleanSummary&) = default;
    };

    // An item of the last clean that the undo could not put back.
    struct PutBackProblem {
        enum Kind { placeTaken, notInTrash, moveFailed, onAnotherVolume };
        QString original;
        QString trashed;
        Kind kind = moveFailed;
        friend bool operator==(const PutBackProblem&, const PutBackProblem&) = default;
    };

    // Everything AppState works with; each must outlive it.
    struct Services {
        Defaults* defaults; // nullptr: the shared store at the moment of use
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        ScanHistory& history;
        DiskEvents& diskEvents;       // posted after removals; a post makes vanished findings leave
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

    // The Trash monitor told while items are put back (its Empty waits), and
    // asked whether the Trash is being emptied (undo waits); a change of its
    // figures makes the Trash's category follow the Trash. Optional; must
    // outlive this state. shared() sets the application's.
    void setTrashMonitor(TrashMonitor* monitor);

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
    // The results are those of a scan that was stopped (until the next scan).
    bool scanWasStopped() const { return m_scanStopped; }
    // A scan may start: no clean and no put-back runs (a scan during either
    // would measure folders half gone or half back).
    bool canStartScan() const { return !m_cleanTask && !m_restoring; }
    // Bytes the folder walk under way has counted, sampled every
    // walkSampleInterval() while a scan runs; 0 otherwise.
    qint64 walkBytes() const { return m_walkBytes; }

    // --- why an item cannot go --------------------------------------------------
    // The reason shown with an item: the guard's refusal, why its last removal
    // failed, or why it could not be put back; nothing for most items.
    std::optional<QString> itemReason(const QUuid& id) const;
    const QHash<QUuid, QString>& itemReasons() const { return m_itemReasons; }
    // The guard refuses the item's removal: it is never selected and its box
    // is disabled.
    bool isLocked(const QUuid& id) const { return m_lockedItems.contains(id); }
    const QSet<QUuid>& lockedItems() const { return m_lockedItems; }
    // The last clean removed nothing: how many of its items could not be
    // removed (0: no such clean, or the next action came since).
    int notRemovedCount() const { return m_notRemovedCount; }
    // What the last undo could not put back; empty once the banner is closed,
    // a clean starts or the user starts a scan.
    const QList<PutBackProblem>& putBackProblems() const { return m_putBackProblems; }

    // --- scan -------------------------------------------------------------------
    // Starts a fresh scan, replacing a running one. A running clean goes on.
    // Does nothing while a clean or a put-back runs (canStartScan()).
    Q_INVOKABLE void startSmartScan();
    // Stops the running scan; what arrived so far stays, and becomes the smart
    // scan's total for the sidebar (none when nothing arrived).
    Q_INVOKABLE void stopScan();
    // The launch's automatic scan: takes the coordinator's turn, scans, and
    // gives the turn up when the scan ends, is stopped, or after autoScanCap().
    // Setting `cancel` ends the wait at the next poll.
    QCoro::Task<> autoScanOnLaunch(CancelToken cancel = {});

    // --- selection ----------------------------------------------------------------
    // Selects exactly the items of the safe categories, leaving out those that
    // cannot go (locked) and those that could not be put back.
    Q_INVOKABLE void selectDefaults();
    // Selects (true) or deselects (false) every item of `category`; a locked
    // item is never selected.
    void toggleCategory(const CleanCategory& category, bool select);
    Q_INVOKABLE void toggleCategoryAt(int row, bool select);
    void toggleExpanded(CategoryType type);
    Q_INVOKABLE void toggleExpanded(int type);
    // Selects or deselects the item; nothing for a locked item.
    void toggleItem(const JunkItem& item);
    Q_INVOKABLE void toggleItemById(const QString& itemId);
    Q_INVOKABLE bool isSelected(const QString& itemId) const;
    Q_INVOKABLE bool isExpanded(int type) const;
    // Bytes and number of the selected items of the results; computed on every read.
    qint64 selectedSize() const;
    int selectedCount() const;
    // False as soon as one selected item belongs to a caution category.
    bool selectionIsAllSafe() const;
    // One selected item lies in the Trash (it is deleted for good, not moved).
    bool selectionHoldsTrashItems() const;
    // What a clean of the selection would delete for good instead of moving
    // to the Trash: the selected items of the Trash and the local snapshots,
    // or every selected item while useTrash is off (read now).
    struct ForGood {
        int count = 0;
        qint64 bytes = 0;
        friend bool operator==(const ForGood&, const ForGood&) = default;
    };
    ForGood selectionForGood() const;

    // --- clean ----------------------------------------------------------------------
    // Cleans at once when confirmDelete is stored as false, or when the
    // selection is all safe and deletes nothing for good; otherwise raises
    // pendingCleanConfirmation: nothing is deleted for good without a question
    // unless the user turned the questions off.
    Q_INVOKABLE void requestClean();
    // Removes the selected items (into the Trash unless useTrash is off). Does
    // nothing while a clean or a put-back runs. Every item that is not removed
    // leaves the selection and carries its reason; a clean that removes
    // nothing keeps the last clean's summary (and its undo) and the state it
    // started from, and sets notRemovedCount(). Not for the interface: its
    // controls go through requestClean(), which asks first.
    void performClean();
    // Stops the running clean after the removals under way; it ends with a
    // summary of what was removed until then.
    Q_INVOKABLE void stopClean();
    // Drops the items of `ids` from the results and the selection.
    void removeCleanedItems(const QSet<QUuid>& ids);
    // Puts the last clean's trashed items back; the number put back. Starts a
    // new scan when at least one came back, which selects what was selected
    // before the clean (see above); what could not come back is kept
    // in putBackProblems() and left out of the next scan's defaults. 0 without
    // a last clean, while another undo or a clean runs, or while the Trash is
    // being emptied.
    QCoro::Task<int> undoLastClean();
    // undoLastClean() for the interface: restoreFinished(count) tells the result.
    Q_INVOKABLE void restoreLastClean();
    // Closes the cleaned banner: the last clean and the put-back problems are forgotten.
    Q_INVOKABLE void clearLastClean();

    // --- waits; tests shorten them --------------------------------------------------
    std::chrono::milliseconds pollInterval() const { return m_pollInterval; }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    std::chrono::milliseconds autoScanCap() const { return m_autoScanCap; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }
    std::chrono::milliseconds walkSampleInterval() const;
    void setWalkSampleInterval(std::chrono::milliseconds interval);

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
    // itemReasons() or lockedItems() changed.
    void itemNotesChanged();
    void notRemovedCountChanged();
    void putBackProblemsChanged();
    void scanStoppedChanged();
    void walkBytesChanged();

private:
    // What a scan job hands back: the sorted categories and the guard's
    // refusals of their items.
    struct ScanOutcome {
        QList<CleanCategory> categories;
        QHash<QUuid, QString> refusals;
    };
    struct UndoOutcome {
        int count = 0;
        QList<PutBackProblem> problems;
    };

    // The selection of every listed finding, by category and path.
    using Choices = QHash<CategoryType, QHash<QString, bool>>;

    // afterUndo: the scan of a Restore, which keeps the put-back problems
    // and selects by m_scanChoices.
    void beginScan(bool afterUndo);
    QCoro::Task<> runSmartScan(quint64 run, CancelToken token);
    void applyScanUpdate(quint64 run, const ScannerEngine::ScanUpdate& update);
    void appendScannedCategory(quint64 run, const CleanCategory& category, const QHash<QUuid, QString>& refusals);
    void finishScan(const ScanOutcome& outcome);
    // Whether the scan under way selects `item` of a `type` category: the
    // defaults (safe categories), or after a Restore what the user had chosen.
    bool selectedOnArrival(CategoryType type, const JunkItem& item) const;
    Choices currentChoices() const;
    void endScanJob();
    void sampleWalk();
    // What a clean's job hands back: the outcome of every removal tried,
    // and the findings that were gone (or held nothing) before their turn.
    struct CleanOutcome {
        QList<ScannerEngine::DeletionOutcome> outcomes;
        QSet<QUuid> vanished;
        std::optional<CleanCategory> trash; // what the Trash holds after it
        QHash<QUuid, QString> trashRefusals;
    };
    QCoro::Task<> runClean(QList<JunkItem> items, CancelToken token, ScanState before);
    void applyDeletionProgress(const CancelToken& token, const ScannerEngine::DeletionProgress& progress);
    CleanSummary summarize(const QList<ScannerEngine::DeletionOutcome>& outcomes, const QList<JunkItem>& items,
                           const QHash<QUuid, CategoryType>& categoryOf, QSet<QUuid>& removed) const;
    QHash<QUuid, QString> notRemoved(const QList<ScannerEngine::DeletionOutcome>& outcomes,
                                     const QList<JunkItem>& items, const QSet<QUuid>& removed,
                                     const SmartScanEngine& engine, bool useTrash,
                                     const QHash<QUuid, CategoryType>& categoryOf) const;
    void finishUndo(const UndoOutcome& outcome);

    // --- item notes (AppStateNotes.cpp) ---
    // The scanned items' notes: the guard's refusals lock their items; an
    // item that could not be put back gets that reason.
    void noteScannedItems(const QList<CleanCategory>& categories, const QHash<QUuid, QString>& refusals);
    // Items a clean could not remove: each leaves the selection with its reason.
    void noteNotRemoved(const QHash<QUuid, QString>& reasons);
    // The item may be selected by default (not locked, not held back).
    bool preselectable(const JunkItem& item) const;
    void clearItemNotes();
    void setNotRemovedCount(int count);
    void setPutBackProblems(QList<PutBackProblem> problems);
    // After a removal event: every finding is measured again (one look at a
    // time; events during a look make one more look after it); those gone
    // or empty leave the review, the others take their new size, and the
    // Trash's category follows the Trash.
    void diskChanged();
    QCoro::Task<> followDisk();
    // Findings take the sizes of `sizes` (by id); ids and selection stay.
    void resizeItems(const QHash<QUuid, qint64>& sizes);
    // The Trash's category becomes `trash` (what the Trash holds now): items
    // still there keep their id and selection, new ones join unselected
    // (locked with the guard's reason in `refusals`); a category the Trash
    // emptied (or a clean took whole) comes back when it holds something,
    // unless the scan was stopped. Only while results are shown.
    void followTrash(const CleanCategory& trash, const QHash<QUuid, QString>& refusals);

    void setScanState(const ScanState& state);
    void setTotalSpaceFreeable(qint64 total);
    void recomputeTotal();
    void setSelectedItems(QSet<QUuid> ids);
    // After an edit of m_selectedItems in place: the model and the observers follow.
    void selectionEdited();
    void setScanActivity(const ScanActivity& activity);
    void setCleanProgress(std::optional<ScannerEngine::DeletionProgress> progress);
    void setCleanTask(std::optional<CancelToken> token);
    void setRestoring(bool restoring);
    void setScanStopped(bool stopped);
    void setWalkBytes(qint64 bytes);
    void resultsChanged();
    void recordTotals();
    void track(QFuture<void> job);
    Defaults& defaults() const;

    // QML readers of the flattened values.
    ScanStateKind scanStateKind() const { return m_scanState.kind; }
    double scanProgress() const { return m_scanState.progress; }

    Services m_services;
    TrashMonitor* m_trash = nullptr;
    QMetaObject::Connection m_trashWatch[2];
    // Declared before the model, which keeps references to them.
    QSet<QUuid> m_selectedItems;
    QSet<CategoryType> m_expandedCategories;
    QSet<QUuid> m_lockedItems;
    ScanResultsModel* m_results;
    ScanState m_scanState;
    qint64 m_totalSpaceFreeable = 0;
    std::optional<QDateTime> m_lastCleanDate;
    bool m_pendingCleanConfirmation = false;
    std::optional<CleanSummary> m_lastClean;
    ScanActivity m_scanActivity;
    std::optional<ScannerEngine::DeletionProgress> m_cleanProgress;
    QHash<QUuid, QString> m_itemReasons;
    // Trash paths of items the undo could not put back, with the reason.
    QHash<QString, QString> m_heldBack;
    int m_notRemovedCount = 0;
    QList<PutBackProblem> m_putBackProblems;
    bool m_scanStopped = false;

    // The scan task: its token (cancelled by a stop or a new start) and the run
    // number its values carry.
    std::optional<CancelToken> m_scanTask;
    RunGeneration m_scanRun;
    // The running scan's engine, sampled for the walk's byte count.
    std::shared_ptr<SmartScanEngine> m_scanEngine;
    QTimer* m_walkSampler;
    qint64 m_walkBytes = 0;
    std::optional<CancelToken> m_cleanTask;
    bool m_restoring = false;
    // A removal event came while a scan ran: look once it has ended.
    bool m_pruneAfterScan = false;
    bool m_pruneQueued = false;
    // A look at the disk runs; another event came meanwhile.
    bool m_looking = false;
    bool m_lookAgain = false;
    // The choices when the last clean started, and those the scan of a
    // Restore selects by (none: the defaults).
    Choices m_cleanChoices;
    std::optional<Choices> m_scanChoices;
    QList<QFuture<void>> m_jobs; // workers still running, waited for on destruction

    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{std::chrono::seconds(900)};
};
