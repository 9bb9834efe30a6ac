/*
 * Checks the text helpers that turn byte counts, dates, folder lists and counts into the sentences
 * the application shows, and checks the per-system wording table. Each check is a Qt data-driven
 * test: a _data slot adds rows of input and expected text, and the slot of the same name fetches
 * each row and compares one helper's output. Date checks pass a fixed reference time and a fixed
 * locale, so results do not depend on the clock or the machine. The two checks that change global
 * state (the default locale and the selected table) restore it through a scope guard, so later
 * tests see it unchanged.
 */
#include "TestMain.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"

#include <QDir>

#include <limits>

class TextsTest : public QObject {
    Q_OBJECT
private slots:
    // Byte counts step by 1000, not 1024. KB shows whole numbers, MB one decimal, and GB and above
    // two, with trailing zeros dropped. A value that rounds up to 1000 of one unit moves to the
    // next: 999,500 bytes is 999.5 KB, which rounds to 1000 KB and reads 1 MB.
    void byteCount_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero reads as a word with the KB unit rather than "0 bytes", while 1 takes the singular.
        QTest::addRow("zero") << qint64(0) << "Zero KB";
        QTest::addRow("one byte") << qint64(1) << "1 byte";
        QTest::addRow("bytes") << qint64(999) << "999 bytes";
        QTest::addRow("1 KB boundary") << qint64(1000) << "1 KB";
        QTest::addRow("KB rounds half up") << qint64(1500) << "2 KB";
        QTest::addRow("KB rounds down") << qint64(1499) << "1 KB";
        QTest::addRow("KB just below MB") << qint64(999'499) << "999 KB";
        QTest::addRow("rounds up into MB") << qint64(999'500) << "1 MB";
        QTest::addRow("MB one decimal") << qint64(1'234'567) << "1.2 MB";
        QTest::addRow("MB trailing zero dropped") << qint64(2'000'000) << "2 MB";
        QTest::addRow("rounds up into GB") << qint64(999'950'000) << "1 GB";
        QTest::addRow("GB two decimals") << qint64(1'234'567'890) << "1.23 GB";
        QTest::addRow("GB one trailing zero dropped") << qint64(1'500'000'000) << "1.5 GB";
        // 999,949,999 bytes is 999.949999 MB, which rounds to 999.9 at one decimal and so stays in
        // MB; 50,001 more bytes would round to 1000.0 and read 1 GB.
        QTest::addRow("MB just below GB") << qint64(999'949'999) << "999.9 MB";
        QTest::addRow("GB just below TB") << qint64(999'994'999'999) << "999.99 GB";
        QTest::addRow("rounds up into TB") << qint64(999'995'000'000) << "1 TB";
        QTest::addRow("TB") << qint64(2'345'000'000'000) << "2.35 TB";
        // The extremes show that nothing overflows: the largest qint64 divided by 10^15 is
        // 9223.372..., shown with two decimals. The smallest keeps its sign, as does -1500, which
        // rounds away from zero to -2 KB.
        QTest::addRow("largest count") << std::numeric_limits<qint64>::max() << "9223.37 PB";
        QTest::addRow("smallest count") << std::numeric_limits<qint64>::min() << "-9223.37 PB";
        QTest::addRow("negative") << qint64(-1500) << "-2 KB";
    }
    void byteCount()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Texts::byteCount(bytes), text);
    }

    // Seconds before a fixed reference time, with the expected text in both styles. Only the
    // largest whole unit is named: 5 min 10 s reads 5 minutes, 15 days reads 2 weeks (15/7 floors
    // to 2), and 800 days reads 2 years. Days have no abbreviation.
    void relativeDate_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("abbreviated");
        QTest::addRow("now") << qint64(0) << "now" << "now";
        QTest::addRow("one second") << qint64(1) << "1 second ago" << "1 sec. ago";
        QTest::addRow("minutes") << qint64(5 * 60 + 10) << "5 minutes ago" << "5 min. ago";
        QTest::addRow("one hour") << qint64(3600) << "1 hour ago" << "1 hr. ago";
        QTest::addRow("days") << qint64(3 * 86400) << "3 days ago" << "3 days ago";
        QTest::addRow("one day") << qint64(86400 + 5) << "1 day ago" << "1 day ago";
        QTest::addRow("weeks") << qint64(15 * 86400) << "2 weeks ago" << "2 wk. ago";
        QTest::addRow("months") << qint64(65 * 86400) << "2 months ago" << "2 mo. ago";
        QTest::addRow("years") << qint64(800 * 86400) << "2 years ago" << "2 yr. ago";
        // A negative distance is a date after the reference and switches to the "in ..." form.
        QTest::addRow("future") << qint64(-120) << "in 2 minutes" << "in 2 min.";
    }
    void relativeDate()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, full);
        QFETCH(QString, abbreviated);
        // A fixed reference keeps the result independent of the clock; the date under test is
        // built back from it, so every row measures exactly secondsAgo.
        const QDateTime now(QDate(2026, 12, 14), QTime(14, 0));
        const QDateTime date = now.addSecs(-secondsAgo);
        QCOMPARE(Texts::relativeDate(date, now, Texts::RelativeStyle::Full), full);
        QCOMPARE(Texts::relativeDate(date, now, Texts::RelativeStyle::Abbreviated), abbreviated);
    }

