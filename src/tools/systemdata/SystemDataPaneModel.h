#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"
#include "tools/systemdata/SystemDataModel.h"
#include "tools/systemdata/SystemDataRows.h"

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class ScanCoordinator;
class ToolActivity;
class TrashMonitor;

// The System Data pane's state and operations: analyse (and stop), the
// launch turn, the result with its groups and selection, the removal into the
// Trash with its banner, the re-check of the findings against the disk, and
// every text the pane shows. The pane's QML binds to it and calls its
// intents; nothing of the tool's state lives in QML.
//
// The analysis and the removal run on workers; their progress is posted to
// the main thread under a run number, so a stopped or replaced run changes
// nothing more (late reports and results are dropped). Main thread only.
class SystemDataPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // --- state -----------------------------------------------------------------------
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanningChanged)
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(QString scanLabel READ scanLabel NOTIFY scanProgressChanged)
    Q_PROPERTY(QStringList expandedCategories READ expandedCategories NOTIFY expandedChanged)
    Q_PROPERTY(QString highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY confirmDeleteChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY deletingChanged)
    Q_PROPERTY(QVariant deleteProgress READ deleteProgressValue NOTIFY deleteProgressChanged)
    Q_PROPERTY(bool hasRemoval READ hasRemoval NOTIFY removalChanged)
    Q_PROPERTY(int removedCount READ removedCount NOTIFY removedChanged)
    Q_PROPERTY(TrashMonitor* trash READ trash CONSTANT)
    Q_PROPERTY(SystemDataRows* rows READ rows CONSTANT)

    // --- header and progress -----------------------------------------------------------
    Q_PROPERTY(int content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY resultChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY resultChanged)
    Q_PROPERTY(QString headerActionTitle READ headerActionTitle NOTIFY contentChanged)
    Q_PROPERTY(bool headerActionIsPrimary READ headerActionIsPrimary NOTIFY contentChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY scanProgressChanged)
    Q_PROPERTY(QString progressPercent READ progressPercent NOTIFY scanProgressChanged)
    Q_PROPERTY(double progressFill READ progressFill NOTIFY scanProgressChanged)

    // --- footer and confirmation ---------------------------------------------------------
    Q_PROPERTY(QString footerSummary READ footerSummary NOTIFY selectionChanged)
    Q_PROPERTY(QString footerButtonTitle READ footerButtonTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY selectionChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY selectionChanged)

    // --- banner ---------------------------------------------------------------------------
    Q_PROPERTY(bool bannerWarns READ bannerWarns NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerSymbol READ bannerSymbol NOTIFY bannerChanged)
    Q_PROPERTY(QColor bannerColor READ bannerColor NOTIFY bannerChanged)
    Q_PROPERTY(QColor bannerFill READ bannerFill NOTIFY bannerChanged) // the colour at 0.12
    Q_PROPERTY(QColor bannerLine READ bannerLine NOTIFY bannerChanged) // the colour at 0.3
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerDetail READ bannerDetail NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerShowsEmptyTrash READ bannerShowsEmptyTrash NOTIFY bannerChanged)
    Q_PROPERTY(QString emptyTrashTitle READ emptyTrashTitle NOTIFY bannerChanged)
    Q_PROPERTY(bool emptyTrashEnabled READ emptyTrashEnabled NOTIFY bannerChanged)

    // --- overview -------------------------------------------------------------------------
    Q_PROPERTY(QString removableKey READ removableKey NOTIFY resultChanged)
    Q_PROPERTY(QString shownOnlyKey READ shownOnlyKey NOTIFY resultChanged)
    Q_PROPERTY(double removableShare READ removableShare NOTIFY resultChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY resultChanged)
    Q_PROPERTY(QString chartSubtitle READ chartSubtitle NOTIFY chartSubtitleChanged)
    // One map per group, largest first: id, label, value, color (the chart's
    // slices) and share, subtitle (the legend's rows).
    Q_PROPERTY(QVariantList slices READ slices NOTIFY resultChanged)

