#pragma once

#include "tools/privacy/PrivacyItem.h"

#include <QList>
#include <QString>

// Where the browsers keep their profiles, and which of their files are the
// trails of each kind. Locations come from Places; profiles are found on disk
// with lstat (links are never followed, a link is never a profile). Lists
// candidates only: the scanner measures them. Any thread.
namespace BrowserProfiles {

struct Profile {
    QString folder;   // the profile folder
    QString cache;    // its cache folder (may not exist)
    QString lockPath; // exists while the browser runs this profile
    QString browser;  // "Firefox" or "Chromium"
};

// "Default" or "Profile <n>" (n decimal digits): a Chromium profile folder's name.
bool isChromiumProfileName(const QString& name);

// The Chromium-family profiles of every root, in table order, then by name.
QList<Profile> chromiumProfiles();
// The Firefox profiles (a real folder holding a regular file prefs.js) of
// every root, in table order, then by name.
QList<Profile> firefoxProfiles();

// True while something exists at `lockPath` (a dangling link counts) or when
// it cannot be told (an unreadable lock counts as held). False for an empty path.
bool inUse(const QString& lockPath);

// The candidate trails of each step, in order: every profile's files, then the
// places outside profiles.
QList<PrivacyTrail> historyTrails();
QList<PrivacyTrail> cookieTrails();
QList<PrivacyTrail> cacheTrails();

} // namespace BrowserProfiles
