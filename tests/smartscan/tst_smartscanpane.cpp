#include "TestMain.h"

#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "StateRig.h"

#include "core/DiskMonitor.h"
#include "core/TrashMonitor.h"
#include "platform/Defaults.h"
#include "tools/smartscan/CleanedBannerModel.h"
#include "ui/components/Palette.h"
#include "ui/components/Sections.h"

#include <QCoroTask>

namespace {

// The longest a step waits for a job's end or the focus that follows it:
// generous, for a machine loaded with other work.
constexpr int kLoadedWait = 30'000;

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The first item below `parent` named `name`.
QQuickItem* findIn(QQuickItem* parent, const QString& name)
{
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// A fake engine whose put-back waits at a gate, so a restore can be held
// under way.
class HeldRestoreEngine final : public FakeScanEngine {
public:
    HeldRestoreEngine(std::shared_ptr<FakeEngineScript> script, std::shared_ptr<Gate> gate)
        : FakeScanEngine(std::move(script)), m_gate(std::move(gate))
    {
    }
    bool restore(const QString& trashedPath, const QString& originalPath) override
    {
        m_gate->pass();
        return FakeScanEngine::restore(trashedPath, originalPath);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

// The smart-scan pane over an AppState with a fake engine. Safe app caches
// (1 MB and 0.5 MB) and a Review Docker finding (2 MB).
struct PaneRig {
    std::shared_ptr<FakeEngineScript> script = std::make_shared<FakeEngineScript>();
    std::shared_ptr<Gate> restoreGate = std::make_shared<Gate>();
    // The macOS places: the preview and the alert name its categories.
    StateRig rig{[s = script, g = restoreGate] { return std::make_unique<HeldRestoreEngine>(s, g); },
                 Places::Table::macOS};
    QmlHarness qml;
    QQuickItem* pane = nullptr;

    explicit PaneRig(int holdBefore = -1)
    {
        rig.script = script;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {1'000'000, 500'000}),
                           fakeCategory(CategoryType::dockerData, {2'000'000})};
        plan.holdBefore = holdBefore;
        script->scans = {plan};
        pane = qml.loadSource("import Morvane\nSmartScanPane {}\n",
                              {{"appState", QVariant::fromValue(rig.state.get())}}, {900, 640});
    }
    ~PaneRig() { restoreGate->open(); }

    AppState& state() { return *rig.state; }
    QString text(const QString& name) const
    {
        QQuickItem* item = qml.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = qml.find(name);
        return item && item->isVisible();
    }
    QQuickItem* popupItem(const QString& name) const { return qml.root()->findChild<QQuickItem*>(name); }
    void click(const QString& name)
    {
        QQuickItem* item = qml.find(name);
        if (!item)
            item = popupItem(name);
        QVERIFY2(item, qPrintable(name));
        qml.grab(); // lays the window out, so the click lands where the item is drawn
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(item));
    }
    QObject* alert() const { return qml.root()->findChild<QObject*>("reviewAlert"); }
};

} // namespace

// The smart-scan pane drawn offscreen and driven through its own buttons:
// header, content and footer in every scan state, the review alert, the
// cleaned banner and the strip of the other tools' findings.
class SmartScanPaneTest : public QObject {
    Q_OBJECT
private slots:
    void scanReviewCleanInTurn()
    {
        PaneRig p(1); // held once the second category has started
        QVERIFY(p.pane);
        QCOMPARE(p.text("title"), "Smart Scan");
        QCOMPARE(p.text("statusLine"), "Nothing scanned yet");
        QCOMPARE(p.text("scan"), "Scan");
        QVERIFY(p.shown("preview") && !p.shown("selectSafeOnly") && !p.shown("banner"));
        QVERIFY(p.shown("previewRow Xcode Cache") && p.shown("previewRow Leftovers"));
        QCOMPARE(p.qml.find("previewRow Trash")->parentItem(), p.qml.find("previewRight"));
        QCOMPARE(p.qml.find("previewRow iPhone Backups")->parentItem(), p.qml.find("previewLeft"));
        QCOMPARE(p.text("previewNote"),
                 "Nothing is deleted by a scan. A clean moves items to the Trash, except the Trash's own items and "
                 "local snapshots, which it deletes for good; system folders are refused outright.");
        p.qml.savePng("smartscan-preview");

        p.click("scan");
        QCOMPARE(p.text("title"), "Scanning");
        QVERIFY(p.shown("stopScan") && !p.shown("scan") && p.shown("scanning") && !p.shown("preview"));
        QQuickItem* table = p.qml.find("scanningTable");
        QVERIFY(table);
        table->setProperty("arrivalStep", 0);
        table->setProperty("arrivalDuration", 1);
        QTRY_VERIFY(p.script->scans[0].gate->isWaiting());
        QTRY_COMPARE(p.text("statusLine"), QString::fromUtf8("Docker · /fake/Docker/Docker-0"));
        QTRY_COMPARE(table->property("arrivals").toInt(), 1);
        QQuickItem* arrived = findIn(table, "foundRow");
        QVERIFY(arrived);
        QTRY_COMPARE(arrived->property("shown").toReal(), 1.0);
        p.qml.savePng("smartscan-scanning");

        p.script->scans[0].gate->open();
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        QCOMPARE(p.text("title"), "3.5 MB found");
        QCOMPARE(p.text("statusLine"), QString::fromUtf8("2 categories · 3 items"));
        QVERIFY(p.shown("review") && p.shown("selectSafeOnly") && p.shown("footer") && !p.shown("scanning"));
        QCOMPARE(p.text("scan"), "Rescan");
        QCOMPARE(p.text("summary"), QString::fromUtf8("1.5 MB selected · 2 items"));
        QCOMPARE(p.text("caption"), "Everything selected is marked Safe. Items move to the Trash.");
        QCOMPARE(p.qml.find("caption")->property("color").value<QColor>().name(), Palette::textSubtitle().name());
        QCOMPARE(p.text("clean"), "Clean 1.5 MB");
        p.qml.savePng("smartscan-review");

        // Select safe only drops a Review item chosen by hand.
        p.state().toggleCategoryAt(p.state().results()->rowOf(int(CategoryType::dockerData)), true);
        QCOMPARE(p.text("caption"), "Your selection includes Review items. Items move to the Trash.");
        QCOMPARE(p.qml.find("caption")->property("color").value<QColor>().name(), Palette::warning().name());
        p.click("selectSafeOnly");
        QCOMPARE(p.state().selectedCount(), 2);

        // Only Safe items: the clean starts without the alert; hold it after its first item.
        p.script->holdAfterReports = 1;
        p.click("clean");
        QCOMPARE(p.state().scanState().kind, AppState::Cleaning);
        QVERIFY(!p.alert()->property("visible").toBool());
        QTRY_VERIFY(p.script->deleteGate->isWaiting());
        QTRY_COMPARE(p.text("progressLine"), QString::fromUtf8("Removing 2 of 2 · 1 MB so far"));
        QVERIFY(p.shown("progressBlock") && !p.shown("selectionBlock"));
        QCOMPARE(p.qml.find("progressBar")->property("value").toReal(), 0.5);
        QVERIFY(p.text("nameLine").startsWith("App-Caches-"));
        QCOMPARE(p.text("clean"), QString::fromUtf8("Cleaning…"));
        QVERIFY(!p.qml.find("clean")->isEnabled());
        QVERIFY(p.shown("stopCleaning"));
        QCOMPARE(p.text("scan"), "Rescan");
        QVERIFY(!p.shown("stopScan") && !p.shown("selectSafeOnly"));
        p.qml.savePng("smartscan-cleaning");

        p.script->deleteGate->open();
        QTRY_COMPARE(p.state().scanState().kind, AppState::CleanDone);
        QTRY_VERIFY(p.shown("banner"));
        QCOMPARE(p.text("freedLine"), QString::fromUtf8("1.5 MB freed · 2 items moved to Trash"));
        QVERIFY(p.text("diskLine").endsWith(
            QString::fromUtf8(" free on disk — the Trash still holds this space until you empty it")));
        QVERIFY(p.shown("restore") && p.shown("emptyTrash") && p.shown("dismiss"));
        QCOMPARE(p.text("title"), "2 MB found");
        QCOMPARE(p.text("statusLine"), QString::fromUtf8("1 category · 1 item"));
        QVERIFY(!p.shown("selectSafeOnly") && p.shown("review") && !p.shown("progressBlock"));
        QCOMPARE(p.text("summary"), QString::fromUtf8("Zero KB selected · 0 items"));
        QCOMPARE(p.text("caption"), "Select something to clean.");
        QVERIFY(!p.qml.find("clean")->isEnabled());
        p.qml.savePng("smartscan-cleaned");

        // Close leaves the Trash alone; Rescan after a clean starts at once.
        p.click("dismiss");
        QVERIFY(!p.shown("banner"));
        QCOMPARE(p.script->restoreCalls.load(), 0);
        FakeScanPlan again = p.script->scans[0];
        again.holdBefore = 0;
        again.gate = std::make_shared<Gate>();
        p.script->scans = {again};
        p.click("scan");
        QCOMPARE(p.state().scanState().kind, AppState::Scanning);
        again.gate->open();
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
    }

    void footerStopCancelsTheClean()
    {
        PaneRig p;
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        // With no clean running Stop is not shown; pressed all the same (its
        // own operation) it does nothing, and the clean that follows is not
        // cut short by it.
        QQuickItem* stop = p.qml.find("stopCleaning");
        QVERIFY(stop && !stop->isVisible());
        QVERIFY(QMetaObject::invokeMethod(stop, "clicked"));
        QCOMPARE(p.state().scanState().kind, AppState::Done);

        p.script->holdAfterReports = 1;
        p.click("clean");
        QTRY_VERIFY(p.script->deleteGate->isWaiting());
        QVERIFY(p.shown("stopCleaning"));
        p.click("stopCleaning");
        p.script->deleteGate->open();
        QTRY_COMPARE(p.state().scanState().kind, AppState::CleanDone);
        QCOMPARE(p.state().lastClean()->itemCount, 1);

        // After the clean Stop is gone again; pressed, it leaves the summary
        // and the banner as they are.
        QVERIFY(!p.shown("stopCleaning"));
        const AppState::CleanSummary summary = *p.state().lastClean();
        QVERIFY(QMetaObject::invokeMethod(stop, "clicked"));
        QCOMPARE(p.state().scanState().kind, AppState::CleanDone);
        QVERIFY(p.state().lastClean());
        QCOMPARE(*p.state().lastClean(), summary);
        QVERIFY(p.shown("banner"));
    }

    // A clean that moved some items to the Trash and deleted the Trash's
    // own for good: the banner says the Trash holds only what moved there.
    void bannerTellsWhatTheTrashHolds()
    {
        PaneRig p;
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {5'000'000, 2'700'000}),
                           fakeCategory(CategoryType::trashBin, {2'000'000})};
        p.script->scans = {plan};
        p.script->deletedForGood = {"/fake/Trash/Trash-0"};
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.click("clean");
        QTRY_VERIFY(p.alert()->property("opened").toBool());
        p.click("cleanAnyway");
        QTRY_COMPARE(p.state().scanState().kind, AppState::CleanDone);
        QTRY_VERIFY(p.shown("banner"));
        QCOMPARE(p.text("freedLine"), QString::fromUtf8("9.7 MB freed · 2 items moved to Trash · 1 deleted for good"));
        QVERIFY2(p.text("diskLine").endsWith(
                     QString::fromUtf8(" free on disk — the Trash still holds the 7.7 MB moved there until you empty it")),
                 qPrintable(p.text("diskLine")));
    }

