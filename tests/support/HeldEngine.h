#pragma once

#include "FakeScanEngine.h"

#include "core/ScannerEngine.h"
#include "core/SmartScanEngine.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// What a test shares with the HeldEngines it makes: scan counters, the
// category to hold back at `gate` before it is handed out (set it before the
// scan starts), and the paths whose removal fails (set before a clean).
struct EngineHooks {
    std::atomic<int> scans{0};
    std::atomic<int> scansReturned{0};
    std::optional<CategoryType> held;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    QSet<QString> failing;
    // When set, a clean stops at cleanGate before its first removal.
    std::atomic<bool> holdClean{false};
    std::shared_ptr<Gate> cleanGate = std::make_shared<Gate>();
};

// The real engine, counting its scans and stopping at the hooks' gate before
// it hands out the held category, so a test can look at a scan half-way. A
// removal of a failing path is not tried and ends as a failed one (0 bytes,
// reported first); tests run as root, where permissions cannot make it fail.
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
        if (m_hooks->holdClean)
            m_hooks->cleanGate->pass();
        QList<JunkItem> going;
        QList<ScannerEngine::DeletionOutcome> outcomes;
        for (const JunkItem& item : items) {
            if (!m_hooks->failing.contains(item.path)) {
                going.append(item);
                continue;
            }
            outcomes.append({0, item.path, std::nullopt});
            progress({outcomes.size(), items.size(), item.name, 0});
        }
        const qint64 failed = outcomes.size();
        const qint64 total = items.size();
        outcomes += m_engine.deleteItems(
            going, useTrash,
            [&progress, failed, total](const ScannerEngine::DeletionProgress& p) {
                progress({failed + p.completed, total, p.currentName, p.freed});
            },
            cancel);
        return outcomes;
    }
    bool restore(const QString& trashedPath, const QString& originalPath) override
    {
        return m_engine.restore(trashedPath, originalPath);
    }

private:
    std::shared_ptr<EngineHooks> m_hooks;
    ScannerEngine m_engine;
};
