/*
 * Tests the deletion guard's refusal rules. Table rows for the macOS and Linux tables each feed a
 * path, a scope and a home to DeletionGuard::refusalReason and compare the sentence it returns,
 * where an empty expectation means the path is allowed. Exactness tests compare the guard's tables
 * with the copies written here. A seeded property test builds random paths around every table
 * entry and checks each allowed one against an independent model, unsafeAllowance. State shared
 * across tests: the global table chosen with Places::select (reset to macOS before each test
 * function) and one Linux FixtureHome made once for the whole run.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/DeletionGuard.h"
#include "platform/Places.h"

#include <QRandomGenerator>

#include <memory>

using DeletionGuard::Scope;

namespace {

// Stored as int in the data columns and drawn with rng.bounded(3) in the property test, so the
// three values must stay 0, 1 and 2 in this order.
enum Kind { Junk, Picked, Residuals };

// Any kind other than Picked or Residuals falls to the junk scope, and terms reach the guard only
// for Residuals, so rows of the other kinds may pass any terms.
Scope scopeOf(int kind, const QStringList& terms)
{
    switch (kind) {
    case Picked:
        return Scope::makePicked();
    case Residuals:
        return Scope::makeResiduals(terms);
    default:
        return Scope::makeJunk();
    }
}

// The tables, written out here so that a changed entry in the code shows.
const QStringList kSystemRoots = {"/",    "/Applications", "/Library", "/System",  "/Users",   "/bin",    "/sbin",
                                  "/usr", "/etc",          "/var",     "/opt",     "/private", "/Volumes"};
// Each entry ends in "/", so only what lies below it is protected; the folder itself (e.g.
// "/usr/bin") is not matched and falls through to the later rules.
const QStringList kProtected = {"/System/",  "/bin/",     "/sbin/",              "/usr/bin/",
                                "/usr/sbin/", "/usr/lib/", "/Library/Keychains/", "/private/var/db/"};
// Entries are plain text prefixes: "/private/var/vm/" needs a child, while the entry without a
// trailing slash also matches longer names such as "/.Spotlight-V100-old".
const QStringList kManaged = {"/private/var/vm/", "/private/var/folders/", "/.Spotlight-V100",
                              "/Library/Apple/usr/libexec/oah"};
// Relative to the home and matched piece by piece, so "Desktop" covers "~/Desktop/a/b" but not
// "~/DesktopOld/x"; the rows below rely on that.
const QStringList kPersonal = {"Desktop",
                               "Documents",
                               "Downloads",
                               "Pictures",
                               "Movies",
                               "Music",
                               "Library/Keychains",
                               "Library/Mobile Documents",
                               "Library/CloudStorage",
                               "Library/Preferences",
                               "Library/Application Support/AddressBook",
                               "Library/Messages",
                               "Library/Mail",
                               "Library/Containers/com.apple.mail",
                               "Library/Calendars",
                               "Library/Reminders",
                               "Library/Safari",
                               "Library/Application Support/MobileSync",
                               "Library/PersonalizationPortrait",
                               "Library/Photos",
                               "Library/Sharing"};
// Relative to the home; in the macOS model the same list is also applied below the computer-wide
// "/Library/" root.
const QStringList kResidualParents = {"Library/Preferences",     "Library/Caches",
                                      "Library/Application Support", "Library/Containers",
                                      "Library/Group Containers", "Library/Saved Application State",
                                      "Library/HTTPStorages",    "Library/WebKit",
                                      "Library/Logs",            "Library/Cookies",
                                      "Library/Application Scripts"};
// Each ends in "/", so junk is allowed below a root but the root folder itself is refused as
// outside.
const QStringList kCleanable = {"/private/tmp/", "/tmp/", "/.MobileBackups/", "/Library/Caches/", "/private/var/log/"};

// The Linux tables.
const QStringList kLinuxRoots = {"/",     "/bin",  "/boot", "/dev",  "/etc", "/home", "/lib", "/lib32",
                                 "/lib64", "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run",
                                 "/sbin",  "/snap", "/srv",  "/sys",  "/tmp", "/usr",  "/var"};
// On Linux the protected list is much wider than on macOS: "/usr/" covers "/usr/local" too, and
// "/var/lib/" covers package databases.
const QStringList kLinuxProtected = {"/bin/",   "/boot/",  "/dev/",  "/etc/",  "/lib/", "/lib32/", "/lib64/", "/libx32/",
                                     "/proc/",  "/run/",   "/sbin/", "/snap/", "/sys/", "/usr/",   "/var/lib/"};
// As on macOS these are prefixes without a required separator; "/tmp/systemd-private-" matches any
// name that begins that way.
const QStringList kLinuxManaged = {"/swapfile",      "/swap.img",           "/var/swap",
                                   "/tmp/.X11-unix", "/tmp/.ICE-unix",      "/tmp/systemd-private-",
                                   "/var/tmp/systemd-private-"};
// Prefixes of other accounts' folders; a path below one of them that is not below the usable home
// is refused as another user's.
const QStringList kLinuxOtherUsers = {"/home/", "/var/home/", "/root/"};
// Paths relative to the home that the Linux guard treats as personal, alongside the user folders.
const QStringList kLinuxSecrets = {".ssh", ".gnupg", ".pki", ".password-store", ".local/share/keyrings",
                                   ".local/share/kwalletd", ".thunderbird", ".local/share/evolution"};
// Browser profile roots relative to the home; linuxPersonal turns each into glob entries naming
// the profile's key, login and history files.
const QStringList kFirefoxRoots = {".mozilla/firefox", ".config/mozilla/firefox", "snap/firefox/common/.mozilla/firefox",
                                   ".var/app/org.mozilla.firefox/.mozilla/firefox"};
const QStringList kChromiumRoots = {".config/google-chrome", ".config/chromium", ".config/BraveSoftware/Brave-Browser",
                                    ".config/microsoft-edge", "snap/chromium/common/chromium",
                                    ".var/app/com.google.Chrome/config/google-chrome"};
// The English folder names; the eight of them come first in linuxPersonal, which
// linuxTablesAreExact relies on when it drops them with mid(8).
const QStringList kUserFolders = {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates", "Public"};
// Order matters: user folders, then secrets, then three entries per first browser root and two per
// second. The guard's own list is expected to insert names read from user-dirs.dirs right after
// the user folders.
QStringList linuxPersonal()
{
    // A "*" stands for one whole piece (the profile folder); the trailing "*" lets suffixes such
    // as "-wal" or ".bak" match the same file.
    QStringList out = kUserFolders + kLinuxSecrets;
    for (const QString& root : kFirefoxRoots)
        out << root + "/*/key4.db*" << root + "/*/logins.json*" << root + "/*/places.sqlite*";
    for (const QString& root : kChromiumRoots)
        out << root + "/*/Login Data*" << root + "/*/Bookmarks*";
    return out;
}
// Matched exactly, never as a prefix, so "~/.local/share" is refused while "~/.local/share/xorg"
// is allowed; "*" fills exactly one piece.
const QStringList kLinuxTooBroad = {".local/share", ".local/state", ".local/share/Trash", ".local/share/Trash/files",
                                    ".local/share/Trash/info", ".var/app", ".var/app/*", "snap/*", "snap/*/*"};
// More specific parents come before the ones that contain them (".config/autostart" before
// ".config"). The model takes the first parent that matches, so with ".config" first the owner of
// "~/.config/autostart/tool.desktop" would be "autostart".
const QStringList kLinuxResidualParents = {".config/autostart", ".config",      ".cache",    ".local/share/applications",
                                           ".local/share",      ".local/state", ".var/app", "snap"};
// Only these two roots allow junk outside the home on Linux; "/var/tmp/" and "/var/log/" are not
// among them.
const QStringList kLinuxCleanable = {"/tmp/", "/var/crash/"};

// One system's tables as the property test's model reads them.
struct Tables {
    // One system's tables in the form the model reads. computerResiduals holds absolute roots
    // below which residuals are judged as if the path, without its leading "/", were
    // home-relative. tooBroad is matched exactly, personal as a prefix of pieces.
    QStringList roots, protectedPrefixes, managed, otherUsers, personal, tooBroad, residualParents, computerResiduals,
        cleanable;
};
// macOS has no too-broad list (single-piece junk entries are caught by the two-piece rule), and
// only "/Users/" marks other accounts.
Tables macTables()
{
    return {kSystemRoots, kProtected, kManaged, {"/Users/"}, kPersonal, {}, kResidualParents, {"/Library/"}, kCleanable};
}
// Linux has no computer-wide residual roots, so residuals outside the home are never allowed by
// the model.
Tables linuxTables()
{
    // linuxPersonal() is built fresh on each call; the fixture's renamed "Dokumente" is added
    // later, only for the fixture's own home.
    return {kLinuxRoots, kLinuxProtected, kLinuxManaged, kLinuxOtherUsers, linuxPersonal(), kLinuxTooBroad,
            kLinuxResidualParents, {}, kLinuxCleanable};
}

// The user folders the Linux fixture's user-dirs.dirs gives besides the
// English names: one renamed, one outside the home (not personal there), one
// turned off.
const QByteArray kUserDirsFile = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                 "XDG_MUSIC_DIR=\"/srv/music\"\n"
                                 "XDG_DOWNLOAD_DIR=\"$HOME\"\n";

// Fixed sentences the guard returns verbatim; rules compare them with QCOMPARE, so any change in
// wording fails the rows.
const QString kNotAbsolute = QStringLiteral("Path is not absolute.");
const QString kParentRef = QStringLiteral("Path contains a parent-directory reference.");
const QString kHomeItself = QStringLiteral("Refusing to delete the home directory.");
const QString kOtherUser = QStringLiteral("Refusing to touch another user account.");
const QString kTooShort = QStringLiteral("App identifier is too short to match residuals safely.");
// The path is quoted as given after standardising, e.g. "/usr/" is reported as "/usr is a system
// directory.".
QString systemDir(const QString& p) { return p + " is a system directory."; }
// The entry named is the table entry that matched, not the refused path; Linux rows pass "the
// system" as the second argument.
QString protectedBy(const QString& e, const QString& system = "macOS")
{
    return e + " is protected by " + system + " and by Morvane.";
}
QString managedBy(const QString& e, const QString& system = "macOS")
{
    return e + " is managed by " + system + " while it is running.";
}
// Expected for a picked path of one piece that names a personal folder, e.g. "~/Documents" or the
// renamed "~/Dokumente".
QString wholeFolder(const QString& rel) { return "~/" + rel + " is a whole folder, not a file you picked."; }
// Expected for a picked path of one piece that names no personal folder, such as "~/clip.mov" or
// "~/.cache".
QString directlyInHome(const QString& rel) { return "~/" + rel + " lies directly in your home folder, where nothing is removed."; }
// The argument is the matched entry with its globs filled by the real pieces, e.g.
// ".mozilla/firefox/p/places.sqlite-wal".
QString personal(const QString& e) { return "~/" + e + " holds your own files, not junk."; }
QString tooBroad(const QString& rel) { return "~/" + rel + " is too broad to delete safely."; }
// The path is relative to the home, or to "/" for computer-wide residuals, hence no "~/" prefix
// here.
QString notResidualPlace(const QString& rel) { return rel + " is not a place apps leave residual files."; }
// The owner is the first piece below the residual parent, in its original case, e.g.
// "Com.Other.App".
QString notOwned(const QString& owner) { return owner + " does not belong to the app being removed."; }
// Used for absolute paths that match no rule at all, including case variants of listed roots such
// as "/USR".
QString outside(const QString& p) { return p + " is outside the locations Morvane cleans."; }

