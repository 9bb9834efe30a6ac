#include "core/DeletionGuard.h"

#include "platform/Places.h"
#include "platform/RemovalRights.h"
#include "platform/Texts.h"
#include "platform/Trash.h"

#include <algorithm>

using Places::Key;

namespace DeletionGuard {

namespace {

// The texts of a guard row; home-relative ones ("~/x") without their "~/".
QStringList rowTexts(Key key)
{
    QStringList out;
    for (const QString& text : Places::texts(key))
        out << (text.startsWith(QLatin1String("~/")) ? text.mid(2) : text);
    return out;
}

QStringList pieces(const QString& rel) { return rel.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// The personal entries relative to `home`: the row's home-relative texts,
// and each user folder of the row ("xdg:NAME") that lies below `home`.
QStringList personalFor(const QString& home)
{
    QStringList out;
    for (const QString& text : Places::texts(Key::guardPersonal)) {
        if (text.startsWith(QLatin1String("~/"))) {
            out << text.mid(2);
            continue;
        }
        for (const QString& folder : Places::resolve(text)) {
            const QString path = standardize(folder);
            if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/'))) {
                const QString rel = path.mid(home.size() + 1);
                if (!out.contains(rel))
                    out << rel;
            }
        }
    }
    return out;
}

// How many leading pieces of `rel` an entry matches piece by piece ("*"
// within one piece); 0 when it does not match. `exact`: all pieces.
qsizetype matchedPieces(const QStringList& relPieces, const QString& entry, bool exact)
{
    const QStringList want = pieces(entry);
    if (want.isEmpty() || relPieces.size() < want.size() || (exact && relPieces.size() != want.size()))
        return 0;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (!Places::matchesPiece(want[i], relPieces[i]))
            return 0;
    }
    return want.size();
}

// The system's name in the guard's sentences.
QString systemName()
{
    return Places::selected() == Places::Table::macOS ? QStringLiteral("macOS") : QStringLiteral("the system");
}

Refusal refuse(Rule rule, QString reason) { return Refusal{rule, std::move(reason)}; }

// How the guard's sentences name a path relative to the home folder.
QString inHome(const QString& rel) { return QStringLiteral("~/") + rel; }
QString tooBroadReason(const QString& rel) { return inHome(rel) + QStringLiteral(" is too broad to delete safely."); }

// The part of the path (its pieces below the home) that lies in one of the
// `personal` folders; empty when none.
QString personalPart(const QStringList& relPieces, const QStringList& personal)
{
    for (const QString& folder : personal) {
        if (const qsizetype n = matchedPieces(relPieces, folder, false))
            return relPieces.mid(0, n).join(QLatin1Char('/'));
    }
    return {};
}

// The personal entries of a home named `given` that leads to `home`: the user
// folders may be written with either.
QStringList personalOf(const QString& given, const QString& home)
{
    QStringList out = personalFor(given);
    if (home != given) {
        for (const QString& rel : personalFor(home)) {
            if (!out.contains(rel))
                out << rel;
        }
    }
    return out;
}

std::optional<Refusal> judgeJunkInHome(const QString& rel, const QStringList& personal)
{
    const QStringList relPieces = pieces(rel);
    // The refusal names the part of the path the entry matched.
    if (const QString matched = personalPart(relPieces, personal); !matched.isEmpty())
        return refuse(Rule::personal, inHome(matched) + QStringLiteral(" holds your own files, not junk."));
    const QStringList broad = rowTexts(Key::guardTooBroad);
    const bool isWholePlace = std::any_of(broad.begin(), broad.end(), [&](const QString& entry) {
        return matchedPieces(relPieces, entry, true) > 0;
    });
    if (isWholePlace || relPieces.size() <= 1)
        return refuse(Rule::tooBroad, tooBroadReason(rel));
    return std::nullopt;
}

} // namespace

