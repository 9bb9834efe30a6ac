/*
 * Tests the scanner engine's smart scan on a home laid out by the Linux places table. It checks
 * which categories run, their order and progress weights, and how each category's findings are
 * named and ordered. It checks which findings ScanOffer offers, given removal rights and link
 * targets, and that no finding lies inside another. Many tests replace the engine's size measure
 * with a table, so size thresholds are crossed with tiny files. FakeTools provides scripted
 * command-line tools. UserOverride sets the user whose rights RemovalRights checks.
 */
#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"
#include "MountNamespace.h"
#include "ScanTestTools.h"

#include "core/DeletionGuard.h"
#include "core/ScanOffer.h"
#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/RemovalRights.h"

#include <QScopeGuard>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Update = ScannerEngine::ScanUpdate;

namespace {

using ScanTest::names;
using ScanTest::sizeTable;

// Keeps the items' order, so comparisons also check ordering.
QStringList paths(const QList<JunkItem>& items)
{
    QStringList out;
    for (const JunkItem& i : items)
        out << i.path;
    return out;
}

// Every pair of findings of a scan, checked for one lying in the other.
QString nestedPair(const QList<CleanCategory>& categories)
{
    // Gathers every finding's path across all categories, so nesting between categories is caught
    // too.
    QStringList all;
    for (const CleanCategory& c : categories)
        all << paths(c.items);
    for (const QString& a : all) {
        for (const QString& b : all) {
            // Comparing addresses skips an entry against itself while still catching the same path
            // listed twice. The appended slash keeps "/x/ab" from counting as lying within "/x/a".
            if (&a != &b && (a == b || a.startsWith(b + "/")))
                return a + " within " + b;
        }
    }
    // An empty string means no two findings overlap.
    return {};
}

// Returns a pointer into the caller's list, valid only while that list lives, or nullptr when no
// category has the type.
const CleanCategory* find(const QList<CleanCategory>& categories, CategoryType type)
{
    for (const CleanCategory& c : categories) {
        if (c.type == type)
            return &c;
    }
    return nullptr;
}

// Sets the user that RemovalRights judges with, for as long as the object lives; the destructor
// clears the override again.
struct UserOverride {
    explicit UserOverride(RemovalRights::User user) { RemovalRights::setUserForTests(std::move(user)); }
    ~UserOverride() { RemovalRights::setUserForTests(std::nullopt); }
};

} // namespace

