#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The texts and rules of the scanning table: the live list of categories a
// smart scan has found so far, the row of the category being scanned, the
// progress bar and the foot line. ScanningTable.qml holds the layout only.
// Main thread only.
class ScanningTableKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The column titles (ColumnHeader's list): FOUND SO FAR, SAFETY, ITEMS, SIZE.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(QString inProgressText READ inProgressText CONSTANT) // "scanning…"
    Q_PROPERTY(QString foundText READ foundText CONSTANT)           // "found"
    // A finished row's entry: it fades in from arrivalOffset points lower in
    // arrivalDuration ms, after arrivalDelay(index).
    Q_PROPERTY(int arrivalDuration READ arrivalDuration CONSTANT)
    Q_PROPERTY(int arrivalStep READ arrivalStep CONSTANT)
    Q_PROPERTY(qreal arrivalOffset READ arrivalOffset CONSTANT)
    // The bar's fill follows the progress in fillDuration ms; the measuring
    // segment crosses the bar in sweepDuration ms.
    Q_PROPERTY(int fillDuration READ fillDuration CONSTANT)
    Q_PROPERTY(int sweepDuration READ sweepDuration CONSTANT)
    Q_PROPERTY(qreal sweepFraction READ sweepFraction CONSTANT)
    Q_PROPERTY(QColor inProgressFill READ inProgressFill CONSTANT) // accent at 0.08

public:
    explicit ScanningTableKit(QObject* parent = nullptr);
    static ScanningTableKit* create(QQmlEngine*, QJSEngine*);

    static constexpr int kArrivalStep = 80;       // ms between two rows' entries
    static constexpr int kArrivalLastStaggered = 6; // from the seventh row on, one delay
    static constexpr int kArrivalDuration = 400;

    static QVariantList columns();
    static QString inProgressText();
    static QString foundText();
    static int arrivalDuration() { return kArrivalDuration; }
    static int arrivalStep() { return kArrivalStep; }
    static qreal arrivalOffset() { return 6; }
    static int fillDuration() { return 250; }
    static int sweepDuration() { return 1800; }
    static qreal sweepFraction() { return 0.3; }
    static QColor inProgressFill();

    // The foot line's left text: "Starting scan" until the number of
    // categories is known, then "Scanning <current> of <total> categories",
    // where current is completed + 1, never more than total.
    Q_INVOKABLE static QString progressLabel(qint64 completedCategories, qint64 totalCategories);
    // The wait before the finished row at `index` (from 0) enters: 80 ms per
    // row before it, at most 480 ms.
    Q_INVOKABLE static int arrivalDelay(int index) { return arrivalSlot(index) * kArrivalStep; }
    // The number of steps the row at `index` waits: index, at most 6.
    Q_INVOKABLE static int arrivalSlot(int index);
    // The bar shows the travelling segment instead of the fraction while the
    // category under way has reported no item.
    Q_INVOKABLE static bool isMeasuring(qint64 partialItems) { return partialItems == 0; }
    // The share of the bar that is filled: the progress, clipped to 0…1 (NaN: 0).
    Q_INVOKABLE static qreal fillFraction(double progress);

    // Row looks: the category under way is drawn dimmer and its size lighter.
    Q_INVOKABLE static QColor nameColor(bool inProgress);
    Q_INVOKABLE static QColor sizeColor(bool inProgress) { return nameColor(inProgress); }
    Q_INVOKABLE static int sizeWeight(bool inProgress);
};
