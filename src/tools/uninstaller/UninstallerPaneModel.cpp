/*
 * Drives the uninstaller pane by reading the application list, reviewing one app's leftovers and
 * removing it, and shapes every text the pane shows from its flags. Each piece of work runs on a
 * QtConcurrent worker with a fresh engine from m_engineFactory. Each coroutine records the
 * generation of m_loadRun or m_reviewRun when it starts. After the worker finishes, the coroutine
 * resumes through QueuedResume, returns if the model is gone (QPointer), and drops its result when
 * a newer load, selection, return or removal has advanced that generation. Every worker future
 * goes through track, so the destructor can wait for all of them.
 */
#include "tools/uninstaller/UninstallerPaneModel.h"

#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/AppSources.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>


namespace {

// What of the app went to the Trash before it stayed: "Nothing was moved to
// the Trash." or "Only its other name ~/x was moved to the Trash."
QString movedBeforeItStayed(const QStringList& names)
{
    // With one name the sentence is singular ("Only its other name ~/x was moved…"). With several,
    // all names are joined by " and ", so three give "A and B and C were moved…".
    if (names.isEmpty())
        return QStringLiteral("Nothing was moved to the Trash.");
    QStringList shown;
    for (const QString& name : names)
        shown << Texts::tildePath(name);
    return (names.size() == 1 ? QStringLiteral("Only its other name ") : QStringLiteral("Only its other names "))
           + shown.join(QStringLiteral(" and "))
           + (names.size() == 1 ? QStringLiteral(" was moved to the Trash.") : QStringLiteral(" were moved to the Trash."));
}

} // namespace

// Until setServices replaces them, the coordinator and activity are the shared instances. The
// factory makes a new engine on each call, so no two jobs share one.
UninstallerPaneModel::UninstallerPaneModel(QObject* parent)
    : QObject(parent), m_engineFactory([] { return std::make_shared<UninstallerEngine>(); }),
      m_coordinator(&ScanCoordinator::shared()), m_activity(&ToolActivity::shared())
{
}

// Cancelling first lets a reading under way stop early. Waiting on every tracked future then keeps
// any worker job from still running after the model is gone.
UninstallerPaneModel::~UninstallerPaneModel()
{
    m_loadCancel.cancel();
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
}

// Neither pointer is checked for null, and load, recordTotal and waitForTurnAndLoad use them
// directly, so set both before appear or load.
void UninstallerPaneModel::setServices(ScanCoordinator* coordinator, ToolActivity* activity)
{
    m_coordinator = coordinator;
    m_activity = activity;
}

// --- texts ---------------------------------------------------------------------

qint64 UninstallerPaneModel::selectedResidualBytes() const
{
    // Only ticked leftovers count. Locked ones are never in the selection, because lockApp clears
    // it and toggleLeftover refuses them.
    qint64 sum = 0;
    for (const ResidualFile& r : m_residuals) {
        if (m_selectedResiduals.contains(r.id))
            sum += r.size;
    }
    return sum;
}

qint64 UninstallerPaneModel::totalResidualBytes() const
{
    qint64 sum = 0;
    for (const ResidualFile& r : m_residuals)
        sum += r.size;
    return sum;
}

// A present app reads "name · <app size> app + <leftover size> leftovers", or just "name · <app
// size>" when it left nothing. An app gone elsewhere shows only its leftovers, since its size was
// zeroed.
QString UninstallerPaneModel::headerTitle() const
{
    if (!m_selectedApp)
        return QStringLiteral("Uninstaller");
    // The app's own size, as the list shows it, and what its leftovers add;
    // the leftovers alone of an app that is gone.
    if (m_reviewedAppGone)
        return m_selectedApp->name + QStringLiteral(" · ") + Texts::byteCount(totalResidualBytes())
               + QStringLiteral(" leftovers");
    const QString title = m_selectedApp->name + QStringLiteral(" · ") + Texts::byteCount(m_selectedApp->appSize);
    if (m_residuals.isEmpty())
        return title;
    return title + QStringLiteral(" app + ") + Texts::byteCount(totalResidualBytes()) + QStringLiteral(" leftovers");
}