    void headerStop_data()
    {
        QTest::addColumn<int>("holdBefore");
        QTest::addColumn<bool>("review");
        QTest::addRow("before anything was found") << 0 << false;
        QTest::addRow("after one category") << 1 << true;
    }
    void headerStop()
    {
        QFETCH(int, holdBefore);
        QFETCH(bool, review);
        PaneRig p(holdBefore);
        p.click("scan");
        QTRY_VERIFY(p.script->scans[0].gate->isWaiting());
        QTRY_COMPARE(p.state().results()->count(), holdBefore);
        p.click("stopScan");
        QCOMPARE(p.shown("review"), review);
        QCOMPARE(p.shown("preview"), !review);
        QCOMPARE(p.shown("selectSafeOnly"), review);
        QCOMPARE(p.text("scan"), review ? "Rescan" : "Scan");
        QCOMPARE(p.text("title"), review ? "1.5 MB found" : "Smart Scan");
        QCOMPARE(p.text("statusLine"),
                 review ? QString::fromUtf8("Scan stopped · 1 category · 2 items") : QString("Nothing scanned yet"));
        // The sidebar's figure is the pane's: the partial total, or none.
        QCOMPARE(p.rig.coordinator.total("smartScan")->bytes, review ? 1'500'000 : 0);
        p.script->scans[0].gate->open();
    }

