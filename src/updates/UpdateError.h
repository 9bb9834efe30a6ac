#pragma once

#include <QString>

#include <memory>

// An error of the update check: a domain, a numeric code, a user-readable
// description and, optionally, the lower-level error that caused it.
//
// Two domains occur:
//   Updater     the update component's own errors (codes in UpdaterCode);
//   UrlLoading  a failure to load the feed, with the codes of the usual
//               URL-loading error table (UrlCode), so that a message can be
//               chosen by what went wrong on the network.
// A feed that cannot be loaded is reported as an Updater error (FeedLoadFailed
// or FeedMalformed) whose underlying error is the UrlLoading error.
struct UpdateError {
    enum class Domain { Updater, UrlLoading };

    enum UpdaterCode : int {
        FeedMalformed = 1000,    // the feed loaded but is not a valid feed
        NoUpdate = 1001,         // the check ended without a newer version
        FeedLoadFailed = 1002,   // the feed could not be loaded
        NotConfigured = 1003,    // the build has no feed address
        InstallCancelled = 4007, // reserved: an installation the user cancelled
        InstallDeferred = 4008,  // reserved: an installation put off to later
        // This component never installs anything, so it raises neither 4007
        // nor 4008; the update manager still reads them as "no verdict".
    };

    enum UrlCode : int {
        Unknown = -1,
        Cancelled = -999,
        BadUrl = -1000,
        TimedOut = -1001,
        UnsupportedUrl = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        TooManyRedirects = -1007,
        ResourceUnavailable = -1008,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        FileDoesNotExist = -1100,
        InsecureConnectionRefused = -1022,
        SecureConnectionFailed = -1200,
    };

    Domain domain = Domain::Updater;
    int code = 0;
    QString description;
    std::shared_ptr<const UpdateError> underlying;

    static UpdateError updater(int code, const QString& description, std::shared_ptr<const UpdateError> underlying = {});
    static UpdateError urlLoading(int code);

    // The standard description of a URL-loading code ("The request timed out.").
    static QString urlDescription(int code);
};