// Priority order: a review note, then the review's count and id; without a review: reading,
// waiting, the list note, and finally the app count.
QString UninstallerPaneModel::statusLine() const
{
    if (m_selectedApp) {
        if (!m_reviewNote.isEmpty())
            return m_reviewNote;
        return Texts::counted(m_residuals.size(), QStringLiteral("leftover"), QStringLiteral("leftovers"))
               + QStringLiteral(" found · ") + UninstallerAppsModel::idText(*m_selectedApp);
    }
    if (m_isLoading)
        return PlatformWords::uninstallerReadingStatus();
    if (m_isWaitingForTurn)
        return QStringLiteral("Waiting for another tool to finish measuring");
    if (!m_listNote.isEmpty())
        return m_listNote;
    const QString count = Texts::counted(m_apps.size(), QStringLiteral("app"), QStringLiteral("apps"));
    // With none listed there is nothing that removing could leave behind.
    return m_apps.isEmpty() ? count : count + PlatformWords::uninstallerAppsTail();
}

// Reading is tested before Waiting because the reading started on the pane's turn runs while
// m_isWaitingForTurn is still true. NoApps follows the filtered rows, so a search matching nothing
// also yields it.
UninstallerPaneModel::Content UninstallerPaneModel::content() const
{
    if (m_selectedApp) {
        if (m_isFindingResiduals)
            return FindingLeftovers;
        return m_residuals.isEmpty() ? NoLeftovers : LeftoverList;
    }
    // The list shows once the reading has ended, whole and sorted.
    if (m_isLoading)
        return Reading;
    if (m_isWaitingForTurn)
        return Waiting;
    return m_appsModel.rowCount() == 0 ? NoApps : AppList;
}

// Waiting wins only while no reading has started, so the reading done on a turn is titled "Reading
// applications".
QString UninstallerPaneModel::loadingTitle() const
{
    if (m_selectedApp)
        return QStringLiteral("Looking for leftovers");
    if (m_isWaitingForTurn && !m_isLoading)
        return QStringLiteral("Waiting for the disk");
    return QStringLiteral("Reading applications");
}

QString UninstallerPaneModel::loadingDetail() const
{
    if (m_selectedApp)
        return PlatformWords::uninstallerSearchingDetail();
    if (m_isWaitingForTurn && !m_isLoading)
        return QStringLiteral("Another tool is measuring. Open this pane and Morvane reads your applications straight away.");
    return PlatformWords::uninstallerReadingDetail();
}

QString UninstallerPaneModel::placeholderIcon() const
{
    if (m_selectedApp)
        return QStringLiteral("checkmark.circle");
    // Nothing searched: the tool's own symbol, not a search that found nothing.
    return m_searchText.isEmpty() ? QStringLiteral("square.dashed") : QStringLiteral("magnifyingglass");
}

QString UninstallerPaneModel::placeholderTitle() const
{
    if (m_selectedApp)
        return QStringLiteral("No leftovers");
    return m_searchText.isEmpty() ? QStringLiteral("No apps") : QStringLiteral("No apps match");
}

QString UninstallerPaneModel::placeholderDetail() const
{
    if (m_selectedApp)
        return m_selectedApp->name + QStringLiteral(" has not left anything behind that Morvane can attribute to it.");
    if (m_searchText.isEmpty())
        return PlatformWords::uninstallerNoAppsDetail();
    return QStringLiteral("Nothing matches \u201C") + m_searchText + QStringLiteral("\u201D.");
}

QString UninstallerPaneModel::reviewPath() const
{
    if (!m_selectedApp)
        return {};
    // An AppImage's other names go with it: each is shown.
    QStringList paths{Texts::tildePath(m_selectedApp->appURL)};
    for (const QString& alias : m_selectedApp->aliases)
        paths << Texts::tildePath(alias);
    return paths.join(QStringLiteral(" and "));
}

