#include "tools/duplicates/DuplicateRemoval.h"

#include "tools/duplicates/DuplicateFinderTexts.h"

#include "core/RemovalCheck.h"
#include "platform/RemovalRights.h"

#include <QDir>

namespace DuplicateRemoval {

ScannerEngine::PickedFile pickedFile(const DuplicateFindings::Removal& removal)
{
    const DuplicateFile& copy = removal.copy;
    return {copy.url, DuplicateFinderTexts::fileName(copy.url), copy.size, copy.facts,
            ScannerEngine::Keeper{removal.keeper.url, removal.keeper.facts}};
}

QHash<QUuid, QString> lockedCopies(const QList<DuplicateGroup>& groups, const CancelToken& cancel)
{
    QHash<QUuid, QString> locked;
    const QString home = QDir::homePath();
    const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
    for (const DuplicateGroup& group : groups) {
        for (const DuplicateFile& copy : group.files) {
            if (cancel.isCancelled())
                return locked;
            if (std::optional<QString> why =
                    RemovalCheck::trashRefusal(copy.url, DeletionGuard::Scope::makePicked(), home))
                locked.insert(copy.id, *why);
        }
    }
    return locked;
}

Outcome run(ScannerEngine& engine, const QList<DuplicateFindings::Removal>& copies,
            const ScannerEngine::ProgressSink& progress, const CancelToken& cancel)
{
    QList<ScannerEngine::PickedFile> picked;
    QHash<QString, QUuid> idOf;
    picked.reserve(copies.size());
    for (const DuplicateFindings::Removal& removal : copies) {
        picked.append(pickedFile(removal));
        idOf.insert(removal.copy.url, removal.copy.id);
    }
    Outcome outcome;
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
