#pragma once

#include "tools/largefiles/LargeFile.h"

#include <QHash>
#include <QList>
#include <QString>

// Which of the files a walk found the move to the Trash would refuse, each
// with why (RemovalCheck::trashRefusals: the check the move itself applies
// first, a volume that stopped answering under the volumes' bound). A file it
// refuses is shown locked, never ticked or counted. Blocks; any thread but
// the window's.
namespace LargeFileLocks {

QHash<LargeFile::Id, QString> judge(const QList<LargeFile>& files);

// The lock of a file on a volume that did not answer in time.
QString silentVolumeReason();

} // namespace LargeFileLocks
