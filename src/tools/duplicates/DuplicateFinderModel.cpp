/*
 * The model behind the duplicate finder pane keeps the folders to search, runs scans, removals and
 * checks for vanished copies on QtConcurrent workers, and resumes coroutines on the main thread to
 * apply their results. Each scan gets a generation from m_scanRun and a CancelToken, and a
 * progress report or result whose generation is no longer current is dropped. The groups and the
 * user's choices live in DuplicateRows, and every change to the groups advances m_listGeneration
 * so that a prune started on an older list gives up. Worker futures are kept in m_jobs so that the
 * destructor can wait for them. The text getters pass the model's flags and counts to
 * DuplicateFinderTexts.
 */
#include "tools/duplicates/DuplicateFinderModel.h"

#include "core/DiskEvents.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/FolderLooks.h"
#include "platform/FolderPicker.h"
#include "platform/Places.h"
#include "tools/duplicates/DuplicateFinderTexts.h"
#include "tools/duplicates/DuplicateRemoval.h"
#include "ui/components/PaneKit.h"
#include "ui/components/Palette.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QPalette>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The tool key as a QString, used as the key for every ToolActivity and ScanCoordinator call in
// this file.
const QString kTool = QString::fromLatin1(DuplicateFinderModel::toolKey);

// The scan used when Services.scan is empty: a new local DuplicateScanner per call, so no scanner
// object is shared between scans.
QList<DuplicateGroup> scanWithFreshScanner(const QStringList& folders, qint64 minSize,
                                           const DuplicateScanner::Progress& progress, const CancelToken& cancel)
{
    DuplicateScanner scanner;
    return scanner.findDuplicates(folders, minSize, progress, cancel);
}

// QDir::cleanPath drops "." and ".." segments and a trailing slash, so "/home/a/../b/" becomes
// "/home/b"; addFolders relies on this to spot a folder that is already listed.
QString cleanFolder(const QString& folder) { return QDir::cleanPath(folder); }

// The folder dialog in the application's dark colours.
QPalette dialogLook()
{
    // Starts from a default palette and overrides only the roles the folder dialog draws with.
    QPalette look;
    look.setColor(QPalette::Window, Palette::background());
    look.setColor(QPalette::Base, Palette::sidebar());
    look.setColor(QPalette::AlternateBase, Palette::background());
    look.setColor(QPalette::Button, Palette::sidebar());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        look.setColor(role, Palette::textPrimary());
    look.setColor(QPalette::ToolTipBase, Palette::sidebar());
    look.setColor(QPalette::PlaceholderText, Palette::textTertiary());
    look.setColor(QPalette::Highlight, Palette::accent());
    look.setColor(QPalette::HighlightedText, Qt::white);
    look.setColor(QPalette::Link, Palette::accent());
    // Disabled text gets the tertiary colour so greyed entries stay distinct from enabled ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        look.setColor(QPalette::Disabled, role, Palette::textTertiary());
    return look;
}

} // namespace

// The latest scan report, handed to the main thread at most once at a time:
// the worker never waits, and the pane applies the newest report each time.
struct DuplicateFinderModel::ReportSlot {
    // Guards both fields; it is taken by the worker's progress callback and by the main-thread
    // callback that reads the report.
    std::mutex mutex;
    ScanReport latest;
    // True while a main-thread callback is queued and has not yet taken `latest`; reports arriving
    // meanwhile only overwrite `latest`.
    bool posted = false;
};

// Delegates with the application's shared services; the empty scan and makeRemover make the model
// use its defaults.
DuplicateFinderModel::DuplicateFinderModel(QObject* parent)
    : DuplicateFinderModel(Services{ToolActivity::shared(), ScanCoordinator::shared(), PermissionsManager::shared(),
                                    DiskEvents::shared(), {}, {}},
                           parent)
{
}

// m_rows has this as its parent, so Qt deletes it with the model.
DuplicateFinderModel::DuplicateFinderModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_rows(new DuplicateRows(this)),
      m_scanDirs(defaultScanFolders())
{
    // Any change of findings in the rows is re-emitted as `changed`, which refreshes every
    // property that notifies with it.
    connect(m_rows, &DuplicateRows::findingsChanged, this, &DuplicateFinderModel::changed);
    // A disk change elsewhere starts a background check for copies that no longer exist.
    connect(&m_services.diskEvents, &DiskEvents::diskChanged, this, &DuplicateFinderModel::pruneGoneCopies);
}

