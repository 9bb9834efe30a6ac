#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

// Walks a window's focus chain with Tab only, as a keyboard user does, and
// records where focus went and whether each focused control drew its ring
// (a visible, opaque item named "focusRing" inside it). Focus on nothing,
// fallen back to the window, or on a control not drawn (hidden, transparent,
// of no size, or outside the clipped view that holds it) counts as no ring.
struct KeyboardWalk {
    // Presses Tab until focus comes back to where the walk's first press put
    // it (at most `limit` presses). Tab stops are looked for below `scope`
    // (the window's content by default; a dialog's own item when it is modal).
    static KeyboardWalk run(QQuickWindow* window, QQuickItem* scope = nullptr, int limit = 200);

    // One line per focused control: its name (or type) and its place.
    QStringList reached;
    // Focused controls that drew no ring.
    QStringList unringed;
    // Visible, enabled controls that take Tab but were never focused.
    QStringList missed;
    bool closedCycle = false;

    bool ok() const { return closedCycle && unringed.isEmpty() && missed.isEmpty(); }
    QString report() const;
    // The focused control is `name`, or an item inside one of that name.
    bool reachedName(const QString& name) const;

    // Describes `item` for a report: objectName, else its type, and the
    // names of its named ancestors.
    static QString describe(const QQuickItem* item);
    // The ring `control` draws now (inside it, or beside it for a text
    // field; a menu's entry: itself while highlighted), or nullptr.
    static QQuickItem* drawnRing(QQuickItem* control);
    // Why the focused `item` of `window` shows nothing to the user (nothing,
    // the window itself, hidden, outside its view), or an empty text when it
    // is drawn.
    static QString notDrawn(QQuickWindow* window, QQuickItem* item);
    // A list that keeps a current row, with the keyboard focus in it: the
    // focus is on the current row, which draws its ring in sight, and Down
    // then Up move it there and back. An empty text when so, else what went
    // wrong.
    static QString currentRowKeys(QQuickWindow* window, QQuickItem* list);
    // `item` is `ancestor` or lies inside it.
    static bool within(const QQuickItem* item, const QQuickItem* ancestor);
};