public:
    // What a removal did.
    struct Removal {
        qint64 itemCount = 0;     // findings moved to the Trash
        qint64 bytes = 0;         // their sizes as measured
        qint64 notMovedCount = 0; // entries finished without moving
        friend bool operator==(const Removal&, const Removal&) = default;
    };

    using ProgressSink = std::function<void(const QString& message, double fraction)>;
    // Runs one analysis on a worker and returns its findings.
    using Analysis = std::function<QList<SystemDataItem>(const CancelToken& cancel, const ProgressSink& progress)>;
    // Moves picked files to the Trash on a worker; every finished entry.
    using Mover = std::function<QList<ScannerEngine::PickedResult>(
        const QList<ScannerEngine::PickedFile>& files, const ScannerEngine::ProgressSink& progress,
        const CancelToken& cancel)>;

    static constexpr const char* toolKey = "systemData";

    explicit SystemDataPaneModel(QObject* parent = nullptr);
    ~SystemDataPaneModel() override;

    // Collaborators; the shared ones by default. Set before the first run.
    void setAnalysis(Analysis analysis) { m_analysis = std::move(analysis); }
    void setMover(Mover mover) { m_mover = std::move(mover); }
    void setServices(ToolActivity* activity, ScanCoordinator* coordinator, TrashMonitor* trash);
    static Analysis engineAnalysis();
    static Mover trashMover();

    // --- state ---------------------------------------------------------------------------
    const std::optional<SystemDataResult>& result() const { return m_result; }
    bool hasResult() const { return m_result.has_value(); }
    bool isScanning() const { return m_isScanning; }
    double scanProgress() const { return m_scanProgress; }
    QString scanLabel() const { return m_scanLabel; }
    QStringList expandedCategories() const;
    QString highlighted() const { return m_rows->highlighted(); }
    void setHighlighted(const QString& name);
    int selectedCount() const { return int(m_rows->selectedCount()); }
    const QSet<QUuid>& selectedItems() const { return m_rows->selection(); }
    QList<SystemDataItem> selectedRemovableItems() const;
    bool confirmDelete() const { return m_confirmDelete; }
    bool isDeleting() const { return m_isDeleting; }
    std::optional<ScannerEngine::DeletionProgress> deleteProgress() const { return m_deleteProgress; }
    QVariant deleteProgressValue() const;
    bool hasRemoval() const { return m_lastRemoval.has_value(); }
    std::optional<Removal> lastRemoval() const { return m_lastRemoval; }
    const QList<SystemDataItem>& removedItems() const { return m_removedItems; }
    int removedCount() const { return int(m_removedItems.size()); }
    TrashMonitor* trash() const { return m_trash; }
    SystemDataRows* rows() const { return m_rows; }

    // --- texts ---------------------------------------------------------------------------
    int content() const;
    QString headerTitle() const;
    QString statusLine() const;
    QString headerActionTitle() const;
    bool headerActionIsPrimary() const;
    QString progressLabel() const;
    QString progressPercent() const;
    double progressFill() const;
    QString footerSummary() const;
    QString footerButtonTitle() const;
    bool footerEnabled() const;
    QString confirmTitle() const;
    QString confirmMessage() const;
    bool bannerWarns() const;
    QString bannerSymbol() const;
    QColor bannerColor() const;
    QColor bannerFill() const;
    QColor bannerLine() const;
    QString bannerTitle() const;
    QString bannerDetail() const;
    bool bannerShowsEmptyTrash() const;
    QString emptyTrashTitle() const;
    bool emptyTrashEnabled() const;
    QString removableKey() const;
    QString shownOnlyKey() const;
    double removableShare() const;
    QString chartTitle() const;
    QString chartSubtitle() const;
    QVariantList slices() const;

    // --- intents ---------------------------------------------------------------------------
    // The header button: Stop while analysing, else Analyse / Re-analyse.
    Q_INVOKABLE void headerAction();
    // Starts an analysis; nothing while one runs.
    Q_INVOKABLE void startAnalysis();
    // Stops the running analysis: the empty state returns, its late reports
    // and result are dropped. Nothing when none runs.
    Q_INVOKABLE void stopAnalysis();
    // The launch turn: takes the coordinator's turn (when launch scans are on
    // and nothing was analysed meanwhile), analyses, and gives the turn back
    // when the analysis ends or is stopped, or after autoScanCap().
    QCoro::Task<> waitForTurnAndAnalyse(CancelToken cancel = {});
    // Starts the launch turn and drops its task; the pane calls it once.
    Q_INVOKABLE void startLaunchTurn();

    Q_INVOKABLE void toggleExpanded(int group) { m_rows->toggleOpen(group); }
    Q_INVOKABLE void toggleGroup(int group) { m_rows->toggleGroup(group); }
    Q_INVOKABLE void toggleItem(int group, int detail) { m_rows->toggleItem(group, detail); }
    // Opens the named group, clears the highlight and asks the list to show
    // the group's row at the top (focusRequested).
    Q_INVOKABLE void focusCategory(const QString& name);
    // A legend row under the pointer (or focused): its group is highlighted
    // while inside; leaving clears the highlight.
    Q_INVOKABLE void hoverCategory(const QString& name, bool inside);

    // The footer's button: shows the confirmation (with something selected,
    // no removal running).
    Q_INVOKABLE void requestRemoval();
    Q_INVOKABLE void cancelRemoval();
    // The confirmation's "Move to Trash": moves the selection's removable
    // findings, taken now, to the Trash.
    Q_INVOKABLE void confirmRemoval();
    // The footer's Stop: no further files start; what moved stays moved.
    Q_INVOKABLE void stopRemoval();
    // The banner's Empty Trash: asks ForGoodGate's question (or empties at
    // once with the questions off); nothing while the banner offers none.
    Q_INVOKABLE void emptyTrash();
    Q_INVOKABLE void dismissRemoval();

    // Reconciles the result and the removed findings with the disk, on a
    // worker; applied only when the result has not changed meanwhile.
    Q_INVOKABLE void recheckFindings();

    // What a re-check finds: the findings still in place (then those back
    // from the Trash), and the removed findings that are back. A finding is
    // in place while its path holds its identity (existence alone when it
    // has none); one that is no file-system item always is.
    struct Recheck {
        QList<SystemDataItem> present;
        QList<SystemDataItem> gone;
        QList<SystemDataItem> back;
        qint64 freeBytes = 0;
    };
    static Recheck evaluate(const QList<SystemDataItem>& items, const QList<SystemDataItem>& removed);
    static bool inPlace(const SystemDataItem& item);

    // Waits of the launch turn; tests shorten them.
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }

    // Applies a finished analysis (the engine's findings) as its run would.
    // Public for the benchmark and tests that start from a known result.
    void applyResult(QList<SystemDataItem> items, qint64 freeBytes);
    // Applies a removal's finished entries over `items` (what was handed to
    // the mover) as the removal does at its end.
    void applyRemoval(const QList<SystemDataItem>& items, const QList<ScannerEngine::PickedResult>& finished);

