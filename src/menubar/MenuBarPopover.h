#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

// The frameless window that holds the tray item's popover content. Every
// open() builds a new content item from the component, so each opening
// starts with fresh view state; the window itself is reused.
//
// The window sits next to its anchor (the tray item, or the pointer when the
// tray gives no place), follows the content's implicit height, and closes
// when it loses the focus or on Escape that its content leaves (an open
// question takes the first Escape). Closed by Escape or by the controller,
// it gives the keyboard back to the window that had it when it opened.
//
// Main thread only.
class MenuBarPopover : public QQuickWindow {
    Q_OBJECT
public:
    // `engine` builds the content and must outlive the window.
    MenuBarPopover(QQmlEngine& engine, const QUrl& content);
    ~MenuBarPopover() override;

    // Builds a new content item with `properties`, places the window next to
    // `anchor` (screen coordinates), shows it and asks for the focus. Returns
    // false, showing nothing, when the content cannot be built (the errors
    // are printed as warnings).
    bool open(const QVariantMap& properties, const QRect& anchor);
    // Hides the window and drops the content. Nothing when not shown.
    void dismiss();
    bool isShown() const { return isVisible(); }
    // The content of the current opening; nullptr while closed.
    QQuickItem* content() const { return m_content; }
    // Time since the window last closed because it lost the focus; invalid
    // when it never did.
    const QElapsedTimer& lastFocusLoss() const { return m_focusLoss; }

    // The top-left corner of a window of `size` next to `anchor` on `screen`
    // (its available area): centred under the anchor, `gap` below it, when
    // that fits; otherwise above it when that fits; otherwise on the side
    // with more room. Always moved inside the screen where the window fits.
    static QPoint place(const QRect& anchor, const QSize& size, const QRect& screen, int gap = 4);

signals:
    // The window closed; `byFocusLoss` tells why.
    void dismissed(bool byFocusLoss);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit();
    void close(bool byFocusLoss);

    QQmlEngine& m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    QPointer<QQuickItem> m_content;
    QRect m_anchor;
    bool m_wasActive = false;
    QPointer<QWindow> m_returnTo;
    QElapsedTimer m_focusLoss;
};
