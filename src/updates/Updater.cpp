/*
 * Runs update checks and schedules automatic ones. A check either fails at once (no feed address,
 * or an address the feed rule refuses) or sends one GET through a network manager created on first
 * use; the body is gathered under a size cap and a time-out, then parsed, and the newest item is
 * compared with the running build. Every outcome goes through finishCycle, which clears the busy
 * flag, stores the check time when the network was reached, reschedules and reports to the
 * delegate. The schedule timer waits at most an hour at a time and recomputes the due time from
 * the stored last-check date, so reschedule runs after start, after a change to the
 * automatic-checks setting and after each finished check.
 */
#include "updates/Updater.h"

#include "platform/Defaults.h"
#include "updates/UpdateAlert.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// Longest single wait of the schedule timer: the due time is looked at again
// at least this often, so a suspended machine or a changed clock is noticed.
constexpr std::chrono::milliseconds maxScheduleWait = std::chrono::hours(1);

// An HTTP status of 400 or more decides the code before the Qt error does. For example, 503 with
// ServiceUnavailableError gives BadServerResponse through the status test, while status 0 with
// HostNotFoundError falls through to CannotFindHost.
int urlCodeFor(QNetworkReply::NetworkError error, int httpStatus)
{
    if (httpStatus == 404 || httpStatus == 410)
        return UpdateError::FileDoesNotExist;
    if (httpStatus >= 400)
        return UpdateError::BadServerResponse;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return UpdateError::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return UpdateError::NetworkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return UpdateError::CannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return UpdateError::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return UpdateError::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return UpdateError::SecureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError: // what an unreachable network gives
        return UpdateError::NotConnectedToInternet;
    case QNetworkReply::TooManyRedirectsError:
        return UpdateError::TooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
        return UpdateError::InsecureConnectionRefused;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        return UpdateError::FileDoesNotExist;
    case QNetworkReply::ProtocolUnknownError:
        return UpdateError::UnsupportedUrl;
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
        return UpdateError::BadServerResponse;
    default:
        return UpdateError::Unknown;
    }
}

// Why a feed address is not fetched (a URL-loading code), or nullopt when it is.
std::optional<int> refusalCode(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return UpdateError::BadUrl;
    if (UpdateFeed::isFetchableAddress(url))
        return std::nullopt;
    // A plain http address that the rule rejects counts as an insecure connection rather than an
    // unsupported scheme.
    if (url.scheme() == QLatin1String("http"))
        return UpdateError::InsecureConnectionRefused;
    return UpdateError::UnsupportedUrl;
}

// The URL-loading code is kept as the underlying cause of a FeedLoadFailed error.
UpdateError loadFailed(int urlCode)
{
    return UpdateError::updater(UpdateError::FeedLoadFailed,
                                QStringLiteral("The update information could not be loaded."),
                                std::make_shared<const UpdateError>(UpdateError::urlLoading(urlCode)));
}

// Also used for a body over the size cap, with BadServerResponse as the cause.
UpdateError malformed()
{
    return UpdateError::updater(
        UpdateError::FeedMalformed, QStringLiteral("The update feed could not be read."),
        std::make_shared<const UpdateError>(UpdateError::urlLoading(UpdateError::BadServerResponse)));
}

} // namespace

Updater::Updater(Defaults& defaults, const QString& feedAddress, const QString& currentBuild, Clock clock,
                 QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_feedAddress(feedAddress.trimmed()),
      m_currentBuild(currentBuild),
      m_clock(std::move(clock))
{
    m_timeoutTimer.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // Set before the abort because the abort emits finished synchronously, and onFinished must
        // report TimedOut rather than a cancellation.
        m_timedOut = true;
        m_reply->abort();
    });
    m_scheduleTimer.setSingleShot(true);
    connect(&m_scheduleTimer, &QTimer::timeout, this, &Updater::onScheduleTimer);
    // Only the automatic-checks key concerns the updater; other Defaults changes are ignored.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(automaticChecksKey)) {
            reschedule();
            emit automaticallyChecksForUpdatesChanged();
        }
    });
}