QVariantList UninstallerPaneModel::columns() const
{
    // A column without a width gets no "width" key. Only the trailing (SIZE) column is
    // right-aligned.
    const auto column = [](const QString& title, std::optional<int> width = std::nullopt, bool trailing = false) {
        QVariantMap map{{QStringLiteral("title"), title},
                        {QStringLiteral("alignment"), int(trailing ? Qt::AlignRight : Qt::AlignLeft)}};
        if (width)
            map.insert(QStringLiteral("width"), *width);
        return QVariant(map);
    };
    // The untitled column before SIZE holds each leftover's reveal button.
    if (m_selectedApp)
        return {column(QString(), 16), column(QStringLiteral("LEFTOVER")), column(QStringLiteral("WHAT IT IS"), 150),
                column(QString(), 20), column(QStringLiteral("SIZE"), 84, true)};
    // The app's own size: its leftovers are counted in its review.
    return {column(QStringLiteral("APP")), column(PlatformWords::uninstallerIdColumn(), 200),
            column(QStringLiteral("SIZE"), 96, true)};
}

// Counts leftovers with no lock. For 5 leftovers with 1 locked this returns 4.
qsizetype UninstallerPaneModel::removableResidualCount() const
{
    qsizetype count = 0;
    for (const ResidualFile& r : m_residuals)
        count += m_leftoverLocks.contains(r.id) ? 0 : 1;
    return count;
}

QString UninstallerPaneModel::staysWithTheAppReason()
{
    return QStringLiteral("It goes only with the app, which stays.");
}

// For an app already gone there is nothing but leftovers to remove, so at least one must be
// ticked. A locked app blocks Uninstall entirely.
bool UninstallerPaneModel::canUninstall() const
{
    return m_selectedApp && !m_appLock && (!m_reviewedAppGone || !m_selectedResiduals.isEmpty());
}

// Example: app 100 MB with 2 of 5 leftovers ticked totalling 10 MB gives "110 MB selected · the
// app and 2 of 5 leftovers" (sizes as Texts::byteCount renders them).
QString UninstallerPaneModel::selectionSummary() const
{
    if (!m_selectedApp)
        return {};
    const QString counts = QString::number(m_selectedResiduals.size()) + QStringLiteral(" of ")
                           + QString::number(m_residuals.size()) + QStringLiteral(" leftovers");
    // Only what can go counts: not an app gone already, nor one that stays.
    if (m_reviewedAppGone || m_appLock)
        return Texts::byteCount(selectedResidualBytes()) + QStringLiteral(" selected · ") + counts;
    return Texts::byteCount(m_selectedApp->appSize + selectedResidualBytes()) + QStringLiteral(" selected · the app and ")
           + counts;
}

QString UninstallerPaneModel::explanation() const
{
    if (!m_selectedApp)
        return {};
    if (m_appLock)
        return m_selectedApp->name + QStringLiteral(" cannot be moved to the Trash, so nothing is uninstalled. ")
               + *m_appLock;
    // Compares against the removable leftovers, not all of them. With 5 leftovers, 1 locked and 3
    // ticked, 3 < 4 holds, so the on-purpose sentence is added; with all 4 ticked it is not.
    const bool notAll = m_selectedResiduals.size() < removableResidualCount();
    const QString locked = m_leftoverLocks.isEmpty()
                               ? QString()
                               : Texts::lockedNotice(m_leftoverLocks.size(), QStringLiteral("leftover"),
                                                     QStringLiteral("leftovers"))
                                     + QLatin1Char(' ');
    const QString onPurpose = QStringLiteral("Preferences and app data left behind on purpose. ");
    if (m_selectedApp->kind == AppSources::Kind::flatpak)
        return locked + (notAll ? onPurpose : QString())
               + QStringLiteral("Leftovers go to Trash; Flatpak uninstalls the app itself.");
    return locked
           + (notAll ? onPurpose + QStringLiteral("Everything goes to Trash.")
                     : QStringLiteral("Everything goes to Trash, so it can be put back."));
}