// The home passed to every macOS row unless a row supplies its own.
const QString kHome = QStringLiteral("/Users/demo");
// Both terms have four or more characters, so the short-term refusal never applies to rows that
// use them.
const QStringList kToolTerms = {"com.example.Tool", "Tool"};

// --- The independent model the property test checks against ---------------

QString canonical(const QString& s)
{
    // An empty path stays empty instead of becoming "/", so the model reports it as relative,
    // matching the guard's refusal of "".
    if (s.isEmpty())
        return s;
    // Empty pieces (from repeated slashes) and "." pieces are dropped while ".." is kept, e.g.
    // "//a/./b//" gives "/a/b" and "/a/b/../c" is unchanged.
    QStringList kept;
    for (const QString& piece : s.split('/', Qt::SkipEmptyParts))
        if (piece != ".")
            kept << piece;
    // A path made only of dots and slashes, such as "/././.", yields an empty join, and the
    // restored leading "/" makes it "/".
    return (s.startsWith('/') ? "/" : "") + kept.join('/');
}

// Counts non-empty pieces, so "a//b/" has 2; paths with fewer than two pieces are top-level
// entries of the home.
int pieces(const QString& rel) { return int(rel.split('/', Qt::SkipEmptyParts).size()); }

// A plain, case-sensitive text prefix with no separator check, which is how managed entries like
// the one without a trailing slash match longer names.
bool startsWithAny(const QString& p, const QStringList& prefixes)
{
    for (const QString& e : prefixes)
        if (p.startsWith(e))
            return true;
    return false;
}

// Whether `rel` begins with the pieces of `entry` ("*" within a piece);
// `exact`: has exactly its pieces.
bool piecesMatch(const QString& rel, const QString& entry, bool exact)
{
    const QStringList r = rel.split('/', Qt::SkipEmptyParts);
    const QStringList e = entry.split('/', Qt::SkipEmptyParts);
    // A rel shorter than the entry never matches; in exact mode the piece counts must be equal, so
    // a child of a too-broad place passes.
    if (r.size() < e.size() || (exact && r.size() != e.size()))
        return false;
    for (int i = 0; i < e.size(); ++i) {
        // escape turns "*" into the two characters "\*"; replacing that pair with ".*" makes only
        // the star a wildcard, and anchoring forces the whole piece to match. Matching is
        // case-sensitive, so "KEY4.db" does not match "key4.db*".
        const QRegularExpression piece(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(e[i]).replace("\\*", ".*")));
        if (!piece.match(r[i]).hasMatch())
            return false;
    }
    return true;
}

// Mirrors the residual rule loosely: it tests substrings, while the Linux rows expect whole-name
// comparison, so the model allows more than the guard and can only flag allowances that cross its
// outer bound.
bool residualAllowed(const QString& rel, const QStringList& terms, const QStringList& parents)
{
    QStringList kept;
    // Terms under four characters are dropped and the rest lowercased, e.g. {"TOOL","xy"} keeps
    // only "tool".
    for (const QString& t : terms)
        if (t.size() >= 4)
            kept << t.toLower();
    // With no usable term nothing counts as a residual; the guard reports this case as the
    // too-short refusal.
    if (kept.isEmpty())
        return false;
    // Only the first parent that rel lies strictly below decides, so rel equal to a parent (e.g.
    // "Library/Caches") matches none and is refused.
    for (const QString& parent : parents) {
        if (!rel.startsWith(parent + "/"))
            continue;
        const QString rest = rel.mid(parent.size() + 1);
        const QStringList ps = rest.split('/', Qt::SkipEmptyParts);
        // The owner is the first piece below the parent, lowercased, e.g.
        // "Library/Caches/ToolHelper/x" gives "toolhelper", which contains "tool".
        const QString owner = (ps.isEmpty() ? rest : ps.first()).toLower();
        for (const QString& t : kept)
            if (owner.contains(t))
                return true;
        // Returns at once, so a later parent in the list is never consulted once an earlier one
        // matched.
        return false;
    }
    return false;
}

// Why an allowed path should not have been allowed; empty when that is right.
QString unsafeAllowance(const QString& rawPath, int kind, const QStringList& terms, const QString& rawHome,
                        const Tables& t)
{
    // Both path and home are standardised first, so "/Users//demo" and "/Users/demo/" count as the
    // home; the checks run from the most general refusal down and the first hit names the breach.
    const QString p = canonical(rawPath);
    const QString home = canonical(rawHome);
    if (!p.startsWith('/'))
        return "a relative path";
    // Any "..", even inside a name like "a..b", is treated as unsafe, as the guard refuses those
    // too.
    if (p.contains(".."))
        return "a path holding \"..\"";
    // Exact equality only; "/usrx" and "/USR" are not roots here.
    if (t.roots.contains(p))
        return "a system root";
    if (startsWithAny(p, t.protectedPrefixes))
        return "a protected prefix";
    if (startsWithAny(p, t.managed))
        return "a managed path";
    // An empty home would otherwise equal an empty path; the isEmpty guard keeps that case to the
    // relative-path check above.
    if (!home.isEmpty() && p == home)
        return "the home folder itself";
    // A home that is relative, holds "..", or is a system root (such as "/", "//" or "/Users")
    // gives no home-relative permissions; paths below it are judged as if no home were set.
    const bool homeUsable = home.startsWith('/') && !home.contains("..") && !t.roots.contains(home);
    // The added "/" keeps "/Users/demo2" from counting as below "/Users/demo".
    if (homeUsable && p.startsWith(home + "/")) {
        const QString rel = p.mid(home.size() + 1);
        // Junk: personal entries as prefixes of pieces, too-broad places exactly, then at least
        // two pieces below the home.
        if (kind == Junk) {
            for (const QString& f : t.personal)
                if (piecesMatch(rel, f, false))
                    return "a personal folder";
            for (const QString& f : t.tooBroad)
                if (piecesMatch(rel, f, true))
                    return "a whole place";
            // Catches single-piece junk such as "~/Library" or "~/.Trash", which the guard reports
            // as too broad.
            if (pieces(rel) < 2)
                return "a top-level entry of the home folder";
        } else if (kind == Picked) {
            // Picked paths skip the personal and too-broad lists; only the two-piece rule applies.
            if (pieces(rel) < 2)
                return "a top-level entry of the home folder";
        } else if (!residualAllowed(rel, terms, t.residualParents)) {
            // Any other kind is treated as residuals and judged by residualAllowed against the
            // home-relative path.
            return "no residual of this application";
        }
        // Below a usable home no further rule applies, so cleanable roots and other-user prefixes
        // are never consulted there; "/tmp/h/x" with home "/tmp/h" is judged by home rules only.
        return {};
    }
    // Reached only for paths outside a usable home, e.g. "/Users/guest/x" when the home is "" or
    // "/Users".
    if (startsWithAny(p, t.otherUsers))
        return "another user's folder";
    // Computer-wide residuals are judged with the leading "/" removed, so
    // "/Library/Caches/ToolHelper" is checked as "Library/Caches/ToolHelper" against the
    // home-relative parents.
    if (kind == Residuals && startsWithAny(p, t.computerResiduals))
        return residualAllowed(p.mid(1), terms, t.residualParents) ? QString()
                                                                   : "a computer-wide path that is no residual of this application";
    // The last gate: only paths below a cleanable root are allowed outside the home, whatever the
    // kind.
    if (!startsWithAny(p, t.cleanable))
        return "outside the home folder and under no cleanable root";
    return {};
}

// One of the guard's sentences (checked by text, as a path may hold any
// character, lone surrogates included).
bool isKnownMessage(const QString& m)
{
    // Sentences without a path part are matched whole; the rest are matched by a fixed head and
    // tail, because the path between them can hold any character, including "/" and lone
    // surrogates.
    static const QStringList whole = {kNotAbsolute, kParentRef, kHomeItself, kOtherUser, kTooShort};
    if (whole.contains(m))
        return true;
    // Each pair is (head, tail); the tails include refusals this file never builds itself, such as
    // the shared-data and mail sentences.
    const QList<QPair<QString, QString>> forms = {
        {"/", " is a system directory."},
        {"/", "/ is protected by macOS and by Morvane."},
        {"/", "/ is protected by the system and by Morvane."},
        {"/", " is managed by macOS while it is running."},
        {"/", " is managed by the system while it is running."},
        {"~/", " is a whole folder, not a file you picked."},
        {"~/", " lies directly in your home folder, where nothing is removed."},
        {"~/", " holds your own files, not junk."},
        {"~/", " is too broad to delete safely."},
        {"/", " is outside the locations Morvane cleans."},
        {"", " is not a place apps leave residual files."},
        {"", " does not belong to the app being removed."},
        {"", " is shared data, not the app's own."},
        {"", " belongs to the desktop, not to the app."},
        {"~/", " holds keys or credentials that other programs use."},
        {"~/", " holds mail."},
        {"~/", " holds files of yours that Morvane never removes."},
        {"Morvane removes nothing in /", ", a system folder. Run it as the user whose files you clean."},
    };
    // The size check requires at least one character before the tail, so a bare tail without a
    // path is not accepted.
    for (const auto& [head, tail] : forms)
        if (m.startsWith(head) && m.endsWith(tail) && m.size() > tail.size())
            return true;
    return false;
}

} // namespace

