#pragma once

#include "updates/UpdateError.h"
#include "updates/UpdateFeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;
class QNetworkAccessManager;
class QNetworkReply;

// Receives what the updater reports about each check, on the main thread, in
// this order:
//   newer version found:  handleUpdateFound, handleCycleFinished(no error)
//   no newer version:     handleNoUpdateFound, handleAbort(NoUpdate),
//                         handleCycleFinished(NoUpdate)
//   failure:              handleAbort(error), handleCycleFinished(error)
// Automatic checks report exactly as user-initiated ones do.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual void handleUpdateFound(const UpdateFeed::Item& item) = 0;
    virtual void handleNoUpdateFound() = 0;
    virtual void handleAbort(const UpdateError& error) = 0;
    virtual void handleCycleFinished(const std::optional<UpdateError>& error) = 0;
};

// The update component: fetches the feed (see UpdateFeed.h), compares its
// newest item with the running build number and reports the outcome to its
// delegate. A newer version is shown in the component's own dialog, which can
// open the release's download page in the browser; nothing is ever
// downloaded or run.
//
// Settings, kept in Defaults:
//   updates_check_automatically  Boolean, absent counts as on: once started,
//                                the updater checks by itself at most once a
//                                day (24 hours after the last check).
//   updates_last_check           when the last check ended (ISO 8601, UTC).
//
// Feeds are fetched only from https addresses, or plain http on the local
// machine. An empty feed address means updates are not configured: automatic
// checks do not run, and a check asked for fails with NotConfigured.
//
// Main thread only; all network work is asynchronous on the main event loop.
class Updater : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Shows a found update to the user; the default is the component's dialog.
    using UserDriver = std::function<void(const UpdateFeed::Item&)>;

    static constexpr auto automaticChecksKey = "updates_check_automatically";
    static constexpr auto lastCheckKey = "updates_last_check";
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    // `defaults` must outlive the updater. `currentBuild` is the running
    // application's build number; `clock` gives the current time (the system
    // clock when empty).
    Updater(Defaults& defaults, const QString& feedAddress, const QString& currentBuild, Clock clock = {},
            QObject* parent = nullptr);
    ~Updater() override;

    void setDelegate(UpdaterDelegate* delegate) { m_delegate = delegate; }
    void setUserDriver(UserDriver driver) { m_userDriver = std::move(driver); }
    // How long one feed request may take in all before it fails as timed out.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Starts the updater: from now on it checks by itself when automatic
    // checks are on. Nothing runs before.
    void start();
    bool isStarted() const { return m_started; }

    // False while a check is in progress.
    bool canCheckForUpdates() const { return !m_checking; }
    // A user-initiated check. Does nothing while a check is in progress.
    void checkForUpdates();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // When the last check ended; nullopt when it never checked.
    std::optional<QDateTime> lastUpdateCheckDate() const;
    // When the next automatic check is due; nullopt while none will run
    // (not started, automatic checks off, or no feed that can be fetched).
    std::optional<QDateTime> nextAutomaticCheck() const;

    QDateTime now() const;
    QString feedAddress() const { return m_feedAddress; }

signals:
    void automaticallyChecksForUpdatesChanged();

private:
    void runCheck();
    void onReadyRead();
    void onFinished();
    // Ends the running check; `reachedNetwork` records it as the last check.
    void finishCycle(const std::optional<UpdateError>& failure, const std::optional<UpdateFeed::Item>& found,
                     bool reachedNetwork);
    void evaluate(const QByteArray& body);
    void recordCheck();
    void reschedule();
    void onScheduleTimer();
    void showUpdate(const UpdateFeed::Item& item);

    Defaults& m_defaults;
    QString m_feedAddress;
    QString m_currentBuild;
    Clock m_clock;
    UpdaterDelegate* m_delegate = nullptr;
    UserDriver m_userDriver;
    std::chrono::milliseconds m_timeout = defaultTimeout;

    bool m_started = false;
    bool m_checking = false;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    QTimer m_timeoutTimer;
    QTimer m_scheduleTimer;
};