QString UninstallerPaneModel::sharedNote() const
{
    // Empty while the search runs, so a stale answer is never shown. selectApp also resets
    // m_sharedStays.
    if (!m_selectedApp || m_isFindingResiduals || !m_sharedStays)
        return {};
    // A Flatpak app may also have been granted places that are not provably
    // its own (another program's, the desktop's, or not named for it).
    if (m_selectedApp->kind == AppSources::Kind::flatpak)
        return QStringLiteral("Other data ") + m_selectedApp->name
               + QStringLiteral(" may use stays: it is shared with other programs or installations, or not provably "
                                "its own.");
    return QStringLiteral("Other data named after ") + m_selectedApp->name
           + QStringLiteral(" is shared with an installed program and stays.");
}

QString UninstallerPaneModel::buttonTitle() const
{
    if (!m_selectedApp)
        return {};
    return m_reviewedAppGone ? QStringLiteral("Remove Leftovers") : QStringLiteral("Uninstall ") + m_selectedApp->name;
}

// --- reading -------------------------------------------------------------------

void UninstallerPaneModel::setSearchText(const QString& text)
{
    // An unchanged text emits nothing and leaves the rows as they are.
    if (text == m_searchText)
        return;
    m_searchText = text;
    // While a reading runs the list stays empty under the loader.
    if (!m_isLoading)
        m_appsModel.show(m_apps, m_searchText);
    emit searchTextChanged();
    emit changed();
}

// The checks run in order and at most one reading starts.
void UninstallerPaneModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (!shown)
        return;
    // Showing the pane before any reading reads at once, dropping the wait for a turn. If that
    // turn arrives later, waitForTurnAndLoad sees the reading and hands the turn straight back.
    if (!m_hasLoaded && !m_isLoading) {
        m_isWaitingForTurn = false;
        load();
        return;
    }
    // With the default reload age of 300000 ms, a reading made six minutes ago is read again on
    // showing.
    if (m_loadedAt && !m_isLoading
        && m_loadedAt->msecsTo(QDateTime::currentDateTimeUtc()) > qint64(m_reloadAge.count())) {
        load();
        return;
    }
    if (m_hasLoaded && !m_isLoading)
        readAgainIfChanged();
}

// Called without keeping the task; the QPointer check makes the model's deletion meanwhile
// harmless.
QCoro::Task<> UninstallerPaneModel::readAgainIfChanged()
{
    QPointer<UninstallerPaneModel> self(this);
    // Taken before the stamp so a reading started while the stamp is computed makes this
    // comparison stale, and it is skipped.
    const quint64 run = m_loadRun.current();
    QFuture<QByteArray> job = QtConcurrent::run(&AppSources::stamp);
    track(QFuture<void>(job));
    const QByteArray now = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;
    // Only while the list it compares with is still the one shown.
    if (m_shown && !m_isLoading && m_loadRun.isCurrent(run) && now != m_loadedStamp)
        load(); // which settles when it ends
    else
        emit settled();
}

void UninstallerPaneModel::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    waitForTurnAndLoad();
}

// beginAutoScan answers whether this pane got a turn. Without one (for instance when automatic
// scans are off), the code falls through to m_isWaitingForTurn = false and loads at once.
QCoro::Task<> UninstallerPaneModel::waitForTurnAndLoad()
{
    if (m_hasLoaded || m_isLoading)
        co_return;
    m_isWaitingForTurn = true;
    emit changed();
    QPointer<UninstallerPaneModel> self(this);
    // Kept in a local because the turn must be handed back even when the pane is destroyed while
    // waiting.
    ScanCoordinator* coordinator = m_coordinator; // outlives the pane
    QCoro::Task<bool> asking = coordinator->beginAutoScan(toolKey());
    const bool turn = co_await asking;
    if (!self) {
        if (turn)
            coordinator->finishTurn();
        co_return;
    }
    if (turn) {
        // A reading started by setShown or load while waiting already ran or is running, so the
        // turn is returned unused.
        if (m_isLoading || m_hasLoaded) {
            coordinator->finishTurn();
        } else {
            load();
            // Polls every m_pollInterval (250 ms by default) until the reading ends. With the
            // default cap of 900000 ms, a reading still running after 15 minutes no longer holds
            // the turn.
            const QDeadlineTimer deadline(m_turnCap);
            while (self && m_isLoading && !deadline.hasExpired()) {
                QCoro::Task<> nap = QCoro::sleepFor(m_pollInterval);
                co_await nap;
            }
            coordinator->finishTurn();
            if (!self)
                co_return;
        }
    }
    m_isWaitingForTurn = false;
    // Covers both no turn granted and a reading that ended without marking the list loaded.
    if (!m_isLoading && !m_hasLoaded)
        load();
    emit changed();
}