QStringList systemRoots() { return rowTexts(Key::guardSystemRoots); }
QStringList protectedPrefixes() { return rowTexts(Key::guardProtected); }
QStringList managedPaths() { return rowTexts(Key::guardManaged); }
QStringList otherUserPrefixes() { return rowTexts(Key::guardOtherUsers); }
QStringList personalFolders() { return personalFor(standardize(Places::home())); }
QStringList tooBroad() { return rowTexts(Key::guardTooBroad); }
QStringList residualParents() { return rowTexts(Key::guardResidualParents); }
QStringList residualIdOnlyParents() { return rowTexts(Key::guardResidualIdOnlyParents); }
namespace {

// The folders of `key` that lie below the current home folder, relative to it.
QStringList belowHome(Key key)
{
    const QString home = standardize(Places::home());
    QStringList out;
    for (const QString& folder : Places::paths(key)) {
        const QString path = standardize(folder);
        if (path.startsWith(home + QLatin1Char('/')))
            out << path.mid(home.size() + 1);
    }
    return out;
}

} // namespace

// The user's desktop and autostart entries, where an entry that starts the
// app is its own whatever its name: the folders the uninstaller searches for them.
QStringList residualEntryParents()
{
    return belowHome(Key::uninstallerDesktopEntries) + belowHome(Key::uninstallerAutostartEntries);
}
// The folders of PATH in the home, where a link to the app's file is its own.
QStringList residualProgramParents() { return belowHome(Key::uninstallerPrograms); }
// The user's Flatpak override folder, where the file named by an app's id is its own.
QStringList residualOverrideParents() { return belowHome(Key::uninstallerFlatpakOverrides); }
// The browsers' native messaging folders, where the manifest named by an
// app's id is its own.
QStringList residualManifestParents() { return belowHome(Key::uninstallerNativeMessagingHosts); }
QStringList keyStores() { return rowTexts(Key::guardKeyStores); }
QStringList mailStores() { return rowTexts(Key::guardMailStores); }
QStringList desktopPlaces() { return rowTexts(Key::guardDesktopPlaces); }
QStringList computerResidualRoots() { return rowTexts(Key::guardComputerResiduals); }
QStringList cleanableRoots() { return rowTexts(Key::guardCleanableRoots); }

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

bool isDistinctiveTerm(const QString& term)
{
    if (isAppId(term))
        return true;
    const QString lower = term.toLower();
    return lower.size() >= 4 && !Places::texts(Key::leftoverCommonWords).contains(lower);
}

QString foldedWord(const QString& text)
{
    QString out = text.toLower();
    out.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return out;
}

namespace {

constexpr const char* kNameSuffixes[] = {".conf", ".desktop", ".json", ".ini", ".log", ".xml", "rc"};

// `name` as it is and with one trailing suffix dropped (suffix in any case).
QStringList nameForms(const QString& name)
{
    QStringList forms = {name};
    for (const char* suffix : kNameSuffixes) {
        const qsizetype n = qsizetype(qstrlen(suffix));
        if (name.size() > n && name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            forms << name.chopped(n);
    }
    return forms;
}

} // namespace

bool isAppId(const QString& term) { return term.contains(QLatin1Char('.')); }

QStringList wordForms(const QString& name)
{
    QStringList forms;
    for (const QString& form : nameForms(name))
        forms << foldedWord(form);
    return forms;
}

bool namedByWord(const QString& name, const QStringList& words)
{
    const QStringList forms = wordForms(name);
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return forms.contains(foldedWord(word)); });
}

bool namedById(const QString& name, const QString& id)
{
    return isAppId(id) && nameForms(name).contains(id);
}

bool residualNameMatches(const QString& name, const QStringList& appTerms)
{
    for (const QString& term : appTerms) {
        if (!isDistinctiveTerm(term))
            continue;
        if (isAppId(term) ? namedById(name, term) : namedByWord(name, {term}))
            return true;
    }
    return false;
}

bool isDesktopComponent(const QString& name)
{
    return namedByWord(name, Places::texts(Key::guardDesktopComponents));
}

