#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Base of the drawings that move with the shared AnimationClock.
//
// The item subscribes to the clock only while it needs ticks: it moves
// (wantsClock(): Reduce Motion is off, for a start), it is visible in a shown
// window, and it has a non-empty size. On each tick it redraws, unless it is
// fully transparent (itself or through its parents), which costs nothing to
// skip. Its drawing reads AnimationClock::time(). Main thread only.
class ClockedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool subscribed READ isSubscribed NOTIFY subscribedChanged)
public:
    explicit ClockedItem(QQuickItem* parent = nullptr);
    ~ClockedItem() override;

    // Whether to show the still picture. The QML wrappers bind it to
    // AnimationClock.reduceMotion.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // Whether the item currently takes ticks from the clock.
    bool isSubscribed() const { return m_subscribed; }

    // Visible in a shown window, with a non-empty size.
    bool isOnScreen() const;

signals:
    void reduceMotionChanged();
    void subscribedChanged();

protected:
    // Whether the drawing moves now; the default: while Reduce Motion is off.
    virtual bool wantsClock() const;
    // Called whenever the item may have come on screen or left it, or Reduce
    // Motion changed, before the subscription is brought up to date.
    virtual void screenStateChanged() {}
    // Re-evaluates the subscription.
    void refreshClock();
    // The clock's time for this frame.
    double clockTime() const;

    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onTick();
    void watchWindow(QQuickWindow* window);
    qreal effectiveOpacity() const;

    QPointer<QQuickWindow> m_window;
    bool m_reduceMotion = false;
    bool m_subscribed = false;
};
