// Removing an application and the leftovers the user chose.
#include "tools/uninstaller/UninstallerEngine.h"

#include "core/DeletionGuard.h"
#include "core/RemovalCheck.h"
#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/Places.h"
#include "platform/RemovalRights.h"
#include "platform/Texts.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace {

// The entry at `path` is still the listed one: same (device, inode), and a
// real folder, file or link as it was (never a link put in its place).
bool stillListed(const QString& path, const FileFacts::FileId& entry, bool isFolder, bool isLink = false)
{
    const auto facts = FileFacts::stat(path);
    return facts && facts->isLink == isLink && (isLink || facts->isDir == isFolder) && facts->id == entry;
}


// Flatpak's answer when the system would not let this user change an
// installation without the desktop's authorization (the system helper's
// refusal, which flatpak does not translate).
bool authorizationRefused(const QByteArray& output)
{
    return output.contains("not allowed for user") || output.contains("AccessDenied")
           || output.contains("NotAuthorized");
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

// The app's other names (an AppImage's hard links) that still are its file;
// one that became another file is not the app any more.
QStringList currentAliases(const UninstallerEngine::AppInfo& app)
{
    QStringList aliases;
    for (const QString& alias : app.aliases) {
        if (stillListed(alias, app.entry, false))
            aliases << alias;
    }
    return aliases;
}

// Why the move would refuse the file at `path` or one of its other names.
std::optional<QString> namesRefusal(const QString& path, const QStringList& aliases)
{
    const QString home = QDir::homePath();
    const DeletionGuard::Scope picked = DeletionGuard::Scope::makePicked();
    if (std::optional<QString> why = RemovalCheck::trashRefusal(path, picked, home))
        return why;
    for (const QString& alias : aliases) {
        if (std::optional<QString> why = RemovalCheck::trashRefusal(alias, picked, home))
            return Texts::tildePath(alias) + QStringLiteral(": ") + *why;
    }
    return std::nullopt;
}

// Why flatpak failed, in its own words: the last line it wrote, less an
// "error:" in front; empty when that is no readable text.
QString flatpakSays(const QByteArray& output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QString last = QString::fromUtf8(lines.last()).simplified();
    if (last.startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
        last = last.mid(6).trimmed();
    const bool readable = std::all_of(last.cbegin(), last.cend(), [](QChar c) { return c.isPrint(); });
    return readable && last.size() <= 300 ? last : QString();
}

// "Flatpak could not uninstall it.", with flatpak's reason when it gave one.
QString couldNotUninstall(const QByteArray& output)
{
    const QString why = flatpakSays(output);
    if (why.isEmpty())
        return QStringLiteral("Flatpak could not uninstall it.");
    return QStringLiteral("Flatpak could not uninstall it: ") + why + (why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

} // namespace

std::optional<QString> UninstallerEngine::removeFlatpak(const AppInfo& app)
{
    if (!AppSources::isFlatpakId(app.bundleID))
        return QStringLiteral("Not a Flatpak app id.");
    const std::optional<AppSources::Installation> installation = AppSources::installationAt(app.installation);
    if (!installation)
        return QStringLiteral("Its Flatpak installation is no longer known.");
    // Each deployed branch named in full: with two branches the id alone
    // makes flatpak ask which one, and fail when it cannot ask.
    QStringList refs = AppSources::flatpakRefs(source(app));
    if (refs.isEmpty())
        refs << app.bundleID;
    const QStringList arguments = QStringList{QStringLiteral("uninstall"), AppSources::installationOption(*installation),
                                              QStringLiteral("--app"), QStringLiteral("--noninteractive"),
                                              QStringLiteral("--assumeyes")}
                                  + refs;
    ChildProcess::Result run =
        ChildProcess::run(QStringLiteral("flatpak"), arguments, flatpakTimeout(), ChildProcess::Errors::withOutput);
    if (!run.started)
        return QStringLiteral("Flatpak could not be started.");
    if (run.timedOut)
        return QStringLiteral("Flatpak did not finish in time.");
    if (run.exitCode != 0) {
        // The computer's installations: where this user may not change one
        // unasked, the desktop asks for the administrator's password
        // (flatpak asks nobody when it cannot prompt on a terminal).
        if (installation->id == QLatin1String("user") || runsAsRoot() || !authorizationRefused(run.output))
            return couldNotUninstall(run.output);
        const QString flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak"));
        run = ChildProcess::run(QStringLiteral("pkexec"), QStringList{flatpak} + arguments, authorizationTimeout(),
                                ChildProcess::Errors::withOutput);
        if (!run.started)
            return QStringLiteral("The system cannot ask for the password it needs here (pkexec is missing).");
        if (run.timedOut)
            return QStringLiteral("The password was not given in time.");
        if (run.exitCode == 126)
            return QStringLiteral("The request for the password was cancelled.");
        if (run.exitCode == 127)
            return QStringLiteral("The system did not allow it.");
        if (run.exitCode != 0)
            return couldNotUninstall(run.output);
    }
    // An exit status of 0 is not proof: the app is gone when no deployment is.
    if (AppSources::isDeployed(source(app)))
        return QStringLiteral("Flatpak left the app installed.");
    return std::nullopt;
}

std::optional<QString> UninstallerEngine::appRefusal(const AppInfo& app)
{
    // An app gone already is nothing to refuse: Uninstall takes it as gone.
    if (app.kind == AppKind::flatpak || !FileFacts::stat(app.appURL))
        return std::nullopt;
    return namesRefusal(app.appURL, app.kind == AppKind::appImage ? currentAliases(app) : QStringList());
}

DeletionGuard::Scope UninstallerEngine::leftoverScope(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    return DeletionGuard::Scope::makeResiduals(matchTerms(app), ownEntries(app, leftovers), ownPaths(app, leftovers));
}

UninstallerEngine::Refusals UninstallerEngine::refusals(const AppInfo& app, const QList<ResidualFile>& leftovers)
{
    const RemovalRights::FolderPin folders; // the home is resolved once for the whole look
    Refusals out;
    out.app = appRefusal(app);
    const DeletionGuard::Scope scope = leftoverScope(app, leftovers);
    const QString home = QDir::homePath();
    for (const ResidualFile& leftover : leftovers) {
        if (std::optional<QString> why = RemovalCheck::trashRefusal(leftover.url, scope, home))
            out.leftovers.insert(leftover.id, *why);
    }
    return out;
}

UninstallerEngine::AppRemoval UninstallerEngine::removeApp(const AppInfo& app, ScannerEngine& remover, QString& reason,
                                                           QStringList& moved)
{
    // Removed meanwhile (another program uninstalled it): nothing left to remove.
    const auto facts = FileFacts::stat(app.appURL);
    if (!facts || (app.kind == AppKind::flatpak && facts->id == app.entry && !AppSources::isDeployed(source(app))))
        return AppRemoval::wasGone;
    const bool isFolder = app.kind != AppKind::appImage;
    const auto stays = [&reason](const QString& why) {
        reason = why;
        return AppRemoval::stayed;
    };
    if (!stillListed(app.appURL, app.entry, isFolder))
        return stays(kChanged);
    if (app.kind == AppKind::flatpak) {
        if (const auto failed = removeFlatpak(app))
            return stays(*failed);
        return AppRemoval::removed;
    }
    if (app.kind == AppKind::appImage && !app.fileFacts)
        return stays(kChanged);
    // Its other names that still are this file (hard links).
    const QStringList aliases = app.kind == AppKind::appImage ? currentAliases(app) : QStringList();
    // Each of its names is checked before any moves: one the move would
    // refuse leaves the app whole where it is.
    if (const std::optional<QString> refused = namesRefusal(app.appURL, aliases)) {
        reason = *refused;
        return AppRemoval::refused;
    }
    for (const QString& name : QStringList{app.appURL} + aliases) {
        if (app.kind == AppKind::appImage && isRunning(name))
            return stays(QStringLiteral("It is running."));
    }
    // The other names first: the app is gone once its listed name went.
    for (const QString& alias : aliases) {
        const ScannerEngine::PickedFile file{alias, alias.section(QLatin1Char('/'), -1), 0, app.fileFacts, std::nullopt};
        const ScannerEngine::PickedResult result = remover.trashURL(file);
        if (!result.moved)
            return stays(Texts::tildePath(alias) + QStringLiteral(": ") + result.reason);
        moved << alias;
    }
    ScannerEngine::PickedFile file{app.appURL, app.name, app.appSize, app.fileFacts, std::nullopt};
    const ScannerEngine::PickedResult result = remover.trashURL(file);
    if (!result.moved)
        return stays(result.reason);
    return AppRemoval::removed;
}

UninstallerEngine::UninstallResult UninstallerEngine::uninstall(const AppInfo& app, const QList<ResidualFile>& residuals)
{
    UninstallResult result;
    // What is the app's own by what it runs or leads to is read while the
    // app is still there (an entry may reach it through a link on PATH).
    const DeletionGuard::Scope scope = leftoverScope(app, residuals);
    ScannerEngine remover;
    const AppRemoval removal = removeApp(app, remover, result.reason, result.appNamesMoved);
    if (removal == AppRemoval::stayed || removal == AppRemoval::refused) {
        result.appRefused = removal == AppRemoval::refused;
        return result;
    }
    result.appRemoved = true;
    result.appWasGone = removal == AppRemoval::wasGone;
    result.bytesFreed = result.appWasGone ? 0 : app.appSize;

    for (const ResidualFile& leftover : residuals) {
        ScannerEngine::PickedResult moved{leftover.url, leftover.size, false, kChanged};
        if (stillListed(leftover.url, leftover.entry, leftover.isFolder, leftover.isLink)) {
            const ScannerEngine::PickedFile file{leftover.url, leftover.url.section(QLatin1Char('/'), -1),
                                                 leftover.size, leftover.fileFacts, std::nullopt};
            moved = remover.trashURL(file, scope);
        }
        if (moved.moved) {
            ++result.leftoversMoved;
            result.bytesFreed += leftover.size;
        } else {
            ++result.leftoversLeft;
            result.leftoversStayed << leftover.id;
            result.stayedWhy.insert(leftover.id, moved.reason);
            if (result.leftoverReason.isEmpty())
                result.leftoverReason = moved.reason;
        }
    }
    return result;
}
