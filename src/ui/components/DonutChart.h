#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One share of a ring chart.
struct DonutSlice {
    QString id;    // stable key: the value of `highlighted` and of select()
    QString label; // legend text
    qint64 value = 0;
    QColor color;
    friend bool operator==(const DonutSlice&, const DonutSlice&) = default;

    // {"id", "label", "value", "color"}, the form QML hands over.
    QVariantMap toMap() const;
    static DonutSlice fromMap(const QVariantMap& map);
};

// A slice with the part of the circle it covers, as fractions 0 to 1 from
// twelve o'clock clockwise.
struct DonutSegment {
    DonutSlice slice;
    double start = 0;
    double end = 0;
    friend bool operator==(const DonutSegment&, const DonutSegment&) = default;
};

// DonutChart: a ring chart of slices with a title and a subtitle in its
// middle. It keeps no state of its own: the caller owns the slices and the
// highlight and is told of taps.
//
//   slices          list of {id, label, value, color}, drawn from twelve
//                   o'clock clockwise, each covering value / total
//   chartSize       side of the square the ring is drawn in (also the
//                   implicit size)
//   thickness       width of the ring
//   centerTitle     21 pt semibold, Theme.textPrimary
//   centerSubtitle  11 pt, Theme.textTertiary, wrapped and centred
//   highlighted     id of the highlighted slice, "" for none: every other
//                   slice is dimmed to 0.35 opacity (an id that names no slice
//                   dims them all); the change is animated over dimDuration
//   sweep           0 to 1, factor on every arc angle (1: the whole ring)
//   select(id)      a tap hit the slice `id` (a tap off the ring or on an
//                   empty segment sends nothing); the chart never writes
//                   `highlighted` itself
//
//   DonutChart { slices: model.slices; chartSize: 176; thickness: 26
//                highlighted: model.highlighted; onSelect: id => model.reveal(id) }
//
// Main thread only (painting may run on the render thread while the main
// thread waits).
class DonutChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList slices READ sliceMaps WRITE setSliceMaps NOTIFY slicesChanged)
    Q_PROPERTY(qreal chartSize READ chartSize WRITE setChartSize NOTIFY chartSizeChanged)
    Q_PROPERTY(qreal thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)
    Q_PROPERTY(QString centerTitle READ centerTitle WRITE setCenterTitle NOTIFY centerTitleChanged)
    Q_PROPERTY(QString centerSubtitle READ centerSubtitle WRITE setCenterSubtitle NOTIFY centerSubtitleChanged)
    Q_PROPERTY(QString highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(double sweep READ sweep WRITE setSweep NOTIFY sweepChanged)
    Q_PROPERTY(int dimDuration READ dimDuration WRITE setDimDuration NOTIFY dimDurationChanged)
public:
    explicit DonutChart(QQuickItem* parent = nullptr);

    static constexpr double dimmedOpacity = 0.35;
    static constexpr double tapMargin = 4; // taps this far off the ring still count

    QList<DonutSlice> sliceList() const { return m_slices; }
    void setSliceList(const QList<DonutSlice>& slices);
    QVariantList sliceMaps() const;
    void setSliceMaps(const QVariantList& maps);

    qreal chartSize() const { return m_size; }
    void setChartSize(qreal size);
    qreal thickness() const { return m_thickness; }
    void setThickness(qreal thickness);
    QString centerTitle() const { return m_title; }
    void setCenterTitle(const QString& title);
    QString centerSubtitle() const { return m_subtitle; }
    void setCenterSubtitle(const QString& subtitle);
    QString highlighted() const { return m_highlighted; }
    void setHighlighted(const QString& id);
    double sweep() const { return m_sweep; }
    void setSweep(double sweep);
    int dimDuration() const { return m_dimDuration; }
    void setDimDuration(int milliseconds);

    // Each slice with its start and end: value / max(total, 1) each, one after
    // another without gaps; a slice of value 0 (or a total of 0) gets an empty
    // segment. Negative values count as 0.
    static QList<DonutSegment> segments(const QList<DonutSlice>& slices);
    QList<DonutSegment> segments() const { return segments(m_slices); }

    // The slice under the point (chart coordinates, origin top left), or none:
    // the point lies within tapMargin of the ring and in a non-empty segment.
    // Sweep is not applied.
    static std::optional<QString> sliceIdAt(const QList<DonutSegment>& segments, QPointF point, qreal size,
                                            qreal thickness);
    std::optional<QString> sliceIdAt(QPointF point) const;

    // The opacity a slice is drawn with at its target: 1 when nothing is
    // highlighted or it is the highlighted one, else dimmedOpacity.
    static double targetOpacity(const QString& id, const QString& highlighted);
    // The opacity the slice is drawn with now (during the dimming animation, on
    // its way to the target).
    double sliceOpacity(const QString& id) const;

    // Arc angles in degrees for a segment, 0 pointing right, clockwise on
    // screen: start/end × 360 × sweep − 90.
    static std::pair<double, double> arcAngles(const DonutSegment& segment, double sweep);

    void paint(QPainter* painter) override;
    // Draws the arcs into a canvas of `canvas` size.
    void drawRing(QPainter& painter, QSizeF canvas) const;

    // A tap at `point`: select() with the slice there, if any.
    void handleTap(QPointF point);

signals:
    void select(const QString& id);
    void slicesChanged();
    void chartSizeChanged();
    void thicknessChanged();
    void centerTitleChanged();
    void centerSubtitleChanged();
    void highlightedChanged();
    void sweepChanged();
    void dimDurationChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawLabels(QPainter& painter) const;
    void startDimming(const QString& oldHighlight);

    QList<DonutSlice> m_slices;
    qreal m_size = 176;
    qreal m_thickness = 26;
    QString m_title;
    QString m_subtitle;
    QString m_highlighted;
    double m_sweep = 1;
    int m_dimDuration;
    // Opacities of the running dimming animation: where each slice started.
    QHash<QString, double> m_dimFrom;
    QString m_dimFromHighlight; // the highlight before the change (slices new since then start there)
    double m_dimProgress = 1; // 0 to 1 (eased)
    QVariantAnimation m_dimming;
};
