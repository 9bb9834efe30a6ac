/*
 * Tests the sidebar from its pure rules up to a drawn row. It covers the section table and key
 * parsing, the disk card's percent, colour and fill figures, the trailing text and tooltip of each
 * tool row, the row and disk models of an AppShellModel built by a ShellRig, and SidebarRow loaded
 * offscreen in a small QML holder. Pure functions get data-driven rows with worked figures. Model
 * tests drive the rig's services (totals, activity, scans, volume) and check that each
 * SidebarRowModel follows them and signals only when something changed. cleanup clears the window
 * opener after each test.
 */
#include "TestMain.h"

#include "QmlHarness.h"
#include "ShellRig.h"
#include "ViewTestTools.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"
#include "ui/components/Sections.h"
#include "ui/components/Symbols.h"
#include "ui/shell/ShellStyle.h"
#include "ui/shell/SidebarRowModel.h"
#include "ui/shell/SidebarRules.h"
#include "ui/shell/WindowOpener.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>
#include <limits>

using namespace SidebarRules;
using Kind = Activity::Kind;

// These declarations let the optionals, Activity and TrailingKind serve as QTest data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<SidebarRules::ToolTotal>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SidebarRules::Activity)
Q_DECLARE_METATYPE(SidebarRules::TrailingKind)

namespace {

// Wraps bytes and an item count into the optional total that the rule functions take.
std::optional<ToolTotal> total(qint64 bytes, qint64 items) { return ToolTotal{bytes, items}; }

// Free is derived as total minus used, so a row with used above total passes a negative free
// figure to the rules.
DiskStats stats(qint64 total, qint64 used) { return {total, used, total - used}; }

// The holder places one SidebarRow at x 8, y 8 and 216 wide, so a 232-wide viewport has an 8 px
// margin on each side. The row model comes in through the required row property.
const char* const kRowQml = R"(
import Morvane
import QtQuick
Item {
    id: holder
    required property SidebarRowModel row
    SidebarRow { objectName: "row"; x: 8; y: 8; width: 216; row: holder.row }
}
)";

} // namespace

// The sidebar's sections, texts and rules, its row models, and a row as drawn.
class SidebarTest : public QObject {
    Q_OBJECT
private slots:
    // Removes any opener a test installed, so openSettings in later tests finds none.
    void cleanup() { WindowOpener::set({}); }

    // --- sections ----------------------------------------------------------------

