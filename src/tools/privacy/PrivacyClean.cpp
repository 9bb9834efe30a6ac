// Clearing: each item's trails one by one, each behind the deletion guard,
// the in-use test of its browser profile and a fresh look at the entry.

#include "tools/privacy/PrivacyScanner.h"

#include "core/DeletionGuard.h"
#include "core/ScannerEngine.h"
#include "platform/Clipboard.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/TrashLocation.h"
#include "tools/privacy/BrowserProfiles.h"
#include "tools/privacy/FirefoxHistory.h"
#include "tools/privacy/TrailFacts.h"

#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

QString PrivacyScanner::browserRunningReason(const QString& browser)
{
    return QStringLiteral("%1 is running: quit it and clear again.").arg(browser);
}

QString PrivacyScanner::changedReason() { return QStringLiteral("It changed since the scan."); }

QString PrivacyScanner::notClearedReason() { return QStringLiteral("It could not be cleared."); }

namespace {

std::atomic_bool g_hasFolderListedHook{false};
QMutex g_folderListedHookMutex;
PrivacyScanner::FolderListedHook g_folderListedHook;

void runFolderListedHook(const QString& folder)
{
    if (!g_hasFolderListedHook.load(std::memory_order_relaxed))
        return;
    PrivacyScanner::FolderListedHook hook;
    {
        QMutexLocker lock(&g_folderListedHookMutex);
        hook = g_folderListedHook;
    }
    if (hook)
        hook(folder);
}

struct TrailOutcome {
    bool cleared = false;
    qint64 freed = 0;
    QString reason;
    bool browserRan = false;
};

TrailOutcome cleared(qint64 freed) { return {true, freed, {}, false}; }
TrailOutcome left(const QString& reason) { return {false, 0, reason, false}; }

// The names inside the open folder `fd`, read as bytes; nullopt when it
// cannot be listed.
std::optional<QList<QByteArray>> entryNames(int fd)
{
    const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// The logical size of the entry at `path` (a folder: its content), each file
// counted once in `seen`.
qint64 entrySize(const QString& path, std::shared_ptr<FolderWalk::HardLinkSet> seen)
{
    FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
    settings.size = FolderWalk::SizeKind::logical;
    settings.hardLinks = std::move(seen);
    settings.skipFolders = TrashLocation::metBelow(path);
    return FolderWalk::measure(path, settings).bytes;
}

// The empty list GLib writes, so that applications watching it reload.
const QByteArray& emptyXbel()
{
    static const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<xbel version=\"1.0\"\n"
                                   "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                                   "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
                                   "></xbel>\n";
    return text;
}

// Writes the empty list beside `path` and renames it over the list: the
// rename replaces the entry itself, never a file a link points at.
bool replaceWithEmptyList(const QString& path, mode_t mode)
{
    const QFileInfo info(path);
    const QString temporary = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                              + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray tmp = FileFacts::encode(temporary);
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (fd < 0)
        return false;
    const QByteArray& text = emptyXbel();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !TrailFacts::isRegularFile(path) || ::rename(tmp.constData(), FileFacts::encode(path).constData()) != 0) {
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

} // namespace

void PrivacyScanner::setFolderListedHook(FolderListedHook hook)
{
    QMutexLocker lock(&g_folderListedHookMutex);
    g_hasFolderListedHook.store(bool(hook));
    g_folderListedHook = std::move(hook);
}

PrivacyCleanResult PrivacyScanner::clean(const QList<PrivacyItem>& items, const CancelToken& cancel)
{
    using Kind = PrivacyTrail::Kind;
    m_cancel = cancel;
    const QString home = Places::home();
    // The clear's removals look for mounts in one reading of the table.
    const Mounts::SharedReading mounts;

    // Safe to run on several threads at once: it shares nothing but the
    // cancel token.
    auto clearTrail = [&](const PrivacyTrail& trail) -> TrailOutcome {
        if (cancel.isCancelled())
            return left(notClearedReason());
        if (trail.kind == Kind::clipboard)
            return Clipboard::clear([&cancel] { return cancel.isCancelled(); }) ? cleared(0) : left(notClearedReason());

        // Firefox history is edited inside its database, which stays: the
        // guard judges the profile folder that holds it.
        const QString judged = trail.kind == Kind::places ? QFileInfo(trail.path).path() : trail.path;
        if (const auto reason = DeletionGuard::refusalReason(judged, DeletionGuard::Scope::makeJunk(), home))
            return left(*reason);
        if (BrowserProfiles::inUse(trail.lockPath)) {
            TrailOutcome outcome = left(browserRunningReason(trail.browser));
            outcome.browserRan = true;
            return outcome;
        }
        const auto found = TrailFacts::find(trail);
        if (!found) {
            if (errno == ENOENT)
                return cleared(0);
            return left(errno == EXDEV ? ScannerEngine::notRemovedReason(EXDEV) : notClearedReason());
        }
        const struct stat* st = &found->st;
        const int parent = found->at.parent.get();
        const bool expectsFolder = trail.kind == Kind::folder;
        if (expectsFolder ? !S_ISDIR(st->st_mode) : !S_ISREG(st->st_mode))
            return left(changedReason());
        // What could not be removed, said as the removal's refusal when it is one.
        const auto notRemoved = [](int error) {
            return left(error == EXDEV ? ScannerEngine::notRemovedReason(EXDEV) : notClearedReason());
        };

        switch (trail.kind) {
        case Kind::file: {
            int error = 0;
            return FileOps::removeAt(parent, found->at.name, &error) ? cleared(st->st_size) : notRemoved(error);
        }
        case Kind::database: {
            qint64 freed = 0;
            for (const QString& suffix : TrailFacts::databaseCompanions()) {
                const auto companion = TrailFacts::companionOf(*found, suffix);
                if (companion && FileOps::removeAt(parent, found->at.name + FileFacts::encode(suffix)))
                    freed += companion->st_size;
            }
            int error = 0;
            if (!FileOps::removeAt(parent, found->at.name, &error))
                return notRemoved(error);
            return cleared(freed + st->st_size);
        }
        case Kind::places:
            if (const auto shrink = FirefoxHistory::clear(trail.path))
                return cleared(*shrink);
            return left(notClearedReason());
        case Kind::folder: {
            // The folder stays; its entries go, each on the folder's own mount
            // (an entry that is or holds a mount point stays). Each is
            // measured and removed in the folder opened, never through the
            // trail's path, which may name another folder by then.
            const Beneath::Fd folder(Beneath::openChild(parent, found->at.name.constData(), O_RDONLY | O_DIRECTORY, true));
            const auto names = folder ? entryNames(folder.get()) : std::nullopt;
            if (!names)
                return notRemoved(errno);
            runFolderListedHook(trail.path);
            const QString opened = QStringLiteral("/proc/self/fd/%1/").arg(folder.get());
            const auto seen = std::make_shared<FolderWalk::HardLinkSet>();
            const TrashLocation::WalkFilter trashes; // what was thrown away stays the Trash's
            // An entry the mount table names a mount point stays, unseen.
            Mounts::PointsBelow mounted;
            mounted.add(folder.get());
            qint64 freed = 0;
            int firstError = 0;
            for (const QByteArray& name : *names) {
                if (trashes.leavesOut(folder.get(), name.constData()))
                    continue;
                if (mounted.contains(folder.get(), name.constData())) {
                    if (firstError == 0)
                        firstError = EXDEV;
                    continue;
                }
                const QString entry = opened + FileFacts::decode(name);
                const qint64 size = entrySize(entry, seen);
                int error = 0;
                if (FileOps::removeAt(folder.get(), name, &error) || error == ENOENT) {
                    freed += size;
                    continue;
                }
                // Part of it may have gone before the removal stopped.
                freed += std::max<qint64>(0, size - entrySize(entry, std::make_shared<FolderWalk::HardLinkSet>()));
                if (firstError == 0)
                    firstError = error;
            }
            TrailOutcome outcome = firstError == 0 ? cleared(0) : notRemoved(firstError);
            outcome.freed = freed;
            return outcome;
        }
        case Kind::recentList:
            if (!replaceWithEmptyList(trail.path, st->st_mode))
                return left(notClearedReason());
            return cleared(std::max<qint64>(0, st->st_size - emptyXbel().size()));
        case Kind::clipboard:
            break;
        }
        return left(notClearedReason());
    };

    // Every trail's outcome, item by item in order; the clipboard here, the
    // rest on a few threads of the call's own.
    std::vector<std::vector<TrailOutcome>> outcomes(size_t(items.size()));
    std::vector<std::pair<qsizetype, qsizetype>> onPool;
    for (qsizetype i = 0; i < items.size(); ++i) {
        outcomes[size_t(i)].resize(size_t(items[i].trails.size()));
        for (qsizetype t = 0; t < items[i].trails.size(); ++t) {
            if (items[i].trails[t].kind == Kind::clipboard)
                outcomes[size_t(i)][size_t(t)] = clearTrail(items[i].trails[t]);
            else
                onPool.emplace_back(i, t);
        }
    }
    QThreadPool pool;
    pool.setMaxThreadCount(trailsAtOnce);
    QtConcurrent::blockingMap(&pool, onPool, [&](const std::pair<qsizetype, qsizetype>& at) {
        outcomes[size_t(at.first)][size_t(at.second)] = clearTrail(items[at.first].trails[at.second]);
    });

    PrivacyCleanResult result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PrivacyItem& item = items[i];
        PrivacyItem rest = item;
        rest.trails.clear();
        rest.size = 0;
        QString reason;
        for (qsizetype t = 0; t < item.trails.size(); ++t) {
            const TrailOutcome& outcome = outcomes[size_t(i)][size_t(t)];
            result.freed += outcome.freed;
            result.browserRan = result.browserRan || outcome.browserRan;
            if (!outcome.cleared) {
                rest.trails.append(item.trails[t]);
                rest.size += item.trails[t].size;
                if (reason.isEmpty())
                    reason = outcome.reason;
            }
        }
        // An item with no trail (a recent-files folder without lists) has
        // nothing left to clear.
        if (rest.trails.isEmpty()) {
            result.cleared.append(item.id);
        } else {
            if (rest.category == PrivacyCategory::recentFiles)
                rest.count = rest.trails.size();
            result.notCleared.append({rest, reason});
        }
    }
    return result;
}
