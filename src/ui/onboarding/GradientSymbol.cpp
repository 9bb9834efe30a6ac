/*
 * Paints a named icon-font glyph as a vector path filled with a diagonal gradient. Every setter
 * goes through refreshLook, which sizes the implicit square to Symbols::pixelSize(size), emits the
 * single changed signal and schedules a repaint. paint() then rebuilds the path from the current
 * name, size and colours.
 */
#include "ui/onboarding/GradientSymbol.h"

#include "ui/components/Fonts.h"
#include "ui/components/Symbols.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientSymbol::GradientSymbol(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    refreshLook();
}

void GradientSymbol::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    refreshLook();
}

void GradientSymbol::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    refreshLook();
}

void GradientSymbol::setStartColor(const QColor& color)
{
    if (m_start == color)
        return;
    m_start = color;
    refreshLook();
}

void GradientSymbol::setEndColor(const QColor& color)
{
    if (m_end == color)
        return;
    m_end = color;
    refreshLook();
}

void GradientSymbol::refreshLook()
{
    const qreal side = Symbols::pixelSize(m_size);
    setImplicitSize(side, side);
    emit changed();
    update();
}

void GradientSymbol::paint(QPainter* painter)
{
    const QString ligature = m_name.isEmpty() ? QString() : Symbols::ligature(m_name);
    // Draws nothing for an empty name, a name without a ligature, or a size of zero or less.
    if (ligature.isEmpty() || m_size <= 0)
        return;
    QFont font(Fonts::iconFamily());
    font.setPixelSize(Symbols::pixelSize(m_size));
    QPainterPath path;
    path.addText(0, 0, font, ligature);
    const QRectF glyph = path.boundingRect();
    if (glyph.isEmpty())
        return;
    // addText sets the glyph on a baseline at y 0, so its bounds lie mostly above the origin.
    // Shifting by the difference of the two centres moves the glyph to the middle of the item.
    const QPointF offset = QRectF(0, 0, width(), height()).center() - glyph.center();
    path.translate(offset);
    const QRectF box = glyph.translated(offset);
    // The gradient spans the glyph's own box, not the item, so the end colours land on the glyph's
    // corners.
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}
