/*
 * Paints a filter chip's capsule. Each setter stores its value, schedules a repaint and emits the
 * shared styleChanged signal, but only when the value really changes. paint() then fills and
 * strokes the shape from the current fill, outline and dashed flag.
 */
#include "ui/components/CapsuleFrame.h"

#include <QPainter>
#include <QPainterPath>

CapsuleFrame::CapsuleFrame(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CapsuleFrame::setFill(const QColor& color)
{
    // Equal values return early, so a binding that reassigns the same colour causes neither a
    // repaint nor a signal.
    if (color == m_fill)
        return;
    m_fill = color;
    update();
    emit styleChanged();
}

void CapsuleFrame::setOutline(const QColor& color)
{
    if (color == m_outline)
        return;
    m_outline = color;
    update();
    emit styleChanged();
}

void CapsuleFrame::setDashed(bool dashed)
{
    if (dashed == m_dashed)
        return;
    m_dashed = dashed;
    update();
    emit styleChanged();
}

void CapsuleFrame::paint(QPainter* painter)
{
    const QRectF box(0, 0, width(), height());
    // A zero width or height leaves nothing to draw and would make the radius zero.
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = box.height() / 2;
    // A fully transparent fill or outline is skipped instead of being painted invisibly.
    if (m_fill.alpha() > 0) {
        QPainterPath capsule;
        capsule.addRoundedRect(box, radius, radius);
        painter->fillPath(capsule, m_fill);
    }
    if (m_outline.alpha() > 0) {
        // A 1 px line centred half a pixel inside the edge lies wholly inside it.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        QPen pen(m_outline, 1.0, m_dashed ? Qt::CustomDashLine : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        if (m_dashed)
            pen.setDashPattern({3, 3}); // in line widths: 3 px on, 3 px off
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The radius shrinks by the same half pixel as the rectangle, so the stroke follows the
        // fill's curve: a 24 px high chip fills at radius 12 and strokes at 11.5.
        painter->drawRoundedRect(inner, radius - 0.5, radius - 0.5);
    }
}
