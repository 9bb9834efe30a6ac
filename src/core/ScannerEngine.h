#pragma once

#include "core/Async.h"
#include "core/ScanModel.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The smart-scan engine and the remover shared by most tools.
//
// Every job makes a fresh engine and drops it afterwards. All operations are
// blocking and run on a worker thread (the caller starts them with
// QtConcurrent::run and awaits the future); none runs on the main thread and
// none throws. Callbacks are called synchronously on the worker; a receiver
// that updates interface state posts the value to the main thread itself.
// runShell() and restore() are serialised on one engine (as if the engine were
// one executor); the single removals of a batch run in parallel.
class ScannerEngine {
public:
    // --- progress of a scan -------------------------------------------------
    struct ScanUpdate {
        double fraction = 0;
        QString categoryName;
        std::optional<QString> currentPath;
        qint64 partialItems = 0;
        qint64 partialBytes = 0;
        qint64 completedCategories = 0;
        qint64 totalCategories = 0;
        friend bool operator==(const ScanUpdate&, const ScanUpdate&) = default;
    };

    // --- removal ---------------------------------------------------------------
    using DeletionProgress = ::DeletionProgress;
    struct DeletionOutcome {
        qint64 reclaimed = 0;                  // 0: refused or failed, the item stayed
        QString originalURL;                   // the item's path
        std::optional<QString> trashedURL;     // where the Trash put it
        friend bool operator==(const DeletionOutcome&, const DeletionOutcome&) = default;
    };
    // A file the user picked in a file tool.
    struct PickedFile {
        QString url; // absolute path
        QString name;
        qint64 size = 0;
    };
    struct PickedResult {
        QString url;
        qint64 size = 0;
        bool moved = false;
    };

    using UpdateSink = std::function<void(const ScanUpdate&)>;
    using CategorySink = std::function<void(const CleanCategory&)>;
    using ProgressSink = std::function<void(const DeletionProgress&)>;

    ScannerEngine();
    ~ScannerEngine();
    ScannerEngine(const ScannerEngine&) = delete;
    ScannerEngine& operator=(const ScannerEngine&) = delete;

    // --- scan half ---------------------------------------------------------------
    // Runs the category table in order, calling onUpdate with every progress
    // snapshot and onCategory with each non-empty category; returns the
    // categories sorted by total size, largest first (stable). `cancel` is looked
    // at before each category; a category that has begun runs to its end.
    // Reads includeDeveloperJunk from Defaults::shared() once at the start.
    QList<CleanCategory> scanAll(const CancelToken& cancel, UpdateSink onUpdate, CategorySink onCategory);

    // Display names of the categories that includeDeveloperJunk = false drops.
    static const QStringList& developerCategoryNames();

    // The eleven category scanners, in the scan's order. Each yields its
    // category with a fresh id and its items (possibly none); none fails or
    // looks at cancellation. The path-list scanners and App Caches report each
    // item they add through emitUpdate().
    std::optional<CleanCategory> scanXcodeCache();
    std::optional<CleanCategory> scanSimulators();
    std::optional<CleanCategory> scanXcodeArchives();
    std::optional<CleanCategory> scanAppCaches();
    std::optional<CleanCategory> scanSystemLogs();
    std::optional<CleanCategory> scanIPhoneBackups();
    std::optional<CleanCategory> scanTrash();
    std::optional<CleanCategory> scanBrowserCaches();
    std::optional<CleanCategory> scanDocker();
    std::optional<CleanCategory> scanTimeMachine();
    std::optional<CleanCategory> scanLeftovers();

    // One item per location that exists and measures at least 1 byte, in the
    // order given; `paths` are home-relative, or absolute ("/var/log", joined to
    // FileFacts::systemPath()) when `absolute`. Reports each item added.
    QList<JunkItem> scanPaths(const QStringList& paths, bool absolute);

    // Passes a snapshot of the progress fields to the update sink, if any.
    void emitUpdate();
    // The progress fields now, as a snapshot.
    ScanUpdate currentUpdate() const;
    // The receiver of emitUpdate(); scanAll sets it and clears it on return.
    void setUpdateSink(UpdateSink sink);

    // How the scanners measure a location: allocatedSize() unless a test
    // replaces it (to place sizes exactly on a threshold). Empty restores it.
    using Measure = std::function<qint64(const QString& path)>;
    void setMeasure(Measure measure);

    // The locations the scanners read (home-relative unless they begin with "/").
    static const QStringList& xcodeCachePaths();
    static const QStringList& browserCachePaths();
    static const QStringList& appCacheExclusions();
    static const QStringList& dockerDataPaths();
    static const QStringList& firmwareFolders();
    static const QStringList& homebrewCachePaths();
    static const QStringList& diagnosticReportPaths();
    static const QList<std::pair<QString, QString>>& webStoragePaths(); // (folder, item name)

