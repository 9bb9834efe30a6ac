#include "core/SmartScanEngine.h"

namespace {

class RealEngine final : public SmartScanEngine {
public:
    QList<CleanCategory> scanAll(const CancelToken& cancel, ScannerEngine::UpdateSink onUpdate,
                                 ScannerEngine::CategorySink onCategory) override
    {
        return m_engine.scanAll(cancel, std::move(onUpdate), std::move(onCategory));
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
    qint64 walkedBytes() const override { return m_engine.walkedBytes(); }

private:
    ScannerEngine m_engine;
};

} // namespace

std::unique_ptr<SmartScanEngine> makeScannerEngine() { return std::make_unique<RealEngine>(); }
