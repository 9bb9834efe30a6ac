#pragma once

#include "core/Async.h"
#include "tools/privacy/PrivacyItem.h"
#include "tools/privacy/PrivacyRows.h"
#include "tools/privacy/PrivacyScanner.h"
#include "tools/privacy/PrivacyTexts.h"

#include <QColor>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class DiskEvents;
class ScanCoordinator;
class ToolActivity;

// The privacy cleaner pane: its state, its operations and every text it
// shows. A clear deletes for good, so it asks ForGoodGate's question first
// (unless the questions are off) and touches nothing before the answer.
// Scans and clears run on workers, each in a fresh PrivacyScanner;
// a scan's reports and result carry its run number and change nothing once
// the scan was stopped or replaced. A clear removes from the list only the
// items it cleared; the others stay, unselected, with the reason. Main thread
// only.
class PrivacyPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PrivacyRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)
    Q_PROPERTY(QString loadingTitle READ loadingTitle CONSTANT)
    Q_PROPERTY(QString loadingDetail READ loadingDetail CONSTANT)
    Q_PROPERTY(QString noScanTitle READ noScanTitle CONSTANT)
    Q_PROPERTY(QString noScanDetail READ noScanDetail CONSTANT)
    Q_PROPERTY(QString noScanIcon READ noScanIcon CONSTANT)
    Q_PROPERTY(QString nothingTitle READ nothingTitle CONSTANT)
    Q_PROPERTY(QString nothingDetail READ nothingDetail CONSTANT)
    Q_PROPERTY(QString nothingIcon READ nothingIcon CONSTANT)
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)

public:
    // What the rows area shows, the first that applies.
    enum Content { Loading, NoScanYet, NothingToClear, Rows };
    Q_ENUM(Content)

    struct Services {
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        DiskEvents& diskEvents;
    };
    // One scan and one clear, blocking, on a worker; tests hold or script them.
    using ScanRunner = std::function<QList<PrivacyItem>(const PrivacyScanner::ProgressSink&, const CancelToken&)>;
    using CleanRunner = std::function<PrivacyCleanResult(const QList<PrivacyItem>&, const CancelToken&)>;

    static constexpr const char* toolKey = "privacy";

    explicit PrivacyPaneModel(QObject* parent = nullptr);
    PrivacyPaneModel(Services services, QObject* parent = nullptr);
    ~PrivacyPaneModel() override;

    // --- state ----------------------------------------------------------------------
    PrivacyRows* rows() const { return m_rows; }
    const QList<PrivacyItem>& items() const { return m_items; }
    const QSet<QUuid>& selected() const { return m_selected; }
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    bool isCleaning() const { return m_isCleaning; }
    double progress() const { return m_progress; }
    QString currentTask() const { return m_currentTask; }
    const std::optional<PrivacyTexts::ClearTally>& lastResult() const { return m_lastResult; }
    QString reason(const QUuid& id) const { return m_reasons.value(id); }

    // --- derived --------------------------------------------------------------------
    QList<PrivacyItem> selectedItems() const;
    qsizetype riskySelectionCount() const;
    Content content() const;
    QString subtitle() const;
    bool showsFooter() const { return !m_items.isEmpty(); }
    QString selectionSummary() const;
    QString explanation() const;
    QString buttonTitle() const;
    bool canClear() const { return !m_isCleaning && !m_selected.isEmpty(); }
    static QString title() { return QStringLiteral("Privacy"); }
    static QString actionTitle() { return QStringLiteral("Rescan"); }
    static QString loadingTitle() { return PrivacyTexts::loadingTitle(); }
    static QString loadingDetail() { return PrivacyTexts::loadingDetail(); }
    static QString noScanTitle() { return PrivacyTexts::noScanTitle(); }
    static QString noScanDetail() { return PrivacyTexts::noScanDetail(); }
    static QString noScanIcon() { return PrivacyTexts::noScanIcon(); }
    static QString nothingTitle() { return PrivacyTexts::nothingTitle(); }
    static QString nothingDetail() { return PrivacyTexts::nothingDetail(); }
    static QString nothingIcon() { return PrivacyTexts::nothingIcon(); }
    static QVariantList columns();
    // A row's cost text: Palette.warning for cookies and the clipboard, else
    // Palette.textSubtitle.
    Q_INVOKABLE static QColor costColor(bool warns);

    // --- operations ---------------------------------------------------------------
    // The header button: stops a running scan, else starts one.
    Q_INVOKABLE void toggleScan();
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void cancelScan();
    // Selects the item, or leaves it out when it is selected (`id` as text).
    Q_INVOKABLE void toggle(const QString& id);
    // The footer's Clear: asks ForGoodGate's question about the selected
    // trails (clearQuestion); its confirm clears them (with the questions
    // off, at once). Nothing while it cannot clear.
    Q_INVOKABLE void clearSelected();
    // The pane's task when it first shows: autoScanIfNeeded() with the pane's
    // token, which the model's destruction cancels. Runs once.
    Q_INVOKABLE void startAutoScan();
    QCoro::Task<> autoScanIfNeeded(CancelToken cancel);

    // --- seams ----------------------------------------------------------------------
    void setScanRunner(ScanRunner runner) { m_scanRunner = std::move(runner); }
    void setCleanRunner(CleanRunner runner) { m_cleanRunner = std::move(runner); }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    void setAutoScanCap(std::chrono::milliseconds cap) { m_autoScanCap = cap; }
    // Waits for every worker of this model (tests, before they look at the disk).
    void waitForWorkers();

signals:
    void changed();
    void scanFinished();
    void clearFinished();

private:
    // Clears the items of `batch` that are still listed, as they are now.
    void clearAsked(const QList<QUuid>& batch);
    void applyProgress(quint64 run, const QString& label, double fraction);
    void applyScan(quint64 run, QList<PrivacyItem> items);
    void applyClean(const QList<QUuid>& batch, const PrivacyCleanResult& result);
    // After a removal event: a trail gone from where it was (another tool
    // took it) leaves its item, the item leaves once it has none, and the
    // sidebar's figure follows; a trail back where it was (put back from the
    // Trash) returns, its item with the tick it had. Trails this pane cleared
    // never return.
    void followDisk();
    // The item's size (and count of lists) from its trails.
    static void measureAgain(PrivacyItem& item);
    // What a clear or a new scan makes moot: nothing of these items returns.
    void forgetGone(const QSet<QUuid>& items);
    // The sidebar's figure: what the list holds now.
    void recordTotals();
    void refresh();
    void track(QFuture<void> job);

    Services m_services;
    PrivacyRows* m_rows = nullptr;
    QList<PrivacyItem> m_items;
    QSet<QUuid> m_selected;
    QHash<QUuid, QString> m_reasons;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_isCleaning = false;
    double m_progress = 0;
    QString m_currentTask;
    std::optional<PrivacyTexts::ClearTally> m_lastResult;
    // Trails and whole items that left because they were gone from the disk.
    struct GoneTrail {
        QUuid item;
        PrivacyTrail trail;
    };
    struct GoneItem {
        PrivacyItem item;
        bool selected = false;
    };
    QList<GoneTrail> m_goneTrails;
    QHash<QUuid, GoneItem> m_goneItems;
    RunGeneration m_scanRun;
    std::optional<CancelToken> m_scanTask;
    CancelToken m_lifetime; // cancelled when the model goes
    ScanRunner m_scanRunner;
    CleanRunner m_cleanRunner;
    QList<QFuture<void>> m_jobs;

    CancelToken m_viewTask;
    bool m_autoScanStarted = false;
    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_autoScanCap{std::chrono::seconds(900)};
};
