#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// The application's version information, its login item and the media-library
// test used by the large-file finder.
namespace AppInfo {

// The product's name, as windows, the menu and the About sheet show it.
QString productName();

QUrl homepageURL();
// homepageURL() with one path component appended ("privacy" gives
// <homepage>/privacy).
QUrl homepageURL(const QString& component);
// The maker's support address as a "mailto:" URL.
QUrl supportURL();
// The version and the build number from the information list: the texts under
// "version" and "buildNumber". A missing list or key, or a value that is not a
// non-empty text, gives "0.0.0" and "0". Read on every call.
QString appVersion();
QString buildNumber();

// The information list: the values compiled in from the build settings, or
// the list set with setInfoList(). Tests replace it; nullopt restores it.
QVariantMap infoList();
void setInfoList(std::optional<QVariantMap> list);

// Registers or unregisters opening at login when that differs from `on`;
// returns whether it is registered afterwards. Errors are not reported: the
// result tells the state as it stands.
bool setLaunchAtLogin(bool on);
bool isLaunchAtLoginEnabled();

// The login item as the service reports it: registered; not registered; or
// not registered and the service cannot register this copy of the
// application (NotFound).
enum class LoginItemStatus { Enabled, NotRegistered, NotFound };
LoginItemStatus loginItemStatus();

// True when any component of `path` has an extension (after its last ".",
// compared in lower case) that names a media or project library package.
bool isInsideMediaLibrary(const QString& path);
const QStringList& mediaLibraryExtensions();

// Replaces the login-item service (tests): `status` reads the registration,
// `change` registers (true) or unregisters (false), `found` tells whether the
// service can register this copy (empty: it can). Empty `status` or `change`
// restores the real one.
struct LoginService {
    std::function<bool()> status;
    std::function<void(bool)> change;
    std::function<bool()> found;
};
void setLoginService(LoginService service);

} // namespace AppInfo
