/*
 * Implements the scripted fake engine and its gates: every FakeScanEngine made by factory() reads
 * and updates one shared FakeEngineScript, so scans, removals, put-backs and existence checks from
 * any of those engines see the same fake disk and Trash. scanAll() replays a FakeScanPlan picked
 * by call count, reporting each category twice and possibly holding at the plan's Gate.
 * deleteItems() checks each item against the script's sets, records an outcome and may hold at
 * deleteGate. A test opens a Gate from its own thread to let a held worker go on.
 */
#include "FakeScanEngine.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>

void Gate::open()
{
    QMutexLocker lock(&m_mutex);
    m_open = true;
    // The gate stays open once opened, so any later pass() returns at once.
    m_opened.wakeAll();
}

bool Gate::isWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting > 0;
}

int Gate::timesReached() const
{
    QMutexLocker lock(&m_mutex);
    return m_reached;
}

void Gate::pass()
{
    QMutexLocker lock(&m_mutex);
    ++m_reached;
    ++m_waiting;
    // Each arrival gets its own 10 s limit; when it expires the worker goes on as if the gate had
    // opened. The loop also covers spurious wakeups.
    QDeadlineTimer deadline(10'000);
    while (!m_open && !deadline.hasExpired())
        m_opened.wait(&m_mutex, deadline);
    --m_waiting;
}

SmartScanEngineFactory FakeScanEngine::factory(std::shared_ptr<FakeEngineScript> script)
{
    return [script]() -> std::unique_ptr<SmartScanEngine> {
        ++script->enginesMade;
        return std::make_unique<FakeScanEngine>(script);
    };
}

QList<CleanCategory> FakeScanEngine::scanAll(const CancelToken& cancel, ScannerEngine::UpdateSink onUpdate,
                                             ScannerEngine::CategorySink onCategory)
{
    // The post-increment makes the first call use plan 0; calls past the end reuse the last plan
    // (with two plans, the third call uses plan 1), and with no plans an empty default plan hands
    // out nothing.
    const int call = m_script->scanCalls++;
    const FakeScanPlan plan = m_script->scans.isEmpty() ? FakeScanPlan{}
                                                        : m_script->scans.at(std::min<int>(call, m_script->scans.size() - 1));
    const int n = int(plan.categories.size());
    QList<CleanCategory> found;
    bool stopped = false;
    for (int i = 0; i < n; ++i) {
        if (cancel.isCancelled()) {
            stopped = true;
            break;
        }
        const CleanCategory& c = plan.categories.at(i);
        // Without a scripted fraction, category index 2 reports 0.3.
        const double fraction = i < plan.fractions.size() ? plan.fractions.at(i) : 0.1 * (i + 1);
        const QString name = Category::title(c.type);
        const std::optional<QString> path = c.items.isEmpty() ? std::nullopt : std::optional(c.items.first().path);
        onUpdate({fraction, name, path, 0, 0, i, n});
        // With holdBefore at -1 this never matches.
        if (i == plan.holdBefore)
            plan.gate->pass(); // the category under way is still handed out after a stop
        onUpdate({fraction, name, path, c.items.size(), c.totalSize(), i, n});
        onCategory(c);
        found.append(c);
    }
    // A holdBefore equal to the category count holds after every category but before the final
    // report; a stopped scan skips this hold.
    if (!stopped && plan.holdBefore == n)
        plan.gate->pass();
    onUpdate({1.0, stopped ? QStringLiteral("Scan stopped") : QStringLiteral("Scan complete"), std::nullopt, 0, 0,
              found.size(), n});
    // Reports and onCategory saw scan order; only the returned list is sorted, largest total
    // first, with ties kept in scan order.
    std::stable_sort(found.begin(), found.end(),
                     [](const CleanCategory& a, const CleanCategory& b) { return a.totalSize() > b.totalSize(); });
    ++m_script->scansReturned;
    return found;
}

QList<ScannerEngine::DeletionOutcome> FakeScanEngine::deleteItems(const QList<JunkItem>& items, bool useTrash,
                                                                   const ScannerEngine::ProgressSink& progress,
                                                                   const CancelToken& cancel)
{
    ++m_script->deleteCalls;
    m_script->lastUseTrash = useTrash;
    QList<ScannerEngine::DeletionOutcome> outcomes;
    qint64 freed = 0;
    for (const JunkItem& item : items) {
        if (cancel.isCancelled())
            break;
        ScannerEngine::DeletionOutcome outcome{0, item.path, std::nullopt};
        {
            QMutexLocker lock(&m_script->mutex);
            // A partly removed path reclaims its scripted bytes but is not added to removedPaths,
            // so exists() still reports it.
            if (const auto part = m_script->partlyRemoved.constFind(item.path); part != m_script->partlyRemoved.cend()) {
                outcome = {*part, item.path, std::nullopt, ScannerEngine::partlyRemovedReason(*part, ENOTEMPTY),
                           ScannerEngine::Fate::partlyRemoved};
            } else if (!m_script->failingPaths.contains(item.path) && !m_script->removedPaths.contains(item.path)
                       && !m_script->refusedPaths.contains(item.path)) {
                m_script->removedPaths.insert(item.path);
                outcome.reclaimed = item.size;
                outcome.fate = ScannerEngine::Fate::deletedForGood;
                // The Trash location is built from the item's name alone, not its path.
                if (useTrash && !m_script->deletedForGood.contains(item.path)) {
                    const QString where = m_script->trashFolder + QLatin1Char('/') + item.name;
                    m_script->trashed.insert(where, item.path);
                    outcome.trashedURL = where;
                    outcome.fate = ScannerEngine::Fate::movedToTrash;
                }
            }
        }
        outcomes.append(outcome);
        freed += outcome.reclaimed;
        progress({outcomes.size(), items.size(), item.name, freed});
        // The count is taken after the report, so holdAfterReports 2 holds right after the second
        // item's report.
        if (outcomes.size() == m_script->holdAfterReports)
            m_script->deleteGate->pass();
    }
    ++m_script->deletesReturned;
    return outcomes;
}

bool FakeScanEngine::restore(const QString& trashedPath, const QString& originalPath)
{
    ++m_script->restoreCalls;
    QMutexLocker lock(&m_script->mutex);
    // The put-back needs the location to map to exactly this original path; success makes the
    // original exist again and the location stop existing.
    if (m_script->restoreFails.contains(trashedPath) || m_script->trashed.value(trashedPath) != originalPath
        || m_script->takenPlaces.contains(originalPath))
        return false;
    m_script->trashed.remove(trashedPath);
    m_script->removedPaths.remove(originalPath);
    return true;
}

std::optional<QString> FakeScanEngine::refusalReason(const JunkItem& item) const
{
    const auto found = m_script->refusedPaths.constFind(item.path);
    if (found == m_script->refusedPaths.cend())
        return std::nullopt;
    return *found;
}

bool FakeScanEngine::exists(const QString& path) const
{
    QMutexLocker lock(&m_script->mutex);
    if (m_script->trashed.contains(path) || m_script->takenPlaces.contains(path))
        return true;
    // Paths under the trash folder that hold no item count as gone, whatever the other sets say.
    if (path.startsWith(m_script->trashFolder + QLatin1Char('/')))
        return false;
    return !m_script->removedPaths.contains(path) && !m_script->vanishedPaths.contains(path);
}

qint64 FakeScanEngine::measure(const JunkItem& item) const
{
    QMutexLocker lock(&m_script->mutex);
    // Falls back to the size the scan found when no current size is scripted.
    return m_script->sizesNow.value(item.path, item.size);
}

std::optional<CleanCategory> FakeScanEngine::readTrash() const
{
    QMutexLocker lock(&m_script->mutex);
    return m_script->trashNow;
}

CleanCategory fakeCategory(CategoryType type, const QList<qint64>& sizes)
{
    // Spaces in the raw name become hyphens, so sizes {10, 20} give items "<name>-0" and
    // "<name>-1" under "/fake/<name>/".
    const QString name = Category::rawValue(type).replace(QLatin1Char(' '), QLatin1Char('-'));
    QList<JunkItem> items;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString item = QStringLiteral("%1-%2").arg(name).arg(i);
        items.append(JunkItem::make(item, QStringLiteral("/fake/%1/%2").arg(name, item), sizes.at(i)));
    }
    return CleanCategory::make(type, items);
}