// Replaces any reading under way. The old token is cancelled and the generation advanced, so the
// old job's result is dropped. The list model is emptied, so rows never show a half-read list.
void UninstallerPaneModel::load()
{
    m_isLoading = true;
    m_activity->markRunning(toolKey());
    m_loadCancel.cancel();
    m_loadCancel = CancelToken();
    const quint64 run = m_loadRun.advance();
    m_appsModel.show({}, m_searchText);
    emit changed();
    runLoad(run);
}

QCoro::Task<> UninstallerPaneModel::runLoad(quint64 run)
{
    QPointer<UninstallerPaneModel> self(this);
    const std::shared_ptr<UninstallerEngine> engine = m_engineFactory();
    // The job keeps the token current at its start; a later load cancels it and stores a new one
    // in m_loadCancel.
    const CancelToken cancel = m_loadCancel;
    using Reading = std::pair<QList<AppInfo>, QByteArray>;
    QFuture<Reading> job = QtConcurrent::run([engine, cancel] {
        // Taken first: a change made while the list is read shows as a change.
        QByteArray stamp = AppSources::stamp();
        return Reading{engine->installedApps(cancel), std::move(stamp)};
    });
    track(QFuture<void>(job));
    // settled is emitted below even when the result belongs to a replaced reading and is dropped.
    const auto [apps, stamp] = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;
    if (m_loadRun.isCurrent(run))
        finishLoad(apps, stamp);
    emit settled();
}

// The list note only lasts until the next reading, so it is cleared here. The reading's time and
// stamp are what setShown and readAgainIfChanged compare against.
void UninstallerPaneModel::finishLoad(const QList<AppInfo>& apps, const QByteArray& stamp)
{
    m_apps = apps;
    m_loadedStamp = stamp;
    m_isLoading = false;
    m_hasLoaded = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_loadedAt = now;
    m_listNote.clear();
    m_appsModel.show(m_apps, m_searchText);
    m_activity->finish(toolKey(), Texts::counted(m_apps.size(), QStringLiteral("app"), QStringLiteral("apps")));
    recordTotal(now);
    emit changed();
}

// Sums every app read, not only those the search lets through.
void UninstallerPaneModel::recordTotal(const QDateTime& measuredAt)
{
    qint64 bytes = 0;
    for (const AppInfo& app : std::as_const(m_apps))
        bytes += app.appSize;
    m_coordinator->setTotal(toolKey(), {bytes, qint64(m_apps.size()), measuredAt});
}

// --- review ---------------------------------------------------------------------

void UninstallerPaneModel::selectApp(int row)
{
    // `row` indexes the apps model's filtered, size-sorted rows, not m_apps.
    if (row < 0 || row >= m_appsModel.rowCount())
        return;
    const AppInfo app = m_appsModel.rows()[row];
    m_selectedApp = app;
    m_reviewedAppGone = false;
    m_residuals.clear();
    m_sharedStays = false;
    m_selectedResiduals.clear();
    m_appLock.reset();
    m_leftoverLocks.clear();
    m_isFindingResiduals = true;
    m_reviewNote.clear();
    m_leftoversModel.show({}, {});
    // Advancing the review generation drops any search or removal result of the previous review.
    // Withdrawing removes a question still pending for it.
    const quint64 run = m_reviewRun.advance();
    ForGoodGate::shared().withdraw(this);
    emit changed();
    runSearch(run, app);
}