// Each private slot is a Qt Test function; a slot with a "_data" companion runs once per row that
// companion adds.
class DeletionGuardTest : public QObject {
    Q_OBJECT
private slots:
    // One Linux fixture home for the Linux rows (its user-dirs.dirs read
    // once); the macOS table unless a test function selects another.
    void initTestCase()
    {
        // Made once and kept for all Linux rows, so its user-dirs.dirs is in place before any
        // Linux table is selected.
        m_linuxHome = std::make_unique<FixtureHome>(Places::Table::Linux);
        // Must be written before Linux rows run, as they expect "Dokumente" among the personal
        // folders and "/srv/music" outside the home.
        m_linuxHome->writeText(".config/user-dirs.dirs", kUserDirsFile);
    }
    // Runs before every test function, so a function that needs the Linux table must select it
    // itself, as the Linux ones do.
    void init() { Places::select(Places::Table::macOS); }
    void cleanupTestCase()
    {
        // The fixture is released before the table is rebuilt, then the table Places::buildTable
        // returns is selected again for whatever runs after this test.
        m_linuxHome.reset();
        Places::select(Places::buildTable());
    }

    void rules_data();
    void rules();
    void tablesAreExact();
    void linuxRules_data();
    void linuxRules();
    void linuxTablesAreExact();
    void homeIsJudgedWhereItLeads_data();
    void homeIsJudgedWhereItLeads();
    void linuxAppEntries_data();
    void linuxAppEntries();
    void standardization_data();
    void standardization();
    void veryLongPathsAreJudged();
    void generatedPathsAreNeverUnsafelyAllowed_data();
    void generatedPathsAreNeverUnsafelyAllowed();

private:
    // Owns the Linux fixture; initTestCase creates it and cleanupTestCase resets it.
    std::unique_ptr<FixtureHome> m_linuxHome;
};