// The smart scan over a Linux-shaped home: which categories run, what each
// finds and how it names it, what is offered, and that nothing is counted twice.
class LinuxScanTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so no user override leaks into the next test.
    void cleanup() { RemovalRights::setUserForTests(std::nullopt); }

    // Categories without Linux places leave the table (weights kept); their
    // tools never run.
    void categoriesOfTheTable_data()
    {
        QTest::addColumn<bool>("developer");
        // Each entry is a category name and the progress fraction reported as it starts. The two
        // rows show that leaving developer junk out removes two categories without changing the
        // other weights.
        QTest::addColumn<QStringList>("starts"); // name@weight
        QTest::addRow("with developer junk")
            << true
            << QStringList{"Developer Caches@0.1", "App Caches@0.5", "System Logs@0.62", "Trash@0.82",
                           "Browser Caches@0.88", "Docker@0.91",     "Leftovers@0.99"};
        QTest::addRow("without developer junk")
            << false
            << QStringList{"App Caches@0.5", "System Logs@0.62", "Trash@0.82", "Browser Caches@0.88", "Leftovers@0.99"};
    }
    void categoriesOfTheTable()
    {
        QFETCH(bool, developer);
        QFETCH(QStringList, starts);
        FixtureHome fx(Places::Table::Linux);
        fx.defaults().setValue(Defaults::includeDeveloperJunk, developer);
        FakeTools tools;
        // Silent tools record their runs without output. The macOS tools must never run on this
        // table.
        for (const char* tool : {"xcrun", "tmutil", "diskutil", "docker"})
            tools.silent(tool);
        ScannerEngine engine;
        QStringList seen;
        qint64 total = 0;
        // An update without a current path and below 1.0 marks a category's start. totalCategories
        // gives the count that must match the number of starts.
        engine.scanAll(CancelToken(), [&](const Update& u) {
            total = u.totalCategories;
            if (!u.currentPath && u.fraction < 1.0)
                seen << u.categoryName + "@" + QString::number(u.fraction);
        }, {});
        QCOMPARE(seen, starts);
        QCOMPARE(total, qint64(starts.size()));
        QCOMPARE(tools.runs("xcrun") + tools.runs("tmutil") + tools.runs("diskutil"), 0);
        QCOMPARE(tools.runs("docker") > 0, developer);
        QCOMPARE(ScannerEngine::scannedCategories(developer).size(), starts.size());
    }

    // Each row fixes a places table and a category type. The same xcodeCache type is titled
    // differently on the two tables.
    void titles_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const int mac = int(Places::Table::macOS);
        const int linux_ = int(Places::Table::Linux);
        QTest::addRow("developer caches") << linux_ << int(CategoryType::xcodeCache) << "Developer Caches"
                                          << "Package and build caches of developer tools. Downloaded or rebuilt "
                                             "when needed.";
        QTest::addRow("logs") << linux_ << int(CategoryType::systemLogs) << "System Logs"
                              << "Logs of your desktop session and of the system.";
        QTest::addRow("leftovers") << linux_ << int(CategoryType::systemData) << "Leftovers"
                                   << "Large remains \u2014 the Homebrew download cache and crash reports.";
        QTest::addRow("app caches, same on both") << linux_ << int(CategoryType::appCaches) << "App Caches"
                                                  << "Temporary files created by apps. 100% safe to remove.";
        QTest::addRow("macOS developer caches") << mac << int(CategoryType::xcodeCache) << "Xcode Cache"
                                                << "Build artifacts & derived data. Regenerated automatically.";
        QTest::addRow("macOS logs") << mac << int(CategoryType::systemLogs) << "System Logs"
                                    << "macOS diagnostic and crash logs.";
    }
    void titles()
    {
        QFETCH(int, table);
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Braces are needed here: with parentheses, this line would parse as a function
        // declaration instead of a fixture.
        FixtureHome fx{Places::Table(table)};
        const auto t = CategoryType(type);
        QCOMPARE(Category::title(t), title);
        QCOMPARE(Category::subtitle(t), subtitle);
        // The stored key never changes; a stored key shows as the title.
        QCOMPARE(Category::fromRawValue(Category::rawValue(t)), std::optional(t));
        QCOMPARE(Category::titleOfStored(Category::rawValue(t)), title);
        // A title given as a stored key comes back unchanged.
        QCOMPARE(Category::titleOfStored("Developer Caches"), QString("Developer Caches"));
    }

    // Package and build caches, in table order, each named by its last
    // component; Maven's repository is not one of them.
    void developerCaches()
    {
        FixtureHome fx(Places::Table::Linux);
        // Points the cache base into the fixture, so the pip and go-build caches are found under
        // cache-disk. The stale .cache/pip is then not the pip item (see the check on items[0]).
        qputenv("XDG_CACHE_HOME", FileFacts::encode(fx.path("cache-disk")));
        for (const char* p : {".gradle/caches/a", "cache-disk/go-build/00/x", ".npm/_cacache/index-v5/y",
                              "cache-disk/pip/http/z", ".cargo/registry/cache/crate", ".m2/repository/org/x.jar",
                              ".cache/pip/old"})
            fx.writeFile(QString(p), 5000);
        ScannerEngine engine;
        // On the Linux table, this scan is the developer caches category.
        const auto category = engine.scanXcodeCache();
        QCOMPARE(names(category), QStringList({"pip", "_cacache", "go-build", "cache", "caches"}));
        QCOMPARE(category->items[0].path, fx.path("cache-disk/pip"));
    }

    // Entries of the caches folder over 1,000,000 bytes and each sandboxed
    // application's cache; the keep list, other rows' places and links left
    // out; largest first; a sandboxed cache named by its application.
    void appCaches()
    {
        FixtureHome fx(Places::Table::Linux);
        QHash<QString, qint64> sizes;
        // Creates the folder and records the size that sizeTable will report for its path.
        const auto dir = [&](const QString& rel, qint64 size) {
            const QString p = fx.makeDir(rel);
            sizes[p] = size;
            return p;
        };
        dir(".cache/thumbnails", 30'000'000);
        // The threshold is strict: 1,000,001 bytes is listed, while exactly 1,000,000 (the next
        // line) is not.
        dir(".cache/over", 1'000'001);
        dir(".cache/edge", 1'000'000);
        // Hidden entries of the caches folder are still candidates.
        dir(".cache/.hidden", 2'000'000);
        // Entries on the keep list are left out even at 9,000,000 bytes.
        for (const char* kept : {"doc", "ibus", "evolution", "obexd", "kwin", "plasmashell", "plasma_theme_breeze",
                                 "icon-cache.kcache", "qtshadercache-x86_64-little_endian-lp64", "mesa_shader_cache",
                                 "drkonqi", "wallpaper", "gnome-control-center"})
            dir(".cache/" + QString(kept), 9'000'000);
        // These names belong to other categories' places, so App Caches leaves them to those rows.
        for (const char* named : {"pip", "yarn", "go-build", "google-chrome", "mozilla", "Homebrew"})
            dir(".cache/" + QString(named), 9'000'000);
        dir("elsewhere", 9'000'000);
        // A link in the caches folder is left out, although its target is large.
        fx.makeLink(".cache/linked", fx.path("elsewhere"));
        sizes[fx.path(".cache/linked")] = 9'000'000;
        // A sandboxed cache is named by its application id. The one belonging to a browser is left
        // to Browser Caches.
        dir(".var/app/com.spotify.Client/cache", 5'000'000);
        dir(".var/app/org.mozilla.firefox/cache", 9'000'000);
        // A snap's cache is named by the snap, here "code".
        dir("snap/code/common/.cache", 4'000'000);
        dir("elsewhere/cache", 9'000'000);
        // A linked application folder is not followed.
        fx.makeLink(".var/app/org.linked.App", fx.path("elsewhere"));

        ScannerEngine engine;
        engine.setMeasure(sizeTable(sizes));
        const auto category = engine.scanAppCaches();
        // Largest first: 30,000,000, then 5,000,000, 4,000,000, 2,000,000 and 1,000,001.
        QCOMPARE(names(category), QStringList({"thumbnails", "com.spotify.Client", "code", ".hidden", "over"}));
        QCOMPARE(category->items[1].path, fx.path(".var/app/com.spotify.Client/cache"));
        QCOMPARE(category->items[2].path, fx.path("snap/code/common/.cache"));
    }

    // Browser caches in table order, the sandboxed ones named by their
    // application or snap.
    void browserCaches()
    {
        FixtureHome fx(Places::Table::Linux);
        // Written out of table order. The expected names follow the table: native caches first,
        // then the sandboxed ones.
        for (const char* p : {"snap/chromium/common/.cache/c", ".var/app/org.mozilla.firefox/cache/f",
                              ".cache/mozilla/firefox/p/cache2/x", ".cache/google-chrome/Default/Cache/y",
                              ".cache/BraveSoftware/Brave-Browser/z", "snap/firefox/common/.cache/w"})
            fx.writeFile(QString(p), 5000);
        ScannerEngine engine;
        QCOMPARE(names(engine.scanBrowserCaches()),
                 QStringList({"google-chrome", "mozilla", "BraveSoftware", "org.mozilla.firefox", "chromium", "firefox"}));
    }

    // The session's logs; the system's log folder is not looked at.
    void logs()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.writeFile(".local/share/xorg/Xorg.0.log", 50'000);
        // Written under the fixture's system log folder; it must not appear among the findings.
        fx.writeFile("/var/log/syslog", 90'000);
        ScannerEngine engine;
        const auto category = engine.scanSystemLogs();
        QCOMPARE(names(category), QStringList{"xorg"});
        QCOMPARE(category->items[0].path, fx.path(".local/share/xorg"));
    }

    // The package manager's cache and the user's own crash reports, over
    // 100,000,000 bytes each.
    void leftovers()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString brew = fx.makeDir(".cache/Homebrew");
        // Mode 01777 makes the crash folder sticky and writable by everyone, so the user may
        // remove their own reports there.
        const QString crash = fx.makeDir("/var/crash");
        QCOMPARE(::chmod(FileFacts::encode(crash).constData(), 01777), 0);
        const QString big = fx.writeFile("/var/crash/_usr_bin_tool.1000.crash", 10);
        const QString edge = fx.writeFile("/var/crash/_usr_bin_edge.1000.crash", 10);
        ScannerEngine engine;
        // Sizes are decided by the table. The report exactly at 100,000,000 bytes is left out,
        // because the threshold is strict.
        engine.setMeasure(sizeTable({{brew, 200'000'000}, {big, 300'000'000}, {edge, 100'000'000}}));
        const auto category = engine.scanLeftovers();
        QCOMPARE(names(category), QStringList({"🩺 Diagnostic Reports", "🍺 Homebrew Cache"}));
        // The crash report comes before the package cache.
        QCOMPARE(paths(category->items), QStringList({big, brew}));
    }

    // Offered only what this user can remove: in a sticky folder only the
    // user's own entries; not what lies in a folder the user cannot write;
    // root may remove anything.
    void onlyRemovableFindingsOffered_data()
    {
        // Each row sets who owns the report, the folder's mode and whether the user is root. The
        // last column says whether the report is offered.
        QTest::addColumn<bool>("own");   // the crash report belongs to the user
        QTest::addColumn<int>("folder"); // mode of the crash folder (root's)
        QTest::addColumn<bool>("root");  // the user is root
        QTest::addColumn<bool>("offered");
        QTest::addRow("own entry, sticky folder") << true << 01777 << false << true;
        QTest::addRow("another user's entry, sticky folder") << false << 01777 << false << false;
        QTest::addRow("own entry, folder the user cannot write") << true << 0755 << false << false;
        QTest::addRow("another user's entry, folder all may write") << false << 0777 << false << true;
        QTest::addRow("another user's entry, root") << false << 01777 << true << true;
    }
    void onlyRemovableFindingsOffered()
    {
        QFETCH(bool, own);
        QFETCH(int, folder);
        QFETCH(bool, root);
        QFETCH(bool, offered);
        FixtureHome fx(Places::Table::Linux);
        const QString crash = fx.makeDir("/var/crash");
        const QString report = fx.writeFile("/var/crash/_usr_bin_tool.crash", 10);
        // Tests run as root: the folder and the files are root's, and "the
        // user" is another uid unless the row says root.
        constexpr uid_t kUser = 4242;
        // The folder is root's in every row, so only its mode and the sticky rule decide.
        QCOMPARE(::chown(FileFacts::encode(crash).constData(), 0, 0), 0);
        QCOMPARE(::chmod(FileFacts::encode(crash).constData(), mode_t(folder)), 0);
        // A gid of -1 leaves the group as it is; only the owner changes.
        QCOMPARE(::lchown(FileFacts::encode(report).constData(), own ? kUser : 0, gid_t(-1)), 0);
        // The override lasts until the end of the test, and covers both the scan and the ScanOffer
        // check.
        UserOverride as(root ? RemovalRights::User{0, {0}} : RemovalRights::User{kUser, {kUser}});
        ScannerEngine engine;
        engine.setMeasure(sizeTable({{report, 200'000'000}}));
        // The scan's findings and ScanOffer must agree on the same report.
        QCOMPARE(engine.scanLeftovers()->items.size(), offered ? 1 : 0);
        QCOMPARE(ScanOffer::offers(report), offered);
    }

    // A cache base folder set above other folders (XDG_CACHE_HOME=~/.local
    // holds the data and state folders and ~/.local/lib's packages) is
    // ignored: App Caches lists the entries of ~/.cache.
    void cacheBaseAboveOtherFoldersIsIgnored()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.writeFile(".local/lib/python3.11/site-packages/numpy/core.so", 3'000'000);
        fx.writeFile(".cache/editor/blob.bin", 2'000'000);
        // Set after the files exist. The 3,000,000-byte package under ~/.local/lib must still not
        // be listed.
        qputenv("XDG_CACHE_HOME", FileFacts::encode(fx.path(".local")));
        ScannerEngine engine;
        const auto category = engine.scanAppCaches();
        QVERIFY(category);
        QCOMPARE(paths(category->items), QStringList{fx.path(".cache/editor")});
    }

    // A bind mount in the caches folder (a system folder shown again there,
    // same device) is never offered, nor counted in the cache that holds one.
    void bindMountsInTheCachesFolder()
    {
        // Skips where no private mount namespace can be entered.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        const QString system = fx.makeDir("/usr");
        fx.writeFile("/usr/lib/big.so", 3'000'000);
        const QString blob = fx.writeFile(".cache/editor/blob.bin", 2'000'000);
        const QString item = fx.makeDir(".cache/bm");
        const QString inner = fx.makeDir(".cache/editor/bm");
        // Two bind mounts of the fixture's system folder: one as a caches entry of its own, one
        // inside the editor cache.
        QVERIFY2(MountNamespace::bind(system, item), strerror(errno));
        const auto unmountItem = qScopeGuard([&] { MountNamespace::unmount(item); });
        QVERIFY2(MountNamespace::bind(system, inner), strerror(errno));
        const auto unmountInner = qScopeGuard([&] { MountNamespace::unmount(inner); });

        ScannerEngine engine;
        const auto category = engine.scanAppCaches();
        QVERIFY(category);
        QCOMPARE(paths(category->items), QStringList{fx.path(".cache/editor")});
        // The editor cache's size is the blob's alone. The bind mount inside it adds nothing.
        QCOMPARE(category->items[0].size, FileFacts::allocatedSize(blob));
        // The mounted entry is neither found nor offered.
        QVERIFY(!ScanOffer::offers(item));
    }

    // Removal needs both write and search on the folder, through the first class that matches:
    // owner, then group, then others. Example: a folder owned by 1000 with mode 0570 denies user
    // 1000, although group 27 has all bits. A sticky folder further limits removal to the entry's
    // owner or the folder's owner.
    void rightsRule_data()
    {
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<uint>("folderGroup");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<uint>("entryOwner");
        QTest::addColumn<bool>("permitted");
        // The user is 1000 in groups 1000 and 27.
        QTest::addRow("own folder") << 1000u << 1000u << 0700u << 0u << true;
        QTest::addRow("own folder without write") << 1000u << 1000u << 0500u << 1000u << false;
        QTest::addRow("own folder without search") << 1000u << 1000u << 0600u << 1000u << false;
        QTest::addRow("group folder") << 0u << 27u << 0070u << 0u << true;
        QTest::addRow("group bits do not count for the owner") << 1000u << 27u << 0570u << 1000u << false;
        QTest::addRow("others' bits") << 0u << 0u << 0757u << 0u << true;
        QTest::addRow("root's folder") << 0u << 0u << 0755u << 1000u << false;
        QTest::addRow("sticky, own entry") << 0u << 0u << 01777u << 1000u << true;
        QTest::addRow("sticky, others' entry") << 0u << 0u << 01777u << 1001u << false;
        QTest::addRow("sticky, own folder") << 1000u << 1000u << 01700u << 1001u << true;
    }
    void rightsRule()
    {
        QFETCH(uint, folderOwner);
        QFETCH(uint, folderGroup);
        QFETCH(uint, mode);
        QFETCH(uint, entryOwner);
        QFETCH(bool, permitted);
        const RemovalRights::User user{1000, {1000, 27}};
        QCOMPARE(RemovalRights::permits({folderOwner, folderGroup, mode_t(mode), entryOwner}, user), permitted);
        // Root is permitted in every row.
        QVERIFY(RemovalRights::permits({folderOwner, folderGroup, mode_t(mode), entryOwner}, {0, {0}}));
    }

    // A caches folder linked into the user's documents offers nothing from
    // them; one linked to a folder the guard admits is listed through.
    void linkedCachesFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offered");
        QTest::addRow("into Documents") << "Documents" << false;
        QTest::addRow("into a secret folder") << ".ssh" << false;
        QTest::addRow("into the whole data folder") << ".local/share" << true;
        QTest::addRow("onto another disk") << "/mnt/disk/cache" << true;
    }
    void linkedCachesFolder()
    {
        QFETCH(QString, target);
        QFETCH(bool, offered);
        FixtureHome fx(Places::Table::Linux);
        const QString report = fx.writeFile(target + "/report/report.odt", 2'000'000);
        // Replaces the caches folder with a link to the row's target.
        QVERIFY(FileOps::removeForGood(fx.path(".cache")));
        fx.makeLink(".cache", fx.path(target));
        ScannerEngine engine;
        // Only the report folder measures above the threshold, so it is the one candidate.
        engine.setMeasure([&](const QString& p) { return p.endsWith("/report") ? 3'000'000 : 0; });
        const auto category = engine.scanAppCaches();
        QCOMPARE(paths(category->items), offered ? QStringList{fx.path(".cache/report")} : QStringList{});
        // Scanning removes nothing: the file behind the link is still there.
        QVERIFY(FileFacts::exists(report));
    }

    // Where a finding reached through a link really lies, judged on text.
    void realLocation_data()
    {
        QTest::addColumn<QString>("real");
        QTest::addColumn<bool>("admitted");
        QTest::addRow("a cache in the home") << "/home/u/.cache/thumbnails" << true;
        QTest::addRow("the user's documents") << "/home/u/Documents/report" << false;
        QTest::addRow("a browser's passwords") << "/home/u/.mozilla/firefox/p/logins.json" << false;
        QTest::addRow("a whole place") << "/home/u/.local/share" << false;
        QTest::addRow("another disk") << "/mnt/disk/cache/x" << true;
        QTest::addRow("a mounted drive") << "/media/u/usb/cache/x" << true;
        QTest::addRow("a system folder") << "/usr/share/x" << false;
        QTest::addRow("a managed place") << "/tmp/.X11-unix/X0" << false;
        QTest::addRow("another user's home") << "/home/other/.cache/x" << false;
        QTest::addRow("the home itself") << "/home/u" << false;
    }
    void realLocation()
    {
        QFETCH(QString, real);
        QFETCH(bool, admitted);
        FixtureHome fx(Places::Table::Linux);
        // Judged on the text alone, with "/home/u" as the home. None of these paths exist in the
        // fixture.
        QCOMPARE(ScanOffer::admitsRealLocation(real, "/home/u"), admitted);
    }

    // A docker client on PATH never gives the item its path; the item names
    // the system's program, which the guard refuses, so it is not offered.
    void dockerItem()
    {
        FixtureHome fx(Places::Table::Linux);
        FakeTools tools;
        // The fake tool answers "info" with one line. Any other call gets a table whose
        // reclaimable column gives 1.5 GB, that is 1,500,000,000 bytes.
        tools.add("docker", "if [ \"$1\" = info ]; then echo abc; else printf 'TYPE TOTAL ACTIVE SIZE RECLAIMABLE\\n"
                            "Images 3 1 4GB 1.5GB (40%%)\\n'; fi");
        ScannerEngine engine;
        const auto category = engine.scanDocker();
        // The item names the system program's path, not the fake on PATH.
        QCOMPARE(paths(category->items), QStringList{"/usr/bin/docker"});
        QCOMPARE(category->items[0].size, qint64(1'500'000'000));
        QVERIFY(DeletionGuard::refusalReason("/usr/bin/docker", DeletionGuard::Scope::makeJunk(), fx.home()));
        // Because the guard refuses that path, the full scan drops the category.
        const QList<CleanCategory> all = engine.scanAll(CancelToken(), {}, {});
        QVERIFY(!find(all, CategoryType::dockerData));

        // Output the parser cannot read yields an empty category.
        tools.printing("docker", "\xff\xfe garbage\n");
        QVERIFY(ScannerEngine().scanDocker()->items.isEmpty());
    }

    // No finding lies in another, however the XDG folders overlap: a
    // caches entry holding another row's place is left to that row.
    void noTwoFindingsNested_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addRow("XDG defaults") << QStringList{};
        QTest::addRow("data folder inside the caches folder") << QStringList{"XDG_DATA_HOME=.cache/data"};
        QTest::addRow("caches folder inside the data folder") << QStringList{"XDG_CACHE_HOME=.local/share/cache"};
        QTest::addRow("caches folder is a flatpak cache") << QStringList{"XDG_CACHE_HOME=.var/app/org.x.App/cache"};
    }
    void noTwoFindingsNested()
    {
        QFETCH(QStringList, environment);
        FixtureHome fx(Places::Table::Linux);
        for (const QString& assignment : environment) {
            // Splits each row into a variable name and a path relative to the home, which fx.path
            // makes absolute.
            const QStringList kv = assignment.split('=');
            qputenv(kv[0].toUtf8().constData(), FileFacts::encode(fx.path(kv[1])));
        }
        FakeTools tools;
        tools.silent("docker");
        // Resolved after the variables are set, so the files land in the overlapping folders under
        // test.
        const QString cache = Places::xdgHome(Places::XdgBase::cache);
        const QString data = Places::xdgHome(Places::XdgBase::data);
        for (const QString& p : {cache + "/pip/x", cache + "/thumbnails/x", cache + "/Homebrew/x", cache + "/mozilla/x",
                                 data + "/xorg/x", data + "/Trash/files/old/x", fx.path(".var/app/org.x.App/cache/x"),
                                 fx.path(".local/share/cache/x")})
            fx.writeFile(p.mid(fx.home().size() + 1), 10);
        ScannerEngine engine;
        // Every measure returns 200,000,000 bytes, so each size threshold is passed and every
        // candidate is found.
        engine.setMeasure([](const QString&) { return qint64(200'000'000); });
        const QList<CleanCategory> all = engine.scanAll(CancelToken(), {}, {});
        QVERIFY(!all.isEmpty());
        QCOMPARE(nestedPair(all), QString());
    }

    // Names that are not UTF-8 are listed by their bytes and removed by them.
    void namesNotUtf8()
    {
        FixtureHome fx(Places::Table::Linux);
        // The folder name ends in a byte that is not valid UTF-8.
        const QByteArray raw = FileFacts::encode(fx.path(".cache")) + "/caf\xe9";
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        const int fd = ::open((raw + "/blob").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray data(2'000'000, 'x');
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        ::close(fd);
        ScannerEngine engine;
        const auto category = engine.scanAppCaches();
        QCOMPARE(category->items.size(), 1);
        // The listed path must encode back to exactly the bytes created.
        QCOMPARE(FileFacts::encode(category->items[0].path), raw);
        QVERIFY(engine.deleteItem(category->items[0], true).trashedURL);
        struct stat st {};
        // lstat failing shows the folder is gone from the caches folder.
        QCOMPARE(::lstat(raw.constData(), &st), -1);
    }
};

MORVANE_TEST_MAIN(LinuxScanTest)
#include "tst_linuxscan.moc"