Updater::~Updater()
{
    // Disconnecting first keeps the finished signal that abort emits from reaching onFinished
    // while the updater is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QDateTime Updater::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void Updater::start()
{
    // Repeated calls do nothing, so the schedule is set up once.
    if (m_started)
        return;
    m_started = true;
    reschedule();
}

bool Updater::automaticallyChecksForUpdates() const
{
    return m_defaults.boolValue(QLatin1String(automaticChecksKey), true);
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    // Defaults::changed reschedules and announces the change.
    m_defaults.setBool(QLatin1String(automaticChecksKey), on);
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const
{
    // A missing or unparseable stored value gives an invalid date, which is treated as never
    // checked, so the next automatic check is due at once.
    const QDateTime date = QDateTime::fromString(m_defaults.value(QLatin1String(lastCheckKey)).toString(),
                                                 Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> Updater::nextAutomaticCheck() const
{
    // A feed that cannot be fetched is not checked by itself: every automatic
    // check would fail at once.
    if (!m_started || !automaticallyChecksForUpdates() || refusalCode(QUrl(m_feedAddress, QUrl::StrictMode)))
        return std::nullopt;
    const QDateTime current = now();
    const auto last = lastUpdateCheckDate();
    // A last check in the future means the clock was set back: check now.
    if (!last || *last > current)
        return current;
    // With the last check at 10:00 UTC, the next one is due at 10:00 UTC a day later.
    return last->addSecs(std::chrono::seconds(checkInterval).count());
}

void Updater::reschedule()
{
    m_scheduleTimer.stop();
    const auto due = nextAutomaticCheck();
    if (!due)
        return;
    // A due time 5 hours away waits 1 hour and is then recomputed; one already past waits 0 and
    // fires on the next event-loop turn.
    const qint64 wait = std::clamp<qint64>(now().msecsTo(*due), 0, maxScheduleWait.count());
    m_scheduleTimer.start(std::chrono::milliseconds(wait));
}

void Updater::onScheduleTimer()
{
    const auto due = nextAutomaticCheck();
    if (!due)
        return;
    // Runs only when actually due; a timer that fired after a capped one-hour wait just schedules
    // again.
    if (*due <= now() && !m_checking) {
        runCheck();
        return;
    }
    // Not due yet, or a check is under way (its end reschedules).
    if (!m_checking)
        reschedule();
}

void Updater::checkForUpdates()
{
    // A user request made while any check runs is dropped, not queued.
    if (m_checking)
        return;
    runCheck();
}

void Updater::runCheck()
{
    // Marked busy before anything else so that canCheckForUpdates is false even for failures
    // reported later; the schedule timer is stopped so it cannot start a second check.
    m_checking = true;
    m_scheduleTimer.stop();

    if (m_feedAddress.isEmpty()) {
        const UpdateError error = UpdateError::updater(UpdateError::NotConfigured,
                                                       QStringLiteral("This build has no update feed."));
        // Finishing on a zero-delay timer means delegate callbacks never run inside the
        // checkForUpdates call; reachedNetwork is false, so the last-check date stays as it was.
        QTimer::singleShot(0, this, [this, error] { finishCycle(error, std::nullopt, false); });
        return;
    }
    const QUrl url(m_feedAddress, QUrl::StrictMode);
    if (const auto refused = refusalCode(url)) {
        const UpdateError error = loadFailed(*refused);
        QTimer::singleShot(0, this, [this, error] { finishCycle(error, std::nullopt, false); });
        return;
    }

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Every redirect is checked against the same address rule as the feed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Bypasses the HTTP cache so that a stored copy of the feed is never evaluated.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Morvane/%1").arg(m_currentBuild));
    request.setRawHeader("Accept", "application/json");

    // These flags and the buffer are read by onReadyRead and onFinished and must start fresh for
    // each request.
    m_body.clear();
    m_timedOut = false;
    m_tooLarge = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Updater::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::onFinished);
    // Under the user-verified policy Qt follows a redirect only after redirectAllowed; aborting
    // instead ends the reply with OperationCanceledError.
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (!m_reply)
            return;
        if (UpdateFeed::isFetchableAddress(target))
            emit m_reply->redirectAllowed();
        else
            m_reply->abort();
    });
    // One timer covers the whole request, redirects and body included.
    m_timeoutTimer.start(m_timeout);
}

void Updater::onReadyRead()
{
    // Once the cap is exceeded, later chunks are discarded until the abort finishes the reply.
    if (!m_reply || m_tooLarge)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > UpdateFeed::maxFeedBytes) {
        m_tooLarge = true;
        m_body.clear();
        m_reply->abort();
    }
}