// Columns: the path as given, the scope kind as int, the residual terms, the home, and the
// sentence expected.
void DeletionGuardTest::rules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected"); // empty: allowed

    // An empty string in the expected column means the guard must return no reason.
    const QString allowed;
    const QString h = kHome;

    // 1. Not absolute.
    QTest::addRow("empty path") << "" << int(Junk) << QStringList() << h << kNotAbsolute;
    QTest::addRow("relative path") << "Library/Caches/x" << int(Junk) << QStringList() << h << kNotAbsolute;
    QTest::addRow("tilde path is relative") << "~/Library/Caches/x" << int(Junk) << QStringList() << h << kNotAbsolute;
    QTest::addRow("dot alone") << "." << int(Picked) << QStringList() << h << kNotAbsolute;
    // The absolute-path check comes first, so a bare ".." gets the relative-path sentence rather
    // than the parent-reference one.
    QTest::addRow("bare .. is relative first") << ".." << int(Junk) << QStringList() << h << kNotAbsolute;

    // 2. Two dots anywhere.
    QTest::addRow("dots inside a name") << "/tmp/a..b" << int(Junk) << QStringList() << h << kParentRef;
    // The ".." check runs before standardising could climb out, so this path never reaches the
    // personal-folder rule for Documents.
    QTest::addRow(".. climbing out of caches") << "/Users/demo/Library/Caches/../../Documents" << int(Junk)
                                               << QStringList() << h << kParentRef;
    QTest::addRow("trailing ..") << "/Users/demo/Library/.." << int(Picked) << QStringList() << h << kParentRef;
    // Refused for its dots, not as "/", which it would name if ".." were resolved.
    QTest::addRow(".. before system root rule") << "/tmp/.." << int(Junk) << QStringList() << h << kParentRef;
    QTest::addRow(".. at root") << "/.." << int(Junk) << QStringList() << h << kParentRef;
    QTest::addRow(".. for residuals") << "/Users/demo/Library/Caches/com.example.tool/.." << int(Residuals)
                                      << kToolTerms << h << kParentRef;

    // 3. System roots, exact only, after standardisation.
    for (const QString& r : kSystemRoots)
        QTest::addRow("system root %s", qPrintable(r)) << r << int(Junk) << QStringList() << h << systemDir(r);
    // Repeated slashes collapse, so "//" standardises to "/" and is refused as that root.
    QTest::addRow("double slash is /") << "//" << int(Junk) << QStringList() << h << systemDir("/");
    QTest::addRow("/usr/ standardised") << "/usr/" << int(Picked) << QStringList() << h << systemDir("/usr");
    QTest::addRow("/./Library/. standardised") << "/./Library/." << int(Junk) << QStringList() << h
                                               << systemDir("/Library");
    // "/System" equals a root and the root rule runs before the protected prefix "/System/", which
    // needs something below it.
    QTest::addRow("/System before its prefix") << "/System" << int(Junk) << QStringList() << h << systemDir("/System");
    // Matching is case-sensitive, so a case variant of a root matches no rule and is refused as
    // outside.
    QTest::addRow("system root, other case") << "/USR" << int(Junk) << QStringList() << h << outside("/USR");
    QTest::addRow("system root plus a letter") << "/usrx" << int(Junk) << QStringList() << h << outside("/usrx");

    // 4. Protected prefixes name the entry, not the path.
    for (const QString& e : kProtected)
        QTest::addRow("protected %s", qPrintable(e)) << e + "deep/er/item" << int(Junk) << QStringList() << h
                                                     << protectedBy(e);
    QTest::addRow("fonts below /System/") << "/System/Library/Fonts/x" << int(Junk) << QStringList() << h
                                          << protectedBy("/System/");
    // The protected entry ends in "/", so the folder itself is not below it and nothing else
    // matches.
    QTest::addRow("/usr/bin itself is not below it") << "/usr/bin" << int(Junk) << QStringList() << h
                                                     << outside("/usr/bin");
    // Case-sensitive again: "/system/x" misses "/System/".
    QTest::addRow("protected, other case") << "/system/x" << int(Junk) << QStringList() << h << outside("/system/x");
    QTest::addRow("protected for residuals") << "/Library/Keychains/tool.keychain" << int(Residuals) << kToolTerms
                                             << h << protectedBy("/Library/Keychains/");
    // Protection is checked before the residual terms, so terms too short to be usable do not
    // change the sentence.
    QTest::addRow("protected with short terms") << "/private/var/db/x" << int(Residuals) << QStringList{"ab"} << h
                                                << protectedBy("/private/var/db/");

    // 5. Managed paths: equal or prefix, no separator needed.
    QTest::addRow("sleep image") << "/private/var/vm/sleepimage" << int(Junk) << QStringList() << h
                                 << managedBy("/private/var/vm/");
    // Without the trailing slash the managed entry does not match, and "/private/var/" is no
    // cleanable root.
    QTest::addRow("vm folder itself") << "/private/var/vm" << int(Junk) << QStringList() << h
                                      << outside("/private/var/vm");
    // The trailing slash is removed by standardising first, so the result equals the row above.
    QTest::addRow("vm folder with slash") << "/private/var/vm/" << int(Junk) << QStringList() << h
                                          << outside("/private/var/vm");
    QTest::addRow("temporary folders") << "/private/var/folders/ab/cd/T/x" << int(Picked) << QStringList() << h
                                       << managedBy("/private/var/folders/");
    QTest::addRow("spotlight store") << "/.Spotlight-V100" << int(Junk) << QStringList() << h
                                     << managedBy("/.Spotlight-V100");
    // A prefix match with no separator required, so a longer name is managed too.
    QTest::addRow("spotlight prefix without separator") << "/.Spotlight-V100-old" << int(Junk) << QStringList() << h
                                                        << managedBy("/.Spotlight-V100");
    QTest::addRow("spotlight child") << "/.Spotlight-V100/Store-V2" << int(Junk) << QStringList() << h
                                     << managedBy("/.Spotlight-V100");
    QTest::addRow("spotlight one letter short") << "/.Spotlight-V10" << int(Junk) << QStringList() << h
                                                << outside("/.Spotlight-V10");
    QTest::addRow("translation cache") << "/Library/Apple/usr/libexec/oah" << int(Junk) << QStringList() << h
                                       << managedBy("/Library/Apple/usr/libexec/oah");
    // The managed check comes before the residual checks, so a matching app name changes nothing.
    QTest::addRow("translation cache prefix") << "/Library/Apple/usr/libexec/oahd" << int(Residuals) << kToolTerms
                                              << h << managedBy("/Library/Apple/usr/libexec/oah");

    // 6. The home folder itself.
    QTest::addRow("home") << h << int(Junk) << QStringList() << h << kHomeItself;
    QTest::addRow("home with slash") << h + "/" << int(Picked) << QStringList() << h << kHomeItself;
    QTest::addRow("home with /.") << h + "/." << int(Residuals) << kToolTerms << h << kHomeItself;
    // Standardising collapses the double slash, so this is the home itself.
    QTest::addRow("home with double slash") << "/Users//demo" << int(Junk) << QStringList() << h << kHomeItself;
    // The home argument is standardised as well, so a trailing slash on it still matches.
    QTest::addRow("home given with slash") << h << int(Junk) << QStringList() << h + "/" << kHomeItself;

    // 7. picked: at least two pieces below home, personal folders not consulted.
    QTest::addRow("picked movie") << h + "/Movies/clip.mov" << int(Picked) << QStringList() << h << allowed;
    // Picked paths need two pieces below the home; a file directly in the home has one.
    QTest::addRow("picked file directly in home") << h + "/clip.mov" << int(Picked) << QStringList() << h
                                                  << directlyInHome("clip.mov");
    QTest::addRow("picked file named like a personal folder") << h + "/Documents.bin" << int(Picked) << QStringList()
                                                              << h << directlyInHome("Documents.bin");
    // A single piece naming a personal folder gets the whole-folder sentence instead of the
    // directly-in-home one.
    QTest::addRow("picked Documents folder") << h + "/Documents" << int(Picked) << QStringList() << h
                                             << wholeFolder("Documents");
    QTest::addRow("picked with trailing slash") << h + "/Documents/" << int(Picked) << QStringList() << h
                                                << wholeFolder("Documents");
    // Picked scope never consults personal folders, so a file inside Library/Preferences is
    // allowed.
    QTest::addRow("picked inside personal folder") << h + "/Library/Preferences/x.plist" << int(Picked)
                                                   << QStringList() << h << allowed;

    // 7. junk: personal folders first, then at least two pieces.
    QTest::addRow("junk app cache") << h + "/Library/Caches/com.example.tool" << int(Junk) << QStringList() << h
                                    << allowed;
    // macOS lists no too-broad places; a single-piece junk path gets the too-broad sentence
    // through the two-piece rule.
    QTest::addRow("junk Library too broad") << h + "/Library" << int(Junk) << QStringList() << h
                                            << tooBroad("Library");
    QTest::addRow("junk .Trash too broad") << h + "/.Trash" << int(Junk) << QStringList() << h << tooBroad(".Trash");
    // Two pieces below the home and no personal entry, so an item inside .Trash is allowed as
    // junk.
    QTest::addRow("junk item in .Trash") << h + "/.Trash/old.zip" << int(Junk) << QStringList() << h << allowed;
    QTest::addRow("junk preferences") << h + "/Library/Preferences/com.example.plist" << int(Junk) << QStringList()
                                      << h << personal("Library/Preferences");
    QTest::addRow("junk phone backup") << h + "/Library/Application Support/MobileSync/Backup/abc" << int(Junk)
                                       << QStringList() << h << personal("Library/Application Support/MobileSync");
    // Matching is by whole piece, so "DesktopOld" does not match "Desktop".
    QTest::addRow("junk DesktopOld") << h + "/DesktopOld/x" << int(Junk) << QStringList() << h << allowed;
    // Case-sensitive: "desktop" is not the personal entry "Desktop".
    QTest::addRow("junk desktop other case") << h + "/desktop/x" << int(Junk) << QStringList() << h << allowed;
    QTest::addRow("junk Deskto, one letter short") << h + "/Deskto/x" << int(Junk) << QStringList() << h << allowed;
    // The sentence names the matched entry, not the deeper path.
    QTest::addRow("junk deep in Desktop names entry") << h + "/Desktop/a/b" << int(Junk) << QStringList() << h
                                                      << personal("Desktop");
    // Every personal entry, both the folder itself and something two levels below, must be refused
    // with the entry's name.
    for (const QString& f : kPersonal) {
        QTest::addRow("personal %s itself", qPrintable(f)) << h + "/" + f << int(Junk) << QStringList() << h
                                                           << personal(f);
        QTest::addRow("personal %s child", qPrintable(f)) << h + "/" + f + "/a/b" << int(Junk) << QStringList() << h
                                                          << personal(f);
    }
    QTest::addRow("junk unicode cache") << h + "/Library/Caches/日本語/データ" << int(Junk) << QStringList() << h
                                        << allowed;
    // A single non-ASCII piece is still one piece and gets the too-broad sentence.
    QTest::addRow("junk too broad unicode") << h + "/Été" << int(Junk) << QStringList() << h << tooBroad("Été");

    // 7. residuals (inside home) and 8.2 (below /Library/).
    QTest::addRow("residual preference") << h + "/Library/Preferences/com.example.Tool.plist" << int(Residuals)
                                         << kToolTerms << h << allowed;
    // "/Library/" is a computer-wide residual root on macOS, and "ToolHelper" contains the term
    // "Tool".
    QTest::addRow("residual computer-wide cache") << "/Library/Caches/ToolHelper" << int(Residuals) << kToolTerms
                                                  << h << allowed;
    QTest::addRow("residual of another app") << h + "/Library/Caches/com.other.App" << int(Residuals) << kToolTerms
                                             << h << notOwned("com.other.App");
    QTest::addRow("residual not in a residual place") << h + "/Documents/Tool" << int(Residuals) << kToolTerms << h
                                                      << notResidualPlace("Documents/Tool");
    // A residual parent itself has nothing below it to name an owner, so it is no residual place.
    QTest::addRow("residual parent itself") << h + "/Library/Caches" << int(Residuals) << kToolTerms << h
                                            << notResidualPlace("Library/Caches");
    // Only the first folder below the parent is compared with the terms; deeper pieces do not
    // matter.
    QTest::addRow("residual judged on first folder only")
        << h + "/Library/Application Support/ExampleTool/Sub/file" << int(Residuals) << QStringList{"exampletool"}
        << h << allowed;
    // The comparison ignores case, but the sentence quotes the owner as written.
    QTest::addRow("residual owner keeps its case") << h + "/Library/Caches/Com.Other.App/x" << int(Residuals)
                                                   << kToolTerms << h << notOwned("Com.Other.App");
    // Both terms are under four characters, so none is usable and the too-short sentence is
    // returned.
    QTest::addRow("residual short terms in home") << h + "/Library/Caches/abc" << int(Residuals)
                                                  << QStringList{"abc", "xy"} << h << kTooShort;
    // Unusable terms are reported before the place is judged, even where the place is no residual
    // parent.
    QTest::addRow("residual short terms judged before place") << h + "/Documents/abc" << int(Residuals)
                                                              << QStringList{"abc"} << h << kTooShort;
    QTest::addRow("residual short terms in /Library") << "/Library/Preferences/abc.plist" << int(Residuals)
                                                      << QStringList{"abc"} << h << kTooShort;
    QTest::addRow("residual no terms") << h + "/Library/Caches/tool" << int(Residuals) << QStringList() << h
                                       << kTooShort;
    // A four-letter term is kept, and case is ignored when comparing: "ToolX" contains "tool".
    QTest::addRow("residual four-letter term kept") << h + "/Library/Logs/ToolX" << int(Residuals)
                                                    << QStringList{"TOOL"} << h << allowed;
    // Outside the residual roots the terms are not looked at; /tmp/ is cleanable, so the path is
    // allowed.
    QTest::addRow("residual short terms outside /Library") << "/tmp/abc" << int(Residuals) << QStringList{"abc"} << h
                                                           << allowed;
    // Residual scope does not consult personal folders, so a preference file of the app is
    // allowed.
    QTest::addRow("residual ignores personal folders") << h + "/Library/Preferences/com.example.Tool.plist"
                                                       << int(Residuals) << QStringList{"com.example.tool"} << h
                                                       << allowed;
    QTest::addRow("residual /Library/Preferences") << "/Library/Preferences/com.example.Tool.plist" << int(Residuals)
                                                   << kToolTerms << h << allowed;
    // For junk, "/Library/Preferences/" is under no cleanable root, unlike "/Library/Caches/".
    QTest::addRow("same path for junk is outside") << "/Library/Preferences/com.example.Tool.plist" << int(Junk)
                                                   << QStringList() << h
                                                   << outside("/Library/Preferences/com.example.Tool.plist");
    QTest::addRow("residual /Library of another app") << "/Library/Logs/OtherApp/x.log" << int(Residuals)
                                                      << kToolTerms << h << notOwned("OtherApp");
    QTest::addRow("residual /Library not a residual place") << "/Library/Fonts/Tool.ttf" << int(Residuals)
                                                            << kToolTerms << h << notResidualPlace("Library/Fonts/Tool.ttf");
    // The computer-wide residual check runs before the cleanable roots, so another app's cache is
    // refused even below "/Library/Caches/".
    QTest::addRow("residual cache of another app below cleanable root")
        << "/Library/Caches/com.other.App" << int(Residuals) << kToolTerms << h << notOwned("com.other.App");
    // The other-user check comes before any residual judgement outside the home.
    QTest::addRow("residual of another user") << "/Users/guest/Library/Caches/tool" << int(Residuals) << kToolTerms
                                              << h << kOtherUser;
    for (const QString& parent : kResidualParents) {
        QTest::addRow("residual parent %s", qPrintable(parent))
            << h + "/" + parent + "/com.example.tool.x" << int(Residuals) << kToolTerms << h << allowed;
        QTest::addRow("residual parent %s, other app", qPrintable(parent))
            << h + "/" + parent + "/Other" << int(Residuals) << kToolTerms << h << notOwned("Other");
    }
    // Residual parents are matched with case, so "library/caches" matches none.
    QTest::addRow("residual parent other case") << h + "/library/caches/tool" << int(Residuals) << kToolTerms << h
                                                << notResidualPlace("library/caches/tool");

    // 8. Outside the home folder.
    QTest::addRow("another user") << "/Users/guest/x" << int(Junk) << QStringList() << h << kOtherUser;
    // "Shared" is not special; anything below "/Users/" outside the home is another user's.
    QTest::addRow("shared user folder") << "/Users/Shared/x" << int(Picked) << QStringList() << h << kOtherUser;
    QTest::addRow("home name plus a letter") << "/Users/demo2/Library/Caches/x" << int(Junk) << QStringList() << h
                                             << kOtherUser;
    QTest::addRow("home name one letter short") << "/Users/dem/Library/Caches/x" << int(Junk) << QStringList() << h
                                                << kOtherUser;
    QTest::addRow("home other case") << "/Users/Demo/Library/Caches/x" << int(Junk) << QStringList() << h
                                     << kOtherUser;
    // "/users" in lower case misses "/Users/" and matches nothing.
    QTest::addRow("users other case") << "/users/demo/Library/Caches/x" << int(Junk) << QStringList() << h
                                      << outside("/users/demo/Library/Caches/x");
    for (const QString& root : kCleanable) {
        QTest::addRow("cleanable %s child", qPrintable(root)) << root + "x" << int(Junk) << QStringList() << h
                                                              << allowed;
        QTest::addRow("cleanable %s picked", qPrintable(root)) << root + "a/b" << int(Picked) << QStringList() << h
                                                               << allowed;
        // The cleanable root without its slash is refused as outside, unless it is also a system
        // root, whose rule would fire first.
        const QString bare = root.chopped(1);
        if (!kSystemRoots.contains(bare))
            QTest::addRow("cleanable %s itself", qPrintable(root)) << root << int(Junk) << QStringList() << h
                                                                   << outside(bare);
    }
    QTest::addRow("snapshot") << "/.MobileBackups/Computer/2026-01-01" << int(Junk) << QStringList() << h << allowed;
    QTest::addRow("computer-wide logs") << "/Library/Logs/x" << int(Junk) << QStringList() << h
                                        << outside("/Library/Logs/x");
    QTest::addRow("local tool") << "/usr/local/bin/tool" << int(Junk) << QStringList() << h
                                << outside("/usr/local/bin/tool");
    QTest::addRow("application") << "/Applications/Tool.app" << int(Picked) << QStringList() << h
                                 << outside("/Applications/Tool.app");
    QTest::addRow("tmp other case") << "/TMP/x" << int(Junk) << QStringList() << h << outside("/TMP/x");
    QTest::addRow("tmp plus a letter") << "/tmpx/y" << int(Junk) << QStringList() << h << outside("/tmpx/y");
    // Only "/private/var/log/" is listed; the guard does not treat "/var/log" as the same place.
    QTest::addRow("var log, not private") << "/var/log/x.log" << int(Junk) << QStringList() << h
                                          << outside("/var/log/x.log");
    QTest::addRow("unicode below tmp") << "/tmp/é/🙂" << int(Junk) << QStringList() << h << allowed;

    // Homes that cannot be the user's own folder admit nothing of their own.
    QTest::addRow("empty home, user folder") << h + "/Library/Caches/x" << int(Junk) << QStringList() << ""
                                             << kOtherUser;
    // A relative home is not usable, so the path is judged as outside any home.
    QTest::addRow("relative home") << "/home/demo/Library/Caches/x" << int(Junk) << QStringList() << "home/demo"
                                   << outside("/home/demo/Library/Caches/x");
    // "/" as home is a system root and not usable, but cleanable roots still apply.
    QTest::addRow("root as home, tmp") << "/tmp/x" << int(Junk) << QStringList() << "/" << allowed;
    // With "/" unusable, a path that would be in a home is matched by no rule on the macOS table.
    QTest::addRow("root as home, cache") << "/home/demo/Library/Caches/x" << int(Junk) << QStringList() << "/"
                                         << outside("/home/demo/Library/Caches/x");
    // "//" standardises to "/", so it behaves like the root home.
    QTest::addRow("// as home") << "/opt/x/y" << int(Picked) << QStringList() << "//" << outside("/opt/x/y");
    // "/Users" is a system root, so it is no usable home and its children fall to the other-user
    // rule.
    QTest::addRow("/Users as home") << "/Users/guest/Library/Caches/x" << int(Junk) << QStringList() << "/Users"
                                    << kOtherUser;
    QTest::addRow("/usr as home") << "/usr/local/share/x" << int(Picked) << QStringList() << "/usr"
                                  << outside("/usr/local/share/x");
    // A home holding ".." is not usable, so "/Users/guest" is not treated as the home.
    QTest::addRow("home holding ..") << "/Users/guest/Library/Caches/x" << int(Junk) << QStringList()
                                     << "/Users/demo/../guest" << kOtherUser;

    // A Linux home and a home below a cleanable root.
    QTest::addRow("linux home cache") << "/home/demo/Library/Caches/x" << int(Junk) << QStringList() << "/home/demo"
                                      << allowed;
    // On the macOS table "/home/" is no other-user prefix, so a different Linux account is only
    // outside.
    QTest::addRow("linux other user") << "/home/other/Library/Caches/x" << int(Junk) << QStringList() << "/home/demo"
                                      << outside("/home/other/Library/Caches/x");
    // Home rules come before cleanable roots: a home below /tmp is itself refused.
    QTest::addRow("home below tmp itself") << "/tmp/h" << int(Junk) << QStringList() << "/tmp/h" << kHomeItself;
    // Below that home the single piece gets the too-broad sentence, although /tmp/ alone would
    // allow it.
    QTest::addRow("home below tmp top entry") << "/tmp/h/x" << int(Junk) << QStringList() << "/tmp/h" << tooBroad("x");
    QTest::addRow("home below tmp documents") << "/tmp/h/Documents/x" << int(Junk) << QStringList() << "/tmp/h"
                                              << personal("Documents");
}

