#include "tools/duplicates/DuplicateRemoval.h"

#include "core/DeletionGuard.h"
#include "tools/duplicates/DuplicateFinderTexts.h"
#include "tools/duplicates/DuplicateStages.h"

#include <QDir>

namespace DuplicateRemoval {

bool stillTheSame(const QString& path, const ScannedFacts& facts)
{
    const std::optional<ScannedFacts> now = DuplicateStages::restat(FileFacts::encode(path));
    return now && *now == facts;
}

std::optional<QString> guardReason(const QString& path)
{
    return DeletionGuard::refusalReason(path, DeletionGuard::Scope::makePicked(), QDir::homePath());
}

Outcome run(ScannerEngine& engine, const QList<DuplicateFindings::Removal>& copies,
            const ScannerEngine::ProgressSink& progress, const CancelToken& cancel)
{
    Outcome outcome;
    QList<ScannerEngine::PickedFile> picked;
    QHash<QString, QUuid> idOf;
    picked.reserve(copies.size());
    for (const DuplicateFindings::Removal& r : copies) {
        if (!stillTheSame(r.copy.url, r.copy.facts) || !stillTheSame(r.keeper.url, r.keeper.facts)) {
            outcome.notMoved.insert(r.copy.id, DuplicateFinderTexts::changedReason());
            continue;
        }
        picked.append(ScannerEngine::PickedFile{r.copy.url, DuplicateFinderTexts::fileName(r.copy.url), r.copy.size});
        idOf.insert(r.copy.url, r.copy.id);
    }
    const QSet<QString> moved = engine.trashFiles(picked, progress, cancel);
    for (const ScannerEngine::PickedFile& file : picked) {
        const QUuid id = idOf.value(file.url);
        if (moved.contains(file.url))
            outcome.moved.insert(id);
        else if (!cancel.isCancelled()) // a stopped batch may not have tried it
            outcome.notMoved.insert(id, guardReason(file.url).value_or(DuplicateFinderTexts::notMovedReason()));
    }
    return outcome;
}

} // namespace DuplicateRemoval
