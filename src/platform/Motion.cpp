/*
 * Decides once per process whether animations should be reduced. An environment override wins;
 * after it, the settings portal is asked for the GNOME setting, then the KDE one, and the first
 * one understood decides. Without any of them the answer is false. Each portal read is a blocking
 * D-Bus call.
 */
#include "platform/Motion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace Motion {
namespace {

constexpr int kPortalTimeoutMs = 300;

// One setting of the settings portal; an invalid variant when there is no
// portal or it does not know the setting.
QVariant readPortal(const QString& nameSpace, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Settings"),
                                                       QStringLiteral("Read"));
    call << nameSpace << key;
    // The Read call waits at most 300 ms for each setting, so the first reduceMotion() can block
    // for about twice that.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Read() answers a variant that holds the value's variant.
    QVariant value = reply.arguments().first();
    // Unwraps as many QDBusVariant layers as the reply holds.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::optional<bool> parseOverride(const QByteArray& text)
{
    // Case and surrounding spaces are ignored, so " On " gives true. Any other text, empty
    // included, gives nullopt and leaves the choice to the desktop.
    const QByteArray t = text.trimmed().toLower();
    if (t == "1" || t == "true" || t == "yes" || t == "on")
        return true;
    if (t == "0" || t == "false" || t == "no" || t == "off")
        return false;
    return std::nullopt;
}

std::optional<bool> fromDesktopSetting(const QString& nameSpace, const QString& key, const QVariant& value)
{
    if (nameSpace == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations")
        && value.typeId() == QMetaType::Bool)
        return !value.toBool();
    if (nameSpace == QLatin1String("org.kde.kdeglobals.KDE") && key == QLatin1String("AnimationDurationFactor")) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // A factor of 0 or less means no animations; 0.5 only shortens them and gives false.
        if (ok)
            return factor <= 0.0;
    }
    return std::nullopt;
}

bool readReduceMotion()
{
    if (const auto forced = parseOverride(qgetenv("MORVANE_REDUCE_MOTION")))
        return *forced;
    const std::pair<QString, QString> settings[] = {
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")},
        {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor")},
    };
    for (const auto& [nameSpace, key] : settings) {
        if (const auto reduce = fromDesktopSetting(nameSpace, key, readPortal(nameSpace, key)))
            return *reduce;
    }
    return false;
}

bool reduceMotion()
{
    // Read once on first use; later changes to the desktop setting are not seen.
    static const bool value = readReduceMotion();
    return value;
}

} // namespace Motion