// `app` is taken by value, so the copy outlives a change of m_selectedApp while the worker runs.
QCoro::Task<> UninstallerPaneModel::runSearch(quint64 run, AppInfo app)
{
    QPointer<UninstallerPaneModel> self(this);
    const std::shared_ptr<UninstallerEngine> engine = m_engineFactory();
    struct Search {
        QList<ResidualFile> found;
        bool sharedStays = false;
        UninstallerEngine::Refusals refusals;
    };
    QFuture<Search> job = QtConcurrent::run([engine, app] {
        Search search;
        search.found = engine->findResiduals(app, &search.sharedStays);
        // What Uninstall would refuse is shown locked, never ticked.
        search.refusals = UninstallerEngine::refusals(app, search.found);
        return search;
    });
    track(QFuture<void>(job));
    const Search search = co_await job;
    const QList<ResidualFile>& found = search.found;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    // Only while the pane still reviews the app this search was for.
    if (!self)
        co_return;
    // Besides the generation, the selected app's id must still match, otherwise the result is
    // dropped.
    if (!m_reviewRun.isCurrent(run) || !m_selectedApp || m_selectedApp->id != app.id) {
        emit settled();
        co_return;
    }
    m_residuals = found;
    m_sharedStays = search.sharedStays;
    m_leftoverLocks = search.refusals.leftovers;
    // Must follow the assignment of m_residuals: lockApp locks every leftover already stored
    // there.
    if (search.refusals.app)
        lockApp(*search.refusals.app);
    // Preselects unlocked leftovers outside the kept-by-default categories. A Preferences leftover
    // stays unticked, as does every leftover of a locked app, since lockApp locked them all.
    for (const ResidualFile& r : found) {
        if (!UninstallerLeftoversModel::isKeptByDefault(r.category) && !m_leftoverLocks.contains(r.id))
            m_selectedResiduals.insert(r.id);
    }
    m_isFindingResiduals = false;
    m_leftoversModel.show(m_residuals, m_selectedResiduals, m_leftoverLocks);
    emit changed();
    emit settled();
}

// A leftover already locked keeps its own reason; the rest get staysWithTheAppReason. Callers must
// refresh the leftovers model afterwards.
void UninstallerPaneModel::lockApp(const QString& why)
{
    m_appLock = why;
    for (const ResidualFile& r : std::as_const(m_residuals)) {
        if (!m_leftoverLocks.contains(r.id))
            m_leftoverLocks.insert(r.id, staysWithTheAppReason());
    }
    m_selectedResiduals.clear();
}

// Advancing the review generation means a search still running is dropped. A removal still running
// is treated as not the same review when it ends. No signal is emitted; callers emit changed.
void UninstallerPaneModel::clearReview()
{
    m_reviewedAppGone = false;
    m_selectedApp.reset();
    m_residuals.clear();
    m_sharedStays = false;
    m_selectedResiduals.clear();
    m_appLock.reset();
    m_leftoverLocks.clear();
    m_isFindingResiduals = false;
    m_reviewNote.clear();
    m_reviewRun.advance();
    ForGoodGate::shared().withdraw(this); // its question was about this review
    m_leftoversModel.show({}, {});
}

void UninstallerPaneModel::backToAllApps()
{
    if (!m_selectedApp)
        return;
    // Taken before clearReview empties m_selectedApp. If the search hides the app or it was
    // removed, no row matches and returnedToList is not emitted.
    const QUuid reviewed = m_selectedApp->id;
    clearReview();
    emit changed();
    const QList<AppInfo>& rows = m_appsModel.rows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows[row].id == reviewed) {
            emit returnedToList(int(row));
            break;
        }
    }
}

void UninstallerPaneModel::toggleLeftover(int row)
{
    // The selection is frozen while a removal runs. Review rows match m_residuals because the
    // leftovers model shows them in the same order.
    if (row < 0 || row >= m_residuals.size() || m_isUninstalling)
        return;
    const QUuid id = m_residuals[row].id;
    if (m_leftoverLocks.contains(id))
        return;
    // remove returns false when the id was not ticked, so the same call toggles both ways.
    if (!m_selectedResiduals.remove(id))
        m_selectedResiduals.insert(id);
    m_leftoversModel.selectionChanged(m_selectedResiduals);
    emit changed();
}

