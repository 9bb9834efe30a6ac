#pragma once

#include "ui/components/ClockedItem.h"

#include <QColor>
#include <QString>

// The drawing canvases of the three loading indicators. QML uses them through
// SweepLoader, LiftingLoader and InlineLoader, which give them their square
// size, their Reduce Motion binding and their accessibility. Each draws its
// 1024-unit grid from the top-left corner at the scale of its shorter side
// (LoaderGeometry); an empty canvas draws nothing.

// A band of light climbs through the mark's silhouette every 1.5 s; under
// Reduce Motion the silhouette shows evenly lit at half strength.
class SweepCanvas : public ClockedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit SweepCanvas(QQuickItem* parent = nullptr) : ClockedItem(parent) {}
    static QString accessibleLabel() { return QStringLiteral("Scanning"); }
    void paint(QPainter* painter) override;
};

// The mark's three slabs pulse in turn, lower to upper, in `tint`; under
// Reduce Motion all three show at full strength.
class InlineCanvas : public ClockedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
public:
    explicit InlineCanvas(QQuickItem* parent = nullptr) : ClockedItem(parent) {}
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    void paint(QPainter* painter) override;

signals:
    void tintChanged();

private:
    QColor m_tint = Qt::white;
};

// The slabs move apart and the top slab lifts and tilts further, and back,
// 0.8 s each way with an ease-in-out curve. `animating` becomes true the
// first time the canvas comes on screen with Reduce Motion off and stays true;
// before that the rest pose shows. Reduce Motion turned on later freezes the
// lifted pose.
class LiftingCanvas : public ClockedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit LiftingCanvas(QQuickItem* parent = nullptr) : ClockedItem(parent) {}
    bool isAnimating() const { return m_animating; }
    static QString accessibleLabel() { return QStringLiteral("Working"); }
    // 0 (rest) to 1 (lifted): how far lifted the drawing is now.
    qreal liftFraction() const;
    void paint(QPainter* painter) override;

signals:
    void animatingChanged();

protected:
    bool wantsClock() const override;
    void screenStateChanged() override;

private:
    bool m_animating = false;
};
