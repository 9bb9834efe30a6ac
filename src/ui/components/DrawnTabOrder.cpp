/*
 * Orders the Tab stops of a Flickable's rows by where they are drawn, and moves the focus through
 * them from a key-press filter on the view's window. setView follows the view's windowChanged so
 * that watchWindow keeps the filter on whichever window holds the view. stops() gathers each row's
 * controls and sorts them by row and then by x. step and eventFilter find the focused control in
 * that list and pass the neighbour to focus(), which scrolls its row into sight before forcing the
 * focus. Tab entering or leaving the list is judged from the focus chain, which follows the order
 * the rows were made.
 */
#include "DrawnTabOrder.h"

#include "ItemTree.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Depth first: a hidden or disabled item cuts off its whole subtree, so rows set aside for reuse
// give no stops; a zero-size item is no stop, but its children are still searched.
void collect(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (item->activeFocusOnTab() && item->width() > 0 && item->height() > 0)
        out << item;
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

} // namespace

DrawnTabOrder::DrawnTabOrder(QObject* parent) : QObject(parent) {}

void DrawnTabOrder::setView(QQuickItem* view)
{
    if (m_view == view)
        return;
    // Drops every connection from the old view to this object, the windowChanged watch included.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &QQuickItem::windowChanged, this, &DrawnTabOrder::watchWindow);
    // Also runs for a null view, so the filter leaves the old window.
    watchWindow();
    emit viewChanged();
}

void DrawnTabOrder::watchWindow()
{
    QQuickWindow* window = m_view ? m_view->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

QQuickItem* DrawnTabOrder::content() const
{
    // Read as a property so that any Flickable works without a cast; null when there is no view.
    return m_view ? m_view->property("contentItem").value<QQuickItem*>() : nullptr;
}

QList<QQuickItem*> DrawnTabOrder::stops() const
{
    QList<QQuickItem*> out;
    QQuickItem* rows = content();
    if (!rows || !m_view->isVisible() || !m_view->isEnabled())
        return out;
    // Row by row, top to bottom; in a row, left to right.
    QList<std::pair<QQuickItem*, QQuickItem*>> placed; // row, control
    for (QQuickItem* row : rows->childItems()) {
        QList<QQuickItem*> controls;
        collect(row, controls);
        for (QQuickItem* control : std::as_const(controls))
            placed.append(std::make_pair(row, control));
    }
    // Rows are ordered by y; controls in the same row by the scene x of their origin. Example: in
    // one row, controls at x 200 and x 10 give 10 first. The sort is stable, so equal keys keep
    // the order collect found them in.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first->y() < b.first->y();
        return a.second->mapToScene({0, 0}).x() < b.second->mapToScene({0, 0}).x();
    });
    for (const auto& [row, control] : std::as_const(placed))
        out << control;
    return out;
}

void DrawnTabOrder::focus(QQuickItem* stop, bool forward)
{
    // Scroll the stop's row into sight first.
    QQuickItem* rows = content();
    QQuickItem* row = stop;
    while (row && row->parentItem() != rows)
        row = row->parentItem();
    if (row) {
        const qreal top = m_view->property("contentY").toReal();
        const qreal height = m_view->height();
        // A row above the view's top goes to the top. A row past the bottom is aligned to the
        // bottom, but never past its own top. Example: top 0, height 400, row y 500 and height 60
        // gives contentY = min(500, 160) = 160.
        if (row->y() < top)
            m_view->setProperty("contentY", row->y());
        else if (row->y() + row->height() > top + height)
            m_view->setProperty("contentY", std::min(row->y(), row->y() + row->height() - height));
    }
    stop->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool DrawnTabOrder::step(QQuickItem* from, bool forward)
{
    const QList<QQuickItem*> all = stops();
    // The first stop for which isInside(from, stop) holds.
    const auto at = std::find_if(all.cbegin(), all.cend(), [from](QQuickItem* stop) { return isInside(from, stop); });
    if (at == all.cend())
        return false;
    // Returns false at either end of the list, so eventFilter can let the focus leave the list.
    const qsizetype next = (at - all.cbegin()) + (forward ? 1 : -1);
    if (next < 0 || next >= all.size())
        return false;
    focus(all.at(next), forward);
    return true;
}

bool DrawnTabOrder::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets every other event, and other windows' keys, pass on unchanged.
    if (event->type() != QEvent::KeyPress || watched != m_window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    // Both Backtab and Shift+Tab go backward.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    QQuickItem* rows = content();
    QQuickItem* focused = m_window->activeFocusItem();
    if (!rows || !focused)
        return false;
    const QList<QQuickItem*> all = stops();
    if (all.isEmpty())
        return false;
    if (!isInside(focused, rows)) {
        // Entering the list: at its first control going forward, its last
        // going back, whichever row was made first.
        QQuickItem* next = focused->nextItemInFocusChain(forward);
        // Takes over only when the window's own next focus item would land in the rows; otherwise
        // Tab works as usual.
        if (!next || !isInside(next, rows))
            return false;
        focus(forward ? all.first() : all.last(), forward);
        return true;
    }
    if (step(focused, forward))
        return true;
    // Leaving the list: past its controls in the order they were made.
    QList<QQuickItem*> made;
    for (QQuickItem* row : rows->childItems())
        collect(row, made);
    // `made` is not empty here, because `all` came from the same rows through the same collect.
    QQuickItem* edge = forward ? made.last() : made.first();
    QQuickItem* next = edge->nextItemInFocusChain(forward);
    // Walks the focus chain past the list's own items. The walk stops when it reaches edge again,
    // and guard bounds it at made.size() steps.
    for (int guard = 0; next && next != edge && isInside(next, rows) && guard < made.size(); ++guard)
        next = next->nextItemInFocusChain(forward);
    if (!next)
        return false;
    // The walk ended still inside the rows.
    if (isInside(next, rows)) {
        // Nothing else takes Tab: round to the other end of the list.
        focus(forward ? all.first() : all.last(), forward);
        return true;
    }
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
