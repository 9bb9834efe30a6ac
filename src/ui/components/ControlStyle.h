#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The looks every control shares on top of its own: the ring that shows
// keyboard focus, the fill under the pointer, and the one tooltip style
// (HelpTip). QML: the `ControlStyle` singleton.
class ControlStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(int focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(int focusRingGap READ focusRingGap CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor tooltipFill READ tooltipFill CONSTANT)
    Q_PROPERTY(QColor tooltipOutline READ tooltipOutline CONSTANT)
    Q_PROPERTY(QColor tooltipText READ tooltipText CONSTANT)
    Q_PROPERTY(QFont tooltipFont READ tooltipFont CONSTANT)
    Q_PROPERTY(int tooltipDelay READ tooltipDelay CONSTANT)
    Q_PROPERTY(int tooltipWidth READ tooltipWidth CONSTANT)
public:
    using QObject::QObject;

    // Palette.accent, 2 px wide, 3 px outside the control's edge.
    static QColor focusRing();
    static int focusRingWidth() { return 2; }
    static int focusRingGap() { return 3; }
    // White at 0.06: a control or row under the pointer.
    static QColor hoverFill();

    // Dark grey box, white at 0.12 outline, primary text at 11 px; shown
    // after 700 ms, wrapped at 280 px.
    static QColor tooltipFill();
    static QColor tooltipOutline();
    static QColor tooltipText();
    static QFont tooltipFont();
    static int tooltipDelay() { return 700; }
    static int tooltipWidth() { return 280; }
};
