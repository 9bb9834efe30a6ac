#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The face of a filter chip: a capsule (corner radius half its height) filled
// with `fill`, and its outline stroked 1 px wide just inside the edge in
// `outline`, solid or dashed 3 px on, 3 px off. The outline is drawn in every
// style (transparent when the chip has none), so the chip never changes size.
class CapsuleFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY styleChanged)
    Q_PROPERTY(QColor outline READ outline WRITE setOutline NOTIFY styleChanged)
    Q_PROPERTY(bool dashed READ isDashed WRITE setDashed NOTIFY styleChanged)
public:
    explicit CapsuleFrame(QQuickItem* parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor& color);
    QColor outline() const { return m_outline; }
    void setOutline(const QColor& color);
    bool isDashed() const { return m_dashed; }
    void setDashed(bool dashed);

    void paint(QPainter* painter) override;

signals:
    void styleChanged();

private:
    QColor m_fill = Qt::transparent;
    QColor m_outline = Qt::transparent;
    bool m_dashed = false;
};
