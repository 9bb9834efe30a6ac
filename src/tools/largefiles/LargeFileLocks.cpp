/*
 * Asks RemovalCheck which of the found files the Trash move would refuse, and keys each reason by
 * file id; candidates are built one per file, in the same order.
 */
#include "tools/largefiles/LargeFileLocks.h"

#include "core/RemovalCheck.h"

namespace LargeFileLocks {

QHash<LargeFile::Id, QString> judge(const QList<LargeFile>& files)
{
    QList<RemovalCheck::Candidate> candidates;
    candidates.reserve(files.size());
    for (const LargeFile& file : files)
        candidates.append({file.url, file.identity.device});
    QHash<LargeFile::Id, QString> locks;
    const QHash<qsizetype, QString> refusals = RemovalCheck::trashRefusals(candidates);
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        locks.insert(files.at(it.key()).id, it.value());
    return locks;
}

QString silentVolumeReason() { return RemovalCheck::silentVolumeReason(); }

} // namespace LargeFileLocks
