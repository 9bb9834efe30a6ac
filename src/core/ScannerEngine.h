#pragma once

#include "core/Async.h"
#include "core/DeletionGuard.h"
#include "core/ScanModel.h"
#include "platform/FileFacts.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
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
    // What became of one finding.
    enum class Fate {
        kept,           // refused or failed: the item is where it was
        movedToTrash,   // restorable from trashedURL
        deletedForGood, // removed for good (also every item that lay in a Trash, and a snapshot)
        partlyRemoved,  // a removal for good that stopped midway: `reclaimed` went, the rest
                        // stays, `reason` says so and why
    };
    struct DeletionOutcome {
        // The item's scanned size when it went; what a removal that stopped
        // midway did free (partlyRemoved); 0: refused or failed, the item stayed.
        qint64 reclaimed = 0;
        QString originalURL;                   // the item's path
        std::optional<QString> trashedURL;     // where the Trash put it
        // Why the item stayed (fate kept): the guard's refusal, or "Could not
        // be moved: " / "Could not be removed: " and the system's reason.
        // Empty when it went.
        QString reason {};
        Fate fate = Fate::kept;
        friend bool operator==(const DeletionOutcome&, const DeletionOutcome&) = default;
    };
    // What a caller saw of a regular file when it offered it: trashURL()
    // moves the file only while it still is a regular file with these facts.
    struct ExpectedFacts {
        FileFacts::FileId id;
        qint64 size = 0;       // st_size
        qint64 modifiedNs = 0; // content modification time, ns since the epoch
        friend bool operator==(const ExpectedFacts&, const ExpectedFacts&) = default;
    };
    // The copy that stays in place of a file that goes (a duplicate's kept copy).
    struct Keeper {
        QString path;
        ExpectedFacts facts;
    };
    // A file the user picked in a file tool. `expected` and `keeper` are
    // optional; existing callers build {url, name, size}.
    struct PickedFile {
        QString url; // absolute path
        QString name;
        qint64 size = 0;
        std::optional<ExpectedFacts> expected {};
        std::optional<Keeper> keeper {};
    };
    // What became of one picked file.
    struct PickedResult {
        QString url;
        qint64 size = 0;
        bool moved = false; // true: it is in the Trash now
        // Why it stayed (moved false): the guard's refusal, "Changed since it
        // was found.", "The copy to keep has changed or is gone.", or
        // "Could not be moved: " and the system's reason. Empty when moved.
        QString reason {};
        friend bool operator==(const PickedResult&, const PickedResult&) = default;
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
    // at before each category and by the walk of every location at each entry:
    // once it is set, the walk under way returns within one entry, a category
    // whose walk it cut short is dropped, and the scan ends ("Scan stopped").
    // Reads includeDeveloperJunk from Defaults::shared() once at the start.
    // Categories without a place in the selected places table are not in the
    // table. A finding is kept only when it is offered (ScanOffer), is no
    // trash nor lies in one (the Trash category: lies in one of this user's
    // trashes), and neither equals, lies inside nor holds a finding kept
    // before it in this scan. A walk leaves out the trashes it meets.
    QList<CleanCategory> scanAll(const CancelToken& cancel, UpdateSink onUpdate, CategorySink onCategory);

    // The bytes that the walk of the location being measured now has counted
    // so far; 0 between walks. The running total of a category while it is
    // scanned is the last update's partialBytes plus this. Any thread: the
    // smart-scan state samples it from a timer (every 100 ms) while a scan runs.
    qint64 walkedBytes() const;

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

    // One item per location that exists, is offered (offers()) and measures
    // at least 1 byte, in the order given, named by ScanLocations::itemName.
    // `paths` are absolute (from Places). Reports each item added.
    QList<JunkItem> scanPaths(const QStringList& paths);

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

    // The categories the scan runs, in table order: those with at least one
    // place in the selected places table, without the developer ones when
    // `includeDeveloperJunk` is false.
    static QList<CategoryType> scannedCategories(bool includeDeveloperJunk);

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
    // Never negative. FolderWalk::measure() with its default settings (see
    // FolderWalk.h, which other tools use with their own). Any thread.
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
    CancelToken m_cancel;                          // the running scan's
    mutable std::atomic<qint64> m_walkedBytes{0}; // see walkedBytes()
    mutable bool m_measureCut = false;             // a walk of this category stopped on m_cancel

    QStringList m_kept; // paths of the findings kept so far in this scan

    qint64 measure(const QString& path) const;
    // Raises the partial counts by `item`, sets the current path, emits.
    void reportItem(const JunkItem& item);
    // Whether a scanner may offer a finding at `path`: ScanOffer admits it,
    // it does not overlap a finding kept earlier in this scan, and it is no
    // trash nor lies in one (where it really is: TrashLocation). A trash is
    // never junk; only the Trash's own category offers what it holds:
    // offersFromTrash() admits only what lies in one of this user's trashes.
    bool offers(const QString& path) const;
    bool offersFromTrash(const QString& path) const;
    // Whether `path` equals, lies inside or holds one of m_kept.
    bool overlapsKept(const QString& path) const;

public:
    // --- removal half ------------------------------------------------------------
    // Every removal, move and put-back reaches its path below the home folder
    // (the home Trash's folder for items in it, "/" outside the home folder)
    // without following a link on the way: a link anywhere below that base
    // refuses the item (Beneath). Removal for good stays on the item's own
    // mount; an item lying in a Trash is taken into that Trash's private
    // folder before it is cleared, so a put-back racing it never loses data.

    // Removes one finding after the deletion guard (scope junk, the current home
    // folder). A path beginning with "/.MobileBackups/" is a local snapshot,
    // deleted by `tmutil deletelocalsnapshots <date>` (an argument list, no
    // shell; success when it prints something); an item lying in the files
    // folder of one of this user's trashes (where it really is, not by its
    // path's text: TrashLocation) is removed for good (with its Trash record),
    // as is every item when `useTrash` is false; a trash's own folder or
    // anything else in a trash is refused; any other is moved to the Trash.
    // `reclaimed` is the item's size as scanned when it went, what a removal
    // for good that stopped midway freed, 0 when it was refused or the removal
    // failed; `fate` says which way it went and `reason` why it (or part of it)
    // stayed. Links are removed as links, never followed. Any thread.
    DeletionOutcome deleteItem(const JunkItem& item, bool useTrash);
    // Moves one picked file to the Trash after RemovalCheck::trashRefusal()
    // (the guard for `scope`, picked by default, System Data passes junk; the
    // user's rights; a picked file only from the home folder and only the
    // user's own); never removes for good. With
    // `expected` facts, the file is lstat-ed right before the move and moves
    // only while it still is a regular file with that (device, inode, size,
    // modification time); with a `keeper`, only while the keeper also still
    // is a regular file with its facts (and not the file itself, nor a file
    // mounted from another volume). Otherwise it stays where it is; so does
    // a file that is the root of a mount (FileOps::takesNoMount). `moved`
    // tells whether it went, `reason` why not. Any thread.
    PickedResult trashURL(const PickedFile& file,
                          const DeletionGuard::Scope& scope = DeletionGuard::Scope::makePicked());
    // "Could not be removed: " / "Could not be moved: " and why, for the
    // errno value of a failed removal or move: ELOOP "a folder on its path is
    // a link", EXDEV "part of it lies on another volume" (it is or holds a
    // mount point), EROFS "its volume is read-only", the Trash's own errors
    // (Trash::isTrashError and the others), a missing permission, an entry in
    // use, added to or gone meanwhile, a full volume, a volume that does not
    // answer, in words; else the system's text.
    // The removers of every tool say their refusals with these.
    static QString notRemovedReason(int error);
    static QString notMovedReason(int error);
    // "Removed in part (<bytes> freed); the rest stays: " and why.
    static QString partlyRemovedReason(qint64 freed, int error);
    // The facts of the regular file at `path` (lstat, reached without
    // following links, see above) for PickedFile::expected and Keeper::facts;
    // nullopt for anything else or an unreadable path. Any thread.
    static std::optional<ExpectedFacts> factsOf(const QString& path);
    // Puts a trashed item back at its former path and drops its Trash record:
    // false when nothing lies at `trashedPath`, something already lies at
    // `originalPath` (never overwritten) or the move fails. Missing parent
    // folders are made. Passes no guard (it only undoes a removal). Serialised
    // with runShell() on this engine.
    bool restore(const QString& trashedPath, const QString& originalPath);

    // The batch: single removals run on threads of the batch's own, at most
    // maxRemovalsInFlight at once, started in input order. `progress` is called
    // on the calling thread once per finished item, in finishing order, and the
    // batch goes on when it returns; quick removals are handed over in runs, so
    // a report may follow its removal by a few milliseconds. `cancel` is
    // tested after each report. A
    // cancelled batch starts nothing more and waits for the removals under
    // way: they are reported and in the answer like the others, so the answer
    // holds everything that was moved or removed. Elements never started stay
    // untouched. An empty input returns at once without a report.
    // The outcomes, in finishing order.
    QList<DeletionOutcome> deleteItems(const QList<JunkItem>& items, bool useTrash, const ProgressSink& progress,
                                       const CancelToken& cancel = {});
    // Every finished picked file (moved, refused, changed or failed), in
    // finishing order: a caller counts what did not move and shows why.
    QList<PickedResult> trashFileResults(const QList<PickedFile>& files, const ProgressSink& progress,
                                         const CancelToken& cancel = {},
                                         const DeletionGuard::Scope& scope = DeletionGuard::Scope::makePicked());
    // The urls of the picked files that moved to the Trash (the moved ones
    // of trashFileResults()). Moves to the Trash only, never removes for good.
    QSet<QString> trashFiles(const QList<PickedFile>& files, const ProgressSink& progress,
                             const CancelToken& cancel = {},
                             const DeletionGuard::Scope& scope = DeletionGuard::Scope::makePicked());
    // What an emptying of the Trash did.
    struct EmptyOutcome {
        qint64 freed = 0;
        // The items that stayed, whole (refused or failed) or in part, each
        // with its reason, in finishing order.
        QList<DeletionOutcome> stayed {};
        // Top folders of the volumes whose trashes were left out, whole or in
        // part, for not answering (VolumeLooks).
        QStringList leftOut {};
        friend bool operator==(const EmptyOutcome&, const EmptyOutcome&) = default;
    };
    // Removes for good every entry of every trash of the user (the home trash
    // and those on mounted volumes, Trash::findLayout), hidden ones included,
    // each with its record, then the records left without an item. Each entry
    // is measured (trashEntrySizes(): a mount point in the home trash
    // is not looked at) before the first removal; `total` of the progress is
    // every entry of the trashes that answered. The home trash is emptied
    // here; each volume's trash is listed, measured and emptied in looks under
    // VolumeLooks' bound, and a volume that stops answering is left out and
    // named, its look left to end on its own (starting no removal once left
    // out), so that the call always ends. Reports of a volume left out stop
    // with it. Nothing is reported when no trash can be listed.
    EmptyOutcome emptyTrashes(const ProgressSink& progress, const CancelToken& cancel = {});
    // The allocated bytes of each entry of a trash, in order, as the Trash's
    // figures count them (TrashMonitor::totalAllocatedSize): a file with
    // several hard links counts with the first entry that holds it, a mount
    // point the mount table names is not looked at and counts 0. Stops soon
    // once `cancel` is set (the list is then short). `progress`, when given,
    // moves as the sizes are taken. Any thread.
    static QList<qint64> trashEntrySizes(const QStringList& entries, const CancelToken& cancel = {},
                                         std::atomic<qint64>* progress = nullptr);
    // The bytes that emptyTrashes() freed.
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
