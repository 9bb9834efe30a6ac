/*
 * Checks the System Data vocabulary and its pure helpers with Qt Test, without any UI. A
 * data-driven table walks every subcategory in enum order and checks its display name, symbol,
 * chart colour, default safety, and its macOS and Linux wording. The other slots cover lookup by
 * display name, effective safety, byte totals, readable app names, dropping nested findings,
 * grouping and ordering, excluding removed findings and the free-space reading. The helpers in the
 * anonymous namespace build findings with fresh ids and reduce lists to paths or sizes, so results
 * compare as plain lists. Only availableCapacity swaps the Volume reader, and cleanup puts it back
 * after every test function.
 */
#include "TestMain.h"

#include "platform/Texts.h"
#include "platform/Volume.h"
#include "tools/systemdata/SystemDataModel.h"
#include "ui/components/Palette.h"
#include "ui/components/Symbols.h"

#include "FixtureHome.h"

#include <QRegularExpression>

namespace {

using Cat = SystemDataSubCategory;

// Builds a finding named after the last path section, so item("/L/Caches") is named "Caches".
// Size, subcategory and safety override default to 0, caches and none.
SystemDataItem item(const QString& path, qint64 size = 0, Cat category = Cat::caches,
                    std::optional<ItemSafety> safety = std::nullopt)
{
    // Every call draws a new QUuid, so two findings with the same path still differ by id.
    // removingNestedItems relies on that to check that equal paths keep their input order.
    return SystemDataItem{QUuid::createUuid(), path.section('/', -1), path, size, category, safety, std::nullopt, true};
}

// Reduces findings to their paths, so a result compares with a QStringList and a failure prints
// readable paths.
QStringList paths(const QList<SystemDataItem>& items)
{
    QStringList out;
    for (const SystemDataItem& i : items)
        out << i.path;
    return out;
}

// Reduces findings to their sizes; used to check the largest-first order inside a group.
QList<qint64> sizes(const QList<SystemDataItem>& items)
{
    QList<qint64> out;
    for (const SystemDataItem& i : items)
        out << i.size;
    return out;
}

} // namespace

