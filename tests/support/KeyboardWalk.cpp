/*
 * Checks a window's keyboard navigation by pressing real keys through QTest and inspecting the
 * item tree. run() first collects the tab stops below the scope. It then presses Tab until focus
 * returns to the first item or the limit is reached, and records each focused item's description
 * together with whether notDrawn and drawnRing find it visibly shown with a ring. Finally it lists
 * the stops that no focused item lay inside. currentRowKeys makes the same ring and visibility
 * checks on a list's current row around a Down and an Up press.
 */
#include "KeyboardWalk.h"

#include <QSet>
#include <QTest>

namespace {

// Multiplies the item's own opacity by that of each ancestor; for example, 0.8 under a parent at
// 0.5 gives 0.4, which is below the 0.5 threshold used here.
qreal effectiveOpacity(const QQuickItem* item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

bool isTabStop(const QQuickItem* item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled() && item->width() > 0
           && item->height() > 0;
}

// A hidden item's whole subtree is skipped. Stops are gathered depth-first in visual child order.
void collectStops(QQuickItem* item, QList<QQuickItem*>& stops)
{
    if (!item->isVisible())
        return;
    if (isTabStop(item))
        stops << item;
    for (QQuickItem* child : item->childItems())
        collectStops(child, stops);
}

bool isInside(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Returns the first match in depth-first order. A ring whose combined opacity is below 0.5 is
// treated as absent.
QQuickItem* findRing(QQuickItem* item)
{
    if (item->objectName() == QLatin1String("focusRing") && item->isVisible() && effectiveOpacity(item) >= 0.5)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* ring = findRing(child))
            return ring;
    }
    return nullptr;
}

} // namespace

QString KeyboardWalk::describe(const QQuickItem* item)
{
    if (!item)
        return QStringLiteral("(nothing)");
    // The path is built by prepending, so the outermost name comes first; for example, an item
    // "save" inside "bar", which is inside "page", gives "save in page/bar".
    QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                : item->objectName();
    QStringList path;
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            path.prepend(up->objectName());
    }
    return path.isEmpty() ? name : name + QStringLiteral(" in ") + path.join(QLatin1Char('/'));
}

QQuickItem* KeyboardWalk::drawnRing(QQuickItem* control)
{
    if (!control)
        return nullptr;
    if (QQuickItem* ring = findRing(control))
        return ring;
    // A menu's entry shows the focus by its highlight.
    if (control->inherits("QQuickMenuItem") && control->property("highlighted").toBool())
        return control;
    // A control that cannot hold children of its own (a text field) has its
    // ring beside it.
    if (QQuickItem* parent = control->parentItem()) {
        for (QQuickItem* sibling : parent->childItems()) {
            if (sibling->objectName() == QLatin1String("focusRing") && sibling->isVisible()
                && effectiveOpacity(sibling) >= 0.5)
                return sibling;
        }
    }
    return nullptr;
}

bool KeyboardWalk::within(const QQuickItem* item, const QQuickItem* ancestor) { return isInside(item, ancestor); }

QString KeyboardWalk::notDrawn(QQuickWindow* window, QQuickItem* item)
{
    if (!item)
        return QStringLiteral("nothing focused");
    // Focus on the content item or on its parent means that Tab found nothing else to focus.
    if (item == window->contentItem() || item == window->contentItem()->parentItem())
        return QStringLiteral("fell back to the window");
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("hidden");
    if (effectiveOpacity(item) < 0.5)
        return QStringLiteral("transparent");
    // The item counts as hidden only when it falls entirely outside the area of some clipping
    // ancestor; the first such ancestor is named. An item that is partly inside counts as drawn.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).intersects(rect))
            return QStringLiteral("outside ") + describe(up);
    }
    return {};
}