// Runs the macOS rows on the table init selected.
void DeletionGuardTest::rules()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QStringList, terms);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    // The home passes through untouched, so rows can give malformed homes and check how the guard
    // copes.
    const auto reason = DeletionGuard::refusalReason(path, scopeOf(kind, terms), home);
    // value_or maps "no reason" to the empty string, which is how the rows spell "allowed".
    QCOMPARE(reason.value_or(QString()), expected);
    // Every refusal must also be one of the known sentence forms, so a typo in a new sentence
    // fails here as well.
    QVERIFY(!reason || isKnownMessage(*reason));
}

// QStringList comparison is order-sensitive, so a reordered guard table fails even with the same
// entries.
void DeletionGuardTest::tablesAreExact()
{
    QCOMPARE(DeletionGuard::systemRoots(), kSystemRoots);
    QCOMPARE(DeletionGuard::protectedPrefixes(), kProtected);
    QCOMPARE(DeletionGuard::managedPaths(), kManaged);
    QCOMPARE(DeletionGuard::personalFolders(), kPersonal);
    QCOMPARE(DeletionGuard::residualParents(), kResidualParents);
    QCOMPARE(DeletionGuard::cleanableRoots(), kCleanable);
}

// The Linux table, over a fixture home whose user-dirs.dirs renames one
// folder, puts one outside the home and turns one off. "~" in a row stands
// for the fixture's home.
void DeletionGuardTest::linuxRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("expected"); // empty: allowed; "~" stands for the home here too

    const QString allowed;
    // The system name used in Linux sentences; passed as the second argument to protectedBy and
    // managedBy.
    const QString sys = QStringLiteral("the system");
    const QStringList none;
    const QStringList tool = {"org.example.Tool", "Tool"};

    for (const QString& r : kLinuxRoots)
        QTest::addRow("system root %s", qPrintable(r)) << r << int(Junk) << none << systemDir(r);
    // Picked scope is used here to show that protection applies to every kind, not only junk.
    for (const QString& e : kLinuxProtected)
        QTest::addRow("protected %s", qPrintable(e)) << e + "deep/item" << int(Picked) << none << protectedBy(e, sys);
    QTest::addRow("package database") << "/var/lib/dpkg/status" << int(Junk) << none << protectedBy("/var/lib/", sys);
    // Unlike macOS, the Linux "/usr/" entry also covers "/usr/local".
    QTest::addRow("local program") << "/usr/local/bin/tool" << int(Junk) << none << protectedBy("/usr/", sys);
    QTest::addRow("docker program") << "/usr/bin/docker" << int(Junk) << none << protectedBy("/usr/", sys);
    // Prefix matching is by text, but the entry ends with "/", so "/var/library" is not under
    // "/var/lib/".
    QTest::addRow("var/library is not var/lib") << "/var/library/x" << int(Junk) << none << outside("/var/library/x");
    // The suffix "x/y" is added with no separator, so each entry must match as a bare prefix.
    for (const QString& m : kLinuxManaged)
        QTest::addRow("managed %s", qPrintable(m)) << m + "x/y" << int(Junk) << none << managedBy(m, sys);
    // An entry without a trailing slash also matches the path equal to it.
    QTest::addRow("managed swap file itself") << "/swapfile" << int(Junk) << none << managedBy("/swapfile", sys);
    // The sentence names the entry that matched, not the socket path.
    QTest::addRow("X server socket") << "/tmp/.X11-unix/X0" << int(Junk) << none << managedBy("/tmp/.X11-unix", sys);

    // linuxRules turns a leading "~" into the fixture's home before calling the guard.
    QTest::addRow("home") << "~" << int(Junk) << none << kHomeItself;
    for (const QString& u : kLinuxOtherUsers)
        QTest::addRow("other user below %s", qPrintable(u)) << u + "guest/.cache/x" << int(Junk) << none << kOtherUser;
    // "/homework" does not start with "/home/", so it is not another user's.
    QTest::addRow("homework is no home") << "/homework/x" << int(Junk) << none << outside("/homework/x");

    // Personal: user folders (English names and user-dirs.dirs names),
    // secrets, browser profiles' key, password, history and bookmark files.
    // The English names stay personal when user-dirs.dirs renames a folder,
    // turns it off or puts it outside the home.
    for (const QString& f : kUserFolders)
        QTest::addRow("user folder %s", qPrintable(f)) << "~/" + f + "/a/b" << int(Junk) << none << personal(f);
    // "Dokumente" comes from the fixture's user-dirs.dirs and is personal like the English names.
    QTest::addRow("renamed documents") << "~/Dokumente/report.odt" << int(Junk) << none << personal("Dokumente");
    QTest::addRow("renamed documents itself") << "~/Dokumente" << int(Junk) << none << personal("Dokumente");
    // A user folder set outside the home is not protected as personal; "/srv/" is no cleanable
    // root, so it is outside.
    QTest::addRow("music outside the home") << "/srv/music/song.ogg" << int(Picked) << none
                                            << outside("/srv/music/song.ogg");
    // Secrets are prefixes, so anything inside them is personal too.
    for (const QString& f : kLinuxSecrets)
        QTest::addRow("secret %s", qPrintable(f)) << "~/" + f + "/inner" << int(Junk) << none << personal(f);
    for (const QString& root : kFirefoxRoots) {
        // The "-wal" and ".bak" names are matched through the trailing "*" of the glob entries.
        for (const QString file : {"key4.db", "logins.json", "places.sqlite", "places.sqlite-wal", "logins.json.bak"})
            QTest::addRow("%s %s", qPrintable(root), qPrintable(file))
                << "~/" + root + "/abc.default-release/" + file << int(Junk) << none
                << personal(root + "/abc.default-release/" + file);
        // Other files of a profile are not personal, so a cache inside it is allowed as junk.
        QTest::addRow("%s cache", qPrintable(root)) << "~/" + root + "/abc.default-release/cache2/entries/x"
                                                    << int(Junk) << none << allowed;
    }
    for (const QString& root : kChromiumRoots) {
        for (const QString file : {"Login Data", "Login Data-journal", "Login Data For Account", "Bookmarks",
                                    "Bookmarks.bak"})
            QTest::addRow("%s %s", qPrintable(root), qPrintable(file))
                << "~/" + root + "/Profile 1/" + file << int(Junk) << none << personal(root + "/Profile 1/" + file);
        QTest::addRow("%s code cache", qPrintable(root)) << "~/" + root + "/Default/Code Cache/js/x" << int(Junk)
                                                         << none << allowed;
    }
    // A path below a matched file entry is also personal, and the sentence names only the matched
    // pieces.
    QTest::addRow("below a profile database") << "~/.mozilla/firefox/p/places.sqlite-wal/x" << int(Junk) << none
                                              << personal(".mozilla/firefox/p/places.sqlite-wal");
    QTest::addRow("profile list file") << "~/.mozilla/firefox/profiles.ini" << int(Junk) << none << allowed;
    // Glob matching is case-sensitive, so an upper-case file name is allowed.
    QTest::addRow("keys, other case") << "~/.mozilla/firefox/p/KEY4.db" << int(Junk) << none << allowed;

    // Too broad: whole places, exact.
    for (const QString& b : kLinuxTooBroad) {
        // Each "*" is filled with an app id so the row names a real place of the same piece count.
        const QString rel = QString(b).replace("*", "org.example.App");
        // The sentence quotes the filled path, not the table entry.
        QTest::addRow("too broad %s", qPrintable(b)) << "~/" + rel << int(Junk) << none << tooBroad(rel);
    }
    QTest::addRow("cache folder") << "~/.cache" << int(Junk) << none << tooBroad(".cache");
    // Too-broad places are matched exactly, so an entry inside ".cache" is allowed.
    QTest::addRow("an entry of the cache folder") << "~/.cache/pip" << int(Junk) << none << allowed;
    QTest::addRow("a trashed item") << "~/.local/share/Trash/files/old.zip" << int(Junk) << none << allowed;
    QTest::addRow("a flatpak cache") << "~/.var/app/org.example.App/cache" << int(Junk) << none << allowed;
    QTest::addRow("a snap cache") << "~/snap/firefox/common/.cache" << int(Junk) << none << allowed;
    QTest::addRow("session log folder") << "~/.local/share/xorg" << int(Junk) << none << allowed;
    // Too-broad places apply only to junk; a picked path of three pieces is allowed.
    QTest::addRow("too broad is junk only") << "~/.local/share/Trash/files" << int(Picked) << none << allowed;

    QTest::addRow("picked video") << "~/Videos/clip.mkv" << int(Picked) << none << allowed;
    QTest::addRow("picked file in home") << "~/clip.mkv" << int(Picked) << none << directlyInHome("clip.mkv");
    QTest::addRow("picked file named like a user folder") << "~/Documents.bin" << int(Picked) << none
                                                          << directlyInHome("Documents.bin");
    QTest::addRow("picked user folder") << "~/Videos" << int(Picked) << none << wholeFolder("Videos");
    QTest::addRow("picked renamed user folder") << "~/Dokumente" << int(Picked) << none << wholeFolder("Dokumente");
    // ".cache" is not a personal folder, so the picked refusal is directly-in-home rather than
    // whole-folder.
    QTest::addRow("picked hidden folder of the home") << "~/.cache" << int(Picked) << none << directlyInHome(".cache");
    // "/media/" is no cleanable root on Linux, so even a picked file there is outside.
    QTest::addRow("picked on a mounted disk") << "/media/usb/big.iso" << int(Picked) << none
                                              << outside("/media/usb/big.iso");

    // Residuals: the XDG places, no computer-wide root.
    for (const QString& parent : kLinuxResidualParents) {
        // For each parent an app-named entry is allowed and an entry owned by something else is
        // refused.
        QTest::addRow("residual below %s", qPrintable(parent)) << "~/" + parent + "/org.example.Tool" << int(Residuals)
                                                               << tool << allowed;
        QTest::addRow("residual of another app below %s", qPrintable(parent))
            << "~/" + parent + "/Other/x" << int(Residuals) << tool << notOwned("Other");
    }
    // ".config/autostart" is checked before ".config", so the owner is "tool.desktop", which names
    // the app.
    QTest::addRow("autostart entry") << "~/.config/autostart/tool.desktop" << int(Residuals) << tool << allowed;
    QTest::addRow("autostart of another app") << "~/.config/autostart/other.desktop" << int(Residuals) << tool
                                              << notOwned("other.desktop");
    QTest::addRow("residual in documents") << "~/Documents/Tool" << int(Residuals) << tool
                                           << notResidualPlace("Documents/Tool");
    QTest::addRow("residual parent itself") << "~/.config" << int(Residuals) << tool << notResidualPlace(".config");
    // Linux has no computer-wide residual roots, so residuals outside the home are always outside.
    QTest::addRow("no computer-wide residuals") << "/opt/Tool/x" << int(Residuals) << tool << outside("/opt/Tool/x");
    QTest::addRow("the macOS library is nothing here") << "/Library/Caches/Tool" << int(Residuals) << tool
                                                       << outside("/Library/Caches/Tool");
    // A term under four characters leaves nothing to match, as on macOS.
    QTest::addRow("residual short terms") << "~/.cache/abc" << int(Residuals) << QStringList{"abc"} << kTooShort;
    // Linux names are compared whole: one trailing extension aside, the name
    // is the id, its last piece or the app's name; common words name nothing;
    // ~/.var/app only by the id.
    QTest::addRow("whole name with rc") << "~/.config/toolrc" << int(Residuals) << tool << allowed;
    // One trailing extension is ignored when comparing the whole name.
    QTest::addRow("whole name with .conf") << "~/.config/Tool.conf" << int(Residuals) << tool << allowed;
    // A longer name that merely contains the app's name is not its residual.
    QTest::addRow("name inside a longer one") << "~/.config/tool-helper" << int(Residuals) << tool
                                              << notOwned("tool-helper");
    // Only one extension is stripped, so a second one leaves a name that does not match.
    QTest::addRow("two extensions") << "~/.config/tool.conf.bak" << int(Residuals) << tool << notOwned("tool.conf.bak");
    // Spaces, dashes and underscores are treated alike, so "Blue_Note" matches the term "blue
    // note".
    QTest::addRow("spaces, dashes and underscores alike") << "~/.config/Blue_Note" << int(Residuals)
                                                          << QStringList{"org.example.BlueNote", "blue note"} << allowed;
    // A term that is a common word names nothing, so the long panel file is refused even though it
    // contains "desktop".
    QTest::addRow("panel layout for a last piece that is a common word")
        << "~/.config/plasma-org.kde.plasma.desktop-appletsrc" << int(Residuals)
        << QStringList{"io.github.shiftey.Desktop", "desktop", "github desktop"}
        << notOwned("plasma-org.kde.plasma.desktop-appletsrc");
    QTest::addRow("common word alone") << "~/.config/desktop" << int(Residuals)
                                       << QStringList{"io.github.shiftey.Desktop", "desktop", "github desktop"}
                                       << notOwned("desktop");
    // When every term is a common word none is usable, which gives the too-short refusal.
    QTest::addRow("only common words") << "~/.config/config" << int(Residuals) << QStringList{"config"} << kTooShort;
    // Below .var/app only the full id counts, not the app's short name.
    QTest::addRow("sandbox by the name") << "~/.var/app/tool" << int(Residuals) << tool << notOwned("tool");
    QTest::addRow("sandbox of another id") << "~/.var/app/com.other.Tool" << int(Residuals) << tool
                                           << notOwned("com.other.Tool");
    // Ids are compared as Flatpak compares them: with case, "-" and "_" apart.
    QTest::addRow("sandbox by the id") << "~/.var/app/org.example.Tool/x" << int(Residuals) << tool << allowed;
    // Ids keep their case, so a lower-case variant is another app's sandbox.
    QTest::addRow("sandbox of an id differing in case") << "~/.var/app/org.example.tool" << int(Residuals) << tool
                                                        << notOwned("org.example.tool");
    // Case matters for the id part outside the sandbox folder as well.
    QTest::addRow("settings of an id differing in case") << "~/.config/ORG.EXAMPLE.TOOL.conf" << int(Residuals)
                                                         << QStringList{"org.example.Tool"}
                                                         << notOwned("ORG.EXAMPLE.TOOL.conf");
    // The stripped extension may be in capitals; only the id before it must match exactly.
    QTest::addRow("settings of the id with a suffix in capitals") << "~/.config/org.example.Tool.JSON"
                                                                   << int(Residuals) << QStringList{"org.example.Tool"}
                                                                   << allowed;
    // "-" and "_" are not interchangeable in ids, unlike in names.
    QTest::addRow("an id with \"_\" for \"-\"") << "~/.var/app/org.example.my_tool" << int(Residuals)
                                                << QStringList{"org.example.my-tool"} << notOwned("org.example.my_tool");
    // The desktop's own data, whatever the app is called: (row, path, the
    // app's name, the owner named in the refusal).
    for (const auto& [row, rel, name, owner] :
         {std::tuple{"wallet store", ".local/share/kwalletd", "kwalletd", "kwalletd"},
          std::tuple{"mail store", ".local/share/evolution/mail", "evolution", "evolution"},
          std::tuple{"PIM store", ".config/akonadi", "akonadi", "akonadi"},
          std::tuple{"container storage", ".local/share/containers/storage", "containers", "containers"},
          std::tuple{"personal dictionary", ".config/enchant", "enchant", "enchant"},
          std::tuple{"shell extensions", ".local/share/gnome-shell", "gnome-shell", "gnome-shell"},
          std::tuple{"file index", ".local/share/baloo", "baloo", "baloo"},
          std::tuple{"window manager settings", ".config/kwinrc", "kwin", "kwinrc"},
          std::tuple{"monitor layout", ".config/monitors.xml", "monitors", "monitors.xml"},
          std::tuple{"toolkit settings", ".config/QtProject.conf", "QtProject", "QtProject.conf"},
          std::tuple{"wallet settings in capitals", ".config/KWalletRC", "KWallet", "KWalletRC"},
          std::tuple{"maildir", ".local/share/mail/cur/1", "Mail", "mail"},
          std::tuple{"Maildir in capitals", ".local/share/Maildir", "Maildir", "Maildir"},
          std::tuple{"hidden maildir", ".config/.maildir/new", "maildir", ".maildir"},
          std::tuple{"mbox", ".local/share/mbox", "mbox", "mbox"}}) {
        // Each row passes an id and the lowercased name as terms; the sentence names the owner
        // piece as written, which can differ from the name (e.g. "kwinrc" for "kwin").
        QTest::addRow("desktop's own %s", row)
            << "~/" + QString(rel) << int(Residuals) << QStringList{"org.example." + QString(name), QString(name).toLower()}
            << QString(owner) + " belongs to the desktop, not to the app.";
    }

    // Whatever names them, never an app's: keys, credentials and wallets
    // of other programs, mail stores, the places the desktop shares, what
    // lies below or holds one, and (outside a sandbox) a folder that holds
    // the user's protected files. (row, path, the app's name, the refusal)
    const auto keys = [](const QString& place) { return "~/" + place + " holds keys or credentials that other programs use."; };
    const auto desktop = [](const QString& place) { return "~/" + place + " belongs to the desktop, not to the app."; };
    // Each tuple gives the row name, the home-relative path, the app's name and the whole expected
    // sentence; terms are the id and the name with its case kept.
    for (const auto& [row, rel, name, refusal] :
         {std::tuple{"paired devices' keys", ".config/kdeconnect", "kdeconnect", keys(".config/kdeconnect")},
          std::tuple{"online accounts", ".config/goa-1.0", "goa-1.0", keys(".config/goa-1.0")},
          std::tuple{"a cloud tool's credentials below its folder", ".config/gcloud/credentials.db", "gcloud",
                     keys(".config/gcloud")},
          std::tuple{"a mail store", ".local/share/geary", "geary", QString("~/.local/share/geary holds mail.")},
          std::tuple{"another mail store", ".local/share/local-mail", "local-mail",
                     QString("~/.local/share/local-mail holds mail.")},
          std::tuple{"toolkit themes", ".config/Kvantum", "Kvantum", desktop(".config/Kvantum")},
          std::tuple{"a toolkit's settings", ".config/qt5ct", "qt5ct", desktop(".config/qt5ct")},
          std::tuple{"a desktop settings file", ".config/kioslaverc", "kioslave", desktop(".config/kioslaverc")},
          std::tuple{"colour schemes", ".local/share/color-schemes", "color-schemes", desktop(".local/share/color-schemes")},
          std::tuple{"a folder holding browser profiles' keys", ".config/mozilla", "mozilla",
                     QString("~/.config/mozilla holds files of yours that Morvane never removes.")},
          std::tuple{"a folder holding a browser's passwords", ".config/chromium", "chromium",
                     QString("~/.config/chromium holds files of yours that Morvane never removes.")}}) {
        QTest::addRow("never an app's: %s", row) << "~/" + QString(rel) << int(Residuals)
                                                 << QStringList{"org.example." + QString(name), QString(name)} << refusal;
    }
    // Inside the app's own sandbox folder, key files of the same browser do not block the removal.
    QTest::addRow("a browser's own sandbox holds its keys") << "~/.var/app/org.mozilla.firefox" << int(Residuals)
                                                           << QStringList{"org.mozilla.firefox"} << allowed;
    // A name that only starts with the browser's folder name, and holds no profiles, is judged by
    // the terms as usual.
    QTest::addRow("a folder of the same browser's name, no profiles in it")
        << "~/.config/mozilla-vpn" << int(Residuals) << QStringList{"org.example.mozilla-vpn", "mozilla-vpn"} << allowed;

    // Outside the home: only /tmp/ and /var/crash/.
    QTest::addRow("temporary file") << "/tmp/x" << int(Junk) << none << allowed;
    // Below /var/crash/ is cleanable on Linux.
    QTest::addRow("crash report") << "/var/crash/_usr_bin_tool.1000.crash" << int(Junk) << none << allowed;
    // The cleanable root itself, without a child, is refused as outside.
    QTest::addRow("crash folder itself") << "/var/crash" << int(Junk) << none << outside("/var/crash");
    QTest::addRow("system logs") << "/var/log/syslog" << int(Junk) << none << outside("/var/log/syslog");
    QTest::addRow("system caches") << "/var/cache/debconf/config.dat" << int(Junk) << none
                                   << outside("/var/cache/debconf/config.dat");
    // /var/tmp/ is not cleanable on Linux, though "/var/tmp/systemd-private-" is listed as
    // managed.
    QTest::addRow("var/tmp") << "/var/tmp/x" << int(Junk) << none << outside("/var/tmp/x");
    // macOS roots are not in the Linux tables, so /private/tmp is outside.
    QTest::addRow("macOS temporary folder") << "/private/tmp/x" << int(Junk) << none << outside("/private/tmp/x");
    QTest::addRow("macOS user folder") << "/Users/guest/x" << int(Junk) << none << outside("/Users/guest/x");
}

