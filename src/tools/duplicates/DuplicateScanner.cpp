/*
 * Runs the duplicate search as a fixed sequence of stages with progress reports between them, and
 * supplies the helpers those stages share: a whole-file hash, hex digests, an lstat re-read and
 * the final group building. Digests indexed by candidate position become groups of copies whose
 * facts still match what was collected.
 */
#include "tools/duplicates/DuplicateScanner.h"

#include "tools/duplicates/FileDigest.h"

#include <QThread>

#include <algorithm>

#include <sched.h>
#include <sys/stat.h>

namespace {

int usableProcessors()
{
    // The affinity mask counts the processors this process may actually use, which can be fewer
    // than the machine has; without it the Qt estimate is used, never below 1.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

QString lastComponent(const QByteArray& path)
{
    // With no '/' lastIndexOf gives -1, so mid(0) keeps the whole path.
    return FileFacts::decode(path.mid(path.lastIndexOf('/') + 1));
}

} // namespace

DuplicateStages::Settings DuplicateScanner::defaultSettings()
{
    DuplicateStages::Settings settings;
    settings.threads = std::min(8, usableProcessors());
    return settings;
}

DuplicateScanner::DuplicateScanner(DuplicateStages::Settings settings) : m_settings(std::move(settings)) {}

QList<DuplicateGroup> DuplicateScanner::findDuplicates(const QStringList& folders, qint64 minSize,
                                                       const Progress& progress, const CancelToken& cancel,
                                                       QStringList* leftOut)
{
    using namespace DuplicateStages;
    const auto report = [&](double fraction, int found, const QString& label) {
        // Reports stop as soon as cancel is set, so a cancelled run sends none after it.
        if (progress && !cancel.isCancelled())
            progress(fraction, found, label);
    };
    report(0.05, 0, QStringLiteral("Collecting files..."));
    std::vector<Collected> files = collapseIdentities(collect(folders, minSize, m_settings, cancel, leftOut));
    if (files.empty() || cancel.isCancelled())
        return {};
    report(0.15, 0, QStringLiteral("Grouping by size (%1 files)...").arg(files.size()));

    const std::vector<int> candidates = candidatesBySize(files);
    // Without shared sizes nothing can match; this returns before the 0.97 and 1.0 reports.
    if (candidates.empty())
        return {};
    const double n = double(candidates.size());
    const std::vector<Digest> digests = hashCandidates(
        files, candidates, m_settings,
        [&](int i, int found) {
            // For 200 candidates, i = 50 gives 0.15 + 0.25 × 0.8 = 0.35.
            report(0.15 + (double(i) / n) * 0.8, found, lastComponent(files[size_t(candidates[size_t(i)])].path));
        },
        cancel);
    // On cancel the hash stage stops settling, so later digests stay empty; partial results are
    // dropped.
    if (cancel.isCancelled())
        return {};
    report(0.97, 0, QStringLiteral("Building results..."));

    QList<DuplicateGroup> groups = buildGroups(files, candidates, digests);
    report(1.0, int(groups.size()), QStringLiteral("Done"));
    return groups;
}

std::optional<QString> DuplicateScanner::hashFile(const QString& path)
{
    FileDigest reader;
    // No expected facts and a length of -1, so the whole file is read.
    const FileDigest::Result result = reader.digest(FileFacts::encode(path), std::nullopt, -1);
    if (result.outcome != FileDigest::Outcome::done)
        return std::nullopt;
    return DuplicateStages::hexDigest(result.digest);
}

namespace DuplicateStages {

QString hexDigest(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

std::optional<ScannedFacts> restat(const QByteArray& path)
{
    struct stat st;
    // lstat does not follow links, and S_ISREG then rejects links, folders and other special
    // files.
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return scannedFacts(st);
}

QList<DuplicateGroup> buildGroups(const std::vector<Collected>& files, const std::vector<int>& order,
                                  const std::vector<Digest>& digests, const Restat& reread)
{
    // Positions of each digest, in the order the digests were first met.
    QHash<QByteArray, int> slot;
    std::vector<std::vector<int>> members;
    // Position i indexes both digests and order; the loop stops at the shorter of the two.
    for (size_t i = 0; i < digests.size() && i < order.size(); ++i) {
        if (!digests[i])
            continue;
        auto it = slot.find(*digests[i]);
        if (it == slot.end()) {
            it = slot.insert(*digests[i], int(members.size()));
            members.emplace_back();
        }
        members[size_t(it.value())].push_back(int(i));
    }
    QList<DuplicateGroup> groups;
    for (size_t g = 0; g < members.size(); ++g) {
        const std::vector<int>& positions = members[g];
        if (positions.size() < 2)
            continue;
        QList<DuplicateFile> copies;
        for (int position : positions) {
            const Collected& file = files[size_t(order[size_t(position)])];
            const std::optional<ScannedFacts> now = reread(file.path);
            // The re-read must match device, inode, size and date exactly.
            if (!now || *now != file.facts)
                continue; // gone, replaced or changed since it was collected
            // Nanoseconds are cut to whole milliseconds: 1'500'000'999 ns becomes 1500 ms.
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(now->modifiedNs / 1'000'000, Qt::UTC);
            copies.append(DuplicateFile{QUuid::createUuid(), FileFacts::decode(file.path), now->size, date, false,
                                        *now});
        }
        if (copies.size() < 2)
            continue;
        DuplicateOrder::newestFirst(copies);
        // Every position of the group holds the same digest, so the first one names it.
        groups.append(DuplicateGroup{QUuid::createUuid(), hexDigest(*digests[size_t(positions.front())]),
                                     std::move(copies)});
    }
    DuplicateOrder::largestReclaimableFirst(groups);
    return groups;
}

} // namespace DuplicateStages
