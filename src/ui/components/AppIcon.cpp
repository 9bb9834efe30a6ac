#include "ui/components/AppIcon.h"

#include "ui/components/MarkGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace AppIcon {

QRectF tileRect() { return QRectF(100, 100, 824, 824); }
qreal tileRadius() { return 185; }
QColor tileTop() { return QColor::fromRgbF(0.165f, 0.176f, 0.231f); }
QColor tileBottom() { return QColor::fromRgbF(0.086f, 0.09f, 0.118f); }

// The mark's shapes span y = 152 (top square) to 722 (lower slab's bottom):
// their middle is 437, 75 units above the tile's middle.
qreal markOffset() { return 75; }

QImage image(int pixels)
{
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (pixels <= 0)
        return img;
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal u = MarkGeometry::unit(QSizeF(pixels, pixels));
    const QRectF tile(tileRect().x() * u, tileRect().y() * u, tileRect().width() * u, tileRect().height() * u);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, tileTop());
    gradient.setColorAt(1, tileBottom());
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, tileRadius() * u, tileRadius() * u);
    painter.fillPath(tilePath, gradient);
    painter.translate(0, markOffset() * u);
    // The mark inside the tile is drawn at about 80 % of the icon's size.
    MarkGeometry::paint(painter, MarkGeometry::markShapes(pixels * 0.8), u);
    return img;
}

QIcon icon()
{
    QIcon result;
    for (int px : {16, 24, 32, 48, 64, 128, 256, 512})
        result.addPixmap(QPixmap::fromImage(image(px)));
    return result;
}

} // namespace AppIcon
