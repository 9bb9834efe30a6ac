#pragma once

#include "core/AppState.h"
#include "tools/smartscan/SmartScanRules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the smart-scan pane shows and does, over one AppState: the header's
// title, status line and buttons, the content the scan state chooses, the
// review alert, and the pane's operations (each one AppState call). Every
// text is recomputed when AppState publishes a change or the Trash setting
// changes; the "Last clean" phrase is measured against the time of that
// change. Main thread only.
class SmartScanPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool showsSelectSafeOnly READ showsSelectSafeOnly NOTIFY changed)
    Q_PROPERTY(QString mainActionTitle READ mainActionTitle NOTIFY changed)
    // The main button is "Stop" (a SecondaryButton) rather than Scan/Rescan.
    Q_PROPERTY(bool mainActionStops READ mainActionStops NOTIFY changed)
    // Scan and Rescan wait while a clean or a put-back runs.
    Q_PROPERTY(bool mainActionEnabled READ mainActionEnabled NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY changed)
    // The question before a clean that deletes for good or holds Review items.
    Q_PROPERTY(bool showsAlert READ showsAlert NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY changed)
    Q_PROPERTY(QString alertCancelTitle READ alertCancelTitle CONSTANT)
    Q_PROPERTY(QString alertConfirmTitle READ alertConfirmTitle NOTIFY changed)
    Q_PROPERTY(QString selectSafeOnlyTitle READ selectSafeOnlyTitle CONSTANT)

public:
    enum Content { Preview, Scanning, Review, NothingFound };
    Q_ENUM(Content)

    explicit SmartScanPaneModel(QObject* parent = nullptr);

    AppState* appState() const { return m_state; }
    void setAppState(AppState* state);

    QString headerTitle() const;
    QString statusLine() const;
    bool showsSelectSafeOnly() const;
    QString mainActionTitle() const;
    bool mainActionStops() const;
    bool mainActionEnabled() const;
    Content content() const;
    bool showsBanner() const;
    bool showsAlert() const;
    // The question for the selection as it is now.
    SmartScanRules::CleanQuestion question() const;
    QString alertTitle() const { return question().title; }
    QString alertMessage() const { return question().message; }
    QString alertConfirmTitle() const { return question().confirmTitle; }
    static QString alertCancelTitle();
    static QString selectSafeOnlyTitle();

    int categoryCount() const;
    qint64 itemCount() const;

    // The header's main button: stopScan() while scanning, else rescan().
    Q_INVOKABLE void mainAction();
    // Scan / Rescan: forgets the last clean (the banner goes at once) and starts
    // a scan; nothing while a clean or a put-back runs.
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void stopScan();
    Q_INVOKABLE void selectSafeOnly();
    // The alert's confirmation: closes the alert and cleans the same selection.
    Q_INVOKABLE void cleanAnyway();
    // The alert's "Cancel" (or closing it otherwise): only closes the alert.
    Q_INVOKABLE void cancelAlert();

signals:
    void appStateChanged();
    void changed();

private:
    QPointer<AppState> m_state;
    QMetaObject::Connection m_defaultsConnection;
};
