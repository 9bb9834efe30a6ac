#include "tools/largefiles/LargeFileLocks.h"

#include "core/RemovalCheck.h"
#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "platform/RemovalRights.h"
#include "platform/VolumeLooks.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace LargeFileLocks {

namespace {

// What the looks judged, shared with their threads: a look that outran the
// bound may still write here after judge() has returned.
struct Verdicts {
    std::mutex mutex;
    QHash<LargeFile::Id, QString> locks;
    QSet<LargeFile::Id> judged;
};

} // namespace

QString silentVolumeReason() { return ScannerEngine::notMovedReason(ETIMEDOUT); }

QHash<LargeFile::Id, QString> judge(const QList<LargeFile>& files)
{
    if (files.isEmpty())
        return {};
    const QString home = QDir::homePath();
    const DeletionGuard::Scope picked = DeletionGuard::Scope::makePicked();
    // The home's own volume is judged here, as everything the window does
    // with the home relies on it; each other one on a look of its own.
    struct stat homeFacts {};
    const bool homeKnown = ::stat(FileFacts::encode(home).constData(), &homeFacts) == 0;
    QHash<LargeFile::Id, QString> locks;
    auto volumes = std::make_shared<std::vector<QList<LargeFile>>>();
    QList<QByteArray> keys;
    QHash<dev_t, qsizetype> volumeOf;
    {
        const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
        for (const LargeFile& file : files) {
            const dev_t device = file.identity.device;
            if (homeKnown && device == homeFacts.st_dev) {
                if (std::optional<QString> why = RemovalCheck::trashRefusal(file.url, picked, home))
                    locks.insert(file.id, std::move(*why));
                continue;
            }
            auto at = volumeOf.constFind(device);
            if (at == volumeOf.cend()) {
                at = volumeOf.insert(device, qsizetype(volumes->size()));
                volumes->emplace_back();
                keys << QByteArrayLiteral("removal check of volume ") + QByteArray::number(quint64(device));
            }
            (*volumes)[size_t(*at)].append(file);
        }
    }
    if (volumes->empty())
        return locks;
    // The files met on other volumes (a user folder on another disk, a share
    // mounted under the home), under the bound.
    const auto verdicts = std::make_shared<Verdicts>();
    const std::vector<bool> answered = VolumeLooks::each(keys, [volumes, verdicts, home](qsizetype v, VolumeLooks::Pulse& pulse) {
        const Places::EnvironmentPin environment;
        const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
        for (const LargeFile& file : (*volumes)[size_t(v)]) {
            if (pulse.leftOut())
                return;
            std::optional<QString> why = RemovalCheck::trashRefusal(file.url, DeletionGuard::Scope::makePicked(), home);
            {
                std::lock_guard lock(verdicts->mutex);
                if (why)
                    verdicts->locks.insert(file.id, std::move(*why));
                verdicts->judged.insert(file.id);
            }
            pulse.beat();
        }
    });

    std::lock_guard lock(verdicts->mutex);
    locks.insert(verdicts->locks);
    for (size_t v = 0; v < answered.size(); ++v) {
        if (answered[v])
            continue;
        for (const LargeFile& file : std::as_const((*volumes)[v])) {
            if (!verdicts->judged.contains(file.id))
                locks.insert(file.id, silentVolumeReason());
        }
    }
    return locks;
}

} // namespace LargeFileLocks
