/*
 * Turns the build's compile-time settings into values: each text macro becomes a QString as
 * defined, and the signing flag is returned unchanged.
 */
#include "platform/BuildInfo.h"

namespace BuildInfo {

QString version() { return QStringLiteral(MORVANE_VERSION); }
QString buildNumber() { return QStringLiteral(MORVANE_BUILD_NUMBER); }
QString homepage() { return QStringLiteral(MORVANE_HOMEPAGE); }
QString supportEmail() { return QStringLiteral(MORVANE_SUPPORT_EMAIL); }
QString feedAddress() { return QStringLiteral(MORVANE_FEED_URL); }
bool isSigned() { return MORVANE_SIGNED; }

} // namespace BuildInfo
