/*
 * Drives the privacy pane. A scan runs on a worker through m_scanRunner and posts its progress and
 * items back to the main thread, tagged with a run number that applyProgress and applyScan check
 * before touching state. Selection is a set of item ids; clearSelected asks ForGoodGate,
 * clearAsked hands the still-listed items to m_cleanRunner on a worker, and applyClean merges the
 * result into the list. followDisk reacts to disk events by setting aside trails that vanished and
 * restoring them if they reappear. Each state change ends in refresh(), which rebuilds the rows
 * and emits changed.
 */
#include "tools/privacy/PrivacyPaneModel.h"

#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "ui/components/Palette.h"
#include "tools/privacy/PrivacyRows.h"
#include "tools/privacy/TrailFacts.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>

namespace {

// The findings that offer something to clear: a kind whose every trail the
// scan left out is shown, but is none.
qsizetype offeredCount(const QList<PrivacyItem>& items)
{
    // Items whose every trail was left out are listed but not counted, so this can be lower than
    // items.size().
    return std::count_if(items.begin(), items.end(), [](const PrivacyItem& item) { return !item.offersNothing(); });
}

} // namespace

// Delegates with the shared services; the other constructor takes them directly.
PrivacyPaneModel::PrivacyPaneModel(QObject* parent)
    : PrivacyPaneModel(Services{ToolActivity::shared(), ScanCoordinator::shared(), DiskEvents::shared()}, parent)
{
}

PrivacyPaneModel::PrivacyPaneModel(Services services, QObject* parent)
    : QObject(parent), m_services(services), m_rows(new PrivacyRows(this))
{
    // Each call builds a fresh PrivacyScanner, so concurrent workers share no scanner state; tests
    // swap these through the setters.
    m_scanRunner = [](const PrivacyScanner::ProgressSink& progress, const CancelToken& cancel) {
        return PrivacyScanner().scanAll(progress, cancel);
    };
    m_cleanRunner = [](const QList<PrivacyItem>& items, const CancelToken& cancel) {
        return PrivacyScanner().clean(items, cancel);
    };
    connect(&m_services.diskEvents, &DiskEvents::diskChanged, this, &PrivacyPaneModel::followDisk);
}

PrivacyPaneModel::~PrivacyPaneModel()
{
    // Tokens are cancelled first so running work can stop early, then the wait makes sure no
    // worker outlives the object it posts to.
    m_viewTask.cancel();
    m_lifetime.cancel();
    if (m_scanTask)
        m_scanTask->cancel();
    waitForWorkers();
}

void PrivacyPaneModel::waitForWorkers()
{
    // The workers post to this object; they must be done before it goes.
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
}

void PrivacyPaneModel::track(QFuture<void> job)
{
    // Dropping finished futures keeps m_jobs from growing by one entry per scan and clear.
    m_jobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_jobs.append(std::move(job));
}

QVariantList PrivacyPaneModel::columns()
{
    auto column = [](const char* title, QVariant width, bool trailing = false) {
        return QVariantMap{{QStringLiteral("title"), QString::fromLatin1(title)},
                           {QStringLiteral("width"), width},
                           {QStringLiteral("alignment"), int(trailing ? Qt::AlignRight : Qt::AlignLeft)}};
    };
    // The TRAIL column gets an invalid QVariant as its width while the others get fixed numbers;
    // ITEMS and SIZE are right-aligned.
    return {column("", 16), column("TRAIL", QVariant()), column("WHAT CLEARING COSTS", 210),
            column("ITEMS", 76, true), column("SIZE", 84, true)};
}

QColor PrivacyPaneModel::costColor(bool warns) { return warns ? Palette::warning() : Palette::textSubtitle(); }

// --- derived -----------------------------------------------------------------------------

QList<PrivacyItem> PrivacyPaneModel::selectedItems() const
{
    // Walks m_items rather than the set, so the result keeps the list's order.
    QList<PrivacyItem> out;
    for (const PrivacyItem& item : m_items) {
        if (m_selected.contains(item.id))
            out.append(item);
    }
    return out;
}

qsizetype PrivacyPaneModel::riskySelectionCount() const
{
    qsizetype count = 0;
    for (const PrivacyItem& item : selectedItems())
        count += PrivacyTexts::isRisky(item.category) ? 1 : 0;
    return count;
}

