#include "core/DeletionGuard.h"

#include "platform/Trash.h"

namespace DeletionGuard {

const QStringList& systemRoots()
{
    static const QStringList t = {"/", "/Applications", "/Library", "/System", "/Users", "/bin", "/sbin",
                                  "/usr", "/etc", "/var", "/opt", "/private", "/Volumes"};
    return t;
}

const QStringList& protectedPrefixes()
{
    static const QStringList t = {"/System/", "/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/lib/",
                                  "/Library/Keychains/", "/private/var/db/"};
    return t;
}

const QStringList& managedPaths()
{
    static const QStringList t = {"/private/var/vm/", "/private/var/folders/", "/.Spotlight-V100",
                                  "/Library/Apple/usr/libexec/oah"};
    return t;
}

const QStringList& personalFolders()
{
    static const QStringList t = {"Desktop", "Documents", "Downloads", "Pictures", "Movies", "Music",
                                  "Library/Keychains", "Library/Mobile Documents", "Library/CloudStorage",
                                  "Library/Preferences", "Library/Application Support/AddressBook",
                                  "Library/Messages", "Library/Mail", "Library/Containers/com.apple.mail",
                                  "Library/Calendars", "Library/Reminders", "Library/Safari",
                                  "Library/Application Support/MobileSync", "Library/PersonalizationPortrait",
                                  "Library/Photos", "Library/Sharing"};
    return t;
}

const QStringList& residualParents()
{
    static const QStringList t = {"Library/Preferences", "Library/Caches", "Library/Application Support",
                                  "Library/Containers", "Library/Group Containers",
                                  "Library/Saved Application State", "Library/HTTPStorages", "Library/WebKit",
                                  "Library/Logs", "Library/Cookies", "Library/Application Scripts"};
    return t;
}

const QStringList& cleanableRoots()
{
    static const QStringList t = {"/private/tmp/", "/tmp/", "/.MobileBackups/", "/Library/Caches/",
                                  "/private/var/log/"};
    return t;
}

QString standardize(const QString& path)
{
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        kept << piece;
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined;
}

namespace {

int pieceCount(const QString& rel) { return int(rel.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()); }

} // namespace

std::optional<QString> residualRefusalReason(const QString& rel, const QStringList& appTerms)
{
    QStringList kept;
    for (const QString& term : appTerms) {
        const QString lower = term.toLower();
        if (lower.size() >= 4)
            kept << lower;
    }
    if (kept.isEmpty())
        return QStringLiteral("App identifier is too short to match residuals safely.");

    QString parentFound;
    for (const QString& parent : residualParents()) {
        if (rel.startsWith(parent + QLatin1Char('/'))) {
            parentFound = parent;
            break;
        }
    }
    if (parentFound.isEmpty())
        return rel + QStringLiteral(" is not a place apps leave residual files.");

    const QString rest = rel.mid(parentFound.size() + 1);
    const QStringList pieces = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString owner = pieces.isEmpty() ? rest : pieces.first();
    const QString lowerOwner = owner.toLower();
    for (const QString& term : kept) {
        if (lowerOwner.contains(term))
            return std::nullopt;
    }
    return owner + QStringLiteral(" does not belong to the app being removed.");
}

std::optional<QString> refusalReason(const QString& rawPath, const Scope& scope, const QString& rawHome)
{
    const QString path = standardize(rawPath);
    const QString home = standardize(rawHome);

    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return QStringLiteral("Path is not absolute.");
    if (path.contains(QLatin1String("..")))
        return QStringLiteral("Path contains a parent-directory reference.");
    if (systemRoots().contains(path))
        return path + QStringLiteral(" is a system directory.");
    for (const QString& prefix : protectedPrefixes()) {
        if (path.startsWith(prefix))
            return prefix + QStringLiteral(" is protected by macOS and by Morvane.");
    }
    for (const QString& managed : managedPaths()) {
        if (path == managed || path.startsWith(managed))
            return managed + QStringLiteral(" is managed by macOS while it is running.");
    }

    // A home folder that is empty, relative, holds "..", or is "/" or another
    // system folder would make paths of the system or of other users look like
    // the user's own; such a home admits nothing of its own.
    const bool homeUsable = home.startsWith(QLatin1Char('/')) && !home.contains(QLatin1String(".."))
                            && !systemRoots().contains(home);
    if (homeUsable && path == home)
        return QStringLiteral("Refusing to delete the home directory.");
    if (homeUsable && path.startsWith(home + QLatin1Char('/'))) {
        const QString rel = path.mid(home.size() + 1);
        switch (scope.kind) {
        case Scope::picked:
            if (pieceCount(rel) < 2)
                return QStringLiteral("~/") + rel + QStringLiteral(" is a whole folder, not a file you picked.");
            return std::nullopt;
        case Scope::residuals:
            return residualRefusalReason(rel, scope.appTerms);
        case Scope::junk:
            for (const QString& folder : personalFolders()) {
                if (rel == folder || rel.startsWith(folder + QLatin1Char('/')))
                    return QStringLiteral("~/") + folder + QStringLiteral(" holds your own files, not junk.");
            }
            if (pieceCount(rel) <= 1)
                return QStringLiteral("~/") + rel + QStringLiteral(" is too broad to delete safely.");
            return std::nullopt;
        }
    }

    if (path.startsWith(QLatin1String("/Users/")))
        return QStringLiteral("Refusing to touch another user account.");
    // The user's own trash on another volume: what lies in it was thrown away already.
    if (scope.kind == Scope::junk && Trash::liesInVolumeTrash(path))
        return std::nullopt;
    if (scope.kind == Scope::residuals && path.startsWith(QLatin1String("/Library/")))
        return residualRefusalReason(path.mid(1), scope.appTerms);
    for (const QString& root : cleanableRoots()) {
        if (path.startsWith(root))
            return std::nullopt;
    }
    return path + QStringLiteral(" is outside the locations Morvane cleans.");
}

} // namespace DeletionGuard
