/*
 * Tests the category table and the value types built from scan results. It checks each
 * CategoryType's position in allCases(), display name, symbol, safety level, subtitle and colour,
 * lookup by display name, and equality and hashing of JunkItem and CleanCategory. Subtitles are
 * checked with Places::select set to the macOS table, and cleanup selects the table
 * Places::buildTable() returns after each test function, so that choice does not carry into later
 * tests. The make functions are checked to give a fresh id on every call, so the same finding made
 * twice yields two distinct values.
 */
#include "TestMain.h"

#include "core/ScanModel.h"
#include "platform/Places.h"
#include "platform/Texts.h"

#include <QSet>

// Registers the enums with the meta-type system so they can be columns in data-driven tests.
Q_DECLARE_METATYPE(CategoryType)
Q_DECLARE_METATYPE(SafetyLevel)

class ScanModelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and undoes the switch to the macOS table made in
    // categoryTable.
    void cleanup() { Places::select(Places::buildTable()); }

    // One row per case in allCases() order; index is the position that case must hold.
    void categoryTable_data()
    {
        QTest::addColumn<CategoryType>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<SafetyLevel>("safety");
        QTest::addColumn<QString>("subtitle");
        const auto safe = SafetyLevel::safe;
        const auto caution = SafetyLevel::caution;
        QTest::addRow("xcodeCache") << CategoryType::xcodeCache << 0 << "Xcode Cache" << "hammer.fill" << safe
                                    << "Build artifacts & derived data. Regenerated automatically.";
        QTest::addRow("simulators") << CategoryType::simulators << 1 << "iOS Simulators" << "iphone" << safe
                                    << "Old iOS/iPadOS simulator runtimes no longer in use.";
        QTest::addRow("xcodeArchives") << CategoryType::xcodeArchives << 2 << "Xcode Archives" << "archivebox.fill"
                                       << caution << "Old app archives. Keep recent ones for re-submission.";
        QTest::addRow("appCaches") << CategoryType::appCaches << 3 << "App Caches" << "memorychip" << safe
                                   << "Temporary files created by apps. 100% safe to remove.";
        QTest::addRow("systemLogs") << CategoryType::systemLogs << 4 << "System Logs" << "doc.text.fill" << safe
                                    << "macOS diagnostic and crash logs.";
        QTest::addRow("iosBackups") << CategoryType::iosBackups << 5 << "iPhone Backups" << "icloud.and.arrow.up.fill"
                                    << caution << "iPhone/iPad backups stored locally on your Mac.";
        QTest::addRow("trashBin") << CategoryType::trashBin << 6 << "Trash" << "trash.fill" << safe
                                  << "Files waiting in Trash.";
        QTest::addRow("browserCaches") << CategoryType::browserCaches << 7 << "Browser Caches" << "safari.fill" << safe
                                       << "Cached web data from browsers.";
        QTest::addRow("dockerData") << CategoryType::dockerData << 8 << "Docker" << "shippingbox.fill" << caution
                                    << "Unused Docker images and containers.";
        QTest::addRow("timeMachine") << CategoryType::timeMachine << 9 << "Time Machine" << "clock.arrow.2.circlepath"
                                     << caution << "Local Time Machine snapshots stored on this Mac.";
        // The em dash (U+2014) with a blank on each side.
        QTest::addRow("systemData") << CategoryType::systemData << 10 << "Leftovers" << "externaldrive.fill" << caution
                                    << QString::fromUtf8("Hidden files macOS counts as System Data \xE2\x80\x94 iOS "
                                                         "firmware, VM swap, Mail attachments, Homebrew.");
    }
    void categoryTable()
    {
        QFETCH(CategoryType, type);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QFETCH(SafetyLevel, safety);
        QFETCH(QString, subtitle);
        Places::select(Places::Table::macOS); // the descriptions as macOS has them
        QCOMPARE(Category::allCases().at(size_t(index)), type);
        QCOMPARE(Category::rawValue(type), name);
        QCOMPARE(Category::symbol(type), symbol);
        QCOMPARE(Category::safety(type), safety);
        QCOMPARE(Category::subtitle(type), subtitle);
        QVERIFY(Category::color(type).isValid());
        // The display name leads back to the same case, so rawValue and fromRawValue undo each
        // other across the table.
        QCOMPARE(Category::fromRawValue(name), std::optional<CategoryType>(type));
    }

    void categoryCasesAndColours()
    {
        // Eleven cases, first xcodeCache and last systemData, matching the rows above.
        QCOMPARE(Category::allCases().size(), size_t(11));
        QCOMPARE(Category::allCases().front(), CategoryType::xcodeCache);
        QCOMPARE(Category::allCases().back(), CategoryType::systemData);
        // Every category has its own colour, so rows can be told apart.
        QSet<QRgb> colours;
        // Colours are compared by rgba, so any two cases sharing a colour would leave fewer than
        // eleven in the set.
        for (CategoryType t : Category::allCases())
            colours.insert(Category::color(t).rgba());
        QCOMPARE(colours.size(), 11);
        // Exactly one em dash, and the next check requires a blank on each side of it.
        QCOMPARE(Category::subtitle(CategoryType::systemData).count(QChar(0x2014)), 1);
        QVERIFY(Category::subtitle(CategoryType::systemData).contains(QString(" ") + QChar(0x2014) + " "));
        QCOMPARE(safetyLabel(SafetyLevel::safe), QStringLiteral("Safe"));
        // caution is labelled Review, not Caution.
        QCOMPARE(safetyLabel(SafetyLevel::caution), QStringLiteral("Review"));
    }

    void fromDisplayName_data()
    {
        // Lookup is exact: changed case, a trailing blank, a case name and the empty string all
        // miss, and System Data is not the display name of systemData.
        QTest::addColumn<QString>("name");
        QTest::addRow("System Data is no display name") << "System Data";
        QTest::addRow("lower-case trash") << "trash";
        QTest::addRow("upper-case name") << "XCODE CACHE";
        QTest::addRow("trailing blank") << "Docker ";
        QTest::addRow("case name instead of display name") << "systemData";
        QTest::addRow("empty") << "";
    }
    void fromDisplayName()
    {
        QFETCH(QString, name);
        QCOMPARE(Category::fromRawValue(name), std::nullopt);
    }

    void totalsAndFormattedSize()
    {
        // A category made with no items sums to 0 and formats like a zero byte count.
        const CleanCategory empty = CleanCategory::make(CategoryType::trashBin);
        QCOMPARE(empty.totalSize(), qint64(0));
        QCOMPARE(empty.formattedSize(), Texts::byteCount(0));

        // 1,500,000 + 0 + 5,000,000,000 = 5,001,500,000; the zero-sized item stays in the list.
        const CleanCategory c = CleanCategory::make(
            CategoryType::appCaches, {JunkItem::make("a", "/tmp/a", 1'500'000), JunkItem::make("b", "/tmp/b", 0),
                                      JunkItem::make("c", "/tmp/c", 5'000'000'000)});
        QCOMPARE(c.totalSize(), qint64(5'001'500'000));
        QCOMPARE(c.formattedSize(), QStringLiteral("5 GB"));
        QCOMPARE(c.items.size(), 3);
        QCOMPARE(c.items.at(0).name, QStringLiteral("a")); // the scanner's order is kept
    }

    void itemsAreValuesWithFreshIds()
    {
        // A local-time date, later compared with the same moment in UTC.
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        const JunkItem a = JunkItem::make("x.log", "/tmp/x.log", 42, when);
        const JunkItem b = JunkItem::make("x.log", "/tmp/x.log", 42, when);
        QVERIFY(!a.id.isNull());
        QVERIFY(a.id != b.id);
        // Two makes with identical arguments differ only in id, and that alone makes them unequal.
        QVERIFY(a != b); // same finding made twice: two items

        JunkItem copy = a;
        QCOMPARE(copy, a);
        QCOMPARE(qHash(copy), qHash(a));
        // copy equals a, so the set holds two elements, a and b.
        QSet<JunkItem> set{a, copy, b};
        QCOMPARE(set.size(), 2);

        // Each field takes part in equality.
        JunkItem other = a;
        other.name = "y.log";
        QVERIFY(other != a);
        other = a;
        other.path = "/tmp/y.log";
        QVERIFY(other != a);
        other = a;
        other.size = 43;
        QVERIFY(other != a);
        other = a;
        // An item with no date differs from one with a date.
        other.modifiedDate = std::nullopt;
        QVERIFY(other != a);
        other = a;
        other.modifiedDate = when.addSecs(1);
        QVERIFY(other != a);

        // The same moment in another time zone is the same date.
        other = a;
        // Dates are compared by moment, not time zone, and the hash agrees, so equal items hash
        // alike.
        other.modifiedDate = when.toUTC();
        QCOMPARE(other, a);
        QCOMPARE(qHash(other), qHash(a));
    }

    void categoriesGetFreshIds()
    {
        const JunkItem item = JunkItem::make("a", "/tmp/a", 10);
        const CleanCategory first = CleanCategory::make(CategoryType::systemLogs, {item});
        // The same item in both; only the category id differs.
        const CleanCategory again = CleanCategory::make(CategoryType::systemLogs, {item});
        QVERIFY(!first.id.isNull());
        QCOMPARE(again.type, first.type);
        QVERIFY(again.id != first.id);
        QVERIFY(again != first);
        CleanCategory copy = first;
        QCOMPARE(copy, first);
        // Clearing the items alone breaks equality, so items take part in comparison.
        copy.items.clear();
        QVERIFY(copy != first);
    }
};

MORVANE_TEST_MAIN(ScanModelTest)
#include "tst_scanmodel.moc"
