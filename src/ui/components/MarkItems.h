#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The drawing canvases of the product marks. QML uses them through
// MorvaneMark, MorvaneGlyph and MorvaneAppIcon, which frame them at `size`.

// The coloured mark: three slabs, the top one tilted, and three small squares
// above; below 18 points of `size` (the view's size, not the canvas's) the
// slabs lie flat and the squares are left out.
class MarkCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal markSize READ markSize WRITE setMarkSize NOTIFY markSizeChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit MarkCanvas(QQuickItem* parent = nullptr);
    qreal markSize() const { return m_size; }
    void setMarkSize(qreal size);
    static QString accessibleLabel() { return QStringLiteral("Morvane"); }
    void paint(QPainter* painter) override;

signals:
    void markSizeChanged();

private:
    qreal m_size = 0;
};

// The flat one-colour glyph: three bars, the upper one at 0.55 opacity.
// `color` defaults to the primary label colour of the dark appearance
// (white at 0.85).
class GlyphCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit GlyphCanvas(QQuickItem* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    static QColor primaryLabelColor();
    static QString accessibleLabel() { return QStringLiteral("Morvane"); }
    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

// The application's icon image (the application's window icon, else the
// icon drawn from the mark), stretched to the canvas with smooth scaling.
// The image is taken on the main thread when the size or the screen changes;
// painting (possibly on the render thread) only draws it.
class AppIconCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit AppIconCanvas(QQuickItem* parent = nullptr);
    static QString accessibleLabel() { return QStringLiteral("Morvane"); }
    void paint(QPainter* painter) override;

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void takeImage();

    QImage m_image;
};
