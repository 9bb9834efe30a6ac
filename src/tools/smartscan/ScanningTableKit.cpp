/*
 * Static texts, colours and rules for the scanning table, served to QML as a singleton whose
 * create builds a new instance each time it is called.
 */
#include "tools/smartscan/ScanningTableKit.h"

#include "ui/components/Palette.h"

#include <QFont>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

ScanningTableKit::ScanningTableKit(QObject* parent) : QObject(parent) {}

ScanningTableKit* ScanningTableKit::create(QQmlEngine*, QJSEngine*) { return new ScanningTableKit; }

QVariantList ScanningTableKit::columns()
{
    auto column = [](const QString& title, QVariant width, Qt::Alignment alignment) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("width"), width},
                           {QStringLiteral("alignment"), int(alignment)}};
    };
    return {column(QStringLiteral("FOUND SO FAR"), {}, Qt::AlignLeft),
            column(QStringLiteral("SAFETY"), 80, Qt::AlignLeft),
            column(QStringLiteral("ITEMS"), 56, Qt::AlignRight),
            column(QStringLiteral("SIZE"), 76, Qt::AlignRight)};
}

QString ScanningTableKit::inProgressText() { return QStringLiteral("scanning…"); }

QString ScanningTableKit::foundText() { return QStringLiteral("found"); }

QColor ScanningTableKit::inProgressFill()
{
    QColor c = Palette::accent();
    // The accent colour at 8% opacity.
    c.setAlphaF(0.08f);
    return c;
}

QString ScanningTableKit::progressLabel(qint64 completedCategories, qint64 totalCategories)
{
    if (totalCategories <= 0)
        return QStringLiteral("Starting scan");
    // With 2 of 5 categories done the label reads "Scanning 3 of 5 categories"; with 5 of 5 it
    // stays at 5.
    const qint64 current = std::min(completedCategories + 1, totalCategories);
    return QStringLiteral("Scanning %1 of %2 categories").arg(current).arg(totalCategories);
}

// Index 9 gives 6, so a delay of 480 ms; a negative index gives 0.
int ScanningTableKit::arrivalSlot(int index) { return std::clamp(index, 0, kArrivalLastStaggered); }

qreal ScanningTableKit::fillFraction(double progress)
{
    // NaN is checked first, because std::clamp returns NaN unchanged.
    if (std::isnan(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

QColor ScanningTableKit::nameColor(bool inProgress)
{
    return inProgress ? Palette::textSecondary() : Palette::textPrimary();
}

// A finished row's size is drawn demi-bold, the row under way's in normal weight.
int ScanningTableKit::sizeWeight(bool inProgress) { return inProgress ? QFont::Normal : QFont::DemiBold; }
