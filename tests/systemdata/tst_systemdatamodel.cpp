#include "TestMain.h"

#include "platform/Texts.h"
#include "platform/Volume.h"
#include "tools/systemdata/SystemDataModel.h"
#include "ui/components/Symbols.h"

namespace {

using Cat = SystemDataSubCategory;

SystemDataItem item(const QString& path, qint64 size = 0, Cat category = Cat::caches,
                    std::optional<ItemSafety> safety = std::nullopt)
{
    return SystemDataItem{QUuid::createUuid(), path.section('/', -1), path, size, category, safety, std::nullopt, true};
}

QStringList paths(const QList<SystemDataItem>& items)
{
    QStringList out;
    for (const SystemDataItem& i : items)
        out << i.path;
    return out;
}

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
    void cleanup() { Volume::setReader({}); }

    // Every subcategory has a known symbol, a name that reads back, an
    // explanation; the protected ones alone share the last chart colour.
    void categoryTable()
    {
        const QList<Cat>& all = SystemDataCategories::all();
        QCOMPARE(all.size(), 22);
        QCOMPARE(all.first(), Cat::applicationSupport);
        QCOMPARE(all.last(), Cat::otherLibrary);
        QSet<QString> names;
        for (Cat c : all) {
            const QString name = SystemDataCategories::displayName(c);
            names << name;
            QCOMPARE(SystemDataCategories::fromDisplayName(name), std::optional<Cat>(c));
            QVERIFY2(Symbols::contains(SystemDataCategories::symbolName(c)), qPrintable(name));
            QVERIFY(!SystemDataCategories::explanation(c).isEmpty());
            const bool shared = SystemDataCategories::color(c) == SystemDataCategories::color(Cat::vmSwap);
            QCOMPARE(shared, SystemDataCategories::defaultSafety(c) == ItemSafety::protected_);
        }
        QCOMPARE(names.size(), 22);
        QCOMPARE(SystemDataCategories::explanation(Cat::caches),
                 QString("Temporary cache files from all apps. Safe to delete \u2014 apps will regenerate them."));
    }

