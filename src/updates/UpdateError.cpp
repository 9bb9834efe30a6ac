/*
 * Factory functions for the two error domains. updater() takes a text chosen by the caller and an
 * optional cause. urlLoading() derives its text from the code through urlDescription(), so every
 * UrlLoading error carries one of its fixed texts.
 */
#include "updates/UpdateError.h"

UpdateError UpdateError::updater(int code, const QString& description, std::shared_ptr<const UpdateError> underlying)
{
    UpdateError e;
    e.domain = Domain::Updater;
    e.code = code;
    e.description = description;
    // The cause is a shared pointer to const, so copies of this error share one cause.
    e.underlying = std::move(underlying);
    return e;
}

UpdateError UpdateError::urlLoading(int code)
{
    UpdateError e;
    e.domain = Domain::UrlLoading;
    e.code = code;
    // For example, urlLoading(-1001) matches TimedOut and gets "The request timed out.".
    e.description = urlDescription(code);
    return e;
}

QString UpdateError::urlDescription(int code)
{
    switch (code) {
    case Cancelled: return QStringLiteral("The request was cancelled.");
    case BadUrl: return QStringLiteral("The address is not valid.");
    case TimedOut: return QStringLiteral("The request timed out.");
    case UnsupportedUrl: return QStringLiteral("The address is not supported.");
    case CannotFindHost: return QStringLiteral("A server with the specified hostname could not be found.");
    case CannotConnectToHost: return QStringLiteral("Could not connect to the server.");
    case NetworkConnectionLost: return QStringLiteral("The network connection was lost.");
    case TooManyRedirects: return QStringLiteral("There were too many redirects.");
    case ResourceUnavailable: return QStringLiteral("The resource is unavailable.");
    case NotConnectedToInternet: return QStringLiteral("The Internet connection appears to be offline.");
    case BadServerResponse: return QStringLiteral("The server returned a bad response.");
    case FileDoesNotExist: return QStringLiteral("The requested file does not exist.");
    case InsecureConnectionRefused: return QStringLiteral("A secure connection is required for this address.");
    case SecureConnectionFailed: return QStringLiteral("A secure connection to the server could not be made.");
    // Any code not listed here gets this generic text, including Unknown (-1) and every positive
    // code.
    default: return QStringLiteral("An unknown network error occurred.");
    }
}
