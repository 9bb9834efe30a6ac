/*
 * Names a safety level: safe reads "Safe", any other level "Review".
 */
#include "core/SharedTypes.h"

QString safetyLabel(SafetyLevel level)
{
    return level == SafetyLevel::safe ? QStringLiteral("Safe") : QStringLiteral("Review");
}
