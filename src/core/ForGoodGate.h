#pragma once

#include "core/ForGoodQuestion.h"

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

// The one way to what deletes for good, and the one question before it.
// Every control that empties the Trash (the sidebar's Trash row, the smart
// scan's cleaned banner, System Data's banner, the tray popover) asks here:
// "Empty the Trash?" with the count and size the monitor shows. So do
// Privacy's Clear and the Uninstaller's Uninstall of a Flatpak app, with a
// question of their own (ask()). ForGoodDialog shows the question next to
// the control that asked, Cancel focused. The smart scan's clean asks by the
// same rule (asksFirst()) before it deletes anything for good.
//
// The rule: the question is asked unless the user turned the questions off
// (confirmDelete stored as false); then the removal starts at once. Nothing
// is asked, and nothing emptied, while the Trash cannot be emptied: unread,
// unreadable, empty, being emptied, or while items are put back from it.
// Nothing is removed before the answer, and nothing on Cancel.
//
// One question at a time: a request while another is open replaces it (the
// earlier one is answered "Cancel"). A question whose Trash became empty or
// unreadable meanwhile, or whose monitor or asker went, is withdrawn.
//
// Main thread only.
class ForGoodGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Which control's question is open; None when none is.
    Q_PROPERTY(Control askedBy READ askedBy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    // The controls that delete for good: those that empty the Trash, then
    // Privacy's Clear and the Uninstaller's Uninstall of a Flatpak app.
    enum Control { None, TrashRow, CleanedBanner, SystemDataBanner, TrayPopover, PrivacyClear, FlatpakUninstall };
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
    // `from` (not a Trash control) is about to delete for good what
    // `question` names, on behalf of `asker`, by `removal`. With the
    // questions off `removal` runs now; else the question opens and
    // `removal` runs on its confirm, never on Cancel. `asker` going (or
    // withdraw(asker)) withdraws the question unanswered.
    void ask(Control from, ForGoodQuestion question, QObject* asker, std::function<void()> removal);

    Control askedBy() const { return m_request ? m_request->from : None; }
    // The open question's texts; empty when none is open.
    QString title() const;
    QString message() const;
    QString confirmTitle() const;
    static QString cancelTitle();

    // The question's confirming button: closes it and runs what it asked
    // about (empties the Trash, unless it cannot be emptied by now).
    // Nothing when no question is open.
    Q_INVOKABLE void confirm();
    // The question's "Cancel", or its dialog closed another way; nothing
    // when no question is open.
    Q_INVOKABLE void cancel();
    // Withdraws the question of `from` only (its window closed).
    void cancel(Control from);
    // Withdraws the question `asker` asked, if it is open.
    void withdraw(const QObject* asker);

signals:
    void changed();
    // An emptying that passed the gate starts.
    void emptyingStarted(Control from);

private:
    struct Request {
        Control from = None;
        // Emptying the Trash: the question follows the monitor's figures.
        bool emptiesTrash = false;
        QPointer<TrashMonitor> trash;
        int movedByClean = 0;
        std::function<void()> emptied;
        // Any other removal: its question as asked, who asked, and the removal.
        ForGoodQuestion question;
        QPointer<QObject> asker;
        std::function<void()> removal;
    };
    std::optional<ForGoodQuestion> question() const;
    void setRequest(std::optional<Request> request);
    void recheck();
    void start(Request request);

    std::optional<Request> m_request;
    QList<QMetaObject::Connection> m_watches;
};
