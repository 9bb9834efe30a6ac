#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The three keys the uninstaller reads from an application bundle's
// information list (Contents/Info.plist), in the binary or the XML form.
// Blocking; any thread.
namespace BundleInfo {

struct Keys {
    std::optional<QString> identifier;  // CFBundleIdentifier, when it is a text
    std::optional<QString> displayName; // CFBundleDisplayName, when it is a text
    std::optional<QString> name;        // CFBundleName, when it is a text
    friend bool operator==(const Keys&, const Keys&) = default;
};

// The keys of a list held in memory. A list that cannot be parsed, is not a
// dictionary or is larger than SmallFile::kListLimit gives no keys.
Keys parse(const QByteArray& data);

// The keys of the bundle folder at `bundlePath`: its Contents/Info.plist, or
// Info.plist at its top when that is missing. A list that is missing, a link,
// malformed or too large gives no keys.
Keys read(const QString& bundlePath);

} // namespace BundleInfo
