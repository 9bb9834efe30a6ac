#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Decides, from the text of a path, whether it may be removed. Every removal
// asks first; a refusal is one English sentence saying why. Its tables are
// the selected places table's guard rows (Places::Key::guard...); the files
// it reads are the user's list of folders (user-dirs.dirs), once per home,
// where the home folder leads (a link to a system folder is that folder),
// and, for a path outside the home whose text names a trash, where that path
// really lies (the user's own trash on a volume, TrashLocation). Never
// touches the path otherwise; safe from any thread.
namespace DeletionGuard {

struct Scope {
    enum Kind { junk, picked, residuals };
    Kind kind = junk;
    QStringList appTerms; // residuals only: texts that identify the application
    // Residuals only: file names of the desktop entries found to start the
    // application, admitted directly in a folder of residualEntryParents()
    // whatever the terms.
    QStringList appEntries;
    // Residuals only: absolute paths the system names as the application's
    // own whatever they are called (what a Flatpak app's metadata grants it,
    // a link on PATH to its file), admitted as ownPathRefusal() says.
    QStringList appPaths;

    static Scope makeJunk() { return {junk, {}, {}, {}}; }
    static Scope makePicked() { return {picked, {}, {}, {}}; }
    static Scope makeResiduals(QStringList terms, QStringList entries = {}, QStringList paths = {})
    {
        return {residuals, std::move(terms), std::move(entries), std::move(paths)};
    }
};

// The rule that refused a path, in the order the rules are tried.
enum class Rule {
    notAbsolute,
    parentReference,
    systemRoot,
    protectedPrefix,
    managed,
    homeItself,
    wholeFolder,  // picked: a top-level entry of the home folder (a personal
                  // folder is named a whole folder, anything else as lying
                  // directly in the home)
    residual,     // residuals: the residual rule refused it
    personal,     // junk: the user's own files
    tooBroad,     // junk: a whole place, not something in it
    systemHome,   // in a home that admits nothing, a system folder such as
                  // root's /root (systemHomeReason)
    otherUser,
    outside,      // under no place the guard admits
};

struct Refusal {
    Rule rule;
    QString reason;
};

// Nothing when `path` may be removed, else the reason. `home` is the current
// user's home folder. Both are standardised first: repeated and trailing "/"
// and "." components are dropped; ".." is kept, so that rule refuses it
// rather than resolving it by text through a possible link. A home that is
// empty, relative, holds "..", or is or leads to "/" or another system
// folder (its links resolved) admits nothing of its own: paths under it are
// judged as paths outside a home.
std::optional<QString> refusalReason(const QString& path, const Scope& scope, const QString& home);
// The same judgement with the rule that decided it.
std::optional<Refusal> judge(const QString& path, const Scope& scope, const QString& home);
// Whether `home` admits nothing of its own (see refusalReason()): root's
// /root is a system folder, so nothing below it is ever removed, also when
// the home is named through a link to it.
bool homeAdmitsNothing(const QString& home);
// Why nothing is removed in such a home, `folder` being where it leads:
// "Morvane removes nothing in /root, a system folder. Run it as the user
// whose files you clean."
QString systemHomeReason(const QString& folder);

// The residual rule on a path relative to a home or root folder (a
// residual place, then the owner's entry). The owner is the first path
// component below the residual place. An entry named exactly as one of
// `appEntries`, directly in a folder of residualEntryParents(), is admitted
// first, whatever the terms. Never an owner that names the desktop's own
// data (isDesktopComponent()). macOS: its lower-cased name contains a term of
// 4 or more characters. Linux: residualNameMatches() with the distinctive
// terms; below a place of residualIdOnlyParents() (~/.var/app) only an id
// term, exactly, names it.
std::optional<QString> residualRefusalReason(const QString& relativePath, const QStringList& appTerms,
                                             const QStringList& appEntries = {});

// A path below `home` (`relativePath`) that the system names as an app's
// own (Scope::appPaths): nothing when it is one entry directly in a residual
// place (~/.config, ~/.cache, ~/.local/share…, not ~/.var/app), in a folder
// of residualProgramParents(), a hidden one directly in the home, a file
// named by an id in a folder of residualOverrideParents(), or one named by an
// id and ".json" in a folder of residualManifestParents(), and is none of
// the shared data, the desktop's own data (a hidden name judged without its
// dot: ~/.themes), the user's own files (personalFolders()) nor a folder that
// holds one of the guard's places (~/.local, ~/.config itself); otherwise the
// reason.
std::optional<QString> ownPathRefusal(const QString& relativePath, const QString& home);

// A residual below `home` (`relativePath`) that is never an app's, whatever
// the app and whoever names it: a key, credential or wallet store, a mail
// store or a place the desktop shares (keyStores(), mailStores(),
// desktopPlaces()), or a path below or holding one of them; and, outside the
// sandboxes (residualIdOnlyParents()), a folder that holds one of the user's
// own files the guard keeps (personalFolders(): ~/.mozilla, which holds a
// browser profile's key4.db). The reason, or nothing. Text only.
std::optional<QString> sharedPlaceRefusal(const QString& relativePath, const QString& home);

// Linux: a term holding "." is an app's id (a Flatpak id, a desktop entry's
// id) and is compared with case, as Flatpak compares ids.
bool isAppId(const QString& term);
// Linux: whether a term may name an app's leftovers: an id, or a text of 4
// or more characters that is not one of the common words of desktop folder
// names (Places::Key::leftoverCommonWords).
bool isDistinctiveTerm(const QString& term);
// Linux: whether the entry `name` is named after the app: with at most one
// trailing ".conf", ".desktop", ".json", ".ini", ".log", ".xml" or "rc"
// dropped ("kritarc" for "krita"), it equals one of the distinctive terms:
// an id exactly (namedById), any other term compared as namedByWord does.
bool residualNameMatches(const QString& name, const QStringList& appTerms);
// `name`, or it less one such suffix, equals one of `words` ignoring case,
// with "-", "_" and " " counted as one. Any words, any length.
bool namedByWord(const QString& name, const QStringList& words);
// The texts namedByWord() compares: a word lower-cased with "-" and "_" as
// " ", and the forms of a name (as it is, less one suffix) folded so.
QString foldedWord(const QString& text);
QStringList wordForms(const QString& name);
// `id` is an id and `name`, or it less one such suffix, is `id` exactly.
bool namedById(const QString& name, const QString& id);
// The name is one the desktop and the system keep their own data under
// (Places::Key::guardDesktopComponents, compared as namedByWord does).
bool isDesktopComponent(const QString& name);

// The text standardisation applied to both inputs.
QString standardize(const QString& path);

// The selected table's lists as the rules read them: absolute texts, and
// home-relative ones without "~/". personalFolders() holds the user's XDG
// folders (as named in user-dirs.dirs) relative to the current home folder;
// one equal to or outside it is left out. residualEntryParents() (the user's
// desktop entries) and residualProgramParents() (the folders of PATH) are
// those of their places that lie below the current home folder, relative
// to it; residualEntryParents() holds the user's autostart folder too, and
// residualOverrideParents() the user's Flatpak override folder and
// residualManifestParents() the browsers' native messaging folders.
QStringList systemRoots();
QStringList protectedPrefixes();
QStringList managedPaths();
QStringList otherUserPrefixes();
QStringList personalFolders();
QStringList tooBroad();
QStringList residualParents();
QStringList residualIdOnlyParents();
QStringList residualEntryParents();
QStringList residualProgramParents();
QStringList residualOverrideParents();
QStringList residualManifestParents();
QStringList keyStores();
QStringList mailStores();
QStringList desktopPlaces();
QStringList computerResidualRoots();
QStringList cleanableRoots();

} // namespace DeletionGuard
