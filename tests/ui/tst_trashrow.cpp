/*
 * Tests the Trash row in two layers: the TrashRowRules functions, which turn a Facts value into
 * the row's detail, control, notes, icon and help texts, and the QML row driven by a ShellRig
 * whose fixture home holds a real Trash folder. The rule tests feed hand-built Facts made by
 * facts() and emptying(). The QML tests write files into the fixture Trash, wait for the monitor
 * to finish reading and measuring, then load kRowQml with the rig's model as the "shell" property
 * and click or key the row. SelectedTable blocks switch the texts to the macOS or Linux wording,
 * and OpenedLog records each action and target the row hands to the workspace.
 */
#include "TestMain.h"

#include "QmlHarness.h"
#include "ShellRig.h"
#include "TrashRowRig.h"
#include "ViewTestTools.h"

#include "core/ForGoodGate.h"
#include "core/TrashQuestion.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"
#include "ui/components/Palette.h"
#include "ui/shell/TrashRowRules.h"

#include <QDir>
#include <QCoroTask>
#include <QSemaphore>

using namespace TrashRowRig;
using TrashRowRules::Control;
using TrashRowRules::Facts;
using Progress = ScannerEngine::DeletionProgress;

// Registering these types lets them serve as columns of the data-driven tests.
Q_DECLARE_METATYPE(TrashRowRules::Facts)
Q_DECLARE_METATYPE(TrashRowRules::Control)
Q_DECLARE_METATYPE(Places::Table)

namespace {

// The positional false and std::nullopt build a Trash that is not emptying and has no progress;
// emptying() overrides exactly those two.
Facts facts(int items, qint64 bytes, bool readable = true, bool measuring = false)
{
    return {items, bytes, false, std::nullopt, readable, measuring};
}

// Twelve items of 5 MB under way; a progress of std::nullopt stands for the time before the first
// report.
Facts emptying(std::optional<Progress> progress)
{
    Facts f = facts(12, 5'000'000);
    f.isEmptying = true;
    f.emptyProgress = progress;
    return f;
}

} // namespace