    // "iPhone Backup — " and the date (medium date, short time), or the first
    // eight characters of the folder's name when there is no date.
    static QString backupDisplayName(const QString& folder, const std::optional<QDateTime>& modified);
    // A size of the container engine's disk table ("1.2GB", "1,5GB", "10kB",
    // "0B"), decimal units; 0 when it cannot be read.
    static qint64 parseDockerSize(const QString& text);
    // The sum of the reclaimable column of the container engine's disk table.
    static qint64 dockerReclaimableBytes(const QString& table);
    // What `grep -A3 <date> | grep Size | awk '{print $2}'` prints for the disk
    // utility's snapshot listing, trimmed; the date is matched as plain text.
    static QString snapshotSizeText(const QString& listing, const QString& date);

    // The allocated size of a location: 0 for a link, a file's own allocated
    // size, a folder's walk (hidden entries and package contents left out, links
    // neither counted nor followed, a file with several hard links counted once).
    // Never negative. Large folders are walked by a few threads inside the call.
    // Any thread.
    static qint64 allocatedSize(const QString& path);

    // Runs `commandLine` with /bin/zsh -c (/bin/sh when zsh is missing), in
    // its own process group, standard input empty; reads its standard output
    // to the end (until every process holding it closed it), then waits for
    // it. Returns that output trimmed; empty when it cannot be started, prints
    // no valid UTF-8 or outlives `shellTimeout` (its whole process group is
    // then killed). Standard error is discarded, the exit status ignored.
    QString runShell(const QString& commandLine);
    // Runs `program` with `arguments` (no shell); same result rules. For
    // commands that carry text read from outside.
    QString runCommand(const QString& program, const QStringList& arguments);

    // The bound on one command; tests shorten it.
    static std::chrono::milliseconds shellTimeout();
    static void setShellTimeout(std::chrono::milliseconds timeout);

private:
    // --- scan half: progress of the running scan (the scan's thread only) ---
    QString m_currentName;
    double m_currentFraction = 0;
    std::optional<QString> m_currentPath;
    qint64 m_partialItems = 0;
    qint64 m_partialBytes = 0;
    qint64 m_completedCount = 0;
    qint64 m_totalCount = 0;
    UpdateSink m_updateSink;
    Measure m_measure;

    qint64 measure(const QString& path) const;
    // Raises the partial counts by `item`, sets the current path, emits.
    void reportItem(const JunkItem& item);

public:
    // --- removal half ------------------------------------------------------------
    // Removes one finding after the deletion guard (scope junk, the current home
    // folder). A path beginning with "/.MobileBackups/" is a local snapshot,
    // deleted by `tmutil deletelocalsnapshots <date>` (an argument list, no
    // shell; success when it prints something); an item lying in a Trash is
    // removed for good (with its Trash record), as is every item when
    // `useTrash` is false; any other is moved to the Trash. `reclaimed` is the
    // item's size as scanned when it went, 0 when it was refused or the removal
    // failed. Links are removed as links, never followed. Any thread.
    DeletionOutcome deleteItem(const JunkItem& item, bool useTrash);
    // Moves one picked file to the Trash after the guard (scope picked); never
    // removes for good. `moved` tells whether it went. Any thread.
    PickedResult trashURL(const PickedFile& file);
    // Puts a trashed item back at its former path and drops its Trash record:
    // false when nothing lies at `trashedPath`, something already lies at
    // `originalPath` (never overwritten) or the move fails. Missing parent
    // folders are made. Passes no guard (it only undoes a removal). Serialised
    // with runShell() on this engine.
    bool restore(const QString& trashedPath, const QString& originalPath);

    // The batch: single removals run on threads of the batch's own, at most
    // maxRemovalsInFlight at once, started in input order. `progress` is called
    // on the calling thread once per finished item, in finishing order, and the
    // batch goes on when it returns; `cancel` is tested after each report. A
    // cancelled batch starts nothing more, lets the removals under way finish
    // without collecting them, and returns what it collected. An empty input
    // returns at once without a report.
    // The outcomes, in finishing order.
    QList<DeletionOutcome> deleteItems(const QList<JunkItem>& items, bool useTrash, const ProgressSink& progress,
                                       const CancelToken& cancel = {});
    // The urls of the picked files that moved to the Trash.
    QSet<QString> trashFiles(const QList<PickedFile>& files, const ProgressSink& progress,
                             const CancelToken& cancel = {});
    // Removes for good every entry of the Trash's files folder, hidden ones
    // included, each with its record, then the records left without an item.
    // Each entry is measured (allocatedSize) before the first removal. Returns
    // the bytes freed; 0 without a report when the folder cannot be listed.
    qint64 emptyTrash(const ProgressSink& progress, const CancelToken& cancel = {});
    qint64 emptyTrash();

    static constexpr int maxRemovalsInFlight = 6;

    // Test hook: called on a batch's worker thread just before the single
    // removal of input element `index` starts. It may block, holding that
    // removal in flight. Set it before a batch starts.
    using RemovalStartHook = std::function<void(qsizetype index)>;
    void setRemovalStartHook(RemovalStartHook hook);

private:
    RemovalStartHook m_removalStartHook;

private:
    QMutex m_serial; // runShell and restore run one at a time on this engine
};
