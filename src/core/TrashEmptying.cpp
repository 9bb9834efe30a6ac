// Emptying the Trash: the home trash here, each volume's trash in a look of
// its own under VolumeLooks' bound.
#include "core/ScannerEngine.h"

#include "platform/Mounts.h"
#include "platform/Trash.h"
#include "platform/VolumeLooks.h"

#include <QFileInfo>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using Progress = ScannerEngine::DeletionProgress;

// The entries of the trashes at `roots` as findings, each measured, after
// what an earlier emptying left in their expunged folders (a crash midway)
// went. nullopt when none of them can be listed; an empty list when stopped.
std::optional<QList<JunkItem>> findingsIn(const QStringList& roots, const CancelToken& cancel,
                                          std::atomic<qint64>* progress)
{
    Trash::clearExpunged(roots);
    const std::optional<QStringList> entries = Trash::allEntries(roots);
    if (!entries)
        return std::nullopt;
    const QList<qint64> sizes = ScannerEngine::trashEntrySizes(*entries, cancel, progress);
    QList<JunkItem> items;
    if (cancel.isCancelled())
        return items; // stopped while measuring: nothing is removed
    items.reserve(entries->size());
    for (qsizetype i = 0; i < entries->size(); ++i)
        items.append(JunkItem::make(QFileInfo(entries->at(i)).fileName(), entries->at(i), sizes.value(i)));
    return items;
}

// The emptying's running progress over the home trash's batch and the
// volumes' looks, which report from threads of their own, possibly after the
// emptying returned: then, or once their volume is left out, they report
// nothing more.
struct Tally {
    std::mutex mutex;
    ScannerEngine::ProgressSink sink;
    Progress report;
    bool closed = false;

    // The reporter of one batch: each of its reports is one more item.
    // `pulse`, for a volume's batch, beats with each item; the batch stops
    // (`stop`) once its volume is left out or `cancel` is set.
    static ScannerEngine::ProgressSink forBatch(const std::shared_ptr<Tally>& tally, VolumeLooks::Pulse* pulse,
                                                CancelToken stop, CancelToken cancel)
    {
        return [tally, pulse, stop, cancel, last = qint64(0)](const Progress& batch) mutable {
            if (pulse)
                pulse->beat();
            const qint64 freed = batch.freed - std::exchange(last, batch.freed);
            {
                std::lock_guard lock(tally->mutex);
                if (!tally->closed && !(pulse && pulse->leftOut())) {
                    ++tally->report.completed;
                    tally->report.freed += freed;
                    tally->report.currentName = batch.currentName;
                    if (tally->sink)
                        tally->sink(tally->report);
                }
            }
            if ((pulse && pulse->leftOut()) || cancel.isCancelled())
                stop.cancel();
        };
    }
};

// One volume's part of an emptying, shared with its looks (which may outlive
// the emptying): each look writes its own volume's element only.
struct VolumeWork {
    QStringList roots;
    QList<JunkItem> items;
    QList<ScannerEngine::DeletionOutcome> outcomes;
};

void addOutcomes(ScannerEngine::EmptyOutcome& out, const QList<ScannerEngine::DeletionOutcome>& outcomes)
{
    for (const ScannerEngine::DeletionOutcome& outcome : outcomes) {
        out.freed += outcome.reclaimed;
        if (outcome.fate == ScannerEngine::Fate::kept || outcome.fate == ScannerEngine::Fate::partlyRemoved)
            out.stayed.append(outcome);
    }
}

} // namespace

ScannerEngine::EmptyOutcome ScannerEngine::emptyTrashes(const ProgressSink& progress, const CancelToken& cancel)
{
    EmptyOutcome out;
    // One reading of the mount table for the whole emptying; the trashes are
    // looked for once (each mounted volume may hold one).
    const Mounts::SharedReading mounts;
    const Trash::Layout layout = Trash::findLayout();
    out.leftOut = layout.silent;
    const auto stopped = [cancel] { return cancel.isCancelled(); };

    // The home trash, whatever the volumes do.
    std::optional<QList<JunkItem>> home;
    if (!layout.home.isEmpty())
        home = findingsIn({layout.home}, cancel, nullptr);
    if (cancel.isCancelled())
        return out;

    // Each volume's trashes listed and measured in one look.
    QList<QByteArray> keys;
    const auto work = std::make_shared<std::vector<VolumeWork>>();
    for (const Trash::VolumeTrashes& volume : layout.volumes) {
        keys << volume.key;
        work->push_back({volume.roots, {}, {}});
    }
    auto listed = std::make_shared<std::vector<char>>(work->size(), 0);
    const std::vector<bool> measured = VolumeLooks::each(
        keys,
        [work, listed, cancel](qsizetype i, VolumeLooks::Pulse& pulse) {
            VolumeWork& volume = (*work)[size_t(i)];
            if (std::optional<QList<JunkItem>> items = findingsIn(volume.roots, cancel, &pulse.progress)) {
                volume.items = std::move(*items);
                (*listed)[size_t(i)] = 1;
            }
        },
        stopped);
    if (cancel.isCancelled())
        return out;
    QList<QByteArray> removalKeys;
    QList<size_t> removalVolumes;
    qint64 total = home ? home->size() : 0;
    bool anyListed = home.has_value();
    for (size_t i = 0; i < measured.size(); ++i) {
        if (!measured[i]) {
            out.leftOut << layout.volumes[qsizetype(i)].top;
            continue;
        }
        anyListed = anyListed || (*listed)[i];
        if ((*work)[i].items.isEmpty())
            continue;
        total += (*work)[i].items.size();
        removalKeys << keys[qsizetype(i)];
        removalVolumes << i;
    }
    if (!anyListed)
        return out;

    const auto tally = std::make_shared<Tally>();
    tally->sink = progress;
    tally->report = {0, total, {}, 0};
    if (home && !home->isEmpty()) {
        const CancelToken stop;
        addOutcomes(out, deleteItems(*home, false, Tally::forBatch(tally, nullptr, stop, cancel), stop));
    }
    if (home && !cancel.isCancelled())
        Trash::removeOrphanedRecords({layout.home});

    if (!cancel.isCancelled() && !removalVolumes.isEmpty()) {
        const std::vector<bool> emptied = VolumeLooks::each(
            removalKeys,
            [work, removalVolumes, tally, cancel](qsizetype i, VolumeLooks::Pulse& pulse) {
                VolumeWork& volume = (*work)[removalVolumes[i]];
                const CancelToken stop;
                // A fresh engine: the one that started the emptying may be gone
                // when this look ends.
                volume.outcomes = ScannerEngine().deleteItems(volume.items, false,
                                                              Tally::forBatch(tally, &pulse, stop, cancel), stop);
                if (!stop.isCancelled())
                    Trash::removeOrphanedRecords(volume.roots);
            },
            stopped);
        for (qsizetype i = 0; i < removalVolumes.size(); ++i) {
            if (emptied[size_t(i)])
                addOutcomes(out, (*work)[removalVolumes[i]].outcomes);
            else
                out.leftOut << layout.volumes[qsizetype(removalVolumes[i])].top;
        }
    }
    std::lock_guard lock(tally->mutex);
    tally->closed = true;
    return out;
}

qint64 ScannerEngine::emptyTrash(const ProgressSink& progress, const CancelToken& cancel)
{
    return emptyTrashes(progress, cancel).freed;
}

qint64 ScannerEngine::emptyTrash() { return emptyTrash(ProgressSink{}, CancelToken{}); }
