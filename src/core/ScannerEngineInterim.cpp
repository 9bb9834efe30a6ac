// Interim definitions of the engine operations the smart scan's state calls,
// until the scan and removal halves of ScannerEngine are in this branch. They
// find nothing and remove nothing. This file is deleted when those land.
#include "core/ScannerEngine.h"

QList<CleanCategory> ScannerEngine::scanAll(const CancelToken&, UpdateSink, CategorySink) { return {}; }

QList<ScannerEngine::DeletionOutcome> ScannerEngine::deleteItems(const QList<JunkItem>&, bool, const ProgressSink&,
                                                                 const CancelToken&)
{
    return {};
}

bool ScannerEngine::restore(const QString&, const QString&) { return false; }
