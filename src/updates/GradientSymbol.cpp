/*
 * Draws one icon-font glyph, filled with a linear gradient, as a QML painted item. Each setter
 * returns early when the value has not changed. Otherwise it stores the value, emits its signal
 * and calls update(), which schedules paint(). setName resolves the ligature once, so paint() only
 * draws text. setSize recomputes the implicit size so layouts follow the new size.
 */
#include "updates/GradientSymbol.h"

#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"
#include "ui/components/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

GradientSymbol::GradientSymbol(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_start(Palette::accent()), m_end(systemCyan())
{
    // Turns on antialiasing for the painted item.
    setAntialiasing(true);
    updateImplicitSize();
}

QColor GradientSymbol::systemCyan() { return QColor::fromRgbF(0.392f, 0.824f, 1.0f); }

void GradientSymbol::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // An empty ligature makes paint() draw nothing.
    m_ligature = Symbols::ligature(name);
    emit nameChanged();
    update();
}

void GradientSymbol::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    updateImplicitSize();
    emit sizeChanged();
    update();
}

void GradientSymbol::setStartColor(const QColor& color)
{
    if (color == m_start)
        return;
    m_start = color;
    emit colorsChanged();
    update();
}

void GradientSymbol::setEndColor(const QColor& color)
{
    if (color == m_end)
        return;
    m_end = color;
    emit colorsChanged();
    update();
}

void GradientSymbol::setDiagonal(bool diagonal)
{
    if (diagonal == m_diagonal)
        return;
    m_diagonal = diagonal;
    emit colorsChanged();
    update();
}

void GradientSymbol::updateImplicitSize()
{
    // A size of zero or less gives a 0×0 implicit size, which matches paint() refusing to draw.
    const qreal side = m_size > 0 ? Symbols::pixelSize(m_size) : 0;
    setImplicitSize(side, side);
}

void GradientSymbol::paint(QPainter* painter)
{
    if (m_ligature.isEmpty() || m_size <= 0)
        return;
    QFont font(Fonts::iconFamily());
    font.setPixelSize(Symbols::pixelSize(m_size));
    const QRectF box = boundingRect();
    // The gradient spans the item's own box. It runs from topLeft to topRight, or to bottomRight
    // when diagonal, so a 16-pixel box runs from x 0 to x 16.
    QLinearGradient gradient(box.topLeft(), m_diagonal ? box.bottomRight() : box.topRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    // The glyph is drawn with a pen whose brush is the gradient, so the text takes the gradient's
    // colours.
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->drawText(box, Qt::AlignCenter, m_ligature);
}
