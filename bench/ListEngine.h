#pragma once

#include "core/SmartScanEngine.h"

// A scan engine for benchmarks: hands out prepared categories at once and
// removes nothing.
class ListEngine final : public SmartScanEngine {
public:
    explicit ListEngine(QList<CleanCategory> categories) : m_categories(std::move(categories)) {}
    // Ignores the cancel token and the update sink. Every category reaches onCategory before this
    // call returns, so a caller sees the whole result in one turn.
    QList<CleanCategory> scanAll(const CancelToken&, ScannerEngine::UpdateSink, ScannerEngine::CategorySink onCategory) override
    {
        for (const CleanCategory& c : m_categories)
            onCategory(c);
        return m_categories;
    }
    QList<ScannerEngine::DeletionOutcome> deleteItems(const QList<JunkItem>&, bool, const ScannerEngine::ProgressSink&,
                                                      const CancelToken&) override
    {
        return {};
    }
    bool restore(const QString&, const QString&) override { return false; }

private:
    QList<CleanCategory> m_categories;
};
