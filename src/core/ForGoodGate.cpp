/*
 * Holds at most one pending removal-for-good in m_request, and every change to it goes through
 * setRequest(), which rewires the watch connections and emits changed(). requestEmptyTrash() and
 * ask() either act at once, when asksFirst() says the questions are off, or store a Request that
 * confirm() later moves out and runs. While an emptying request is open, its monitor's signals
 * call recheck(), which drops the request once canEmpty() fails and otherwise re-emits changed().
 * The texts are not stored: question() builds them on each read. start() hands the emptying to a
 * coroutine that runs the callback after the monitor's empty() completes.
 */
#include "core/ForGoodGate.h"

#include "core/TrashMonitor.h"
#include "core/TrashQuestion.h"
#include "platform/Defaults.h"

#include <QCoroTask>
#include <QJSEngine>

ForGoodGate::ForGoodGate(QObject* parent) : QObject(parent) {}

ForGoodGate::~ForGoodGate()
{
    for (const QMetaObject::Connection& watch : std::as_const(m_watches))
        disconnect(watch);
}

ForGoodGate& ForGoodGate::shared()
{
    static ForGoodGate* instance = new ForGoodGate(nullptr); // lives until the process ends
    return *instance;
}

ForGoodGate* ForGoodGate::create(QQmlEngine*, QJSEngine*)
{
    ForGoodGate* instance = &shared();
    // CppOwnership keeps the QML engine from deleting the shared instance when it is done with the
    // singleton.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool ForGoodGate::asksFirst(const Defaults* defaults)
{
    const Defaults& store = defaults ? *defaults : Defaults::shared();
    return store.boolValue(QString::fromLatin1(Defaults::confirmDelete)) != false;
}

bool ForGoodGate::canEmpty(const TrashMonitor& trash)
{
    // All four must hold; for example, a readable Trash with 3 items from which items are being
    // put back still gives false.
    return trash.isReadable() && trash.itemCount() > 0 && !trash.isEmptying() && !trash.isRestoring();
}

void ForGoodGate::requestEmptyTrash(TrashMonitor& trash, Control from, int movedByClean, std::function<void()> emptied)
{
    // Such a request returns before setRequest(), so an open question stays as it was.
    if (from == None || !canEmpty(trash))
        return;
    Request request;
    request.from = from;
    request.emptiesTrash = true;
    request.trash = &trash;
    request.movedByClean = movedByClean;
    request.emptied = std::move(emptied);
    if (!asksFirst()) {
        // Clearing first closes any earlier question and emits changed() before the emptying
        // starts.
        setRequest(std::nullopt);
        start(std::move(request));
        return;
    }
    // Replacing an open request drops its callbacks unrun, which answers the earlier question as
    // Cancel.
    setRequest(std::move(request));
}

void ForGoodGate::ask(Control from, ForGoodQuestion question, QObject* asker, std::function<void()> removal)
{
    // Without an asker or a removal there is nothing to run on confirm, so the call is ignored.
    if (from == None || !asker || !removal)
        return;
    if (!asksFirst()) {
        setRequest(std::nullopt);
        removal();
        return;
    }
    Request request;
    request.from = from;
    request.question = std::move(question);
    request.asker = asker;
    request.removal = std::move(removal);
    setRequest(std::move(request));
}

std::optional<ForGoodQuestion> ForGoodGate::question() const
{
    if (!m_request)
        return std::nullopt;
    // Other removals show the texts fixed when they were asked.
    if (!m_request->emptiesTrash)
        return m_request->question;
    // The monitor is held through a QPointer, which reads null once the monitor is destroyed.
    if (!m_request->trash)
        return std::nullopt;
    const TrashMonitor& trash = *m_request->trash;
    // Built anew on every read from the monitor's current count and size, so the dialog's texts
    // follow the Trash while it is open.
    return TrashQuestion::question(trash.itemCount(), trash.bytes(), m_request->movedByClean);
}

QString ForGoodGate::title() const
{
    const std::optional<ForGoodQuestion> asked = question();
    return asked ? asked->title : QString();
}

QString ForGoodGate::message() const
{
    const std::optional<ForGoodQuestion> asked = question();
    return asked ? asked->message : QString();
}

QString ForGoodGate::confirmTitle() const
{
    const std::optional<ForGoodQuestion> asked = question();
    return asked ? asked->confirmTitle : QString();
}

QString ForGoodGate::cancelTitle() { return TrashQuestion::cancelTitle(); }

void ForGoodGate::confirm()
{
    if (!m_request)
        return;
    // The request is moved out and cleared before anything runs, so a removal or emptying that
    // asks again opens a fresh question instead of having it cleared by this call.
    Request request = std::move(*m_request);
    setRequest(std::nullopt);
    if (!request.emptiesTrash) {
        // The asker is checked again through its QPointer; the removal runs only while the asker
        // still exists.
        if (request.asker)
            request.removal();
        return;
    }
    // Checked again because the Trash may have changed while the dialog was open; when it can no
    // longer be emptied, confirming only closes the question.
    if (request.trash && canEmpty(*request.trash))
        start(std::move(request));
}

void ForGoodGate::cancel() { setRequest(std::nullopt); }

void ForGoodGate::cancel(Control from)
{
    // Only that control's question closes; for example, cancel(TrayPopover) leaves an open
    // TrashRow question alone.
    if (askedBy() == from)
        setRequest(std::nullopt);
}

void ForGoodGate::withdraw(const QObject* asker)
{
    // A null asker never matches, not even an emptying request, whose asker is null.
    if (m_request && asker && m_request->asker == asker)
        setRequest(std::nullopt);
}

void ForGoodGate::start(Request request)
{
    emit emptyingStarted(request.from);
    // The coroutine lambda is called at once and takes the monitor and callback by value, since
    // the Request ends when start() returns; the byte count from empty() is not used.
    [](QPointer<TrashMonitor> trash, std::function<void()> emptied) -> QCoro::Task<> {
        QCoro::Task<qint64> emptying = trash->empty();
        co_await emptying;
        if (emptied)
            emptied();
    }(request.trash, std::move(request.emptied));
}

void ForGoodGate::setRequest(std::optional<Request> request)
{
    // Old watches go first, so signals from a previous monitor or asker can no longer reach
    // recheck() or clear the new request.
    for (const QMetaObject::Connection& watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    // Clearing when nothing was open emits nothing; replacing one question with another emits
    // once.
    const bool wasAsking = m_request.has_value();
    m_request = std::move(request);
    if (m_request && m_request->trash) {
        TrashMonitor* trash = m_request->trash;
        // The message follows the monitor's figures; a Trash that cannot be
        // emptied any more withdraws the question.
        for (auto signal : {&TrashMonitor::itemCountChanged, &TrashMonitor::bytesChanged,
                            &TrashMonitor::isReadableChanged, &TrashMonitor::isEmptyingChanged})
            m_watches << connect(trash, signal, this, &ForGoodGate::recheck);
        // Without this the QPointer would only turn null and the question would stay open with
        // empty texts.
        m_watches << connect(trash, &QObject::destroyed, this, [this] { setRequest(std::nullopt); });
    }
    // A question whose asker went is nobody's to answer.
    if (m_request && m_request->asker)
        m_watches << connect(m_request->asker, &QObject::destroyed, this, [this] { setRequest(std::nullopt); });
    if (wasAsking || m_request)
        emit changed();
}

void ForGoodGate::recheck()
{
    // Only emptying requests close here; other questions are not affected by the Trash.
    if (m_request && m_request->emptiesTrash && (!m_request->trash || !canEmpty(*m_request->trash))) {
        setRequest(std::nullopt);
        return;
    }
    // The figures changed, so changed() makes bound texts read question() again.
    emit changed();
}
