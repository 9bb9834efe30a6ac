/*
 * Backs the smart scan's engine interface with ScannerEngine. The private wrapper forwards the
 * scan, the batch removal, the put-back and the running byte count to one engine it owns, and
 * makeScannerEngine hands out a new wrapper on each call. The interface's default checks go
 * straight to the deletion guard, the file facts and the mount check, and readTrash uses a
 * temporary engine. isGone never reports a local snapshot gone, and measure keeps the scanned size
 * of a snapshot or of Docker's item, since neither is a location to read.
 */
#include "core/SmartScanEngine.h"

#include "core/DeletionGuard.h"
#include "core/ScanOffer.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"

#include <QDir>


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
    qint64 runningBytes() const override { return m_engine.walkedBytes(); }

private:
    // Owned by value, so each wrapper, and with it each job, has an engine of its own.
    ScannerEngine m_engine;
};

} // namespace

std::unique_ptr<SmartScanEngine> makeScannerEngine() { return std::make_unique<RealEngine>(); }

std::optional<QString> SmartScanEngine::refusalReason(const JunkItem& item) const
{
    return DeletionGuard::refusalReason(item.path, DeletionGuard::Scope::makeJunk(), QDir::homePath());
}

bool SmartScanEngine::exists(const QString& path) const { return FileFacts::exists(path); }

bool SmartScanEngine::holdsMount(const QString& path) const { return ScanOffer::holdsMount(path); }

// A temporary engine serves, so reading the Trash needs no job's engine.
std::optional<CleanCategory> SmartScanEngine::readTrash() const { return ScannerEngine().scanTrash(); }

namespace {

// Snapshots carry a path of their own making ("/.MobileBackups/<date>").
bool isSnapshot(const JunkItem& item) { return item.path.startsWith(QLatin1String("/.MobileBackups/")); }

} // namespace

bool SmartScanEngine::isGone(const JunkItem& item) const
{
    if (isSnapshot(item))
        return false;
    return !exists(item.path);
}

qint64 SmartScanEngine::measure(const JunkItem& item) const
{
    // Docker's item names its program, with the daemon's count as its size.
    const QString docker = Places::texts(Places::Key::dockerProgram).value(0);
    // The emptiness check keeps an unset Docker entry from matching an item whose path is also
    // empty.
    if (isSnapshot(item) || (!docker.isEmpty() && item.path == docker))
        return item.size;
    return ScannerEngine::allocatedSize(item.path);
}
