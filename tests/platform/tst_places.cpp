/*
 * Tests how Places maps each Key to folders for the macOS or Linux table, reading HOME, the XDG
 * variables, PATH, FLATPAK_SYSTEM_DIR and user-dirs.dirs. Nearly every slot first builds a
 * FixtureHome, which selects the table and supplies the home and system root. Expected paths are
 * rebuilt against the fixture with inFixture or a "~" substitution, so rows are written without
 * real paths. Variables a test sets beyond the fixture's own are put back by scope guards so later
 * rows start from the fixture's state. Cases that need real mounts skip themselves unless
 * MountNamespace::enter succeeds.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"

#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Places.h"

#include <QDir>
#include <QMetaEnum>
#include <QScopeGuard>

#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Places::Key;
using Places::Table;

namespace {

// "~/x" below the fixture's home, "/x" below its system root.
QStringList inFixture(const FixtureHome& fx, const QStringList& forms)
{
    QStringList out;
    // Only the exact text "~" is the home itself; for "~/.cache" mid(2) leaves ".cache" for
    // fx.path, while "/usr/share/applications" goes to fx.path whole.
    for (const QString& f : forms)
        out << (f == "~" ? fx.home() : f.startsWith("~/") ? fx.path(f.mid(2)) : fx.path(f));
    return out;
}

QList<Key> allKeys()
{
    QList<Key> keys;
    // Reading the enum through QMetaEnum covers every declared key without a hand-kept list; the
    // endOfKeys value is skipped, so it is never checked for a row.
    const QMetaEnum meta = QMetaEnum::fromType<Key>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (Key(meta.value(i)) != Key::endOfKeys)
            keys << Key(meta.value(i));
    }
    return keys;
}

// Guard keys are told apart only by the "guard" prefix of their name, so renaming one changes
// whether everyKeyHasOneRowWithKnownSyntax tries to resolve its texts.
bool isGuardKey(Key key) { return Places::keyName(key).startsWith("guard"); }

// A folder whose name is the bytes `name` (not UTF-8), made below `parent`.
QString makeRawDir(const QString& parent, const QByteArray& name)
{
    // Built from bytes with ::mkdir rather than QDir, so the name reaches the disk exactly as
    // given; an empty QString signals failure, which starPieces checks.
    const QByteArray raw = FileFacts::encode(parent) + "/" + name;
    if (::mkdir(raw.constData(), 0755) != 0)
        return {};
    // starPieces relies on FileFacts::encode turning this decoded name back into the same bytes.
    return FileFacts::decode(raw);
}

} // namespace

// Each slot that reads places first builds a FixtureHome, so paths are resolved against a scratch
// home and system root and the selected table is the one the slot asked for.
class PlacesTest : public QObject {
    Q_OBJECT
private slots:
    // Every key has exactly one row, and every location of a row that is
    // resolved on disk has a syntax the resolver knows.
    void everyKeyHasOneRowWithKnownSyntax()
    {
        // The fixture gives resolve a home to expand against, so an empty result below is taken as
        // a text the resolver could not read.
        FixtureHome fx;
        for (const Key key : allKeys()) {
            // Exactly one row: a missing row and a duplicate both fail, with the key's name as the
            // message.
            QVERIFY2(Places::rowCount(key) == 1, qPrintable(Places::keyName(key)));
            // These four keys hold texts that are compared as they are, so only their single row
            // is checked.
            if (isGuardKey(key) || key == Key::dockerProgram || key == Key::localSnapshots
                || key == Key::leftoverCommonWords)
                continue; // compared as texts, never resolved
            // Both tables are checked whatever the fixture selected, so a macOS-only location is
            // vetted on Linux too.
            for (const Table table : {Table::macOS, Table::Linux}) {
                for (const QString& text : Places::texts(key, table)) {
                    // Accepted forms: a home-relative "~", an absolute path, an XDG or Flatpak
                    // variable, the whole "$PATH", or an "xdg:" reference; anything else fails
                    // with key and text.
                    const bool known = text.startsWith("~") || text.startsWith("/") || text.startsWith("$XDG_")
                                       || text == "$PATH" || text.startsWith("$FLATPAK_") || text.startsWith("xdg:");
                    QVERIFY2(known, qPrintable(Places::keyName(key) + ": " + text));
                    // A text with "*" is expanded by listing folders and may give nothing in a
                    // bare fixture, so only star-free texts must resolve to something.
                    if (!text.contains('*'))
                        QVERIFY2(!Places::resolve(text).isEmpty(), qPrintable(Places::keyName(key) + ": " + text));
                }
            }
        }
    }

    // Fixtures nest: the inner Linux fixture switches table and home while it lives, its end
    // brings back the outer macOS selection, and only when the outer one goes does the selection
    // return to what it was before.
    void selectionFollowsTheFixture()
    {
        const Table before = Places::selected();
        {
            FixtureHome fx(Table::macOS);
            QCOMPARE(Places::selected(), Table::macOS);
            // userLogs differs between the tables, so the path it gives shows which table and
            // which home are in force.
            QCOMPARE(Places::paths(Key::userLogs), QStringList{fx.path("Library/Logs")});
            {
                FixtureHome inner(Table::Linux);
                // The inner fixture's own home, not the outer one's, shows that both the table and
                // the home switched.
                QCOMPARE(Places::paths(Key::userLogs), QStringList{inner.path(".local/share/xorg")});
            }
            QCOMPARE(Places::selected(), Table::macOS);
        }
        QCOMPARE(Places::selected(), before);
        {
            FixtureHome fx;
            // A fixture built without a table selects whatever Places::buildTable() returns.
            QCOMPARE(Places::selected(), Places::buildTable());
        }
    }

    void pathsPerKey_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("environment"); // NAME=value, "~" for the home; NAME= sets it empty, NAME unsets
        QTest::addColumn<QStringList>("expected");
        // Table and Key travel as ints and are cast back in pathsPerKey.
        const int linux = int(Table::Linux);
        const int mac = int(Table::macOS);
        // An empty list leaves every variable as the fixture set it.
        const QStringList defaults;

        QTest::addRow("developer caches, XDG defaults")
            << linux << int(Key::developerCaches) << defaults
            << QStringList{"~/.cache/pip", "~/.npm/_cacache", "~/.cache/yarn", "~/.cache/go-build",
                           "~/.cargo/registry/cache", "~/.gradle/caches"};
        // Only the XDG-based caches follow XDG_CACHE_HOME; npm, cargo and gradle stay at fixed
        // home folders, and the trailing slash of "~/cache-disk/" does not reach the results.
        QTest::addRow("developer caches, XDG_CACHE_HOME elsewhere")
            << linux << int(Key::developerCaches) << QStringList{"XDG_CACHE_HOME=~/cache-disk/"}
            << QStringList{"~/cache-disk/pip", "~/.npm/_cacache", "~/cache-disk/yarn", "~/cache-disk/go-build",
                           "~/.cargo/registry/cache", "~/.gradle/caches"};
        QTest::addRow("developer caches, XDG_CACHE_HOME unset")
            << linux << int(Key::developerCaches) << QStringList{"XDG_CACHE_HOME"}
            << QStringList{"~/.cache/pip", "~/.npm/_cacache", "~/.cache/yarn", "~/.cache/go-build",
                           "~/.cargo/registry/cache", "~/.gradle/caches"};
        QTest::addRow("developer caches, macOS")
            << mac << int(Key::developerCaches) << defaults
            << QStringList{"~/Library/Developer/Xcode/DerivedData", "~/Library/Developer/Xcode/iOS DeviceSupport",
                           "~/Library/Developer/Xcode/watchOS DeviceSupport",
                           "~/Library/Developer/Xcode/tvOS DeviceSupport"};
        QTest::addRow("logs, Linux") << linux << int(Key::userLogs) << QStringList{"XDG_DATA_HOME=~/data"}
                                     << QStringList{"~/data/xorg"};
        // "/var/log" is expected below the fixture's system root, since inFixture hands absolute
        // forms to fx.path.
        QTest::addRow("system logs, macOS, below the system root")
            << mac << int(Key::systemLogs) << defaults << QStringList{"/var/log"};
        // A key with no location in a table yields an empty list, and Places::has must then be
        // false.
        QTest::addRow("system logs, Linux: none") << linux << int(Key::systemLogs) << defaults << QStringList{};
        QTest::addRow("simulators, Linux: none") << linux << int(Key::simulatorDevices) << defaults << QStringList{};
        QTest::addRow("access probes, Linux: none") << linux << int(Key::accessProbes) << defaults << QStringList{};
        QTest::addRow("trash, Linux") << linux << int(Key::trashFiles) << defaults
                                      << QStringList{"~/.local/share/Trash/files"};
        QTest::addRow("trash, macOS: the same Trash") << mac << int(Key::trashFiles) << defaults
                                                      << QStringList{"~/.local/share/Trash/files"};
        // Order is kept: the home's Homebrew cache comes before the two system ones.
        QTest::addRow("package cache, macOS: home first")
            << mac << int(Key::packageManagerCaches) << defaults
            << QStringList{"~/Library/Caches/Homebrew", "/opt/homebrew/Caches", "/usr/local/Homebrew/Cache"};
        QTest::addRow("app caches folder follows XDG_CACHE_HOME")
            << linux << int(Key::appCachesFolder) << QStringList{"XDG_CACHE_HOME=~/c"} << QStringList{"~/c"};
        // When XDG_CACHE_HOME and XDG_STATE_HOME name one folder, both values are set aside, so
        // the cache folder is the ~/.cache default.
        QTest::addRow("two bases on one folder: both unset")
            << linux << int(Key::appCachesFolder) << QStringList{"XDG_CACHE_HOME=~/same", "XDG_STATE_HOME=~/same"}
            << QStringList{"~/.cache"};
        QTest::addRow("user folder: English default") << linux << int(Key::documents) << defaults
                                                       << QStringList{"~/Documents"};
        QTest::addRow("videos, macOS: Movies") << mac << int(Key::videos) << defaults << QStringList{"~/Movies"};
        QTest::addRow("templates, macOS: none") << mac << int(Key::templates) << defaults << QStringList{};
        // Lists of system folders: each absolute folder below the system root.
        QTest::addRow("system entries, XDG_DATA_DIRS unset")
            << linux << int(Key::uninstallerSystemEntries) << QStringList{"XDG_DATA_DIRS"}
            << QStringList{"/usr/local/share/applications", "/usr/share/applications"};
        // An empty XDG_DATA_DIRS counts as unset and falls back to /usr/local/share and
        // /usr/share, each with "applications" added.
        QTest::addRow("system entries, XDG_DATA_DIRS empty")
            << linux << int(Key::uninstallerSystemEntries) << QStringList{"XDG_DATA_DIRS="}
            << QStringList{"/usr/local/share/applications", "/usr/share/applications"};
        // Traced: "share" is relative and dropped, "/opt/a/../b" holds a parent reference and is
        // dropped, "/srv/data//" loses its slashes, and "/usr/share/" and "/usr/share" are one
        // folder, kept once.
        QTest::addRow("system entries: relative and parent folders passed over, repeats once")
            << linux << int(Key::uninstallerSystemEntries)
            << QStringList{"XDG_DATA_DIRS=share:/opt/a/../b:/srv/data//:/usr/share/:/usr/share"}
            << QStringList{"/srv/data/applications", "/usr/share/applications"};
        QTest::addRow("system entries: a star in a folder is a plain character")
            << linux << int(Key::uninstallerSystemEntries) << QStringList{"XDG_DATA_DIRS=/opt/*/share"}
            << QStringList{"/opt/*/share/applications"};
        // From "/usr/bin:bin::/usr/bin/:/snap/bin" two folders remain: "bin" is relative, the
        // empty piece is skipped and "/usr/bin/" repeats "/usr/bin".
        QTest::addRow("programs on PATH") << linux << int(Key::uninstallerPrograms)
                                          << QStringList{"PATH=/usr/bin:bin::/usr/bin/:/snap/bin"}
                                          << QStringList{"/usr/bin", "/snap/bin"};
        QTest::addRow("programs, PATH unset") << linux << int(Key::uninstallerPrograms) << QStringList{"PATH"}
                                              << QStringList{"/usr/local/bin", "/usr/bin", "/bin"};
        QTest::addRow("programs, macOS: none") << mac << int(Key::uninstallerPrograms) << defaults << QStringList{};
        QTest::addRow("Flatpak installations: the user's, then the computer's")
            << linux << int(Key::uninstallerFlatpakInstallations) << defaults
            << QStringList{"~/.local/share/flatpak", "/var/lib/flatpak"};
        // An absolute FLATPAK_SYSTEM_DIR is used as given even inside the home; a relative one
        // falls back to /var/lib/flatpak, as the next row shows.
        QTest::addRow("the computer's Flatpak installation at FLATPAK_SYSTEM_DIR, as it is")
            << linux << int(Key::uninstallerFlatpakInstallations) << QStringList{"FLATPAK_SYSTEM_DIR=~/system"}
            << QStringList{"~/.local/share/flatpak", "~/system"};
        QTest::addRow("FLATPAK_SYSTEM_DIR relative: the default")
            << linux << int(Key::uninstallerFlatpakInstallations) << QStringList{"FLATPAK_SYSTEM_DIR=system"}
            << QStringList{"~/.local/share/flatpak", "/var/lib/flatpak"};
        QTest::addRow("programs: a folder of the home on PATH, as it is")
            << linux << int(Key::uninstallerPrograms) << QStringList{"PATH=~/.local/bin:/usr/bin"}
            << QStringList{"~/.local/bin", "/usr/bin"};
    }
    void pathsPerKey()
    {
        // Each row's assignments go on top of the fixture, then paths and has are compared; has
        // must be true exactly when the row expects any folder.
        QFETCH(int, table);
        QFETCH(int, key);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, expected);
        FixtureHome fx{Table(table)};
        // PATH and XDG_DATA_DIRS as they were after the row (the fixture
        // restores its own variables).
        const QByteArray savedPath = qgetenv("PATH");
        // Set-but-empty and unset are different states, so whether XDG_DATA_DIRS existed is kept
        // apart from its value and restored as such.
        const bool hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
        // Runs on every exit, a failed comparison included, so a row's PATH never leaks into the
        // next row.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", savedPath);
            if (hadDataDirs)
                qputenv("XDG_DATA_DIRS", savedDataDirs);
            else
                qunsetenv("XDG_DATA_DIRS");
        });
        for (const QString& assignment : environment) {
            // No "=" means unset: for "PATH" eq is -1, the whole text is the name and qunsetenv
            // removes it; "XDG_DATA_DIRS=" sets it empty.
            const qsizetype eq = assignment.indexOf('=');
            const QByteArray name = assignment.left(eq < 0 ? assignment.size() : eq).toUtf8();
            if (eq < 0) {
                qunsetenv(name.constData());
                continue;
            }
            QString value = assignment.mid(eq + 1);
            // Only a leading "~" is replaced, so "XDG_CACHE_HOME=~/c" becomes the fixture home
            // followed by "/c".
            if (value.startsWith("~"))
                value = fx.home() + value.mid(1);
            // Encoded with FileFacts so the value reaches the environment in the byte form the
            // resolver decodes.
            qputenv(name.constData(), FileFacts::encode(value));
        }
        QCOMPARE(Places::paths(Key(key)), inFixture(fx, expected));
        // has and paths must agree, so a key with an empty list is never reported as present.
        QCOMPARE(Places::has(Key(key)), !expected.isEmpty());
    }

    // A bogus value counts as unset; a sound one is used, standardised.
    void xdgValues_data()
    {
        QTest::addColumn<QString>("value"); // "~" stands for the home folder
        QTest::addColumn<QString>("expected");
        QTest::addRow("empty") << "" << "~/.cache";
        QTest::addRow("relative") << "cache" << "~/.cache";
        // The tilde lambda leaves "~x/cache" as written, so the value is relative and set aside.
        QTest::addRow("tilde is relative") << "~x/cache" << "~/.cache";
        QTest::addRow("the home folder") << "~" << "~/.cache";
        QTest::addRow("the home folder with a slash") << "~/" << "~/.cache";
        QTest::addRow("the root") << "/" << "~/.cache";
        QTest::addRow("the root, doubled") << "//" << "~/.cache";
        // A value naming another base, its default, or a folder above such defaults, like
        // "~/.local", is treated as unset.
        QTest::addRow("another base's default") << "~/.local/share" << "~/.cache";
        QTest::addRow("another base's value") << "~/.config" << "~/.cache";
        QTest::addRow("a parent reference") << "~/x/../.." << "~/.cache";
        QTest::addRow("above two other bases' defaults") << "~/.local" << "~/.cache";
        QTest::addRow("a personal folder") << "~/Documents" << "~/.cache";
        // "^" is the mark for the folder above the home, made real by the tilde lambda in
        // xdgValues.
        QTest::addRow("above the home folder") << "^" << "~/.cache";
        QTest::addRow("its own default") << "~/.cache" << "~/.cache";
        // Accepted values come back standardised: "~/cache//" loses its trailing slashes and
        // "/srv/cache/./u" its "." piece.
        QTest::addRow("elsewhere in the home") << "~/cache//" << "~/cache";
        QTest::addRow("outside the home") << "/srv/cache/./u" << "/srv/cache/u";
    }
    void xdgValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        FixtureHome fx(Table::Linux);
        // Applied to both the value and the expected path, so each row is written once for any
        // fixture home.
        const auto tilde = [&](QString s) {
            if (s == "^")
                return QFileInfo(fx.home()).path();
            // The "~x" check keeps the "tilde is relative" row literal.
            return s.startsWith("~") && !s.startsWith("~x") ? fx.home() + s.mid(1) : s;
        };
        qputenv("XDG_CACHE_HOME", FileFacts::encode(tilde(value)));
        QCOMPARE(Places::xdgHome(Places::XdgBase::cache), tilde(expected));
        qunsetenv("XDG_CACHE_HOME");
        // The same call after qunsetenv must give the default, so the earlier value is not kept
        // between calls.
        QCOMPARE(Places::xdgHome(Places::XdgBase::cache), fx.home() + "/.cache");
    }

    // A pin keeps its first readings on its own thread only, and only while
    // it lives: the next fixture home is seen once it is gone.
    void pinnedEnvironment()
    {
        FixtureHome first(Table::Linux);
        const QString firstHome = first.home();
        QString otherThreadHome;
        {
            // The pin is taken while the first fixture is active, so this thread keeps the first
            // home's readings even after the second fixture changes the environment.
            const Places::EnvironmentPin pin;
            QCOMPARE(Places::xdgHome(Places::XdgBase::data), firstHome + "/.local/share");
            FixtureHome second(Table::Linux);
            QCOMPARE(Places::home(), firstHome);
            QCOMPARE(Places::xdgHome(Places::XdgBase::data), firstHome + "/.local/share");
            // A fresh thread holds no pin and reads the environment as the second fixture set it.
            std::thread([&] { otherThreadHome = Places::home(); }).join();
            QCOMPARE(otherThreadHome, second.home());
        }
        // The second fixture ended with the block and brought back the first one's environment, so
        // the unpinned reading is firstHome again.
        QCOMPARE(Places::home(), firstHome);
        FixtureHome third(Table::Linux);
        // With no pin, a new fixture is seen at once, for the home and the XDG data folder alike.
        QCOMPARE(Places::home(), third.home());
        QCOMPARE(Places::xdgHome(Places::XdgBase::data), third.home() + "/.local/share");
    }

    // user-dirs.dirs: renamed, turned off (the home folder), outside the
    // home, and lines that cannot be read (their folders keep the default).
    // A folder that is not the user's (the root, a system folder, a folder
    // above the home, one outside the home on the system's own disk) is
    // passed over like a line that cannot be read. "@PARENT" in the file
    // stands for the folder above the fixture home.
    void userDirs_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QStringList>("expected"); // per folder: "~/x", "/x" outside the fixture, "" none
        const QStringList english = {"~/Desktop", "~/Documents", "~/Downloads", "~/Music",
                                     "~/Pictures", "~/Videos", "~/Templates", "~/Public"};
        QTest::addRow("no file: English names") << QByteArray() << english;
        // Traced: "Dokumente/" loses its slash, "$HOME" and "$HOME/" turn their folders off,
        // "/srv/music" outside the home falls back to ~/Music, escaped quotes stay in the name,
        // and folders without a line keep the English default.
        QTest::addRow("renamed, turned off, outside")
            << QByteArray("# written by xdg-user-dirs-update\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n"
                          "XDG_DOWNLOAD_DIR=\"$HOME\"\n"
                          "XDG_MUSIC_DIR=\"/srv/music\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n"
                          "XDG_TEMPLATES_DIR=\"$HOME/\"\n")
            << QStringList{"~/Schreibtisch", "~/Dokumente", "", "~/Music", "~/My \"Pictures\"", "~/Videos", "",
                           "~/Public"};
        // Each value that is not the user's falls back to its English name, except "$HOME" itself,
        // which turns music off; the relative "Videos" counts as unreadable.
        QTest::addRow("folders that are not the user's")
            << QByteArray("XDG_DESKTOP_DIR=\"/\"\n"
                          "XDG_DOCUMENTS_DIR=\"/home\"\n"
                          "XDG_DOWNLOAD_DIR=\"/usr\"\n"
                          "XDG_MUSIC_DIR=\"$HOME\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/..\"\n"
                          "XDG_VIDEOS_DIR=\"Videos\"\n"
                          "XDG_TEMPLATES_DIR=\"@PARENT\"\n"
                          "XDG_PUBLICSHARE_DIR=\"/usr/share/doc\"\n")
            << QStringList{"~/Desktop", "~/Documents", "~/Downloads", "", "~/Pictures", "~/Videos", "~/Templates",
                           "~/Public"};
        // Unquoted, relative and parent-escaping values, "$HOMEMusic" with no slash, an unescaped
        // inner quote, an unknown key, a line of bytes that are not text and a line with no "="
        // are each ignored on their own.
        QTest::addRow("malformed lines keep the English names")
            << QByteArray("XDG_DESKTOP_DIR=$HOME/Unquoted\n"
                          "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n"
                          "XDG_DOWNLOAD_DIR=\"$HOME/../other/Downloads\"\n"
                          "XDG_MUSIC_DIR=\"$HOMEMusic\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/a\"b\"\n"
                          "XDG_UNKNOWN_DIR=\"$HOME/X\"\n"
                          "garbage \xff\xfe\n"
                          "XDG_VIDEOS_DIR\n")
            << english;
        // "@HOME-other" begins with the home's own text yet lies beside it, so being below the
        // home is not decided by a text prefix.
        QTest::addRow("a folder beside the home whose name starts with the home's")
            << QByteArray("XDG_MUSIC_DIR=\"@HOME-other/Music\"\n"
                          "XDG_VIDEOS_DIR=\"@HOME-other\"\n")
            << english;
        QTest::addRow("a name that is not UTF-8")
            << QByteArray("XDG_MUSIC_DIR=\"$HOME/M\xfcsik\"\n")
            << QStringList{"~/Desktop", "~/Documents", "~/Downloads", "~/M" + FileFacts::decode(QByteArray("\xfc")) + "sik",
                           "~/Pictures", "~/Videos", "~/Templates", "~/Public"};
    }
    // Swaps the @PARENT and @HOME marks for encoded fixture paths, writes the file into the
    // fixture's .config, then checks the eight user-folder keys in this order against the row.
    void userDirs()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        FixtureHome fx(Table::Linux);
        // A real folder beside the home (in the fixture's own folder): "<home>-other/Music".
        QVERIFY(QDir().mkpath(fx.home() + "-other/Music"));
        if (!file.isEmpty())
            fx.writeText(".config/user-dirs.dirs", QByteArray(file)
                                                       .replace("@PARENT", FileFacts::encode(QFileInfo(fx.home()).path()))
                                                       .replace("@HOME", FileFacts::encode(fx.home())));
        const QList<Key> keys = {Key::desktop, Key::documents, Key::downloads, Key::music,
                                 Key::pictures, Key::videos, Key::templates, Key::publicShare};
        for (int i = 0; i < keys.size(); ++i) {
            const QString& e = expected[i];
            // An empty entry means no folder at all, a "~" entry goes below the fixture home, and
            // anything else is compared as written.
            const QStringList want = e.isEmpty() ? QStringList()
                                     : e.startsWith("~") ? QStringList{fx.home() + e.mid(1)}
                                                         : QStringList{e};
            QCOMPARE(Places::paths(keys[i]), want);
        }
    }

    // A user folder on another mount whose top folder the user owns (a
    // second disk) is kept, the mount's top folder too; on a mount another
    // user owns, or outside the home on the home's own disk, it is not.
    void userDirsOnAnotherDisk_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addRow("the user's disk") << true;
        QTest::addRow("another user's disk") << false;
    }
    // A tmpfs at the fixture's /media/user/disk gives a second file system; /srv/Videos lies below
    // the fixture root on the home's own file system, so videos falls back in both rows.
    void userDirsOnAnotherDisk()
    {
        QFETCH(bool, owned);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Table::Linux);
        const QString disk = fx.makeDir("/media/user/disk");
        QVERIFY2(MountNamespace::mountTmpfs(disk), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(disk); });
        QVERIFY(QDir().mkpath(disk + "/Music"));
        if (!owned)
            QCOMPARE(::chown(FileFacts::encode(disk).constData(), 4242, 4242), 0);
        const QString sameDisk = fx.makeDir("/srv/Videos");
        fx.writeText(".config/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + FileFacts::encode(disk) + "/Music\"\n"
                                               "XDG_PICTURES_DIR=\"" + FileFacts::encode(disk) + "\"\n"
                                               "XDG_VIDEOS_DIR=\"" + FileFacts::encode(sameDisk) + "\"\n");
        // On the owned disk a folder inside it and its top folder are both kept; on the other disk
        // both fall back to their English names.
        QCOMPARE(Places::paths(Key::music), QStringList{owned ? disk + "/Music" : fx.home() + "/Music"});
        QCOMPARE(Places::paths(Key::pictures), QStringList{owned ? disk : fx.home() + "/Pictures"});
        QCOMPARE(Places::paths(Key::videos), QStringList{fx.home() + "/Videos"});
    }

    // A "*" piece lists one level, sorted, without links; names that are
    // not UTF-8 reach the same entries; a folder that cannot be listed gives
    // nothing; a base that is a link is listed through.
    void starPieces()
    {
        // Under ~/.var/app: an entry with a cache folder, one without, a link to a folder
        // elsewhere and one with a raw name; under snap, a folder entry and a plain file.
        FixtureHome fx(Table::Linux);
        fx.makeDir(".var/app/org.b.App/cache");
        fx.makeDir(".var/app/org.a.App");
        fx.makeDir("elsewhere/org.c.App/cache");
        fx.makeLink(".var/app/org.c.App", fx.path("elsewhere/org.c.App"));
        const QString raw = makeRawDir(fx.path(".var/app"), "org.\xe9.App");
        QVERIFY(!raw.isEmpty());
        fx.makeDir("snap/firefox/common/.cache");
        fx.writeText("snap/not-a-folder", "x");

        // Entries are listed whether or not their cache folder exists (org.a.App and the raw one
        // have none), while the org.c.App link and the file snap/not-a-folder are left out.
        const QStringList each = Places::paths(Key::appCachesEach);
        QCOMPARE(each, QStringList({fx.path(".var/app/org.a.App/cache"), fx.path(".var/app/org.b.App/cache"),
                                    raw + "/cache", fx.path("snap/firefox/common/.cache")}));
        // Comparing encoded bytes shows the raw name came through unchanged, which a QString
        // comparison alone could miss.
        QCOMPARE(FileFacts::encode(each[2]), FileFacts::encode(raw) + "/cache");

        // The caches folder on another disk: listed through its link.
        fx.makeDir("/disk/cache/plasma_theme_breeze");
        fx.makeDir("/disk/cache/plasma_other");
        // ~/.cache is replaced with a link to a folder under the fixture root; results keep the
        // link's path, not the target's.
        QVERIFY(FileOps::removeForGood(fx.path(".cache")));
        fx.makeLink(".cache", fx.path("/disk/cache"));
        const QStringList leftOut = Places::paths(Key::appCachesLeftOut);
        QVERIFY(leftOut.contains(fx.path(".cache/plasma_theme_breeze")));
        QVERIFY(!leftOut.contains(fx.path(".cache/plasma_other")));
        // ".cache/doc" is expected though it was never made, so a plain piece is reported without
        // a look on disk.
        QVERIFY(leftOut.contains(fx.path(".cache/doc")));

        // Nothing to list.
        QVERIFY(FileOps::removeForGood(fx.path(".var")));
        // With .var a plain file, the star below it has nothing to list, leaving only the snap
        // entry.
        fx.writeText(".var", "a file");
        QCOMPARE(Places::paths(Key::appCachesEach), QStringList{fx.path("snap/firefox/common/.cache")});
    }

    void matchesPiece_data()
    {
        // A star matches any run of characters, the empty run included, anywhere in the pattern;
        // without one the name must be equal, and case always counts.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::addRow("plain, equal") << "doc" << "doc" << true;
        QTest::addRow("plain, longer name") << "doc" << "docs" << false;
        QTest::addRow("star alone") << "*" << "abc.default" << true;
        QTest::addRow("star alone, empty name") << "*" << "" << true;
        QTest::addRow("trailing star: companion file") << "places.sqlite*" << "places.sqlite-wal" << true;
        QTest::addRow("trailing star: the file itself") << "places.sqlite*" << "places.sqlite" << true;
        QTest::addRow("trailing star: other file") << "places.sqlite*" << "xplaces.sqlite" << false;
        QTest::addRow("inner star") << "qt*-x" << "qtshader-x" << true;
        QTest::addRow("inner star, tail differs") << "qt*-x" << "qtshader-y" << false;
        // Traced: "a" starts the name, a later "b" is found, and the name ends in "c", so the
        // extra "-b-" is taken by the stars.
        QTest::addRow("two stars") << "a*b*c" << "a-b-b-c" << true;
        QTest::addRow("case counts") << "Login Data*" << "login data" << false;
    }
    void matchesPiece()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(Places::matchesPiece(pattern, name), matches);
    }
};

MORVANE_TEST_MAIN(PlacesTest)
#include "tst_places.moc"
