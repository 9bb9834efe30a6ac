#pragma once

#include "updates/UpdateError.h"
#include "updates/Updater.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QJSEngine;

// The application's side of the update check: it starts the update component
// (Updater), is its delegate, and turns what it reports into one status and a
// last-check date for the Updates tab and the "Check for Updates…" command.
//
// Status moves:
//   construction                       Unknown
//   checkNow() while a check can start Checking
//   checkNow() while one runs          Failed "A check is already running."
//   update found                       UpdateAvailable (display version)
//   no update found                    UpToDate; lastCheckDate = now
//   abort with an error                handleUpdateError()
//   cycle finished                     lastCheckDate = now; with an error
//                                      handleUpdateError(), without one
//                                      Checking becomes UpToDate
// Each callback of the component does its work in a task queued on the main
// thread, so status writes follow the order of the callbacks.
//
// QML: the singleton `UpdateManager` (the shared instance, owned by C++).
// Main thread only.
class UpdateManager : public QObject, public UpdaterDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY statusChanged)
    Q_PROPERTY(QDateTime lastCheckDate READ lastCheckDateOrNull NOTIFY lastCheckDateChanged)
    Q_PROPERTY(QString lastCheckedText READ lastCheckedText NOTIFY lastCheckDateChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY statusChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
    // What the Updates tab shows.
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)
    Q_PROPERTY(Tone statusTone READ statusTone NOTIFY statusChanged)
    Q_PROPERTY(QString statusSubtitle READ statusSubtitle NOTIFY statusSubtitleChanged)
    Q_PROPERTY(QString checkButtonTitle READ checkButtonTitle NOTIFY statusChanged)
    Q_PROPERTY(Tone checkButtonTone READ checkButtonTone NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QColor checkButtonColor READ checkButtonColor NOTIFY statusChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The Updates tab's fixed texts.
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString autoCheckTitle READ autoCheckTitle CONSTANT)
    Q_PROPERTY(QString autoCheckDetail READ autoCheckDetail CONSTANT)
    Q_PROPERTY(QString releaseNotesTitle READ releaseNotesTitle CONSTANT)

public:
    // In this order; equal when the case and its text are equal.
    enum class Status { UpdateAvailable, Failed, Unknown, Checking, UpToDate };
    Q_ENUM(Status)

    // The colour role of a status line or of the check button: the primary
    // text colour, the secondary one, green, orange, and the accent blue.
    enum class Tone { Plain, Secondary, Positive, Caution, Accent };
    Q_ENUM(Tone)

    struct State {
        Status status = Status::Unknown;
        QString text; // the version (UpdateAvailable) or the reason (Failed)
        friend bool operator==(const State&, const State&) = default;
    };

    // Takes the component, makes itself its delegate and starts it.
    explicit UpdateManager(std::unique_ptr<Updater> updater, QObject* parent = nullptr);
    ~UpdateManager() override;

    // The application's manager, made on first use with the build's feed
    // address; this first use starts the component and its automatic checks.
    static UpdateManager& shared();
    static UpdateManager* create(QQmlEngine*, QJSEngine*);

    Updater& updater() { return *m_updater; }

    State state() const { return m_state; }
    Status status() const { return m_state.status; }
    QString statusDetail() const { return m_state.text; }
    std::optional<QDateTime> lastCheckDate() const { return m_lastCheckDate; }
    QDateTime lastCheckDateOrNull() const { return m_lastCheckDate.value_or(QDateTime()); }

    // A user-initiated check: Checking and the component's check when it can
    // start one, else Failed with "A check is already running.".
    Q_INVOKABLE void checkNow();

    // "Checked 1 min. ago", or "Never checked"; read against the current time.
    QString lastCheckedText() const;

    // Maps an error of the component to the status.
    void handleUpdateError(const UpdateError& error);

    // The component's callbacks.
    void handleUpdateFound(const UpdateFeed::Item& item) override;
    void handleNoUpdateFound() override;
    void handleAbort(const UpdateError& error) override;
    void handleCycleFinished(const std::optional<UpdateError>& error) override;

    bool isChecking() const { return m_state.status == Status::Checking; }
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);

    QString statusTitle() const;
    QString statusSymbol() const;
    Tone statusTone() const;
    QString statusSubtitle() const;
    QString checkButtonTitle() const;
    Tone checkButtonTone() const;
    QColor statusColor() const { return color(statusTone()); }
    QColor checkButtonColor() const { return color(checkButtonTone()); }
    static QColor color(Tone tone);
    QString versionText() const;
    static QString heading();           // "Updates"
    static QString versionLabel();      // "Version"
    static QString autoCheckTitle();    // "Check automatically"
    static QString autoCheckDetail();   // "Morvane checks for new versions in the background"
    static QString releaseNotesTitle(); // "Release notes"
    // The homepage's "releases" page.
    QUrl releaseNotesAddress() const;
    // Opens the release notes in the browser.
    Q_INVOKABLE void openReleaseNotes() const;

signals:
    void statusChanged();
    void lastCheckDateChanged();
    void statusSubtitleChanged();
    void automaticallyChecksChanged();

private:
    void setState(State state);
    void markChecked();

    State m_state;
    std::optional<QDateTime> m_lastCheckDate;
    std::unique_ptr<Updater> m_updater;
};

// A user text for an error of the update component, chosen by the first of the
// error and its underlying error that comes from loading the feed; without
// one, the error's own description.
QString updateErrorMessage(const UpdateError& error);

// The feed address compiled into the build, or "not configured".
QString feedAddress();
