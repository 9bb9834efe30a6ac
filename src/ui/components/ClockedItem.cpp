/*
 * Keeps a painted item's subscription to the shared AnimationClock in step with whether the item
 * needs ticks. Scene and visibility changes, size changes, the window's visibleChanged signal and
 * setReduceMotion all lead to refreshClock(). refreshClock() subscribes only when the item is on
 * screen and wantsClock() agrees. While subscribed, each tick repaints the item unless the
 * opacities of the item and all its ancestors multiply to zero. The destructor unsubscribes if a
 * subscription is still held.
 */
#include "ui/components/ClockedItem.h"

#include "ui/components/AnimationClock.h"

#include <QQuickWindow>

ClockedItem::ClockedItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ClockedItem::~ClockedItem()
{
    if (m_subscribed)
        AnimationClock::shared().unsubscribe(this);
}

void ClockedItem::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
    refreshClock();
    update();
}

bool ClockedItem::isOnScreen() const
{
    return isVisible() && window() && window()->isVisible() && width() > 0 && height() > 0;
}

bool ClockedItem::wantsClock() const { return !m_reduceMotion; }

void ClockedItem::refreshClock()
{
    // The hook runs first, so a subclass can update any state its wantsClock() reads before the
    // decision below.
    screenStateChanged();
    const bool want = isOnScreen() && wantsClock();
    // When the wanted state has not changed, the connections are left alone, so repeated calls
    // never connect onTick twice.
    if (want == m_subscribed)
        return;
    m_subscribed = want;
    AnimationClock& clock = AnimationClock::shared();
    if (want) {
        connect(&clock, &AnimationClock::tick, this, &ClockedItem::onTick);
        clock.subscribe(this);
    } else {
        clock.unsubscribe(this);
        disconnect(&clock, &AnimationClock::tick, this, &ClockedItem::onTick);
    }
    emit subscribedChanged();
}

double ClockedItem::clockTime() const { return AnimationClock::shared().time(); }

void ClockedItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        refreshClock();
}

void ClockedItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only size changes matter, since isOnScreen checks width and height; a move alone is ignored.
    if (newGeometry.size() != oldGeometry.size())
        refreshClock();
}

void ClockedItem::watchWindow(QQuickWindow* window)
{
    if (m_window)
        disconnect(m_window, &QWindow::visibleChanged, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &QWindow::visibleChanged, this, [this] { refreshClock(); });
}

qreal ClockedItem::effectiveOpacity() const
{
    qreal opacity = 1.0;
    // The loop stops as soon as the product reaches zero: opacities 0.5 and then 0 give 0 without
    // visiting further parents.
    for (const QQuickItem* item = this; item && opacity > 0; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

void ClockedItem::onTick()
{
    if (effectiveOpacity() > 0)
        update();
}
