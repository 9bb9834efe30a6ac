// The large-file finder's removal: the picked files go to the Trash through
// the core's batch, and the list keeps only what is still there.

#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileTexts.h"

#include "core/DeletionGuard.h"
#include "core/DiskEvents.h"
#include "platform/FileFacts.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QtConcurrent>

void LargeFileFinderModel::deleteSelected()
{
    if (m_isDeleting)
        return;
    const std::vector<LargeFile> picked = selectedFiles();
    if (picked.empty())
        return;
    m_isDeleting = true;
    m_deleteProgress.reset();
    m_notMoved = 0;
    const CancelToken token;
    m_deleteTask = token;
    emit changed();
    runDeletion(QList<LargeFile>(picked.begin(), picked.end()), token);
}

void LargeFileFinderModel::stopDeletion()
{
    if (m_deleteTask)
        m_deleteTask->cancel();
}

void LargeFileFinderModel::applyDeleteProgress(const CancelToken& token, const ScannerEngine::DeletionProgress& progress)
{
    // Only the running removal's reports; one arriving after its end is late.
    if (!m_deleteTask || !(*m_deleteTask == token))
        return;
    m_deleteProgress = progress;
    emit changed();
}

QCoro::Task<> LargeFileFinderModel::runDeletion(QList<LargeFile> files, CancelToken token)
{
    QPointer<LargeFileFinderModel> self(this);
    QList<ScannerEngine::PickedFile> picked;
    picked.reserve(files.size());
    for (const LargeFile& file : files)
        picked.append({file.url, file.name(), file.size});
    const std::shared_ptr<ScannerEngine> engine = m_removerFactory();
    ScannerEngine::ProgressSink onProgress = [self, token](const ScannerEngine::DeletionProgress& progress) {
        if (self)
            postTo(self.data(), [self, token, progress] {
                if (self)
                    self->applyDeleteProgress(token, progress);
            });
    };
    QFuture<QList<ScannerEngine::PickedResult>> job = QtConcurrent::run(
        [engine, picked, onProgress, token] { return engine->trashFileResults(picked, onProgress, token); });
    track(QFuture<void>(job));
    const QList<ScannerEngine::PickedResult> results = co_await job;
    QSet<QString> moved;
    QHash<QString, QString> whyStayed; // url -> the batch's reason
    for (const ScannerEngine::PickedResult& result : results) {
        if (result.moved)
            moved.insert(result.url);
        else
            whyStayed.insert(result.url, result.reason);
    }
    // Behind every report the batch posted before it returned.
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;

    // A stopped removal ends here too, with what the batch moved.
    QSet<LargeFile::Id> gone;
    QSet<LargeFile::Id> stayed;
    const QString home = QDir::homePath();
    for (const LargeFile& file : files) {
        if (moved.contains(file.url)) {
            gone.insert(file.id);
            continue;
        }
        if (!m_list.find(file.id))
            continue;
        QString reason = whyStayed.value(file.url);
        if (reason.isEmpty()) {
            // Without an answer from the batch, a file of a stopped removal
            // was never tried: it keeps its place in the selection unless the
            // guard refuses it.
            const std::optional<QString> refusal =
                DeletionGuard::refusalReason(file.url, DeletionGuard::Scope::makePicked(), home);
            if (!refusal && token.isCancelled())
                continue;
            reason = refusal.value_or(LargeFileTexts::couldNotMove());
        }
        // Refused: locked with the reason from now on.
        lockFile(file, reason);
        stayed.insert(file.id);
    }
    m_trashedSinceWalk.unite(moved);
    for (LargeFile::Id id : stayed)
        m_selected.remove(id);
    m_notMoved = stayed.size();
    m_rows->refresh(stayed);
    // By id, and by path: a walk started meanwhile lists the same files under new ids.
    removeFiles(gone, moved);
    m_isDeleting = false;
    m_deleteProgress.reset();
    m_deleteTask.reset();
    if (!m_isScanning && m_hasScanned)
        recordTotals();
    emit changed();
    emit removalFinished();
    m_services.diskEvents.post();
}

