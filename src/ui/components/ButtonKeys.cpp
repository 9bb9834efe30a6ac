#include "ui/components/ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool isReturn(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button (any Qt Quick Templates button) that holds its window's keyboard
// focus.
bool isFocusedButton(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    return item && item->inherits("QQuickAbstractButton") && item->window()
           && item->window()->activeFocusItem() == item;
}

} // namespace

void ButtonKeys::install()
{
    static ButtonKeys* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ButtonKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_resending || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isReturn(key))
        return false;
    // The override is asked of the window or of its focused item; accepted,
    // the key goes to the item instead of a shortcut.
    if (type == QEvent::ShortcutOverride) {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (!isFocusedButton(window ? window->activeFocusItem() : watched))
            return false;
        event->accept();
        return true;
    }
    if (!isFocusedButton(watched))
        return false;
    // The button's own handlers first (a Keys.onReturnPressed); else it is
    // pressed as by Space.
    m_resending = true;
    event->setAccepted(false);
    QCoreApplication::sendEvent(watched, event);
    m_resending = false;
    if (event->isAccepted())
        return true;
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    event->setAccepted(space.isAccepted());
    return true;
}
