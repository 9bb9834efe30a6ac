// The single removal steps of ScannerEngine: one finding, one picked file, and
// putting a trashed item back.
#include "core/ScannerEngine.h"

#include "core/DeletionGuard.h"
#include "platform/FileOps.h"
#include "platform/Places.h"
#include "platform/Trash.h"

#include <QDir>

namespace {

// Local snapshots carry paths that begin with this text (none on Linux), the
// last component being the snapshot's date.
QString snapshotPrefix() { return Places::texts(Places::Key::localSnapshots).value(0); }

// The snapshot date of a snapshot item, or an empty text when it has none that
// can be handed over safely (an argument beginning with "-" would be taken for
// an option).
QString snapshotDate(const QString& path)
{
    const QString clean = DeletionGuard::standardize(path);
    const QString date = clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
    if (date.startsWith(QLatin1Char('-')) || clean + QLatin1Char('/') == snapshotPrefix())
        return {};
    return date;
}

} // namespace

ScannerEngine::DeletionOutcome ScannerEngine::deleteItem(const JunkItem& item, bool useTrash)
{
    const DeletionOutcome stayed{0, item.path, std::nullopt};
    if (DeletionGuard::refusalReason(item.path, DeletionGuard::Scope::makeJunk(), QDir::homePath()))
        return stayed;

    if (const QString prefix = snapshotPrefix(); !prefix.isEmpty() && item.path.startsWith(prefix)) {
        const QString date = snapshotDate(item.path);
        if (date.isEmpty())
            return stayed;
        const QString output = runCommand(QStringLiteral("tmutil"), {QStringLiteral("deletelocalsnapshots"), date});
        if (output.isEmpty())
            return stayed;
        return {item.size, item.path, std::nullopt};
    }

    // The guard judged the standardised text; remove exactly what it judged
    // (a final "/" or "." would otherwise reach another entry).
    const QString target = DeletionGuard::standardize(item.path);
    const bool inTrash = Trash::liesInTrash(item.path) || Trash::liesInTrash(target);
    if (inTrash || !useTrash) {
        const bool gone = inTrash ? Trash::removeForGood(target) : FileOps::removeForGood(target);
        if (!gone)
            return stayed;
        return {item.size, item.path, std::nullopt};
    }
    const auto trashed = Trash::moveToTrash(target);
    if (!trashed)
        return stayed;
    return {item.size, item.path, *trashed};
}

ScannerEngine::PickedResult ScannerEngine::trashURL(const PickedFile& file)
{
    if (DeletionGuard::refusalReason(file.url, DeletionGuard::Scope::makePicked(), QDir::homePath()))
        return {file.url, file.size, false};
    const bool moved = Trash::moveToTrash(DeletionGuard::standardize(file.url)).has_value();
    return {file.url, file.size, moved};
}

bool ScannerEngine::restore(const QString& trashedPath, const QString& originalPath)
{
    QMutexLocker lock(&m_serial);
    return Trash::putBack(trashedPath, originalPath);
}
