#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Texts and colours of the ring chart's legend (DonutLegendRow) and of the
// message card, for QML as the singleton `DonutKit`.
class DonutKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor highlightFill READ highlightFill CONSTANT)
public:
    // No default argument: Qt 6.4 makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit DonutKit(QObject* parent);
    static DonutKit* create(QQmlEngine*, QJSEngine*);

    // A share of the total (0.25 for a quarter) as a whole percent:
    // 0.125 -> "13%", 0.004 -> "0%"; halves away from zero; a share that is not
    // a finite number -> "0%".
    Q_INVOKABLE static QString percentText(double share);

    // Behind a highlighted legend row (and a focused or hovered one): white at 0.05.
    static QColor highlightFill();
};