    // Review items in the selection: the alert asks first; its message does
    // not promise the Trash when the Trash is off (then it asks about
    // deleting for good, naming how many items and how much), and the banner
    // then offers no Restore.
    void reviewAlert_data()
    {
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("freedLine");
        QTest::addRow("Trash on")
            << true << "Your selection includes Review items"
            << QString::fromUtf8("Review items are things you might want back — iPhone backups, Xcode archives, local "
                                 "snapshots. Everything goes to the Trash, so it can be restored until you empty "
                                 "it.\n\nTurn this warning off in Settings → General.")
            << "Clean anyway" << QString::fromUtf8("3.5 MB freed · 3 items moved to Trash");
        QTest::addRow("Trash off")
            << false << "Delete 3 items for good?"
            << QString::fromUtf8("Moving to the Trash is off in Settings, so everything selected is deleted for good: "
                                 "3 items · 3.5 MB. This cannot be undone.\n\nYour selection also includes Review "
                                 "items, things you might want back — iPhone backups, Xcode archives, local "
                                 "snapshots.\n\nTurn this warning off in Settings → General.")
            << "Delete for good" << QString::fromUtf8("3.5 MB freed · 3 items deleted for good");
    }
    void reviewAlert()
    {
        QFETCH(bool, useTrash);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, confirm);
        QFETCH(QString, freedLine);
        PaneRig p;
        p.rig.fx.defaults().setBool(Defaults::useTrash, useTrash);
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.state().toggleCategoryAt(p.state().results()->rowOf(int(CategoryType::dockerData)), true);
        QCOMPARE(p.text("caption"), useTrash ? "Your selection includes Review items. Items move to the Trash."
                                             : "Your selection includes Review items. Items are deleted permanently.");

