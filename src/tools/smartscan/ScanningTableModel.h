#pragma once

#include "core/AppState.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The live state of one scanning table over an AppState: the row of the
// category under way and the entries of the finished rows.
//
// The row under way shows only a real category that has not been handed out
// yet (never "Scan complete", never a second row for a category just
// finished), and only once every finished row has entered, so it always
// follows them. Its size is the category's reported bytes plus what the
// folder walk under way has counted so far.
//
// Each finished row enters once (beginArrival/endArrival); a new scan, which
// starts from an empty list, lets its rows enter afresh. Main thread only.
class ScanningTableModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(bool showsInProgressRow READ showsInProgressRow NOTIFY changed)
    Q_PROPERTY(QString inProgressName READ inProgressName NOTIFY changed)
    Q_PROPERTY(double inProgressItems READ inProgressItems NOTIFY changed)
    Q_PROPERTY(double inProgressBytes READ inProgressBytes NOTIFY changed)
    // The bar shows the travelling segment: the category under way has no item yet.
    Q_PROPERTY(bool isMeasuring READ isMeasuring NOTIFY changed)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    Q_PROPERTY(double foundBytes READ foundBytes NOTIFY changed)
    // Row entries started so far, and whether one is still under way.
    Q_PROPERTY(int arrivals READ arrivals NOTIFY arrivalsChanged)
    Q_PROPERTY(bool arrivalsPending READ arrivalsPending NOTIFY arrivalsChanged)

public:
    explicit ScanningTableModel(QObject* parent = nullptr);

    AppState* appState() const { return m_state; }
    void setAppState(AppState* state);

    bool showsInProgressRow() const;
    QString inProgressName() const;
    qint64 inProgressItems() const;
    qint64 inProgressBytes() const;
    bool isMeasuring() const;
    QString progressLabel() const;
    // The foot line's figure: this scan's alone, the categories found and
    // the row under way (as shown), so it never disagrees with the rows.
    qint64 foundBytes() const;
    int arrivals() const { return m_arrivals; }
    bool arrivalsPending() const { return !m_entering.isEmpty(); }

    // A finished row came on screen: true when it is its first time (it then
    // enters, and endArrival() must follow, also when the row goes away
    // before its entry ends).
    Q_INVOKABLE bool beginArrival(const QString& categoryId);
    // The row's entry ended (or the row went away). Repeating it is harmless.
    Q_INVOKABLE void endArrival(const QString& categoryId);
    // Whether the row has entered before (it is shown at rest).
    Q_INVOKABLE bool hasArrived(const QString& categoryId) const { return m_arrived.contains(categoryId); }

    // The category under way as the row shows it: its name when `activityName`
    // is a category's display name and that category is not among `handedOut`,
    // else empty.
    static QString rowUnderWay(const QString& activityName, const QList<CategoryType>& handedOut);

signals:
    void appStateChanged();
    void changed();
    void arrivalsChanged();

private:
    void resultsCounted();

    QPointer<AppState> m_state;
    QSet<QString> m_arrived;
    QSet<QString> m_entering;
    int m_arrivals = 0;
};
