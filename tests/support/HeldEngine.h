#pragma once

#include "FakeScanEngine.h"

#include "core/ScannerEngine.h"
#include "core/SmartScanEngine.h"

#include <atomic>
#include <memory>
#include <optional>

// What a test shares with the HeldEngines it makes: scan counters, and the
// category to hold back at `gate` before it is handed out (set it before the
// scan starts).
struct EngineHooks {
    std::atomic<int> scans{0};
    std::atomic<int> scansReturned{0};
    std::optional<CategoryType> held;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// The real engine, counting its scans and stopping at the hooks' gate before
// it hands out the held category, so a test can look at a scan half-way.
class HeldEngine final : public SmartScanEngine {
public:
    explicit HeldEngine(std::shared_ptr<EngineHooks> hooks) : m_hooks(std::move(hooks)) {}

    QList<CleanCategory> scanAll(const CancelToken& cancel, ScannerEngine::UpdateSink onUpdate,
                                 ScannerEngine::CategorySink onCategory) override
    {
        ++m_hooks->scans;
        const auto hooks = m_hooks;
        QList<CleanCategory> found =
            m_engine.scanAll(cancel, std::move(onUpdate), [hooks, onCategory](const CleanCategory& c) {
                if (hooks->held == c.type)
                    hooks->gate->pass();
                onCategory(c);
            });
        ++m_hooks->scansReturned;
        return found;
    }
    QList<ScannerEngine::DeletionOutcome> deleteItems(const QList<JunkItem>& items, bool useTrash,
                                                      const ScannerEngine::ProgressSink& progress,
                                                      const CancelToken& cancel) override
    {
        return m_engine.deleteItems(items, useTrash, progress, cancel);
    }
    bool restore(const QString& trashedPath, const QString& originalPath) override
    {
        return m_engine.restore(trashedPath, originalPath);
    }

private:
    std::shared_ptr<EngineHooks> m_hooks;
    ScannerEngine m_engine;
};