DuplicateFinderModel::~DuplicateFinderModel()
{
    // Ends any automatic-scan wait started by startAutoScan.
    m_appearance.cancel();
    // Cancelling the tokens lets the scan and removal workers stop early, so the waits below are
    // shorter.
    if (m_scanTask)
        m_scanTask->cancel();
    if (m_deleteTask)
        m_deleteTask->cancel();
    // The workers post to this object; they must be done before it goes.
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
}

QStringList DuplicateFinderModel::defaultScanFolders()
{
    return Places::paths(Places::Key::duplicatesScanFolders);
}

void DuplicateFinderModel::track(const QFuture<void>& job)
{
    // Finished futures are dropped first so the list does not grow with each job over the model's
    // life.
    m_jobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_jobs.append(job);
}

// --- derived values --------------------------------------------------------------------

qint64 DuplicateFinderModel::minSizeBytes() const { return qint64(std::trunc(m_minSizeMB)) * 1'048'576; }

DuplicateFinderModel::Content DuplicateFinderModel::content() const
{
    // Scanning comes before every other state; after a scan, an empty group list means
    // NothingFound.
    if (m_isScanning)
        return Scanning;
    if (!m_hasScanned)
        return NotScanned;
    return groups().isEmpty() ? NothingFound : Groups;
}

QList<DuplicateFile> DuplicateFinderModel::filesToDelete() const
{
    QList<DuplicateFile> out;
    for (const DuplicateFindings::Removal& r : findings().filesToDelete())
        out.append(r.copy);
    return out;
}

std::optional<QUuid> DuplicateFinderModel::keeperID(int group) const
{
    // A negative keeper index means the group has no kept copy; `group` must be in range, since
    // groups().at is used.
    const qsizetype at = findings().state(group).keeper;
    if (at < 0)
        return std::nullopt;
    return groups().at(group).files.at(at).id;
}

QString DuplicateFinderModel::folderSummary() const { return DuplicateFinderTexts::folderSummary(m_scanDirs); }

// --- texts --------------------------------------------------------------------------------

QString DuplicateFinderModel::headerTitle() const
{
    return DuplicateFinderTexts::headerTitle(!groups().isEmpty(), reclaimableBytes());
}

bool DuplicateFinderModel::isStale() const
{
    if (!m_hasScanned || m_isScanning)
        return false;
    // The folder lists are compared as sets, so reordering them or listing one twice is not stale:
    // searched {A, B} against listed {B, A} gives false, while adding C gives true.
    return QSet<QString>(m_searchedDirs.cbegin(), m_searchedDirs.cend())
        != QSet<QString>(m_scanDirs.cbegin(), m_scanDirs.cend());
}

QString DuplicateFinderModel::headerSubtitle() const
{
    // A stale result overrides every other subtitle, since its counts describe folders no longer
    // listed.
    if (isStale())
        return DuplicateFinderTexts::staleSubtitle(m_scanDirs);
    return DuplicateFinderTexts::headerSubtitle(m_isScanning, m_hasScanned, m_foundCount, m_currentPath,
                                                int(groups().size()), extraCopyCount(), m_scanStopped, m_leftOut);
}

QString DuplicateFinderModel::actionTitle() { return DuplicateFinderTexts::actionTitle(); }

QVariantList DuplicateFinderModel::folderChips() const
{
    QVariantList chips;
    for (const QString& folder : m_scanDirs) {
        chips.append(QVariantMap{{QStringLiteral("title"), DuplicateFinderTexts::folderChipTitle(folder)},
                                 {QStringLiteral("help"),
                                  DuplicateFinderTexts::folderChipHelp(folder, int(m_scanDirs.size()))},
                                 {QStringLiteral("path"), folder},
                                 {QStringLiteral("removable"), m_scanDirs.size() >= 2},
                                 {QStringLiteral("removeTitle"), DuplicateFinderTexts::folderRemoveTitle(folder)}});
    }
    return chips;
}

QString DuplicateFinderModel::foldersLabel() { return DuplicateFinderTexts::foldersLabel(); }
QString DuplicateFinderModel::addFolderTitle() { return DuplicateFinderTexts::addFolderTitle(); }
QString DuplicateFinderModel::keepLabel() { return DuplicateFinderTexts::keepLabel(); }