PrivacyPaneModel::Content PrivacyPaneModel::content() const
{
    // Checked first, so a rescan after a finished scan shows Loading even though m_hasScanned is
    // already true.
    if (m_isScanning)
        return Loading;
    if (!m_hasScanned)
        return NoScanYet;
    // A list holding only items that offer nothing is not empty, so it still shows Rows.
    return m_items.isEmpty() ? NothingToClear : Rows;
}

QString PrivacyPaneModel::subtitle() const { return PrivacyTexts::banner(m_isScanning, m_currentTask, m_lastResult); }

QString PrivacyPaneModel::selectionSummary() const
{
    qint64 bytes = 0;
    const QList<PrivacyItem> chosen = selectedItems();
    for (const PrivacyItem& item : chosen)
        bytes += item.size;
    return PrivacyTexts::selectionSummary(chosen.size(), bytes);
}

QString PrivacyPaneModel::explanation() const { return PrivacyTexts::explanation(riskySelectionCount()); }

QString PrivacyPaneModel::buttonTitle() const { return PrivacyTexts::buttonTitle(m_selected.size()); }

void PrivacyPaneModel::refresh()
{
    m_rows->update(m_items, m_selected, m_reasons);
    emit changed();
}

// --- scanning ----------------------------------------------------------------------------

void PrivacyPaneModel::toggleScan()
{
    if (m_isScanning)
        cancelScan();
    else
        startScan();
}

void PrivacyPaneModel::startScan()
{
    // Advancing the run below makes the replaced scan's later reports and result fail isCurrent
    // and get dropped.
    if (m_scanTask)
        m_scanTask->cancel(); // a scan still running is replaced, its result dropped
    const quint64 run = m_scanRun.advance();
    // Withdraws this pane's pending ForGoodGate question, since the items it names are about to be
    // cleared from the list.
    ForGoodGate::shared().withdraw(this); // the trails it asked about go from the list
    m_isScanning = true;
    m_items.clear();
    m_selected.clear();
    m_reasons.clear();
    m_goneTrails.clear();
    m_goneItems.clear();
    m_lastResult.reset();
    m_progress = 0;
    m_services.activity.markRunning(QString::fromLatin1(toolKey));
    refresh();

    const CancelToken token;
    m_scanTask = token;
    QPointer<PrivacyPaneModel> self(this);
    // Called on the worker; it posts to the main thread, and self is checked both before posting
    // and when the posted call runs, because the model may be destroyed in between.
    PrivacyScanner::ProgressSink sink = [self, run](const QString& label, double fraction) {
        if (self)
            postTo(self.data(), [self, run, label, fraction] {
                if (self)
                    self->applyProgress(run, label, fraction);
            });
    };
    // Copied so a setScanRunner call during the scan does not touch the runner the worker is
    // using.
    const ScanRunner runner = m_scanRunner;
    track(QtConcurrent::run([self, runner, sink, token, run] {
        QList<PrivacyItem> found = runner(sink, token);
        if (self)
            postTo(self.data(), [self, run, found = std::move(found)]() mutable {
                if (self)
                    self->applyScan(run, std::move(found));
            });
    }));
}

void PrivacyPaneModel::applyProgress(quint64 run, const QString& label, double fraction)
{
    // Rejects reports from an old run and any that arrive after cancelScan cleared m_isScanning.
    if (!m_scanRun.isCurrent(run) || !m_isScanning)
        return;
    m_progress = fraction;
    m_currentTask = label;
    m_services.activity.writeProgress(QString::fromLatin1(toolKey), fraction);
    emit changed();
}

void PrivacyPaneModel::applyScan(quint64 run, QList<PrivacyItem> items)
{
    if (!m_scanRun.isCurrent(run) || !m_isScanning)
        return; // stopped or replaced
    m_scanTask.reset();
    m_items = std::move(items);
    m_selected.clear();
    // Left-out texts become the rows' reasons; risky categories and items that offer nothing start
    // unticked, everything else ticked.
    for (const PrivacyItem& item : m_items) {
        if (!item.leftOut.isEmpty())
            m_reasons.insert(item.id, item.leftOut);
        if (!PrivacyTexts::isRisky(item.category) && !item.offersNothing())
            m_selected.insert(item.id);
    }
    m_isScanning = false;
    m_hasScanned = true;
    m_services.activity.finish(QString::fromLatin1(toolKey), PrivacyTexts::activitySummary(offeredCount(m_items)));
    recordTotals();
    refresh();
    emit scanFinished();
}