signals:
    void resultChanged();
    void scanningChanged();
    void scanProgressChanged();
    void expandedChanged();
    void highlightedChanged();
    void selectionChanged();
    void confirmDeleteChanged();
    void deletingChanged();
    void deleteProgressChanged();
    void removalChanged();
    void removedChanged();
    void contentChanged();
    void bannerChanged();
    void chartSubtitleChanged();
    // The list should show the group row `group` at its top.
    void focusRequested(int group);
    // A re-check was applied or found nothing to change.
    void recheckFinished();
    // The result of a stopped or replaced analysis came back and was dropped.
    void runDropped();

private:
    QCoro::Task<> runAnalysis(quint64 run, CancelToken cancel);
    QCoro::Task<> moveSelectionToTrash(QList<SystemDataItem> items, CancelToken cancel);
    QCoro::Task<> runRecheck();
    void applyProgress(quint64 run, const QString& message, double fraction);
    void setResult(std::optional<SystemDataResult> result,
                   SystemDataRows::Opening opening = SystemDataRows::Opening::Keep);
    void resultEdited();
    void setScanning(bool scanning);
    void setConfirmDelete(bool value);
    void recordTotals();
    ToolActivity& activity() const;
    ScanCoordinator& coordinator() const;

    Analysis m_analysis;
    Mover m_mover;
    ToolActivity* m_activity = nullptr;
    ScanCoordinator* m_coordinator = nullptr;
    TrashMonitor* m_trash = nullptr;

    std::optional<SystemDataResult> m_result;
    quint64 m_resultVersion = 0; // advanced on every change of m_result
    // The latest result's figures, kept while a new analysis runs (and
    // after one is stopped) for the header's words.
    struct Figures {
        qint64 total = 0;
        qint64 removable = 0;
    };
    std::optional<Figures> m_lastFigures;
    bool m_isScanning = false;
    double m_scanProgress = 0;
    QString m_scanLabel;
    bool m_confirmDelete = false;
    bool m_isDeleting = false;
    std::optional<ScannerEngine::DeletionProgress> m_deleteProgress;
    std::optional<Removal> m_lastRemoval;
    QList<SystemDataItem> m_removedItems;
    SystemDataRows* m_rows;

    RunGeneration m_scanRun;
    CancelToken m_scanCancel;
    RunGeneration m_removalRun;
    CancelToken m_removalCancel;
    bool m_recheckRunning = false;
    bool m_recheckPending = false;

    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{std::chrono::seconds(900)};
};