QStringList DuplicateFinderModel::keepRuleTitles()
{
    QStringList titles;
    // Titles follow allRules order, so a position in this list is the index that
    // selectKeepRule(int) and keepRuleIndex use.
    for (DuplicateSelection::KeepRule rule : DuplicateSelection::allRules())
        titles.append(DuplicateSelection::text(rule));
    return titles;
}

QString DuplicateFinderModel::keepRuleTitle() const { return DuplicateSelection::text(keepRule()); }
QString DuplicateFinderModel::minSizeText() const { return DuplicateFinderTexts::minSizeText(m_minSizeMB); }

QVariantList DuplicateFinderModel::columns()
{
    const auto column = [](const QString& title, std::optional<int> width, Qt::Alignment alignment) {
        QVariantMap c{{QStringLiteral("title"), title}, {QStringLiteral("alignment"), int(alignment)}};
        // The "width" key is left out when no width is given, as for the FILE column.
        if (width)
            c.insert(QStringLiteral("width"), *width);
        return c;
    };
    return {column(QString(), 16, Qt::AlignLeft), column(QStringLiteral("FILE"), std::nullopt, Qt::AlignLeft),
            column(QStringLiteral("COPIES"), 72, Qt::AlignRight), column(QStringLiteral("EACH"), 76, Qt::AlignRight),
            column(QStringLiteral("RECLAIMABLE"), 88, Qt::AlignRight)};
}

QString DuplicateFinderModel::loadingTitle() { return DuplicateFinderTexts::loadingTitle(); }
QString DuplicateFinderModel::loadingDetail() { return DuplicateFinderTexts::loadingDetail(); }

QString DuplicateFinderModel::placeholderIcon() const
{
    // The nothing-found icon is used only for a current result; a stale or unscanned pane shows
    // the generic icon.
    return content() == NothingFound && !isStale()
        ? DuplicateFinderTexts::nothingFoundIcon(m_scanStopped, !m_leftOut.isEmpty())
        : QStringLiteral("doc.on.doc");
}

QString DuplicateFinderModel::placeholderTitle() const
{
    if (isStale())
        return DuplicateFinderTexts::staleTitle();
    return content() == NothingFound ? DuplicateFinderTexts::nothingFoundTitle(m_scanStopped, !m_leftOut.isEmpty())
                                     : DuplicateFinderTexts::notScannedTitle();
}

QString DuplicateFinderModel::placeholderDetail() const
{
    if (isStale())
        return DuplicateFinderTexts::staleDetail(m_searchedDirs, m_scanDirs);
    return content() == NothingFound ? DuplicateFinderTexts::nothingFoundDetail(m_minSizeMB, m_scanStopped, m_leftOut)
                                     : DuplicateFinderTexts::notScannedDetail(m_scanDirs);
}

QString DuplicateFinderModel::placeholderAction() const
{
    if (isStale())
        return DuplicateFinderTexts::staleAction();
    // Only the NotScanned state gets a button text here; an empty string is returned otherwise.
    return content() == NotScanned ? DuplicateFinderTexts::notScannedAction() : QString();
}

QString DuplicateFinderModel::selectionSummary() const
{
    return DuplicateFinderTexts::selectionSummary(findings().selectedBytes(), findings().selectedCount());
}

QString DuplicateFinderModel::footerExplanation() const
{
    // Copies the last removal left in place come first, then locked copies, then the default
    // explanation.
    if (m_notRemoved > 0)
        return DuplicateFinderTexts::notRemovedNotice(m_notRemoved);
    if (findings().lockedCount() > 0)
        return DuplicateFinderTexts::lockedNotice(findings().lockedCount());
    return DuplicateFinderTexts::footerExplanation();
}

QString DuplicateFinderModel::deleteButtonTitle() const
{
    return DuplicateFinderTexts::deleteButtonTitle(findings().selectedBytes());
}

QVariant DuplicateFinderModel::deleteProgressValue() const
{
    // An empty QVariant until the current removal has reported progress.
    return m_deleteProgress ? QVariant(PaneKit::progressValue(*m_deleteProgress)) : QVariant();
}

// --- keyboard scrolling ---------------------------------------------------------------------