// The System Data vocabulary: subcategories, safety, and the pure helpers.
class SystemDataModelTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after each test function, so the fake reader set in availableCapacity
    // never reaches a later test. Passing an empty reader is how these tests return to the normal
    // one.
    void cleanup() { Volume::setReader({}); }

    // Every subcategory in table order: its display name (which reads back),
    // symbol, chart colour, default safety and explanation on macOS; on Linux
    // a name and an explanation of their own, without the macOS words.
    void categoryTable_data()
    {
        // The column order must match the order of the values streamed in addRow below; QFETCH
        // reads them back by name and type.
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("safety");
        QTest::addColumn<QString>("explanation");
        // Safety is kept as an int so it fits a plain int column; categoryTable casts it back
        // before comparing.
        const int safe = int(ItemSafety::safe), review = int(ItemSafety::review), prot = int(ItemSafety::protected_);
        // A compact row of C strings for the table. Each text field becomes a QString only when
        // its row is added.
        struct Row {
            Cat category;
            const char* name;
            const char* symbol;
            QColor color;
            int safety;
            const char* explanation;
        };
        // clang-format off
        const Row rows[] = {
            {Cat::applicationSupport, "Application Support", "app.badge.fill", Palette::chart3(), review, "The working data of installed apps: libraries, databases, saved sessions. Removing a folder here empties that app. Uninstall the app instead, or clear its caches from inside it."},
            {Cat::containers, "Containers", "shippingbox.fill", Palette::chart7(), review, "Sandboxed app data. A Docker VM can be pruned from Docker; most other containers hold the app's own documents and settings."},
            {Cat::groupContainers, "Group Containers", "square.stack.3d.up.fill", Palette::chart2(), review, "Data shared between an app and its extensions. WhatsApp and Telegram keep their message history here, so emptying a folder signs you out and loses the chats. Clear media from inside each app."},
            {Cat::developerTools, "Developer Tools", "wrench.and.screwdriver.fill", Palette::chart1(), safe, "Xcode data, iOS simulators, Android SDK. Delete old simulators and unused SDKs."},
            {Cat::packageManagerCaches, "Package Manager Caches", "shippingbox.and.arrow.backward.fill", Palette::chart4(), safe, "Cached packages from npm, yarn, pip, CocoaPods, Gradle, etc. Safe to delete \u2014 will re-download when needed."},
            {Cat::timeMachineSnapshots, "Time Machine Snapshots", "clock.arrow.2.circlepath", Palette::chart8(), review, "Local snapshots kept for Time Machine. Safe to delete \u2014 your external backups remain intact."},
            {Cat::systemTemp, "System Temp Files", "doc.badge.clock.fill", Palette::chart9(), safe, "Temporary files created by macOS and apps. Mostly auto-managed, some can be cleared."},
            {Cat::vmSwap, "VM & Swap", "memorychip.fill", Palette::chart10(), prot, "Virtual memory used by macOS. Cannot be deleted \u2014 system-managed and essential."},
            {Cat::systemDatabases, "System Databases", "cylinder.fill", Palette::chart10(), prot, "System databases (fseventsd, dyld, etc.). Cannot be deleted \u2014 essential for macOS."},
            {Cat::mailStorage, "Mail Storage", "envelope.fill", Palette::chart5(), review, "Email data and attachments. Manage in Mail.app by deleting old emails."},
            {Cat::homebrewCache, "Homebrew", "mug.fill", Palette::chart9(), safe, "Cached package downloads. Run 'brew cleanup' to free this space."},
            {Cat::firmware, "Firmware Files", "cpu.fill", Palette::chart9(), review, "iOS/iPadOS firmware files (IPSW). Safe to delete after updating your devices."},
            {Cat::spotlightIndex, "Spotlight Index", "magnifyingglass", Palette::chart10(), prot, "Search index built by Spotlight. Cannot be manually deleted \u2014 system-managed."},
            {Cat::diagnostics, "Diagnostic Reports", "stethoscope", Palette::chart9(), safe, "Crash reports and diagnostic logs. Safe to delete."},
            {Cat::savedState, "Saved App State", "bookmark.fill", Palette::chart9(), safe, "Window positions and state saved by apps. Safe to delete \u2014 apps recreate on launch."},
            {Cat::cookiesStorage, "Cookies & Web Storage", "globe", Palette::chart9(), review, "Browser cookies and web storage. Deleting may log you out of websites."},
            {Cat::caches, "App Caches", "archivebox.fill", Palette::chart6(), safe, "Temporary cache files from all apps. Safe to delete \u2014 apps will regenerate them."},
            {Cat::systemLibrary, "System Library Data", "building.columns.fill", Palette::chart10(), prot, "System-level library data. Cannot be deleted \u2014 essential for macOS and installed apps."},
            {Cat::logs, "Logs", "doc.text.fill", Palette::chart9(), safe, "System and app log files. Safe to delete \u2014 they accumulate over time."},
            {Cat::preferences, "Preferences & Config", "gearshape.fill", Palette::chart10(), prot, "App preferences and configuration files. Do not delete \u2014 may reset app settings."},
            {Cat::icloudData, "iCloud & Mobile Docs", "icloud.fill", Palette::chart10(), prot, "iCloud Drive and Mobile Documents data. Managed by iCloud \u2014 do not delete manually."},
            {Cat::otherLibrary, "Other Library Data", "folder.fill", Palette::chart9(), review, "Other data in your Library folder not covered by specific categories. Review individually."},
        };
        // clang-format on
        for (const Row& row : rows) {
            // Naming each row after its display name makes a failing row report which subcategory
            // broke.
            QTest::addRow("%s", row.name) << int(row.category) << QString::fromUtf8(row.name)
                                          << QString::fromUtf8(row.symbol) << row.color << row.safety
                                          << QString::fromUtf8(row.explanation);
        }
    }
    void categoryTable()
    {
        QFETCH(int, category);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        QFETCH(int, safety);
        QFETCH(QString, explanation);
        const Cat c = Cat(category);
        // The table has 22 rows, so this ties all() to the table: a new subcategory without a row
        // fails here.
        QCOMPARE(SystemDataCategories::all().size(), 22);
        // Using the row's enum value as an index must give back the same subcategory. So all()
        // lists the enum in declaration order, and the table follows that order.
        QCOMPARE(SystemDataCategories::all().at(category), c);
        QCOMPARE(SystemDataCategories::displayName(c), name);
        // Every display name must read back to its own subcategory, so no two subcategories may
        // share a name.
        QCOMPARE(SystemDataCategories::fromDisplayName(name), std::optional<Cat>(c));
        QCOMPARE(SystemDataCategories::symbolName(c), symbol);
        // The symbol name must also be known to the Symbols set, not merely match the table.
        QVERIFY(Symbols::contains(symbol));
        QCOMPARE(SystemDataCategories::color(c), color);
        QCOMPARE(int(SystemDataCategories::defaultSafety(c)), safety);
        {
            // The macOS fixture lives in its own block, so it is torn down before the Linux
            // fixture below is made. Under macOS words the title equals the display name.
            FixtureHome fx(Places::Table::macOS);
            QCOMPARE(SystemDataCategories::title(c), name);
            QCOMPARE(SystemDataCategories::explanation(c), explanation);
        }
        FixtureHome fx(Places::Table::Linux);
        // Title and explanation are joined with a space, so one regular-expression search covers
        // both.
        const QString linuxWords = SystemDataCategories::title(c) + ' ' + SystemDataCategories::explanation(c);
        // The Linux explanation must not be empty, which would let the search below pass for
        // nothing.
        QVERIFY(!SystemDataCategories::explanation(c).isEmpty());
        // Static, so the pattern is compiled once for all 22 rows. "Mac\b" needs a word boundary
        // after Mac, so longer words that merely start with those letters do not match.
        static const QRegularExpression macOSWords(
            "macOS|Mac\\b|Finder|Spotlight|Time Machine|iCloud|Xcode|iOS|IPSW|CocoaPods|fseventsd|dyld|"
            "Mail\\.app|Library|Storage settings");
        // On failure the message prints the Linux words that matched.
        QVERIFY2(!macOSWords.match(linuxWords).hasMatch(), qPrintable(linuxWords));
    }

    void fromDisplayName_data()
    {
        QTest::addColumn<QString>("text");
        // -1 marks a text that must not name any subcategory.
        QTest::addColumn<int>("category"); // -1: none
        QTest::addRow("exact") << "Logs" << int(Cat::logs);
        // Lookup is case-sensitive: "logs" finds nothing, although "Logs" does.
        QTest::addRow("lower case") << "logs" << -1;
        // Only the display name counts. homebrewCache is found by "Homebrew", not by words that
        // echo its enum name.
        QTest::addRow("not a name") << "Homebrew Cache" << -1;
        QTest::addRow("homebrew") << "Homebrew" << int(Cat::homebrewCache);
        // The ampersand is part of the display name and must match exactly as typed.
        QTest::addRow("ampersand") << "VM & Swap" << int(Cat::vmSwap);
        QTest::addRow("empty") << "" << -1;
    }
    void fromDisplayName()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        const auto found = SystemDataCategories::fromDisplayName(text);
        // An empty optional maps to -1, so the found and not-found rows share one comparison.
        QCOMPARE(found ? int(*found) : -1, category);
    }

    void effectiveSafety_data()
    {
        QTest::addColumn<int>("category");
        // -1 means the finding has no override and takes its subcategory's default.
        QTest::addColumn<int>("override"); // -1: none
        QTest::addColumn<int>("expected");
        QTest::addRow("system library default") << int(Cat::systemLibrary) << -1 << int(ItemSafety::protected_);
        // An override wins even when it is stricter than the default: developer tools default to
        // safe, yet this one is protected.
        QTest::addRow("developer tools overridden") << int(Cat::developerTools) << int(ItemSafety::protected_)
                                                    << int(ItemSafety::protected_);
        QTest::addRow("containers review") << int(Cat::containers) << int(ItemSafety::review) << int(ItemSafety::review);
        QTest::addRow("other library default") << int(Cat::otherLibrary) << -1 << int(ItemSafety::review);
        QTest::addRow("caches default") << int(Cat::caches) << -1 << int(ItemSafety::safe);
        // An override also wins when it is looser: VM & Swap defaults to protected, yet an item
        // marked safe is safe.
        QTest::addRow("safe over protected default") << int(Cat::vmSwap) << int(ItemSafety::safe) << int(ItemSafety::safe);
    }
    void effectiveSafety()
    {
        QFETCH(int, category);
        QFETCH(int, override);
        QFETCH(int, expected);
        // The path is never created; only the category and the override vary between rows.
        SystemDataItem i = item("/x", 1, Cat(category),
                                override < 0 ? std::nullopt : std::optional<ItemSafety>(ItemSafety(override)));
        QCOMPARE(int(i.effectiveSafety()), expected);
        // Only protected findings are unremovable; review findings count as removable.
        QCOMPARE(i.isRemovable(), expected != int(ItemSafety::protected_));
    }

    // Totals: all findings, the removable ones, as byte texts; sums saturate.
    void totals()
    {
        // An empty list gives the byte text for zero, not an empty string.
        QCOMPARE(SystemData::removableSizeText({}), Texts::byteCount(0));
        // One finding is protected by its subcategory's default, the other by an override on a
        // normally safe category. Both must be left out of the removable total.
        const QList<SystemDataItem> allProtected = {item("/a", 5'000'000, Cat::systemLibrary),
                                                    item("/b", 7, Cat::caches, ItemSafety::protected_)};
        QCOMPARE(SystemData::removableSizeText(allProtected), Texts::byteCount(0));
        // The formatted total still counts protected findings: 5,000,000 + 7 = 5,000,007 bytes.
        QCOMPARE(SystemData::formattedTotal(allProtected), Texts::byteCount(5'000'007));
        const QList<SystemDataItem> mixed = {item("/a", 3'000, Cat::caches), item("/b", 9'000, Cat::vmSwap),
                                             item("/c", 1'000, Cat::otherLibrary)};
        // App Caches (3,000, safe) and Other Library Data (1,000, review) are removable; VM & Swap
        // (9,000) is not. That gives 4,000 removable of 13,000.
        QCOMPARE(SystemData::removableSize(mixed), 4'000);
        QCOMPARE(SystemData::totalSize(mixed), 13'000);
        // qint64 max plus 10 would overflow; the total must saturate at the maximum rather than
        // wrap to a negative.
        const QList<SystemDataItem> huge = {item("/a", std::numeric_limits<qint64>::max()), item("/b", 10)};
        QCOMPARE(SystemData::totalSize(huge), std::numeric_limits<qint64>::max());
    }

    void readableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The rows show the rules by example: the reverse-domain prefixes of Apple, Google and
        // Microsoft are dropped and the first letter is upper-cased.
        QTest::addRow("apple") << "com.apple.Safari" << "Safari";
        QTest::addRow("lower case first") << "com.apple.mail" << "Mail";
        // After "group.", only a leading "com." goes, so "group.com.apple.notes" keeps "apple."
        // and gives "Apple.notes".
        QTest::addRow("group prefix, then com.") << "group.com.apple.notes" << "Apple.notes";
        QTest::addRow("com. only") << "com.example.tool" << "Example.tool";
        // Other reverse domains are not shortened, only capitalised.
        QTest::addRow("other reverse domain") << "org.videolan.vlc" << "Org.videolan.vlc";
        QTest::addRow("plain") << "Google" << "Google";
        QTest::addRow("empty") << "" << "";
        // A name that is nothing but a prefix leaves an empty name.
        QTest::addRow("com. alone") << "com." << "";
        QTest::addRow("group. alone") << "group." << "";
        QTest::addRow("google") << "com.google.Chrome" << "Chrome";
        QTest::addRow("microsoft") << "com.microsoft.teams2" << "Teams2";
        // Stripping does not repeat: "com.apple.com.apple.x" gives "Apple.x", not "X".
        QTest::addRow("one prefix only") << "com.apple.com.apple.x" << "Apple.x";
        // A leading dot has no upper case, so hidden folder names come through unchanged.
        QTest::addRow("hidden folder") << ".mozilla" << ".mozilla";
        // Upper-casing the first character can lengthen the string: ß becomes "SS".
        QTest::addRow("sharp s grows") << "\u00dfx" << "SSx";
        // A name decoded from bytes that are not valid UTF-8 must pass through exactly as
        // FileFacts::decode produced it.
        QTest::addRow("non-UTF-8 byte kept") << FileFacts::decode(QByteArray("\xe9" "abc")) << FileFacts::decode(QByteArray("\xe9" "abc"));
    }
    void readableName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SystemData::readableName(name), expected);
    }

    void removingNestedItems_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // Any finding inside another is dropped, whatever the input order: "/a/b/c" and "/a/b"
        // both sit inside "/a".
        QTest::addRow("outer kept") << QStringList{"/a/b/c", "/a", "/a/b"} << QStringList{"/a"};
        // Containment is by path component, not string prefix: "/ab" is not inside "/a".
        QTest::addRow("sibling prefix is not inside") << QStringList{"/ab", "/a"} << QStringList{"/a", "/ab"};
        // Equal paths are not nested in each other, so both stay.
        QTest::addRow("equal paths both kept") << QStringList{"/x/y", "/x/y"} << QStringList{"/x/y", "/x/y"};
        QTest::addRow("empty") << QStringList{} << QStringList{};
        // An outer path with a trailing slash still contains "/a/b".
        QTest::addRow("closing slash") << QStringList{"/a/b", "/a/"} << QStringList{"/a/"};
        // Containment is case-sensitive: "/A/b" is not inside "/a".
        QTest::addRow("case-sensitive") << QStringList{"/A/b", "/a"} << QStringList{"/a", "/A/b"};
        QTest::addRow("Caches2 is not in Caches")
            << QStringList{"/L/Caches2", "/L/Caches"} << QStringList{"/L/Caches", "/L/Caches2"};
    }
    void removingNestedItems()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QList<SystemDataItem> items;
        for (const QString& p : input)
            items << item(p);
        const QList<SystemDataItem> kept = SystemData::removingNestedItems(items);
        QCOMPARE(paths(kept), expected);
        // Equal paths keep their input order (by id).
        if (input.size() == 2 && input[0] == input[1])
            QCOMPARE(kept[0].id, items[0].id);
    }

    // A group sorts its items largest first, stably; groups order by size.
    void grouping()
    {
        // 5 + 9 + 5 = 19 bytes. The two 5-byte findings tie and must stay in input order, /a
        // before /c.
        const QList<SystemDataItem> items = {item("/a", 5, Cat::logs), item("/b", 9, Cat::logs),
                                             item("/c", 5, Cat::logs)};
        const SystemDataGroup g = SystemData::group(Cat::logs, items);
        QCOMPARE(g.size, 19);
        QCOMPARE(paths(g.items), QStringList({"/b", "/a", "/c"}));

        const QList<SystemDataItem> mixed = {item("/l1", 10, Cat::logs), item("/c1", 30, Cat::caches),
                                             item("/l2", 25, Cat::logs), item("/v", 1, Cat::vmSwap)};
        // Grouping keeps input order inside each subcategory: /l1 (10) comes before /l2 (25),
        // unsorted.
        const SystemDataGrouping map = SystemData::groupedBySubCategory(mixed);
        // Three subcategories appear, so the map has three entries; size_t because the map's size
        // is unsigned.
        QCOMPARE(map.size(), size_t(3));
        QCOMPARE(paths(map.at(Cat::logs)), QStringList({"/l1", "/l2"}));
        QCOMPARE(SystemData::groups(map).size(), 3);
        // Groups order by total: Logs 35, App Caches 30, VM & Swap 1. Items inside a group are
        // sorted, 25 before 10.
        const QList<SystemDataGroup> ordered = SystemData::orderedGroups(mixed);
        QCOMPARE(ordered[0].category, Cat::logs);
        QCOMPARE(ordered[1].category, Cat::caches);
        QCOMPARE(ordered[2].category, Cat::vmSwap);
        QVERIFY(SystemData::largerGroupFirst(ordered[0], ordered[1]));
        // largerGroupFirst is strict: a group never orders before itself, as a sort comparator
        // needs.
        QVERIFY(!SystemData::largerGroupFirst(ordered[1], ordered[1]));
        QCOMPARE(sizes(ordered[0].items), QList<qint64>({25, 10}));
    }

    void excludingRemoved()
    {
        const QList<SystemDataItem> items = {item("/a", 1), item("/b", 2), item("/c", 3)};
        // An empty id set keeps every finding and carries the free-byte figure into the result
        // unchanged.
        const SystemDataResult all = SystemData::excludingRemoved({}, 77, items);
        QCOMPARE(all.items, items);
        QCOMPARE(all.freeBytesAtMeasurement, 77);
        // Removing the middle finding's id keeps the other two in their order.
        const SystemDataResult some = SystemData::excludingRemoved({items[1].id}, 5, items);
        QCOMPARE(paths(some.items), QStringList({"/a", "/c"}));
    }

    void availableCapacity_data()
    {
        // -1 makes the fake reader report no available figure.
        QTest::addColumn<qint64>("available"); // -1: cannot be read
        QTest::addColumn<qint64>("expected");
        QTest::addRow("read") << qint64(123'456) << qint64(123'456);
        // An unreadable figure counts as zero free bytes; the call does not fail.
        QTest::addRow("unreadable") << qint64(-1) << qint64(0);
    }
    void availableCapacity()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, expected);
        // The reader captures the row's value. The total of 1,000,000 is fixed, and the last two
        // fields stay default.
        Volume::setReader([available] {
            return Volume::Info{1'000'000, available < 0 ? std::nullopt : std::optional<qint64>(available), {}, {}};
        });
        QCOMPARE(SystemData::availableCapacity(), expected);
    }
};

MORVANE_TEST_MAIN(SystemDataModelTest)
#include "tst_systemdatamodel.moc"
