#pragma once

#include "core/Async.h"
#include "core/ScanModel.h"
#include "core/ScannerEngine.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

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
    // ScannerEngine::walkedBytes(): any thread, sampled while scanAll runs.
    virtual qint64 walkedBytes() const { return 0; }
};

// Makes the engine of one job. Called on the main thread.
using SmartScanEngineFactory = std::function<std::unique_ptr<SmartScanEngine>()>;

// A fresh ScannerEngine behind the interface.
std::unique_ptr<SmartScanEngine> makeScannerEngine();
