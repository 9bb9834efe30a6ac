/*
 * Holds the update status for the UI and turns the Updater's delegate callbacks into it. The
 * constructor registers as delegate, forwards the auto-check signal, starts the component and
 * takes its last check date. Every change of status or date also emits statusSubtitleChanged.
 * Callbacks hand their work to postTo, and their queued tasks call setState and markChecked.
 * setState emits only on a real change, while markChecked always emits. The status getters map the
 * one State to the titles, symbols, tones and colours the QML tab binds to.
 */
#include "updates/UpdateManager.h"

#include "core/AppInfo.h"
#include "core/Async.h"
#include "platform/BuildInfo.h"
#include "platform/Defaults.h"
#include "platform/Texts.h"
#include "platform/Workspace.h"
#include "ui/components/Palette.h"

#include <QJSEngine>

UpdateManager::UpdateManager(std::unique_ptr<Updater> updater, QObject* parent)
    : QObject(parent), m_updater(std::move(updater))
{
    // The delegate is set before start(), so callbacks that begin once the component starts
    // already reach this object.
    m_updater->setDelegate(this);
    connect(m_updater.get(), &Updater::automaticallyChecksForUpdatesChanged, this,
            &UpdateManager::automaticallyChecksChanged);
    m_updater->start();
    // Taken from the component, so a date is known before any callback of this run.
    m_lastCheckDate = m_updater->lastUpdateCheckDate();
    // The subtitle reads both the status and the date, so a change to either re-emits it.
    connect(this, &UpdateManager::statusChanged, this, &UpdateManager::statusSubtitleChanged);
    connect(this, &UpdateManager::lastCheckDateChanged, this, &UpdateManager::statusSubtitleChanged);
}

UpdateManager::~UpdateManager()
{
    // m_updater is destroyed after this body runs. Clearing the delegate first leaves the
    // component no pointer back to this object while it is torn down.
    m_updater->setDelegate(nullptr);
}

UpdateManager& UpdateManager::shared()
{
    // Created once and never deleted, so QML and C++ references stay valid until the process ends.
    static UpdateManager* instance = new UpdateManager(
        std::make_unique<Updater>(Defaults::shared(), BuildInfo::feedAddress(), AppInfo::buildNumber()));
    return *instance;
}

