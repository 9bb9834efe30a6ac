#pragma once

#include "core/Async.h"
#include "tools/duplicates/DuplicateRecords.h"
#include "tools/duplicates/DuplicateStages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The duplicate finder's engine: regular files whose contents are
// byte-for-byte identical, below the folders the user names. A run is a
// recipe of the stages in DuplicateStages: collect the files at or above the
// minimum size, keep each file once, keep the sizes two or more files share,
// hash those (first bytes, then whole files, on a few threads), build groups.
// It never deletes anything and keeps nothing between runs: make a fresh
// scanner for every scan. Blocking; run it on a worker thread.
class DuplicateScanner {
public:
    // A report: a fraction (0 to 1), a found count and a label. Called on the
    // thread that runs findDuplicates, in this order:
    //   0.05, 0, "Collecting files..."                         at the start
    //   0.15, 0, "Grouping by size (<n> files)..."               when files were collected
    //   0.15 + i/n × 0.8, found, candidate i's name              before candidates 0, 10, 20, …
    //   0.97, 0, "Building results..."                         when there were candidates
    //   1.0, groups, "Done"                                    at the end
    // where found is the number of contents that two or more of candidates
    // 0 … i − 1 share. Never call into interface state from it: post.
    using Progress = std::function<void(double fraction, int found, const QString& label)>;

    explicit DuplicateScanner(DuplicateStages::Settings settings = defaultSettings());

    // The groups of identical files below `folders` (each at least `minSize`
    // bytes), largest reclaimable bytes first; each group's copies newest
    // first. Never fails: what cannot be read is left out; a folder that
    // does not answer (DuplicateStages::collect) is named in `leftOut` when
    // given. A run whose `cancel` is set stops within one read of a file and
    // returns nothing, without further reports.
    QList<DuplicateGroup> findDuplicates(const QStringList& folders, qint64 minSize, const Progress& progress,
                                         const CancelToken& cancel = {}, QStringList* leftOut = nullptr);

    // The SHA-256 of a file's contents as 64 lower-case hexadecimal digits;
    // nothing when it cannot be opened or read, or is not a regular file.
    static std::optional<QString> hashFile(const QString& path);

    // Threads: the processors this process may run on, at most 8.
    static DuplicateStages::Settings defaultSettings();
    const DuplicateStages::Settings& settings() const { return m_settings; }

private:
    DuplicateStages::Settings m_settings;
};