// Selects the Linux table for each row, because init puts macOS back before every test function.
void DeletionGuardTest::linuxRules()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QStringList, terms);
    QFETCH(QString, expected);
    Places::select(Places::Table::Linux);
    const QString home = m_linuxHome->home();
    // Only a leading "~" is replaced, so a path naming "~" deeper down keeps it as a literal
    // piece.
    const auto inHome = [&](const QString& s) { return s.startsWith("~") ? home + s.mid(1) : s; };
    // The fixture's home is passed both inside the path and as the home, so the fixture's
    // user-dirs.dirs is what the guard reads.
    const auto reason = DeletionGuard::refusalReason(inHome(path), scopeOf(kind, terms), home);
    QCOMPARE(reason.value_or(QString()), expected);
    QVERIFY(!reason || isKnownMessage(*reason));
}

// A home is judged where its links lead, and what lies below it with it:
// root's HOME a link to /root admits nothing of /root (also when the link lies
// in /tmp, a cleanable place), and says so: not as another user's account; a
// link to the user's own home changes nothing.
void DeletionGuardTest::homeIsJudgedWhereItLeads_data()
{
    QTest::addColumn<QString>("home");     // "@" the fixture's system root folder
    QTest::addColumn<QString>("relative"); // below the home
    QTest::addColumn<bool>("admitsNothing");
    QTest::addColumn<QString>("expected"); // empty: allowed
    // Expected for every home that leads to /root, whether given directly or through a link.
    const QString systemHome =
        QStringLiteral("Morvane removes nothing in /root, a system folder. Run it as the user whose files you clean.");
    // The link lies in the fixture's root folder and points to /root, so the home is judged by
    // where it leads.
    QTest::addRow("a link to /root") << "@/root-link" << ".cache/foo" << true << systemHome;
    QTest::addRow("a link to /root, with a dot") << "@/root-link/." << ".cache/foo" << true << systemHome;
    QTest::addRow("/root itself") << "/root" << ".cache/foo" << true << systemHome;
    // A link to the user's own home behaves like the home: a cache entry is allowed.
    QTest::addRow("a link to the user's home") << "@/home-link" << ".cache/foo" << false << QString();
    QTest::addRow("a link to the user's home, personal")
        << "@/home-link" << "Documents/x" << false << "~/Documents holds your own files, not junk.";
}

