#pragma once

#include <QString>

// Values compiled into the application from the build settings.
namespace BuildInfo {

QString version();      // e.g. "0.1.0"; empty when the build set none
QString buildNumber();  // e.g. "1"; empty when the build set none
QString homepage();     // the maker's homepage address
QString supportEmail(); // the maker's support e-mail address
QString feedAddress();  // the update feed's address; empty when not configured
bool isSigned();        // the build carries a signing identity

} // namespace BuildInfo
