#include "TestMain.h"

#include "FixtureHome.h"

#include "platform/Defaults.h"

#include <QSignalSpy>

namespace {

// A store reading `file` as a new process does: from the file's text, through
// a path no store of this process has opened (QSettings shares what it has
// read between the stores of one process).
std::unique_ptr<Defaults> freshReader(const QString& file)
{
    static int n = 0;
    const QString copy = file + QStringLiteral(".reader%1.conf").arg(++n);
    QFile::remove(copy);
    if (QFile::exists(file) && !QFile::copy(file, copy))
        return nullptr;
    return std::make_unique<Defaults>(copy);
}

QByteArray fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class DefaultsTest : public QObject {
    Q_OBJECT
private slots:
    void booleans_data()
    {
        QTest::addColumn<QVariant>("written"); // invalid: nothing written
        QTest::addColumn<QByteArray>("text");  // else the store's file holds this line
        QTest::addColumn<int>("expected");     // -1: not a Boolean, else 0 or 1
        QTest::addRow("absent") << QVariant() << QByteArray() << -1;
        QTest::addRow("true written") << QVariant(true) << QByteArray() << 1;
        QTest::addRow("false written") << QVariant(false) << QByteArray() << 0;
        QTest::addRow("text true written") << QVariant(QStringLiteral("true")) << QByteArray() << 1;
        QTest::addRow("number written") << QVariant(1) << QByteArray() << -1;
        QTest::addRow("zero written") << QVariant(0) << QByteArray() << -1;
        QTest::addRow("real written") << QVariant(1.0) << QByteArray() << -1;
        QTest::addRow("bytes true written") << QVariant(QByteArray("true")) << QByteArray() << -1;
        QTest::addRow("other text written") << QVariant(QStringLiteral("yes")) << QByteArray() << -1;
        QTest::addRow("file true") << QVariant() << QByteArray("k=true") << 1;
        QTest::addRow("file false") << QVariant() << QByteArray("k=false") << 0;
        QTest::addRow("file TRUE") << QVariant() << QByteArray("k=TRUE") << -1;
        QTest::addRow("file 1") << QVariant() << QByteArray("k=1") << -1;
        QTest::addRow("file 0") << QVariant() << QByteArray("k=0") << -1;
        QTest::addRow("file empty value") << QVariant() << QByteArray("k=") << -1;
        QTest::addRow("file padded true") << QVariant() << QByteArray("k=\" true\"") << -1;
        QTest::addRow("file list") << QVariant() << QByteArray("k=true, false") << -1;
    }
    void booleans()
    {
        QFETCH(QVariant, written);
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        FixtureHome fx;
        const QString file = fx.home() + "/.config/test.conf";
        std::unique_ptr<Defaults> store;
        if (!text.isEmpty()) {
            fx.writeText(".config/test.conf", "[General]\n" + text + "\n");
            store = std::make_unique<Defaults>(file);
        } else {
            store = std::make_unique<Defaults>(file);
            if (written.isValid()) {
                if (written.typeId() == QMetaType::Bool)
                    store->setBool("k", written.toBool());
                else
                    store->setValue("k", written);
            }
        }
        const std::optional<bool> want = expected < 0 ? std::nullopt : std::optional<bool>(expected == 1);
        QCOMPARE(store->boolValue("k"), want);
        QCOMPARE(store->boolValue("k", true), want.value_or(true));
        QCOMPARE(store->boolValue("k", false), want.value_or(false));

        // A new process reads the same answer back from the file.
        auto reader = freshReader(file);
        QVERIFY(reader);
        QCOMPARE(reader->boolValue("k"), want);
        QCOMPARE(reader->boolValue("k", true), want.value_or(true));
    }

    void booleansAreKeptAsTexts()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool(Defaults::useTrash, false);
        d.setBool(Defaults::confirmDelete, true);
        const QByteArray text = fileText(d.filePath());
        QVERIFY2(text.contains("useTrash=false\n"), text.constData());
        QVERIFY2(text.contains("confirmDelete=true\n"), text.constData());
        auto reader = freshReader(d.filePath());
        QCOMPARE(reader->value(Defaults::useTrash), QVariant(QStringLiteral("false")));
        QCOMPARE(reader->boolValue(Defaults::useTrash, true), false);
        QCOMPARE(reader->boolValue(Defaults::confirmDelete, false), true);
    }

