#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: one JSON document listing the published releases.
//
//   {
//     "items": [
//       {
//         "version": "42",                  build number of the release
//         "displayVersion": "1.2.0",        the version as users read it
//         "downloadPage": "https://morvane.app/download",
//         "releaseNotes": "https://morvane.app/releases/1.2.0"
//       }
//     ]
//   }
//
// Rules:
// - The root is an object with an "items" array; an empty array is a valid
//   feed with nothing released.
// - "version" is required: non-negative integers joined by dots ("42",
//   "1.2.3"), compared number by number (a missing number counts as 0, so
//   "1.0" equals "1"). It is compared with the application's build number.
// - "displayVersion" is required: a non-empty text of at most 64 characters
//   without control characters, shown to the user as it stands.
// - "downloadPage" is required and "releaseNotes" optional; both are https
//   addresses, opened in the browser only when the user asks.
// - Other members are ignored, so later feeds may add some.
// Any item that breaks a rule makes the whole feed invalid.
namespace UpdateFeed {

struct Item {
    QString version;
    QString displayVersion;
    QUrl downloadPage;
    QUrl releaseNotes; // empty when the feed gives none
};

// The items of `json` in feed order, or nullopt when it is not a valid feed.
std::optional<QList<Item>> parse(const QByteArray& json);

// The item with the greatest version (the first of equals); nullopt for none.
std::optional<Item> newest(const QList<Item>& items);

// True for a version of the form above.
bool isValidVersion(const QString& version);
// Negative, zero or positive as a is older than, equal to or newer than b.
// An invalid version counts as "0".
int compareVersions(const QString& a, const QString& b);

// Feeds are fetched over https only, except from the local machine
// (localhost, 127.0.0.0/8, ::1), which may use plain http.
bool isFetchableAddress(const QUrl& url);

// The largest feed read, in bytes; a longer reply is treated as malformed.
inline constexpr qint64 maxFeedBytes = 1024 * 1024;

} // namespace UpdateFeed
