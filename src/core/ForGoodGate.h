#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Defaults;
class QJSEngine;
class QQmlEngine;
class TrashMonitor;

// The one way to what deletes for good. Every control that empties the
// Trash (the sidebar's Trash row, the smart scan's cleaned banner, System
// Data's banner, the tray popover) asks here, and the question is put here:
// "Empty the Trash?" with the count and size the monitor shows, Cancel
// focused (EmptyTrashDialog shows it next to the control that asked). The
// smart scan's clean asks by the same rule (asksFirst()) before it deletes
// anything for good.
//
// The rule: the question is asked unless the user turned the questions off
// (confirmDelete stored as false); then the Trash is emptied at once. Nothing
// is asked, and nothing emptied, while the Trash cannot be emptied: unread,
// unreadable, empty, being emptied, or while items are put back from it.
//
// One question at a time: a request while another is open replaces it (the
// earlier one is answered "Cancel"). A question whose Trash became empty or
// unreadable meanwhile, or whose monitor went, is withdrawn.
//
// Main thread only.
class ForGoodGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Which control's question is open; None when none is.
    Q_PROPERTY(Control askedBy READ askedBy NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    // The controls that empty the Trash.
    enum Control { None, TrashRow, CleanedBanner, SystemDataBanner, TrayPopover };
    Q_ENUM(Control)

    // No default argument: QML (Qt 6.4) makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit ForGoodGate(QObject* parent);
    ~ForGoodGate() override;

    // The application's one gate, made on first use.
    static ForGoodGate& shared();
    // The QML singleton: shared(), owned by C++.
    static ForGoodGate* create(QQmlEngine*, QJSEngine*);

    // Whether a removal for good asks first: true unless confirmDelete is
    // stored as false in `defaults` (read now; the shared store when none).
    static bool asksFirst(const Defaults* defaults = nullptr);
    // Whether `trash` can be emptied now: readable, with items, no emptying
    // under way and nothing being put back.
    static bool canEmpty(const TrashMonitor& trash);

    // `from` asks to empty `trash` (which must outlive the question or be
    // destroyed, which withdraws it). With the questions off the emptying
    // starts at once; else the question opens. `movedByClean`: what the
    // clean the cleaned banner reports moved there (the message says when
    // the Trash holds more). `emptied` runs once the emptying has ended, on
    // the main thread; never when it does not start. Nothing while the
    // Trash cannot be emptied.
    void requestEmptyTrash(TrashMonitor& trash, Control from, int movedByClean = 0,
                           std::function<void()> emptied = {});

    Control askedBy() const { return m_request ? m_request->from : None; }
    static QString title();
    QString message() const;
    static QString confirmTitle();
    static QString cancelTitle();

    // The question's "Empty Trash": closes it and empties the Trash, unless
    // it cannot be emptied by now. Nothing when no question is open.
    Q_INVOKABLE void confirm();
    // The question's "Cancel", or its dialog closed another way; nothing
    // when no question is open.
    Q_INVOKABLE void cancel();
    // Withdraws the question of `from` only (its window closed).
    void cancel(Control from);

signals:
    void changed();
    // An emptying that passed the gate starts.
    void emptyingStarted(Control from);

private:
    struct Request {
        Control from = None;
        QPointer<TrashMonitor> trash;
        int movedByClean = 0;
        std::function<void()> emptied;
    };
    void setRequest(std::optional<Request> request);
    void recheck();
    void start(Request request);

    std::optional<Request> m_request;
    QList<QMetaObject::Connection> m_watches;
};
