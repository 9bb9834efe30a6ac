#pragma once

#include "core/Async.h"
#include "core/ScanModel.h"
#include "core/ScannerEngine.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the smart scan's state needs of an engine: the scan, the batch removal
// and the put-back. The application uses a fresh ScannerEngine behind it for
// every job (makeScannerEngine()); tests put a fake in its place, or wrap the
// real engine to slow a category down or count calls.
//
// Same contract as ScannerEngine: every operation blocks, runs on a worker
// thread and calls its callbacks there.
class SmartScanEngine {
public:
    virtual ~SmartScanEngine() = default;

    virtual QList<CleanCategory> scanAll(const CancelToken& cancel, ScannerEngine::UpdateSink onUpdate,
                                         ScannerEngine::CategorySink onCategory) = 0;
    virtual QList<ScannerEngine::DeletionOutcome> deleteItems(const QList<JunkItem>& items, bool useTrash,
                                                              const ScannerEngine::ProgressSink& progress,
                                                              const CancelToken& cancel) = 0;
    virtual bool restore(const QString& trashedPath, const QString& originalPath) = 0;

    // Why the removal of `item` would be refused (the deletion guard's reason
    // for a finding, with the current home folder), or nothing when it may go.
    // Pure; any thread.
    virtual std::optional<QString> refusalReason(const JunkItem& item) const;
    // Whether something lies at `path` (a link is not followed). Reads the file
    // system: a worker thread.
    virtual bool exists(const QString& path) const;
    // Whether the entry at `path` is the root of a mount or a folder holding
    // one, which no removal or put-back takes (FileOps::takesNoMount). Reads
    // the file system: a worker thread.
    virtual bool holdsMount(const QString& path) const;
    // The finding's location is gone. A local snapshot is no file and never
    // counts as gone. Reads the file system: a worker thread.
    bool isGone(const JunkItem& item) const;
    // What the finding measures now, as the scan measures a location
    // (allocated size, 0 when it is gone). A finding that is no location of
    // its own (a local snapshot, Docker's own count of what it can reclaim)
    // keeps the figure its scan gave. Reads the file system: a worker thread.
    virtual qint64 measure(const JunkItem& item) const;
    // What the Trash holds now, as a scan's Trash category lists it (fresh
    // ids); nothing where the places table has no Trash. Reads the file
    // system: a worker thread.
    virtual std::optional<CleanCategory> readTrash() const;
    // Bytes the folder walk under way has counted so far; 0 while none runs.
    // Sampled by the main thread during a scan: any thread.
    virtual qint64 runningBytes() const { return 0; }
};

// Makes the engine of one job. Called on the main thread.
using SmartScanEngineFactory = std::function<std::unique_ptr<SmartScanEngine>()>;

// A fresh ScannerEngine behind the interface.
std::unique_ptr<SmartScanEngine> makeScannerEngine();