// The Trash row's texts and rules, and the row with its confirmation over a
// fixture Trash.
class TrashRowTest : public QObject {
    Q_OBJECT
private slots:
    void detail_data()
    {
        QTest::addColumn<Facts>("input");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<Control>("control");

        QTest::addRow("readable and empty") << facts(0, 0) << "Empty" << Control::None;
        QTest::addRow("one item of 2 MB") << facts(1, 2'000'000) << "2 MB · 1 item" << Control::Empty;
        QTest::addRow("many items") << facts(37, 1'250'000'000) << "1.25 GB · 37 items" << Control::Empty;
        // While measuring, the size gives way to "measuring…" and the item count stays.
        QTest::addRow("measuring after a change") << facts(3, 0, true, true) << "3 items · measuring…" << Control::Empty;
        QTest::addRow("measuring one item") << facts(1, 0, true, true) << "1 item · measuring…" << Control::Empty;
        // With no items and still measuring, an unread Trash cannot be told from an empty one, so
        // the row neither says Empty nor offers a control.
        QTest::addRow("not read yet: measuring, never Empty") << facts(0, 0, true, true) << "Measuring…"
                                                              << Control::None;
        // The 4,000 bytes are ignored once the Trash is unreadable.
        QTest::addRow("unreadable: no setting to open on Linux") << facts(0, 4'000, false) << "Cannot be read"
                                                                << Control::None;
        // Without a report, or with a batch of zero items, the text carries no count.
        QTest::addRow("emptying before any report") << emptying(std::nullopt) << "Emptying…" << Control::Spinner;
        QTest::addRow("emptying a batch of none") << emptying(Progress{0, 0, {}, 0}) << "Emptying…" << Control::Spinner;
        // The count names the item in progress: 3 done gives 3 + 1 = 4, "of 12".
        QTest::addRow("3 of 12 done counts item 4") << emptying(Progress{3, 12, "c", 300}) << "Emptying 4 of 12"
                                                    << Control::Spinner;
        // With all 12 done, 12 + 1 would pass the total, so the count stays at 12.
        QTest::addRow("12 of 12 done never says 13") << emptying(Progress{12, 12, "l", 1200}) << "Emptying 12 of 12"
                                                     << Control::Spinner;
        Facts unreadableEmptying = emptying(Progress{0, 2, "a", 0});
        unreadableEmptying.isReadable = false;
        // Emptying outranks unreadable: the first item of two shows as "1 of 2" and the spinner
        // stays.
        QTest::addRow("emptying wins over unreadable") << unreadableEmptying << "Emptying 1 of 2" << Control::Spinner;
    }

    void detail()
    {
        QFETCH(Facts, input);
        QFETCH(QString, detail);
        QFETCH(Control, control);
        QCOMPARE(TrashRowRules::detail(input), detail);
        QCOMPARE(TrashRowRules::control(input), control);
    }

    // Trashes of volumes that did not answer are left out of the figures
    // (and of the emptying): lines under the detail name them, whatever the
    // detail says.
    void volumesNote_data()
    {
        QTest::addColumn<Facts>("input");
        QTest::addColumn<QString>("note");
        // Volumes under the home directory are written from "~", so the expected note is built
        // from the real home path.
        const QString cache = QDir::homePath() + "/.cache";
        const auto silent = [](Facts f, QStringList volumes) {
            f.leftOutVolumes = volumes;
            return f;
        };
        QTest::addRow("every volume answered") << facts(3, 2'000'000) << QString();
        QTest::addRow("one did not") << silent(facts(3, 2'000'000), {"/media/backup"})
                                     << "/media/backup did not answer and was left out";
        QTest::addRow("one in the home, named from ~") << silent(facts(3, 2'000'000), {cache})
                                                       << "~/.cache did not answer and was left out";
        QTest::addRow("an empty Trash, two did not") << silent(facts(0, 0), {"/media/a", "/media/b"})
                                                     << "/media/a and /media/b did not answer and were left out";
        // With four volumes the first is named and the other three are counted.
        QTest::addRow("four did not") << silent(facts(1, 1000), {"/media/a", "/media/b", "/mnt/c", "/srv/d"})
                                      << "/media/a and 3 other volumes did not answer and were left out";
        QTest::addRow("while emptying") << silent(emptying(Progress{3, 12, "c", 300}), {"/media/backup"})
                                        << "/media/backup did not answer and was left out";
    }
    void volumesNote()
    {
        QFETCH(Facts, input);
        QFETCH(QString, note);
        QCOMPARE(TrashRowRules::volumesNote(input), note);
        // With no empty report, note() is exactly the volumes note.
        QCOMPARE(TrashRowRules::note(input), note);
        Facts answered = input;
        answered.leftOutVolumes.clear();
        // Clearing the left-out volumes must not change the detail, so the volumes only ever add a
        // note.
        QCOMPARE(TrashRowRules::detail(input), TrashRowRules::detail(answered)); // the detail says the same
    }

    // After an emptying the row says what it left and why, each reason as
    // the removal gave it, and names the volumes left out; while another
    // emptying runs it names only the volumes left out of the figures.
    void emptyReportNote_data()
    {
        QTest::addColumn<Facts>("input");
        QTest::addColumn<QString>("note");
        using Report = TrashMonitor::EmptyReport;
        // The report's stayed count becomes the row's item count; the remaining Report fields are
        // the item named, the reason and the volumes the emptying left out.
        const auto after = [](Report report, QStringList volumes = {}) {
            Facts f = facts(report.stayed, 33'000);
            f.emptyReport = report;
            f.leftOutVolumes = volumes;
            return f;
        };
        // One item: its name in curly quotes, then the reason exactly as notRemovedReason words
        // it.
        QTest::addRow("one item refused")
            << after(Report{1, "photos", ScannerEngine::notRemovedReason(EACCES), {}})
            << "\u201Cphotos\u201D is still in the Trash. Could not be removed: you may not change the folder it lies in.";
        QTest::addRow("one item partly removed")
            << after(Report{1, "photos", ScannerEngine::partlyRemovedReason(12'000, EXDEV), {}})
            << "\u201Cphotos\u201D is still in the Trash. Removed in part (12 KB freed); the rest stays: part of it lies"
               " on another volume.";
        // A reason that is already a full sentence gets no second full stop.
        QTest::addRow("a guard's sentence keeps its one full stop")
            << after(Report{1, "x", "Refusing to touch another user account.", {}})
            << "\u201Cx\u201D is still in the Trash. Refusing to touch another user account.";
        // For several items the count comes first and only the one named item is quoted.
        QTest::addRow("several items")
            << after(Report{3, "a.bin", ScannerEngine::notRemovedReason(EROFS), {}})
            << "3 items are still in the Trash, among them \u201Ca.bin\u201D. Could not be removed: its volume is"
               " read-only.";
        // In a report the volumes line ends with a full stop, unlike the bare volumes note.
        QTest::addRow("a volume left out")
            << after(Report{0, {}, {}, {"/media/backup"}}, {"/media/backup"})
            << "/media/backup did not answer and was left out.";
        QTest::addRow("an item and a volume")
            << after(Report{1, "a.bin", ScannerEngine::notRemovedReason(EROFS), {"/media/backup"}})
            << "\u201Ca.bin\u201D is still in the Trash. Could not be removed: its volume is read-only. /media/backup did"
               " not answer and was left out.";
        // The report names no volume, yet the figures leave one out; while a new emptying runs the
        // report is ignored and only the volumes note shows, without a full stop.
        Facts again = after(Report{1, "a.bin", ScannerEngine::notRemovedReason(EROFS), {}}, {"/media/backup"});
        again.isEmptying = true;
        QTest::addRow("another emptying runs") << again << "/media/backup did not answer and was left out";
    }
    void emptyReportNote()
    {
        QFETCH(Facts, input);
        QFETCH(QString, note);
        QCOMPARE(TrashRowRules::note(input), note);
    }

    void textsAndIcon()
    {
        // The icon follows the item count: an empty Trash shows the outline in the tertiary
        // colour, and any item gives the filled icon in the primary colour.
        QCOMPARE(TrashRowRules::symbol(0), "trash");
        QCOMPARE(TrashRowRules::symbol(1), "trash.fill");
        QCOMPARE(TrashRowRules::iconColor(0), Palette::textTertiary());
        QCOMPARE(TrashRowRules::iconColor(4), Palette::textPrimary());
        // Sizes are decimal: 2,000,000 bytes is 2 MB, and 1,500 bytes shows as 2 KB.
        QCOMPARE(TrashRowRules::emptyHelp(2'000'000), "Delete everything in the Trash and reclaim 2 MB");
        QCOMPARE(TrashQuestion::message(1, 2'000'000), "1 item · 2 MB. This cannot be undone.");
        QCOMPARE(TrashQuestion::message(2, 1'500), "2 items · 2 KB. This cannot be undone.");
        QCOMPARE(TrashQuestion::message(0, 0), "0 items · Zero KB. This cannot be undone.");
        QCOMPARE(TrashRowRules::grantHelp(), "Your account cannot read the Trash folder");
        {
            SelectedTable table(Places::Table::macOS);
            QCOMPARE(TrashRowRules::grantHelp(), "macOS keeps the Trash behind Full Disk Access");
            // The same unreadable facts that give "Cannot be read" and no control in detail_data
            // give the Full Disk Access wording and the Grant control under the macOS table.
            QCOMPARE(TrashRowRules::detail(facts(0, 4'000, false)), "Needs Full Disk Access");
            QCOMPARE(TrashRowRules::control(facts(0, 4'000, false)), Control::Grant);
            QCOMPARE(TrashRowRules::rowHelp(), "Open the Trash in Finder");
        }
        {
            SelectedTable table(Places::Table::Linux);
            QCOMPARE(TrashRowRules::rowHelp(), "Open the Trash in the file manager");
        }
    }

    void emptyTrashShowsNoControl()
    {
        ShellRig rig;
        QmlHarness qml;
        // Nothing was written into the fixture Trash, so the row reads Empty and shows neither
        // button nor spinner.
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 80)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), "Empty");
        QCOMPARE(qml.find("trashIcon")->property("name").toString(), "trash");
        QCOMPARE(qml.find("trashIcon")->property("color").value<QColor>().rgba(), Palette::textTertiary().rgba());
        QVERIFY(!qml.find("emptyButton")->isVisible());
        QVERIFY(!qml.find("grantButton")->isVisible());
        QVERIFY(!qml.find("trashSpinner")->isVisible());
        qml.savePng("trashrow-empty");
    }

    // Before the monitor's first reading (held until the window's first
    // frame) the row says it is measuring and offers nothing; the reading
    // then brings the Trash's figures, or "Empty" for an empty Trash.
    void measuringUntilTheFirstReading_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("read");
        QTest::addRow("an empty Trash") << 0 << "Empty";
        QTest::addRow("two files") << 2 << "2 MB · 2 items";
    }
    void measuringUntilTheFirstReading()
    {
        QFETCH(int, files);
        QFETCH(QString, read);
        TrashMonitor::holdFirstReading(true);
        // The guard lifts the hold even when a check fails, so later tests do not start with a
        // held monitor.
        auto release = qScopeGuard([] { TrashMonitor::holdFirstReading(false); });
        ShellRig rig;
        for (int i = 0; i < files; ++i)
            rig.home.writeFile(inTrash(QStringLiteral("f%1.bin").arg(i)), 1'000'000);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 80)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("Measuring…"));
        QVERIFY(!qml.find("emptyButton")->isVisible());
        QVERIFY(!qml.find("grantButton")->isVisible());
        if (files == 0)
            qml.savePng("trashrow-not-read-yet");
        // Only this call lets the held first reading run; until then the row must stay at
        // "Measuring…".
        rig.trash->startReading();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isMeasuring(), 30000);
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), read);
        QCOMPARE(qml.find("emptyButton")->isVisible(), files > 0);
    }

    // Empty asks first; Cancel and Escape leave the Trash as it was; "Empty
    // Trash" empties it for good.
    void confirmationCycle()
    {
        ShellRig rig;
        rig.home.writeFile(inTrash("report.pdf"), 2'000'000);
        // Waiting for both reading and measuring to end makes the figures final before the row
        // loads.
        rig.trash->refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isReading() && !rig.trash->isMeasuring(), 30000);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(340, 220)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), "2 MB · 1 item");
        QCOMPARE(qml.find("trashIcon")->property("name").toString(), "trash.fill");
        QQuickItem* empty = qml.find("emptyButton");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->property("help").toString(), "Delete everything in the Trash and reclaim 2 MB");
        qml.savePng("trashrow-one-item");

        auto* dialog = qml.root()->findChild<QObject*>("emptyTrashDialog");
        QVERIFY(dialog);
        OpenedLog opened;

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(empty));
        // The model reports the question as pending until it is answered.
        QVERIFY(rig.model->confirmEmptyTrash());
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(opened.calls.isEmpty()); // the button's click does not open the Trash
        QCOMPARE(qml.root()->findChild<QQuickItem*>("forGoodMessage")->property("text").toString(),
                 "1 item · 2 MB. This cannot be undone.");
        qml.savePng("trashrow-confirmation");

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(qml.root()->findChild<QQuickItem*>("cancelForGood")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Cancel clears the pending question and leaves the item count and the file on disk
        // untouched.
        QVERIFY(!rig.model->confirmEmptyTrash());
        QCOMPARE(rig.trash->itemCount(), 1);
        QVERIFY(QFileInfo::exists(rig.home.path(inTrash("report.pdf"))));

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(empty));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Escape closes the dialog the same way Cancel does.
        QTest::keyClick(qml.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!rig.model->confirmEmptyTrash());
        QCOMPARE(rig.trash->itemCount(), 1);

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(empty));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::mouseClick(qml.window(), Qt::LeftButton, {},
                          centreOf(qml.root()->findChild<QQuickItem*>("confirmForGood")));
        // The confirm click clears the question at once, but the emptying runs on its own, so the
        // test waits up to 30 s for it to finish.
        QVERIFY(!rig.model->confirmEmptyTrash());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isEmptying() && rig.trash->itemCount() == 0, 30000);
        QVERIFY(!QFileInfo::exists(rig.home.path(inTrash("report.pdf"))));
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("Empty"));
        QVERIFY(!empty->isVisible());
        QVERIFY(opened.calls.isEmpty());
        // An empty Trash is never asked about ("0 items").
        rig.model->requestEmptyTrash();
        QVERIFY(!rig.model->confirmEmptyTrash());
    }

    // While a clean's items are put back from the Trash, Empty waits: it is
    // disabled, asks nothing, and the monitor empties nothing.
    void emptyWaitsForAPutBack()
    {
        ShellRig rig;
        rig.home.writeFile(inTrash("report.pdf"), 2'000'000);
        rig.trash->refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isReading() && !rig.trash->isMeasuring(), 30000);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(340, 220)));
        QQuickItem* empty = qml.find("emptyButton");
        QVERIFY(empty->isVisible() && empty->isEnabled());
        QVERIFY(TrashRowRules::emptyEnabled(rig.model->trashFacts()));

        // A put-back in progress turns emptyEnabled off; the button stays visible but disabled,
        // and the test waits for its opacity to drop below 1.
        rig.trash->setRestoring(true);
        QVERIFY(!TrashRowRules::emptyEnabled(rig.model->trashFacts()));
        QTRY_VERIFY(!empty->isEnabled());
        QVERIFY(empty->isVisible() && empty->opacity() < 1);
        qml.savePng("trashrow-putting-back");
        OpenedLog opened; // a press there reaches the row, which shows the Trash
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(empty));
        // A direct request asks nothing either, and the monitor's empty() returns 0 and leaves the
        // file where it was.
        rig.model->requestEmptyTrash();
        QVERIFY(!rig.model->confirmEmptyTrash());
        QCOMPARE(QCoro::waitFor(rig.trash->empty()), 0);
        QVERIFY(QFileInfo::exists(rig.home.path(inTrash("report.pdf"))));

        // Once the put-back ends, the button is enabled again at full opacity.
        rig.trash->setRestoring(false);
        QTRY_VERIFY(empty->isEnabled());
        QCOMPARE(empty->opacity(), 1.0);
    }

    void emptyingShowsTheSpinnerAndTheCount()
    {
        ShellRig rig;
        for (int i = 0; i < 12; ++i)
            rig.home.writeFile(inTrash(QStringLiteral("f%1.bin").arg(i)), 1000);
        rig.trash->refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isReading() && !rig.trash->isMeasuring(), 30000);
        QSemaphore reported, finish;
        rig.trash->setEmptyJob([&](const ScannerEngine::ProgressSink& progress, const CancelToken&) {
            progress({3, 12, "f2.bin", 3000});
            reported.release();
            finish.acquire();
            return qint64(0);
        });
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 80)));
        rig.model->requestEmptyTrash();
        // The shared gate is confirmed directly, so no dialog click is needed.
        ForGoodGate::shared().confirm();
        // The report of 3 done out of 12 reads as item 4.
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("Emptying 4 of 12"));
        QVERIFY(qml.find("trashSpinner")->isVisible());
        QVERIFY(!qml.find("emptyButton")->isVisible());
        qml.savePng("trashrow-emptying");
        // Releasing `finish` lets the job return, after which the emptying ends and the spinner
        // hides.
        finish.release();
        QTRY_VERIFY(!rig.trash->isEmptying());
        QVERIFY(!qml.find("trashSpinner")->isVisible());
    }

    // An unreadable Trash says so in the system's words. On Linux no setting
    // grants what the account cannot read: the row offers no button. With
    // the macOS table, Grant opens the Full Disk Access settings. A click
    // anywhere else on the row opens the Trash.
    void unreadableTrash_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("grant");
        QTest::addRow("Linux: no button") << Places::Table::Linux << "Cannot be read" << false;
        QTest::addRow("macOS: Grant") << Places::Table::macOS << "Needs Full Disk Access" << true;
    }
    void unreadableTrash()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, detail);
        QFETCH(bool, grant);
        ShellRig rig;
        const QString files = rig.home.trashFiles();
        // The real files folder is moved aside and a plain file takes its path, so listing it
        // fails and the monitor marks the Trash unreadable.
        QVERIFY(QDir().rename(files, files + ".away"));
        rig.home.writeText(QStringLiteral(".local/share/Trash/files"), "not a folder"); // the listing fails
        rig.trash->refresh(true);
        QTRY_VERIFY(!rig.trash->isReadable());

        // The word table is chosen before the row loads, so its texts come from that table.
        SelectedTable words(table);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 80)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), detail);
        QQuickItem* grantButton = qml.find("grantButton");
        QCOMPARE(grantButton->isVisible(), grant);
        QVERIFY(!qml.find("emptyButton")->isVisible());
        qml.savePng(grant ? "trashrow-unreadable-macos" : "trashrow-unreadable");

        OpenedLog opened;
        if (grant) {
            QCOMPARE(grantButton->property("help").toString(), "macOS keeps the Trash behind Full Disk Access");
            QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(grantButton));
            QCOMPARE(opened.calls.size(), 1);
            QCOMPARE(opened.calls[0].first, Workspace::Action::OpenUrl);
            // Grant opens the Full Disk Access settings URL and starts polling for the permission.
            QCOMPARE(opened.calls[0].second, PermissionsManager::settingsUrl().toString());
            QVERIFY(rig.permissions->isPolling());
            // Clearing the log makes the row click below the only recorded call.
            opened.calls.clear();
        }
        // Anywhere else on the row, even its empty middle, opens the Trash.
        QQuickItem* row = qml.find("row");
        // The point at x 150 and half the row's height is in the row's empty middle, not on a
        // button.
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, row->mapToScene(QPointF(150, row->height() / 2)).toPoint());
        QCOMPARE(opened.calls.size(), 1);
        QCOMPARE(opened.calls[0].first, Workspace::Action::OpenFolder);
        QCOMPARE(opened.calls[0].second, Trash::filesPath());
    }

    // With no file manager to open the Trash folder, the row says so under
    // its lines, whether clicked or pressed by Return, naming the folder; an
    // open that works takes the line away.
    void noFileManagerSaysSo_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addRow("clicked") << false;
        QTest::addRow("Return") << true;
    }
    void noFileManagerSaysSo()
    {
        QFETCH(bool, byKey);
        ShellRig rig;
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 120)));
        QQuickItem* row = qml.find("row");
        QQuickItem* note = qml.find("trashOpenNote");
        QVERIFY(!note->isVisible());
        bool opens = false;
        int calls = 0;
        // The handler counts each call and returns `opens`; false stands for a Trash that no file
        // manager opened.
        Workspace::setHandler([&](Workspace::Action, const QString&) {
            ++calls;
            return opens;
        });
        // The guard restores the default handler even when a check fails.
        auto reset = qScopeGuard([] { Workspace::setHandler({}); });
        const auto press = [&] {
            if (byKey) {
                // Return reaches the row only once the window is active and the row has focus.
                qml.window()->requestActivate();
                QTRY_VERIFY(qml.window()->isActive());
                row->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(qml.window(), Qt::Key_Return);
            } else {
                QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(row));
            }
        };
        press();
        QCOMPARE(calls, 1);
        QTRY_VERIFY(note->isVisible());
        // The note names the Trash folder written from "~".
        QCOMPARE(note->property("text").toString(),
                 "No file manager opened the Trash: ~/.local/share/Trash/files");
        qml.savePng("trashrow-no-file-manager");
        {
            SelectedTable words(Places::Table::macOS);
            // The macOS wording is checked directly with its own path.
            QCOMPARE(PlatformWords::trashNotOpened("~/.Trash"), "Finder could not open the Trash (~/.Trash)");
        }
        // A second press that opens the folder hides the note again.
        opens = true;
        press();
        QCOMPARE(calls, 2);
        QTRY_VERIFY(!note->isVisible());
    }
};

MORVANE_TEST_MAIN(TrashRowTest)
#include "tst_trashrow.moc"