        p.click("clean");
        QVERIFY(p.state().pendingCleanConfirmation());
        QTRY_VERIFY(p.alert()->property("opened").toBool());
        QCOMPARE(p.popupItem("reviewAlertTitle")->property("text").toString(), title);
        QCOMPARE(p.popupItem("reviewAlertMessage")->property("text").toString(), message);
        QCOMPARE(p.popupItem("cleanAnyway")->property("title").toString(), confirm);
        QCOMPARE(p.state().scanState().kind, AppState::Done);
        if (useTrash)
            p.qml.savePng("smartscan-alert");

        p.click("cancelClean");
        QTRY_VERIFY(!p.alert()->property("visible").toBool());
        QVERIFY(!p.state().pendingCleanConfirmation());
        QCOMPARE(p.state().selectedCount(), 3);
        QCOMPARE(p.script->deleteCalls.load(), 0);

        // Escape closes it the same way.
        p.click("clean");
        QTRY_VERIFY(p.alert()->property("opened").toBool());
        QTest::keyClick(p.qml.window(), Qt::Key_Escape);
        QTRY_VERIFY(!p.alert()->property("visible").toBool());
        QVERIFY(!p.state().pendingCleanConfirmation());
        QCOMPARE(p.script->deleteCalls.load(), 0);