void PrivacyPaneModel::recordTotals()
{
    // Sums every listed item's size, including items that offer nothing, while the count passed
    // beside it excludes them.
    qint64 bytes = 0;
    for (const PrivacyItem& item : m_items)
        bytes += item.size;
    m_services.coordinator.setTotal(QString::fromLatin1(toolKey),
                                    {bytes, offeredCount(m_items), QDateTime::currentDateTime()});
}

void PrivacyPaneModel::cancelScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
        m_scanTask.reset();
    }
    // Advancing the run drops the cancelled scan's late result; since startScan emptied m_items,
    // content() now reports NothingToClear.
    m_scanRun.advance();
    m_isScanning = false;
    m_hasScanned = true;
    m_services.activity.markIdle(QString::fromLatin1(toolKey));
    refresh();
}

void PrivacyPaneModel::startAutoScan()
{
    // Guards the auto scan so it starts only once per model.
    if (m_autoScanStarted)
        return;
    m_autoScanStarted = true;
    autoScanIfNeeded(m_viewTask);
}

QCoro::Task<> PrivacyPaneModel::autoScanIfNeeded(CancelToken cancel)
{
    ScanCoordinator& coordinator = m_services.coordinator; // outlives the pane
    // The callbacks capture this; m_viewTask is cancelled in the destructor so the coroutine stops
    // before the model goes. They report whether a scan ran or runs, start one, and say whether
    // one is still running, within m_autoScanCap polled every m_pollInterval.
    co_await coordinator.runAutoScan(QString::fromLatin1(toolKey), std::move(cancel), this,
                                     {[this] { return m_isScanning || m_hasScanned; }, [this] { startScan(); },
                                      [this] { return m_isScanning; }, m_autoScanCap, m_pollInterval});
}

// --- selection and clearing -------------------------------------------------------------

void PrivacyPaneModel::toggle(const QString& id)
{
    // Text that names no listed item, or names an item that offers nothing, changes nothing.
    const QUuid uuid = QUuid::fromString(id);
    const bool known = std::any_of(m_items.begin(), m_items.end(),
                                   [&uuid](const PrivacyItem& i) { return i.id == uuid && !i.offersNothing(); });
    if (!known)
        return;
    // remove returns false when the id was absent, so one call flips the tick either way.
    if (!m_selected.remove(uuid))
        m_selected.insert(uuid);
    refresh();
}

void PrivacyPaneModel::clearSelected()
{
    if (!canClear())
        return;
    const QList<PrivacyItem> asked = selectedItems();
    QList<QUuid> ids;
    for (const PrivacyItem& item : asked)
        ids.append(item.id);
    // Only ids are captured, so the confirmed clear works on the items as they are when the answer
    // comes.
    ForGoodGate::shared().ask(ForGoodGate::PrivacyClear, PrivacyTexts::clearQuestion(asked), this,
                              [this, ids] { clearAsked(ids); });
}

void PrivacyPaneModel::clearAsked(const QList<QUuid>& asked)
{
    // A second confirm while a clear runs is dropped.
    if (m_isCleaning)
        return;
    QList<PrivacyItem> batch;
    QList<QUuid> ids;
    // Items gone since the question (by followDisk or a rescan) drop out here, and the listed ones
    // are sent with their current trails.
    for (const PrivacyItem& item : std::as_const(m_items)) {
        if (asked.contains(item.id) && !item.offersNothing()) {
            batch.append(item);
            ids.append(item.id);
        }
    }
    if (batch.isEmpty())
        return;
    m_isCleaning = true;
    refresh();

    QPointer<PrivacyPaneModel> self(this);
    const CleanRunner runner = m_cleanRunner;
    // The clear is cancelled only by the model's destruction through m_lifetime; a rescan does not
    // stop it.
    const CancelToken lifetime = m_lifetime;
    track(QtConcurrent::run([self, runner, batch, ids, lifetime] {
        PrivacyCleanResult result = runner(batch, lifetime);
        if (self)
            postTo(self.data(), [self, ids, result = std::move(result)] {
                if (self)
                    self->applyClean(ids, result);
            });
    }));
}

