/*
 * Draws a ring chart and reports taps on it. segments() turns slice values into fractions of the
 * circle; drawRing() converts these to arcs through arcAngles(), and sliceIdAt() uses them for hit
 * tests. drawLabels() centres the title and subtitle inside the hole. A highlight change copies
 * every slice's current opacity into m_dimFrom, then m_dimming drives m_dimProgress from 0 to 1
 * while sliceOpacity() blends that copy towards the new targets. A release inside the item is
 * mapped to a slice and emitted as select(); the highlight is only ever set from outside.
 */
#include "ui/components/DonutChart.h"

#include "ui/components/AnimationClock.h"
#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QVariantMap DonutSlice::toMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), double(value)},
            {QStringLiteral("color"), color}};
}

DonutSlice DonutSlice::fromMap(const QVariantMap& map)
{
    // The value is read as a double and truncated towards zero, so 2.9 becomes 2. A missing key
    // gives 0, an empty id or label, or an invalid colour.
    return {map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("label")).toString(),
            qint64(map.value(QStringLiteral("value")).toDouble()),
            map.value(QStringLiteral("color")).value<QColor>()};
}

DonutChart::DonutChart(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_dimDuration(Palette::chartAnimationDuration())
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setImplicitSize(m_size, m_size);
    m_dimming.setStartValue(0.0);
    m_dimming.setEndValue(1.0);
    m_dimming.setEasingCurve(Palette::chartAnimationEasing());
    // Each animation step stores the eased progress and repaints; sliceOpacity reads that progress
    // during paint.
    connect(&m_dimming, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dimProgress = value.toDouble();
        update();
    });
}

void DonutChart::setSliceList(const QList<DonutSlice>& slices)
{
    // The defaulted memberwise equality makes an identical list from QML cause no signal and no
    // repaint.
    if (m_slices == slices)
        return;
    m_slices = slices;
    emit slicesChanged();
    update();
}

QVariantList DonutChart::sliceMaps() const
{
    QVariantList out;
    for (const DonutSlice& slice : m_slices)
        out.append(slice.toMap());
    return out;
}

void DonutChart::setSliceMaps(const QVariantList& maps)
{
    QList<DonutSlice> slices;
    // An entry that is not a map converts to an empty map and becomes a slice with empty fields.
    for (const QVariant& map : maps)
        slices.append(DonutSlice::fromMap(map.toMap()));
    setSliceList(slices);
}

void DonutChart::setChartSize(qreal size)
{
    if (m_size == size)
        return;
    m_size = size;
    // The implicit size follows the chart size, so layouts give the item the chart's square.
    setImplicitSize(size, size);
    emit chartSizeChanged();
    update();
}

void DonutChart::setThickness(qreal thickness)
{
    if (m_thickness == thickness)
        return;
    m_thickness = thickness;
    emit thicknessChanged();
    update();
}

void DonutChart::setCenterTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit centerTitleChanged();
    update();
}

void DonutChart::setCenterSubtitle(const QString& subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    emit centerSubtitleChanged();
    update();
}

void DonutChart::setHighlighted(const QString& id)
{
    if (m_highlighted == id)
        return;
    const QString old = m_highlighted;
    // Where every slice stands now, so a change during the animation carries on
    // from there.
    QHash<QString, double> from;
    for (const DonutSlice& slice : std::as_const(m_slices))
        from.insert(slice.id, sliceOpacity(slice.id));
    m_dimFrom = from;
    // Assigned only after the copy above, so sliceOpacity still measured against the old target.
    m_highlighted = id;
    emit highlightedChanged();
    startDimming(old);
}

void DonutChart::startDimming(const QString& oldHighlight)
{
    m_dimFromHighlight = oldHighlight; // slices unknown at the start begin where the old highlight put them
    m_dimming.stop();
    // With Reduce Motion on, or a duration of zero or less, progress jumps to 1 and the new
    // opacities apply at once.
    const bool still = AnimationClock::shared().reduceMotion();
    if (m_dimDuration <= 0 || still) {
        m_dimProgress = 1;
        update();
        return;
    }
    // Progress is reset before the start, so a paint that comes before the first valueChanged
    // shows the copied opacities, not the targets.
    m_dimProgress = 0;
    m_dimming.setDuration(m_dimDuration);
    m_dimming.start();
    update();
}

void DonutChart::setSweep(double sweep)
{
    if (m_sweep == sweep)
        return;
    m_sweep = sweep;
    emit sweepChanged();
    update();
}

void DonutChart::setDimDuration(int milliseconds)
{
    if (m_dimDuration == milliseconds)
        return;
    m_dimDuration = milliseconds;
    // There is no repaint here; the new duration takes effect at the next highlight change.
    emit dimDurationChanged();
}

QList<DonutSegment> DonutChart::segments(const QList<DonutSlice>& slices)
{
    double total = 0;
    for (const DonutSlice& slice : slices)
        total += double(std::max<qint64>(slice.value, 0));
    // Clamping the divisor to 1 avoids dividing by zero when every value is 0 or less. Values 3,
    // 0, -2, 1 give a total of 4 and the segments 0–0.75, 0.75–0.75, 0.75–0.75 and 0.75–1.
    const double base = std::max(total, 1.0);
    QList<DonutSegment> out;
    double start = 0;
    for (const DonutSlice& slice : slices) {
        const double end = start + double(std::max<qint64>(slice.value, 0)) / base;
        out.append({slice, start, end});
        start = end;
    }
    return out;
}