bool DuplicateFinderModel::isScrollKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Example: viewHeight 400 and contentHeight 1000 with originY 0 give page 360 and bottom 600;
// PageDown from contentY 500 aims at 860 and is clamped to 600.
qreal DuplicateFinderModel::scrollTarget(qreal contentY, qreal originY, qreal contentHeight, qreal viewHeight,
                                         int key)
{
    constexpr qreal row = 40;
    // A page never falls below one row, so in a view shorter than 80 a page key still moves by 40.
    const qreal page = std::max(row, viewHeight - row);
    const qreal top = originY;
    // When the content is shorter than the view, bottom equals top, which keeps std::clamp's
    // low-not-above-high precondition and pins the list at its start.
    const qreal bottom = std::max(top, originY + contentHeight - viewHeight);
    qreal target = contentY;
    switch (key) {
    case Qt::Key_Up:
        target -= row;
        break;
    case Qt::Key_Down:
        target += row;
        break;
    case Qt::Key_PageUp:
        target -= page;
        break;
    case Qt::Key_PageDown:
        target += page;
        break;
    case Qt::Key_Home:
        target = top;
        break;
    case Qt::Key_End:
        target = bottom;
        break;
    default:
        break;
    }
    return std::clamp(target, top, bottom);
}

// --- scan -------------------------------------------------------------------------------------

void DuplicateFinderModel::requestScan()
{
    // While scanning, the same header button stops the scan instead.
    if (m_isScanning) {
        cancelScan();
        return;
    }
    QPointer<DuplicateFinderModel> self(this);
    // The access callback may run after the model is gone, so it goes through a QPointer.
    m_services.permissions.requestAccess([self] {
        if (self)
            self->startScan();
    });
}

void DuplicateFinderModel::cancelScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
        m_scanTask.reset();
    }
    // Advancing the generation makes queued progress reports and the pending result stale even
    // before the worker notices the token.
    m_scanRun.advance();
    m_isScanning = false;
    // A stop counts as a scan that ended: the texts then report a stopped scan rather than the
    // not-scanned state.
    m_hasScanned = true;
    m_scanStopped = true;
    m_services.activity.markIdle(kTool);
    emit changed();
}

void DuplicateFinderModel::startScan()
{
    // An earlier scan still running is told to stop; its result is dropped because the generation
    // advances on the next line.
    if (m_scanTask)
        m_scanTask->cancel();
    const quint64 run = m_scanRun.advance();
    m_isScanning = true;
    m_scanStopped = false;
    m_leftOut.clear();
    // The folders are recorded as searched now, so isStale compares later edits against this
    // scan's folders.
    m_searchedDirs = m_scanDirs;
    m_progress = 0;
    m_foundCount = 0;
    m_notRemoved = 0;
    m_rows->setGroups({});
    // Clearing the groups counts as a list change, so a prune still in flight drops its result.
    m_listGeneration.advance();
    m_services.activity.markRunning(kTool);
    const CancelToken token;
    m_scanTask = token;
    emit changed();
    runDuplicateScan(run, m_scanDirs, minSizeBytes(), token);
}

