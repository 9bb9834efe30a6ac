/*
 * Checks the smart-scan screen's rule functions from SmartScanRules, CleanRules, AppStateNotes and
 * ElsewhereStripModel through Qt Test data tables. Each `_data` slot adds named rows of inputs and
 * expected texts or flags, and the slot of the same name fetches one row at a time and compares
 * what the function returns. The functions are called straight on their arguments, with no scan or
 * clean running, so each row fixes a whole state by itself. Some texts depend on the process-wide
 * places table: those tests call Places::select first, and cleanup puts the build's table back
 * after every test function so one test's choice never reaches the next.
 */
#include "TestMain.h"

#include "core/AppStateNotes.h"
#include "platform/Places.h"
#include "platform/Texts.h"
#include "tools/smartscan/CleanRules.h"
#include "tools/smartscan/ElsewhereStripModel.h"
#include "tools/smartscan/SmartScanRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Kind = AppState::ScanStateKind;

// Registers PutBackProblem with Qt's meta-type system. addColumn and QFETCH need this to store and
// fetch the QList of problems used by the bannerPutBack rows.
Q_DECLARE_METATYPE(AppState::PutBackProblem)

// The smart-scan screen's texts and choices, as pure functions of the state
// they are given: header, content, alert, preview, footer, banner and the
// strip of the other tools' findings.
class SmartScanRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The build's places table unless a test selects another.
    void cleanup() { Places::select(Places::buildTable()); }

    // Idle and Scanning ignore the total. Done, Cleaning and CleanDone show the total in decimal
    // units followed by "found", so 1'500'000 becomes "1.5 MB" and 12'000 becomes "12 KB". A total
    // of 1 takes the singular "byte". A zero or negative total falls back to the plain tool name.
    void headerTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("title");
        QTest::addRow("idle") << int(AppState::Idle) << qint64(5'000'000) << "Smart Scan";
        QTest::addRow("scanning with bytes found") << int(AppState::Scanning) << qint64(5'000'000) << "Scanning";
        QTest::addRow("done") << int(AppState::Done) << qint64(1'500'000) << "1.5 MB found";
        QTest::addRow("cleaning") << int(AppState::Cleaning) << qint64(12'000) << "12 KB found";
        QTest::addRow("clean done, some left") << int(AppState::CleanDone) << qint64(1) << "1 byte found";
        QTest::addRow("clean done, nothing left") << int(AppState::CleanDone) << qint64(0) << "Smart Scan";
        QTest::addRow("done with zero-byte categories") << int(AppState::Done) << qint64(0) << "Smart Scan";
        // A negative total is handled like zero. It never turns into a negative size.
        QTest::addRow("negative total") << int(AppState::Done) << qint64(-5) << "Smart Scan";
    }
    void headerTitle()
    {
        QFETCH(int, kind);
        QFETCH(qint64, total);
        QFETCH(QString, title);
        // The header title is a pure function of the state and the byte total. No other state is
        // needed to reproduce a row.
        QCOMPARE(SmartScanRules::headerTitle(Kind(kind), total), title);
    }

    // The path column is a QVariant, so an invalid value can mean that no path was reported at
    // all. That leaves activity.currentPath unset, which is not the same as setting it to an empty
    // string. The lastClean column uses an invalid QDateTime the same way, and the slot turns it
    // into std::nullopt.
    void statusLine_data()
    {
        const QString home = QDir::homePath();
        // A fixed "now" keeps the relative-date wording the same on every run. The statusLine slot
        // builds the same moment again, so the rows and the call agree on the clock.
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QVariant>("path"); // invalid: none reported
        QTest::addColumn<QDateTime>("lastClean");
        QTest::addColumn<int>("categories");
        QTest::addColumn<qint64>("items");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("stopped");
        // While scanning, with neither a category nor a path reported yet, the status line is
        // empty.
        QTest::addRow("scanning, before the first report")
            << int(AppState::Scanning) << "" << QVariant() << QDateTime() << 0 << qint64(0) << "" << false;
        // A category without a path shows only the category name, with no separator.
        QTest::addRow("scanning, category without a path")
            << int(AppState::Scanning) << "App Caches" << QVariant() << QDateTime() << 0 << qint64(0) << "App Caches" << false;
        // A path under the home folder is shortened with "~". For example, home +
        // "/Library/Caches/x" shows as "~/Library/Caches/x", joined to the category by " · ".
        QTest::addRow("scanning inside the home folder")
            << int(AppState::Scanning) << "App Caches" << QVariant(home + "/Library/Caches/x") << QDateTime() << 0
            << qint64(0) << QString::fromUtf8("App Caches · ~/Library/Caches/x") << false;
        // A path outside the home folder is shown in full, because there is no home prefix to
        // shorten.
        QTest::addRow("scanning outside the home folder")
            << int(AppState::Scanning) << "System Logs" << QVariant(QString("/var/log")) << QDateTime() << 0
            << qint64(0) << QString::fromUtf8("System Logs · /var/log") << false;
        // Idle with no recorded clean gives a fixed text.
        QTest::addRow("idle, nothing cleaned in this run")
            << int(AppState::Idle) << "" << QVariant() << QDateTime() << 0 << qint64(0) << "Nothing scanned yet" << false;
        // The expected text is built with Texts::relativeDate on the same two moments, 300 seconds
        // apart. The test therefore pins down only the "Last clean " prefix and leaves the date
        // wording to Texts.
        QTest::addRow("idle after a clean")
            << int(AppState::Idle) << "" << QVariant() << now.addSecs(-300) << 0 << qint64(0)
            << "Last clean " + Texts::relativeDate(now.addSecs(-300), now) << false;
        // Outside Scanning and Idle the line gives the counts. Numbers are not grouped, so 1234
        // stays "1234".
        QTest::addRow("done") << int(AppState::Done) << "" << QVariant() << QDateTime() << 3 << qint64(1234)
                              << QString::fromUtf8("3 categories · 1234 items") << false;
        // A count of one takes the singular nouns "category" and "item". lastClean is set here,
        // but CleanDone still shows counts, not the last-clean date.
        QTest::addRow("one of each, no singular") << int(AppState::CleanDone) << "" << QVariant() << now << 1
                                                  << qint64(1) << QString::fromUtf8("1 category · 1 item") << false;
        // Done with nothing found still shows both counts, using the plural for zero.
        QTest::addRow("found nothing") << int(AppState::Done) << "" << QVariant() << QDateTime() << 0 << qint64(0)
                                       << QString::fromUtf8("0 categories · 0 items") << false;
        // While cleaning, the category name from the activity is not used. Only the counts appear.
        QTest::addRow("cleaning") << int(AppState::Cleaning) << "Docker" << QVariant() << QDateTime() << 2
                                  << qint64(7) << QString::fromUtf8("2 categories · 7 items") << false;
        // The stopped flag adds "Scan stopped · " in front of the counts line.
        QTest::addRow("stopped with results") << int(AppState::Done) << "" << QVariant() << QDateTime() << 2
                                              << qint64(5) << QString::fromUtf8("Scan stopped · 2 categories · 5 items")
                                              << true;
        QTest::addRow("stopped, then cleaned") << int(AppState::CleanDone) << "" << QVariant() << QDateTime() << 1
                                               << qint64(1) << QString::fromUtf8("Scan stopped · 1 category · 1 item")
                                               << true;
        // In Idle the stopped flag changes nothing. The idle text is the same as in the unstopped
        // Idle row.
        QTest::addRow("stopped before any category")
            << int(AppState::Idle) << "" << QVariant() << QDateTime() << 0 << qint64(0) << "Nothing scanned yet" << true;
    }
    void statusLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(QVariant, path);
        QFETCH(QDateTime, lastClean);
        QFETCH(int, categories);
        QFETCH(qint64, items);
        QFETCH(QString, line);
        QFETCH(bool, stopped);
        // Only categoryName and, when given, currentPath are set. Every other field of the
        // activity keeps its default.
        AppState::ScanActivity activity;
        activity.categoryName = category;
        if (path.isValid())
            activity.currentPath = path.toString();
        // std::optional(lastClean) deduces optional<QDateTime>, so both branches of the
        // conditional have the same type.
        const std::optional<QDateTime> cleaned = lastClean.isValid() ? std::optional(lastClean) : std::nullopt;
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        QCOMPARE(SmartScanRules::headerStatusLine(Kind(kind), activity, cleaned, now, categories, items, stopped), line);
    }

    // The main action reads "Stop" only while scanning. Outside Scanning it reads "Rescan" once
    // there are categories and "Scan" otherwise, even in Idle. Content is Preview in Idle, even
    // with kept results, and Scanning while scanning. Done, Cleaning and CleanDone give Review
    // when there are categories and NothingFound when there are none. In these rows only Done with
    // categories shows the select-safe-only control.
    void headerActionsAndContent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("categories");
        QTest::addColumn<bool>("selectSafeOnly");
        QTest::addColumn<QString>("mainAction");
        QTest::addColumn<int>("content");
        using C = SmartScanRules::Content;
        QTest::addRow("at launch") << int(AppState::Idle) << 0 << false << "Scan" << int(C::Preview);
        QTest::addRow("scanning") << int(AppState::Scanning) << 0 << false << "Stop" << int(C::Scanning);
        QTest::addRow("scanning with categories") << int(AppState::Scanning) << 2 << false << "Stop" << int(C::Scanning);
        QTest::addRow("done with results") << int(AppState::Done) << 2 << true << "Rescan" << int(C::Review);
        QTest::addRow("done, nothing found") << int(AppState::Done) << 0 << false << "Scan" << int(C::NothingFound);
        QTest::addRow("cleaning") << int(AppState::Cleaning) << 2 << false << "Rescan" << int(C::Review);
        QTest::addRow("clean done, some left") << int(AppState::CleanDone) << 1 << false << "Rescan" << int(C::Review);
        QTest::addRow("clean done, all gone")
            << int(AppState::CleanDone) << 0 << false << "Scan" << int(C::NothingFound);
        QTest::addRow("idle with results kept") << int(AppState::Idle) << 1 << false << "Rescan" << int(C::Preview);
    }
    void headerActionsAndContent()
    {
        QFETCH(int, kind);
        QFETCH(int, categories);
        QFETCH(bool, selectSafeOnly);
        QFETCH(QString, mainAction);
        QFETCH(int, content);
        // showsSelectSafeOnly takes the category count as well. Cleaning and CleanDone with
        // categories still return false.
        QCOMPARE(SmartScanRules::showsSelectSafeOnly(Kind(kind), categories), selectSafeOnly);
        QCOMPARE(SmartScanRules::mainActionTitle(Kind(kind), categories), mainAction);
        // mainActionStops must agree with the title. It is true exactly in the rows whose action
        // reads "Stop".
        QCOMPARE(SmartScanRules::mainActionStops(Kind(kind)), mainAction == "Stop");
        // Scan and Rescan wait for a clean or a put-back; Stop never waits.
        QVERIFY(SmartScanRules::mainActionEnabled(Kind(kind), true));
        // With the second argument false, only the Stop action stays enabled.
        QCOMPARE(SmartScanRules::mainActionEnabled(Kind(kind), false), mainAction == "Stop");
        // Content is compared as an int because the column stores the enum that way.
        QCOMPARE(int(SmartScanRules::content(Kind(kind), categories)), content);
    }

    // With the Trash off a clean deletes for good: neither the preview nor
    // the caption may promise the Trash then. Selected items of the Trash are
    // deleted for good even with it on: both say so.
    void trashPromises_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<bool>("holdsTrash"); // an item of the Trash is selected
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("caption");
        // The table enum is stored as an int in the column and cast back before Places::select.
        const int mac = int(Places::Table::macOS);
        const int linux_ = int(Places::Table::Linux);
        // The places table changes the note. The macOS table also names local snapshots among what
        // a clean deletes for good, and the Linux table names only the Trash's own items.
        QTest::addRow("Trash on")
            << mac << true << false
            << "Nothing is deleted by a scan. A clean moves items to the Trash, except the Trash's own items and local "
               "snapshots, which it deletes for good; system folders are refused outright."
            << "Your selection includes Review items. Items move to the Trash.";
        QTest::addRow("Trash off")
            << mac << false << false
            << "Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes items "
               "permanently; system folders are refused outright."
            << "Your selection includes Review items. Items are deleted permanently.";
        QTest::addRow("Linux, Trash on")
            << linux_ << true << false
            << "Nothing is deleted by a scan. A clean moves items to the Trash, except the Trash's own items, which it "
               "deletes for good; system folders are refused outright."
            << "Your selection includes Review items. Items move to the Trash.";
        QTest::addRow("Linux, Trash off")
            << linux_ << false << false
            << "Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes items "
               "permanently; system folders are refused outright."
            << "Your selection includes Review items. Items are deleted permanently.";
        // With the Trash on and an item of the Trash selected, the caption adds a sentence saying
        // those items are deleted for good. The preview note stays the same as in the row without
        // them.
        QTest::addRow("Linux, Trash on, Trash items selected")
            << linux_ << true << true
            << "Nothing is deleted by a scan. A clean moves items to the Trash, except the Trash's own items, which it "
               "deletes for good; system folders are refused outright."
            << "Your selection includes Review items. Items move to the Trash. Items already in the Trash are deleted "
               "for good.";
        // With the Trash off, the extra Trash-items sentence is left out of the caption. Its
        // "deleted permanently" already covers every selected item.
        QTest::addRow("Linux, Trash off, Trash items selected")
            << linux_ << false << true
            << "Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes items "
               "permanently; system folders are refused outright."
            << "Your selection includes Review items. Items are deleted permanently.";
    }
    void trashPromises()
    {
        QFETCH(int, table);
        QFETCH(bool, useTrash);
        QFETCH(bool, holdsTrash);
        QFETCH(QString, note);
        QFETCH(QString, caption);
        // The table must be selected before the calls, because previewNote reads the selected
        // table. cleanup restores the build's table afterwards.
        Places::select(Places::Table(table));
        QCOMPARE(SmartScanRules::previewNote(useTrash), note);
        // A count of 3 with allSafe false always picks the Review sentence. Only the Trash switch
        // and the holdsTrash flag vary the rest of the caption.
        QCOMPARE(CleanRules::footerCaption(3, false, useTrash, holdsTrash), caption);
    }

    // The question before a clean: it names how many items and how much go
    // for good, says where the rest goes, and gives as Review examples only
    // categories the system offers (no Docker on Linux).
    void cleanQuestion_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<bool>("review");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("forGood");
        QTest::addColumn<qint64>("forGoodBytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("confirm");
        const int mac = int(Places::Table::macOS);
        const int linux_ = int(Places::Table::Linux);
        // This paragraph is appended to every message in the table, whatever the branch.
        const QString off = QString::fromUtf8("\n\nTurn this warning off in Settings → General.");
        // With nothing going for good (forGood 0), the question is about Review items and confirms
        // with "Clean anyway". The examples listed come from the selected places table.
        QTest::addRow("macOS, Review items")
            << mac << true << true << 3 << 0 << qint64(0) << "Your selection includes Review items"
            << QString::fromUtf8("Review items are things you might want back — iPhone backups, Xcode archives, local "
                                 "snapshots. Everything goes to the Trash, so it can be restored until you empty it.")
                   + off
            << "Clean anyway";
        QTest::addRow("Linux, Review items")
            << linux_ << true << true << 3 << 0 << qint64(0) << "Your selection includes Review items"
            << QString::fromUtf8("Review items are things you might want back — crash reports and the Homebrew "
                                 "download cache. Everything goes to the Trash, so it can be restored until you empty "
                                 "it.")
                   + off
            << "Clean anyway";
        // The title counts only the items going for good, here 2 of the 5 selected. The byte total
        // 1'200'000 shows as "1.2 MB". The remaining 5 − 2 = 3 items are named as moving to the
        // Trash.
        QTest::addRow("Linux, Trash items among others")
            << linux_ << true << false << 5 << 2 << qint64(1'200'000) << "Delete 2 items for good?"
            << QString::fromUtf8("The Trash's own items are deleted for good: 2 items · 1.2 MB. This cannot be undone. "
                                 "The other 3 items move to the Trash and can be restored until you empty it.")
                   + off
            << "Delete for good";
        // With selected − forGood equal to 1, the sentence becomes "The other item moves" in the
        // singular, with no count.
        QTest::addRow("Linux, one Trash item beside one other")
            << linux_ << true << false << 2 << 1 << qint64(4'000) << "Delete 1 item for good?"
            << QString::fromUtf8("The Trash's own items are deleted for good: 1 item · 4 KB. This cannot be undone. "
                                 "The other item moves to the Trash and can be restored until you empty it.")
                   + off
            << "Delete for good";
        // When every selected item goes for good (2 of 2), the sentence about the other items is
        // left out. On the macOS table the for-good list also names local snapshots.
        QTest::addRow("macOS, Trash items alone")
            << mac << true << false << 2 << 2 << qint64(9'000) << "Delete 2 items for good?"
            << QString::fromUtf8("The Trash's own items and local snapshots are deleted for good: 2 items · 9 KB. This "
                                 "cannot be undone.")
                   + off
            << "Delete for good";
        // With the Trash off, everything selected is counted as going for good. The Review
        // examples move to a second paragraph after the cannot-be-undone line instead of becoming
        // the title.
        QTest::addRow("Linux, Trash off, with Review items")
            << linux_ << false << true << 3 << 3 << qint64(3'500'000) << "Delete 3 items for good?"
            << QString::fromUtf8("Moving to the Trash is off in Settings, so everything selected is deleted for good: "
                                 "3 items · 3.5 MB. This cannot be undone.\n\nYour selection also includes Review "
                                 "items, things you might want back — crash reports and the Homebrew download cache.")
                   + off
            << "Delete for good";
    }
    void cleanQuestion()
    {
        QFETCH(int, table);
        QFETCH(bool, useTrash);
        QFETCH(bool, review);
        QFETCH(int, selected);
        QFETCH(int, forGood);
        QFETCH(qint64, forGoodBytes);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, confirm);
        Places::select(Places::Table(table));
        const SmartScanRules::CleanQuestion question =
            SmartScanRules::cleanQuestion({useTrash, review, selected, {forGood, forGoodBytes}});
        QCOMPARE(question.title, title);
        QCOMPARE(question.message, message);
        QCOMPARE(question.confirmTitle, confirm);
        // The cancel title does not depend on any row.
        QCOMPARE(SmartScanRules::alertCancelTitle(), "Cancel");
    }

    // Every category the scan looks at, developer ones included, by the
    // names of the selected places table.
    void previewColumns_data()
    {
        // The expected names are in display order, and the list length must match the table
        // exactly.
        QTest::addColumn<int>("table");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("macOS") << int(Places::Table::macOS)
                               << QStringList{"Xcode Cache", "iOS Simulators", "Xcode Archives", "App Caches",
                                              "System Logs", "iPhone Backups", "Trash", "Browser Caches",
                                              "Docker", "Time Machine", "Leftovers"};
        QTest::addRow("Linux") << int(Places::Table::Linux)
                               << QStringList{"Developer Caches", "App Caches", "System Logs", "Trash",
                                              "Browser Caches", "Docker", "Leftovers"};
    }
    void previewColumns()
    {
        QFETCH(int, table);
        QFETCH(QStringList, names);
        Places::select(Places::Table(table));
        // previewRows reads the selected places table, so it must be called after Places::select.
        const QList<SmartScanRules::PreviewRow> rows = SmartScanRules::previewRows();
        QCOMPARE(rows.size(), names.size());
        // These names expect SafetyLevel::caution and every other name expects safe. Names not
        // offered by a table simply never meet this list.
        const QStringList review = {"Xcode Archives", "iPhone Backups", "Docker", "Time Machine", "Leftovers"};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, names[i]);
            QCOMPARE(rows[i].level, review.contains(names[i]) ? SafetyLevel::caution : SafetyLevel::safe);
        }
        // The left column takes half the rows rounded up: 11 gives 6, 10 gives 5, 1 gives 1 and 0
        // gives 0. On the macOS table the seventh row, "Trash", therefore starts the right column.
        QCOMPARE(SmartScanRules::previewLeftCount(11), 6); // the right column starts with "Trash"
        QCOMPARE(SmartScanRules::previewLeftCount(10), 5);
        QCOMPARE(SmartScanRules::previewLeftCount(1), 1);
        QCOMPARE(SmartScanRules::previewLeftCount(0), 0);
        QCOMPARE(SmartScanRules::previewHeading(), "WHAT A SCAN LOOKS AT");
        QCOMPARE(SmartScanRules::nothingFoundTitle(), "Nothing worth removing");
        // An ordinary home folder gives the plain nothing-found line, and the path is not shown.
        QCOMPARE(SmartScanRules::nothingFoundLine("/home/ann"), "Morvane found no junk in the places it looks.");
        // A home the guard admits nothing in (root's own on Linux): the
        // empty result says so, not that there was nothing to find.
        const QString guarded = table == int(Places::Table::Linux) ? "/root" : "/System";
        QCOMPARE(SmartScanRules::nothingFoundLine(guarded),
                 "Morvane removes nothing in " + guarded + ", a system folder. Run it as the user whose files you clean.");
        if (table == int(Places::Table::Linux)) {
            // A home that is a link to /root is named where it leads.
            QTemporaryDir dir;
            const QString link = dir.filePath("home");
            // QVERIFY stops the test if the link cannot be made, so the comparison below never
            // runs on a missing link.
            QVERIFY(QFile::link("/root", link));
            // The message names "/root", the target of the link, not the link's own path, so
            // nothingFoundLine follows the link before comparing.
            QCOMPARE(SmartScanRules::nothingFoundLine(link),
                     "Morvane removes nothing in /root, a system folder. Run it as the user whose files you clean.");
        }
    }

    // Sizes use the same decimal units as elsewhere, and zero bytes reads "Zero KB". The button is
    // enabled only with at least one item selected and neither a clean nor a put-back running. The
    // caption warns only when not everything selected is Safe.
    void footer_data()
    {
        QTest::addColumn<bool>("cleaning");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allSafe");
        QTest::addColumn<bool>("trashItems");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        // With zero items the caption asks for a selection. The button still carries the size
        // title but is disabled.
        QTest::addRow("nothing selected")
            << false << false << qint64(0) << 0 << true << false << QString::fromUtf8("Zero KB selected · 0 items")
            << "Select something to clean." << false << "Clean Zero KB" << false;
        QTest::addRow("only Safe items")
            << false << false << qint64(3'500'000) << 2 << true << false
            << QString::fromUtf8("3.5 MB selected · 2 items")
            << "Everything selected is marked Safe. Items move to the Trash." << false << "Clean 3.5 MB" << true;
        QTest::addRow("with a Review item")
            << false << false << qint64(2'000) << 1 << false << false << QString::fromUtf8("2 KB selected · 1 item")
            << "Your selection includes Review items. Items move to the Trash." << true << "Clean 2 KB" << true;
        // Items already in the Trash add the deleted-for-good sentence even when everything is
        // Safe, and no warning style is set.
        QTest::addRow("with items already in the Trash")
            << false << false << qint64(2'000) << 2 << true << true << QString::fromUtf8("2 KB selected · 2 items")
            << "Everything selected is marked Safe. Items move to the Trash. Items already in the Trash are deleted "
               "for good."
            << false << "Clean 2 KB" << true;
        // While cleaning, the button title becomes "Cleaning…" and is disabled. The caption and
        // summary stay as they were.
        QTest::addRow("while cleaning")
            << true << false << qint64(2'000) << 1 << true << false << QString::fromUtf8("2 KB selected · 1 item")
            << "Everything selected is marked Safe. Items move to the Trash." << false
            << QString::fromUtf8("Cleaning…") << false;
        // A running put-back disables the button but keeps its normal "Clean 2 KB" title.
        QTest::addRow("while putting back")
            << false << true << qint64(2'000) << 1 << true << false << QString::fromUtf8("2 KB selected · 1 item")
            << "Everything selected is marked Safe. Items move to the Trash." << false << "Clean 2 KB" << false;
    }
    void footer()
    {
        QFETCH(bool, cleaning);
        QFETCH(bool, restoring);
        QFETCH(qint64, size);
        QFETCH(int, count);
        QFETCH(bool, allSafe);
        QFETCH(bool, trashItems);
        QFETCH(QString, summary);
        QFETCH(QString, caption);
        QFETCH(bool, warns);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QCOMPARE(CleanRules::footerSummary(size, count), summary);
        // The Trash switch is fixed on here. Its effect on the caption is covered by
        // trashPromises.
        QCOMPARE(CleanRules::footerCaption(count, allSafe, true, trashItems), caption);
        QCOMPARE(CleanRules::footerCaptionWarns(allSafe), warns);
        QCOMPARE(CleanRules::footerButtonTitle(cleaning, size), button);
        QCOMPARE(CleanRules::footerButtonEnabled(cleaning, count, restoring), enabled);
        QCOMPARE(CleanRules::footerShowsStop(cleaning), cleaning);
        // Progress shows only when both a clean runs and the second flag is true. The next line
        // checks that a false flag hides it in every row.
        QCOMPARE(CleanRules::footerShowsProgress(cleaning, true), cleaning);
        QVERIFY(!CleanRules::footerShowsProgress(cleaning, false));
    }

    void nothingRemovedLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        // A count of zero gives an empty string, meaning no line should be shown.
        QTest::addRow("no such clean") << 0 << "";
        QTest::addRow("one item") << 1 << "Nothing was removed: 1 item could not be removed.";
        QTest::addRow("several") << 12 << "Nothing was removed: 12 items could not be removed.";
    }
    void nothingRemovedLine()
    {
        QFETCH(int, count);
        QFETCH(QString, line);
        QCOMPARE(CleanRules::footerNothingRemovedLine(count), line);
    }

    // Why an item did not go.
    void itemNotes_data()
    {
        QTest::addColumn<int>("kind"); // -1: a removal, else a put-back problem
        QTest::addColumn<bool>("intoTrash");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("note");
        QTest::addRow("move with the system's text") << -1 << true << "Permission denied"
                                                     << "Could not be moved: Permission denied";
        QTest::addRow("move without a text") << -1 << true << "" << "Could not be moved.";
        // The system's text is trimmed before use, so " Operation not permitted\n" loses its
        // leading space and trailing newline. intoTrash chooses between "moved" and "removed".
        QTest::addRow("deletion with the system's text") << -1 << false << " Operation not permitted\n"
                                                         << "Could not be removed: Operation not permitted";
        // An empty error text ends the note with a full stop instead of a colon.
        QTest::addRow("deletion without a text") << -1 << false << "" << "Could not be removed.";
        QTest::addRow("place taken") << int(AppState::PutBackProblem::placeTaken) << false << ""
                                     << "Could not be put back: its place is taken.";
        QTest::addRow("no longer in the Trash") << int(AppState::PutBackProblem::notInTrash) << false << ""
                                                << "Could not be put back: it is no longer in the Trash.";
        // moveFailed gives the bare sentence with no reason.
        QTest::addRow("move failed") << int(AppState::PutBackProblem::moveFailed) << false << ""
                                     << "Could not be put back.";
        QTest::addRow("a mount inside") << int(AppState::PutBackProblem::onAnotherVolume) << false << ""
                                        << "Could not be put back: part of it lies on another volume.";
    }
    void itemNotes()
    {
        QFETCH(int, kind);
        QFETCH(bool, intoTrash);
        QFETCH(QString, error);
        QFETCH(QString, note);
        // A negative kind tests couldNotRemove. Any other value is cast to a PutBackProblem kind
        // and tests couldNotPutBack, whose intoTrash and error columns go unused.
        if (kind < 0)
            QCOMPARE(AppStateNotes::couldNotRemove(intoTrash, error), note);
        else
            QCOMPARE(AppStateNotes::couldNotPutBack(AppState::PutBackProblem::Kind(kind)), note);
    }

    void banner_data()
    {
        QTest::addColumn<qint64>("freed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("freedLine");
        QTest::addColumn<QString>("diskLine");
        // This remark, which names no size, is expected whenever something moved to the Trash and
        // nothing was deleted for good.
        const QString remark = QString::fromUtf8("120 GB free on disk — the Trash still holds this space until you empty it");
        QTest::addRow("moved to the Trash")
            << qint64(3'500'000) << 3 << 0 << QString::fromUtf8("3.5 MB freed · 3 items moved to Trash") << remark;
        // With nothing moved to the Trash, the disk line has no remark, because nothing is still
        // held there.
        QTest::addRow("deleted for good") << qint64(3'500'000) << 0 << 3
                                          << QString::fromUtf8("3.5 MB freed · 3 items deleted for good")
                                          << "120 GB free on disk";
        // Only what moved to the Trash is still held there.
        QTest::addRow("both") << qint64(3'500'000) << 2 << 1
                              << QString::fromUtf8("3.5 MB freed · 2 items moved to Trash · 1 deleted for good")
                              << QString::fromUtf8("120 GB free on disk — the Trash still holds the 2.5 MB moved "
                                                   "there until you empty it");
        // A single item takes the singular "item", and 1'000 bytes shows as "1 KB".
        QTest::addRow("one item keeps the plural")
            << qint64(1'000) << 1 << 0 << QString::fromUtf8("1 KB freed · 1 item moved to Trash") << remark;
        // With no item either way, the freed line says "removed" instead of "moved" or "deleted".
        QTest::addRow("no item") << qint64(0) << 0 << 0 << QString::fromUtf8("Zero KB freed · 0 items removed")
                                 << "120 GB free on disk";
    }

    // An item a removal for good left in part is named after the counts;
    // several are counted.
    void bannerNamesWhatWasRemovedInPart_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("partly");
        QTest::addColumn<QString>("freedLine");
        QTest::addColumn<QString>("detail");
        const QString home = QDir::homePath();
        // One partly removed item is named by its last path component, "app", at the end of the
        // freed line. The detail shortens the home prefix to "~".
        QTest::addRow("one, beside others") << 2 << QStringList{home + "/.cache/app"}
                                            << QString::fromUtf8("5 KB freed · 2 items deleted for good · app removed in part")
                                            << "~/.cache/app";
        // With no deleted count, the freed line goes straight from the size to the partly removed
        // item.
        QTest::addRow("one, alone") << 0 << QStringList{"/var/tmp/build"}
                                    << QString::fromUtf8("5 KB freed · build removed in part") << "/var/tmp/build";
        // Two or more partly removed items are counted in the freed line instead of named. The
        // detail lists each path on its own line.
        QTest::addRow("two") << 1 << QStringList{home + "/.cache/a", home + "/.cache/b"}
                             << QString::fromUtf8("5 KB freed · 1 item deleted for good · 2 items removed in part")
                             << "~/.cache/a\n~/.cache/b";
    }
    void bannerNamesWhatWasRemovedInPart()
    {
        QFETCH(int, deleted);
        QFETCH(QStringList, partly);
        QFETCH(QString, freedLine);
        QFETCH(QString, detail);
        // The freed bytes are fixed at 5000, shown as "5 KB", and the moved count at 0. Only the
        // deleted count and the partly removed list vary.
        QCOMPARE(CleanRules::bannerFreedLine(5000, 0, deleted, partly), freedLine);
        QCOMPARE(CleanRules::bannerPartlyRemovedDetail(partly), detail);
    }
    void banner()
    {
        QFETCH(qint64, freed);
        QFETCH(int, moved);
        QFETCH(int, deleted);
        QFETCH(QString, freedLine);
        QFETCH(QString, diskLine);
        QCOMPARE(CleanRules::bannerFreedLine(freed, moved, deleted), freedLine);
        // The free space of 120'000'000'000 shows as "120 GB". The moved bytes are passed only
        // when something moved, so the rows without moves get 0.
        QCOMPARE(CleanRules::bannerDiskLine(120'000'000'000, moved, deleted, moved > 0 ? 2'500'000 : 0), diskLine);
        // The two-argument call, with zero bytes free, gives just "Zero KB free on disk".
        QCOMPARE(CleanRules::bannerDiskLine(0, 0), "Zero KB free on disk");
    }

    // After an undo that could not put everything back.
    void bannerPutBack_data()
    {
        using P = AppState::PutBackProblem;
        const QString home = QDir::homePath();
        QTest::addColumn<QList<AppState::PutBackProblem>>("problems");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("detail");
        // An empty problem list gives empty strings for both the line and the detail.
        QTest::addRow("nothing") << QList<P>{} << "" << "";
        // When every problem has the same reason, the line carries that reason in the plural and
        // the detail lists only the paths. Of the two paths in each problem, only the first
        // appears in the detail.
        QTest::addRow("places taken")
            << QList<P>{{home + "/.cache/a", "/t/a", P::placeTaken}, {"/var/tmp/b", "/t/b", P::placeTaken}}
            << "2 items could not be put back: their place is taken." << "~/.cache/a\n/var/tmp/b";
        // A single problem takes the singular in the line.
        QTest::addRow("gone from the Trash") << QList<P>{{home + "/.cache/a", "/t/a", P::notInTrash}}
                                             << "1 item could not be put back: it is no longer in the Trash."
                                             << "~/.cache/a";
        // With mixed reasons, the line gives only the count. Each detail line then adds its own
        // reason after a colon.
        QTest::addRow("different reasons")
            << QList<P>{{home + "/.cache/a", "/t/a", P::placeTaken}, {home + "/.cache/b", "/t/b", P::moveFailed}}
            << "2 items could not be put back."
            << "~/.cache/a: its place is taken\n~/.cache/b: the move failed";
        // onAnotherVolume follows the same rule: shared by all, so it is stated once in the
        // plural.
        QTest::addRow("mounts inside")
            << QList<P>{{home + "/.cache/a", "/t/a", P::onAnotherVolume}, {home + "/.cache/b", "/t/b", P::onAnotherVolume}}
            << "2 items could not be put back: parts of them lie on another volume." << "~/.cache/a\n~/.cache/b";
        QTest::addRow("a mount inside among other reasons")
            << QList<P>{{home + "/.cache/a", "/t/a", P::onAnotherVolume}, {home + "/.cache/b", "/t/b", P::placeTaken}}
            << "2 items could not be put back."
            << "~/.cache/a: part of it lies on another volume\n~/.cache/b: its place is taken";
    }
    void bannerPutBack()
    {
        QFETCH(QList<AppState::PutBackProblem>, problems);
        QFETCH(QString, line);
        QFETCH(QString, detail);
        QCOMPARE(CleanRules::bannerPutBackLine(problems), line);
        QCOMPARE(CleanRules::bannerPutBackDetail(problems), detail);
    }

    void bannerActionsExcludeEachOther_data()
    {
        // Restore is allowed only when no restore, empty or clean is running. Emptying the Trash
        // is blocked by a restore or an empty but not by a clean. The restore title changes only
        // while restoring.
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("emptying");
        QTest::addColumn<bool>("cleaning");
        QTest::addColumn<bool>("canRestore");
        QTest::addColumn<bool>("canEmpty");
        QTest::addColumn<QString>("restoreTitle");
        QTest::addRow("neither runs") << false << false << false << true << true << "Restore";
        QTest::addRow("restoring") << true << false << false << false << false << QString::fromUtf8("Restoring…");
        QTest::addRow("emptying") << false << true << false << false << false << "Restore";
        QTest::addRow("cleaning") << false << false << true << false << true << "Restore";
    }
    void bannerActionsExcludeEachOther()
    {
        QFETCH(bool, restoring);
        QFETCH(bool, emptying);
        QFETCH(bool, cleaning);
        QFETCH(bool, canRestore);
        QFETCH(bool, canEmpty);
        QFETCH(QString, restoreTitle);
        QCOMPARE(CleanRules::bannerCanRestore(restoring, emptying, cleaning), canRestore);
        QCOMPARE(CleanRules::bannerCanEmptyTrash(restoring, emptying), canEmpty);
        QCOMPARE(CleanRules::bannerRestoreTitle(restoring), restoreTitle);
    }

    void stripEntries_data()
    {
        QTest::addColumn<QVariantMap>("totals"); // key -> bytes
        QTest::addColumn<QStringList>("chips");
        QTest::addRow("no totals") << QVariantMap{} << QStringList{};
        // QVariantMap iterates in key order, which is not the expected order here. The chip order
        // must therefore come from the tool table, not from the input or the sizes.
        QTest::addRow("all four, in table order whatever the sizes")
            << QVariantMap{{"privacy", 9}, {"largeFiles", 1}, {"duplicates", 500}, {"systemData", 2}}
            << QStringList{"systemData", "duplicates", "largeFiles", "privacy"};
        // A zero-byte total gives no chip, while a single byte is enough for one.
        QTest::addRow("zero bytes gives no chip") << QVariantMap{{"duplicates", 0}, {"privacy", 1}}
                                                  << QStringList{"privacy"};
        // Keys that are not among the strip's tools are ignored, however large their totals.
        QTest::addRow("other tools never get a chip")
            << QVariantMap{{"smartScan", 100}, {"storage", 100}, {"uninstaller", 100}} << QStringList{};
    }
    void stripEntries()
    {
        QFETCH(QVariantMap, totals);
        QFETCH(QStringList, chips);
        QHash<QString, ScanCoordinator::Total> published;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it)
            published.insert(it.key(), {it.value().toLongLong(), 1, QDateTime::currentDateTime()});
        QStringList keys;
        for (const ElsewhereStripModel::Entry& entry : ElsewhereStripModel::entries(published))
            keys << entry.tool.key;
        QCOMPARE(keys, chips);
    }

    // States as "key=kind" (running, progress, finished, idle).
    void stripMeasuring_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("measuring");
        QTest::addRow("none") << QStringList{} << QStringList{};
        // Running and progress states both count as measuring, and the order follows the tool
        // table.
        QTest::addRow("running and progress count")
            << QStringList{"systemData=running", "duplicates=progress"} << QStringList{"systemData", "duplicates"};
        QTest::addRow("finished and idle do not")
            << QStringList{"largeFiles=finished", "privacy=idle"} << QStringList{};
        QTest::addRow("other tools never count")
            << QStringList{"smartScan=running", "storage=running", "uninstaller=progress"} << QStringList{};
        // A finished state does not count as measuring. Only the tools still running or in
        // progress are listed.
        QTest::addRow("measuring again with a total still published")
            << QStringList{"systemData=finished", "duplicates=progress", "largeFiles=running"}
            << QStringList{"duplicates", "largeFiles"};
    }
    void stripMeasuring()
    {
        QFETCH(QStringList, states);
        QFETCH(QStringList, measuring);
        using S = ToolActivity::State;
        QHash<QString, S> published;
        for (const QString& entry : states) {
            const QString key = entry.section('=', 0, 0);
            const QString kind = entry.section('=', 1);
            // A kind string not matched here becomes idle, so any unknown word reads as not
            // measuring.
            published.insert(key, kind == "running"    ? S::running()
                                  : kind == "progress" ? S::progress(0.4)
                                  : kind == "finished" ? S::finished("done")
                                                       : S::idle());
        }
        QStringList keys;
        // measuringTools returns tools in table order, and only their keys are compared.
        for (const ElsewhereStripModel::Tool& tool : ElsewhereStripModel::measuringTools(published))
            keys << tool.key;
        QCOMPARE(keys, measuring);
    }

    void stripTexts()
    {
        QCOMPARE(ElsewhereStripModel::heading(), "FOUND BY THE OTHER TOOLS");
        QCOMPARE(ElsewhereStripModel::measuringText(2), "2 still measuring");
        // The four expected lists are in tool-table order and are matched index by index.
        const QStringList tips = {"Open System Data", "Open Duplicates", "Open Large Files", "Open Privacy"};
        const QStringList notes = {"removable", "in extra copies", "in big files", "of browsing trails"};
        const QStringList symbols = {"externaldrive", "doc.on.doc", "doc.text.magnifyingglass", "shield"};
        const QList<ElsewhereStripModel::Tool>& tools = ElsewhereStripModel::tools();
        // The strip holds exactly four tools. The loop below relies on that count to index the
        // four expected lists.
        QCOMPARE(tools.size(), 4);
        for (int i = 0; i < tools.size(); ++i) {
            QCOMPARE(ElsewhereStripModel::chipTooltip(tools[i].section), tips[i]);
            QCOMPARE(tools[i].note, notes[i]);
            QCOMPARE(Sections::symbol(tools[i].section), symbols[i]);
            // Each tool's key must equal the key of its section, which is the same key
            // stripEntries and stripMeasuring look up.
            QCOMPARE(Sections::key(tools[i].section), tools[i].key);
        }
    }
};

// The test class is declared with Q_OBJECT in this source file, so the moc output included next
// supplies its meta-object.
MORVANE_TEST_MAIN(SmartScanRulesTest)
#include "tst_smartscanrules.moc"