// Checks homeAdmitsNothing first, then a junk path below the home, for each row.
void DeletionGuardTest::homeIsJudgedWhereItLeads()
{
    QFETCH(QString, home);
    QFETCH(QString, relative);
    QFETCH(bool, admitsNothing);
    QFETCH(QString, expected);
    // The Linux table is needed for /root and the other Linux rules.
    Places::select(Places::Table::Linux);
    // Both links are made on every row before "@" is replaced, so each row finds them present.
    m_linuxHome->makeLink("/root-link", "/root");
    m_linuxHome->makeLink("/home-link", m_linuxHome->home());
    // "@" stands for the fixture's root folder, which holds both links.
    home.replace("@", m_linuxHome->root());
    QCOMPARE(DeletionGuard::homeAdmitsNothing(home), admitsNothing);
    // The path is built on the home as given, so "@/root-link/." yields
    // ".../root-link/./.cache/foo", which must be judged like the row without the dot.
    const auto reason = DeletionGuard::refusalReason(home + '/' + relative, DeletionGuard::Scope::makeJunk(), home);
    QCOMPARE(reason.value_or(QString()), expected);
}

void DeletionGuardTest::linuxTablesAreExact()
{
    // The Linux tables as read with the fixture's user-dirs.dirs already in place.
    Places::select(Places::Table::Linux);
    QCOMPARE(DeletionGuard::systemRoots(), kLinuxRoots);
    QCOMPARE(DeletionGuard::protectedPrefixes(), kLinuxProtected);
    QCOMPARE(DeletionGuard::managedPaths(), kLinuxManaged);
    QCOMPARE(DeletionGuard::otherUserPrefixes(), kLinuxOtherUsers);
    // "Dokumente" is expected right after the eight English names; mid(8) drops those eight from
    // linuxPersonal. The folder under /srv and the one set to $HOME add nothing.
    QCOMPARE(DeletionGuard::personalFolders(), kUserFolders + QStringList{"Dokumente"} + linuxPersonal().mid(8));
    QCOMPARE(DeletionGuard::tooBroad(), kLinuxTooBroad);
    QCOMPARE(DeletionGuard::residualParents(), kLinuxResidualParents);
    // The two parents where desktop entries of the app are admitted by exact name.
    QCOMPARE(DeletionGuard::residualEntryParents(), (QStringList{".local/share/applications", ".config/autostart"}));
    // An empty list, so the computer-wide residual rule never applies on Linux.
    QCOMPARE(DeletionGuard::computerResidualRoots(), QStringList());
    QCOMPARE(DeletionGuard::cleanableRoots(), kLinuxCleanable);
}

// Desktop entries found to start the app are admitted by their exact name,
// directly in the desktop entries' folder, whatever the app's terms; they
// widen nothing else.
void DeletionGuardTest::linuxAppEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");
    const QStringList foo = {"foo"};
    const QStringList fooEntry = {"foo.desktop"};
    // An empty expectation means allowed: the entry's exact name admits it despite the short term.
    QTest::addRow("own entry of a three-letter app") << "~/.local/share/applications/foo.desktop" << foo << fooEntry << "";
    // Another name in the same folder falls back to the terms, which are too short.
    QTest::addRow("another entry") << "~/.local/share/applications/bar.desktop" << foo << fooEntry << kTooShort;
    QTest::addRow("the same name in another place") << "~/.config/foo.desktop" << foo << fooEntry << kTooShort;
    // The entry name admits only the file itself, not anything below it.
    QTest::addRow("below the entry's name") << "~/.local/share/applications/foo.desktop/x" << foo << fooEntry << kTooShort;
    // Only entries directly in the folder count, even when the entry list names a sub-folder path.
    QTest::addRow("an entry in a sub-folder") << "~/.local/share/applications/sub/foo.desktop" << foo
                                              << QStringList{"sub/foo.desktop"} << kTooShort;
    // A name without the desktop-entry form is not admitted by the list.
    QTest::addRow("not a desktop entry") << "~/.local/share/applications/foo" << foo << QStringList{"foo"} << kTooShort;
    // With no entries the short term decides alone.
    QTest::addRow("no entries") << "~/.local/share/applications/foo.desktop" << foo << QStringList() << kTooShort;
    // Names not in the entry list are judged by the terms, which here are usable.
    QTest::addRow("other names judged by the terms") << "~/.local/share/applications/other.desktop"
                                                     << QStringList{"org.example.Tool", "tool"} << fooEntry
                                                     << notOwned("other.desktop");
    // The autostart folder admits the app's entries by exact name too.
    QTest::addRow("own autostart entry of a three-letter app") << "~/.config/autostart/foo.desktop" << foo << fooEntry
                                                               << "";
    QTest::addRow("another autostart entry") << "~/.config/autostart/bar.desktop" << foo << fooEntry << kTooShort;
}

void DeletionGuardTest::linuxAppEntries()
{
    QFETCH(QString, path);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);
    Places::select(Places::Table::Linux);
    const QString home = m_linuxHome->home();
    // path.mid(1) drops the leading "~" so the rest is appended to the fixture's home.
    const auto reason = DeletionGuard::refusalReason(home + path.mid(1), Scope::makeResiduals(terms, entries), home);
    QCOMPARE(reason.value_or(QString()), expected);
}

void DeletionGuardTest::standardization_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("standard");
    QTest::addRow("empty") << "" << "";
    QTest::addRow("root") << "/" << "/";
    QTest::addRow("repeated slashes") << "//a///b//" << "/a/b";
    QTest::addRow("dot pieces") << "/./a/./b/." << "/a/b";
    // ".." is kept, so the guard can refuse it instead of resolving it.
    QTest::addRow("parent kept") << "/a/b/../c" << "/a/b/../c";
    QTest::addRow("relative kept relative") << "a/./b/" << "a/b";
    // A path made only of dots standardises to "/".
    QTest::addRow("only dots") << "/././." << "/";
    QTest::addRow("dotted names kept") << "/a/.b/c." << "/a/.b/c.";
}

void DeletionGuardTest::standardization()
{
    QFETCH(QString, raw);
    QFETCH(QString, standard);
    QCOMPARE(DeletionGuard::standardize(raw), standard);
}