void Updater::onFinished()
{
    // m_reply is cleared first so that a second finished signal returns early; deleteLater leaves
    // the reply readable for the rest of this call.
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_timeoutTimer.stop();
    reply->deleteLater();

    // Time-out and size cap both end in an abort, so they are tested before the generic error
    // branch, which would read that abort as a refused redirect.
    if (m_timedOut) {
        finishCycle(loadFailed(UpdateError::TimedOut), std::nullopt, true);
        return;
    }
    if (m_tooLarge) {
        finishCycle(malformed(), std::nullopt, true);
        return;
    }
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        // An abort without a time-out is a refused redirect.
        const int code = reply->error() == QNetworkReply::OperationCanceledError
                             ? UpdateError::InsecureConnectionRefused
                             : urlCodeFor(reply->error(), httpStatus);
        finishCycle(loadFailed(code), std::nullopt, true);
        return;
    }
    // A 3xx that was not followed is mapped to 400 and so reports BadServerResponse; status 0
    // without a Qt error reaches urlCodeFor's default and reports Unknown.
    if (httpStatus < 200 || httpStatus >= 300) {
        finishCycle(loadFailed(urlCodeFor(QNetworkReply::NoError, httpStatus >= 300 ? 400 : httpStatus)),
                    std::nullopt, true);
        return;
    }
    // Picks up bytes that arrived after the last readyRead.
    m_body += reply->readAll();
    evaluate(m_body);
}

void Updater::evaluate(const QByteArray& body)
{
    const auto items = UpdateFeed::parse(body);
    if (!items) {
        finishCycle(malformed(), std::nullopt, true);
        return;
    }
    const auto newest = UpdateFeed::newest(*items);
    // An update is reported only when the newest item is strictly newer than the running build; an
    // equal or older version, or an empty feed, ends as NoUpdate.
    if (newest && UpdateFeed::compareVersions(newest->version, m_currentBuild) > 0) {
        finishCycle(std::nullopt, newest, true);
        return;
    }
    finishCycle(UpdateError::updater(UpdateError::NoUpdate, QStringLiteral("No newer version is available.")),
                std::nullopt, true);
}

void Updater::recordCheck()
{
    // Written in UTC with milliseconds, the same format lastUpdateCheckDate parses.
    m_defaults.setValue(QLatin1String(lastCheckKey), now().toUTC().toString(Qt::ISODateWithMs));
}

void Updater::finishCycle(const std::optional<UpdateError>& failure, const std::optional<UpdateFeed::Item>& found,
                          bool reachedNetwork)
{
    // State is reset and the next check scheduled before any delegate call, so a delegate can
    // start a new check from inside its callback.
    m_body.clear();
    m_checking = false;
    if (reachedNetwork)
        recordCheck();
    reschedule();

    if (found) {
        if (m_delegate)
            m_delegate->handleUpdateFound(*found);
        showUpdate(*found);
        if (m_delegate)
            m_delegate->handleCycleFinished(std::nullopt);
        return;
    }
    // No newer version is reported both as handleNoUpdateFound and, through handleAbort, as a
    // NoUpdate error.
    if (failure && failure->code == UpdateError::NoUpdate && m_delegate)
        m_delegate->handleNoUpdateFound();
    if (m_delegate) {
        m_delegate->handleAbort(*failure);
        m_delegate->handleCycleFinished(failure);
    }
}

void Updater::showUpdate(const UpdateFeed::Item& item)
{
    // A user driver, when set, replaces the built-in dialog.
    if (m_userDriver)
        m_userDriver(item);
    else
        UpdateAlert::present(item);
}
