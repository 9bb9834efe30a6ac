/*
 * Hands one turn among the tools' automatic launch scans and keeps each tool's latest totals.
 * beginAutoScan() awaits a TurnAwaiter, which takes the turn at once when m_busy is false, or else
 * parks its coroutine handle in a shared Turn at the back of m_waiting. finishTurn() either clears
 * busy or picks the best-ranked waiter, moves its Turn to m_handingOver and resumes it from a
 * posted call with busy still set. The destructor answers any Turn still queued or being handed
 * over with false.
 */
#include "core/ScanCoordinator.h"

#include "platform/Defaults.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QQmlEngine>

// Parks the calling coroutine at the end of the queue unless the turn is free.
class ScanCoordinator::TurnAwaiter {
public:
    TurnAwaiter(ScanCoordinator& coordinator, QString key) : m_coordinator(coordinator), m_key(std::move(key)) {}
    // Takes a free turn right here, so the coroutine never suspends; m_turn stays empty and
    // await_resume reports true.
    bool await_ready() const
    {
        if (m_coordinator.m_busy)
            return false;
        m_coordinator.setBusy(true);
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Shared with the queue, so whoever resumes the handle sets granted where the awaiter
        // still reads it.
        m_turn = std::make_shared<Turn>();
        m_turn->handle = handle;
        m_coordinator.m_waiting.push_back({m_key, m_turn});
    }
    // True when the turn was handed over (with `busy` kept true); false when
    // the coordinator went away first.
    bool await_resume() const noexcept { return !m_turn || m_turn->granted; }

private:
    ScanCoordinator& m_coordinator;
    QString m_key;
    std::shared_ptr<Turn> m_turn;
};

void ScanCoordinator::Turn::resume(bool withTurn)
{
    // Keeps a handle from being resumed twice.
    if (resumed)
        return;
    resumed = true;
    // Set before resuming, so await_resume sees the outcome.
    granted = withTurn;
    handle.resume();
}

const QStringList& ScanCoordinator::toolPriority()
{
    static const QStringList order = {
        QStringLiteral("smartScan"), QStringLiteral("systemData"), QStringLiteral("uninstaller"),
        QStringLiteral("privacy"),   QStringLiteral("largeFiles"), QStringLiteral("storage"),
        QStringLiteral("duplicates"),
    };
    return order;
}

int ScanCoordinator::rank(const QString& key)
{
    const qsizetype index = toolPriority().indexOf(key);
    // Listed keys rank by position (smartScan 0, duplicates 6); any other key ranks 7, after all
    // of them.
    return index < 0 ? int(toolPriority().size()) : int(index);
}

