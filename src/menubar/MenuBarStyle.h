#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The look of the tray popover beyond the shared palette: its width, the
// hover fill of its rows, the dimming of a disabled row and the gradient of
// the total found. QML: the `MenuBarStyle` singleton.
class MenuBarStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int viewWidth READ viewWidth CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)
    Q_PROPERTY(QColor totalGradientStart READ totalGradientStart CONSTANT)
    Q_PROPERTY(QColor totalGradientEnd READ totalGradientEnd CONSTANT)
public:
    using QObject::QObject;

    static int viewWidth() { return 260; }
    static QColor hoverFill();          // the accent blue at 0.12, under a hovered row
    static qreal disabledOpacity() { return 0.4; }
    static QColor totalGradientStart(); // system blue (the accent)
    static QColor totalGradientEnd();   // system purple
};
