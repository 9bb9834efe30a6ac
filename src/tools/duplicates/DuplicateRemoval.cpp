/*
 * Turns the finder's chosen copies into the core remover's requests, asks the refusal check which
 * copies it would turn away, and maps the remover's per-path answers back to copy ids.
 */
#include "tools/duplicates/DuplicateRemoval.h"

#include "tools/duplicates/DuplicateFinderTexts.h"

#include "core/RemovalCheck.h"

namespace DuplicateRemoval {

ScannerEngine::PickedFile pickedFile(const DuplicateFindings::Removal& removal)
{
    const DuplicateFile& copy = removal.copy;
    return {copy.url, DuplicateFinderTexts::fileName(copy.url), copy.size, copy.facts,
            ScannerEngine::Keeper{removal.keeper.url, removal.keeper.facts}};
}

QHash<QUuid, QString> lockedCopies(const QList<DuplicateGroup>& groups, const CancelToken& cancel)
{
    QList<RemovalCheck::Candidate> candidates;
    // Kept in step with candidates: the refusal check answers by index into that list, and ids.at
    // of the same index gives the copy's id.
    QList<QUuid> ids;
    for (const DuplicateGroup& group : groups) {
        for (const DuplicateFile& copy : group.files) {
            candidates.append({copy.url, copy.facts.id.device});
            ids.append(copy.id);
        }
    }
    QHash<QUuid, QString> locked;
    const QHash<qsizetype, QString> refusals = RemovalCheck::trashRefusals(candidates, cancel);
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        locked.insert(ids.at(it.key()), it.value());
    return locked;
}

Outcome run(ScannerEngine& engine, const QList<DuplicateFindings::Removal>& copies,
            const ScannerEngine::ProgressSink& progress, const CancelToken& cancel)
{
    QList<ScannerEngine::PickedFile> picked;
    // Results come back by path, so each path is mapped to its copy's id to sort them into the
    // outcome.
    QHash<QString, QUuid> idOf;
    picked.reserve(copies.size());
    for (const DuplicateFindings::Removal& removal : copies) {
        picked.append(pickedFile(removal));
        idOf.insert(removal.copy.url, removal.copy.id);
    }
    Outcome outcome;
    // Every result lands in exactly one set: moved, or not moved with the remover's reason.
    for (const ScannerEngine::PickedResult& result : engine.trashFileResults(picked, progress, cancel)) {
        const QUuid id = idOf.value(result.url);
        if (result.moved)
            outcome.moved.insert(id);
        else
            outcome.notMoved.insert(id, result.reason);
    }
    return outcome;
}

} // namespace DuplicateRemoval