ScanCoordinator::ScanCoordinator(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(&defaults) {}

ScanCoordinator::~ScanCoordinator()
{
    // Taken out first: a resumed caller must find nothing of this coordinator.
    QList<std::shared_ptr<Turn>> pending = std::exchange(m_handingOver, {});
    // Emptied before any resume, so code resumed with false finds no queue entries of this
    // coordinator.
    for (const Waiter& waiter : std::exchange(m_waiting, {}))
        pending << waiter.turn;
    for (const std::shared_ptr<Turn>& turn : pending)
        turn->resume(false);
}

ScanCoordinator& ScanCoordinator::shared()
{
    // Built with no Defaults, so defaults() falls back to Defaults::shared().
    static ScanCoordinator* instance = new ScanCoordinator;
    return *instance;
}

ScanCoordinator* ScanCoordinator::create(QQmlEngine*, QJSEngine*)
{
    ScanCoordinator* coordinator = &shared();
    // Tells the QML engine not to delete the shared instance.
    QQmlEngine::setObjectOwnership(coordinator, QQmlEngine::CppOwnership);
    return coordinator;
}

std::optional<ScanCoordinator::Total> ScanCoordinator::total(const QString& key) const
{
    const auto it = m_totals.constFind(key);
    if (it == m_totals.cend())
        return std::nullopt;
    return *it;
}

void ScanCoordinator::setTotal(const QString& key, const Total& total)
{
    m_totals.insert(key, total);
    // Emitted even when the new total equals the old.
    emit totalsChanged();
}

QCoro::Task<bool> ScanCoordinator::beginAutoScan(QString key, CancelToken cancel)
{
    // Read at every call, so a changed setting takes effect on the next request.
    if (!isBackgroundScanOnLaunchEnabled())
        co_return false;
    if (m_completedAutoScans.contains(key))
        co_return false;
    // Recorded before the wait, so a second request during it is refused.
    m_completedAutoScans.insert(key);
    QCoro::Task<bool> turn = waitForTurn(key);
    const bool held = co_await turn;
    if (!held)
        co_return false; // the coordinator is gone
    // The turn was taken even though cancelled, so it must be passed on before answering false.
    if (cancel.isCancelled()) {
        finishTurn();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ScanCoordinator::waitForTurn(QString key)
{
    TurnAwaiter awaiter(*this, std::move(key));
    co_return co_await awaiter;
}

void ScanCoordinator::finishTurn()
{
    // Nothing to hand on when no turn is held.
    if (!m_busy)
        return;
    if (m_waiting.empty()) {
        setBusy(false);
        return;
    }
    auto chosen = m_waiting.begin();
    // With waiting keys storage, privacy, largeFiles (ranks 5, 3, 4), privacy is chosen.
    int best = rank(chosen->key);
    for (auto it = std::next(m_waiting.begin()); it != m_waiting.end(); ++it) {
        const int r = rank(it->key);
        if (r < best) { // strictly smaller: the earliest queued wins among equals
            best = r;
            chosen = it;
        }
    }
    const std::shared_ptr<Turn> turn = chosen->turn;
    m_waiting.erase(chosen);
    // The turn passes straight to the chosen waiter (busy stays true); it
    // continues from the event loop, not inside this call.
    m_handingOver << turn;
    // Listed in m_handingOver until the posted call runs, so a coordinator destroyed in between
    // still answers the waiter with false.
    postTo(this, [this, turn] {
        m_handingOver.removeOne(turn);
        turn->resume(true);
    });
}

bool ScanCoordinator::isBackgroundScanOnLaunchEnabled() const
{
    return defaults().boolValue(QString::fromLatin1(Defaults::backgroundScanOnLaunch), true);
}

Defaults& ScanCoordinator::defaults() const { return m_defaults ? *m_defaults : Defaults::shared(); }

QStringList ScanCoordinator::waitingKeys() const
{
    QStringList keys;
    for (const Waiter& w : m_waiting)
        keys << w.key;
    return keys;
}

void ScanCoordinator::setBusy(bool busy)
{
    // Emits only on a real change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QVariantMap ScanCoordinator::totalsForQml() const
{
    QVariantMap map;
    for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it) {
        map.insert(it.key(), QVariantMap{{QStringLiteral("bytes"), it->bytes},
                                         {QStringLiteral("items"), it->items},
                                         {QStringLiteral("measuredAt"), it->measuredAt}});
    }
    return map;
}

QCoro::Task<> ScanCoordinator::runAutoScan(QString key, CancelToken cancel, QPointer<QObject> owner, AutoScan scan)
{
    // Nothing is asked here, so the key is not recorded as having had its automatic scan.
    if (!owner || scan.isBusy())
        co_return;
    QCoro::Task<bool> asking = beginAutoScan(std::move(key), cancel);
    const bool turn = co_await asking;
    if (!turn)
        co_return;
    // Checked again, since the wait for the turn can be long.
    if (!owner || scan.isBusy()) {
        // Gone, or the user started a run while this one waited for its turn.
        finishTurn();
        co_return;
    }
    scan.start();
    const QDeadlineTimer deadline(scan.cap);
    // Ends when the owner goes, the run ends, the cap passes, or a cancel is seen after a nap;
    // with the 900-second default cap and 250 ms naps, at most about 3600 looks.
    while (owner && scan.isRunning() && !deadline.hasExpired()) {
        QCoro::Task<> nap = QCoro::sleepFor(scan.pollInterval);
        co_await nap;
        if (cancel.isCancelled())
            break;
    }
    // Reached on every path that held the turn after start, so the next waiter always gets it.
    finishTurn();
}
