// Interim definition of the engine's scan, which the smart scan's state calls,
// until the scan half of ScannerEngine is in this branch. It finds nothing.
// This file is deleted when the scan half lands.
#include "core/ScannerEngine.h"

QList<CleanCategory> ScannerEngine::scanAll(const CancelToken&, UpdateSink, CategorySink) { return {}; }
