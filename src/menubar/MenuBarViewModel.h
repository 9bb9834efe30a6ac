#pragma once

#include "core/ScanModel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class TrashMonitor;

// What the tray popover (MenuBarView) shows and does: a digest of the last
// smart scan (its four largest categories, how many more there are, the
// total found) and the rows of actions, the Trash row following the Trash
// monitor. It follows its AppState and TrashMonitor live; both are set by the
// view and must outlive it (the model drops a source that is destroyed).
//
// Main thread only.
class MenuBarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(TrashMonitor* trash READ trash WRITE setTrash NOTIFY trashChanged)

    // The digest: shown only while the scan has results.
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY digestChanged)
    // The first categories of the results, in their order, at most four:
    // maps of { id, name, symbol, color, size } (size as text).
    Q_PROPERTY(QVariantList topCategories READ topCategories NOTIFY digestChanged)
    // "+ N more categories" beyond the first four; empty with four or fewer.
    Q_PROPERTY(QString moreCategoriesText READ moreCategoriesText NOTIFY digestChanged)
    Q_PROPERTY(bool hasMoreCategories READ hasMoreCategories NOTIFY digestChanged)
    Q_PROPERTY(QString totalFoundText READ totalFoundText NOTIFY digestChanged)

    // The Trash row.
    Q_PROPERTY(QString trashIcon READ trashIcon NOTIFY trashRowChanged)
    Q_PROPERTY(QString trashLabel READ trashLabel NOTIFY trashRowChanged)
    Q_PROPERTY(bool trashEnabled READ trashEnabled NOTIFY trashRowChanged)
    // The popover's fixed texts.
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString totalFoundTitle READ totalFoundTitle CONSTANT)
    Q_PROPERTY(QString scanNowTitle READ scanNowTitle CONSTANT)
    Q_PROPERTY(QString openMainTitle READ openMainTitle CONSTANT)
    Q_PROPERTY(QString preferencesTitle READ preferencesTitle CONSTANT)
    Q_PROPERTY(QString quitTitle READ quitTitle CONSTANT)

public:
    explicit MenuBarViewModel(QObject* parent = nullptr);

    AppState* appState() const { return m_appState; }
    void setAppState(AppState* state);
    TrashMonitor* trash() const { return m_trash; }
    void setTrash(TrashMonitor* trash);

    bool hasResults() const { return !m_categories.isEmpty(); }
    QVariantList topCategories() const;
    QString moreCategoriesText() const { return moreCategoriesText(int(m_categories.size())); }
    bool hasMoreCategories() const { return m_categories.size() > shownCategories; }
    QString totalFoundText() const;
    QString trashIcon() const;
    QString trashLabel() const;
    bool trashEnabled() const;

    // --- texts ---------------------------------------------------------------
    static QString productName();      // "Morvane"
    static QString totalFoundTitle();  // "Total found"
    static QString scanNowTitle();     // "Scan Now"
    static QString openMainTitle();    // "Open Morvane"
    static QString preferencesTitle(); // "Preferences" / "Settings…"
    static QString quitTitle();        // "Quit"

    // --- rules ---------------------------------------------------------------
    static constexpr int shownCategories = 4;
    // How many of `count` categories get a row.
    static int shownCategoryCount(int count);
    // "+ N more categories" for N = count - 4 when count is 5 or more, else "".
    static QString moreCategoriesText(int count);
    // The Trash row's symbol: "trash.fill" for a readable Trash with items,
    // else "trash".
    static QString trashIcon(bool readable, int itemCount);
    // The Trash row's title, first match: emptying -> "Emptying Trash…";
    // unreadable -> "Trash · needs Full Disk Access" ("Trash · cannot be read"
    // on Linux); items -> "Empty Trash · " and the size; else "Trash is empty".
    static QString trashLabel(bool emptying, bool readable, int itemCount, qint64 bytes);
    // The Trash row takes clicks only for a readable Trash with items that is
    // not being emptied.
    static bool trashEnabled(bool emptying, bool readable, int itemCount);

    // --- actions ---------------------------------------------------------------
    // Starts a new smart scan (restarting a running one) and brings the main
    // window forward.
    Q_INVOKABLE void scanNow();
    // Asks ForGoodGate's question before the Trash is emptied (the popover
    // shows it), or empties at once with the questions off. Nothing while the
    // row is disabled.
    Q_INVOKABLE void emptyTrash();
    // Brings the window of `id` forward, opening it when needed.
    Q_INVOKABLE void showWindow(const QString& id);
    // Ends the application.
    Q_INVOKABLE void quit();

signals:
    void appStateChanged();
    void trashChanged();
    void digestChanged();
    void trashRowChanged();

private:
    void readResults();

    QPointer<AppState> m_appState;
    QPointer<TrashMonitor> m_trash;
    QList<CleanCategory> m_categories;
    qint64 m_total = 0;
    QList<QMetaObject::Connection> m_stateConnections;
    QList<QMetaObject::Connection> m_trashConnections;
};
