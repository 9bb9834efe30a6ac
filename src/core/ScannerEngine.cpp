/*
 * Defines the engine's defaulted constructor and destructor out of line.
 */
#include "core/ScannerEngine.h"

ScannerEngine::ScannerEngine() = default;
ScannerEngine::~ScannerEngine() = default;
