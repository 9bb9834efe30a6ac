#pragma once

#include "tools/largefiles/LargeFile.h"

#include <QHash>
#include <QList>
#include <QString>

// Which of the files a walk found the move to the Trash would refuse, each
// with why: RemovalCheck for a file the user picked in the current home
// folder, the check the move itself applies first (another account's file, a
// read-only folder or volume, a file outside the home, a guard refusal). A
// file it refuses is shown locked, never ticked or counted.
//
// The files of the home folder's own volume are judged on the calling
// thread; those of any other volume (by the device the walk read) a volume
// at a time, each on a thread of its own under VolumeLooks' bound, as the
// walk's roots were opened: a volume that stopped answering after the walk
// met its files (a share whose server went away) holds the judgement up no
// longer than the bound, and while that look hangs the volume is not looked
// at again. The files it did not judge are locked as on a volume that does
// not answer. Blocks; any thread but the window's.
namespace LargeFileLocks {

QHash<LargeFile::Id, QString> judge(const QList<LargeFile>& files);

// The lock of a file on a volume that did not answer in time.
QString silentVolumeReason();

} // namespace LargeFileLocks
