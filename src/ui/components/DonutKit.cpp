/*
 * Provides stateless chart helpers to QML. create() builds an instance with no parent for the
 * engine, percentText() formats a share from 0 to 1 as a whole percentage, and highlightFill()
 * returns a faint white fill.
 */
#include "ui/components/DonutKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

DonutKit::DonutKit(QObject* parent) : QObject(parent) {}

DonutKit* DonutKit::create(QQmlEngine*, QJSEngine*) { return new DonutKit(nullptr); }

QString DonutKit::percentText(double share)
{
    const double percent = share * 100;
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    // std::round rounds halves away from zero; clamp so the cast stays defined.
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    // A share of 0.125 gives 12.5, which rounds to 13 and is shown as "13%".
    const qint64 whole = qint64(std::clamp(std::round(percent), -limit, limit));
    return QString::number(whole) + QLatin1Char('%');
}

QColor DonutKit::highlightFill() { return QColor::fromRgbF(1, 1, 1, 0.05f); }
