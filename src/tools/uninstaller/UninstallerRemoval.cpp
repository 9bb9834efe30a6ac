// Removing an application and the leftovers the user chose.
#include "tools/uninstaller/UninstallerEngine.h"

#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/Places.h"

#include <QDir>

#include <unistd.h>

namespace {

// The entry at `path` is still the listed one: same (device, inode), and a
// real folder or file as it was (never a link put in its place).
bool stillListed(const QString& path, const FileFacts::FileId& entry, bool isFolder)
{
    const auto facts = FileFacts::stat(path);
    return facts && !facts->isLink && facts->isDir == isFolder && facts->id == entry;
}

// A process runs the file at `path` (its executable is that file).
bool isRunning(const QString& path)
{
    const QByteArray target = FileFacts::encode(path);
    for (const QString& pid : FolderListing::names(QStringLiteral("/proc")).value_or(QStringList())) {
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        char buffer[4096];
        const QByteArray link = "/proc/" + pid.toLatin1() + "/exe";
        const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
        if (n > 0 && QByteArray(buffer, n) == target)
            return true;
    }
    return false;
}

const QString kChanged = QStringLiteral("Changed since it was found.");

} // namespace

std::optional<QString> UninstallerEngine::removeFlatpak(const AppInfo& app)
{
    if (!AppSources::isFlatpakId(app.bundleID))
        return QStringLiteral("Not a Flatpak app id.");
    const ChildProcess::Result run = ChildProcess::run(
        QStringLiteral("flatpak"),
        {QStringLiteral("uninstall"), QStringLiteral("--user"), QStringLiteral("--app"), QStringLiteral("--noninteractive"),
         QStringLiteral("--assumeyes"), app.bundleID},
        flatpakTimeout());
    if (!run.started)
        return QStringLiteral("Flatpak could not be started.");
    if (run.timedOut)
        return QStringLiteral("Flatpak did not finish in time.");
    if (run.exitCode != 0)
        return QStringLiteral("Flatpak could not uninstall it.");
    // An exit status of 0 is not proof: the app is gone when its current
    // deployment is.
    if (FileFacts::stat(app.appURL + QStringLiteral("/current")))
        return QStringLiteral("Flatpak left the app installed.");
    return std::nullopt;
}

std::optional<QString> UninstallerEngine::removeApp(const AppInfo& app, ScannerEngine& remover)
{
    const bool isFolder = app.kind != AppKind::appImage;
    if (!stillListed(app.appURL, app.entry, isFolder))
        return kChanged;
    if (app.kind == AppKind::flatpak)
        return removeFlatpak(app);
    if (app.kind == AppKind::appImage) {
        if (!app.fileFacts)
            return kChanged;
        if (isRunning(app.appURL))
            return QStringLiteral("It is running.");
    }
    ScannerEngine::PickedFile file{app.appURL, app.name, app.appSize, app.fileFacts, std::nullopt};
    const ScannerEngine::PickedResult result = remover.trashURL(file);
    if (!result.moved)
        return result.reason;
    return std::nullopt;
}

UninstallerEngine::UninstallResult UninstallerEngine::uninstall(const AppInfo& app, const QList<ResidualFile>& residuals)
{
    UninstallResult result;
    // Which entries start the app is read while the app is still there (an
    // entry may reach it through a link on PATH).
    const DeletionGuard::Scope scope = DeletionGuard::Scope::makeResiduals(matchTerms(app), ownEntries(app, residuals));
    ScannerEngine remover;
    if (const auto reason = removeApp(app, remover)) {
        result.reason = *reason;
        return result;
    }
    result.appRemoved = true;
    result.bytesFreed = app.appSize;

    for (const ResidualFile& leftover : residuals) {
        bool moved = false;
        if (stillListed(leftover.url, leftover.entry, leftover.isFolder)) {
            const ScannerEngine::PickedFile file{leftover.url, leftover.url.section(QLatin1Char('/'), -1),
                                                 leftover.size, leftover.fileFacts, std::nullopt};
            moved = remover.trashURL(file, scope).moved;
        }
        if (moved) {
            ++result.leftoversMoved;
            result.bytesFreed += leftover.size;
        } else {
            ++result.leftoversLeft;
        }
    }
    return result;
}
