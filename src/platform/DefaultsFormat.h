#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// The text of the settings file: the INI format of QSettings, so that a file
// written here reads back the same through QSettings and the other way round
// (keys, groups, Booleans as "true"/"false", byte strings as @ByteArray(...),
// other types as @Variant(...)).
//
// QSettings reads and writes only named files, so the conversion goes through
// a file of its own in a private temporary folder (mode 0700) that is removed
// at once; the settings file itself is never named here. Any thread.
namespace DefaultsFormat {

// Every key of `text` with its value; nullopt when the text cannot be looked
// at (no private temporary folder could be made).
std::optional<QVariantMap> parse(const QByteArray& text);

// The text holding exactly the keys and values of `values`; nullopt when it
// cannot be made.
std::optional<QByteArray> format(const QVariantMap& values);

} // namespace DefaultsFormat