    void dataValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("json") << QByteArray(R"([{"date":"2026-01-01","bytes":{"Trash":12}}])");
        QTest::addRow("binary with NUL and newlines") << QByteArray("a\0b\nc\r\n=;#[x]", 14);
        QTest::addRow("not UTF-8") << QByteArray("\xff\xfe\x80 tail");
        QTest::addRow("text that reads like a Boolean") << QByteArray("true");
        QTest::addRow("large") << QByteArray(200'000, 'z');
    }
    void dataValues()
    {
        QFETCH(QByteArray, bytes);
        FixtureHome fx;
        Defaults& d = fx.defaults();
        QCOMPARE(d.data(Defaults::scanHistory), QByteArray());
        d.setData(Defaults::scanHistory, bytes);
        QCOMPARE(d.data(Defaults::scanHistory), bytes);
        QCOMPARE(d.boolValue(Defaults::scanHistory), std::nullopt);
        auto reader = freshReader(d.filePath());
        QCOMPARE(reader->data(Defaults::scanHistory), bytes);
        QCOMPARE(reader->boolValue(Defaults::scanHistory), std::nullopt);
    }

    void dataOfOtherKindsReadsEmpty()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool("b", true);
        d.setValue("s", QStringLiteral("text"));
        d.setValue("n", 7);
        for (const char* key : {"b", "s", "n", "missing"})
            QCOMPARE(d.data(key), QByteArray());
        auto reader = freshReader(d.filePath());
        for (const char* key : {"b", "s", "n", "missing"})
            QCOMPARE(reader->data(key), QByteArray());
    }

    void removeForgetsTheKey()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool(Defaults::includeDeveloperJunk, true);
        d.setData(Defaults::cleanHistory, "[1]");
        QVERIFY(d.contains(Defaults::includeDeveloperJunk));
        d.remove(Defaults::includeDeveloperJunk);
        d.remove(Defaults::cleanHistory);
        QVERIFY(!d.contains(Defaults::includeDeveloperJunk));
        QCOMPARE(d.boolValue(Defaults::includeDeveloperJunk), std::nullopt);
        QCOMPARE(d.boolValue(Defaults::includeDeveloperJunk, false), false);
        QCOMPARE(d.data(Defaults::cleanHistory), QByteArray());
        auto reader = freshReader(d.filePath());
        QVERIFY(!reader->contains(Defaults::includeDeveloperJunk));
        QVERIFY(!reader->contains(Defaults::cleanHistory));
    }

    void everyWriteSignalsItsKey()
    {
        FixtureHome fx;
        Defaults& d = Defaults::shared();
        QCOMPARE(&d, &fx.defaults());
        QSignalSpy spy(&d, &Defaults::changed);
        d.setBool(Defaults::showMenuBar, false);
        d.setBool(Defaults::showMenuBar, false); // the same value again still tells
        d.setData(Defaults::scanHistory, "[]");
        d.setValue(Defaults::cleanSchedule, QStringLiteral("weekly"));
        d.remove(Defaults::showMenuBar);
        d.remove("never-written");
        const QStringList expected = {Defaults::showMenuBar, Defaults::showMenuBar, Defaults::scanHistory,
                                      Defaults::cleanSchedule, Defaults::showMenuBar, "never-written"};
        QCOMPARE(spy.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(spy.at(i).at(0).toString(), expected.at(i));
    }

    void unreadableStoreReadsAsAbsent()
    {
        FixtureHome fx;
        // A folder where the store's file belongs: nothing can be read or kept.
        fx.makeDir(".config/blocked.conf");
        Defaults d(fx.home() + "/.config/blocked.conf");
        QCOMPARE(d.boolValue(Defaults::useTrash), std::nullopt);
        QCOMPARE(d.boolValue(Defaults::useTrash, true), true);
        QCOMPARE(d.data(Defaults::scanHistory), QByteArray());
        QSignalSpy spy(&d, &Defaults::changed);
        d.setBool(Defaults::useTrash, false);
        QCOMPARE(spy.size(), 1);
    }
};

MORVANE_TEST_MAIN(DefaultsTest)
#include "tst_defaults.moc"