    // A null QDateTime yields an empty string from each date helper rather than a placeholder.
    void invalidDatesGiveEmptyTexts()
    {
        QCOMPARE(Texts::mediumDate(QDateTime()), QString());
        QCOMPARE(Texts::mediumDateShortTime(QDateTime()), QString());
        QCOMPARE(Texts::relativeDate(QDateTime(), QDateTime::currentDateTime()), QString());
    }

    // The medium date (no weekday, abbreviated month, the locale's order) and
    // the short time, each in the locale's own form.
    void datesInTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateAndTime");
        QTest::addRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Dec 4, 2026"
                                    << "Dec 4, 2026, 2:05 PM";
        QTest::addRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "4 Dec 2026"
                                         << "4 Dec 2026, 14:05";
        QTest::addRow("German") << QLocale(QLocale::German, QLocale::Germany) << "4. Dez. 2026"
                                << "4. Dez. 2026, 14:05";
        QTest::addRow("weekday last (Japanese)") << QLocale(QLocale::Japanese, QLocale::Japan)
                                                 << QString::fromUtf8("2026年12月4日")
                                                 << QString::fromUtf8("2026年12月4日, 14:05");
        QTest::addRow("weekday last after a comma (Hungarian)")
            << QLocale(QLocale::Hungarian, QLocale::Hungary) << "2026. dec. 4." << "2026. dec. 4., 14:05";
    }
    // One wall-clock time is formatted in each row's locale; it is after noon, so the 12-hour and
    // 24-hour forms differ.
    void datesInTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        QFETCH(QString, dateAndTime);
        const QDateTime d(QDate(2026, 12, 4), QTime(14, 5));
        QCOMPARE(Texts::mediumDate(d, locale), date);
        QCOMPARE(Texts::mediumDateShortTime(d, locale), dateAndTime);
    }

    // Without a locale the texts follow the default one, which is the
    // system's unless set (the tests pin US English).
    void datesFollowTheDefaultLocale()
    {
        const QDateTime d(QDate(2026, 12, 4), QTime(14, 5));
        QCOMPARE(Texts::mediumDate(d), QStringLiteral("Dec 4, 2026"));
        // Captures the default in force now, which the harness has pinned, so the guard can put it
        // back. The guard runs even when a QCOMPARE below fails and returns early.
        const QLocale pinned;
        auto restore = qScopeGuard([&] { QLocale::setDefault(pinned); });
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(Texts::mediumDateShortTime(d), QString::fromUtf8("4 déc. 2026, 14:05"));
    }

    // The words of each system in the texts the application shows.
    // What a job says of the folders it left out because they did not
    // answer: each named with the home as "~", and the verb agrees.
    void leftOut_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("text");
        // The home is read at run time, so the rows match whatever home the test runs under. Paths
        // inside it come back with "~" in its place; paths outside it come back unchanged.
        const QString home = QDir::homePath();
        // An empty list gives an empty string, so a caller can test the result to decide whether
        // to show anything.
        QTest::addRow("none") << QStringList() << QString();
        QTest::addRow("one in the home") << QStringList{home + "/Music"} << "~/Music did not answer and was left out";
        QTest::addRow("two") << QStringList{home + "/Music", "/mnt/nas"}
                             << "~/Music and /mnt/nas did not answer and were left out";
        // Three or more names get commas between the first ones and "and" before the last, with no
        // comma before "and".
        QTest::addRow("three") << QStringList{"/a", "/b", "/c"} << "/a, /b and /c did not answer and were left out";
    }
    void leftOut()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, text);
        QCOMPARE(Texts::leftOut(folders), text);
    }

    // Names in a sentence: commas, and "and" before the last.
    void listed_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addRow("none") << QStringList() << QString();
        QTest::addRow("one") << QStringList{"Firefox"} << "Firefox";
        QTest::addRow("two") << QStringList{"Firefox", "Chromium"} << "Firefox and Chromium";
        QTest::addRow("four") << QStringList{"a", "b", "c", "d"} << "a, b, c and d";
    }
    void listed()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(Texts::listed(names), text);
    }

    // A footer's line while some listed items are locked: the noun and the
    // verbs agree with the count.
    void lockedNotice_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addRow("one") << 1 << "1 leftover cannot be moved to the Trash and stays where it is. It shows why.";
        // The caller passes both noun forms; the helper picks one by count and also switches
        // "stays/it/It" to "stay/they/Each".
        QTest::addRow("two") << 2 << "2 leftovers cannot be moved to the Trash and stay where they are. Each shows why.";
    }
    void lockedNotice()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(Texts::lockedNotice(count, "leftover", "leftovers"), text);
    }

    // Each row of the table below becomes two data rows, one per table, named from the row's key;
    // the same key selects the getter in platformWords.
    void platformWords_data()
    {
        using Places::Table;
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text");
        // Plain C strings are used for the rows; they become QString when streamed into the data
        // rows.
        const struct {
            const char* word;
            const char* macOS;
            const char* onLinux;
        } rows[] = {
            {"reveal", "Show in Finder", "Show in File Manager"},
            {"open the Trash", "Open the Trash in Finder", "Open the Trash in the file manager"},
            {"welcome", "Morvane finds what the Finder hides", "Morvane finds what the file manager hides"},
            {"computer", "Mac", "computer"},
            {"boot volume", "Macintosh HD", "Computer"},
            {"developer caches", "Xcode, npm, Docker", "pip, npm, yarn, Go build, Cargo, Gradle"},
            {"access settings", "yes", "no"},
            {"welcome lead",
             "App caches, old iPhone backups, browser leftovers, logs and the residue apps leave behind when you "
             "drag them to the Trash.",
             "App caches, browser leftovers, logs and the residue apps leave behind when you remove them."},
            {"access lead",
             "Without this permission macOS hides the caches and backups that take up the most room, and Morvane "
             "reports far less than is really there.",
             "Linux has no such permission: Morvane sees every folder your account can read."},
        };
        for (const auto& row : rows) {
            // The %s format takes the key's raw char pointer, giving row names such as "reveal,
            // macOS".
            QTest::addRow("%s, macOS", row.word) << Table::macOS << row.word << row.macOS;
            QTest::addRow("%s, Linux", row.word) << Table::Linux << row.word << row.onLinux;
        }
    }
    void platformWords()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, word);
        QFETCH(QString, text);
        // Maps each key to a getter; the lambdas capture table by reference and are only called
        // within this function. The boolean from hasAccessSettings is turned into "yes"/"no" so
        // that every row compares strings.
        const QHash<QString, std::function<QString()>> words = {
            {"reveal", [&] { return PlatformWords::showInFileManager(table); }},
            {"open the Trash", [&] { return PlatformWords::openTrashInFileManager(table); }},
            {"welcome", [&] { return PlatformWords::findsWhatTheFileManagerHides(table); }},
            {"computer", [&] { return PlatformWords::computer(table); }},
            {"boot volume", [&] { return PlatformWords::bootVolumeFallbackName(table); }},
            {"developer caches", [&] { return PlatformWords::developerCacheExamples(table); }},
            {"access settings", [&] { return QString(PlatformWords::hasAccessSettings(table) ? "yes" : "no"); }},
            {"welcome lead", [&] { return PlatformWords::welcomeLead(table); }},
            {"access lead", [&] { return PlatformWords::accessLead(table); }},
        };
        // Checked first because operator[] on a missing key would insert an empty std::function,
        // and calling that throws instead of failing the test cleanly.
        QVERIFY(words.contains(word));
        QCOMPARE(words[word](), text);

        // Without a table the selected one answers.
        const Places::Table saved = Places::selected();
        Places::select(table);
        auto restore = qScopeGuard([&] { Places::select(saved); });
        // The overload without a table must give the same words as passing the selected table
        // explicitly.
        QCOMPARE(PlatformWords::showInFileManager(), PlatformWords::showInFileManager(table));
    }
};

MORVANE_TEST_MAIN(TextsTest)
#include "tst_texts.moc"