std::optional<QString> residualRefusalReason(const QString& rel, const QStringList& appTerms,
                                             const QStringList& appEntries)
{
    // A desktop entry that starts the app is its own, whatever the app is called.
    for (const QString& parent : residualEntryParents()) {
        const QString name = rel.startsWith(parent + QLatin1Char('/')) ? rel.mid(parent.size() + 1) : QString();
        if (name.endsWith(QLatin1String(".desktop")) && !name.contains(QLatin1Char('/')) && appEntries.contains(name))
            return std::nullopt;
    }
    // Linux compares whole names; macOS keeps its containment rule.
    const bool wholeNames = Places::selected() == Places::Table::Linux;
    // Linux keeps an id's case: Flatpak ids differ by case alone.
    QStringList kept;
    for (const QString& term : appTerms) {
        if (wholeNames ? isDistinctiveTerm(term) : term.size() >= 4)
            kept << (wholeNames && isAppId(term) ? term : term.toLower());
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
    const QStringList restPieces = pieces(rest);
    const QString owner = restPieces.isEmpty() ? rest : restPieces.first();
    const QString lowerOwner = owner.toLower();
    // Data of the system and of programs every app shares (fonts, themes, the
    // Trash) is never an app's leftover, whatever the terms.
    for (const QString& name : Places::texts(Key::guardProtectedAppData)) {
        if (lowerOwner.startsWith(name.toLower()))
            return owner + QStringLiteral(" is shared data, not the app's own.");
    }
    if (isDesktopComponent(owner))
        return owner + QStringLiteral(" belongs to the desktop, not to the app.");
    const QString notOwned = owner + QStringLiteral(" does not belong to the app being removed.");
    if (residualIdOnlyParents().contains(parentFound)) {
        const bool isTheId = std::any_of(kept.begin(), kept.end(), [&](const QString& term) {
            return isAppId(term) && term == owner;
        });
        return isTheId ? std::nullopt : std::optional<QString>(notOwned);
    }
    if (wholeNames)
        return residualNameMatches(owner, kept) ? std::nullopt : std::optional<QString>(notOwned);
    for (const QString& term : kept) {
        if (lowerOwner.contains(term))
            return std::nullopt;
    }
    return notOwned;
}

namespace {

// The rule on a home's standardised text, as it is.
bool textAdmitsNothing(const QString& home)
{
    return !home.startsWith(QLatin1Char('/')) || home.contains(QLatin1String("..")) || systemRoots().contains(home);
}

} // namespace

std::optional<QString> ownPathRefusal(const QString& rel, const QString& home)
{
    const QStringList relPieces = pieces(rel);
    if (relPieces.isEmpty())
        return tooBroadReason(QString());
    const QString name = relPieces.last();
    const QString parent = relPieces.mid(0, relPieces.size() - 1).join(QLatin1Char('/'));
    const bool placed = parent.isEmpty() ? name.startsWith(QLatin1Char('.'))
                                         : (residualParents().contains(parent) && !residualIdOnlyParents().contains(parent))
                                               || residualProgramParents().contains(parent)
                                               || (residualOverrideParents().contains(parent) && isAppId(name))
                                               || (residualManifestParents().contains(parent) && name.endsWith(QLatin1String(".json"))
                                                   && isAppId(name.chopped(5)));
    if (!placed)
        return rel + QStringLiteral(" is not a place apps leave residual files.");
    // A hidden folder of the home is judged by its name less the dot (~/.themes, ~/.fonts).
    const QString bare = name.startsWith(QLatin1Char('.')) && name.size() > 1 ? name.mid(1) : name;
    for (const QString& shared : Places::texts(Key::guardProtectedAppData)) {
        if (name.startsWith(shared, Qt::CaseInsensitive) || bare.startsWith(shared, Qt::CaseInsensitive))
            return name + QStringLiteral(" is shared data, not the app's own.");
    }
    if (isDesktopComponent(name) || isDesktopComponent(bare))
        return name + QStringLiteral(" belongs to the desktop, not to the app.");
    if (const QString matched = personalPart(relPieces, personalFor(home)); !matched.isEmpty())
        return inHome(matched) + QStringLiteral(" holds your own files, not the app's.");
    for (const QStringList& places : {residualParents(), tooBroad(), residualEntryParents(), residualProgramParents()}) {
        for (const QString& place : places) {
            if (place == rel || place.startsWith(rel + QLatin1Char('/')))
                return tooBroadReason(rel);
        }
    }
    return std::nullopt;
}

std::optional<QString> sharedPlaceRefusal(const QString& rel, const QString& home)
{
    const QStringList relPieces = pieces(rel);
    if (relPieces.isEmpty())
        return std::nullopt;
    // The place, a path below it, or a folder that holds it.
    const auto meets = [&relPieces](const QString& place) {
        const QStringList placePieces = pieces(place);
        const qsizetype n = std::min(placePieces.size(), relPieces.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (!Places::matchesPiece(placePieces[i], relPieces[i]))
                return false;
        }
        return n > 0;
    };
    struct Table {
        QStringList places;
        const char* tail;
    };
    const Table tables[] = {{keyStores(), " holds keys or credentials that other programs use."},
                            {mailStores(), " holds mail."},
                            {desktopPlaces(), " belongs to the desktop, not to the app."}};
    for (const Table& table : tables) {
        for (const QString& place : table.places) {
            if (meets(place))
                return inHome(place) + QLatin1String(table.tail);
        }
    }
    // A sandbox holds its app's own profile; anywhere else a folder that
    // holds a file of the user's is never removed whole.
    const QStringList sandboxes = residualIdOnlyParents();
    const bool inSandbox = std::any_of(sandboxes.begin(), sandboxes.end(),
                                       [&rel](const QString& parent) { return rel.startsWith(parent + QLatin1Char('/')); });
    if (!inSandbox) {
        for (const QString& personal : personalFor(home)) {
            if (pieces(personal).size() > relPieces.size() && meets(personal))
                return inHome(rel) + QStringLiteral(" holds files of yours that Morvane never removes.");
        }
    }
    return std::nullopt;
}

QString systemHomeReason(const QString& folder)
{
    return QStringLiteral("Morvane removes nothing in ") + folder
        + QStringLiteral(", a system folder. Run it as the user whose files you clean.");
}

bool homeAdmitsNothing(const QString& rawHome)
{
    const QString home = standardize(rawHome);
    if (textAdmitsNothing(home))
        return true;
    // Judged where it leads: a link to /root is /root.
    const std::optional<QString> real = RemovalRights::realFolder(home);
    return real && textAdmitsNothing(*real);
}

std::optional<Refusal> judge(const QString& rawPath, const Scope& scope, const QString& rawHome)
{
    QString path = standardize(rawPath);
    const QString given = standardize(rawHome);
    QString home = given;
    // The home is judged where it leads, and what lies below it with it: a
    // home that is a link to /root is /root, whose files are never admitted
    // (even below a cleanable place such as /tmp, where the link may lie).
    if (home.startsWith(QLatin1Char('/')) && !home.contains(QLatin1String(".."))) {
        if (const std::optional<QString> real = RemovalRights::realFolder(home); real && *real != home) {
            if (path == home || path.startsWith(home + QLatin1Char('/')))
                path = standardize(*real + QLatin1Char('/') + path.mid(home.size()));
            home = *real;
        }
    }

    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return refuse(Rule::notAbsolute, QStringLiteral("Path is not absolute."));
    if (path.contains(QLatin1String("..")))
        return refuse(Rule::parentReference, QStringLiteral("Path contains a parent-directory reference."));
    const QStringList roots = systemRoots();
    if (roots.contains(path))
        return refuse(Rule::systemRoot, path + QStringLiteral(" is a system directory."));
    for (const QString& prefix : protectedPrefixes()) {
        if (path.startsWith(prefix))
            return refuse(Rule::protectedPrefix,
                          prefix + QStringLiteral(" is protected by ") + systemName() + QStringLiteral(" and by Morvane."));
    }
    for (const QString& managed : managedPaths()) {
        if (path == managed || path.startsWith(managed))
            return refuse(Rule::managed, managed + QStringLiteral(" is managed by ") + systemName()
                                             + QStringLiteral(" while it is running."));
    }

    // A home folder that is empty, relative, holds "..", or is "/" or another
    // system folder would make paths of the system or of other users look like
    // the user's own; such a home admits nothing of its own.
    const bool homeUsable = !textAdmitsNothing(home); // resolved above
    if (homeUsable && path == home)
        return refuse(Rule::homeItself, QStringLiteral("Refusing to delete the home directory."));
    if (homeUsable && path.startsWith(home + QLatin1Char('/'))) {
        const QString rel = path.mid(home.size() + 1);
        switch (scope.kind) {
        case Scope::picked:
            // The text cannot tell a file from a folder: only the user's own
            // folders are named as whole folders.
            if (pieces(rel).size() < 2)
                return refuse(Rule::wholeFolder,
                              Texts::tildePath(path, home)
                                  + (personalOf(given, home).contains(rel)
                                         ? QStringLiteral(" is a whole folder, not a file you picked.")
                                         : QStringLiteral(" lies directly in your home folder, where nothing is removed.")));
            return std::nullopt;
        case Scope::residuals: {
            const bool own = std::any_of(scope.appPaths.begin(), scope.appPaths.end(),
                                         [&](const QString& p) { return standardize(p) == path; });
            auto reason = own ? ownPathRefusal(rel, home) : residualRefusalReason(rel, scope.appTerms, scope.appEntries);
            // What either rule admits is still none of an app's when other
            // programs or the desktop keep it.
            if (!reason)
                reason = sharedPlaceRefusal(rel, home);
            if (reason)
                return refuse(Rule::residual, *reason);
            return std::nullopt;
        }
        case Scope::junk:
            return judgeJunkInHome(rel, personalOf(given, home));
        }
    }

    // Root's own /root (or a link to it) as the home: what lies in it is
    // refused because that home admits nothing, not as another's account.
    if (!homeUsable && path.startsWith(home + QLatin1Char('/')) && otherUserPrefixes().contains(home + QLatin1Char('/'))
        && !Places::texts(Key::homeUserTrees).contains(home))
        return refuse(Rule::systemHome, systemHomeReason(home));
    for (const QString& prefix : otherUserPrefixes()) {
        if (path.startsWith(prefix))
            return refuse(Rule::otherUser, QStringLiteral("Refusing to touch another user account."));
    }
    // The user's own trash on another volume: what lies in it was thrown away
    // already. Where the item really lies decides; a path that does not even
    // name a trash is not looked at.
    if (scope.kind == Scope::junk && path.contains(QLatin1String("/.Trash")) && Trash::liesInVolumeTrash(path))
        return std::nullopt;
    if (scope.kind == Scope::residuals) {
        for (const QString& root : computerResidualRoots()) {
            if (!path.startsWith(root))
                continue;
            // "/Library/Preferences/x" is judged as "Library/Preferences/x".
            if (auto reason = residualRefusalReason(path.mid(1), scope.appTerms, scope.appEntries))
                return refuse(Rule::residual, *reason);
            return std::nullopt;
        }
    }
    for (const QString& root : cleanableRoots()) {
        if (path.startsWith(root))
            return std::nullopt;
    }
    return refuse(Rule::outside, path + QStringLiteral(" is outside the locations Morvane cleans."));
}

std::optional<QString> refusalReason(const QString& path, const Scope& scope, const QString& home)
{
    if (auto refusal = judge(path, scope, home))
        return refusal->reason;
    return std::nullopt;
}

} // namespace DeletionGuard
