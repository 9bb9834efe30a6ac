/*
 * Builds the AppState a test drives, with the fake engine run by the rig's own script when no
 * factory is given. Teardown opens every gate first, so no fake worker blocks destruction.
 */
#include "StateRig.h"

StateRig::StateRig(SmartScanEngineFactory factory, Places::Table table) : fx(table)
{
    if (!factory)
        factory = FakeScanEngine::factory(script);
    state = std::make_unique<AppState>(
        AppState::Services{&fx.defaults(), activity, coordinator, history, events, std::move(factory)});
    tester = std::make_unique<QAbstractItemModelTester>(state->results(),
                                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
}

StateRig::~StateRig()
{
    openAllGates();
    // The tester is dropped before the state whose results model it watches.
    tester.reset();
    state.reset();
}

void StateRig::openAllGates()
{
    for (const FakeScanPlan& plan : script->scans)
        plan.gate->open();
    script->deleteGate->open();
}