    void sectionTable()
    {
        // The seven sections in enum order. Each enum value equals its index, and the key, title
        // and symbol lists run in parallel with it.
        const QList<Sections::Section> all = Sections::all();
        const QStringList keys = {"smartScan", "storage", "duplicates", "largeFiles", "systemData", "uninstaller", "privacy"};
        const QStringList titles = {"Smart Scan", "Storage",     "Duplicates", "Large Files",
                                    "System Data", "Uninstaller", "Privacy"};
        const QStringList symbols = {"", "chart.bar.fill", "doc.on.doc", "doc.text.magnifyingglass", "externaldrive",
                                     "square.dashed", "shield"};
        QCOMPARE(all.size(), 7);
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(int(all[i]), i);
            QCOMPARE(Sections::key(all[i]), keys[i]);
            QCOMPARE(Sections::title(all[i]), titles[i]);
            QCOMPARE(Sections::symbol(all[i]), symbols[i]);
            QCOMPARE(Sections::fromKey(keys[i]), std::optional(all[i]));
            // Smart Scan has an empty symbol, so only the non-empty names are looked up in the
            // symbol set.
            if (!symbols[i].isEmpty())
                QVERIFY2(Symbols::contains(symbols[i]), qPrintable(symbols[i]));
        }
        QCOMPARE(Sections::storageGroup(),
                 QList<Sections::Section>({Sections::Storage, Sections::Duplicates, Sections::LargeFiles, Sections::SystemData}));
        QCOMPARE(Sections::appsGroup(), QList<Sections::Section>({Sections::Uninstaller, Sections::Privacy}));
    }

    // fromKey is exact: case, surrounding blanks and titles do not match, and an empty string or
    // another tool's key gives no section.
    void onlyExactKeysMakeASection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("capital first letter") << "SmartScan";
        QTest::addRow("all lower case") << "largefiles";
        QTest::addRow("title instead of key") << "Large Files";
        QTest::addRow("leading blank") << " storage";
        QTest::addRow("trailing blank") << "privacy ";
        QTest::addRow("empty") << "";
        QTest::addRow("another tool") << "trash";
    }

    void onlyExactKeysMakeASection()
    {
        QFETCH(QString, text);
        QCOMPARE(Sections::fromKey(text), std::nullopt);
        // sectionOfKey reports the same failure as -1.
        QCOMPARE(Sections::sectionOfKey(text), -1);
    }

    // --- disk card -----------------------------------------------------------------

    void truncatedPercent_data()
    {
        // The percent is cut, not rounded, and clamped to 0 through 100. In binary, 0.29 × 100
        // comes out as 28.999999999999996, and the row still expects 29. NaN and infinity both
        // give 0.
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        QTest::addRow("0.416 is cut to 41") << 0.416 << 41;
        QTest::addRow("0.929 is cut to 92") << 0.929 << 92;
        QTest::addRow("0.999 is cut to 99") << 0.999 << 99;
        QTest::addRow("0.29 stays 29 despite binary error") << 0.29 << 29;
        QTest::addRow("0.57 stays 57 despite binary error") << 0.57 << 57;
        QTest::addRow("zero") << 0.0 << 0;
        QTest::addRow("whole") << 1.0 << 100;
        QTest::addRow("negative clamps to 0") << -0.2 << 0;
        QTest::addRow("above 1 clamps to 100") << 1.7 << 100;
        QTest::addRow("not a number") << std::nan("") << 0;
        QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << 0;
    }

    void truncatedPercent()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(SidebarRules::truncatedPercent(fraction), percent);
    }

    void diskCard_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("nearlyFull");
        QTest::addColumn<double>("fill"); // of a 200-point bar

        // Decimal gigabytes, matching the "GB" that the free line prints.
        const qint64 gb = 1'000'000'000;
        // Trace: 929 of 1000 GB is 0.929, cut to 92%. The fill is 0.929 × 200 = 185.8, and 0.929
        // is over 0.9, so it warns.
        QTest::addRow("92.9 %% shows 92") << 1000 * gb << 929 * gb << "92% full" << true << 185.8;
        QTest::addRow("exactly 90 %% is grey") << 1000 * gb << 900 * gb << "90% full" << false << 180.0;
        // The warning needs a fraction strictly above 0.9. Exactly 900 GB stays grey, while one
        // byte more warns even though the title still reads 90%.
        QTest::addRow("one byte over 90 %% warns") << 1000 * gb << 900 * gb + 1 << "90% full" << true << 180.0;
        QTest::addRow("29 %% of 100 bytes") << qint64(100) << qint64(29) << "29% full" << false << 58.0;
        QTest::addRow("empty disk") << 1000 * gb << qint64(0) << "0% full" << false << 0.0;
        QTest::addRow("full disk") << 1000 * gb << 1000 * gb << "100% full" << true << 200.0;
        QTest::addRow("used above total is clamped") << 100 * gb << 120 * gb << "100% full" << true << 200.0;
        // A total of zero gives no fraction at all: an empty title, no warning and an empty bar.
        QTest::addRow("unreadable volume shows no figure") << qint64(0) << qint64(0) << "" << false << 0.0;
        // Near the qint64 ceiling, one byte short of 8e18 must still cut to 99%. The fill is
        // within the 1e-6 tolerance of 200.
        QTest::addRow("8 EB without overflow") << qint64(8'000'000'000'000'000'000) << qint64(7'999'999'999'999'999'999)
                                             << "99% full" << true << 200.0;
    }

    void diskCard()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, used);
        QFETCH(QString, title);
        QFETCH(bool, nearlyFull);
        QFETCH(double, fill);
        const DiskStats s = stats(total, used);
        QCOMPARE(percentFullText(s), title);
        QCOMPARE(isNearlyFull(s), nearlyFull);
        // Below the warning threshold the fill is a fixed mid grey.
        QCOMPARE(fillColor(s), nearlyFull ? Palette::warning() : QColor::fromRgbF(0.56f, 0.56f, 0.56f));
        QVERIFY2(std::abs(fillWidth(200, s) - fill) < 1e-6, qPrintable(QString::number(fillWidth(200, s))));
        // A fraction exists exactly when the total is positive.
        QCOMPARE(usedFraction(s).has_value(), total > 0);
    }

    void freeLineAndVolumeName()
    {
        // 100 GB free of a 500 GB disk. Default stats, all zero, print as "Zero KB".
        QCOMPARE(freeLine({500'000'000'000, 400'000'000'000, 100'000'000'000}), "100 GB free of 500 GB");
        QCOMPARE(freeLine({}), "Zero KB free of Zero KB");
        // The disk card names the home folder's volume: its label, else
        // by where it is mounted.
        const auto volume = [](const char* label, const char* root) {
            // Only the label and mount root vary. Both size fields are 1.
            return Volume::Info{1, 1, QString::fromUtf8(label), QString::fromUtf8(root)};
        };
        // A non-empty label names the volume whatever its mount point.
        QCOMPARE(DiskMonitor::nameOf(volume("Data", "/home")), "Data");
        {
            // Each SelectedTable lives in its own block, so the word table it selects applies only
            // to the names checked inside.
            SelectedTable table(Places::Table::macOS);
            QCOMPARE(DiskMonitor::nameOf(volume("", "/")), "Macintosh HD");
        }
        {
            SelectedTable table(Places::Table::Linux);
            QCOMPARE(DiskMonitor::nameOf(volume("", "/")), "Computer");
            QCOMPARE(DiskMonitor::nameOf(volume("", "/home")), "Home");
        }
    }

    // --- tool rows -----------------------------------------------------------------

    void trailingText_data()
    {
        // Rules traced by the rows. Storage never shows anything. Smart Scan shows its scan
        // percent, cut, while scanning, and otherwise its size. Other tools ignore the scan
        // percent. Zero bytes or no total show nothing, and one byte is written in the singular.
        QTest::addColumn<int>("section");
        QTest::addColumn<std::optional<double>>("scanProgress");
        QTest::addColumn<std::optional<ToolTotal>>("toolTotal");
        QTest::addColumn<std::optional<QString>>("expected");

        const std::optional<double> notScanning;
        QTest::addRow("storage with a total shows nothing")
            << int(Sections::Storage) << notScanning << total(5'000'000, 3) << std::optional<QString>();
        QTest::addRow("storage while the smart scan runs shows nothing")
            << int(Sections::Storage) << std::optional(0.5) << total(5'000'000, 3) << std::optional<QString>();
        QTest::addRow("smart scan at 0.416 shows 41%%")
            << int(Sections::SmartScan) << std::optional(0.416) << total(5'000'000, 3) << std::optional<QString>("41%");
        QTest::addRow("smart scan not scanning shows its total")
            << int(Sections::SmartScan) << notScanning << total(5'000'000, 3) << std::optional<QString>("5 MB");
        QTest::addRow("another tool ignores the scan percent")
            << int(Sections::Duplicates) << std::optional(0.4) << total(1'500'000, 2) << std::optional<QString>("1.5 MB");
        QTest::addRow("one byte is a size")
            << int(Sections::Privacy) << notScanning << total(1, 1) << std::optional<QString>("1 byte");
        QTest::addRow("zero bytes show nothing")
            << int(Sections::LargeFiles) << notScanning << total(0, 4) << std::optional<QString>();
        QTest::addRow("no total shows nothing")
            << int(Sections::Uninstaller) << notScanning << std::optional<ToolTotal>() << std::optional<QString>();
    }

    void trailingText()
    {
        QFETCH(int, section);
        QFETCH(std::optional<double>, scanProgress);
        QFETCH(std::optional<ToolTotal>, toolTotal);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(SidebarRules::trailingText(Sections::Section(section), scanProgress, toolTotal), expected);
    }

    // Each section's sentence names bytes and items. Storage, a missing total or zero bytes fall
    // back to the title. A count of 1 takes the singular, and one byte still counts even with zero
    // items.
    void helpText_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<std::optional<ToolTotal>>("toolTotal");
        QTest::addColumn<QString>("tooltip");

        const auto t = total(2'500'000'000, 1234);
        QTest::addRow("smart scan") << int(Sections::SmartScan) << t << "2.5 GB of junk found in 1234 items";
        QTest::addRow("storage keeps its title") << int(Sections::Storage) << t << "Storage";
        QTest::addRow("duplicates") << int(Sections::Duplicates) << t << "2.5 GB reclaimable across 1234 extra copies";
        QTest::addRow("large files")
            << int(Sections::LargeFiles) << t << "1234 files over the size threshold, 2.5 GB in total";
        QTest::addRow("system data")
            << int(Sections::SystemData) << t
            << "2.5 GB Morvane can remove from system, cache and app folders";
        QTest::addRow("uninstaller") << int(Sections::Uninstaller) << t << "1234 apps installed, 2.5 GB on disk";
        QTest::addRow("privacy") << int(Sections::Privacy) << t << "1234 trails, 2.5 GB";
        QTest::addRow("no total: the title") << int(Sections::Duplicates) << std::optional<ToolTotal>() << "Duplicates";
        QTest::addRow("zero bytes: the title") << int(Sections::Privacy) << total(0, 9) << "Privacy";
        QTest::addRow("one byte counts") << int(Sections::Privacy) << total(1, 0) << "0 trails, 1 byte";
        const auto one = total(2'500'000'000, 1);
        QTest::addRow("one extra copy") << int(Sections::Duplicates) << one << "2.5 GB reclaimable across 1 extra copy";
        QTest::addRow("one large file") << int(Sections::LargeFiles) << one
                                        << "1 file over the size threshold, 2.5 GB in total";
        QTest::addRow("one app") << int(Sections::Uninstaller) << one << "1 app installed, 2.5 GB on disk";
        QTest::addRow("one trail") << int(Sections::Privacy) << one << "1 trail, 2.5 GB";
    }

    void helpText()
    {
        QFETCH(int, section);
        QFETCH(std::optional<ToolTotal>, toolTotal);
        QFETCH(QString, tooltip);
        const auto s = Sections::Section(section);
        // Run under the Linux word table.
        SelectedTable table(Places::Table::Linux);
        QCOMPARE(SidebarRules::tooltip(s, SidebarRules::helpText(s, toolTotal)), tooltip);
    }

    void trailingPart_data()
    {
        QTest::addColumn<Activity>("activity");
        QTest::addColumn<std::optional<QString>>("trailing");
        QTest::addColumn<TrailingKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loader");

        // trailingPart combines activity with the size. Idle and running keep the size, progress
        // replaces it with the cut percent, and finished shows its summary. The loader shows only
        // while running or in progress.
        const std::optional<QString> size("5 MB");
        const std::optional<QString> none;
        QTest::addRow("idle shows the size") << Activity{} << size << TrailingKind::Value << "5 MB" << false;
        QTest::addRow("idle without size shows nothing") << Activity{} << none << TrailingKind::None << "" << false;
        QTest::addRow("running keeps the size, shows the loader")
            << Activity{Kind::Running, 0, {}} << size << TrailingKind::Value << "5 MB" << true;
        QTest::addRow("progress replaces the size")
            << Activity{Kind::Progress, 0.416, {}} << size << TrailingKind::Percent << "41%" << true;
        QTest::addRow("progress is cut, not rounded")
            << Activity{Kind::Progress, 0.999, {}} << none << TrailingKind::Percent << "99%" << true;
        QTest::addRow("finished shows the summary")
            << Activity{Kind::Finished, 0, "12 groups"} << size << TrailingKind::Finished << "12 groups" << false;
    }

    void trailingPart()
    {
        QFETCH(Activity, activity);
        QFETCH(std::optional<QString>, trailing);
        QFETCH(TrailingKind, kind);
        QFETCH(QString, text);
        QFETCH(bool, loader);
        QCOMPARE(SidebarRules::trailingPart(activity, trailing), (Trailing{kind, text}));
        QCOMPARE(SidebarRules::showsLoader(activity.kind), loader);
    }

    // A selected row keeps the accent whether or not it is hovered, and a hover alone gives white
    // at 6%. On the accent, trailing text is white at 85% for a percent and 80% for a value.
    void rowColours()
    {
        QCOMPARE(ShellStyle::rowFill(true, false), Palette::accent());
        QCOMPARE(ShellStyle::rowFill(true, true), Palette::accent());
        QCOMPARE(ShellStyle::rowFill(false, true), QColor::fromRgbF(1, 1, 1, 0.06f));
        QCOMPARE(ShellStyle::rowFill(false, false).alpha(), 0);
        QCOMPARE(ShellStyle::rowTrailing(false, SidebarRowModel::FinishedTrailing), Palette::success());
        QCOMPARE(ShellStyle::rowTrailing(false, SidebarRowModel::PercentTrailing), Palette::textTertiary());
        QCOMPARE(ShellStyle::rowTrailing(true, SidebarRowModel::PercentTrailing), QColor::fromRgbF(1, 1, 1, 0.85f));
        QCOMPARE(ShellStyle::rowTrailing(true, SidebarRowModel::ValueTrailing), QColor::fromRgbF(1, 1, 1, 0.8f));
    }

    // --- the model ------------------------------------------------------------------

    void rowsFollowTheServices()
    {
        // The rig starts with Smart Scan selected. Rows outside 0 through 6, such as 7 and -1,
        // come back null.
        ShellRig rig;
        AppShellModel& model = *rig.model;
        SidebarRowModel* storage = model.row(Sections::Storage);
        SidebarRowModel* scan = model.row(Sections::SmartScan);
        QVERIFY(storage && scan);
        QCOMPARE(model.row(7), nullptr);
        QCOMPARE(model.row(-1), nullptr);
        QVERIFY(scan->isSelected());
        QVERIFY(!storage->isSelected());

        QSignalSpy storageChanged(storage, &SidebarRowModel::changed);
        // Selecting goes through to the navigator, and the newly selected row announces one
        // change.
        model.select(Sections::Storage);
        QCOMPARE(rig.navigator->section(), Sections::Storage);
        QVERIFY(storage->isSelected());
        QVERIFY(!scan->isSelected());
        QCOMPARE(storageChanged.size(), 1);

        // The Storage row never shows a size, whatever its total.
        rig.setTotal(Sections::Storage, 9'000'000'000, 4);
        QCOMPARE(storage->trailingKind(), SidebarRowModel::NoTrailing);
        QCOMPARE(storage->tooltip(), "Storage");

        rig.setTotal(Sections::SmartScan, 3'000'000, 7);
        QCOMPARE(scan->trailingText(), "3 MB");
        QCOMPARE(scan->tooltip(), "3 MB of junk found in 7 items");

        // A running smart scan shows its percent, cut, in place of the size.
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {1000})};
        plan.fractions = {0.416};
        plan.holdBefore = 0;
        rig.state.script->scans = {plan};
        rig.state.state->startSmartScan();
        QTRY_COMPARE(scan->trailingText(), QStringLiteral("41%"));
        QCOMPARE(scan->trailingKind(), SidebarRowModel::PercentTrailing);

        // The tool's own activity: loader and percent, then the finished mark.
        rig.state.activity.writeProgress(Sections::key(Sections::SmartScan), 0.5);
        QCOMPARE(scan->activityKind(), SidebarRowModel::Progress);
        QVERIFY(scan->showsLoader());
        QCOMPARE(scan->trailingText(), "50%");
        // Opening the gate lets the scan end, and the test waits until the state is no longer
        // Scanning.
        plan.gate->open();
        QTRY_VERIFY(rig.state.state->scanState().kind != AppState::Scanning);
        // A 20 ms clear delay lets the finished mark go back to the size within the QTRY below.
        rig.state.activity.setClearDelay(std::chrono::milliseconds(20));
        rig.state.activity.finish(Sections::key(Sections::Duplicates), "12 groups");
        SidebarRowModel* duplicates = model.row(Sections::Duplicates);
        QVERIFY(!duplicates->showsLoader());
        QCOMPARE(duplicates->trailingKind(), SidebarRowModel::FinishedTrailing);
        QCOMPARE(duplicates->trailingText(), "12 groups");
        rig.setTotal(Sections::Duplicates, 812'000'000, 40);
        // The finished mark goes back to the size by itself.
        QTRY_COMPARE(duplicates->trailingKind(), SidebarRowModel::ValueTrailing);
        QCOMPARE(duplicates->trailingText(), "812 MB");

        // Nothing changed, nothing announced.
        const qsizetype before = storageChanged.size();
        rig.setTotal(Sections::Storage, 9'000'000'000, 4);
        QCOMPARE(storageChanged.size(), before);
    }

    void diskCardFollowsTheVolume()
    {
        // Trace: a 1 TB disk with 71 GB free has 929 GB used, cut to 92%, which is over 0.9 and so
        // shown in the warning colour. With no label, the name falls back to the boot-volume word.
        ShellRig rig(1'000'000'000'000, 71'000'000'000);
        AppShellModel& model = *rig.model;
        QCOMPARE(model.volumeName(), PlatformWords::bootVolumeFallbackName());
        QCOMPARE(model.percentFullText(), "92% full");
        QCOMPARE(model.diskFillColor(), Palette::warning());
        QCOMPARE(model.freeLine(), "71 GB free of 1 TB");

        QSignalSpy changed(&model, &AppShellModel::diskChanged);
        // A volume labelled "Backup" with unreadable sizes. One refresh gives one diskChanged, and
        // a zero total empties the percent text and the fraction.
        ShellRig::setVolume(0, -1, "Backup");
        rig.disk->refresh();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.volumeName(), "Backup");
        QCOMPARE(model.percentFullText(), "");
        QCOMPARE(model.usedFraction(), 0.0);
        QCOMPARE(model.freeLine(), "Zero KB free of Zero KB");
    }

    void settingsGearOpensTheSettingsWindow()
    {
        ShellRig rig;
        // An existing settings window, hidden, is found by its object name and shown again. The
        // opener is not called a second time.
        rig.model->openSettings(); // no opener installed: nothing happens, nothing is said
        QStringList opened;
        WindowOpener::set([&](const QString& id) { opened << id; });
        rig.model->openSettings();
        QCOMPARE(opened, QStringList{"settings"});

        // An existing settings window, closed (hidden), comes back instead
        // of a second one being opened.
        QWindow settings;
        settings.setObjectName(QStringLiteral("settings"));
        settings.resize(100, 100);
        // The offscreen platform warns that it cannot raise a window. The warning is expected and
        // checked at the end.
        MorvaneTest::expectWarning(QRegularExpression(QStringLiteral("does not support raise")));
        rig.model->openSettings();
        QVERIFY(settings.isVisible());
        QCOMPARE(opened, QStringList{"settings"});
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
    }

    // --- a row as drawn -----------------------------------------------------------

    void rowBackgroundFollowsSelectionAndHover_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("fill");
        QTest::addRow("selected") << true << false << Palette::accent();
        QTest::addRow("selected and hovered keeps the accent") << true << true << Palette::accent();
        QTest::addRow("hovered") << false << true << QColor::fromRgbF(1, 1, 1, 0.06f);
        QTest::addRow("neither") << false << false << QColor(Qt::transparent);
    }

    // The row shown is always Duplicates'. selected decides whether the model selects it or Smart
    // Scan.
    void rowBackgroundFollowsSelectionAndHover()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QColor, fill);
        ShellRig rig;
        rig.model->select(selected ? Sections::Duplicates : Sections::SmartScan);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"row", QVariant::fromValue(rig.model->row(Sections::Duplicates))}},
                               QSize(232, 60)));
        QQuickItem* row = qml.find("row");
        QVERIFY(row);
        // x 100, y 20 lies on the row, and y 55 is away from it. The hovered property must follow
        // before the fill is read.
        QTest::mouseMove(qml.window(), hovered ? QPoint(100, 20) : QPoint(100, 55));
        QTRY_COMPARE(row->property("hovered").toBool(), hovered);
        QQuickItem* background = qml.find("rowBackground");
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>(), fill);
    }

    // Steps one row through idle, progress, finished and idle with a total, checking which of
    // glyph, loader, trailing text and finished mark are visible at each stage.
    void rowShowsLoaderPercentMarkAndSize()
    {
        ShellRig rig;
        AppShellModel& model = *rig.model;
        SidebarRowModel* scan = model.row(Sections::SmartScan);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"row", QVariant::fromValue(scan)}}, QSize(232, 44)));
        auto item = [&](const char* name) { return qml.find(QString::fromLatin1(name)); };
        QVERIFY(item("rowGlyph")->isVisible());
        QVERIFY(!item("rowLoader")->isVisible());
        QVERIFY(!item("rowSymbol")->isVisible());

        const QString key = Sections::key(Sections::SmartScan);
        // Progress swaps the glyph for the loader and shows the cut percent: 0.416 reads 41%.
        rig.state.activity.writeProgress(key, 0.416);
        QVERIFY(item("rowLoader")->isVisible());
        QVERIFY(!item("rowGlyph")->isVisible());
        QCOMPARE(item("rowTrailing")->property("text").toString(), "41%");
        QVERIFY(item("rowTrailing")->isVisible());
        qml.savePng("sidebar-row-progress");

        // Finishing brings the glyph back and shows the finished mark in place of the trailing
        // text.
        rig.state.activity.finish(key, "7 items");
        QVERIFY(item("rowGlyph")->isVisible());
        QVERIFY(item("rowFinished")->isVisible());
        QVERIFY(!item("rowTrailing")->isVisible());
        qml.savePng("sidebar-row-finished");

        // Back to idle with a total, the size returns and the tooltip gives the Smart Scan
        // sentence.
        rig.state.activity.markIdle(key);
        rig.setTotal(Sections::SmartScan, 3'000'000, 7);
        QVERIFY(!item("rowFinished")->isVisible());
        QCOMPARE(item("rowTrailing")->property("text").toString(), "3 MB");
        QCOMPARE(qml.root()->findChild<QObject*>("rowTip")->property("text").toString(), "3 MB of junk found in 7 items");
    }

    void rowClickSelectsAndTooltipShowsOnHover()
    {
        ShellRig rig;
        // The holder binds the Privacy row from the shell itself and forwards clicks to select, as
        // the sidebar would.
        const char* qml_ = R"(
import Morvane
import QtQuick
Item {
    id: holder
    required property AppShellModel shell
    SidebarRow { objectName: "row"; x: 8; y: 8; width: 216; row: holder.shell.row(Sections.Privacy)
                 onClicked: holder.shell.select(row.section) }
}
)";
        QmlHarness qml;
        QVERIFY(qml.loadSource(qml_, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 120)));
        QObject* tip = qml.root()->findChild<QObject*>("rowTip");
        QVERIFY(tip);
        // A zero delay makes the tooltip appear as soon as the pointer hovers. With no total,
        // Privacy's tooltip is its title.
        tip->setProperty("delay", 0);
        QTest::mouseMove(qml.window(), QPoint(100, 20));
        QTRY_VERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), "Privacy");
        // Clicking the same point selects Privacy in the navigator and in the row model.
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(100, 20));
        QCOMPARE(rig.navigator->section(), Sections::Privacy);
        QVERIFY(rig.model->row(Sections::Privacy)->isSelected());
    }
};

MORVANE_TEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
