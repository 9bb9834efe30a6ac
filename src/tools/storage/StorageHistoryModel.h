#pragma once

#include "core/ScanHistory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The Storage pane's two history sections, read from ScanHistory: the bytes
// each recorded clean reclaimed (bars, oldest at the left) and the smart-scan
// categories that grew most between the oldest and the newest recorded scan.
// Recomputed whenever a scan or a clean is recorded. Main thread only.
class StorageHistoryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScanHistory* history READ history WRITE setHistory NOTIFY historyChanged)
    // Off: every bar stands at its least height; the pane turns it on once,
    // and the bars grow to their heights.
    Q_PROPERTY(bool animateCharts READ animateCharts WRITE setAnimateCharts NOTIFY barsChanged)
    Q_PROPERTY(QString reclaimedTitle READ reclaimedTitle CONSTANT)
    Q_PROPERTY(QString growthTitle READ growthTitle CONSTANT)
    Q_PROPERTY(bool showsBars READ showsBars NOTIFY barsChanged)
    Q_PROPERTY(QString reclaimedMessage READ reclaimedMessage CONSTANT)
    // {"height": points, "tooltip": "1.5 GB on Dec 14"}, oldest first.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY barsChanged)
    Q_PROPERTY(QString captionDate READ captionDate NOTIFY barsChanged)
    Q_PROPERTY(QString captionLatest READ captionLatest NOTIFY barsChanged)
    Q_PROPERTY(QString growthMessage READ growthMessage NOTIFY growthChanged)
    // {"name", "delta": "+1.2 GB", "current": bytes}, largest growth first;
    // the name is the category's title in the running places table, whatever
    // key the history stored it under.
    Q_PROPERTY(QVariantList growthRows READ growthRows NOTIFY growthChanged)

public:
    struct Growth {
        QString name; // the stored key
        qint64 delta = 0;   // at least 1
        qint64 current = 0; // bytes in the newest scan
        friend bool operator==(const Growth&, const Growth&) = default;
    };

    static constexpr int maxBars = 30;
    static constexpr double tallestBar = 90;
    static constexpr double leastBar = 2;
    static constexpr int maxGrowthRows = 5;

    // Over the shared history.
    explicit StorageHistoryModel(QObject* parent = nullptr);

    ScanHistory* history() const { return m_history; }
    void setHistory(ScanHistory* history);
    bool animateCharts() const { return m_animate; }
    void setAnimateCharts(bool animate);

    static QString reclaimedTitle() { return QStringLiteral("RECLAIMED PER CLEAN"); }
    static QString growthTitle() { return QStringLiteral("GROWING FASTEST"); }
    static QString reclaimedMessage() { return QStringLiteral("Two cleans are needed before a trend means anything."); }

    bool showsBars() const;
    QVariantList bars() const;
    QString captionDate() const;
    QString captionLatest() const;
    QString growthMessage() const; // empty when there are rows
    QVariantList growthRows() const;

    // The cleans drawn, oldest first (at most maxBars of the newest).
    static QList<ScanHistoryEntry> drawnCleans(const QList<ScanHistoryEntry>& cleans);
    // A bar's height: leastBar before the animation; then the larger of
    // leastBar and bytes × tallestBar / peak (peak at least 1).
    static double barHeight(qint64 bytes, qint64 peak, bool animated);
    // The rows of "GROWING FASTEST" from the scans (newest first).
    static QList<Growth> growth(const QList<ScanHistoryEntry>& scans);

signals:
    void historyChanged();
    void barsChanged();
    void growthChanged();

private:
    QPointer<ScanHistory> m_history;
    bool m_animate = false;
};
