#include "FocusKeeper.h"

#include "ItemTree.h"

#include <QQuickWindow>

#include <functional>

namespace {

// Every keeper made, so that one can tell whether another, nested inside its
// scope, acts for a control instead. Main thread only.
QList<const FocusKeeper*>& keepers()
{
    static QList<const FocusKeeper*> all;
    return all;
}

bool usable(const QQuickItem* item) { return item->isVisible() && item->isEnabled(); }

bool takesTab(const QQuickItem* item)
{
    return usable(item) && item->activeFocusOnTab() && item->width() > 0 && item->height() > 0;
}

// The first control below `item` (or `item` itself) that takes Tab and that
// `accepts`.
QQuickItem* firstStop(QQuickItem* item, const std::function<bool(const QQuickItem*)>& accepts = {})
{
    if (!usable(item))
        return nullptr;
    if (takesTab(item) && (!accepts || accepts(item)))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = firstStop(child, accepts))
            return found;
    }
    return nullptr;
}

// The shown, enabled item named `name` below `item` (or `item` itself).
QQuickItem* named(QQuickItem* item, const QString& name)
{
    if (!usable(item))
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = named(child, name))
            return found;
    }
    return nullptr;
}

// `item` is a control Tab reaches, or inside one (the current row of a list
// that is one stop).
bool withinStop(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->activeFocusOnTab())
            return true;
    }
    return false;
}

// Items of a popup are drawn in the window's overlay.
bool inDialog(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

// A control of Qt Quick Controls draws its ring by its visual focus (the
// focus came from a key); any other stop draws it whenever it has the focus.
bool drawsRing(const QQuickItem* item)
{
    const QVariant visual = item->property("visualFocus");
    return !visual.isValid() || visual.toBool();
}

// The focus came to a control of Qt Quick Controls by a key or a click; any
// other item, or a focus given back (a control enabled again, a popup
// closed, the window activated), did not.
bool fromUser(const QQuickItem* item)
{
    const QVariant reason = item->property("focusReason");
    if (!reason.isValid())
        return false;
    switch (Qt::FocusReason(reason.toInt())) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    keepers().append(this);
    m_retry.setInterval(20);
    connect(&m_retry, &QTimer::timeout, this, &FocusKeeper::handOver);
}

FocusKeeper::~FocusKeeper() { keepers().removeOne(this); }

void FocusKeeper::setScope(QQuickItem* scope)
{
    if (m_scope == scope)
        return;
    if (m_scope)
        disconnect(m_scope, &QQuickItem::windowChanged, this, &FocusKeeper::watchWindow);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &QQuickItem::windowChanged, this, &FocusKeeper::watchWindow);
    watchWindow();
    emit scopeChanged();
}

void FocusKeeper::setHeirs(const QStringList& heirs)
{
    if (m_heirs == heirs)
        return;
    m_heirs = heirs;
    emit heirsChanged();
}

void FocusKeeper::setYields(const QStringList& yields)
{
    if (m_yields == yields)
        return;
    m_yields = yields;
    emit yieldsChanged();
}

bool FocusKeeper::yieldsFocus(const QQuickItem* control) const
{
    return control && control == m_wentAway && yields(control);
}

bool FocusKeeper::yields(const QQuickItem* control) const
{
    return control && m_yields.contains(control->objectName());
}

bool FocusKeeper::takesHandOver(const QQuickItem* control) const
{
    return control && takesTab(control) && !yields(control);
}

void FocusKeeper::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
    // The work has ended: the hand-over is looked at on the next turn of
    // the event loop, before the window lays out what the work brought (a
    // list whose rows come with the next frame waits for that frame).
    if (m_ready && m_orphaned)
        QMetaObject::invokeMethod(this, &FocusKeeper::handOver, Qt::QueuedConnection);
}

void FocusKeeper::handOn()
{
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused && withinStop(focused) && usable(focused))
        return;
    m_holding = true;
    m_wentAway = nullptr;
    setOrphaned(true);
}

void FocusKeeper::watchWindow()
{
    QQuickWindow* window = m_scope ? m_scope->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_focusWatch);
    disconnect(m_activeWatch);
    disconnect(m_frameWatch);
    m_window = window;
    m_away = false;
    if (!m_window)
        return;
    m_focusWatch = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusMoved);
    // Left for another window, the focus is nowhere until the window is
    // active again; then it comes back where it was.
    m_activeWatch = connect(m_window, &QWindow::activeChanged, this, [this] {
        m_away = !m_window->isActive();
        if (!m_away)
            focusMoved();
    });
    // Each frame lays out what came since the last one: an heir waiting
    // for it may take the focus now.
    m_frameWatch = connect(m_window, &QQuickWindow::afterAnimating, this, [this] {
        ++m_frames;
        if (m_orphaned && m_settling)
            handOver();
    });
}

bool FocusKeeper::owns(const QQuickItem* item) const
{
    if (!isInside(item, m_scope))
        return false;
    for (const FocusKeeper* other : std::as_const(keepers())) {
        const QQuickItem* inner = other->m_scope;
        if (other != this && inner && inner != m_scope && isInside(inner, m_scope) && isInside(item, inner))
            return false;
    }
    return true;
}

void FocusKeeper::setOrphaned(bool orphaned)
{
    m_orphaned = orphaned;
    if (m_orphaned)
        m_retry.start();
    else
        m_retry.stop();
}

