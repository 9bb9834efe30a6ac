#pragma once

#include "FakeScanEngine.h"
#include "FixtureHome.h"

#include "core/AppState.h"
#include "core/DiskEvents.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ToolActivity.h"

#include <QAbstractItemModelTester>

#include <memory>

// An AppState over a fixture home (with the given places table) with its own
// services and a given engine factory (a fake one by default), and a model
// tester on its results. Destruction opens every gate of the fake script
// first, so no worker is left waiting.
struct StateRig {
    explicit StateRig(SmartScanEngineFactory factory = {}, Places::Table table = Places::buildTable());
    ~StateRig();

    FixtureHome fx;
    std::shared_ptr<FakeEngineScript> script = std::make_shared<FakeEngineScript>();
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    ScanHistory history{fx.defaults()};
    DiskEvents events;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QAbstractItemModelTester> tester;

    void openAllGates();
};
