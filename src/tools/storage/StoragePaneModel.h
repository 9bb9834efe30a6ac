#pragma once

#include "core/Async.h"
#include "tools/storage/DiskComposition.h"

#include <QCoroTask>
#include <QFont>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DiskCompositionEngine;
class DiskMonitor;
class PermissionsManager;
class ScanCoordinator;
class ToolActivity;

// What the Storage pane shows and does: measuring the disk's composition
// (Measure, Re-measure, Stop, and once per launch on its own when it gets its
// turn), the header, the ring's slices and legend, and the usage strip. The
// header and the strip read the disk monitor; a finished measurement hands it
// the reading it was made with, so that every figure of the disk is one.
//
// Each measurement runs a fresh engine on a worker. Its progress reports and
// its result carry the run's number: after Stop, or when a newer run
// replaced it, they change nothing. Only a completed run replaces the
// composition; nothing clears it.
//
// Main thread only.
class StoragePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isMeasuring READ isMeasuring NOTIFY stateChanged)
    Q_PROPERTY(bool hasComposition READ hasComposition NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY headerChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY stateChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle CONSTANT)
    Q_PROPERTY(QString measureLabel READ measureLabel NOTIFY progressChanged)
    Q_PROPERTY(double measureProgress READ measureProgress NOTIFY progressChanged)
    Q_PROPERTY(QString measuringText READ measuringText NOTIFY progressChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)
    Q_PROPERTY(QVariantList slices READ slices NOTIFY compositionChanged)
    // {"id", "slice", "share", "subtitle", "canReveal"}, one per slice; made
    // anew only with a new composition (rows compare `highlighted` themselves).
    Q_PROPERTY(QVariantList legendRows READ legendRows NOTIFY compositionChanged)
    Q_PROPERTY(QString centerTitle READ centerTitle NOTIFY compositionChanged)
    Q_PROPERTY(QString centerSubtitle READ centerSubtitle NOTIFY highlightChanged)
    Q_PROPERTY(QString highlighted READ highlighted WRITE setHighlighted NOTIFY highlightChanged)
    // The usage strip under the ring: the disk monitor's current reading,
    // the one the header and the sidebar show.
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY usageChanged)
    Q_PROPERTY(QString usageText READ usageText NOTIFY usageChanged)
    // The places the shown measurement left out because they did not answer
    // ("~/Music did not answer and was left out."); empty for none.
    Q_PROPERTY(QString leftOutNote READ leftOutNote NOTIFY compositionChanged)
    Q_PROPERTY(qreal ringSize READ ringSize CONSTANT)
    Q_PROPERTY(qreal ringThickness READ ringThickness CONSTANT)
    Q_PROPERTY(QFont sectionFont READ sectionFont CONSTANT)

public:
    enum State { Empty, Measuring, Measured, Remeasuring };
    Q_ENUM(State)

    using EngineFactory = std::function<std::shared_ptr<DiskCompositionEngine>()>;

    struct Services {
        ToolActivity& activity;
        ScanCoordinator& coordinator;
        PermissionsManager& permissions;
        DiskMonitor& diskMonitor;
        EngineFactory engineFactory;
    };

    // Over the application's shared services and the real engine.
    explicit StoragePaneModel(QObject* parent = nullptr);
    StoragePaneModel(Services services, QObject* parent = nullptr);
    ~StoragePaneModel() override;

    static QString toolKey() { return QStringLiteral("storage"); }
    static constexpr double minFraction = 0.015;
    static QString finishedSummary() { return QStringLiteral("measured"); }

    State state() const;
    bool isMeasuring() const { return m_isMeasuring; }
    bool hasComposition() const { return m_composition.has_value(); }
    const std::optional<DiskComposition>& composition() const { return m_composition; }
    QList<DiskComposition::Bucket> foldedBuckets() const;

    static QString title() { return QStringLiteral("Storage"); }
    static QString sectionTitle() { return QStringLiteral("WHAT FILLS THE DISK"); }
    QString headerLine() const;
    QString buttonTitle() const;
    QString measureLabel() const { return m_measureLabel; }
    double measureProgress() const { return m_measureProgress; }
    QString measuringText() const;
    QString emptyMessage() const;
    QVariantList slices() const;
    QVariantList legendRows() const;
    QString centerTitle() const;
    QString centerSubtitle() const;
    QString highlighted() const { return m_highlighted; }
    void setHighlighted(const QString& id);
    double usedFraction() const;
    QString usageText() const;
    QString leftOutNote() const;
    static qreal ringSize() { return 176; }
    static qreal ringThickness() { return 26; }
    // Titles of the pane's sections: 11 pt semibold, letter spacing 0.4.
    static QFont sectionFont();

    // The pane was put on screen: the disk figures are read again.
    Q_INVOKABLE void appear();

    // The header button: Stop while measuring, else Measure / Re-measure.
    Q_INVOKABLE void mainAction();
    // Measure and Re-measure: at once when access is there or the user was
    // asked in this launch already; otherwise the access sheet opens first and
    // the measurement starts when it closes, with or without access.
    Q_INVOKABLE void requestMeasure();
    // Starts a measurement now, replacing a running one.
    Q_INVOKABLE void startMeasuring();
    // Ends the running measurement; its result and late reports are dropped.
    Q_INVOKABLE void stopMeasuring();
    // A legend row was entered (true) or left (false).
    Q_INVOKABLE void hover(const QString& id, bool inside);
    // Shows the bucket's largest place in the file manager; nothing for a
    // bucket without a place (the remainders) or an unknown id.
    Q_INVOKABLE void reveal(const QString& id);
    // Whether the bucket can be revealed.
    Q_INVOKABLE bool canReveal(const QString& id) const;

    // The launch-time measurement: when nothing is measured or measuring and
    // access is granted, waits for the tool's turn at the coordinator,
    // measures, and gives the turn on once the measurement has ended (or been
    // stopped), or after the cap at the latest. Safe to call more than once:
    // only the first call runs.
    Q_INVOKABLE void launch();
    QCoro::Task<> waitForTurnAndMeasure();
    bool isLaunchTaskRunning() const { return m_launchRunning; }

    // Durations of the launch turn; tests shorten them.
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    void setTurnCap(std::chrono::milliseconds cap) { m_turnCap = cap; }

signals:
    void stateChanged();
    void headerChanged();
    void progressChanged();
    void emptyMessageChanged();
    void compositionChanged();
    void usageChanged();
    void highlightChanged();
    // A measurement's worker has returned (also one that was stopped or
    // replaced, whose result is dropped).
    void workerReturned();
    // The launch task has ended (it gave its turn on, or never took one).
    void launchFinished();

private:
    QCoro::Task<> runMeasurement(quint64 run, CancelToken token);
    void applyProgress(quint64 run, const QString& label, double fraction);
    void setMeasuring(bool measuring);
    std::optional<DiskComposition::Bucket> foldedBucket(const QString& id) const;

    Services m_services;
    std::optional<DiskComposition> m_composition;
    bool m_isMeasuring = false;
    double m_measureProgress = 0;
    QString m_measureLabel;
    QString m_highlighted;
    RunGeneration m_run;
    std::optional<CancelToken> m_token;
    CancelToken m_alive; // cancelled when the model goes
    bool m_launched = false;
    bool m_launchRunning = false;
    std::chrono::milliseconds m_pollInterval{250};
    std::chrono::milliseconds m_turnCap{900'000};
    QTimer m_clock; // keeps "measured 5 min. ago" current
};