// --- removal --------------------------------------------------------------------

ForGoodQuestion UninstallerPaneModel::flatpakQuestion(const AppInfo& app, qsizetype leftovers)
{
    // An empty installation name adds no "from the … installation" part.
    const QString where = app.installationName.isEmpty()
                              ? QString()
                              : QStringLiteral(" from the \u201C") + app.installationName + QStringLiteral("\u201D installation");
    // Example: 3 ticked leftovers give "The 3 ticked leftovers go to the Trash, where they can be
    // put back."
    const QString going = leftovers == 0 ? QStringLiteral("No leftover goes with it.")
                          : leftovers == 1
                              ? QStringLiteral("The ticked leftover goes to the Trash, where it can be put back.")
                              : QStringLiteral("The %1 ticked leftovers go to the Trash, where they can be put back.").arg(leftovers);
    return {QStringLiteral("Uninstall ") + app.name + QStringLiteral(" for good?"),
            QStringLiteral("Flatpak removes ") + app.name + where
                + QStringLiteral(" for good: it cannot be put back from the Trash. ") + going,
            QStringLiteral("Uninstall")};
}

void UninstallerPaneModel::uninstall()
{
    if (!canUninstall() || m_isUninstalling)
        return;
    // The ticked leftovers in review order. This list, fixed now, is what is removed, even after a
    // confirm that comes later.
    QList<ResidualFile> going;
    for (const ResidualFile& r : std::as_const(m_residuals)) {
        if (m_selectedResiduals.contains(r.id))
            going << r;
    }
    // An AppImage, and the leftovers of an app gone already, go to the Trash
    // and can be put back; flatpak removes an app for good.
    if (m_selectedApp->kind != AppSources::Kind::flatpak || m_reviewedAppGone) {
        startUninstall(going);
        return;
    }
    // The confirm runs only if the review is still the one asked about, no removal has started,
    // and Uninstall is still allowed.
    const quint64 review = m_reviewRun.current();
    ForGoodGate::shared().ask(ForGoodGate::FlatpakUninstall, flatpakQuestion(*m_selectedApp, going.size()), this,
                              [this, review, going] {
                                  if (m_reviewRun.isCurrent(review) && !m_isUninstalling && canUninstall())
                                      startUninstall(going);
                              });
}

// Advancing the generation makes this removal the run the review is checked against. Any later
// selection or return advances it again, so runUninstall then treats the review as left.
void UninstallerPaneModel::startUninstall(const QList<ResidualFile>& going)
{
    m_isUninstalling = true;
    m_reviewNote.clear();
    const quint64 run = m_reviewRun.advance();
    emit changed();
    runUninstall(run, *m_selectedApp, going);
}