void FocusKeeper::focusMoved()
{
    if (!m_scope || !m_window || m_away)
        return;
    QQuickItem* item = m_window->activeFocusItem();
    // The window is left for another one (its focus goes before the window
    // says it is no longer active): no control went away.
    if (!item && !m_window->isActive()) {
        m_away = true;
        return;
    }
    // Fallen back: nothing has the focus, or an item that is no control
    // (the scope the focus falls back to: a loader, the pane, the window's
    // content, a row a list made current). A popup's own items (a menu and
    // its entries) are no stops but hold the focus while it is open.
    if (!item || (!withinStop(item) && !inDialog(item))) {
        if (m_holding)
            m_wentAway = m_last;
        setOrphaned(m_holding);
        return;
    }
    m_holding = owns(item) || (m_holding && inDialog(item));
    if (!m_holding || inDialog(item)) {
        setOrphaned(false);
        return;
    }
    // Given back without a key or a click to a control that went away and
    // yields (a control enabled again takes back the focus it lost).
    const bool givenBack = m_orphaned && yieldsFocus(item) && !fromUser(item);
    remember(item);
    // Given back to a control that is gone by now: it does not keep it.
    if (!usable(item) || givenBack) {
        setOrphaned(true);
        return;
    }
    m_wentAway = nullptr;
    setOrphaned(false);
    keepRing(item);
}

void FocusKeeper::remember(QQuickItem* control)
{
    if (m_last != control) {
        for (const QMetaObject::Connection& watch : m_lastWatch)
            disconnect(watch);
        m_last = control;
        m_lastWatch[0] = connect(control, &QQuickItem::visibleChanged, this, &FocusKeeper::lastChanged);
        m_lastWatch[1] = connect(control, &QQuickItem::enabledChanged, this, &FocusKeeper::lastChanged);
    }
    // Where Tab would go from it, for when it is unloaded.
    QQuickItem* next = control->nextItemInFocusChain(true);
    m_next = next != control ? next : nullptr;
}

void FocusKeeper::keepRing(QQuickItem* control)
{
    if (drawsRing(control)) {
        m_ringed = control;
        return;
    }
    const auto reason = Qt::FocusReason(control->property("focusReason").toInt());
    if (control != m_ringed || reason == Qt::MouseFocusReason) {
        m_ringed = nullptr;
        return;
    }
    // Back without a key on the control that had its ring: the ring again,
    // once the focus change under way is over.
    QMetaObject::invokeMethod(
        this,
        [control = QPointer<QQuickItem>(control)] {
            if (control && control->hasActiveFocus() && !drawsRing(control))
                control->setProperty("focusReason", QVariant::fromValue(Qt::TabFocusReason));
        },
        Qt::QueuedConnection);
}

void FocusKeeper::lastChanged()
{
    if (m_last && m_last->hasActiveFocus() && !usable(m_last)) {
        if (m_holding)
            m_wentAway = m_last;
        setOrphaned(m_holding);
    }
}

bool FocusKeeper::waitsForFrame(QQuickItem* heir)
{
    if (!m_window || !m_window->isExposed())
        return false;
    if (m_settling != heir) {
        m_settling = heir;
        m_settlingSince = m_frames;
        m_window->update();
        return true;
    }
    // After a frame it still has none: it has no control to take the focus.
    return m_frames == m_settlingSince;
}

bool FocusKeeper::shown() const
{
    if (!m_scope)
        return false;
    for (const QQuickItem* up = m_scope; up; up = up->parentItem()) {
        if (!up->isVisible() || !up->isEnabled() || up->opacity() <= 0)
            return false;
    }
    return true;
}

void FocusKeeper::handOver()
{
    if (!m_orphaned || !m_ready || !shown())
        return;
    if (m_away) {
        m_retry.stop(); // until the window is active again
        return;
    }
    // Shown again while the work ran, the control keeps the focus, unless
    // it yields it to the heirs.
    if (m_last && usable(m_last) && m_last->hasActiveFocus() && !yieldsFocus(m_last)) {
        m_wentAway = nullptr;
        setOrphaned(false);
        keepRing(m_last);
        return;
    }
    QQuickItem* heir = nullptr;
    for (const QString& name : std::as_const(m_heirs)) {
        // An heir is named to take the focus: one that yields takes it
        // here, in its rank, but never as the next control by chance.
        QQuickItem* shown = named(m_scope, name);
        if (!shown)
            continue;
        if ((heir = firstStop(shown)))
            break;
        // Shown but without a control yet (a list whose rows the next frame
        // lays out): the heirs after it wait for that frame.
        if (waitsForFrame(shown))
            return;
    }
    m_settling = nullptr;
    if (!heir) {
        // The control after it, or else the one before it when Tab would
        // leave the scope; else the scope's first control; only a scope
        // left without one lets it go round to the window's next control.
        QList<QQuickItem*> around = {m_last ? m_last->nextItemInFocusChain(true) : m_next.data()};
        if (m_last)
            around.append(m_last->nextItemInFocusChain(false));
        for (QQuickItem* candidate : std::as_const(around)) {
            if (candidate != m_last && takesHandOver(candidate) && isInside(candidate, m_scope)) {
                heir = candidate;
                break;
            }
        }
        if (!heir)
            heir = firstStop(m_scope, [this](const QQuickItem* item) { return !yields(item); });
        if (!heir && around.first() != m_last && takesHandOver(around.first()))
            heir = around.first();
    }
    if (!heir)
        return;
    m_wentAway = nullptr;
    setOrphaned(false);
    heir->forceActiveFocus(Qt::TabFocusReason);
}

void ClickFocus::take(QQuickItem* control)
{
    if (!control || control->hasActiveFocus() || !control->window())
        return;
    const QQuickItem* focused = control->window()->activeFocusItem();
    const bool ringed = focused && withinStop(focused) && drawsRing(focused);
    control->forceActiveFocus(ringed ? Qt::TabFocusReason : Qt::MouseFocusReason);
}