void LargeFileFinderModel::removeFiles(const QSet<LargeFile::Id>& ids, const QSet<QString>& paths)
{
    QSet<LargeFile::Id> gone;
    for (const LargeFile& file : m_list.inArrivalOrder()) {
        if (ids.contains(file.id) || paths.contains(file.url))
            gone.insert(file.id);
    }
    if (gone.isEmpty())
        return;
    for (LargeFile::Id id : std::as_const(gone)) {
        m_selected.remove(id);
        dropLock(id);
    }
    // The rows leave first, while the list still holds their files: no row
    // ever shows a file the list no longer has.
    setAnimatesRemoval(true);
    m_animationTimer.start(removalAnimationDuration());
    std::vector<LargeFile::Id> shown = m_list.visible(m_sort, m_kindFilter);
    std::erase_if(shown, [&gone](LargeFile::Id id) { return gone.contains(id); });
    m_rows->show(shown);
    m_list.removeIds(gone);
}

QCoro::Task<> LargeFileFinderModel::followDisk()
{
    if (m_list.isEmpty() && m_vanished.isEmpty())
        co_return;
    struct Probe {
        LargeFile::Id id;
        QString path;
        FileFacts::FileId identity;
    };
    QList<Probe> listed;
    listed.reserve(m_list.size());
    for (const LargeFile& file : m_list.inArrivalOrder())
        listed.append({file.id, file.url, file.identity});
    QList<Probe> gone;
    for (const Vanished& left : std::as_const(m_vanished))
        gone.append({left.file.id, left.file.url, left.file.identity});
    const quint64 walk = m_walkRun.current();
    QPointer<LargeFileFinderModel> self(this);
    struct Found {
        QSet<LargeFile::Id> vanished;
        QSet<LargeFile::Id> back;
    };
    QFuture<Found> job = QtConcurrent::run([listed, gone] {
        // The same file where it was: a put-back moves it, it keeps its identity.
        const auto there = [](const Probe& probe) {
            const auto entry = FileFacts::stat(probe.path);
            return entry && !entry->isLink && !entry->isDir && entry->id == probe.identity;
        };
        Found found;
        for (const Probe& probe : listed) {
            if (!there(probe))
                found.vanished.insert(probe.id);
        }
        for (const Probe& probe : gone) {
            if (there(probe))
                found.back.insert(probe.id);
        }
        return found;
    });
    track(QFuture<void>(job));
    const Found found = co_await job;
    if (!self)
        co_return;
    QList<Vanished> left;
    for (LargeFile::Id id : found.vanished) {
        if (const LargeFile* file = m_list.find(id)) {
            const auto lock = m_locks.constFind(id);
            left.append({*file, m_selected.contains(id),
                         lock == m_locks.cend() ? std::nullopt : std::optional<QString>(*lock)});
        }
    }
    // A walk lists what is there itself: nothing comes back into its list.
    QList<Vanished> back;
    if (!m_isScanning && m_walkRun.isCurrent(walk)) {
        for (qsizetype i = m_vanished.size() - 1; i >= 0; --i) {
            if (found.back.contains(m_vanished[i].file.id))
                back.prepend(m_vanished.takeAt(i));
        }
    }
    if (left.isEmpty() && back.isEmpty())
        co_return;
    removeFiles(found.vanished, {});
    if (!m_isScanning)
        m_vanished += left;
    if (!back.isEmpty()) {
        QList<LargeFile> files;
        for (const Vanished& file : std::as_const(back)) {
            files.append(file.file);
            if (file.selected)
                m_selected.insert(file.file.id);
            if (file.lock)
                lockFile(file.file, *file.lock);
        }
        m_list.merge(files);
        updateRows();
    }
    if (!m_isScanning && m_hasScanned)
        recordTotals();
    emit changed();
}
