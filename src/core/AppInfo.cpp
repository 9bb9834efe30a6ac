/*
 * Reads version data from a test override or from the compiled build values, falling back to fixed
 * texts. Login-item calls go through a replaceable service or, by default, LoginItem. The
 * media-library test splits a path into components and compares each one's last extension with a
 * fixed list.
 */
#include "core/AppInfo.h"

#include "platform/BuildInfo.h"
#include "platform/LoginItem.h"

#include <QStringList>

namespace AppInfo {
namespace {
LoginService g_service;
std::optional<QVariantMap> g_infoList;

QString textOr(const QVariantMap& list, const QString& key, const QString& fallback)
{
    const QVariant v = list.value(key);
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
        return fallback;
    return v.toString();
}

LoginService service()
{
    // The override is used only when both status and change are set; found may stay empty.
    if (g_service.status && g_service.change)
        return g_service;
    // The default service fills all three members, so loginItemStatus() can tell NotFound.
    return {[] { return LoginItem::isEnabled(); }, [](bool on) { LoginItem::setEnabled(on); },
            [] { return LoginItem::isAvailable(); }};
}
} // namespace

QString productName() { return QStringLiteral("Morvane"); }

QUrl homepageURL()
{
    // Built once, on the first call.
    static const QUrl url(BuildInfo::homepage());
    return url;
}

QUrl homepageURL(const QString& component)
{
    QUrl url = homepageURL();
    QString path = url.path();
    // A homepage path "/app" and the component "privacy" give "/app/privacy"; "/app/" gets no
    // second slash.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + component);
    return url;
}

QUrl supportURL() { return QUrl(QStringLiteral("mailto:") + BuildInfo::supportEmail()); }

QVariantMap infoList()
{
    // A set override wins even when it is an empty map, which then yields the fallbacks.
    if (g_infoList)
        return *g_infoList;
    QVariantMap list;
    // Empty build values are left out, so textOr() gives "0.0.0" or "0" for them.
    if (!BuildInfo::version().isEmpty())
        list.insert(QStringLiteral("version"), BuildInfo::version());
    if (!BuildInfo::buildNumber().isEmpty())
        list.insert(QStringLiteral("buildNumber"), BuildInfo::buildNumber());
    return list;
}

void setInfoList(std::optional<QVariantMap> list) { g_infoList = std::move(list); }

QString appVersion() { return textOr(infoList(), QStringLiteral("version"), QStringLiteral("0.0.0")); }

QString buildNumber() { return textOr(infoList(), QStringLiteral("buildNumber"), QStringLiteral("0")); }

bool setLaunchAtLogin(bool on)
{
    const LoginService s = service();
    const bool enabled = s.status();
    // change() runs only when the state differs, and the status is read again afterwards, so a
    // change that failed shows in the result.
    if (on != enabled)
        s.change(on);
    return s.status();
}

bool isLaunchAtLoginEnabled() { return service().status(); }

LoginItemStatus loginItemStatus()
{
    const LoginService s = service();
    if (s.status())
        return LoginItemStatus::Enabled;
    // NotFound needs a found callback that answers false; with none, an unregistered item is
    // NotRegistered.
    if (s.found && !s.found())
        return LoginItemStatus::NotFound;
    return LoginItemStatus::NotRegistered;
}

const QStringList& mediaLibraryExtensions()
{
    static const QStringList list = {"photoslibrary", "musiclibrary", "tvlibrary", "aplibrary", "photolibrary",
                                     "migratedphotolibrary", "imovielibrary", "theater", "logicx", "band"};
    return list;
}

bool isInsideMediaLibrary(const QString& path)
{
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString lower = component.toLower();
        // Only the text after the last dot counts: "a.b.LogicX" matches "logicx", and a component
        // with no dot never matches.
        const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && mediaLibraryExtensions().contains(lower.mid(dot + 1)))
            return true;
    }
    return false;
}

void setLoginService(LoginService s) { g_service = std::move(s); }

} // namespace AppInfo
