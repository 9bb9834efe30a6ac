#pragma once

#include "core/Async.h"
#include "core/ScanModel.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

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
    struct DeletionProgress {
        qint64 completed = 0;
        qint64 total = 0;
        QString currentName;
        qint64 freed = 0;
        friend bool operator==(const DeletionProgress&, const DeletionProgress&) = default;
    };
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
    // at before each category.
    QList<CleanCategory> scanAll(const CancelToken& cancel, UpdateSink onUpdate, CategorySink onCategory);

    // The allocated size of a location: 0 for a link, a file's own allocated
    // size, a folder's walk (hidden entries and package contents left out, links
    // neither counted nor followed). Never negative. Any thread.
    static qint64 allocatedSize(const QString& path);

    // Runs `commandLine` with /bin/zsh -c (/bin/sh when zsh is missing); its
    // standard output, trimmed; empty when it cannot be started, prints no
    // valid UTF-8 or runs past `shellTimeout` (its process group is then
    // killed). Standard error is discarded, the exit status ignored.
    QString runShell(const QString& commandLine);
    // Runs `program` with `arguments` (no shell); same result rules. For
    // commands that carry text read from outside.
    QString runCommand(const QString& program, const QStringList& arguments);

    // The bound on one command; tests shorten it.
    static std::chrono::milliseconds shellTimeout();
    static void setShellTimeout(std::chrono::milliseconds timeout);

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
