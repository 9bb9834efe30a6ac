#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Tab and Shift+Tab through the controls of a list's rows in the order they
// are drawn, top to bottom and left to right. A list makes its rows as they
// scroll in or are inserted and Tab would follow that order: the items of a
// category opened late came after the last category. A control reached is
// scrolled into sight. Controls of hidden rows (set aside for reuse) are no
// stops. From the first or last control, Tab leaves the list as usual.
//
//   view  the ListView (any Flickable) whose rows' controls are ordered
//
//   DrawnTabOrder { id: order; view: list }
//   Keys.onDownPressed: order.step(focusedControl, true)
class DrawnTabOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
public:
    explicit DrawnTabOrder(QObject* parent = nullptr);

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);

    // Moves the focus from `from` (a control of the rows) to the next or
    // previous one as drawn; false, and the focus left alone, when there is
    // none that way.
    Q_INVOKABLE bool step(QQuickItem* from, bool forward);

signals:
    void viewChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    QList<QQuickItem*> stops() const;
    QQuickItem* content() const;
    void focus(QQuickItem* stop, bool forward);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
};
