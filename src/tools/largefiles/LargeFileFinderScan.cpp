// The large-file finder's walks: starting, stopping, the automatic scan at
// launch, and applying what a walk publishes.

#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileLocks.h"
#include "tools/largefiles/LargeFileTexts.h"

#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Places.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QtConcurrent>

#include <mutex>

// What the walk has published and the main thread not yet applied: the
// records of every pending publication (prepared for the list on the walk's
// worker, a batch each, with those the move would refuse) and the newest
// one's progress and position. The walk fills it without waiting; one queued
// call empties it.
struct LargeFileFinderModel::Inbox {
    std::mutex mutex;
    QList<LargeFileList::Batch> batches;
    QHash<LargeFile::Id, QString> locks;
    double progress = 0;
    std::optional<QString> currentPath;
    QStringList leftOut;
    bool isEnd = false;
    bool posted = false;
};

void LargeFileFinderModel::requestScan()
{
    if (m_isScanning) {
        cancelScan();
        return;
    }
    requestAccessAndScan();
}

void LargeFileFinderModel::requestAccessAndScan()
{
    QPointer<LargeFileFinderModel> self(this);
    m_services.permissions.requestAccess([self] {
        if (self)
            self->startScan();
    });
}

void LargeFileFinderModel::startScan()
{
    if (m_scanTask)
        m_scanTask->cancel(); // a walk still running is replaced, never run beside
    const quint64 run = m_walkRun.advance();
    m_isScanning = true;
    m_stopped = false;
    m_leftOut.clear();
    // The rows leave before the files they show.
    m_selected.clear();
    m_rows->show({});
    m_list.clear();
    m_locks.clear();
    m_lockedBytes = 0;
    m_trashedSinceWalk.clear();
    m_vanished.clear();
    m_notMoved = 0;
    m_progress = 0;
    m_services.activity.markRunning(QString::fromLatin1(toolKey));
    emit changed();

    LargeFileWalk::Settings settings;
    settings.roots = m_roots ? m_roots() : QStringList();
    settings.threshold = thresholdBytes();
    const CancelToken token;
    m_scanTask = token;
    const auto inbox = std::make_shared<Inbox>();
    QPointer<LargeFileFinderModel> self(this);
    LargeFileWalk::Sink sink = [self, run, inbox](LargeFileWalk::Publication&& p) {
        // Each file arrives judged: a row is never offered before the check.
        QHash<LargeFile::Id, QString> locks = LargeFileLocks::judge(p.found);
        LargeFileList::Batch batch = LargeFileList::prepare(std::move(p.found));
        bool post = false;
        {
            std::lock_guard lock(inbox->mutex);
            if (!batch.isEmpty())
                inbox->batches.append(std::move(batch));
            inbox->locks.insert(locks);
            inbox->progress = p.progress;
            if (p.currentPath)
                inbox->currentPath = std::move(p.currentPath);
            inbox->leftOut = std::move(p.leftOut);
            inbox->isEnd = inbox->isEnd || p.isEnd;
            post = !std::exchange(inbox->posted, true);
        }
        if (post && self)
            postTo(self.data(), [self, run, inbox] {
                if (self)
                    self->applyInbox(run, inbox);
            });
    };
    const WalkRunner runner = m_walkRunner;
    track(QtConcurrent::run([runner, settings, token, sink] { runner(settings, token, sink); }));
}

void LargeFileFinderModel::cancelScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
        m_scanTask.reset();
    }
    m_isScanning = false;
    m_hasScanned = true;
    m_stopped = true;
    m_services.activity.markIdle(QString::fromLatin1(toolKey));
    emit changed();
}

void LargeFileFinderModel::applyInbox(quint64 run, const std::shared_ptr<Inbox>& inbox)
{
    QList<LargeFileList::Batch> batches;
    QHash<LargeFile::Id, QString> locks;
    double progress = 0;
    std::optional<QString> currentPath;
    QStringList leftOut;
    bool isEnd = false;
    {
        std::lock_guard lock(inbox->mutex);
        batches = std::exchange(inbox->batches, {});
        locks = std::exchange(inbox->locks, {});
        progress = inbox->progress;
        currentPath = std::exchange(inbox->currentPath, std::nullopt);
        leftOut = inbox->leftOut;
        isEnd = inbox->isEnd;
        inbox->posted = false;
    }
    if (!m_walkRun.isCurrent(run))
        return; // a walk that a newer one replaced
    m_leftOut = leftOut;
    for (LargeFileList::Batch& batch : batches) {
        if (!m_trashedSinceWalk.isEmpty())
            batch.removeIf([this](const LargeFile& file) { return m_trashedSinceWalk.contains(file.url); });
        m_list.merge(std::move(batch));
    }
    for (auto it = locks.cbegin(); it != locks.cend(); ++it) {
        if (const LargeFile* file = m_list.find(it.key()))
            lockFile(*file, it.value());
    }
    if (isEnd) {
        finishWalk();
    } else if (m_isScanning) {
        m_progress = progress;
        if (currentPath)
            m_currentPath = *currentPath;
        m_services.activity.writeProgress(QString::fromLatin1(toolKey), progress);
    }
    updateRows();
    emit changed();
    if (isEnd)
        emit scanFinished();
}

void LargeFileFinderModel::finishWalk()
{
    m_isScanning = false;
    m_hasScanned = true;
    m_progress = 1.0;
    m_scanTask.reset();
    // A walk stopped before it found anything has nothing to sum up: the
    // sidebar does not mark it done with "0 files".
    if (!m_stopped || !m_list.isEmpty())
        m_services.activity.finish(QString::fromLatin1(toolKey), LargeFileTexts::summary(removableCount()));
    recordTotals();
}

void LargeFileFinderModel::recordTotals()
{
    m_services.coordinator.setTotal(QString::fromLatin1(toolKey),
                                    {removableBytes(), removableCount(), QDateTime::currentDateTime()});
}

void LargeFileFinderModel::startAutoScan()
{
    if (m_autoScanStarted)
        return;
    m_autoScanStarted = true;
    autoScanIfNeeded(m_viewTask);
}

QCoro::Task<> LargeFileFinderModel::autoScanIfNeeded(CancelToken cancel)
{
    if (m_hasScanned || m_isScanning)
        co_return;
    PermissionsManager& permissions = m_services.permissions;
    permissions.setHasFullDiskAccess(PermissionsManager::probeFullDiskAccess());
    if (!permissions.hasFullDiskAccess())
        co_return; // without access the pane waits for the user's Rescan
    ScanCoordinator& coordinator = m_services.coordinator; // outlives the pane
    co_await coordinator.runAutoScan(QString::fromLatin1(toolKey), std::move(cancel), this,
                                     {[this] { return m_isScanning || m_hasScanned; }, [this] { startScan(); },
                                      [this] { return m_isScanning; }, m_autoScanCap, m_pollInterval});
}

QStringList LargeFileFinderModel::defaultRoots()
{
    // The home folder itself is never walked (an XDG folder turned off names it).
    QStringList roots = Places::paths(Places::Key::largeFileRoots);
    roots.removeAll(Places::home());
    return roots;
}

QString LargeFileFinderModel::measuringDetail()
{
    return LargeFileTexts::measuringDetail(Places::selected() == Places::Table::Linux);
}
