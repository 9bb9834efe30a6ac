/*
 * Paints one line of text in a horizontal gradient. Each setter ignores an unchanged value; text
 * and font changes re-measure the implicit size and repaint, while colour changes only repaint.
 */
#include "menubar/GradientText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

GradientText::GradientText(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Measured at once, so before any text is set the implicit height is already the default
    // font's line height and the width is 0.
    measure();
}

void GradientText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    measure();
    update();
    emit textChanged();
}

void GradientText::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    measure();
    update();
    emit fontChanged();
}

void GradientText::setStartColor(const QColor& color)
{
    if (color == m_start)
        return;
    m_start = color;
    update();
    emit colorsChanged();
}

void GradientText::setEndColor(const QColor& color)
{
    if (color == m_end)
        return;
    m_end = color;
    update();
    emit colorsChanged();
}

void GradientText::measure()
{
    const QFontMetricsF metrics(m_font);
    setImplicitSize(std::ceil(metrics.horizontalAdvance(m_text)), std::ceil(metrics.height()));
}

void GradientText::paint(QPainter* painter)
{
    if (m_text.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const qreal advance = metrics.horizontalAdvance(m_text);
    // The gradient spans the text's advance, not the item's width, and is at least 1 long so it
    // never has zero length.
    QLinearGradient gradient(0, 0, std::max<qreal>(advance, 1), 0);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(m_font);
    painter->setPen(QPen(QBrush(gradient), 0));
    // Centres the line box: an item 30 high with line height 20 and ascent 16 gives a baseline at
    // 5 + 16 = 21.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter->drawText(QPointF(0, baseline), m_text);
}