void PrivacyPaneModel::applyClean(const QList<QUuid>& batch, const PrivacyCleanResult& result)
{
    const QSet<QUuid> cleared(result.cleared.begin(), result.cleared.end());
    // Trails set aside for cleared items must not return, so their gone records go first.
    forgetGone(cleared);
    m_items.removeIf([&cleared](const PrivacyItem& item) { return cleared.contains(item.id); });
    // An item not fully cleared is replaced by the scanner's version, with its remaining trails
    // and size, plus its reason.
    for (const PrivacyCleanResult::Left& left : result.notCleared) {
        for (PrivacyItem& item : m_items) {
            if (item.id == left.item.id) {
                item = left.item;
                m_reasons.insert(item.id, left.reason);
            }
        }
    }
    // An id of the batch neither cleared nor given a reason gets the generic one; an id that
    // already has a reason, such as the scan's left-out text, keeps it.
    for (const QUuid& id : batch) {
        if (!cleared.contains(id) && !m_reasons.contains(id))
            m_reasons.insert(id, PrivacyScanner::notClearedReason());
    }
    m_lastResult = PrivacyTexts::ClearTally{result.cleanedCount(), result.freed, qint64(result.notCleared.size()),
                                            result.browserRan};
    // Every tick goes, including those on items that stayed.
    m_selected.clear();
    m_isCleaning = false;
    recordTotals();
    refresh();
    m_services.diskEvents.post();
    emit clearFinished();
}

void PrivacyPaneModel::followDisk()
{
    const auto isGone = [](const PrivacyTrail& trail) {
        // Only a failed lstat with ENOENT counts as gone; other failures, such as a denied
        // permission, keep the trail. Clipboard trails have no path and are never gone.
        return trail.kind != PrivacyTrail::Kind::clipboard && !TrailFacts::lstatOf(trail.path) && errno == ENOENT;
    };
    // The same kind of entry where it was: a folder for a folder, else a file.
    const auto isBack = [](const PrivacyTrail& trail) {
        const std::optional<struct stat> st = TrailFacts::lstatOf(trail.path);
        // lstat does not follow links, so a symlink standing where a file or folder was does not
        // count as back.
        return st && (trail.kind == PrivacyTrail::Kind::folder ? S_ISDIR(st->st_mode) : S_ISREG(st->st_mode));
    };
    bool changed = false;
    // Trails gone from where they were leave their item, which leaves once
    // it has none; both are kept aside in case they come back.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        PrivacyItem& item = m_items[i];
        const qsizetype before = item.trails.size();
        item.trails.removeIf([&](const PrivacyTrail& trail) {
            if (!isGone(trail))
                return false;
            m_goneTrails.append({item.id, trail});
            return true;
        });
        if (item.trails.size() == before)
            continue;
        changed = true;
        if (!item.trails.isEmpty()) {
            measureAgain(item);
            continue;
        }
        // m_selected.remove reports whether the item was ticked, which is kept so a restored item
        // gets its tick back.
        m_goneItems.insert(item.id, {item, m_selected.remove(item.id)});
        m_items.removeAt(i);
    }
    // Trails back where they were (put back from the Trash) return to their
    // item, and the item to the list with the tick it had.
    for (qsizetype i = m_goneTrails.size() - 1; i >= 0; --i) {
        if (!isBack(m_goneTrails[i].trail))
            continue;
        GoneTrail back = m_goneTrails.takeAt(i);
        changed = true;
        auto listed = std::find_if(m_items.begin(), m_items.end(), [&back](const PrivacyItem& item) {
            return item.id == back.item;
        });
        if (listed == m_items.end()) {
            const auto gone = m_goneItems.constFind(back.item);
            if (gone == m_goneItems.cend())
                continue; // its item was cleared since
            PrivacyItem item = gone->item;
            if (gone->selected)
                m_selected.insert(item.id);
            m_goneItems.erase(gone);
            // In the scan's order, which is the categories' order.
            listed = std::find_if(m_items.begin(), m_items.end(), [&item](const PrivacyItem& other) {
                return int(other.category) > int(item.category);
            });
            listed = m_items.insert(listed, std::move(item));
        }
        listed->trails.append(std::move(back.trail));
        measureAgain(*listed);
    }
    if (!changed)
        return;
    recordTotals();
    refresh();
}

void PrivacyPaneModel::measureAgain(PrivacyItem& item)
{
    // Size is the sum of the trails' sizes; count is recomputed only for recentFiles, as one per
    // trail, and other categories keep their scanned count.
    item.size = 0;
    for (const PrivacyTrail& trail : item.trails)
        item.size += trail.size;
    if (item.category == PrivacyCategory::recentFiles)
        item.count = item.trails.size();
}

void PrivacyPaneModel::forgetGone(const QSet<QUuid>& items)
{
    // Drops both the loose trails and the whole items recorded for these ids.
    m_goneTrails.removeIf([&items](const GoneTrail& gone) { return items.contains(gone.item); });
    for (const QUuid& id : items)
        m_goneItems.remove(id);
}
