#include "TestMain.h"

#include "platform/Places.h"
#include "platform/Texts.h"
#include "tools/smartscan/CleanRules.h"
#include "tools/smartscan/ElsewhereStripModel.h"
#include "tools/smartscan/SmartScanRules.h"

#include <QDir>

using Kind = AppState::ScanStateKind;

// The smart-scan screen's texts and choices, as pure functions of the state
// they are given: header, content, alert, preview, footer, banner and the
// strip of the other tools' findings.
class SmartScanRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The build's places table unless a test selects another.
    void cleanup() { Places::select(Places::buildTable()); }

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
        QTest::addRow("negative total") << int(AppState::Done) << qint64(-5) << "Smart Scan";
    }
    void headerTitle()
    {
        QFETCH(int, kind);
        QFETCH(qint64, total);
        QFETCH(QString, title);
        QCOMPARE(SmartScanRules::headerTitle(Kind(kind), total), title);
    }

    void statusLine_data()
    {
        const QString home = QDir::homePath();
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QVariant>("path"); // invalid: none reported
        QTest::addColumn<QDateTime>("lastClean");
        QTest::addColumn<int>("categories");
        QTest::addColumn<qint64>("items");
        QTest::addColumn<QString>("line");
        QTest::addRow("scanning, before the first report")
            << int(AppState::Scanning) << "" << QVariant() << QDateTime() << 0 << qint64(0) << "";
        QTest::addRow("scanning, category without a path")
            << int(AppState::Scanning) << "App Caches" << QVariant() << QDateTime() << 0 << qint64(0) << "App Caches";
        QTest::addRow("scanning inside the home folder")
            << int(AppState::Scanning) << "App Caches" << QVariant(home + "/Library/Caches/x") << QDateTime() << 0
            << qint64(0) << QString::fromUtf8("App Caches · ~/Library/Caches/x");
        QTest::addRow("scanning outside the home folder")
            << int(AppState::Scanning) << "System Logs" << QVariant(QString("/var/log")) << QDateTime() << 0
            << qint64(0) << QString::fromUtf8("System Logs · /var/log");
        QTest::addRow("idle, nothing cleaned in this run")
            << int(AppState::Idle) << "" << QVariant() << QDateTime() << 0 << qint64(0) << "Nothing scanned yet";
        QTest::addRow("idle after a clean")
            << int(AppState::Idle) << "" << QVariant() << now.addSecs(-300) << 0 << qint64(0)
            << "Last clean " + Texts::relativeDate(now.addSecs(-300), now);
        QTest::addRow("done") << int(AppState::Done) << "" << QVariant() << QDateTime() << 3 << qint64(1234)
                              << QString::fromUtf8("3 categories · 1234 items");
        QTest::addRow("one of each, no singular") << int(AppState::CleanDone) << "" << QVariant() << now << 1
                                                  << qint64(1) << QString::fromUtf8("1 categories · 1 items");
        QTest::addRow("found nothing") << int(AppState::Done) << "" << QVariant() << QDateTime() << 0 << qint64(0)
                                       << QString::fromUtf8("0 categories · 0 items");
        QTest::addRow("cleaning") << int(AppState::Cleaning) << "Docker" << QVariant() << QDateTime() << 2
                                  << qint64(7) << QString::fromUtf8("2 categories · 7 items");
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
        AppState::ScanActivity activity;
        activity.categoryName = category;
        if (path.isValid())
            activity.currentPath = path.toString();
        const std::optional<QDateTime> cleaned = lastClean.isValid() ? std::optional(lastClean) : std::nullopt;
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        QCOMPARE(SmartScanRules::headerStatusLine(Kind(kind), activity, cleaned, now, categories, items), line);
    }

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
        QCOMPARE(SmartScanRules::showsSelectSafeOnly(Kind(kind), categories), selectSafeOnly);
        QCOMPARE(SmartScanRules::mainActionTitle(Kind(kind), categories), mainAction);
        QCOMPARE(SmartScanRules::mainActionStops(Kind(kind)), mainAction == "Stop");
        QCOMPARE(int(SmartScanRules::content(Kind(kind), categories)), content);
    }

    // With the Trash off a clean deletes for good: none of the three texts
    // may promise the Trash then.
    void trashPromises_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("caption");
        const int mac = int(Places::Table::macOS);
        const int linux_ = int(Places::Table::Linux);
        QTest::addRow("Trash on")
            << mac << true
            << QString::fromUtf8("Review items are things you might want back — iPhone backups, Xcode archives, local "
                                 "snapshots. Everything goes to the Trash, so it can be restored until you empty "
                                 "it.\n\nTurn this warning off in Settings → General.")
            << "Nothing is deleted by a scan. Items move to the Trash, never straight to permanent deletion, and "
               "system folders are refused outright."
            << "Your selection includes Review items. Items move to the Trash.";
        QTest::addRow("Trash off")
            << mac << false
            << QString::fromUtf8("Review items are things you might want back — iPhone backups, Xcode archives, local "
                                 "snapshots. Moving to the Trash is off in Settings, so they cannot be restored."
                                 "\n\nTurn this warning off in Settings → General.")
            << "Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes items "
               "permanently; system folders are refused outright."
            << "Your selection includes Review items. Items are deleted permanently.";
        QTest::addRow("Linux, Trash on")
            << linux_ << true
            << QString::fromUtf8("Review items are things you might want back — Docker data, crash reports, download "
                                 "caches. Everything goes to the Trash, so it can be restored until you empty "
                                 "it.\n\nTurn this warning off in Settings → General.")
            << "Nothing is deleted by a scan. Items move to the Trash, never straight to permanent deletion, and "
               "system folders are refused outright."
            << "Your selection includes Review items. Items move to the Trash.";
        QTest::addRow("Linux, Trash off")
            << linux_ << false
            << QString::fromUtf8("Review items are things you might want back — Docker data, crash reports, download "
                                 "caches. Moving to the Trash is off in Settings, so they cannot be restored."
                                 "\n\nTurn this warning off in Settings → General.")
            << "Nothing is deleted by a scan. Moving to the Trash is off in Settings, so cleaning deletes items "
               "permanently; system folders are refused outright."
            << "Your selection includes Review items. Items are deleted permanently.";
    }
    void trashPromises()
    {
        QFETCH(int, table);
        QFETCH(bool, useTrash);
        QFETCH(QString, alert);
        QFETCH(QString, note);
        QFETCH(QString, caption);
        Places::select(Places::Table(table));
        QCOMPARE(SmartScanRules::alertMessage(useTrash), alert);
        QCOMPARE(SmartScanRules::previewNote(useTrash), note);
        QCOMPARE(CleanRules::footerCaption(3, false, useTrash), caption);
        QCOMPARE(SmartScanRules::alertTitle(), "Your selection includes Review items");
        QCOMPARE(SmartScanRules::alertCancelTitle(), "Cancel");
        QCOMPARE(SmartScanRules::alertConfirmTitle(), "Clean anyway");
    }

    // Every category the scan looks at, developer ones included, by the
    // names of the selected places table.
    void previewColumns_data()
    {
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
        const QList<SmartScanRules::PreviewRow> rows = SmartScanRules::previewRows();
        QCOMPARE(rows.size(), names.size());
        const QStringList review = {"Xcode Archives", "iPhone Backups", "Docker", "Time Machine", "Leftovers"};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, names[i]);
            QCOMPARE(rows[i].level, review.contains(names[i]) ? SafetyLevel::caution : SafetyLevel::safe);
        }
        QCOMPARE(SmartScanRules::previewLeftCount(11), 6); // the right column starts with "Trash"
        QCOMPARE(SmartScanRules::previewLeftCount(10), 5);
        QCOMPARE(SmartScanRules::previewLeftCount(1), 1);
        QCOMPARE(SmartScanRules::previewLeftCount(0), 0);
        QCOMPARE(SmartScanRules::previewHeading(), "WHAT A SCAN LOOKS AT");
        QCOMPARE(SmartScanRules::nothingFoundTitle(), "Nothing worth removing");
        QCOMPARE(SmartScanRules::nothingFoundLine(), "Morvane found no junk in the places it looks.");
    }

    void footer_data()
    {
        QTest::addColumn<bool>("cleaning");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allSafe");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("nothing selected")
            << false << qint64(0) << 0 << true << QString::fromUtf8("Zero KB selected · 0 items")
            << "Select something to clean." << false << "Clean Zero KB" << false;
        QTest::addRow("only Safe items")
            << false << qint64(3'500'000) << 2 << true << QString::fromUtf8("3.5 MB selected · 2 items")
            << "Everything selected is marked Safe. Items move to the Trash." << false << "Clean 3.5 MB" << true;
        QTest::addRow("with a Review item")
            << false << qint64(2'000) << 1 << false << QString::fromUtf8("2 KB selected · 1 items")
            << "Your selection includes Review items. Items move to the Trash." << true << "Clean 2 KB" << true;
        QTest::addRow("while cleaning")
            << true << qint64(2'000) << 1 << true << QString::fromUtf8("2 KB selected · 1 items")
            << "Everything selected is marked Safe. Items move to the Trash." << false
            << QString::fromUtf8("Cleaning…") << false;
    }
    void footer()
    {
        QFETCH(bool, cleaning);
        QFETCH(qint64, size);
        QFETCH(int, count);
        QFETCH(bool, allSafe);
        QFETCH(QString, summary);
        QFETCH(QString, caption);
        QFETCH(bool, warns);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QCOMPARE(CleanRules::footerSummary(size, count), summary);
        QCOMPARE(CleanRules::footerCaption(count, allSafe, true), caption);
        QCOMPARE(CleanRules::footerCaptionWarns(allSafe), warns);
        QCOMPARE(CleanRules::footerButtonTitle(cleaning, size), button);
        QCOMPARE(CleanRules::footerButtonEnabled(cleaning, count), enabled);
        QCOMPARE(CleanRules::footerShowsStop(cleaning), cleaning);
        QCOMPARE(CleanRules::footerShowsProgress(cleaning, true), cleaning);
        QVERIFY(!CleanRules::footerShowsProgress(cleaning, false));
    }

    void banner_data()
    {
        QTest::addColumn<qint64>("freed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("freedLine");
        QTest::addColumn<QString>("diskLine");
        QTest::addRow("moved to the Trash")
            << qint64(3'500'000) << 3 << true << QString::fromUtf8("3.5 MB freed · 3 items moved to Trash")
            << QString::fromUtf8("120 GB free on disk — the Trash still holds this space until you empty it");
        QTest::addRow("deleted for good") << qint64(3'500'000) << 3 << false
                                          << QString::fromUtf8("3.5 MB freed · 3 items removed")
                                          << "120 GB free on disk";
        QTest::addRow("one item keeps the plural")
            << qint64(1'000) << 1 << true << QString::fromUtf8("1 KB freed · 1 items moved to Trash")
            << QString::fromUtf8("120 GB free on disk — the Trash still holds this space until you empty it");
    }
    void banner()
    {
        QFETCH(qint64, freed);
        QFETCH(int, count);
        QFETCH(bool, moved);
        QFETCH(QString, freedLine);
        QFETCH(QString, diskLine);
        QCOMPARE(CleanRules::bannerFreedLine(freed, count, moved), freedLine);
        QCOMPARE(CleanRules::bannerDiskLine(120'000'000'000, moved), diskLine);
        QCOMPARE(CleanRules::bannerDiskLine(0, false), "Zero KB free on disk");
    }

    void bannerActionsExcludeEachOther_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("emptying");
        QTest::addColumn<bool>("canRestore");
        QTest::addColumn<bool>("canEmpty");
        QTest::addColumn<QString>("restoreTitle");
        QTest::addRow("neither runs") << false << false << true << true << "Restore";
        QTest::addRow("restoring") << true << false << false << false << QString::fromUtf8("Restoring…");
        QTest::addRow("emptying") << false << true << false << false << "Restore";
    }
    void bannerActionsExcludeEachOther()
    {
        QFETCH(bool, restoring);
        QFETCH(bool, emptying);
        QFETCH(bool, canRestore);
        QFETCH(bool, canEmpty);
        QFETCH(QString, restoreTitle);
        QCOMPARE(CleanRules::bannerCanRestore(restoring, emptying), canRestore);
        QCOMPARE(CleanRules::bannerCanEmptyTrash(restoring, emptying), canEmpty);
        QCOMPARE(CleanRules::bannerRestoreTitle(restoring), restoreTitle);
    }

    void stripEntries_data()
    {
        QTest::addColumn<QVariantMap>("totals"); // key -> bytes
        QTest::addColumn<QStringList>("chips");
        QTest::addRow("no totals") << QVariantMap{} << QStringList{};
        QTest::addRow("all four, in table order whatever the sizes")
            << QVariantMap{{"privacy", 9}, {"largeFiles", 1}, {"duplicates", 500}, {"systemData", 2}}
            << QStringList{"systemData", "duplicates", "largeFiles", "privacy"};
        QTest::addRow("zero bytes gives no chip") << QVariantMap{{"duplicates", 0}, {"privacy", 1}}
                                                  << QStringList{"privacy"};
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
        QTest::addRow("running and progress count")
            << QStringList{"systemData=running", "duplicates=progress"} << QStringList{"systemData", "duplicates"};
        QTest::addRow("finished and idle do not")
            << QStringList{"largeFiles=finished", "privacy=idle"} << QStringList{};
        QTest::addRow("other tools never count")
            << QStringList{"smartScan=running", "storage=running", "uninstaller=progress"} << QStringList{};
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
            published.insert(key, kind == "running"    ? S::running()
                                  : kind == "progress" ? S::progress(0.4)
                                  : kind == "finished" ? S::finished("done")
                                                       : S::idle());
        }
        QStringList keys;
        for (const ElsewhereStripModel::Tool& tool : ElsewhereStripModel::measuringTools(published))
            keys << tool.key;
        QCOMPARE(keys, measuring);
    }

    void stripTexts()
    {
        QCOMPARE(ElsewhereStripModel::heading(), "FOUND BY THE OTHER TOOLS");
        QCOMPARE(ElsewhereStripModel::measuringText(2), "2 still measuring");
        const QStringList tips = {"Open System Data", "Open Duplicates", "Open Large Files", "Open Privacy"};
        const QStringList notes = {"removable", "in extra copies", "in big files", "of browsing trails"};
        const QStringList symbols = {"externaldrive", "doc.on.doc", "doc.text.magnifyingglass", "shield"};
        const QList<ElsewhereStripModel::Tool>& tools = ElsewhereStripModel::tools();
        QCOMPARE(tools.size(), 4);
        for (int i = 0; i < tools.size(); ++i) {
            QCOMPARE(ElsewhereStripModel::chipTooltip(tools[i].section), tips[i]);
            QCOMPARE(tools[i].note, notes[i]);
            QCOMPARE(Sections::symbol(tools[i].section), symbols[i]);
            QCOMPARE(Sections::key(tools[i].section), tools[i].key);
        }
    }
};

MORVANE_TEST_MAIN(SmartScanRulesTest)
#include "tst_smartscanrules.moc"
