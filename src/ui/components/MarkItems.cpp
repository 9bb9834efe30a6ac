/*
 * MarkCanvas and GlyphCanvas rebuild their shape lists from one property on every paint.
 * AppIconCanvas instead caches an image in m_image. takeImage refreshes that image when the size,
 * the scene or the device pixel ratio changes, so paint only scales what is stored.
 */
#include "ui/components/MarkItems.h"

#include "ui/components/AppIcon.h"
#include "ui/components/MarkGeometry.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

MarkCanvas::MarkCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MarkCanvas::setMarkSize(qreal size)
{
    // The comparison is exact; an equal size sends no signal and causes no repaint.
    if (m_size == size)
        return;
    m_size = size;
    emit markSizeChanged();
    update();
}

void MarkCanvas::paint(QPainter* painter)
{
    // m_size chooses the level of detail, while the item's own size sets the scale; the two are
    // independent.
    MarkGeometry::paint(*painter, MarkGeometry::markShapes(m_size), MarkGeometry::unit(size()));
}

GlyphCanvas::GlyphCanvas(QQuickItem* parent) : QQuickPaintedItem(parent), m_color(primaryLabelColor())
{
    setAntialiasing(true);
}

QColor GlyphCanvas::primaryLabelColor() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.85f); }

void GlyphCanvas::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void GlyphCanvas::paint(QPainter* painter)
{
    MarkGeometry::paint(*painter, MarkGeometry::glyphShapes(m_color), MarkGeometry::unit(size()));
}

AppIconCanvas::AppIconCanvas(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppIconCanvas::takeImage()
{
    const QSizeF target = size();
    // An empty size clears the image, so paint draws nothing.
    if (target.isEmpty()) {
        m_image = QImage();
        return;
    }
    // Before the item has a window the ratio is 1; the later ItemSceneChange takes the image again
    // at the real ratio.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Uses the longer side: a 40 by 30 item at ratio 2 asks for an 80-pixel square, which paint
    // then stretches to the canvas.
    const int pixels = int(std::ceil(std::max(target.width(), target.height()) * dpr));
    const QIcon icon = QGuiApplication::windowIcon();
    // The window icon wins when set; otherwise the image is drawn at the requested pixel size.
    m_image = icon.isNull() ? AppIcon::image(pixels) : icon.pixmap(QSize(pixels, pixels)).toImage();
    update();
}

void AppIconCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    // The base call comes first so that size() already reports the new geometry when takeImage
    // reads it.
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move without a resize keeps the cached image.
    if (newGeometry.size() != oldGeometry.size())
        takeImage();
}

void AppIconCanvas::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        takeImage();
}

void AppIconCanvas::paint(QPainter* painter)
{
    if (m_image.isNull() || size().isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_image);
}
