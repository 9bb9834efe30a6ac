/*
 * Hosts the popover content in a frameless, always-on-top tool window. open() tears down any
 * earlier opening, builds a new item from the component, parents it to the window and sizes and
 * places the window through fit() and place(). close() hides the window, schedules the item's
 * deletion, then either starts the focus-loss timer or hands activation back, and emits dismissed.
 * The activeChanged handler closes the window only after it has been active during this opening,
 * so an inactive state before activation is granted does not close it.
 */
#include "menubar/MenuBarPopover.h"

#include "ui/components/Palette.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>

MenuBarPopover::MenuBarPopover(QQmlEngine& engine, const QUrl& content)
    : m_engine(engine), m_component(std::make_unique<QQmlComponent>(&engine, content))
{
    setObjectName(QStringLiteral("menuBarPopover"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setColor(Palette::sidebar());
    setTitle(QStringLiteral("Morvane"));
    connect(this, &QWindow::activeChanged, this, [this] {
        if (isActive()) {
            m_wasActive = true;
        } else if (m_wasActive && isVisible()) {
            close(true);
        }
    });
}

MenuBarPopover::~MenuBarPopover() { delete m_content; }

bool MenuBarPopover::open(const QVariantMap& properties, const QRect& anchor)
{
    // The earlier content is dropped first, so two items never stack; when something was shown
    // this emits dismissed(false).
    dismiss();
    if (m_component->isError()) {
        qWarning().noquote() << "Menu-bar popover:" << m_component->errorString();
        return false;
    }
    QObject* created = m_component->createWithInitialProperties(properties, m_engine.rootContext());
    auto* item = qobject_cast<QQuickItem*>(created);
    // A root that is not a QQuickItem is deleted. The warning is printed only when the component
    // recorded an error.
    if (!item) {
        delete created;
        if (m_component->isError())
            qWarning().noquote() << "Menu-bar popover:" << m_component->errorString();
        return false;
    }
    m_content = item;
    // C++ ownership keeps the engine's garbage collector off the item; close() or the destructor
    // frees it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(contentItem());
    // Refitting on implicit size changes lets the window follow content that grows or shrinks
    // while open.
    connect(item, &QQuickItem::implicitWidthChanged, this, &MenuBarPopover::fit);
    connect(item, &QQuickItem::implicitHeightChanged, this, &MenuBarPopover::fit);
    m_anchor = anchor;
    // Reset so the activeChanged handler waits for this opening's own activation.
    m_wasActive = false;
    // Closed by a key, the popover gives the keys back to the window that had them.
    QWindow* focused = QGuiApplication::focusWindow();
    m_returnTo = focused != this ? focused : nullptr;
    fit();
    show();
    requestActivate();
    return true;
}

void MenuBarPopover::dismiss() { close(false); }

void MenuBarPopover::close(bool byFocusLoss)
{
    // Nothing shown: returns without emitting dismissed, so repeated dismiss() calls are silent.
    if (!m_content && !isVisible())
        return;
    m_wasActive = false;
    hide();
    // Deleted later: a click handler of the content may be running.
    if (m_content)
        m_content->deleteLater();
    m_content = nullptr;
    // On a focus loss another window already holds the focus, so only the timer starts. That timer
    // lets the controller ignore the tray click that caused the loss.
    if (byFocusLoss)
        m_focusLoss.start();
    else if (m_returnTo && m_returnTo->isVisible())
        m_returnTo->requestActivate();
    m_returnTo = nullptr;
    emit dismissed(byFocusLoss);
}

void MenuBarPopover::fit()
{
    if (!m_content)
        return;
    // Rounded up and at least 1, so zero-sized content never gives an empty window.
    const QSize size(qMax(1, qCeil(m_content->implicitWidth())), qMax(1, qCeil(m_content->implicitHeight())));
    m_content->setSize(size);
    resize(size);
    // The screen under the anchor's centre, else the window's own, else the primary. With no
    // screen at all, the area is the window's size at the origin.
    QScreen* target = QGuiApplication::screenAt(m_anchor.center());
    if (!target)
        target = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = target ? target->availableGeometry() : QRect(QPoint(0, 0), size);
    setPosition(place(m_anchor, size, area));
}

void MenuBarPopover::keyPressEvent(QKeyEvent* event)
{
    // The content first: an open question closes on Escape by itself.
    QQuickWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && !event->isAccepted()) {
        event->accept();
        close(false);
    }
}

QPoint MenuBarPopover::place(const QRect& anchor, const QSize& size, const QRect& screen, int gap)
{
    // Example: anchor (100,0, 24×24), size 260×300, screen 1920×1080, gap 4. Then below = 23+1+4 =
    // 28 and roomBelow = 1052 ≥ 300, so y = 28. x = 100 + (24−260)/2 = −18, clamped to 0.
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    const int roomBelow = screen.bottom() + 1 - below;
    const int roomAbove = anchor.top() - gap - screen.top();
    int y;
    if (roomBelow >= size.height())
        y = below;
    else if (roomAbove >= size.height())
        y = above;
    else
        y = roomBelow >= roomAbove ? below : above;
    int x = anchor.left() + (anchor.width() - size.width()) / 2;
    // Inside the screen where the window fits; at its top-left edge where not.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height()));
    return {x, y};
}