// Parameters are taken by value because the coroutine outlives the caller's frame across its
// co_awaits.
QCoro::Task<> DuplicateFinderModel::runDuplicateScan(quint64 run, QStringList folders, qint64 minSize,
                                                    CancelToken token)
{
    QPointer<DuplicateFinderModel> self(this);
    const auto slot = std::make_shared<ReportSlot>();
    // Called on the worker for each report. Three reports before the main thread gets to the
    // queued callback cause one post, and that post applies the third report.
    DuplicateScanner::Progress progress = [this, run, slot](double fraction, int found, const QString& label) {
        bool post = false;
        {
            const std::lock_guard lock(slot->mutex);
            slot->latest = {fraction, found, label};
            post = !std::exchange(slot->posted, true);
        }
        if (!post)
            return;
        postTo(this, [this, run, slot] {
            ScanReport report;
            {
                const std::lock_guard lock(slot->mutex);
                report = slot->latest;
                // `posted` is cleared under the same lock that reads `latest`, so a report
                // arriving afterwards queues a new post and is not lost.
                slot->posted = false;
            }
            applyScanProgress(run, report);
        });
    };
    const ScanFunction scan = m_services.scan ? m_services.scan : ScanFunction(&scanWithFreshScanner);
    struct Found {
        QList<DuplicateGroup> groups;
        QHash<QUuid, QString> locks;
        QStringList leftOut;
    };
    // The lambda captures only copies and the token, so the worker never touches the model's
    // members.
    QFuture<Found> job = QtConcurrent::run([scan, folders, minSize, progress, token] {
        // A folder that does not answer (a share whose server is gone) is
        // left out under the bound of a volume's look, and named.
        Found found;
        found.leftOut = FolderLooks::silent(folders);
        QStringList answering = folders;
        // Folders FolderLooks reports as silent are taken out of the scan and returned in leftOut,
        // so the texts can name them.
        for (const QString& silent : std::as_const(found.leftOut))
            answering.removeAll(silent);
        found.groups = scan(answering, minSize, progress, token);
        // What the removal would refuse is offered locked, never ticked.
        if (!token.isCancelled())
            found.locks = DuplicateRemoval::lockedCopies(found.groups, token);
        return found;
    });
    // Tracked as a QFuture<void> so the destructor can wait for this worker.
    track(QFuture<void>(job));
    Found found = co_await job;
    // Behind every report the engine posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    // The model may have been destroyed while the worker ran or while this resume was queued.
    if (!self)
        co_return;
    if (!m_scanRun.isCurrent(run) || token.isCancelled()) {
        emit staleResultDropped(); // stopped or replaced: the result is dropped
        co_return;
    }
    // The finished scan's token is released so a later cancelScan has nothing stale to cancel.
    m_scanTask.reset();
    m_leftOut = std::move(found.leftOut);
    applyScanResult(std::move(found.groups), std::move(found.locks));
}

void DuplicateFinderModel::applyScanProgress(quint64 run, const ScanReport& report)
{
    if (!m_scanRun.isCurrent(run) || !m_isScanning)
        return; // a report of a stopped or replaced scan
    m_progress = report.fraction;
    m_foundCount = report.found;
    m_currentPath = report.label;
    // The fraction is also pushed to the shared ToolActivity, not only to this pane.
    m_services.activity.writeProgress(kTool, report.fraction);
    emit changed();
}

void DuplicateFinderModel::applyScanResult(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks)
{
    if (!m_isScanning)
        m_searchedDirs = m_scanDirs; // a result applied without a scan: for the folders listed

    // The locks go in with the groups, so copies the removal would refuse start out locked; the
    // generation advance makes any in-flight prune drop its result.
    m_rows->setGroups(std::move(groups), std::move(locks));
    m_listGeneration.advance();
    m_isScanning = false;
    m_hasScanned = true;
    // The first group opens so the pane shows its copies at once.
    if (!this->groups().isEmpty())
        m_rows->setExpanded(0, true);
    // The tool's summary and totals are published before scanFinished, so a listener sees them
    // current.
    m_services.activity.finish(kTool, DuplicateFinderTexts::toolSummary(this->groups().size()));
    recordTotals();
    emit changed();
    emit scanFinished();
}

void DuplicateFinderModel::setMinSizeMB(double megabytes)
{
    // Not validated here; the value applies only to the next scan, since startScan reads
    // minSizeBytes when it starts. Example: 2.7 is truncated to 2, giving 2,097,152 bytes.
    m_minSizeMB = megabytes;
    emit changed();
}

void DuplicateFinderModel::recordTotals()
{
    // Publishes the reclaimable bytes and extra-copy count with the current time; called after
    // every change to the groups.
    m_services.coordinator.setTotal(kTool, ScanCoordinator::Total{reclaimableBytes(), extraCopyCount(),
                                                                  QDateTime::currentDateTime()});
}

QCoro::Task<> DuplicateFinderModel::autoScanIfNeeded(CancelToken cancel)
{
    // Only a pane that has neither scanned nor started a scan qualifies.
    if (m_hasScanned || m_isScanning)
        co_return;
    // Access is probed without a prompt, and the cached flag is updated before it is read.
    m_services.permissions.setHasFullDiskAccess(PermissionsManager::probeFullDiskAccess());
    if (!m_services.permissions.hasFullDiskAccess())
        co_return; // the automatic scan never asks for access
    ScanCoordinator& coordinator = m_services.coordinator; // outlives this model
    // The coordinator gets callbacks for whether the work is done, how to start the scan and
    // whether it is still running, plus m_autoScanCap (900,000 ms, 15 minutes) and m_pollInterval
    // (250 ms by default).
    co_await coordinator.runAutoScan(kTool, std::move(cancel), this,
                                     {[this] { return m_isScanning || m_hasScanned; }, [this] { startScan(); },
                                      [this] { return m_isScanning; }, m_autoScanCap, m_pollInterval});
}

