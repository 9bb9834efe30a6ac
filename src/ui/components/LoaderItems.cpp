/*
 * Paints the loader canvases from ClockedItem's clockTime() and Reduce Motion flag. The geometry
 * comes from LoaderGeometry, and most fills go through MarkGeometry::paint. LiftingCanvas keeps
 * the only state, m_animating. That flag is set once in screenStateChanged, and it then decides
 * both liftFraction and wantsClock.
 */
#include "ui/components/LoaderItems.h"

#include "ui/components/LoaderGeometry.h"
#include "ui/components/Palette.h"

#include <QLinearGradient>
#include <QPainter>

void SweepCanvas::paint(QPainter* painter)
{
    const QSizeF canvas = size();
    const qreal u = MarkGeometry::unit(canvas);
    // An empty canvas has u = 0; returning here skips both fills.
    if (u <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath shape = LoaderGeometry::silhouette(u);
    painter->fillPath(shape, Palette::sweepBase());

    QColor glow = Palette::sweepGlow();
    // Under Reduce Motion the fixed overlay replaces the band, and clockTime is never read.
    if (reduceMotion()) {
        // This replaces the glow's own alpha (1) with 0.5.
        glow.setAlphaF(float(LoaderGeometry::sweepStillOpacity));
        painter->fillPath(shape, glow);
        return;
    }
    // The band is a gradient clear -> glow -> clear; filling the silhouette
    // with it (clear beyond its ends) lights the silhouette only where the
    // band crosses it, with anti-aliased edges.
    const QRectF band = LoaderGeometry::sweepBand(canvas, LoaderGeometry::sweepProgress(clockTime()));
    QColor clear = glow;
    clear.setAlphaF(0.0f);
    QLinearGradient gradient(0, band.top(), 0, band.bottom());
    gradient.setColorAt(0.0, clear);
    gradient.setColorAt(0.5, glow);
    gradient.setColorAt(1.0, clear);
    painter->fillPath(shape, gradient);
}

void InlineCanvas::setTint(const QColor& tint)
{
    // Setting an equal tint sends no signal and causes no repaint.
    if (m_tint == tint)
        return;
    m_tint = tint;
    emit tintChanged();
    update();
}

void InlineCanvas::paint(QPainter* painter)
{
    const qreal u = MarkGeometry::unit(size());
    MarkGeometry::paint(*painter, LoaderGeometry::inlineShapes(m_tint, clockTime(), reduceMotion()), u);
}

qreal LiftingCanvas::liftFraction() const
{
    if (!m_animating)
        return 0.0;
    if (reduceMotion())
        return 1.0;
    return LoaderGeometry::liftProgress(clockTime());
}

void LiftingCanvas::paint(QPainter* painter)
{
    const qreal u = MarkGeometry::unit(size());
    MarkGeometry::paint(*painter, LoaderGeometry::liftingShapes(LoaderGeometry::pose(liftFraction())), u);
}

// False before the first appearance and under Reduce Motion, the two cases where liftFraction does
// not depend on clockTime.
bool LiftingCanvas::wantsClock() const { return m_animating && !reduceMotion(); }

void LiftingCanvas::screenStateChanged()
{
    // Once m_animating is set it is never cleared; a call while off screen or under Reduce Motion
    // leaves it false, and a later call can still set it.
    if (m_animating || reduceMotion() || !isOnScreen())
        return;
    m_animating = true;
    emit animatingChanged();
    // Repaints because liftFraction now follows the clock instead of returning 0.
    update();
}