QCoro::Task<> UninstallerPaneModel::runUninstall(quint64 run, AppInfo app, QList<ResidualFile> leftovers)
{
    QPointer<UninstallerPaneModel> self(this);
    const std::shared_ptr<UninstallerEngine> engine = m_engineFactory();
    QFuture<UninstallerEngine::UninstallResult> job =
        QtConcurrent::run([engine, app, leftovers] { return engine->uninstall(app, leftovers); });
    track(QFuture<void>(job));
    const UninstallerEngine::UninstallResult result = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;
    // Cleared whether or not the review is still the same, so toggling and Uninstall work again.
    m_isUninstalling = false;
    // The review this removal started from, untouched since.
    const bool sameReview = m_reviewRun.isCurrent(run) && m_selectedApp && m_selectedApp->id == app.id;
    // An app uninstalled elsewhere meanwhile whose chosen leftovers could
    // not all go keeps its review (and its row, until the next reading) on
    // what stayed, with why.
    const bool goneWithLeftovers = result.appRemoved && result.appWasGone && result.leftoversLeft > 0;
    if (result.appRemoved) {
        if (!goneWithLeftovers) {
            m_apps.removeIf([&app](const AppInfo& a) { return a.id == app.id; });
            // During a reading the list stays empty. finishLoad shows the new list and records the
            // total itself.
            if (!m_isLoading) {
                m_appsModel.show(m_apps, m_searchText);
                // The sidebar's total follows the list (a reading under way
                // records its own when it ends).
                recordTotal(QDateTime::currentDateTimeUtc());
            }
        }
        const QString left = Texts::counted(result.leftoversLeft, QStringLiteral("leftover"), QStringLiteral("leftovers"))
                             + QStringLiteral(" could not be moved to the Trash");
        const QString moved = Texts::counted(result.leftoversMoved, QStringLiteral("leftover"), QStringLiteral("leftovers"))
                              + QStringLiteral(" moved to the Trash");
        if (result.appWasGone) {
            const QString gone = app.name + QStringLiteral(" was already uninstalled");
            // Priority order: leftovers that stayed, then leftovers moved, else only "… was
            // already uninstalled".
            m_listNote = result.leftoversLeft > 0    ? gone + QStringLiteral(" · ") + left
                         : result.leftoversMoved > 0 ? gone + QStringLiteral(" · ") + moved
                                                     : gone;
        } else {
            // A clean removal leaves no note, so statusLine falls back to the app count.
            m_listNote = result.leftoversLeft > 0 ? QStringLiteral("Removed ") + app.name + QStringLiteral(" · ") + left
                                                  : QString();
        }
        if (goneWithLeftovers) {
            // Nothing of the app itself is left to count.
            for (AppInfo& listed : m_apps) {
                if (listed.id == app.id)
                    listed.appSize = 0;
            }
            if (!m_isLoading) {
                m_appsModel.show(m_apps, m_searchText);
                recordTotal(QDateTime::currentDateTimeUtc());
            }
        }
        if (sameReview && goneWithLeftovers) {
            m_reviewedAppGone = true;
            m_selectedApp->appSize = 0;
            // Keeps only the leftovers that stayed. Those with a reason are locked; those the
            // removal did not try stay ticked.
            const QSet<QUuid> stayed(result.leftoversStayed.begin(), result.leftoversStayed.end());
            m_residuals.removeIf([&stayed](const ResidualFile& r) { return !stayed.contains(r.id); });
            // What the removal refused is locked with why; only what it
            // did not try stays ticked.
            m_leftoverLocks.clear();
            m_selectedResiduals.clear();
            for (const QUuid& id : stayed) {
                if (const QString why = result.stayedWhy.value(id); !why.isEmpty())
                    m_leftoverLocks.insert(id, why);
                else
                    m_selectedResiduals.insert(id);
            }
            m_leftoversModel.show(m_residuals, m_selectedResiduals, m_leftoverLocks);
            // The review shows the list note followed by the engine's reason for the leftovers.
            m_reviewNote = m_listNote + QStringLiteral(". ") + result.leftoverReason;
        } else if (sameReview) {
            // The review was of this app and is done, so the pane goes back to the list, without
            // returnedToList.
            clearReview();
        }
        // Posted after every successful removal, whether or not the review was kept.
        DiskEvents::shared().post();
    } else {
        // Failure text goes to the review when it is still on this app, else to the list.
        QString failed = QStringLiteral("Could not remove ") + app.name + QStringLiteral(". ")
                         + movedBeforeItStayed(result.appNamesMoved);
        if (!result.reason.isEmpty())
            failed += QLatin1Char(' ') + result.reason;
        if (sameReview)
            m_reviewNote = failed;
        else
            m_listNote = failed;
        // The move refused the app: the review shows it locked from now on.
        if (sameReview && result.appRefused) {
            lockApp(result.reason);
            m_leftoversModel.locksChanged(m_selectedResiduals, m_leftoverLocks);
        }
    }
    emit changed();
    emit settled();
}

void UninstallerPaneModel::track(const QFuture<void>& job)
{
    // Finished futures are pruned on each call, so the list holds only jobs that may still run.
    m_jobs.removeIf([](const QFuture<void>& j) { return j.isFinished(); });
    m_jobs << job;
}