QString KeyboardWalk::currentRowKeys(QQuickWindow* window, QQuickItem* list)
{
    // The current item is read again at each check because the key presses change it.
    const auto current = [list] { return list->property("currentItem").value<QQuickItem*>(); };
    const auto check = [&](const QString& when) -> QString {
        QQuickItem* row = current();
        QQuickItem* focused = window->activeFocusItem();
        if (!row || !isInside(focused, row))
            return when + QStringLiteral(": the focus is on ") + describe(focused) + QStringLiteral(", not the current row");
        if (!drawnRing(focused))
            return when + QStringLiteral(": no ring on ") + describe(focused);
        if (const QString why = notDrawn(window, focused); !why.isEmpty())
            return when + QStringLiteral(": ") + describe(focused) + QStringLiteral(" not drawn: ") + why;
        return {};
    };
    if (const QString wrong = check(QStringLiteral("in the list")); !wrong.isEmpty())
        return wrong;
    // The list needs a row below the current one, since Down must raise the index by exactly 1.
    const int first = list->property("currentIndex").toInt();
    QTest::keyClick(window, Qt::Key_Down);
    if (list->property("currentIndex").toInt() != first + 1)
        return QStringLiteral("Down did not move the current row");
    if (const QString wrong = check(QStringLiteral("after Down")); !wrong.isEmpty())
        return wrong;
    QTest::keyClick(window, Qt::Key_Up);
    if (list->property("currentIndex").toInt() != first)
        return QStringLiteral("Up did not move the current row back");
    return check(QStringLiteral("after Up"));
}

KeyboardWalk KeyboardWalk::run(QQuickWindow* window, QQuickItem* scope, int limit)
{
    KeyboardWalk walk;
    if (!scope)
        scope = window->contentItem();
    QList<QQuickItem*> stops;
    collectStops(scope, stops);

    // QPointer turns an item deleted during the walk into null, and isInside then reports it as
    // inside nothing.
    QList<QPointer<QQuickItem>> focused;
    QQuickItem* first = nullptr;
    // The first press fixes the item that closes the cycle; a later press that returns to it stops
    // the walk without recording that item again.
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* item = window->activeFocusItem();
        if (i > 0 && item == first) {
            walk.closedCycle = true;
            break;
        }
        if (i == 0)
            first = item;
        focused << item;
        const QString name = describe(item);
        walk.reached << name;
        // A reason from notDrawn takes precedence; only items that are drawn are checked for a
        // ring.
        if (const QString why = notDrawn(window, item); !why.isEmpty())
            walk.unringed << name + QStringLiteral(" (") + why + QLatin1Char(')');
        else if (!drawnRing(item))
            walk.unringed << name;
    }
    for (QQuickItem* stop : std::as_const(stops)) {
        // A stop counts as reached when any focused item is the stop or lies inside it, so a
        // control whose focus lands on an inner item still counts.
        const bool reached = std::any_of(focused.cbegin(), focused.cend(),
                                         [stop](const QPointer<QQuickItem>& item) { return isInside(item, stop); });
        if (!reached)
            walk.missed << describe(stop);
    }
    return walk;
}

bool KeyboardWalk::reachedName(const QString& name) const
{
    // For example, "save" matches "save", "save in page", "text in page/save" and "text in save".
    return std::any_of(reached.cbegin(), reached.cend(), [&name](const QString& line) {
        return line == name || line.startsWith(name + QStringLiteral(" in ")) || line.contains(QLatin1Char('/') + name)
               || line.contains(QStringLiteral(" in ") + name);
    });
}

QString KeyboardWalk::report() const
{
    QStringList lines;
    if (!closedCycle)
        lines << QStringLiteral("focus never came back to the first control");
    if (!unringed.isEmpty())
        lines << QStringLiteral("no ring on: ") + unringed.join(QStringLiteral("; "));
    if (!missed.isEmpty())
        lines << QStringLiteral("never reached: ") + missed.join(QStringLiteral("; "));
    // The reached list is always included, even when everything passed.
    lines << QStringLiteral("reached: ") + reached.join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n'));
}
