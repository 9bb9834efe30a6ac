#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Keeps the keyboard focus in a pane when the control holding it goes away,
// as a button does once pressed: disabled, unloaded, or hidden (a hidden
// control keeps the focus, drawn nowhere) while its work runs. The focus
// would fall back to the window, and the next Tab start again at the
// window's first control; instead it goes on to the first of the heirs that
// is shown and enabled, as soon as one is and `ready` holds. A dialog opened
// from the pane keeps the pane's claim while it is open. Moving the focus
// anywhere else ends the wait. A pane hidden or disabled (another tool is
// shown) takes nothing.
//
//   scope  the pane whose controls it keeps
//   heirs  objectNames below scope, best first: the first shown, enabled one
//          that takes Tab gets the focus, or else the first control inside it
//          that does (the rows of a list)
//   ready  false holds the hand-over (while the pane's work still runs)
//
//   FocusKeeper { scope: pane; heirs: ["restore", "clean", "scan"] }
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList heirs READ heirs WRITE setHeirs NOTIFY heirsChanged)
    Q_PROPERTY(bool ready READ isReady WRITE setReady NOTIFY readyChanged)
public:
    explicit FocusKeeper(QObject* parent = nullptr);

    QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);
    QStringList heirs() const { return m_heirs; }
    void setHeirs(const QStringList& heirs);
    bool isReady() const { return m_ready; }
    void setReady(bool ready);

signals:
    void scopeChanged();
    void heirsChanged();
    void readyChanged();

private:
    void watchWindow();
    void focusMoved();
    void lastHidden();
    void setOrphaned(bool orphaned);
    void handOver();
    bool shown() const;

    QPointer<QQuickItem> m_scope;
    QStringList m_heirs;
    bool m_ready = true;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusWatch;
    // The control that had the focus last, and the watch on its visibility.
    QPointer<QQuickItem> m_last;
    QMetaObject::Connection m_lastWatch;
    // The focus was last in scope, or in a dialog over the window since.
    bool m_holding = false;
    bool m_orphaned = false;
    // What takes the place of the pressed control may come later (once the
    // work has ended): look again until it shows.
    QTimer m_retry;
};