        p.click("clean");
        QTRY_VERIFY(p.alert()->property("opened").toBool());
        p.click("cleanAnyway");
        QTRY_VERIFY(!p.alert()->property("visible").toBool());
        QTRY_COMPARE(p.state().scanState().kind, AppState::CleanDone);
        QCOMPARE(p.script->lastUseTrash.load(), useTrash);
        QTRY_VERIFY(p.shown("banner"));
        QCOMPARE(p.text("freedLine"), freedLine);
        QCOMPARE(p.shown("restore"), useTrash);
        QCOMPARE(p.shown("emptyTrash"), useTrash);
        QVERIFY(p.shown("dismiss"));
        QCOMPARE(p.text("diskLine").contains(QString::fromUtf8("—")), useTrash);
        // Everything went: the empty result with the strip, no footer.
        QVERIFY(p.shown("nothingFound") && !p.shown("review"));
        QCOMPARE(p.text("title"), "Smart Scan");
        QCOMPARE(p.text("scan"), "Scan");
        if (!useTrash)
            p.qml.savePng("smartscan-cleaned-for-good");
    }

    // The alert by keys: Return on the focused Clean opens it with the focus
    // and its ring on Cancel, so Return alone cancels; every key does what
    // the focused button says, and only a focused "Clean anyway" cleans;
    // closed without cleaning, it gives the focus back to Clean.
    void reviewAlertByKeys_data()
    {
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("cleaned");
        using Keys = QList<Qt::Key>;
        QTest::addRow("opened, Return") << Keys{Qt::Key_Return} << "cancelClean" << false;
        QTest::addRow("opened, Enter") << Keys{Qt::Key_Enter} << "cancelClean" << false;
        QTest::addRow("Tab round to Cancel, Return")
            << Keys{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << "cancelClean" << false;
        QTest::addRow("Shift+Tab round to Cancel, Space")
            << Keys{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space} << "cancelClean" << false;
        QTest::addRow("Escape") << Keys{Qt::Key_Escape} << QString() << false;
        QTest::addRow("Tab to Clean anyway, Return") << Keys{Qt::Key_Tab, Qt::Key_Return} << "cleanAnyway" << true;
    }
    void reviewAlertByKeys()
    {
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(QString, pressed);
        QFETCH(bool, cleaned);
        PaneRig p;
        QQuickWindow* window = p.qml.window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.state().toggleCategoryAt(p.state().results()->rowOf(int(CategoryType::dockerData)), true);
        for (int i = 0; i < 60 && window->activeFocusItem() != p.qml.find("clean"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), p.qml.find("clean"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(p.alert()->property("opened").toBool());
        QQuickItem* cancel = p.popupItem("cancelClean");
        QCOMPARE(window->activeFocusItem(), cancel);
        QVERIFY(KeyboardWalk::drawnRing(cancel));

        for (qsizetype i = 0; i + 1 < keys.size(); ++i)
            QTest::keyClick(window, keys[i]);
        if (!pressed.isEmpty()) {
            QQuickItem* focused = window->activeFocusItem();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), pressed);
            QVERIFY(KeyboardWalk::drawnRing(focused));
        }
        QTest::keyClick(window, keys.last());
        QTRY_VERIFY(!p.alert()->property("visible").toBool());
        QVERIFY(!p.state().pendingCleanConfirmation());
        if (cleaned) {
            QTRY_COMPARE(p.state().scanState().kind, AppState::CleanDone);
            QVERIFY(p.script->deleteCalls.load() > 0);
        } else {
            QCOMPARE(p.state().scanState().kind, AppState::Done);
            QCOMPARE(p.state().selectedCount(), 3);
            QCOMPARE(p.script->deleteCalls.load(), 0);
            // The focus is back on Clean, its ring drawn; asked again, the
            // alert rings Cancel again.
            QCOMPARE(window->activeFocusItem(), p.qml.find("clean"));
            QVERIFY(KeyboardWalk::drawnRing(p.qml.find("clean")));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(p.alert()->property("opened").toBool());
            QCOMPARE(window->activeFocusItem(), cancel);
            QVERIFY(KeyboardWalk::drawnRing(cancel));
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!p.alert()->property("visible").toBool());
        }
    }

    void nothingFoundAndTheStrip()
    {
        PaneRig p;
        p.script->scans[0].categories.clear();
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        QVERIFY(p.shown("nothingFound") && !p.shown("review") && !p.shown("footer"));
        QCOMPARE(p.text("title"), "Smart Scan");
        QCOMPARE(p.text("statusLine"), QString::fromUtf8("0 categories · 0 items"));
        QCOMPARE(p.text("scan"), "Scan");
        QCOMPARE(p.text("nothingFoundTitle"), "Nothing worth removing");
        // No totals and nothing measuring: the strip takes no room at all.
        QVERIFY(!p.shown("emptyStrip"));
        QCOMPARE(p.qml.find("emptyStrip")->height(), 0.0);
        p.qml.savePng("smartscan-nothing-found");

        ScanCoordinator& coordinator = ScanCoordinator::shared();
        ToolActivity& activity = ToolActivity::shared();
        auto reset = qScopeGuard([&] {
            for (const char* key : {"systemData", "duplicates", "largeFiles", "privacy", "storage"}) {
                coordinator.setTotal(key, {});
                activity.markIdle(key);
            }
        });
        activity.markRunning("systemData");
        QTRY_VERIFY(p.shown("emptyStrip"));
        QCOMPARE(p.text("measuring"), "1 still measuring");
        activity.writeProgress("duplicates", 0.3);
        coordinator.setTotal("largeFiles", {5'000'000, 4, QDateTime::currentDateTime()});
        coordinator.setTotal("storage", {9'000'000, 4, QDateTime::currentDateTime()});
        QCOMPARE(p.text("measuring"), "2 still measuring");
        QQuickItem* strip = p.qml.find("emptyStrip");
        QQuickItem* chip = findIn(strip, QStringLiteral("chip %1").arg(int(Sections::LargeFiles)));
        QVERIFY(chip);
        QVERIFY(!findIn(strip, QStringLiteral("chip %1").arg(int(Sections::Storage))));
        QVERIFY(!findIn(strip, QStringLiteral("chip %1").arg(int(Sections::SystemData))));
        p.qml.savePng("smartscan-nothing-found-strip"); // also lays the strip out
        // The pane only asks for the tool; the window that holds it navigates.
        QSignalSpy asked(p.pane, SIGNAL(openTool(QString)));
        QTest::mouseClick(p.qml.window(), Qt::LeftButton, {}, centreOf(chip));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("largeFiles"));
    }

    // Scan, Clean and Restore by keys alone: once the work of each press has
    // ended, the focus goes to the list of findings (read again by the scan,
    // left by the clean), its ring drawn, never back to the window and never
    // to Clean; without a list, to Restore. The chips of the other tools'
    // findings are stops with a ring.
    void scanCleanRestoreByKeys()
    {
        PaneRig p;
        ScanCoordinator& coordinator = ScanCoordinator::shared();
        auto reset = qScopeGuard([&] {
            for (const char* key : {"duplicates", "largeFiles"})
                coordinator.setTotal(key, {});
        });
        coordinator.setTotal("largeFiles", {5'000'000, 4, QDateTime::currentDateTime()});
        coordinator.setTotal("duplicates", {7'000'000, 2, QDateTime::currentDateTime()});
        p.restoreGate->open();
        QQuickWindow* window = p.qml.window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        const auto focusedOn = [&](const QString& name) {
            QQuickItem* item = window->activeFocusItem();
            const bool there = name == QLatin1String("rows")
                                   ? item && p.qml.find("rows") && KeyboardWalk::within(item, p.qml.find("rows"))
                                   : item && item->objectName() == name;
            return there && KeyboardWalk::drawnRing(item) && KeyboardWalk::notDrawn(window, item).isEmpty();
        };
        // Waits, on the state's own signal, until the job under way has
        // reached `kind`; the bound is generous for a loaded machine.
        const auto reaches = [&](QSignalSpy& changed, AppState::ScanStateKind kind) {
            QDeadlineTimer deadline(kLoadedWait);
            while (p.state().scanState().kind != kind && !deadline.hasExpired())
                changed.wait(int(std::max<qint64>(1, deadline.remainingTime())));
            return p.state().scanState().kind == kind;
        };
        // Presses Space, then waits until the job it starts has reached `kind`.
        const auto pressUntil = [&](AppState::ScanStateKind kind) {
            QSignalSpy changed(&p.state(), &AppState::scanStateChanged);
            QTest::keyClick(window, Qt::Key_Space);
            return reaches(changed, kind);
        };
        for (int i = 0; i < 20 && !focusedOn("scan"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(focusedOn("scan"));
        QVERIFY(pressUntil(AppState::Done));
        QTRY_VERIFY2_WITH_TIMEOUT(focusedOn("rows"), qPrintable(KeyboardWalk::describe(window->activeFocusItem())),
                                  kLoadedWait);
        {
            const KeyboardWalk walk = KeyboardWalk::run(window);
            QVERIFY2(walk.ok() && walk.reachedName(QStringLiteral("chip %1").arg(int(Sections::LargeFiles)))
                         && walk.reachedName(QStringLiteral("chip %1").arg(int(Sections::Duplicates))),
                     qPrintable(walk.report()));
        }
        for (int i = 0; i < 20 && !focusedOn("clean"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(focusedOn("clean"));
        QVERIFY(pressUntil(AppState::CleanDone));
        // Docker, not selected, stays listed.
        QTRY_VERIFY2_WITH_TIMEOUT(focusedOn("rows"), qPrintable(KeyboardWalk::describe(window->activeFocusItem())),
                                  kLoadedWait);
        for (int i = 0; i < 20 && !focusedOn("restore"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(focusedOn("restore"));
        // The restore puts both back, then its own scan runs to its end.
        QSignalSpy restored(&p.state(), &AppState::restoreFinished);
        QSignalSpy changed(&p.state(), &AppState::scanStateChanged);
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!restored.isEmpty() || restored.wait(kLoadedWait));
        QCOMPARE(restored.first().first().toInt(), 2);
        QVERIFY(reaches(changed, AppState::Done));
        QTRY_VERIFY2_WITH_TIMEOUT(focusedOn("rows"), qPrintable(KeyboardWalk::describe(window->activeFocusItem())),
                                  kLoadedWait);
        QTest::qWait(50);
        QVERIFY(focusedOn("rows"));
    }

    // The banner's Empty Trash deletes for good everything in the Trash: it
    // asks the Trash row's question first, with the focus on Cancel, and
    // says so when the Trash holds more than this clean moved there.
    // Cancelled, nothing is emptied and the banner stays.
    void bannerEmptyTrashAsks_data()
    {
        QTest::addColumn<bool>("older"); // the Trash held an item before the clean
        QTest::addColumn<QString>("message");
        QTest::addRow("only what the clean moved") << false << QString::fromUtf8("2 items · 8 KB. This cannot be undone.");
        QTest::addRow("more than the clean moved")
            << true << QString::fromUtf8("3 items · 12 KB, not only the 2 this clean moved there. This cannot be undone.");
    }
    void bannerEmptyTrashAsks()
    {
        QFETCH(bool, older);
        QFETCH(QString, message);
        PaneRig p;
        TrashMonitor& trash = TrashMonitor::shared();
        std::atomic<int> emptied{0};
        trash.setEmptyJob([&emptied](const ScannerEngine::ProgressSink&, const CancelToken&) {
            ++emptied;
            return qint64(0);
        });
        // What the fake clean "moved" there, and what was there before.
        const QStringList names = older ? QStringList{"a", "b", "old-report.pdf"} : QStringList{"a", "b"};
        for (const QString& name : names)
            p.rig.fx.writeFile(QStringLiteral(".local/share/Trash/files/") + name, 4000);
        trash.refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!trash.isMeasuring() && trash.itemCount() == names.size(), 30000);
        QQuickWindow* window = p.qml.window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());

        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.click("clean");
        QTRY_VERIFY(p.shown("banner"));
        QCOMPARE(p.state().lastClean()->movedToTrash(), 2);
        p.click("emptyTrash");
        QObject* dialog = p.qml.root()->findChild<QObject*>("bannerEmptyTrashDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(p.popupItem("forGoodMessage")->property("text").toString(), message);
        QCOMPARE(window->activeFocusItem(), p.popupItem("cancelForGood"));
        if (older)
            p.qml.savePng("smartscan-banner-empty-trash");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTest::qWait(20);
        QCOMPARE(emptied.load(), 0);
        QVERIFY(p.shown("banner"));

        for (int i = 0; i < 30 && window->activeFocusItem() != p.qml.find("emptyTrash"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), p.qml.find("emptyTrash"));
        // Asked again, by keys: Cancel has the focus and its ring again.
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(window->activeFocusItem(), p.popupItem("cancelForGood"));
        QVERIFY(KeyboardWalk::drawnRing(p.popupItem("cancelForGood")));
        p.click("confirmForGood");
        QTRY_VERIFY(!p.shown("banner"));
        QCOMPARE(emptied.load(), 1);
    }

    // Restore and Empty Trash never run together: emptying while items are
    // put back would delete what the user asked back.
    void restoreAndEmptyExcludeEachOther()
    {
        PaneRig p;
        TrashMonitor& trash = TrashMonitor::shared();
        auto emptyGate = std::make_shared<Gate>();
        std::atomic<int> emptied{0};
        trash.setEmptyJob([emptyGate, &emptied](const ScannerEngine::ProgressSink&, const CancelToken&) {
            emptyGate->pass();
            ++emptied;
            return qint64(0);
        });
        auto open = qScopeGuard([&] { emptyGate->open(); });

        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.click("clean");
        QTRY_VERIFY(p.shown("banner"));
        // Empty Trash is offered once the monitor counts what is in the Trash.
        p.rig.fx.writeFile(QStringLiteral(".local/share/Trash/files/old-report.pdf"), 4000);
        trash.refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(p.qml.find("emptyTrash")->isEnabled(), 30000);

        // Emptying: Restore is disabled and does nothing.
        p.click("emptyTrash");
        p.click("confirmForGood");
        QTRY_VERIFY(trash.isEmptying());
        QVERIFY(!p.qml.find("restore")->isEnabled());
        QVERIFY(!p.qml.find("emptyTrash")->isEnabled());
        auto* banner = p.qml.find("banner")->findChild<CleanedBannerModel*>();
        QVERIFY(banner);
        banner->restore();
        QVERIFY(!p.state().isRestoring());
        QCOMPARE(p.script->restoreCalls.load(), 0);
        emptyGate->open();
        QTRY_VERIFY(!p.shown("banner"));
        QCOMPARE(emptied.load(), 1);

        // Restoring: Empty Trash is disabled and does nothing; the restore
        // ends with the banner gone and a new scan. The fake forgets the
        // first clean, so the same items can go again.
        {
            QMutexLocker lock(&p.script->mutex);
            p.script->removedPaths.clear();
            p.script->trashed.clear();
        }
        p.click("scan");
        QTRY_COMPARE(p.state().scanState().kind, AppState::Done);
        p.click("clean");
        QTRY_VERIFY(p.shown("banner"));
        const int scans = p.script->scanCalls.load();
        p.state().setTrashMonitor(&trash);
        auto detach = qScopeGuard([&] { p.state().setTrashMonitor(nullptr); });
        p.click("restore");
        QVERIFY(p.state().isRestoring());
        // The sidebar's Empty waits too, and so do Scan and Clean.
        QVERIFY(trash.isRestoring());
        QCOMPARE(QCoro::waitFor(trash.empty()), 0);
        QVERIFY(!p.qml.find("scan")->isEnabled());
        QCOMPARE(p.text("restore"), QString::fromUtf8("Restoring…"));
        QVERIFY(!p.qml.find("restore")->isEnabled());
        QVERIFY(!p.qml.find("emptyTrash")->isEnabled());
        banner = p.qml.find("banner")->findChild<CleanedBannerModel*>();
        banner->emptyTrash();
        QVERIFY(!trash.isEmptying());
        p.restoreGate->open();
        QTRY_VERIFY(!p.shown("banner"));
        QTRY_COMPARE(p.script->scanCalls.load(), scans + 1);
        QCOMPARE(p.script->restoreCalls.load(), 2);
        QCOMPARE(emptied.load(), 1);
        QVERIFY(!trash.isRestoring());
    }
};

MORVANE_TEST_MAIN(SmartScanPaneTest)
#include "tst_smartscanpane.moc"
