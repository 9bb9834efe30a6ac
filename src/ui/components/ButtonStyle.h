#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two push-button looks, PrimaryButton and SecondaryButton: their fonts,
// colours and measures. The QML files lay the buttons out from these values.
//
// Primary: 13 px semibold white title, 16 px padding each side, 30 px high,
// Palette.accent fill (opacity 0.4 while disabled), radius 6.
// Secondary: 13 px regular Palette.textPrimary title, 12 px padding each side,
// 28 px high, no fill, a 1 px outline of white at 0.2 centred on its rounded
// rectangle (radius 6).
// Neither changes on hover. Like plain desktop buttons, both dim while
// pressed; the secondary button, which has no disabled colours of its own,
// dims while disabled so that it does not look clickable.
class ButtonStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont primaryFont READ primaryFont CONSTANT)
    Q_PROPERTY(QColor primaryTextColor READ primaryTextColor CONSTANT)
    Q_PROPERTY(int primaryPadding READ primaryPadding CONSTANT)
    Q_PROPERTY(int primaryHeight READ primaryHeight CONSTANT)
    Q_PROPERTY(QFont secondaryFont READ secondaryFont CONSTANT)
    Q_PROPERTY(QColor secondaryTextColor READ secondaryTextColor CONSTANT)
    Q_PROPERTY(int secondaryPadding READ secondaryPadding CONSTANT)
    Q_PROPERTY(int secondaryHeight READ secondaryHeight CONSTANT)
    Q_PROPERTY(QColor secondaryOutlineColor READ secondaryOutlineColor CONSTANT)
    Q_PROPERTY(qreal outlineWidth READ outlineWidth CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(QColor focusRingColor READ focusRingColor CONSTANT)
public:
    using QObject::QObject;

    static QFont primaryFont();
    static QColor primaryTextColor();  // white, in every state
    static int primaryPadding() { return 16; }
    static int primaryHeight() { return 30; }
    // The fill: Palette.accent at 1.0 while enabled, 0.4 while disabled.
    Q_INVOKABLE static QColor primaryFill(bool enabled);

    static QFont secondaryFont();
    static QColor secondaryTextColor();  // Palette.textPrimary
    static int secondaryPadding() { return 12; }
    static int secondaryHeight() { return 28; }
    static QColor secondaryOutlineColor();  // white at 0.2
    static qreal outlineWidth() { return 1.0; }

    static qreal cornerRadius() { return 6.0; }
    // The ring drawn 3 px outside a button that has keyboard focus:
    // Palette.accent at 0.6.
    static QColor focusRingColor();

    // Opacity of the whole primary button: 0.7 while pressed, else 1.
    Q_INVOKABLE static qreal primaryOpacity(bool pressed);
    // Opacity of the whole secondary button: 0.5 while disabled, 0.7 while
    // pressed, else 1.
    Q_INVOKABLE static qreal secondaryOpacity(bool enabled, bool pressed);
};
