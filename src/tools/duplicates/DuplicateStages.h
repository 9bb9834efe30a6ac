#pragma once

#include "core/Async.h"
#include "platform/FileFacts.h"
#include "tools/duplicates/DuplicateRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The stages of a duplicate scan, each a function of its own:
//   collect → collapseIdentities → candidatesBySize → hashCandidates → buildGroups
// DuplicateScanner runs them in that order and makes the progress reports.
// Every stage runs on the calling (worker) thread, using helper threads where
// it says so; none throws, none touches interface state.
namespace DuplicateStages {

// A regular file met by the walk: its path as the system takes it and the
// facts lstat gave then.
struct Collected {
    QByteArray path; // the bytes handed to system calls (FileFacts::encode)
    ScannedFacts facts;
};

// Called with a path right before the scan opens it (a folder while walking,
// a file while hashing); returning true makes that open fail as for an
// unreadable entry. Tests count opens and inject failures with it. Called
// from the scan's threads.
using OpenHook = std::function<bool(const QString& path)>;

struct Settings {
    int threads = 1;               // threads of the walk and of the hashing, at least 1
    qint64 prefixBytes = 4096;     // read of every candidate before any whole file
    qint64 chunkBytes = 1 << 20;   // one read; cancellation is looked at between reads
    OpenHook openHook;
};

// The folder names whose contents a scan leaves out, in this order:
// "node_modules", ".git", ".build", "Pods", "__pycache__".
const QStringList& skippedDirectoryNames();

// Collect: every regular file at least `minSize` bytes below each folder, in
// folder order and, within a folder, depth first with the entries of each
// folder sorted by name (a folder's files and subfolders interleaved by name).
// A folder given is opened through a link; below it nothing is followed: links
// are neither collected nor entered, and FIFOs, sockets and devices are never
// opened. Hidden entries (names beginning with ".") are neither collected nor
// entered; package folders (FileFacts::isPackageName) are not entered; no
// path with a component in skippedDirectoryNames() is collected, the folder's
// own path included. A folder that cannot be opened contributes nothing.
// Stops early, with what it has, when `cancel` is set. Each folder given is
// opened under the bound of a volume's look (FolderLooks): one that does not
// answer is left out, named in `leftOut` when given, and the walk goes on.
std::vector<Collected> collect(const QStringList& folders, qint64 minSize, const Settings& settings,
                               const CancelToken& cancel, QStringList* leftOut = nullptr);

// Each (device, inode) once, the first path met: hard links, a folder given
// twice or inside another, and bind mounts never make a file a copy of itself.
std::vector<Collected> collapseIdentities(std::vector<Collected> files);

// The indices of the files whose size at least one other file has, by size,
// largest first, and in collected order within one size.
std::vector<int> candidatesBySize(const std::vector<Collected>& files);

// What hashing one candidate settled: its content digest (32 raw bytes), or
// nothing when it cannot share its content with another candidate (its first
// bytes are its own), cannot be opened or read, or is no longer the file
// collected or changed while it was read.
using Digest = std::optional<QByteArray>;

// Called before candidate `index` is hashed, for every index that is a
// multiple of 10, in order, once candidates 0 … index − 1 are settled;
// `found` is the number of digests that two or more of them have. Called on
// the thread that runs hashCandidates.
using HashReport = std::function<void(int index, int found)>;

// Hash: the digest of each candidate (`order` as candidatesBySize gives it).
// First the first prefixBytes of every candidate; only candidates whose size
// and first bytes another candidate shares are then read whole. Every file is
// opened without following a link, without blocking and, where allowed,
// without touching its access time, and is left out when fstat shows another
// file than the one collected or its size or date changed while it was read.
// Runs on `threads` helper threads; the reports and the result do not depend
// on their number. Stops between reads when `cancel` is set (the result is
// then incomplete and should be dropped).
std::vector<Digest> hashCandidates(const std::vector<Collected>& files, const std::vector<int>& order,
                                   const Settings& settings, const HashReport& report, const CancelToken& cancel);

// Reads a file's facts again for a group; nothing when it cannot be read, is
// not a regular file, or is not the file collected with the same size and date.
using Restat = std::function<std::optional<ScannedFacts>(const QByteArray& path)>;
std::optional<ScannedFacts> restat(const QByteArray& path);

// Build: one group per digest that two or more candidates have, in the order
// each digest was first met. Each copy is read again (`reread`) and left out
// when it is gone or changed since it was collected; its copies are listed
// newest first; a group left with fewer than two copies is dropped. Groups are
// ordered by reclaimable bytes, largest first (stable). Fresh ids throughout.
QList<DuplicateGroup> buildGroups(const std::vector<Collected>& files, const std::vector<int>& order,
                                  const std::vector<Digest>& digests, const Restat& reread = restat);

// 64 lower-case hexadecimal digits of a 32-byte digest.
QString hexDigest(const QByteArray& digest);

} // namespace DuplicateStages