UpdateManager* UpdateManager::create(QQmlEngine*, QJSEngine*)
{
    UpdateManager* manager = &shared();
    // CppOwnership stops the QML engine from deleting the shared instance when its JS wrapper is
    // collected.
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

void UpdateManager::setState(State state)
{
    // An equal State, with the same status and text, emits nothing. A repeated failure with the
    // same reason therefore refreshes no bindings.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit statusChanged();
}

void UpdateManager::markChecked()
{
    // Uses the component's now(), the same clock that lastCheckedText() reads.
    m_lastCheckDate = m_updater->now();
    emit lastCheckDateChanged();
}

void UpdateManager::checkNow()
{
    // When canCheckForUpdates() is false, the status shows Failed with the running-check text
    // instead of starting a check.
    if (m_updater->canCheckForUpdates()) {
        setState({Status::Checking, {}});
        m_updater->checkForUpdates();
    } else {
        setState({Status::Failed, QStringLiteral("A check is already running.")});
    }
}

QString UpdateManager::lastCheckedText() const
{
    if (!m_lastCheckDate)
        return QStringLiteral("Never checked");
    return QStringLiteral("Checked ")
           + Texts::relativeDate(*m_lastCheckDate, m_updater->now(), Texts::RelativeStyle::Abbreviated);
}

void UpdateManager::handleUpdateError(const UpdateError& error)
{
    // The install codes are read as "no verdict", so the status returns to Unknown.
    if (error.code == UpdateError::InstallCancelled || error.code == UpdateError::InstallDeferred) {
        setState({Status::Unknown, {}});
    } else if (error.code == UpdateError::NoUpdate) {
        setState({Status::UpToDate, {}});
    } else {
        setState({Status::Failed, updateErrorMessage(error)});
    }
}

void UpdateManager::handleUpdateFound(const UpdateFeed::Item& item)
{
    // Only the text is copied into the queued task, not the whole item.
    const QString version = item.displayVersion;
    postTo(this, [this, version] { setState({Status::UpdateAvailable, version}); });
}

void UpdateManager::handleNoUpdateFound()
{
    // Status and date change in one task. Together with the other queued tasks, this keeps the
    // writes in callback order.
    postTo(this, [this] {
        setState({Status::UpToDate, {}});
        markChecked();
    });
}

void UpdateManager::handleAbort(const UpdateError& error)
{
    // The error is captured by value, so the queued task has its own copy when it runs.
    postTo(this, [this, error] { handleUpdateError(error); });
}

void UpdateManager::handleCycleFinished(const std::optional<UpdateError>& error)
{
    // markChecked runs first, so the date updates even when the status stays the same. Without an
    // error, only a status still at Checking becomes UpToDate, so an UpdateAvailable set by an
    // earlier task is kept.
    postTo(this, [this, error] {
        markChecked();
        if (error)
            handleUpdateError(*error);
        else if (m_state.status == Status::Checking)
            setState({Status::UpToDate, {}});
    });
}

bool UpdateManager::automaticallyChecks() const { return m_updater->automaticallyChecksForUpdates(); }

void UpdateManager::setAutomaticallyChecks(bool on) { m_updater->setAutomaticallyChecksForUpdates(on); }

QString UpdateManager::statusTitle() const
{
    switch (m_state.status) {
    // For example, state text "1.2.0" gives "Version 1.2.0 available".
    case Status::UpdateAvailable: return QStringLiteral("Version ") + m_state.text + QStringLiteral(" available");
    case Status::Failed: return QStringLiteral("Could not check");
    case Status::Unknown: return QStringLiteral("Not checked yet");
    case Status::Checking: return QStringLiteral("Checking…");
    case Status::UpToDate: return QStringLiteral("Up to date");
    }
    // Reached only by a value outside the listed cases.
    return {};
}

QString UpdateManager::statusSymbol() const
{
    switch (m_state.status) {
    case Status::UpdateAvailable: return QStringLiteral("arrow.down.circle.fill");
    case Status::Failed: return QStringLiteral("exclamationmark.triangle.fill");
    case Status::Unknown: return QStringLiteral("circle.dashed");
    case Status::Checking: return QStringLiteral("arrow.triangle.2.circlepath");
    case Status::UpToDate: return QStringLiteral("checkmark.circle.fill");
    }
    return {};
}

UpdateManager::Tone UpdateManager::statusTone() const
{
    switch (m_state.status) {
    case Status::UpdateAvailable: return Tone::Positive;
    case Status::Failed: return Tone::Caution;
    case Status::Unknown:
    case Status::Checking: return Tone::Secondary;
    case Status::UpToDate: return Tone::Plain;
    }
    return Tone::Plain;
}

QString UpdateManager::statusSubtitle() const
{
    // A Failed state with a reason shows the reason and the feed address, for example "No internet
    // connection. · not configured". A Failed state without text falls back to the last-check
    // text.
    if (m_state.status == Status::Failed && !m_state.text.isEmpty())
        return m_state.text + QStringLiteral(" · ") + feedAddress();
    return lastCheckedText();
}

QString UpdateManager::checkButtonTitle() const
{
    // UpdateAvailable changes both the title and the tone of the same button.
    return m_state.status == Status::UpdateAvailable ? QStringLiteral("Install") : QStringLiteral("Check Now");
}

UpdateManager::Tone UpdateManager::checkButtonTone() const
{
    return m_state.status == Status::UpdateAvailable ? Tone::Positive : Tone::Accent;
}

QColor UpdateManager::color(Tone tone)
{
    switch (tone) {
    case Tone::Plain: return Palette::textPrimary();
    case Tone::Secondary: return Palette::textSecondary();
    case Tone::Positive: return Palette::success();
    case Tone::Caution: return Palette::warning();
    case Tone::Accent: return Palette::accent();
    }
    return Palette::textPrimary();
}

QString UpdateManager::versionText() const
{
    return AppInfo::appVersion() + QStringLiteral(" (") + AppInfo::buildNumber() + QStringLiteral(")");
}

QString UpdateManager::heading() { return QStringLiteral("Updates"); }
QString UpdateManager::versionLabel() { return QStringLiteral("Version"); }
QString UpdateManager::autoCheckTitle() { return QStringLiteral("Check automatically"); }
QString UpdateManager::autoCheckDetail() { return QStringLiteral("Morvane checks for new versions in the background"); }
QString UpdateManager::releaseNotesTitle() { return QStringLiteral("Release notes"); }

QUrl UpdateManager::releaseNotesAddress() const { return AppInfo::homepageURL(QStringLiteral("releases")); }

void UpdateManager::openReleaseNotes() const { Workspace::openUrl(releaseNotesAddress()); }

QString updateErrorMessage(const UpdateError& error)
{
    // Looks at the error itself and then at its direct cause only. A null cause is skipped.
    const UpdateError* candidates[] = {&error, error.underlying.get()};
    for (const UpdateError* e : candidates) {
        if (!e || e->domain != UpdateError::Domain::UrlLoading)
            continue;
        // For example, FeedLoadFailed with an underlying TimedOut error has no UrlLoading domain
        // of its own. The loop then reaches the cause and returns "The update server timed out.".
        // CannotFindHost falls to the default text.
        switch (e->code) {
        case UpdateError::TimedOut: return QStringLiteral("The update server timed out.");
        case UpdateError::NetworkConnectionLost:
        case UpdateError::NotConnectedToInternet: return QStringLiteral("No internet connection.");
        case UpdateError::ResourceUnavailable:
        case UpdateError::BadServerResponse:
        case UpdateError::FileDoesNotExist: return QStringLiteral("The update feed is missing or malformed.");
        default: return QStringLiteral("Could not reach the update server.");
        }
    }
    // When neither candidate is a UrlLoading error, the error's own description is used, for
    // example the text given to a NotConfigured error.
    return error.description;
}

QString feedAddress()
{
    const QString address = BuildInfo::feedAddress();
    // An empty build address is shown as "not configured".
    return address.isEmpty() ? QStringLiteral("not configured") : address;
}
