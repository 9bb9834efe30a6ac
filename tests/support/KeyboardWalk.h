#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

// Walks a window's focus chain with Tab only, as a keyboard user does, and
// records where focus went and whether each focused control drew its ring
// (a visible, opaque item named "focusRing" inside it).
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
    // field), or nullptr.
    static QQuickItem* drawnRing(QQuickItem* control);
};