std::optional<QString> DonutChart::sliceIdAt(const QList<DonutSegment>& segments, QPointF point, qreal size,
                                             qreal thickness)
{
    const double dx = point.x() - size / 2;
    const double dy = point.y() - size / 2;
    const double distance = std::hypot(dx, dy);
    // A tap counts if its distance from the ring's centre line is at most half the thickness plus
    // tapMargin. With size 176 and thickness 26 the centre line lies at radius 75, so radii from
    // 58 to 92 count.
    if (std::abs(distance - (size - thickness) / 2) > thickness / 2 + tapMargin)
        return std::nullopt;
    // atan2 measures from three o'clock with y pointing down, which is clockwise on screen. Adding
    // 90 puts zero at twelve o'clock, and the wrap keeps the angle between 0 and 360. A point
    // straight left of the centre gives 180 + 90 = 270, a fraction of 0.75.
    double angle = std::atan2(dy, dx) * 180 / M_PI + 90;
    if (angle < 0)
        angle += 360;
    const double fraction = angle / 360;
    for (const DonutSegment& segment : segments) {
        // Half-open ranges keep empty segments from ever being hit and give a point on a boundary
        // to the later slice.
        if (segment.start <= fraction && fraction < segment.end)
            return segment.slice.id;
    }
    return std::nullopt;
}

std::optional<QString> DonutChart::sliceIdAt(QPointF point) const
{
    return sliceIdAt(segments(), point, m_size, m_thickness);
}

double DonutChart::targetOpacity(const QString& id, const QString& highlighted)
{
    return highlighted.isEmpty() || highlighted == id ? 1.0 : dimmedOpacity;
}

double DonutChart::sliceOpacity(const QString& id) const
{
    const double to = targetOpacity(id, m_highlighted);
    // Once the animation has finished, the target is returned directly and the copied opacities
    // are ignored.
    if (m_dimProgress >= 1)
        return to;
    // Slices missing from the copy, such as ones added during the animation, start at the opacity
    // the old highlight gave them. Going from 1.0 to 0.35 at progress 0.4 gives 1 − 0.65 × 0.4 =
    // 0.74.
    const double from = m_dimFrom.value(id, targetOpacity(id, m_dimFromHighlight));
    return from + (to - from) * m_dimProgress;
}

std::pair<double, double> DonutChart::arcAngles(const DonutSegment& segment, double sweep)
{
    // A segment from 0.25 to 0.5 gives 0 to 90 degrees (three to six o'clock) at sweep 1, and −45
    // to 0 at sweep 0.5.
    return {segment.start * 360 * sweep - 90, segment.end * 360 * sweep - 90};
}

void DonutChart::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The ring is drawn into a square of chartSize, not into the item's actual width and height.
    drawRing(*painter, QSizeF(m_size, m_size));
    drawLabels(*painter);
}

void DonutChart::drawRing(QPainter& painter, QSizeF canvas) const
{
    // This is the radius of the stroke's centre line, so the outer edge of the ring touches the
    // edge of the canvas.
    const double radius = (std::min(canvas.width(), canvas.height()) - m_thickness) / 2;
    if (radius <= 0)
        return;
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (const DonutSegment& segment : segments()) {
        const auto [startAngle, endAngle] = arcAngles(segment, m_sweep);
        // Skips empty segments and, at a sweep of 0 or less, every segment; the negated comparison
        // also skips NaN angles.
        if (!(endAngle > startAngle))
            continue;
        QColor colour = segment.slice.color;
        // The dimming opacity multiplies the slice colour's own alpha, so a half-transparent slice
        // dimmed to 0.35 is drawn at 0.175.
        colour.setAlphaF(float(colour.alphaF() * sliceOpacity(segment.slice.id)));
        QPen pen(colour, m_thickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // QPainter counts angles anticlockwise from three o'clock.
        QPainterPath arc;
        // Negating both the start and the span puts the clockwise angles into QPainter's terms: a
        // start of −90 becomes 90, which is twelve o'clock.
        arc.arcMoveTo(circle, -startAngle);
        arc.arcTo(circle, -startAngle, -(endAngle - startAngle));
        painter.drawPath(arc);
    }
}

void DonutChart::drawLabels(QPainter& painter) const
{
    // The text column is the width of the hole less 6 px on each side: chartSize minus both ring
    // thicknesses minus 12, which is 112 px for 176 and 26. If no width remains, no text is drawn.
    const double width = m_size - 2 * m_thickness - 12;
    if (width <= 0)
        return;
    const QFont titleFont = Fonts::text(21, QFont::DemiBold);
    const QFont subtitleFont = Fonts::text(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const double left = (m_size - width) / 2;
    const int wrap = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF subtitleBox = m_subtitle.isEmpty()
        ? QRectF()
        : subtitleMetrics.boundingRect(QRectF(left, 0, width, 1e6), wrap, m_subtitle);
    const double spacing = m_subtitle.isEmpty() ? 0 : 2;
    const double height = titleMetrics.height() + spacing + subtitleBox.height();
    // The title and subtitle are centred together as one block: top = (size − block height) / 2.
    double top = (m_size - height) / 2;
    painter.setFont(titleFont);
    painter.setPen(Palette::textPrimary());
    // The title gets exactly one line's height and no word wrap.
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, m_title);
    top += titleMetrics.height() + spacing;
    if (m_subtitle.isEmpty())
        return;
    painter.setFont(subtitleFont);
    painter.setPen(Palette::textTertiary());
    painter.drawText(QRectF(left, top, width, subtitleBox.height()), wrap, m_subtitle);
}

void DonutChart::handleTap(QPointF point)
{
    if (const std::optional<QString> id = sliceIdAt(point))
        emit select(*id);
}

// Accepting the press is what lets the item receive the matching release.
void DonutChart::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DonutChart::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release that ends outside the item sends nothing.
    if (contains(event->position()))
        handleTap(event->position());
}
