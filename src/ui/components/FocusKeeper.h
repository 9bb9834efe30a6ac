#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Keeps the keyboard focus on a control the user sees, with its ring drawn.
//
// A control that goes away while it holds the focus (disabled, unloaded, or
// hidden: a hidden control keeps the focus, drawn nowhere, and would take the
// next Return) never keeps it: the focus goes on to the first of the heirs
// that is shown and enabled or, without one, to the control after it in Tab
// order (before it, when Tab would leave the scope; else the scope's first
// control, so that it stays in the scope while the scope has one), as soon
// as one is there and `ready` holds. So does a focus given back to a control
// that is hidden or disabled by then (a closing popup hands it back to the
// control that opened it). A control back by then (enabled again once its
// work ended) keeps the focus, unless it is one that yields: then the first
// heir takes it. A control that yields never takes a focus handed on unless
// it is named among the heirs, where it takes its rank. The
// control the focus goes to draws its ring. A dialog or a menu opened from
// the scope keeps the scope's claim while it is open, and keeps the focus
// itself; moving the focus anywhere else ends the wait. A scope hidden or
// disabled (another tool is shown) takes nothing.
//
// A control that gets the focus back without a key (the window was left and
// activated again, a popup closed) draws its ring again when it had it.
//
// Keepers nest: for a control inside several scopes, the keeper of the
// innermost one acts (a pane's keeper with its heirs, inside the window's).
//
//   scope  the item whose controls it keeps
//   heirs  objectNames below scope, best first: the first shown, enabled one
//          that takes Tab gets the focus, or else the first control inside it
//          that does (the rows of a list; one shown without such a control
//          yet holds the heirs after it until the window's next frame has
//          laid it out); none: the next control in Tab order
//   yields objectNames of controls that never take a focus handed on (but
//          as heirs) and
//          that, once gone with the focus, leave it to the heirs even when
//          they are back (the footer's button that removes: a key that lands
//          there by itself would remove at the next Return)
//   ready  false holds the hand-over (while the pane's work still runs)
//
//   FocusKeeper { scope: pane; heirs: ["restore", "clean", "scan"] }
//   FocusKeeper { scope: window.contentItem }
//   FocusKeeper { id: keeper; scope: window.contentItem; heirs: ["scan"] }   keeper.handOn()
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList heirs READ heirs WRITE setHeirs NOTIFY heirsChanged)
    Q_PROPERTY(QStringList yields READ yields WRITE setYields NOTIFY yieldsChanged)
    Q_PROPERTY(bool ready READ isReady WRITE setReady NOTIFY readyChanged)
public:
    explicit FocusKeeper(QObject* parent = nullptr);
    ~FocusKeeper() override;

    QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);
    QStringList heirs() const { return m_heirs; }
    void setHeirs(const QStringList& heirs);
    QStringList yields() const { return m_yields; }
    void setYields(const QStringList& yields);
    bool isReady() const { return m_ready; }
    void setReady(bool ready);

    // Hands the focus to the heirs as if the control that had it went away
    // (as soon as one shows), unless a control still holds it: after the
    // window's content was replaced (the onboarding by the main view).
    Q_INVOKABLE void handOn();

signals:
    void scopeChanged();
    void heirsChanged();
    void yieldsChanged();
    void readyChanged();

private:
    void watchWindow();
    void focusMoved();
    void lastChanged();
    void setOrphaned(bool orphaned);
    void handOver();
    bool shown() const;
    // This keeper acts for `item`: its scope is the innermost of the window's
    // keepers' scopes around it.
    bool owns(const QQuickItem* item) const;
    void remember(QQuickItem* control);
    void keepRing(QQuickItem* control);
    // `control` went away with the focus and yields it to the heirs.
    bool yieldsFocus(const QQuickItem* control) const;
    // `control` is named in `yields`.
    bool yields(const QQuickItem* control) const;
    // `control` may take a focus handed on: it takes Tab and does not yield.
    bool takesHandOver(const QQuickItem* control) const;
    // `heir` is shown without a control that takes Tab: true until the
    // window has drawn one frame since (which lays it out), so that a lower
    // heir does not take the focus meant for it.
    bool waitsForFrame(QQuickItem* heir);

    QPointer<QQuickItem> m_scope;
    QStringList m_heirs;
    QStringList m_yields;
    bool m_ready = true;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_activeWatch;
    QMetaObject::Connection m_frameWatch;
    quint64 m_frames = 0; // frames the window has laid out
    // The heir shown without a control yet, and the frame count when it was seen.
    QPointer<QQuickItem> m_settling;
    quint64 m_settlingSince = 0;
    // The window was active and is not now (another window has the keys).
    bool m_away = false;
    // The control that had the focus last, the watches on its visibility and
    // state, and the control after it in Tab order when it came.
    QPointer<QQuickItem> m_last;
    QMetaObject::Connection m_lastWatch[2];
    QPointer<QQuickItem> m_next;
    // The control that went away (hidden, disabled, unloaded) with the
    // focus, until the focus has been handed on.
    QPointer<QQuickItem> m_wentAway;
    // The last control of the scope that held the focus with its ring drawn.
    QPointer<QQuickItem> m_ringed;
    // The focus was last in scope, or in a dialog over the window since.
    bool m_holding = false;
    bool m_orphaned = false;
    // What takes the place of the pressed control may come later (once the
    // work has ended): look again until it shows.
    QTimer m_retry;
};

// The keyboard focus follows a click on a control that takes the focus only
// by Tab (the sidebar's rows): the clicked control takes it, with its ring
// when the control that had the focus drew its ring (a keyboard user who
// clicked), else without, so no ring stays on the control left behind.
//
//   SidebarRow { onPressed: ClickFocus.take(control) }
class ClickFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ClickFocus(QObject* parent = nullptr) : QObject(parent) {}
    // Nothing when `control` has the focus already or is gone.
    Q_INVOKABLE static void take(QQuickItem* control);
};