    void fromDisplayName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category"); // -1: none
        QTest::addRow("exact") << "Logs" << int(Cat::logs);
        QTest::addRow("lower case") << "logs" << -1;
        QTest::addRow("not a name") << "Homebrew Cache" << -1;
        QTest::addRow("homebrew") << "Homebrew" << int(Cat::homebrewCache);
        QTest::addRow("ampersand") << "VM & Swap" << int(Cat::vmSwap);
        QTest::addRow("empty") << "" << -1;
    }
    void fromDisplayName()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        const auto found = SystemDataCategories::fromDisplayName(text);
        QCOMPARE(found ? int(*found) : -1, category);
    }

    void effectiveSafety_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("override"); // -1: none
        QTest::addColumn<int>("expected");
        QTest::addRow("system library default") << int(Cat::systemLibrary) << -1 << int(ItemSafety::protected_);
        QTest::addRow("developer tools overridden") << int(Cat::developerTools) << int(ItemSafety::protected_)
                                                    << int(ItemSafety::protected_);
        QTest::addRow("containers review") << int(Cat::containers) << int(ItemSafety::review) << int(ItemSafety::review);
        QTest::addRow("other library default") << int(Cat::otherLibrary) << -1 << int(ItemSafety::review);
        QTest::addRow("caches default") << int(Cat::caches) << -1 << int(ItemSafety::safe);
        QTest::addRow("safe over protected default") << int(Cat::vmSwap) << int(ItemSafety::safe) << int(ItemSafety::safe);
    }
    void effectiveSafety()
    {
        QFETCH(int, category);
        QFETCH(int, override);
        QFETCH(int, expected);
        SystemDataItem i = item("/x", 1, Cat(category),
                                override < 0 ? std::nullopt : std::optional<ItemSafety>(ItemSafety(override)));
        QCOMPARE(int(i.effectiveSafety()), expected);
        QCOMPARE(i.isRemovable(), expected != int(ItemSafety::protected_));
    }

    // Totals: all findings, the removable ones, as byte texts; sums saturate.
    void totals()
    {
        QCOMPARE(SystemData::removableSizeText({}), Texts::byteCount(0));
        const QList<SystemDataItem> allProtected = {item("/a", 5'000'000, Cat::systemLibrary),
                                                    item("/b", 7, Cat::caches, ItemSafety::protected_)};
        QCOMPARE(SystemData::removableSizeText(allProtected), Texts::byteCount(0));
        QCOMPARE(SystemData::formattedTotal(allProtected), Texts::byteCount(5'000'007));
        const QList<SystemDataItem> mixed = {item("/a", 3'000, Cat::caches), item("/b", 9'000, Cat::vmSwap),
                                             item("/c", 1'000, Cat::otherLibrary)};
        QCOMPARE(SystemData::removableSize(mixed), 4'000);
        QCOMPARE(SystemData::totalSize(mixed), 13'000);
        const QList<SystemDataItem> huge = {item("/a", std::numeric_limits<qint64>::max()), item("/b", 10)};
        QCOMPARE(SystemData::totalSize(huge), std::numeric_limits<qint64>::max());
    }

    void readableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addRow("apple") << "com.apple.Safari" << "Safari";
        QTest::addRow("lower case first") << "com.apple.mail" << "Mail";
        QTest::addRow("group prefix, then com.") << "group.com.apple.notes" << "Apple.notes";
        QTest::addRow("com. only") << "com.example.tool" << "Example.tool";
        QTest::addRow("other reverse domain") << "org.videolan.vlc" << "Org.videolan.vlc";
        QTest::addRow("plain") << "Google" << "Google";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("com. alone") << "com." << "";
        QTest::addRow("group. alone") << "group." << "";
        QTest::addRow("google") << "com.google.Chrome" << "Chrome";
        QTest::addRow("microsoft") << "com.microsoft.teams2" << "Teams2";
        QTest::addRow("one prefix only") << "com.apple.com.apple.x" << "Apple.x";
        QTest::addRow("hidden folder") << ".mozilla" << ".mozilla";
        QTest::addRow("sharp s grows") << "\u00dfx" << "SSx";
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
        QTest::addRow("outer kept") << QStringList{"/a/b/c", "/a", "/a/b"} << QStringList{"/a"};
        QTest::addRow("sibling prefix is not inside") << QStringList{"/ab", "/a"} << QStringList{"/a", "/ab"};
        QTest::addRow("equal paths both kept") << QStringList{"/x/y", "/x/y"} << QStringList{"/x/y", "/x/y"};
        QTest::addRow("empty") << QStringList{} << QStringList{};
        QTest::addRow("closing slash") << QStringList{"/a/b", "/a/"} << QStringList{"/a/"};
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
        const QList<SystemDataItem> items = {item("/a", 5, Cat::logs), item("/b", 9, Cat::logs),
                                             item("/c", 5, Cat::logs)};
        const SystemDataGroup g = SystemData::group(Cat::logs, items);
        QCOMPARE(g.size, 19);
        QCOMPARE(paths(g.items), QStringList({"/b", "/a", "/c"}));

        const QList<SystemDataItem> mixed = {item("/l1", 10, Cat::logs), item("/c1", 30, Cat::caches),
                                             item("/l2", 25, Cat::logs), item("/v", 1, Cat::vmSwap)};
        const SystemDataGrouping map = SystemData::groupedBySubCategory(mixed);
        QCOMPARE(map.size(), size_t(3));
        QCOMPARE(paths(map.at(Cat::logs)), QStringList({"/l1", "/l2"}));
        QCOMPARE(SystemData::groups(map).size(), 3);
        const QList<SystemDataGroup> ordered = SystemData::orderedGroups(mixed);
        QCOMPARE(ordered[0].category, Cat::logs);
        QCOMPARE(ordered[1].category, Cat::caches);
        QCOMPARE(ordered[2].category, Cat::vmSwap);
        QVERIFY(SystemData::largerGroupFirst(ordered[0], ordered[1]));
        QVERIFY(!SystemData::largerGroupFirst(ordered[1], ordered[1]));
        QCOMPARE(sizes(ordered[0].items), QList<qint64>({25, 10}));
    }

    void excludingRemoved()
    {
        const QList<SystemDataItem> items = {item("/a", 1), item("/b", 2), item("/c", 3)};
        const SystemDataResult all = SystemData::excludingRemoved({}, 77, items);
        QCOMPARE(all.items, items);
        QCOMPARE(all.freeBytesAtMeasurement, 77);
        const SystemDataResult some = SystemData::excludingRemoved({items[1].id}, 5, items);
        QCOMPARE(paths(some.items), QStringList({"/a", "/c"}));
    }

    void availableCapacity_data()
    {
        QTest::addColumn<qint64>("available"); // -1: cannot be read
        QTest::addColumn<qint64>("expected");
        QTest::addRow("read") << qint64(123'456) << qint64(123'456);
        QTest::addRow("unreadable") << qint64(-1) << qint64(0);
    }
    void availableCapacity()
    {
        QFETCH(qint64, available);
        QFETCH(qint64, expected);
        Volume::setReader([available] {
            return Volume::Info{1'000'000, available < 0 ? std::nullopt : std::optional<qint64>(available), {}};
        });
        QCOMPARE(SystemData::availableCapacity(), expected);
    }
};

MORVANE_TEST_MAIN(SystemDataModelTest)
#include "tst_systemdatamodel.moc"
