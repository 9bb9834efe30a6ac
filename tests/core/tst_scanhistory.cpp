/*
 * Tests ScanHistory, which keeps two stored lists of entries, scans and cleans, under the keys
 * scan_history and clean_history of the Defaults store a FixtureHome provides. Each test builds a
 * fresh fixture and constructs a ScanHistory over its defaults. It then records entries or
 * preloads stored bytes, and checks both the in-memory list and the compact JSON left in the
 * store. Reading back is checked by constructing a second ScanHistory over the same defaults,
 * which loads what the first wrote. The tests pin the stored JSON layout, how unreadable stored
 * values are treated, the thirty-entry cap and the rule that nothing is written when there is
 * nothing to record.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/ScanHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The stored history of scans and cleans.
class ScanHistoryTest : public QObject {
    Q_OBJECT

    static QList<CleanCategory> someCategories()
    {
        // Two categories summing to 1000 + 500 = 1500 and 7 bytes, so a recorded scan totals 1507
        // and maps each category's display name to its own sum.
        return {CleanCategory::make(CategoryType::xcodeCache, {JunkItem::make("a", "/a", 1000), JunkItem::make("b", "/b", 500)}),
                CleanCategory::make(CategoryType::systemData, {JunkItem::make("c", "/c", 7)})};
    }

private slots:
    void recordedScanHasTheStoredForm()
    {
        FixtureHome fx;
        ScanHistory history(fx.defaults());
        QSignalSpy changed(&history, &ScanHistory::scansChanged);
        // Taken before recording so the entry's date can be checked to lie between this moment
        // (less a millisecond) and the moment right after the record.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        history.recordScan(someCategories());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(history.scans().size(), 1);
        const ScanHistoryEntry& e = history.scans().first();
        QCOMPARE(e.totalJunk, 1507);
        // Keys are display names, not case names: systemData is stored as Leftovers.
        QCOMPARE(e.categories, (QMap<QString, qint64>{{"Xcode Cache", 1500}, {"Leftovers", 7}}));
        QVERIFY(e.date >= before.addMSecs(-1) && e.date <= QDateTime::currentDateTimeUtc());

        const QByteArray stored = fx.defaults().data("scan_history");
        // Parsing the stored bytes and writing them again in compact form must give the same
        // bytes, so the store holds JSON without added whitespace.
        QCOMPARE(stored, QJsonDocument::fromJson(stored).toJson(QJsonDocument::Compact)); // compact
        QVERIFY(!stored.contains('\n') && !stored.contains("\": "));
        const QJsonArray array = QJsonDocument::fromJson(stored).array();
        QCOMPARE(array.size(), 1);
        const QJsonObject o = array.first().toObject();
        // QJsonObject::keys() returns the keys sorted, so this pins the exact member set: four
        // members and nothing extra.
        QCOMPARE(o.keys(), (QStringList{"categories", "date", "id", "totalJunk"}));
        // The id is written as an upper-case UUID without braces; the pattern on the next line
        // checks the 8-4-4-4-12 hex layout.
        QCOMPARE(o.value("id").toString(), e.id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(o.value("id").toString()).hasMatch());
        // The date is a floating-point count of seconds after the reference moment built on the
        // next line; times 1000 and rounded, it must equal the entry's offset in milliseconds.
        const double seconds = o.value("date").toDouble();
        QCOMPARE(qint64(std::llround(seconds * 1000)), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).msecsTo(e.date));
        // Byte counts appear as bare JSON numbers, not quoted text.
        QVERIFY(stored.contains("\"totalJunk\":1507"));
        QVERIFY(stored.contains("\"Xcode Cache\":1500"));
        QVERIFY(stored.contains("\"Leftovers\":7"));

        // A new process reads the same list back.
        ScanHistory again(fx.defaults());
        QCOMPARE(again.scans(), history.scans());
        // Only the scan list was written, so the new instance's clean list loads empty.
        QVERIFY(again.cleans().isEmpty());
    }

    // A list written elsewhere in the stored form reads back exactly.
    void foreignListReadsBack()
    {
        FixtureHome fx;
        // Member order differs between the two objects, the second has an empty categories object
        // and a whole-number date, so reading must not depend on member order or on a fractional
        // part.
        const QByteArray foreign =
            R"([{"totalJunk":52428800,"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":760000000.25,)"
            R"("categories":{"App Caches":52428800}},)"
            R"({"categories":{},"date":700000000,"id":"00000000-0000-0000-0000-000000000000","totalJunk":0}])";
        // Stored under the clean key, so it is read into cleans().
        fx.defaults().setData("clean_history", foreign);
        ScanHistory history(fx.defaults());
        QCOMPARE(history.cleans().size(), 2);
        const ScanHistoryEntry& first = history.cleans().first();
        // The upper-case stored text equals a lower-case braced QUuid because QUuid compares the
        // parsed value, not the text.
        QCOMPARE(first.id, QUuid("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
        QCOMPARE(first.totalJunk, 52428800);
        QCOMPARE(first.categories.value("App Caches"), 52428800);
        // 760000000.25 seconds become 760000000250 milliseconds after referenceDate(), so the
        // quarter second is kept.
        QCOMPARE(ScanHistory::referenceDate().msecsTo(first.date), 760000000250);
        // A whole-number date is exactly addSecs of that count.
        QCOMPARE(history.cleans().at(1).date, ScanHistory::referenceDate().addSecs(700000000));
        // Encoding it again gives the same values.
        QCOMPARE(ScanHistory::decode(ScanHistory::encode(history.cleans())), history.cleans());
    }

    void unreadableStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Each row is a stored value the loader must reject as a whole: bad JSON, the wrong
        // top-level shape, wrong element types, or one member with the wrong type or form.
        QTest::addRow("not JSON") << QVariant(QByteArray("{{not json"));
        QTest::addRow("an object, not an array") << QVariant(QByteArray(R"({"id":"x"})"));
        QTest::addRow("an array of numbers") << QVariant(QByteArray("[1,2]"));
        QTest::addRow("a member missing") << QVariant(QByteArray(
            R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1,"totalJunk":5}])"));
        QTest::addRow("fractional bytes") << QVariant(QByteArray(
            R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1,"totalJunk":5.5,"categories":{}}])"));
        QTest::addRow("a text for bytes") << QVariant(QByteArray(
            R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1,"totalJunk":5,"categories":{"Docker":"5"}}])"));
        QTest::addRow("an id that is no UUID") << QVariant(QByteArray(
            R"([{"id":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}","date":1,"totalJunk":5,"categories":{}}])"));
        QTest::addRow("a date that is a text") << QVariant(QByteArray(
            R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":"2024-01-01","totalJunk":5,"categories":{}}])"));
        QTest::addRow("a date out of range") << QVariant(QByteArray(
            R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1e300,"totalJunk":5,"categories":{}}])"));
        // The last two rows store a value that is not a byte array.
        QTest::addRow("a text instead of data") << QVariant(QString("[]"));
        QTest::addRow("a Boolean instead of data") << QVariant(true);
    }
    // Read as an empty list, left untouched until the next record replaces it.
    void unreadableStoredValues()
    {
        QFETCH(QVariant, stored);
        FixtureHome fx;
        fx.defaults().setValue("scan_history", stored);
        // Read back through the store, so the comparisons below use the form the store keeps.
        const QVariant asStored = fx.defaults().value("scan_history");
        ScanHistory history(fx.defaults());
        QVERIFY(history.scans().isEmpty());
        // Loading an unreadable value neither rewrites nor removes it.
        QCOMPARE(fx.defaults().value("scan_history"), asStored);

        history.recordClean(10, {}); // a clean writes only its own list
        QCOMPARE(fx.defaults().value("scan_history"), asStored);

        // A scan record replaces the bad value with a freshly encoded one-entry list that decodes
        // to the in-memory list.
        history.recordScan(someCategories());
        QCOMPARE(history.scans().size(), 1);
        QCOMPARE(ScanHistory::decode(fx.defaults().data("scan_history")), history.scans());
    }

    void keepsTheThirtyNewest()
    {
        FixtureHome fx;
        ScanHistory history(fx.defaults());
        // Scan i totals i bytes, so the totals identify entries: after 31 records the list holds
        // totals 31 down to 2.
        for (int i = 1; i <= 31; ++i)
            history.recordScan({CleanCategory::make(CategoryType::appCaches, {JunkItem::make("x", "/x", i)})});
        QCOMPARE(history.scans().size(), 30);
        QCOMPARE(history.scans().first().totalJunk, 31); // newest first
        QCOMPARE(history.scans().last().totalJunk, 2);   // the first one dropped
        // The stored list is cut to thirty as well, not only the in-memory one.
        QCOMPARE(ScanHistory(fx.defaults()).scans(), history.scans());
    }

    // A longer list written by other means loads in full and is cut at the next record.
    void longerStoredListIsCutAtTheNextRecord()
    {
        FixtureHome fx;
        QList<ScanHistoryEntry> many;
        for (int i = 0; i < 40; ++i)
            many.append({QUuid::createUuid(), ScanHistory::referenceDate().addSecs(i), i, {{"Trash", i}}});
        fx.defaults().setData("clean_history", ScanHistory::encode(many));
        ScanHistory history(fx.defaults());
        // Loading keeps all forty; only a record trims.
        QCOMPARE(history.cleans().size(), 40);
        // The new clean goes to the front and the list is cut to thirty: new, then stored entries
        // 0 to 28, so index 1 holds the first stored entry.
        history.recordClean(1, {{CategoryType::trashBin, 1}});
        QCOMPARE(history.cleans().size(), 30);
        QCOMPARE(history.cleans().at(1), many.first());
        QCOMPARE(ScanHistory(fx.defaults()).cleans().size(), 30);
    }

    void nothingToRecord_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("an empty scan") << "scan";
        QTest::addRow("a clean of zero bytes") << "clean0";
        QTest::addRow("a clean of negative bytes") << "clean-1";
    }
    void nothingToRecord()
    {
        QFETCH(QString, what);
        FixtureHome fx;
        // One existing entry in each list gives a baseline that must stay as it is.
        const QByteArray existing = ScanHistory::encode({{QUuid::createUuid(), ScanHistory::referenceDate(), 5, {}}});
        fx.defaults().setData("scan_history", existing);
        fx.defaults().setData("clean_history", existing);
        ScanHistory history(fx.defaults());
        // Counts the store's changed signal, so a write under either key would be seen.
        QSignalSpy written(&fx.defaults(), &Defaults::changed);
        if (what == "scan")
            history.recordScan({});
        else
            history.recordClean(what == "clean0" ? 0 : -1, {{CategoryType::dockerData, 0}});
        QCOMPARE(written.count(), 0);
        QCOMPARE(history.scans().size(), 1);
        QCOMPARE(history.cleans().size(), 1);
    }

    void cleanRecordsItsCategoriesByDisplayName()
    {
        FixtureHome fx;
        ScanHistory history(fx.defaults());
        QSignalSpy changed(&history, &ScanHistory::cleansChanged);
        // A clean with no categories is still recorded, because its total is positive.
        history.recordClean(1, {});
        history.recordClean(3000, {{CategoryType::dockerData, 1000}, {CategoryType::iosBackups, 2000}});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(history.cleans().size(), 2);
        // first() is the newer clean; its enum cases are stored under their display names.
        QCOMPARE(history.cleans().first().categories,
                 (QMap<QString, qint64>{{"Docker", 1000}, {"iPhone Backups", 2000}}));
        QVERIFY(history.cleans().last().categories.isEmpty());
        // An empty category map is written as an empty JSON object, not left out.
        QVERIFY(fx.defaults().data("clean_history").contains("\"categories\":{}"));
        // categoryTotals turns per-case byte pairs into display-name pairs.
        QCOMPARE(ScanHistory::categoryTotals({{CategoryType::trashBin, 4}}),
                 (QList<QPair<QString, qint64>>{{"Trash", 4}}));
        // cleanList is read through the meta-object property system, giving a list of maps keyed
        // by the entry's member names.
        const QVariantMap qml = history.property("cleanList").toList().first().toMap();
        QCOMPARE(qml.value("totalJunk").toLongLong(), 3000);
        QCOMPARE(qml.value("categories").toMap().value("Docker").toLongLong(), 1000);
    }
};

MORVANE_TEST_MAIN(ScanHistoryTest)
#include "tst_scanhistory.moc"