// m_appearance is cancelled in the destructor, so this wait cannot outlive the model.
void DuplicateFinderModel::startAutoScan() { autoScanIfNeeded(m_appearance); }

// --- folders ------------------------------------------------------------------------------------

void DuplicateFinderModel::setScanDirs(QStringList dirs)
{
    // An identical list in the same order is a no-op; a reorder still emits, although isStale
    // ignores order.
    if (dirs == m_scanDirs)
        return;
    m_scanDirs = std::move(dirs);
    emit foldersChanged();
    emit changed();
}

void DuplicateFinderModel::addFolder()
{
    QPointer<DuplicateFinderModel> self(this);
    // The picker answers asynchronously, so the callback checks that the model still exists.
    FolderPicker::choose(
        this,
        [self](const QStringList& folders) {
            if (self)
                self->addFolders(folders);
        },
        dialogLook());
}

void DuplicateFinderModel::runPlaceholderAction()
{
    // A stale result offers the rescan; otherwise, in the NotScanned case, the button adds a
    // folder.
    if (isStale())
        requestScan();
    else
        addFolder();
}

void DuplicateFinderModel::addFolders(const QStringList& folders)
{
    if (folders.isEmpty())
        return;
    QStringList dirs = m_scanDirs;
    // Each folder is cleaned; empty results and folders already listed are skipped, so adding
    // "/x/" when "/x" is listed changes nothing.
    for (const QString& folder : folders) {
        const QString clean = cleanFolder(folder);
        if (!clean.isEmpty() && !dirs.contains(clean))
            dirs.append(clean);
    }
    setScanDirs(std::move(dirs));
    if (m_hasScanned || m_isScanning)
        return; // the user rescans when ready
    // Only folders added before any scan start one right away.
    requestScan();
}

void DuplicateFinderModel::removeFolder(int index)
{
    // An out-of-range index is ignored.
    if (index >= 0 && index < m_scanDirs.size())
        removeFolder(m_scanDirs.at(index));
}

void DuplicateFinderModel::removeFolder(const QString& folder)
{
    // The list always keeps at least one folder.
    if (m_scanDirs.size() < 2)
        return;
    QStringList dirs = m_scanDirs;
    // removeAll drops every equal entry; an unlisted folder leaves the list unchanged, and
    // setScanDirs then returns without emitting.
    dirs.removeAll(folder);
    // If every entry matched, the list is left as it was rather than emptied.
    if (!dirs.isEmpty())
        setScanDirs(std::move(dirs));
}

// --- choices ----------------------------------------------------------------------------------------

void DuplicateFinderModel::keepThisCopy(int group, int detail) { m_rows->keepThisCopy(group, detail); }

void DuplicateFinderModel::selectKeepRule(int index)
{
    const QList<DuplicateSelection::KeepRule>& rules = DuplicateSelection::allRules();
    // An index outside allRules is ignored.
    if (index >= 0 && index < rules.size())
        selectKeepRule(rules.at(index));
}

void DuplicateFinderModel::selectKeepRule(DuplicateSelection::KeepRule rule)
{
    m_rows->setRule(rule);
    emit keepRuleChanged();
}

void DuplicateFinderModel::toggleGroupSelection(int group) { m_rows->toggleGroupSelection(group); }
void DuplicateFinderModel::toggleExpanded(int group) { m_rows->toggleExpanded(group); }

// --- removal ----------------------------------------------------------------------------------------

void DuplicateFinderModel::deleteSelected()
{
    // A second Delete while a removal runs is ignored.
    if (m_isDeleting)
        return;
    // The selection is snapshotted now; choices changed during the removal do not alter what this
    // removal moves.
    QList<DuplicateFindings::Removal> copies = findings().filesToDelete();
    m_isDeleting = true;
    m_deleteProgress.reset();
    m_notRemoved = 0;
    const CancelToken token;
    m_deleteTask = token;
    emit changed();
    runDeletion(std::move(copies), token);
}

