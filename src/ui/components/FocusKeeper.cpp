#include "FocusKeeper.h"

#include "ItemTree.h"

#include <QQuickWindow>

namespace {

bool takesTab(const QQuickItem* item)
{
    return item->isVisible() && item->isEnabled() && item->activeFocusOnTab() && item->width() > 0
           && item->height() > 0;
}

// The first control below `item` (or `item` itself) that takes Tab.
QQuickItem* firstStop(QQuickItem* item)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    if (takesTab(item))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = firstStop(child))
            return found;
    }
    return nullptr;
}

QQuickItem* named(QQuickItem* item, const QString& name)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    if (item->objectName() == name)
        return firstStop(item);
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

} // namespace

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    m_retry.setInterval(20);
    connect(&m_retry, &QTimer::timeout, this, &FocusKeeper::handOver);
}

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

void FocusKeeper::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void FocusKeeper::watchWindow()
{
    QQuickWindow* window = m_scope ? m_scope->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_focusWatch);
    m_window = window;
    if (m_window)
        m_focusWatch = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusMoved);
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
    if (!m_scope || !m_window)
        return;
    QQuickItem* item = m_window->activeFocusItem();
    // Fallen back: nothing has the focus, or an item that is no control
    // (the scope the focus falls back to: a loader, the pane, the window's
    // content, a row a list made current).
    if (!item || !withinStop(item)) {
        setOrphaned(m_holding);
        return;
    }
    setOrphaned(false);
    m_holding = isInside(item, m_scope) || (m_holding && inDialog(item));
    disconnect(m_lastWatch);
    m_last = item;
    m_lastWatch = connect(item, &QQuickItem::visibleChanged, this, &FocusKeeper::lastHidden);
}

void FocusKeeper::lastHidden()
{
    if (m_last && !m_last->isVisible() && m_last->hasActiveFocus())
        setOrphaned(m_holding);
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
    // A hidden control keeps the focus; shown again, it keeps it.
    if (m_last && m_last->isVisible() && m_last->hasActiveFocus()) {
        setOrphaned(false);
        return;
    }
    for (const QString& name : std::as_const(m_heirs)) {
        if (QQuickItem* heir = named(m_scope, name)) {
            setOrphaned(false);
            heir->forceActiveFocus(Qt::TabFocusReason);
            return;
        }
    }
}