// Guards against recursion or length limits on very long input.
void DeletionGuardTest::veryLongPathsAreJudged()
{
    // The path grows by two characters a step, so it ends with about 50,000 pieces below an
    // allowed cache folder.
    QString deep = kHome + "/Library/Caches";
    while (deep.size() < 100'000)
        deep += "/x";
    QCOMPARE(DeletionGuard::refusalReason(deep, Scope::makeJunk(), kHome), std::nullopt);
    // One piece of 70,000 characters below /tmp/, which the picked scope must still allow.
    const QString longName = "/tmp/" + QString(70'000, QChar(0x00E9));
    QCOMPARE(DeletionGuard::refusalReason(longName, Scope::makePicked(), kHome), std::nullopt);
    // 70,000 slashes must collapse to "/usr", so the root rule applies.
    QCOMPARE(DeletionGuard::refusalReason("/usr/" + QString(70'000, '/'), Scope::makeJunk(), kHome),
             systemDir("/usr"));
    // A ".." at the very end of the long path must still be found.
    QCOMPARE(DeletionGuard::refusalReason(deep + "/..", Scope::makeJunk(), kHome), kParentRef);
}

// Builds paths around every table entry and checks that no path the guard
// allows is one it must refuse, that paths differing only in "//", "/." or a
// closing "/" are judged alike, and that every refusal is one of the known
// sentences. The seed is printed; MORVANE_GUARD_SEED replays another one.
void DeletionGuardTest::generatedPathsAreNeverUnsafelyAllowed_data()
{
    QTest::addColumn<int>("table");
    QTest::addRow("macOS") << int(Places::Table::macOS);
    QTest::addRow("Linux") << int(Places::Table::Linux);
}

void DeletionGuardTest::generatedPathsAreNeverUnsafelyAllowed()
{
    // Each row runs the same generator against one table.
    QFETCH(int, table);
    Places::select(Places::Table(table));
    // The Linux fixture's home is among the homes tried, for both tables.
    const FixtureHome& fx = *m_linuxHome;
    const bool onLinux = Places::Table(table) == Places::Table::Linux;
    // The model's tables must match the table just selected.
    const Tables tables = onLinux ? linuxTables() : macTables();
    // Fixed so that failures reproduce; the environment variable overrides it.
    quint32 seed = 20261214;
    if (qEnvironmentVariableIsSet("MORVANE_GUARD_SEED"))
        seed = quint32(qEnvironmentVariableIntValue("MORVANE_GUARD_SEED"));
    // The seed is always printed, so a failing run can be replayed.
    qInfo("deletion guard property test: seed %u (replay with MORVANE_GUARD_SEED=%u)", seed, seed);
    QRandomGenerator rng(seed);
    // bounded(n) returns a value in [0, n), so the list must not be empty.
    auto pick = [&rng](const QStringList& list) { return list.at(int(rng.bounded(quint32(list.size())))); };

    // Mixes usable homes with unusable ones: empty, relative, roots, a home with "..", and
    // variants of the fixture's home with trailing "/" or "//.".
    const QStringList homes = {kHome,         "/home/demo", "/root",  "/tmp/fixture/home", "/Users/démo ü",
                               "/Users/demo/", "",           "home/demo", "/",             "//",
                               "/.",           "/Users",     "/usr",  "/private",          "/Users/demo/../guest",
                               "/home",        "/var/home/demo", fx.home(), fx.home() + "/", fx.home() + "//."};
    // Covers usable terms, terms too short to use, no terms, common words and non-ASCII text.
    const QList<QStringList> termSets = {kToolTerms,         {"abc", "xy"}, {},         {"tool"}, {"com.example.tool"},
                                         {"DESKTOP", "doc"}, {"cache"},     {"日本語x"}};
    // Includes ".", "..", an empty piece, a NUL character and a 300-character name, so the guard
    // sees malformed and oversized pieces.
    const QStringList components = {"x",      "com.example.tool", "Tool",     "ToolHelper", "é",       "日本語",
                                    "🙂",     ".",                "..",       "",           "a..b",    ".hidden",
                                    "Desktop", "Library",         "Caches",   "Preferences", "~",      " ",
                                    "guest",  "demo",             "Users",    "tmp",        "log",     "var",
                                    "Shared", "Documents",        "com.other.App", QString(300, 'L'), QString(QChar(0)),
                                    ".ssh",   ".mozilla",         "firefox",  "abc.default", "places.sqlite-wal",
                                    "Login Data", ".local",       "share",    "Trash",       "files",
                                    "snap",   ".var",             "app",      ".cache",      ".config",
                                    "Dokumente", "crash",         "autostart", "home",       "root"};
    // Characters added by mutations, including separators, dots, spaces, a tilde and a non-ASCII
    // letter.
    const QString extraChars = QStringLiteral("a./ Z_-é~0");

    // Starting points include relative paths and names next to table entries.
    QStringList bases = {"", "relative", "~", ".", "..", "/tmp", "/Library/", "/Library/Logs", "/Users/", "/Users/guest",
                         "/Users/Shared", "/home/other", "/Volumes/Disk", "/var/log", "/private/var",
                         "/var/home/guest", "/root", "/srv/music", "/var/crash", "/var/tmp"};
    // Every table entry is a base, so mutations land just inside and just outside each one.
    bases << tables.roots << tables.protectedPrefixes << tables.managed << tables.cleanable << tables.otherUsers;
    // Protected prefixes without their trailing "/", e.g. "/usr/bin", which must not count as
    // protected.
    for (const QString& e : tables.protectedPrefixes)
        bases << e.chopped(1);
    // Residual parents as absolute paths, so computer-wide residual roots are reached.
    for (const QString& p : tables.residualParents)
        bases << "/" + p;
    // Table entries with their "*" pieces filled in.
    const auto filled = [](QStringList list) {
        // Each "*" is replaced by one piece so the glob entries become real paths.
        for (QString& e : list)
            e.replace("*", "abc.default");
        return list;
    };
    // Paths relative to the home that name personal or too-broad places.
    const QStringList personalEntries = filled(tables.personal) + filled(tables.tooBroad);

    // Takes the string by value and returns the changed copy.
    auto mutate = [&](QString s) {
        // bounded(9) gives 0 to 8; values 7 and 8 both reach the default, so adding one component
        // is twice as likely as each other change.
        switch (rng.bounded(9)) {
        case 0: // one character more, at the end
            return s + extraChars.at(int(rng.bounded(quint32(extraChars.size()))));
        case 1: // one character less
            if (!s.isEmpty())
                s.remove(int(rng.bounded(quint32(s.size()))), 1);
            return s;
        case 2: // another case for one character
            if (!s.isEmpty()) {
                const int i = int(rng.bounded(quint32(s.size())));
                const QChar c = s.at(i);
                s[i] = c.isUpper() ? c.toLower() : c.toUpper();
            }
            return s;
        case 3: // one character more, anywhere
            s.insert(int(rng.bounded(quint32(s.size() + 1))), extraChars.at(int(rng.bounded(quint32(extraChars.size())))));
            return s;
        case 4:
            return s + "/";
        // Looks for the first "/" at or after a random index; if none is found the string is left
        // unchanged.
        case 5: { // a separator doubled
            const int at = int(s.indexOf('/', int(rng.bounded(quint32(s.size() + 1)))));
            if (at >= 0)
                s.insert(at, '/');
            return s;
        }
        // Builds paths of 60 or more extra pieces.
        case 6: // very deep
            for (int i = 0; i < 60; ++i)
                s += "/" + pick(components);
            return s;
        default: // one more component
            return s + "/" + pick(components);
        }
    };

    int allowedCount = 0;
    const int cases = 25'000;
    // 25,000 cases per table.
    for (int i = 0; i < cases; ++i) {
        const QString home = pick(homes);
        // The kind is drawn as 0, 1 or 2, matching the Kind values.
        const int kind = int(rng.bounded(3));
        // Only residual cases get terms, as scopeOf ignores them otherwise.
        const QStringList terms = kind == Residuals ? termSets.at(int(rng.bounded(quint32(termSets.size()))))
                                                    : QStringList();
        QString path;
        // A third of the cases start from a base, a third from a personal entry below the home,
        // and a third from a residual parent below the home.
        switch (rng.bounded(3)) {
        case 0:
            path = pick(bases);
            break;
        case 1:
            path = home + "/" + pick(personalEntries);
            break;
        default:
            path = home + "/" + pick(tables.residualParents);
            break;
        }
        // Between 0 and 4 steps, each a mutation with one chance in three, or else one more
        // component.
        const int steps = int(rng.bounded(5));
        for (int s = 0; s < steps; ++s)
            path = rng.bounded(3) == 0 ? mutate(path) : path + "/" + pick(components);

        // The same scope is reused for the variants checked below.
        const Scope scope = scopeOf(kind, terms);
        const auto reason = DeletionGuard::refusalReason(path, scope, home);
        // Built only when a check fails, so the message costs nothing on success.
        auto where = [&] {
            return QStringLiteral("seed %1 case %2: path \"%3\" kind %4 terms [%5] home \"%6\" -> %7")
                .arg(seed)
                .arg(i)
                .arg(path.left(300), QString::number(kind), terms.join(','), home,
                     reason ? "\"" + reason->left(300) + "\"" : "allowed");
        };
        // A refusal only needs to be a known sentence; the model checks allowed paths alone.
        if (reason) {
            if (!isKnownMessage(*reason))
                QFAIL(qPrintable("unknown refusal sentence; " + where()));
        } else {
            ++allowedCount;
            // A copy, so adding "Dokumente" does not leak into the next case.
            Tables t = tables;
            // The renamed folder is personal only for the fixture's own home, whose user-dirs.dirs
            // names it.
            if (onLinux && canonical(home) == fx.home())
                t.personal << "Dokumente";
            // An empty result means the allowance agrees with the model.
            const QString why = unsafeAllowance(path, kind, terms, home, t);
            if (!why.isEmpty())
                QFAIL(qPrintable("allowed " + why + "; " + where()));
        }

        // The same path written with "//", "/./" or a closing "/" is judged alike.
        if (path.startsWith('/')) {
            // Variants: trailing "/", trailing "/.", a leading "//", every "/" as "/./", and every
            // "/" doubled. Each must standardise to the same path.
            const QStringList variants = {path + "/", path + "/.", "/" + path, QString(path).replace("/", "/./"),
                                          QString(path).replace("/", "//")};
            for (const QString& v : variants) {
                // Compares whole optionals, so a variant must be allowed or refused exactly like
                // the original and give the same sentence.
                if (DeletionGuard::refusalReason(v, scope, home) != reason)
                    QFAIL(qPrintable("variant \"" + v.left(300) + "\" judged otherwise; " + where()));
            }
        }
    }
    // The generator must reach allowed paths too, or the test shows nothing.
    QVERIFY2(allowedCount > cases / 20, qPrintable(QString::number(allowedCount) + " allowed"));
}

MORVANE_TEST_MAIN(DeletionGuardTest)
#include "tst_deletionguard.moc"