void DuplicateFinderModel::stopDeletion()
{
    // Only signals the worker; runDeletion still ends normally and applies whatever was moved
    // before the stop.
    if (m_deleteTask)
        m_deleteTask->cancel();
}

QCoro::Task<> DuplicateFinderModel::runDeletion(QList<DuplicateFindings::Removal> copies, CancelToken token)
{
    QPointer<DuplicateFinderModel> self(this);
    // One remover per removal, made on the main thread and shared with the worker through the
    // shared_ptr.
    const std::shared_ptr<ScannerEngine> engine =
        m_services.makeRemover ? m_services.makeRemover() : std::make_shared<ScannerEngine>();
    ScannerEngine::ProgressSink onProgress = [this, token](const ScannerEngine::DeletionProgress& progress) {
        postTo(this, [this, token, progress] {
            // A report is applied only while m_deleteTask still holds this token, so a report
            // arriving after the removal ended, when the token was reset, is dropped.
            if (m_deleteTask && *m_deleteTask == token) {
                m_deleteProgress = progress;
                emit changed();
            }
        });
    };
    QFuture<DuplicateRemoval::Outcome> job = QtConcurrent::run(
        [engine, copies, onProgress, token] { return DuplicateRemoval::run(*engine, copies, onProgress, token); });
    track(QFuture<void>(job));
    const DuplicateRemoval::Outcome outcome = co_await job;
    // Resuming through the event queue runs the progress posts already queued first, so the reset
    // of m_deleteProgress below is not undone by a late report.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;

    // Also after Stop: what was moved leaves the groups; the user's choices
    // stay with the copies and groups that are left.
    removeTrashedCopies(outcome.moved);
    // A copy the removal refused is locked with its reason: out of the
    // selection and of every figure, so the header and the sidebar count
    // what can still go.
    QHash<QUuid, QString> reasons;
    // Reasons are collected only for copies still listed after the moved ones were removed; ids
    // not in any group are skipped.
    for (const DuplicateGroup& group : groups()) {
        for (const DuplicateFile& file : group.files) {
            const auto reason = outcome.notMoved.constFind(file.id);
            if (reason != outcome.notMoved.cend())
                reasons.insert(file.id, *reason);
        }
    }
    m_rows->lock(reasons);
    // This count drives the footer's notice until the next removal or scan resets it.
    m_notRemoved = reasons.size();
    m_isDeleting = false;
    m_deleteProgress.reset();
    m_deleteTask.reset();
    recordTotals();
    emit changed();
    m_services.diskEvents.post();
    emit deletionFinished();
}

void DuplicateFinderModel::removeTrashedCopies(const QSet<QUuid>& ids)
{
    // The generation advances only when copies were actually removed, so a pending prune is
    // invalidated only by a real change.
    if (m_rows->removeCopies(ids))
        m_listGeneration.advance();
}

// --- copies removed elsewhere -------------------------------------------------------------------

void DuplicateFinderModel::pruneGoneCopies()
{
    // Nothing to check with no groups, and during a scan the list is about to be replaced.
    if (groups().isEmpty() || m_isScanning)
        return;
    // The current generation goes with the check, so its result can be ignored if the list changes
    // before it returns.
    runPrune(m_listGeneration.current());
}

QCoro::Task<> DuplicateFinderModel::runPrune(quint64 list)
{
    QPointer<DuplicateFinderModel> self(this);
    // Ids and paths are copied on the main thread so the worker reads only this snapshot.
    QList<std::pair<QUuid, QString>> copies;
    for (const DuplicateGroup& group : groups()) {
        for (const DuplicateFile& file : group.files)
            copies.append({file.id, file.url});
    }
    QFuture<QSet<QUuid>> job = QtConcurrent::run([copies] {
        QSet<QUuid> gone;
        for (const auto& [id, path] : copies) {
            if (!FileFacts::exists(path))
                gone.insert(id);
        }
        return gone;
    });
    track(QFuture<void>(job));
    const QSet<QUuid> gone = co_await job;
    if (!self || !m_listGeneration.isCurrent(list) || gone.isEmpty())
        co_return; // the list changed meanwhile: the next event looks again
    // Totals and `changed` follow only when the rows actually dropped copies.
    if (m_rows->removeCopies(gone)) {
        m_listGeneration.advance();
        recordTotals();
        emit changed();
    }
}
