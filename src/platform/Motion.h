#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// The desktop's Reduce Motion preference: whether animated indicators should
// show still pictures instead of moving.
//
// Read in this order, first answer wins:
//   1. the environment variable MORVANE_REDUCE_MOTION ("1"/"true"/"yes"/"on"
//      or "0"/"false"/"no"/"off"), which tests and users can set;
//   2. the desktop's animation setting, as the freedesktop settings portal
//      publishes it on the session bus (GNOME's enable-animations, KDE's
//      animation speed factor); Qt itself exposes no such setting;
//   3. off.
// Main thread only.
namespace Motion {

// The preference, read once on first call and kept.
bool reduceMotion();

// Reads the preference again (tests change the environment in between).
bool readReduceMotion();

// The value of an override text; nullopt when the text says nothing usable.
std::optional<bool> parseOverride(const QByteArray& text);

// Reduce Motion from one portal setting; nullopt when the setting is unknown
// or its value is not of the expected type.
std::optional<bool> fromDesktopSetting(const QString& nameSpace, const QString& key, const QVariant& value);

} // namespace Motion
