#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The application's version information, its login item and the media-library
// test used by the large-file finder.
namespace AppInfo {

QUrl homepageURL();
// The version ("0.0.0" when the build set none) and the build number ("0").
QString appVersion();
QString buildNumber();

// Registers or unregisters opening at login when that differs from `on`;
// returns whether it is registered afterwards. Errors are not reported: the
// result tells the state as it stands.
bool setLaunchAtLogin(bool on);
bool isLaunchAtLoginEnabled();

// True when any component of `path` has an extension (after its last ".",
// compared in lower case) that names a media or project library package.
bool isInsideMediaLibrary(const QString& path);
const QStringList& mediaLibraryExtensions();

// Replaces the login-item service (tests): `status` reads the registration,
// `change` registers (true) or unregisters (false). Empty restores the real one.
struct LoginService {
    std::function<bool()> status;
    std::function<void(bool)> change;
};
void setLoginService(LoginService service);

} // namespace AppInfo
