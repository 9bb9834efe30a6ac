/*
 * Drives UninstallerPaneModel through its states over a Linux fixture home: reading the installed
 * apps, waiting for a turn at the coordinator, searching, reviewing an app's leftovers and
 * uninstalling. Some tests act on the model directly, and others load it into a QmlHarness to
 * check what is drawn and to act through mouse and keys. Each test builds a Rig, which owns the
 * fixture, a ScanCoordinator, a ToolActivity and a pane whose engine factory returns
 * HeldUninstaller. That engine runs the real UninstallerEngine but can stop at three gates held in
 * a shared Holds. A test arms a hold, waits until its gate reports waiting, changes the pane, then
 * opens the gate to check how a late result lands.
 */
#include "TestMain.h"

#include "ActingUser.h"
#include "KeyboardWalk.h"
#include "FakeScanEngine.h"
#include "FakeTools.h"
#include "FixtureHome.h"
#include "QmlHarness.h"
#include "UninstallerFixtures.h"

#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/RemovalCheck.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/Defaults.h"
#include "platform/Texts.h"
#include "tools/uninstaller/UninstallerAppIcon.h"
#include "tools/uninstaller/UninstallerPaneModel.h"
#include "ui/components/Sections.h"
#include "ui/components/Symbols.h"

#include <QAbstractItemModelTester>
#include <QDirIterator>
#include <QScopeGuard>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace UninstallerFixtures;
using Engine = UninstallerEngine;
using Pane = UninstallerPaneModel;

// Lets Places::Table be a QTest data column, as in leftoverKindWords_data and listWords_data, and
// be read back with QFETCH in the matching test.
Q_DECLARE_METATYPE(Places::Table)

namespace {

// Where a held engine stops: after the first measured app of a listing, in
// the search for the app named `searchFor`, before a removal. A gate stays
// open once opened.
struct Holds {
    // When set, the listing passes listGate once, after it has reported its first app.
    // drawsEveryState sets it before the view loads, to catch the pane in its Reading state. It is
    // atomic because the engine's overrides read it while the test may write it.
    std::atomic<bool> list{false};
    // Name of the app whose leftover search passes searchGate. lateSearchTouchesNothingNewer sets
    // it before it selects that app, so only that one search stops.
    QString searchFor;
    // When set, every call to uninstall passes removeGate before the base engine removes anything.
    // Tests set it just before calling uninstall on the pane.
    std::atomic<bool> remove{false};
    // The gates sit behind shared pointers, so each engine the factory makes and the test itself
    // reach the same three gates. The tests poll isWaiting() to know an engine has reached a gate,
    // then call open().
    std::shared_ptr<Gate> listGate = std::make_shared<Gate>();
    std::shared_ptr<Gate> searchGate = std::make_shared<Gate>();
    std::shared_ptr<Gate> removeGate = std::make_shared<Gate>();
    // Opens all three gates at once. Rig's destructor calls it before it resets the pane, so no
    // engine is left stopped at a gate when the pane goes.
    void openAll()
    {
        listGate->open();
        searchGate->open();
        removeGate->open();
    }
};

// Wraps the real engine. Each override calls the base method with the same arguments, and only
// passes a gate when Holds asks for it, so lists, leftovers and removals stay those of the fixture
// home.
class HeldUninstaller final : public Engine {
public:
    explicit HeldUninstaller(std::shared_ptr<Holds> holds) : m_holds(std::move(holds)) {}
    // Run by an ordinary user, whom the system asks for authorization.
    bool runsAsRoot() const override { return false; }
    // Hands the base listing a sink of its own. The sink forwards each app to the caller's sink,
    // then, for the first app only and only while holds->list is set, passes listGate. The pane
    // therefore already has one app when the listing stops.
    QList<AppInfo> installedApps(const CancelToken& cancel, const AppSink& sink) override
    {
        // Cleared once the gate has been passed, so one listing passes the gate at most once.
        // Later apps go straight through.
        bool first = true;
        // Copied into the lambda as a shared_ptr, so the holds stay alive for as long as the
        // lambda does.
        const auto holds = m_holds;
        return Engine::installedApps(cancel, [&first, &sink, holds](const AppInfo& app) {
            // The caller may hand an empty sink. Then nothing is forwarded, but the hold still
            // applies.
            if (sink)
                sink(app);
            if (first && holds->list) {
                first = false;
                holds->listGate->pass();
            }
        });
    }
    // Stops only the search for the app named in searchFor, then returns what the base engine
    // finds. sharedStays is passed through unchanged.
    QList<ResidualFile> findResiduals(const AppInfo& app, bool* sharedStays) override
    {
        if (app.name == m_holds->searchFor)
            m_holds->searchGate->pass();
        return Engine::findResiduals(app, sharedStays);
    }
    // When remove is set, the removal waits at removeGate before the base engine runs. This lets
    // lateRemovalKeepsTheNewerReview and drawsEveryState change the pane while a removal is in
    // flight.
    UninstallResult uninstall(const AppInfo& app, const QList<ResidualFile>& residuals) override
    {
        if (m_holds->remove)
            m_holds->removeGate->pass();
        return Engine::uninstall(app, residuals);
    }

private:
    // Shared with the Rig and with every other engine that the same factory makes.
    std::shared_ptr<Holds> m_holds;
};

// A Linux fixture home with three AppImages and their leftovers, the pane's
// own coordinator and activity register, and a pane model over held engines.
struct Rig {
    // App sizes are 9000 for Zoom, 3000 for Notes and 500 for Sketch. The list sorts by size, so
    // it reads Zoom, Notes, Sketch, and the coordinator's total is 9000 + 3000 + 500 = 12500 bytes
    // over 3 items.
    FixtureHome fx{Places::Table::Linux};
    // Declared after fx, so the fixture exists when the coordinator is built from its defaults.
    // The backgroundScanOnLaunch value that the constructor sets lives in those same defaults.
    ScanCoordinator coordinator{fx.defaults()};
    // The register the pane reports to. readsAtOnceWithAutomaticScansOff reads the "uninstaller"
    // state from it after a read.
    ToolActivity activity{nullptr};
    // Shared with every HeldUninstaller the factory makes, so a test arms a hold through the rig
    // and the next engine obeys it.
    std::shared_ptr<Holds> holds = std::make_shared<Holds>();
    // Made last in the constructor, after the fixture files exist and the default is set. The
    // destructor resets it by hand, after the gates are open.
    std::unique_ptr<Pane> pane;

    // With autoScans false (the default), appear() reads at once. With true, appear() waits for
    // the pane's turn at the coordinator, as waitsForItsTurnUnlessOpened and drawsEveryState need.
    explicit Rig(bool autoScans = false)
    {
        // Set before the pane is made, so the pane sees this value from its first call.
        fx.defaults().setValue(Defaults::backgroundScanOnLaunch, autoScans);
        // The first two AppImages sit in ~/Applications and Sketch in ~/.local/bin. drawsNoApps
        // removes both folders to leave no apps at all.
        makeElf(fx, "Applications/Notes-1.5.3-x86_64.AppImage", 3000);
        makeElf(fx, "Applications/Zoom.AppImage", 9000);
        makeElf(fx, ".local/bin/Sketch.AppImage", 500);
        // Notes' three leftovers come to 120 + 4000 + 800 = 4920 bytes, the leftover figure in the
        // header that reviewPreselectsAllButKeptKinds checks. Only the 4000-byte cache is ticked
        // by default, so the preselection is 3000 + 4000 = 7000.
        fx.writeFile(".config/notes/settings.json", 120);
        fx.writeFile(".cache/notes/index", 4000);
        fx.writeFile(".local/share/notes/notebook.db", 800);
        pane = std::make_unique<Pane>();
        // The services must be set before appear() or load(), since every read reports to the
        // coordinator and the activity register.
        pane->setServices(&coordinator, &activity);
        // A 5 ms interval keeps the pane's polling short, so the QTRY_ waits in the tests finish
        // soon after the engine does.
        pane->setPollInterval(std::chrono::milliseconds(5));
        const auto h = holds;
        // The lambda captures a copy of the holds pointer, not this, so every engine the pane asks
        // for shares this rig's holds.
        pane->setEngineFactory([h] { return std::make_shared<HeldUninstaller>(h); });
    }
    // Opens every gate before the pane goes, so no engine stays stopped at a gate while the pane
    // is destroyed.
    ~Rig()
    {
        holds->openAll();
        pane.reset();
    }
    // Both checks are needed, because a pane that has loaded once can be reading again. After
    // setReloadAge(-1) and setShown(true), hasLoaded is already true while the new read runs.
    bool loaded() const { return pane->hasLoaded() && !pane->isLoading(); }
    // Scans the rows the list shows now, after any search filter, and returns the first match.
    // When the list holds the same name twice, the larger app comes first, since the list is
    // sorted by size. Returns -1 when the name is absent.
    int rowOf(const QString& name) const
    {
        const auto& rows = pane->apps()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].name == name)
                return i;
        }
        return -1;
    }
    // Selects the app and waits until its leftover search has ended, so callers can read the
    // review at once. The name must be in the shown list, or selectApp gets -1.
    void review(const QString& name)
    {
        pane->selectApp(rowOf(name));
        QTRY_VERIFY(!pane->isFindingResiduals());
    }
};

// Names in the list's current order, after any search filter. The const_cast only lets apps() be
// called on a const pane; the rows are just read.
QStringList appNames(const Pane& pane)
{
    QStringList out;
    for (const auto& app : const_cast<Pane&>(pane).apps()->rows())
        out << app.name;
    return out;
}

// Centre of the item in scene coordinates, which QTest mouse events on the window expect.
QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The pane in a harness window, over the rig's model.
std::unique_ptr<QmlHarness> loadPane(Rig& rig)
{
    // Callers keep the harness alive for as long as they inspect or drive the view.
    auto qml = std::make_unique<QmlHarness>();
    // The pane stays owned by the rig. CppOwnership keeps the QML engine from deleting it when the
    // view is destroyed.
    QQmlEngine::setObjectOwnership(rig.pane.get(), QQmlEngine::CppOwnership);
    // Loads the view with shown set to false, in a 900 by 620 window, and binds vm to the rig's
    // pane.
    QQuickItem* root = qml->loadSource("import Morvane\nAppUninstallerView { shown: false }",
                                       {{"vm", QVariant::fromValue<QObject*>(rig.pane.get())}}, {900, 620});
    // A view that fails to load yields nullptr, and every caller checks this with QVERIFY.
    if (!root)
        return nullptr;
    return qml;
}

// Calls itemAtIndex on the ListView named "rows". That name serves both the app list and, during a
// review, the leftover list. The result is null until the delegate exists, so callers wait on it
// with QTRY_VERIFY.
QQuickItem* rowItem(QmlHarness& qml, int row)
{
    QQuickItem* list = qml.find("rows");
    QQuickItem* item = nullptr;
    if (list)
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    return item;
}

QString placeholderTitle(QmlHarness& qml)
{
    QQuickItem* loader = qml.find("placeholder");
    QQuickItem* item = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    return item ? item->property("title").toString() : QString("<none>");
}

// An empty rect for a null item, so a missing child fails the ordering check in
// rowsDrawIconsRevealAndTips instead of crashing.
QRectF sceneRect(QQuickItem* item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

QString shownText(QmlHarness& qml, const QString& name)
{
    QQuickItem* item = qml.find(name);
    return item ? item->property("text").toString() : QString("<none>");
}

// Hands the rig's apps, their leftovers and the folders that hold them to
// the acting user (ActingUser): what the rules then refuse is only what a
// test leaves to another account or makes read-only.
bool handToUser(const FixtureHome& fx)
{
    // For each top folder, the folder itself is handed over first, then its direct entries.
    // NoIteratorFlags keeps this walk one level deep, and Hidden includes dot entries. The first
    // failure returns false and leaves what was already handed over as it is.
    for (const char* folder : {"Applications", ".local/bin", ".config", ".cache", ".local/share"}) {
        QDirIterator it(fx.path(QString::fromLatin1(folder)), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::NoIteratorFlags);
        if (!ActingUser::own(fx.path(QString::fromLatin1(folder))))
            return false;
        while (it.hasNext()) {
            const QString entry = it.next();
            if (entry.endsWith(QLatin1String("/Trash")))
                continue; // the Trash stays as the system made it
            if (!ActingUser::own(entry))
                return false;
        }
    }
    // The notes leftovers are walked recursively, so every file inside them is handed over too,
    // not just the top entries.
    for (const char* leftover : {".config/notes", ".cache/notes", ".local/share/notes"}) {
        QDirIterator it(fx.path(QString::fromLatin1(leftover)), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (!ActingUser::own(it.next()))
                return false;
        }
    }
    return true;
}

// Makes `path` read-only (0555) for as long as the guard lives.
auto readOnly(const QString& path)
{
    // made records whether chmod succeeded, and callers QVERIFY it. FileFacts::encode gives the
    // path in the bytes that chmod expects.
    const bool made = ::chmod(FileFacts::encode(path).constData(), 0555) == 0;
    // The guard is returned in a pair with the result. It restores 0755 when the pair is
    // destroyed, whether or not the chmod succeeded. Tests keep the pair in a local or a
    // std::optional for as long as the folder must stay read-only.
    return std::pair{made, qScopeGuard([path] { ::chmod(FileFacts::encode(path).constData(), 0755); })};
}

} // namespace

// The uninstaller pane: its texts and states over a fixture home, its turn
// at the coordinator, late results, and a run through its own controls.
class UninstallerPaneTest : public QObject {
    Q_OBJECT
private slots:
    // With automatic scans off, appear() reads at once, with no turn at the coordinator. The list,
    // the status line, the activity state and the coordinator's total all reflect the three
    // AppImages: 3 items and 12500 bytes.
    void readsAtOnceWithAutomaticScansOff()
    {
        Rig rig;
        // Each tester checks its model's signals and indexes against the Qt model rules while the
        // pane fills it.
        QAbstractItemModelTester appsTester(rig.pane->apps());
        QAbstractItemModelTester leftoversTester(rig.pane->leftovers());
        rig.pane->appear();
        QVERIFY(rig.pane->isLoading());
        QCOMPARE(rig.pane->statusLine(), QString("Reading applications…"));
        QTRY_VERIFY(rig.loaded());
        QCOMPARE(appNames(*rig.pane), (QStringList{"Zoom", "Notes", "Sketch"}));
        QCOMPARE(rig.pane->statusLine(), QString("3 apps · removing one leaves its settings and data behind"));
        // The activity register keeps the short form of the count, not the whole status line.
        QCOMPARE(rig.activity.state("uninstaller"), ToolActivity::State::finished("3 apps"));
        QCOMPARE(rig.coordinator.total("uninstaller")->bytes, 12500);
        QCOMPARE(rig.coordinator.total("uninstaller")->items, 3);
        // Opening the pane within the reload age reads nothing again.
        rig.pane->setShown(true);
        QVERIFY(!rig.pane->isLoading());
        // Past it, opening reads again.
        rig.pane->setShown(false);
        // A negative age counts every reading as old, so the next opening reads again at once.
        rig.pane->setReloadAge(std::chrono::milliseconds(-1));
        rig.pane->setShown(true);
        QVERIFY(rig.pane->isLoading());
        QTRY_VERIFY(rig.loaded());
    }

    // With the automatic scans of the launch off, the window's detail area
    // makes the Uninstaller's pane once its first frame is on screen (not in
    // it), and the pane lists the apps without ever being shown.
    void listsItsAppsAfterTheFirstFrameUnopened()
    {
        // The rig provides the fixture home. The pane checked below comes from DetailArea.qml, not
        // from rig.pane.
        Rig rig;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/shell/DetailArea.qml")));
        std::unique_ptr<QQuickItem> area(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"shownSection", int(Sections::SmartScan)}})));
        QVERIFY2(area, qPrintable(component.errorString()));
        QQuickItem* slot = area->findChild<QQuickItem*>("pane.uninstaller");
        QVERIFY(slot);
        // Reads the item of the "pane.uninstaller" slot, which stays null until the slot has made
        // its pane.
        const auto pane = [slot] { return slot->property("item").value<QQuickItem*>(); };

        QQuickWindow window;
        window.resize(900, 620);
        int frames = 0;
        bool madeAtFirstFrame = true;
        // A direct connection runs the check inside the frame swap itself. The check is made on
        // the first frame only.
        connect(
            &window, &QQuickWindow::frameSwapped, this,
            [&] {
                if (frames++ == 0)
                    madeAtFirstFrame = pane() != nullptr; // the software loop swaps on the main thread
            },
            Qt::DirectConnection);
        area->setSize(QSizeF(900, 620));
        area->setParentItem(window.contentItem());
        window.show();

        QTRY_VERIFY(pane());
        QVERIFY(frames > 0);
        // The pane did not yet exist at the first swap, so it was made only after the first frame.
        QVERIFY(!madeAtFirstFrame);
        auto* vm = pane()->property("vm").value<UninstallerPaneModel*>();
        QVERIFY(vm);
        QTRY_VERIFY(vm->hasLoaded() && !vm->isLoading());
        QCOMPARE(appNames(*vm), (QStringList{"Zoom", "Notes", "Sketch"}));
        QVERIFY(!vm->isShown());
        QCOMPARE(slot->opacity(), 0.0);
        // Destroyed by hand while the window still exists. area is declared before window, so it
        // would otherwise be destroyed after it.
        area.reset();
    }

    // The list follows installs: opened again after an app was saved,
    // installed or removed while Morvane ran, the pane reads its list again
    // at once, whatever the reading's age; with nothing changed it does not.
    void listFollowsInstalls_data()
    {
        // change picks what the test does to the home after the first read. An empty change does
        // nothing.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        const QStringList before = {"Zoom", "Notes", "Sketch"};
        QTest::addRow("nothing changed") << "" << before;
        // Sizes place each new app: Draw at 1000 and Paint at 2000 sort between Notes (3000) and
        // Sketch (500).
        QTest::addRow("an AppImage saved") << "save" << QStringList{"Zoom", "Notes", "Draw", "Sketch"};
        QTest::addRow("a Flatpak app installed") << "install" << QStringList{"Zoom", "Notes", "Paint", "Sketch"};
        QTest::addRow("an AppImage deleted") << "delete" << QStringList{"Zoom", "Notes"};
        // The desktop entry's Exec line points at Sketch's file, so its Name gives the row its
        // title, and the row keeps Sketch's place by size.
        QTest::addRow("an AppImage renamed in its menu entry") << "entry" << QStringList{"Zoom", "Notes", "Quick Sketch"};
    }
    void listFollowsInstalls()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        Rig rig;
        QAbstractItemModelTester appsTester(rig.pane->apps());
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        // Taken from the first read, to tell below whether the coordinator's total was measured
        // again.
        const QDateTime first = rig.coordinator.total("uninstaller")->measuredAt;
        if (change == "save")
            makeElf(rig.fx, "Applications/Draw-2.AppImage", 1000);
        else if (change == "install")
            makeFlatpak(rig.fx, "org.example.Paint", 2000, true, "Paint");
        else if (change == "delete")
            QVERIFY(QFile::remove(rig.fx.path(".local/bin/Sketch.AppImage")));
        else if (change == "entry")
            rig.fx.writeText(".local/share/applications/sketch.desktop",
                             "[Desktop Entry]\nName=Quick Sketch\nExec=" + FileFacts::encode(rig.fx.path(".local/bin/Sketch.AppImage")) + "\n");
        // The spy is made before setShown, so a settle that comes straight from the opening is not
        // missed.
        QSignalSpy settled(rig.pane.get(), &Pane::settled);
        // The reload age is left as it is, so only a change noticed since the first read can make
        // this opening read again.
        rig.pane->setShown(true);
        QVERIFY(settled.wait());
        QVERIFY(rig.loaded());
        QCOMPARE(appNames(*rig.pane), names);
        // The measurement time stays unchanged exactly when nothing changed, proving the pane
        // skipped the read in that case only.
        QCOMPARE(rig.coordinator.total("uninstaller")->measuredAt == first, change.isEmpty());
    }

    void waitsForItsTurnUnlessOpened()
    {
        Rig rig(true);
        // Another tool's automatic scan takes the coordinator first. The task is kept in other so
        // it lives until the test ends.
        QCoro::Task<bool> other = rig.coordinator.beginAutoScan("smartScan");
        QTRY_VERIFY(rig.coordinator.isBusy());
        rig.pane->appear();
        QVERIFY(rig.pane->isWaitingForTurn());
        QCOMPARE(rig.pane->content(), Pane::Waiting);
        QCOMPARE(rig.pane->statusLine(), QString("Waiting for another tool to finish measuring"));
        QCOMPARE(rig.pane->loadingTitle(), QString("Waiting for the disk"));
        // Opening the pane reads at once, even while it is still waiting for its turn.
        rig.pane->setShown(true);
        QVERIFY(rig.pane->isLoading());
        QTRY_VERIFY(rig.loaded());
        // The pane's turn comes later: it gives it back at once.
        rig.coordinator.finishTurn();
        QTRY_VERIFY(!rig.pane->isWaitingForTurn());
        QTRY_VERIFY(!rig.coordinator.isBusy());
        QVERIFY(rig.coordinator.completedAutoScans().contains("uninstaller"));
    }

    void searchFiltersBySubstring_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("detail");
        QTest::addRow("lower case finds Zoom") << "zoom" << QStringList{"Zoom"} << "";
        // Matching ignores case, so "OT" finds the "ot" inside "Notes".
        QTest::addRow("inside a name") << "OT" << QStringList{"Notes"} << "";
        // When nothing matches, the detail quotes the search in curly quotes.
        QTest::addRow("no hit") << "paint" << QStringList{} << QString::fromUtf8("Nothing matches \u201Cpaint\u201D.");
        QTest::addRow("cleared") << "" << QStringList{"Zoom", "Notes", "Sketch"} << "";
    }
    void searchFiltersBySubstring()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        QFETCH(QString, detail);
        Rig rig;
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        // A different search is set first, so each row's value is a real change. The "cleared" row
        // then goes from "x" back to all three apps.
        rig.pane->setSearchText("x");
        rig.pane->setSearchText(search);
        QCOMPARE(appNames(*rig.pane), names);
        // An empty result shows the NoApps placeholder. The check below then makes sure it reads
        // as a search miss, not as an empty home.
        QCOMPARE(rig.pane->content(), names.isEmpty() ? Pane::NoApps : Pane::AppList);
        if (!detail.isEmpty()) {
            QCOMPARE(rig.pane->placeholderTitle(), QString("No apps match"));
            QCOMPARE(rig.pane->placeholderIcon(), QString("magnifyingglass"));
            QCOMPARE(rig.pane->placeholderDetail(), detail);
        }
    }

    void reviewPreselectsAllButKeptKinds()
    {
        Rig rig;
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        QCOMPARE(rig.pane->content(), Pane::LeftoverList);
        // The count covers all leftovers found, not only the ticked ones.
        QCOMPARE(rig.pane->statusLine(), QString("3 leftovers found · Notes"));
        // The app's size as the list shows it, and what its leftovers add.
        QCOMPARE(rig.pane->headerTitle(),
                 QString("Notes · ") + Texts::byteCount(3000) + " app + " + Texts::byteCount(4920) + " leftovers");
        // Settings and app data are kept by default. Only the cache is preselected.
        QCOMPARE(rig.pane->selectedResiduals().size(), 1); // the cache only
        // The app's 3000 bytes plus the 4000-byte cache give the 7000 selected.
        QCOMPARE(rig.pane->selectionSummary(), Texts::byteCount(7000) + " selected · the app and 1 of 3 leftovers");
        QCOMPARE(rig.pane->explanation(), QString("Preferences and app data left behind on purpose. Everything goes to Trash."));
        QCOMPARE(rig.pane->buttonTitle(), QString("Uninstall Notes"));
        // Ticks rows 1 and 2, the two kept kinds. With nothing left behind on purpose, the
        // explanation drops that sentence.
        rig.pane->toggleLeftover(1);
        rig.pane->toggleLeftover(2);
        QCOMPARE(rig.pane->explanation(), QString("Everything goes to Trash, so it can be put back."));
        rig.pane->backToAllApps();
        QVERIFY(!rig.pane->isReviewing());
        rig.review("Sketch");
        QCOMPARE(rig.pane->content(), Pane::NoLeftovers);
        QCOMPARE(rig.pane->statusLine(), QString("0 leftovers found · Sketch"));
        QCOMPARE(rig.pane->placeholderDetail(), QString("Sketch has not left anything behind that Morvane can attribute to it."));
        // With no leftovers, the header shows the app's own size only, without the "app +" and
        // "leftovers" parts.
        QCOMPARE(rig.pane->headerTitle(), QString("Sketch · ") + Texts::byteCount(500));
        // The app is always part of the selection, even with no leftover to tick.
        QCOMPARE(rig.pane->selectionSummary(), Texts::byteCount(500) + " selected · the app and 0 of 0 leftovers");
    }

    void flatpakFooterSaysFlatpakRemovesTheApp()
    {
        Rig rig;
        // The Flatpak is granted xdg-config/paint and xdg-cache/paint. These make the two files
        // below its leftovers.
        makeFlatpak(rig.fx, "org.example.Paint", 100, true, "Paint", ".local/share/flatpak", {"xdg-config/paint", "xdg-cache/paint"});
        rig.fx.writeFile(".config/paint/a", 10);
        rig.fx.writeFile(".cache/paint/b", 10);
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Paint");
        QCOMPARE(rig.pane->explanation(), QString("Preferences and app data left behind on purpose. Leftovers go to Trash; Flatpak uninstalls the app itself."));
        // The leftover rows may come in either order, so the test finds the preferences row and
        // ticks it. The cache is already ticked, so nothing is left behind on purpose any more,
        // and that sentence goes.
        rig.pane->toggleLeftover(rig.pane->leftovers()->rows().first().category == Engine::ResidualCategory::preferences ? 0 : 1);
        QCOMPARE(rig.pane->explanation(), QString("Leftovers go to Trash; Flatpak uninstalls the app itself."));
    }

    // A search that ends after the user moved on to another app changes nothing.
    void lateSearchTouchesNothingNewer()
    {
        Rig rig;
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        // Only the search for Notes will stop at searchGate.
        rig.holds->searchFor = "Notes";
        rig.pane->selectApp(rig.rowOf("Notes"));
        // The Notes search is now stopped inside the engine, so the pane is still finding
        // residuals for Notes.
        QTRY_VERIFY(rig.holds->searchGate->isWaiting());
        rig.pane->backToAllApps();
        // Zoom has no leftovers of its own, so its review shows NoLeftovers.
        rig.review("Zoom");
        QCOMPARE(rig.pane->content(), Pane::NoLeftovers);
        // The spy is made before the gate opens, so the settle that follows the late Notes result
        // is caught.
        QSignalSpy settled(rig.pane.get(), &Pane::settled);
        rig.holds->searchGate->open();
        QVERIFY(settled.wait());
        // The late Notes result must not replace the Zoom review's header or its empty leftover
        // list.
        QCOMPARE(rig.pane->headerTitle().left(4), QString("Zoom"));
        QCOMPARE(rig.pane->content(), Pane::NoLeftovers);
        QVERIFY(rig.pane->leftovers()->rows().isEmpty());
    }

    // A removal that ends after the user went on leaves the newer review alone.
    void lateRemovalKeepsTheNewerReview()
    {
        Rig rig;
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Sketch");
        // Armed after Sketch's review has opened, so only the removal stops, not the earlier
        // listing.
        rig.holds->remove = true;
        // Counts the disk-changed signals sent while the removal runs.
        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        // Sketch is an AppImage with no leftovers, so the removal starts without the for-good
        // question that Flatpak removals ask.
        rig.pane->uninstall();
        QTRY_VERIFY(rig.holds->removeGate->isWaiting());
        rig.pane->backToAllApps();
        // Notes is reviewed while Sketch's removal is still stopped at the gate.
        rig.review("Notes");
        rig.holds->removeGate->open();
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QVERIFY(rig.pane->isReviewing());
        QCOMPARE(rig.pane->headerTitle().left(5), QString("Notes"));
        // The finished Sketch removal leaves Notes' review and its three leftovers in place, and
        // only drops Sketch from the list.
        QCOMPARE(rig.pane->leftovers()->rows().size(), 3);
        QVERIFY(!appNames(*rig.pane).contains("Sketch"));
        // One disk change for the one removal that finished.
        QCOMPARE(disk.size(), 1);
    }

    // A removal that fails says so, with the reason the engine gave.
    void failedRemovalKeepsTheReview_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QByteArray>("pkexec"); // its script
        QTest::addColumn<QString>("status");
        // The Notes row replaces the AppImage after its review opened. The last two rows run the
        // fake pkexec with the scripts they give.
        QTest::addRow("AppImage replaced after it was listed")
            << "Notes" << QByteArray() << "Could not remove Notes. Nothing was moved to the Trash. Changed since it was found.";
        QTest::addRow("Flatpak refuses, in its own words") << "Paint" << QByteArray()
                                                           << "Could not remove Paint. Nothing was moved to the Trash. "
                                                              "Flatpak could not uninstall it: Flatpak system operation "
                                                              "Uninstall not allowed for user.";
        // Globe lives in /var/lib/flatpak, the computer's installation, so its removal goes
        // through pkexec and fails with that tool's exit status.
        QTest::addRow("the computer's Flatpak: the password dialog cancelled")
            << "Globe" << QByteArray("exit 126")
            << "Could not remove Globe. Nothing was moved to the Trash. The request for the password was cancelled.";
        QTest::addRow("the computer's Flatpak: no authorization here")
            << "Globe" << QByteArray("exit 127")
            << "Could not remove Globe. Nothing was moved to the Trash. The system did not allow it.";
    }
    void failedRemovalKeepsTheReview()
    {
        QFETCH(QString, app);
        QFETCH(QByteArray, pkexec);
        QFETCH(QString, status);
        Rig rig;
        // Fake flatpak and pkexec commands for this test only. tools.runs counts how often each
        // one ran.
        FakeTools tools;
        // Listing succeeds with no output. Any other call prints the refusal on stderr and fails,
        // and the Paint row expects the pane to quote that message.
        tools.add("flatpak", "[ \"$1\" = list ] && exit 0\n"
                             "echo 'error: Flatpak system operation Uninstall not allowed for user' >&2; exit 1");
        // Rows with an empty script never reach pkexec, and the last check expects it to have run
        // 0 times for them.
        tools.add("pkexec", pkexec);
        makeFlatpak(rig.fx, "org.example.Paint", 100, true, "Paint");
        makeFlatpak(rig.fx, "org.example.Globe", 100, true, "Globe", "/var/lib/flatpak");
        // One leftover each for Paint and Globe, so a failed removal has something that must stay
        // out of the Trash.
        rig.fx.writeFile(".cache/paint/x", 10);
        rig.fx.writeFile(".var/app/org.example.Globe/x", 10);
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review(app);
        // The AppImage changes after its review opened, so the removal finds it changed since it
        // was found.
        if (app == "Notes")
            replaceFile(rig.fx, "Applications/Notes-1.5.3-x86_64.AppImage", 3000);
        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        rig.pane->uninstall();
        // Flatpak removes the app for good: the question comes first.
        if (app != "Notes") {
            // Flatpak removals stop at the for-good question first, and uninstalling starts only
            // once it is confirmed.
            QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::FlatpakUninstall);
            QVERIFY(!rig.pane->isUninstalling());
            ForGoodGate::shared().confirm();
        }
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QVERIFY(rig.pane->isReviewing());
        QCOMPARE(rig.pane->statusLine(), status);
        // Nothing moved: the leftovers of Notes, Paint and Globe are all still in place.
        QVERIFY(FileFacts::exists(rig.fx.path(".cache/notes/index")));
        QVERIFY(FileFacts::exists(rig.fx.path(".cache/paint/x")));
        QVERIFY(FileFacts::exists(rig.fx.path(".var/app/org.example.Globe/x")));
        QCOMPARE(disk.size(), 0);
        // 3 AppImages plus Paint and Globe make 5 items. A failed removal does not change the
        // coordinator's total.
        QCOMPARE(rig.coordinator.total("uninstaller")->items, 5);
        // pkexec runs exactly once in the rows that gave it a script, the ones for the computer's
        // installation.
        QCOMPARE(tools.runs("pkexec"), pkexec.isEmpty() ? 0 : 1);
    }

    // The Flatpaks of every installation are listed, each row naming its
    // installation when it is not the user's, and so does the review.
    void rowsNameTheirInstallation()
    {
        Rig rig;
        // Registers an installation named "extra" at /opt/extra in the fixture's /etc, next to the
        // user's and the system's.
        rig.fx.writeText("/etc/flatpak/installations.d/extra.conf",
                         "[Installation \"extra\"]\nPath=" + FileFacts::encode(rig.fx.path("/opt/extra")) + "\n");
        // The same app in three installations: 1000 bytes for the user's, 2000 for the system's,
        // 3000 for extra's. By size, the list shows extra, then system, then the user's.
        makeFlatpak(rig.fx, "org.example.Globe", 1000, true, "Globe");
        makeFlatpak(rig.fx, "org.example.Globe", 2000, true, "Globe", "/var/lib/flatpak");
        makeFlatpak(rig.fx, "org.example.Globe", 3000, true, "Globe", "/opt/extra");
        rig.fx.writeFile(".var/app/org.example.Globe/data", 10);
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        QStringList shown;
        // Walks every app row and collects the bundle ID that the Globe delegates draw, in list
        // order.
        for (int row = 0; row < rig.pane->apps()->rowCount(); ++row) {
            QTRY_VERIFY(rowItem(*qml, row));
            const QModelIndex index = rig.pane->apps()->index(row);
            // The QVariant is compared with the string, so only the rows whose name is Globe are
            // collected.
            if (rig.pane->apps()->data(index, UninstallerAppsModel::NameRole) == "Globe")
                shown << rowItem(*qml, row)->property("appBundleID").toString();
        }
        QCOMPARE(shown, (QStringList{"org.example.Globe · system (extra)", "org.example.Globe · system", "org.example.Globe"}));
        qml->savePng("uninstaller-installations");
        // rowOf returns the first Globe row, the 3000-byte one in "extra", as the status line then
        // names.
        rig.pane->selectApp(rig.rowOf("Globe"));
        QTRY_VERIFY(!rig.pane->isFindingResiduals());
        QCOMPARE(rig.pane->statusLine(), QString("0 leftovers found · org.example.Globe · system (extra)"));
        // The user's data serves the other installs: it stays, and the review says so.
        QCOMPARE(rig.pane->sharedNote(), QString("Other data Globe may use stays: it is shared with other programs or "
                                                 "installations, or not provably its own."));
    }

    // An AppImage known by two names (a hard link) shows both in its review,
    // since both go with it.
    void reviewNamesEveryNameOfTheFile()
    {
        Rig rig;
        // A second hard link to the same AppImage in ~/.local/bin. It gives the file a second
        // name, not a second app.
        QVERIFY(::link(FileFacts::encode(rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage")).constData(),
                       FileFacts::encode(rig.fx.path(".local/bin/notes")).constData()) == 0);
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        // The hard link adds no row: the list still holds three apps.
        QCOMPARE(appNames(*rig.pane), (QStringList{"Zoom", "Notes", "Sketch"}));
        rig.review("Notes");
        QCOMPARE(rig.pane->reviewPath(), QString("~/Applications/Notes-1.5.3-x86_64.AppImage and ~/.local/bin/notes"));
    }

    // A Flatpak app uninstalled elsewhere while its review is open: what the
    // review found from its metadata (the places it was granted) goes as
    // shown, and the app leaves the list.
    void flatpakUninstalledElsewhereMeanwhile()
    {
        Rig rig;
        // makeFlatpak returns the app's folder in its installation, removed below to uninstall it
        // behind the pane's back.
        const QString folder = makeFlatpak(rig.fx, "org.example.Paint", 100, true, "Paint", ".local/share/flatpak",
                                           {"xdg-config/paint", "xdg-cache/paint"});
        rig.fx.writeFile(".config/paint/a", 10);
        rig.fx.writeFile(".cache/paint/b", 10);
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Paint");
        QCOMPARE(rig.pane->leftovers()->rowCount(), 2);
        // Ticks the preferences row as well, so both leftovers are selected.
        rig.pane->toggleLeftover(rig.pane->leftovers()->rows().first().category == Engine::ResidualCategory::preferences ? 0 : 1);
        QCOMPARE(rig.pane->selectedResiduals().size(), 2);
        // The Flatpak is gone from disk while its review is still open.
        QVERIFY(QDir(folder).removeRecursively());
        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        rig.pane->uninstall();
        ForGoodGate::shared().confirm(); // the review does not know it is gone
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QVERIFY(!rig.pane->isReviewing());
        // The leftovers still go as shown, and the status tells the app was already gone.
        QCOMPARE(rig.pane->statusLine(), QString("Paint was already uninstalled · 2 leftovers moved to the Trash"));
        QVERIFY(!appNames(*rig.pane).contains("Paint"));
        QVERIFY(!FileFacts::exists(rig.fx.path(".config/paint")));
        QVERIFY(!FileFacts::exists(rig.fx.path(".cache/paint")));
        QCOMPARE(disk.size(), 1);
    }

    // A review opened by a click holds the focus in its pane, as one opened
    // by keys does: Escape goes back to the list, on the app reviewed.
    void reviewOpenedByMouseTakesTheFocus()
    {
        Rig rig;
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        QQuickWindow* window = qml->window();
        // The window must be active for the key clicks below to reach it.
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QTRY_VERIFY(rowItem(*qml, rig.rowOf("Notes")));
        // A mouse click, not a key, opens the review of Notes.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(rowItem(*qml, rig.rowOf("Notes"))));
        QTRY_VERIFY(rig.pane->isReviewing() && !rig.pane->isFindingResiduals());
        QTRY_VERIFY(qml->find("rows")->hasActiveFocus());
        // Escape goes to the focused list, which is why the check above waits for focus first.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!rig.pane->isReviewing());
        // Back in the list, the app just reviewed is its current row.
        QVERIFY(rig.rowOf("Notes") > 0);
        QTRY_COMPARE(qml->find("rows")->property("currentIndex").toInt(), rig.rowOf("Notes"));
        QVERIFY(qml->find("rows")->hasActiveFocus());
    }

    // An app uninstalled elsewhere while its review is open: Uninstall moves
    // its chosen leftovers as shown; one that cannot go (a link on PATH, which
    // can no longer be told to lead to the app) keeps the review on it,
    // locked with why, and the app's row until the next reading.
    void appUninstalledElsewhereMeanwhile_data()
    {
        QTest::addColumn<bool>("linkOnPath");
        QTest::addColumn<QString>("status");
        QTest::addRow("its leftovers go") << false << "Notes was already uninstalled · 1 leftover moved to the Trash";
        QTest::addRow("one cannot go")
            << true << "Notes was already uninstalled · 1 leftover could not be moved to the Trash";
    }
    void appUninstalledElsewhereMeanwhile()
    {
        QFETCH(bool, linkOnPath);
        QFETCH(QString, status);
        Rig rig;
        // Adds the fixture's .local/bin to PATH for as long as path lives, so a link placed there
        // counts as a launcher.
        const EnvironmentValue path("PATH", qgetenv("PATH") + ":" + FileFacts::encode(rig.fx.path(".local/bin")));
        const QString file = rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage");
        // A symbolic link to the AppImage on PATH becomes a second leftover, next to the
        // preselected cache.
        if (linkOnPath)
            rig.fx.makeLink(".local/bin/notes", file);
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        QCOMPARE(rig.pane->selectedResiduals().size(), linkOnPath ? 2 : 1); // the cache, and the link
        // The app is removed outside the pane while its review is open.
        QVERIFY(QFile::remove(file));
        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        rig.pane->uninstall();
        QTRY_VERIFY(!rig.pane->isUninstalling());
        // The cache goes in both rows.
        QVERIFY(!FileFacts::exists(rig.fx.path(".cache/notes")));
        QCOMPARE(disk.size(), 1);
        QCOMPARE(rig.pane->isReviewing(), linkOnPath);
        QCOMPARE(appNames(*rig.pane).contains("Notes"), linkOnPath);
        QVERIFY2(rig.pane->statusLine().startsWith(status), qPrintable(rig.pane->statusLine()));
        if (linkOnPath) {
            // What is left to review counts the link alone, not the app.
            QCOMPARE(rig.pane->leftovers()->rows().size(), 1);
            const auto link = rig.pane->leftovers()->rows().first();
            QCOMPARE(link.url, rig.fx.path(".local/bin/notes"));
            QVERIFY(FileFacts::isLink(rig.fx.path(".local/bin/notes")));
            // The header shows the leftovers alone, sized by the link.
            QCOMPARE(rig.pane->headerTitle(), "Notes · " + Texts::byteCount(link.size) + " leftovers");
            // Refused: locked with why, not ticked nor counted; nothing is left to remove.
            QCOMPARE(rig.pane->lockedResiduals().keys(), QList<QUuid>{link.id});
            QVERIFY(!rig.pane->lockedResiduals().value(link.id).isEmpty());
            QVERIFY(rig.pane->statusLine().endsWith(rig.pane->lockedResiduals().value(link.id)));
            // Nothing is selected, and the app is no longer part of the summary.
            QCOMPARE(rig.pane->selectionSummary(), Texts::byteCount(0) + " selected · 0 of 1 leftovers");
            rig.pane->toggleLeftover(0);
            QVERIFY(rig.pane->selectedResiduals().isEmpty());
            // The app is gone, so the button offers only leftovers, and stays disabled because
            // none can be ticked.
            QCOMPARE(rig.pane->buttonTitle(), QString("Remove Leftovers"));
            QVERIFY(!rig.pane->canUninstall());
            rig.pane->backToAllApps();
            // Leaving the review brings back the status of the failed leftover.
            QCOMPARE(rig.pane->statusLine(), status);
        }
    }

    void leftoversThatStayAreCounted()
    {
        Rig rig;
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        // The cache folder is replaced with a link of the same name to a folder elsewhere, which
        // the removal then leaves in place.
        QVERIFY(QDir(rig.fx.path(".cache/notes")).removeRecursively());
        rig.fx.makeDir("elsewhere");
        rig.fx.makeLink(".cache/notes", rig.fx.path("elsewhere"));
        rig.pane->uninstall();
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QVERIFY(!rig.pane->isReviewing());
        // The app and its other selected leftovers go. The status counts the one leftover that
        // stayed.
        QCOMPARE(rig.pane->statusLine(), QString("Removed Notes · 1 leftover could not be moved to the Trash"));
        QCOMPARE(appNames(*rig.pane), (QStringList{"Zoom", "Sketch"}));
        // The sidebar's total follows the list.
        QCOMPARE(rig.coordinator.total("uninstaller")->items, 2);
        // Zoom and Sketch are left: 9000 + 500 = 9500 bytes over 2 items.
        QCOMPARE(rig.coordinator.total("uninstaller")->bytes, 9500);
        QVERIFY(FileFacts::isLink(rig.fx.path(".cache/notes")));
    }
    // Entries named after the app that another installed app answers to are
    // not shown; one line of the review says that they stay.
    void sharedDataStaysInOneLine()
    {
        Rig rig;
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        // With one Notes installed, nothing is shared, so the note is empty and hidden.
        QCOMPARE(rig.pane->sharedNote(), QString());
        QTRY_COMPARE(shownText(*qml, "title"), rig.pane->headerTitle());
        QVERIFY(!qml->find("sharedNote")->isVisible());
        rig.pane->backToAllApps();
        // Another version of Notes answers to every one of its leftovers.
        makeElf(rig.fx, "Applications/Notes-1.6.0-x86_64.AppImage", 3100);
        // load() reads the list again at once, without waiting for a reload age.
        rig.pane->load();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        QCOMPARE(rig.pane->content(), Pane::NoLeftovers);
        const QString line = "Other data named after Notes is shared with an installed program and stays.";
        QCOMPARE(rig.pane->sharedNote(), line);
        QTRY_COMPARE(shownText(*qml, "sharedNote"), line);
        QVERIFY(qml->find("sharedNote")->isVisible());
        qml->savePng("uninstaller-shared");
        rig.pane->backToAllApps();
        // The note belongs to the review and clears when the list shows again.
        QCOMPARE(rig.pane->sharedNote(), QString());
    }

    // The review offers only what Uninstall takes: an app the move would
    // refuse (its file, or another of its names) cannot be uninstalled, so
    // nothing of it is ticked or counted and every leftover is locked with
    // it; a leftover the move would refuse is locked with why, the rest
    // offered as usual. What Uninstall then does matches what was shown.
    void whatUninstallWouldRefuseIsLocked_data()
    {
        QTest::addColumn<QString>("refused");   // what is handed away or made read-only
        QTest::addColumn<QString>("appLock");   // the app's lock ("" for none)
        QTest::addColumn<QString>("cacheLock"); // the lock of the cache leftover ("" for none)
        // The reason a leftover gets when it can go only with an app that stays.
        const QString withApp = UninstallerPaneModel::staysWithTheAppReason();
        QTest::addRow("an AppImage of another account") << "app file" << RemovalCheck::otherAccountReason() << withApp;
        QTest::addRow("an AppImage in a read-only folder")
            << "app folder" << RemovalCheck::readOnlyFolderReason() << withApp;
        QTest::addRow("another name of the AppImage in a read-only folder")
            << "alias folder" << "~/.local/bin/notes: " + RemovalCheck::readOnlyFolderReason() << withApp;
        QTest::addRow("a leftover in a read-only folder") << "cache folder" << "" << RemovalCheck::readOnlyFolderReason();
        QTest::addRow("a leftover in another account's folder")
            << "cache owner" << "" << RemovalCheck::otherAccountFolderReason();
    }
    void whatUninstallWouldRefuseIsLocked()
    {
        QFETCH(QString, refused);
        QFETCH(QString, appLock);
        QFETCH(QString, cacheLock);
        // Handing files to another account is possible only when ActingUser is available, so
        // without it the test is skipped.
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        const QString file = rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage");
        // The hard link gives the app a second name in ~/.local/bin, whose folder the "alias
        // folder" row freezes.
        QVERIFY(::link(FileFacts::encode(file).constData(), FileFacts::encode(rig.fx.path(".local/bin/notes")).constData()) == 0);
        const ActingUser user;
        // Everything goes to the acting user first. Only what the row picks is then refused.
        QVERIFY(handToUser(rig.fx));
        if (refused == "app file")
            QVERIFY(ActingUser::giveAway(file));
        if (refused == "cache owner")
            QVERIFY(ActingUser::giveAway(rig.fx.path(".cache")));
        // The folder that the row makes read-only, or none for the rows that refuse by owner.
        const QString frozen = refused == "app folder"     ? rig.fx.path("Applications")
                               : refused == "alias folder" ? rig.fx.path(".local/bin")
                               : refused == "cache folder" ? rig.fx.path(".cache")
                                                           : QString();
        // Holds the read-only guard only when a folder is frozen. It restores the folder when the
        // test ends.
        std::optional<decltype(readOnly(frozen))> made;
        if (!frozen.isEmpty()) {
            made.emplace(readOnly(frozen));
            QVERIFY(made->first);
        }
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        Pane& pane = *rig.pane;
        const auto& rows = pane.leftovers()->rows();
        QCOMPARE(rows.size(), 3);
        // The cache is the first leftover row.
        QCOMPARE(rows[0].url, rig.fx.path(".cache/notes"));
        QCOMPARE(pane.reviewLock(), appLock);
        QCOMPARE(pane.lockedResiduals().value(rows[0].id), cacheLock);
        const QModelIndex cacheRow = pane.leftovers()->index(0);
        QCOMPARE(pane.leftovers()->data(cacheRow, UninstallerLeftoversModel::LockedRole).toBool(), !cacheLock.isEmpty());
        QCOMPARE(pane.leftovers()->data(cacheRow, UninstallerLeftoversModel::ReasonRole).toString(), cacheLock);
        // The cache, ticked by default, is not when it cannot go.
        QVERIFY(pane.selectedResiduals().isEmpty());
        // Ticking the cache works only when it has no lock of its own.
        pane.toggleLeftover(0);
        QCOMPARE(pane.selectedResiduals().isEmpty(), !cacheLock.isEmpty());
        if (!cacheLock.isEmpty())
            pane.toggleLeftover(2); // the settings, which can go unless the app stays
        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        // An app that cannot go locks every leftover with it, so nothing can be ticked and
        // uninstall does nothing.
        if (!appLock.isEmpty()) {
            QCOMPARE(pane.lockedResiduals().size(), 3);
            QCOMPARE(pane.lockedResiduals().value(rows[1].id), QString("It goes only with the app, which stays."));
            QVERIFY(pane.selectedResiduals().isEmpty());
            QCOMPARE(pane.selectionSummary(), Texts::byteCount(0) + " selected · 0 of 3 leftovers");
            QCOMPARE(pane.explanation(), "Notes cannot be moved to the Trash, so nothing is uninstalled. " + appLock);
            QVERIFY(!pane.canUninstall());
            // Called anyway, to show that it starts nothing and leaves every file where it was.
            pane.uninstall();
            QVERIFY(!pane.isUninstalling());
            QVERIFY(FileFacts::exists(file) && FileFacts::exists(rig.fx.path(".local/bin/notes")));
            QVERIFY(FileFacts::exists(rig.fx.path(".cache/notes")));
            QCOMPARE(disk.size(), 0);
            return;
        }
        // Only the cache is locked. The app and the settings ticked above go.
        QCOMPARE(pane.lockedResiduals().size(), 1);
        QCOMPARE(pane.selectedResiduals().size(), 1); // the settings
        // The app's 3000 bytes plus the 120 bytes of settings give the 3120 selected.
        QCOMPARE(pane.selectionSummary(), Texts::byteCount(3000 + 120) + " selected · the app and 1 of 3 leftovers");
        QCOMPARE(pane.explanation(), Texts::lockedNotice(1, "leftover", "leftovers")
                                         + " Preferences and app data left behind on purpose. Everything goes to Trash.");
        QVERIFY(pane.canUninstall());
        pane.uninstall();
        QTRY_VERIFY(!pane.isUninstalling());
        QVERIFY(!pane.isReviewing());
        // Notes is gone, so the list's status counts 2 apps.
        QCOMPARE(pane.statusLine(), QString("3 apps · removing one leaves its settings and data behind").replace("3", "2"));
        QVERIFY(!FileFacts::exists(file) && !FileFacts::exists(rig.fx.path(".local/bin/notes")));
        QVERIFY(!FileFacts::exists(rig.fx.path(".config/notes")));
        // The locked cache and the unticked app data both stay.
        QVERIFY(FileFacts::exists(rig.fx.path(".cache/notes")));
        QVERIFY(FileFacts::exists(rig.fx.path(".local/share/notes")));
        QCOMPARE(disk.size(), 1);
    }

    // The app could go when its review opened and no longer can when
    // Uninstall comes: nothing of it moves (also not another of its names),
    // the review says what stayed and why, and from then on shows the app
    // locked, nothing ticked.
    void aRefusalAtUninstallLocksTheApp_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addRow("the AppImage became another account's") << "owner" << RemovalCheck::otherAccountReason();
        QTest::addRow("its folder became read-only") << "app folder" << RemovalCheck::readOnlyFolderReason();
        QTest::addRow("the folder of another of its names became read-only")
            << "alias folder" << "~/.local/bin/notes: " + RemovalCheck::readOnlyFolderReason();
    }
    void aRefusalAtUninstallLocksTheApp()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        const QString file = rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage");
        const QString alias = rig.fx.path(".local/bin/notes");
        QVERIFY(::link(FileFacts::encode(file).constData(), FileFacts::encode(alias).constData()) == 0);
        const ActingUser user;
        QVERIFY(handToUser(rig.fx));
        rig.pane->appear();
        QTRY_VERIFY(rig.loaded());
        rig.review("Notes");
        Pane& pane = *rig.pane;
        // At the review, everything could go: no lock on the app or on any leftover.
        QVERIFY(pane.reviewLock().isEmpty());
        QVERIFY(pane.lockedResiduals().isEmpty());
        // Ticks the settings next to the preselected cache, so two leftovers are selected when the
        // removal is refused.
        pane.toggleLeftover(2);
        QCOMPARE(pane.selectedResiduals().size(), 2);
        // decltype only names the type that readOnly returns; this call does nothing at run time.
        std::optional<decltype(readOnly(file))> made;
        if (change == "owner")
            QVERIFY(ActingUser::giveAway(file));
        else
            made.emplace(readOnly(change == "app folder" ? rig.fx.path("Applications") : rig.fx.path(".local/bin")));
        // A frozen folder must really be read-only, or the row would test nothing.
        QVERIFY(!made || made->first);

        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        pane.uninstall();
        QTRY_VERIFY(!pane.isUninstalling());
        QVERIFY(pane.isReviewing());
        QCOMPARE(pane.statusLine(), "Could not remove Notes. Nothing was moved to the Trash. " + reason);
        QVERIFY(FileFacts::exists(file) && FileFacts::exists(alias));
        for (const char* leftover : {".config/notes", ".cache/notes", ".local/share/notes"})
            QVERIFY(FileFacts::exists(rig.fx.path(QString::fromLatin1(leftover))));
        // Nothing reached the Trash, not even the ticked leftovers.
        QCOMPARE(QDir(rig.fx.trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
        QCOMPARE(disk.size(), 0);
        // After the refusal, the review shows the app locked with the reason, and every leftover
        // locked with it.
        QCOMPARE(pane.reviewLock(), reason);
        QCOMPARE(pane.lockedResiduals().size(), 3);
        QVERIFY(pane.selectedResiduals().isEmpty());
        QVERIFY(!pane.canUninstall());
        QCOMPARE(pane.selectionSummary(), Texts::byteCount(0) + " selected · 0 of 3 leftovers");
        // The app keeps its row in the list.
        QVERIFY(appNames(pane).contains("Notes"));
    }

    // A locked review as the pane draws it: the app's lock beside its path,
    // a lock in place of each leftover's check box with why after its name,
    // and Uninstall not to be pressed; then a review whose cache alone is
    // locked.
    void lockedReviewAsDrawn()
    {
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        Rig rig;
        // A 2000-byte cache gives Zoom a leftover, so its review has a row to draw.
        rig.fx.writeFile(".cache/zoom/data", 2000);
        const ActingUser user;
        QVERIFY(handToUser(rig.fx));
        // Zoom belongs to another account, so its whole review is locked.
        QVERIFY(ActingUser::giveAway(rig.fx.path("Applications/Zoom.AppImage")));
        // The read-only .cache gives the Zoom cache a lock of its own, which the row shows in
        // place of the app's reason.
        const auto frozen = readOnly(rig.fx.path(".cache"));
        QVERIFY(frozen.first);
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());

        rig.review("Zoom");
        QTRY_VERIFY(rowItem(*qml, 0));
        QTRY_COMPARE(shownText(*qml, "title"), rig.pane->headerTitle());
        QQuickItem* appLock = qml->find("appLock");
        QVERIFY(appLock && appLock->isVisible());
        QCOMPARE(appLock->findChild<QQuickItem*>("reasonText")->property("text").toString(),
                 RemovalCheck::otherAccountReason());
        QQuickItem* row = rowItem(*qml, 0);
        QVERIFY(row->findChild<QQuickItem*>("lockMark")->isVisible());
        // A locked leftover shows the lock mark instead of its check box.
        QVERIFY(!row->findChild<QQuickItem*>("leftoverBox")->isVisible());
        // The leftover's own refusal is the one it shows.
        QCOMPARE(row->findChild<QQuickItem*>("reasonText")->property("text").toString(),
                 RemovalCheck::readOnlyFolderReason());
        QQuickItem* removal = qml->find("removal");
        // The Uninstall control is disabled in a review that cannot remove anything.
        QVERIFY(removal && !removal->isEnabled());
        qml->savePng("uninstaller-app-locked");
        QQuickWindow* window = qml->window();
        {
            // Tab reaches every control of the locked review (not the
            // disabled Uninstall), and each draws its ring.
            window->requestActivate();
            QTRY_VERIFY(window->isActive());
            const KeyboardWalk walk = KeyboardWalk::run(window);
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
        }
        // Clicking the lock mark ticks nothing.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(row->findChild<QQuickItem*>("lockMark")));
        QVERIFY(rig.pane->selectedResiduals().isEmpty());
        rig.pane->backToAllApps();

        // Notes' cache stays locked by the read-only .cache, while its other leftovers keep their
        // check boxes.
        rig.review("Notes");
        QTRY_VERIFY(rowItem(*qml, 2));
        QVERIFY(!qml->find("appLock")->isVisible());
        QVERIFY(rowItem(*qml, 0)->findChild<QQuickItem*>("lockMark")->isVisible());
        QVERIFY(!rowItem(*qml, 1)->findChild<QQuickItem*>("lockMark")->isVisible());
        QVERIFY(rowItem(*qml, 1)->findChild<QQuickItem*>("leftoverBox")->isVisible());
        // The app itself can go, so Uninstall is enabled.
        QVERIFY(qml->find("removal")->isEnabled());
        qml->savePng("uninstaller-leftover-locked");
    }

    // Every state of the pane, drawn; each PNG is saved for a look.
    void drawsEveryState()
    {
        // A rig that waits for its turn, because another tool's scan holds the coordinator.
        Rig waitingRig(true);
        QCoro::Task<bool> other = waitingRig.coordinator.beginAutoScan("smartScan");
        QTRY_VERIFY(waitingRig.coordinator.isBusy());
        {
            auto qml = loadPane(waitingRig);
            QVERIFY(qml);
            QCOMPARE(shownText(*qml, "subtitle"), QString("Waiting for another tool to finish measuring"));
            qml->savePng("uninstaller-waiting");
        }
        waitingRig.coordinator.finishTurn();
        QTRY_VERIFY(waitingRig.loaded());

        Rig rig;
        // Armed before the view loads, so the first listing stops after its first app.
        rig.holds->list = true;
        auto qml = loadPane(rig);
        QVERIFY(qml);
        // While the listing runs: the loader, no rows.
        QTRY_VERIFY(rig.holds->listGate->isWaiting());
        QCOMPARE(rig.pane->content(), Pane::Reading);
        // The app the listing already reported does not show as a row while the listing is still
        // stopped.
        QCOMPARE(rig.pane->apps()->rowCount(), 0);
        QTRY_COMPARE(placeholderTitle(*qml), QString("Reading applications"));
        qml->savePng("uninstaller-reading");
        rig.holds->listGate->open();
        QTRY_VERIFY(rig.loaded());
        QCOMPARE(appNames(*rig.pane), (QStringList{"Zoom", "Notes", "Sketch"}));
        QTRY_VERIFY(rowItem(*qml, 2));
        qml->savePng("uninstaller-list");

        // A search with no hit draws the no-match placeholder.
        rig.pane->setSearchText("paint");
        QTRY_VERIFY(qml->find("placeholder"));
        qml->savePng("uninstaller-no-match");
        rig.pane->setSearchText("");

        rig.review("Sketch");
        QTRY_COMPARE(shownText(*qml, "title"), rig.pane->headerTitle());
        qml->savePng("uninstaller-no-leftovers");
        rig.pane->backToAllApps();

        rig.review("Notes");
        QTRY_VERIFY(rowItem(*qml, 2));
        qml->savePng("uninstaller-review");

        // The removal of Notes stops at the gate, so the Working… title can be drawn.
        rig.holds->remove = true;
        rig.pane->uninstall();
        QTRY_VERIFY(rig.holds->removeGate->isWaiting());
        QTRY_COMPARE(qml->find("removal")->property("title").toString(), QString("Working…"));
        qml->savePng("uninstaller-uninstalling");
        rig.holds->removeGate->open();
        QTRY_VERIFY(!rig.pane->isUninstalling());

        rig.review("Zoom");
        // Zoom changes after its review opened, so its removal fails and draws the failed state.
        replaceFile(rig.fx, "Applications/Zoom.AppImage", 9000);
        rig.pane->uninstall();
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QTRY_COMPARE(shownText(*qml, "subtitle"),
                     QString("Could not remove Zoom. Nothing was moved to the Trash. Changed since it was found."));
        qml->savePng("uninstaller-failed");
    }

    // Each kind of leftover in each system's words: its title, its note and
    // the tooltip of its rows.
    void leftoverKindWords_data()
    {
        // The table picks the system whose words are used.
        QTest::addColumn<Places::Table>("table");
        // kind is the category's number, converted to UninstallerLeftoversModel::Category in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("tip");
        const auto mac = Places::Table::macOS;
        const auto linux = Places::Table::Linux;
        QTest::addRow("macOS preferences") << mac << 0 << "Preferences" << "Settings and licence keys"
            << "The app's settings. Kept unless you select it: without them the app starts afresh and may ask for its licence again.";
        QTest::addRow("macOS caches") << mac << 1 << "Caches" << "Rebuilt on next launch"
            << "Copies the app keeps to work faster. Safe to remove: it makes them again when it runs.";
        QTest::addRow("macOS app support") << mac << 2 << "App Support" << "Documents and unsynced data"
            << "What the app stores for you: libraries, documents and data not yet synced. Kept unless you select it.";
        QTest::addRow("macOS logs") << mac << 3 << "Logs" << "Diagnostics only"
            << "Records of what the app did, kept for diagnosing problems. Safe to remove.";
        QTest::addRow("macOS containers") << mac << 4 << "Containers" << "Sandboxed app data"
            << "The app's sandbox: its settings, caches and documents in one folder.";
        QTest::addRow("macOS saved state") << mac << 5 << "Saved State" << "Window positions"
            << "Where the app's windows were, so that it can open them again. Safe to remove.";
        QTest::addRow("macOS cookies") << mac << 6 << "Cookies" << "Signs you out"
            << "The app's cookies: removing them signs you out of the sites it used.";
        QTest::addRow("macOS other") << mac << 7 << "Other" << "Review before removing"
            << "Data of the app that fits no other kind. Review it before removing.";
        QTest::addRow("Linux settings") << linux << 0 << "Settings" << "Settings and licence keys"
            << "The app's settings in ~/.config. Kept unless you select it: without them the app starts afresh and may ask for its licence again.";
        QTest::addRow("Linux caches") << linux << 1 << "Caches" << "Rebuilt on next launch"
            << "Copies the app keeps in ~/.cache to work faster. Safe to remove: it makes them again when it runs.";
        QTest::addRow("Linux app data") << linux << 2 << "App data" << "Documents and unsynced data"
            << "What the app stores for you in ~/.local/share or a folder of its own in your home: libraries, documents and data not yet synced. Kept unless you select it.";
        QTest::addRow("Linux logs") << linux << 3 << "Logs" << "Diagnostics only"
            << "Records of what the app did, kept for diagnosing problems. Safe to remove.";
        QTest::addRow("Linux sandbox data") << linux << 4 << "Sandbox data" << "Sandboxed app data"
            << "The Flatpak app's own folder in ~/.var/app: its settings, caches and documents in one place.";
        QTest::addRow("Linux state") << linux << 5 << "State" << "History and session state"
            << "History and session state the app keeps in ~/.local/state between runs. Safe to remove.";
        QTest::addRow("Linux cookies") << linux << 6 << "Cookies" << "Signs you out"
            << "The app's cookies: removing them signs you out of the sites it used.";
        QTest::addRow("Linux launchers") << linux << 7 << "Launchers" << "Menu entries and links"
            << "What starts the app: its entry in the applications menu, or a link to it in a folder of your PATH. Once the app is gone it starts nothing.";
    }
    void leftoverKindWords()
    {
        QFETCH(Places::Table, table);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(QString, tip);
        // The fixture for the row's table is alive while the words are read. Nothing else in the
        // test uses it.
        FixtureHome fx(table);
        const auto category = UninstallerLeftoversModel::Category(kind);
        QCOMPARE(UninstallerLeftoversModel::title(category), title);
        QCOMPARE(UninstallerLeftoversModel::note(category), note);
        QCOMPARE(UninstallerLeftoversModel::tip(category), tip);
    }

    // The question before Flatpak uninstalls an app: the app, its
    // installation when it is not the user's, and where the leftovers go.
    void flatpakQuestion_data()
    {
        QTest::addColumn<QString>("installation");
        QTest::addColumn<int>("leftovers");
        QTest::addColumn<QString>("message");
        // The question's message starts the same way in every row for the user's installation.
        const QString forGood = "Flatpak removes Paint for good: it cannot be put back from the Trash. ";
        QTest::addRow("the user's, no leftover") << "" << 0 << forGood + "No leftover goes with it.";
        // One ticked leftover takes the singular wording; 2 or more take the plural with the
        // count.
        QTest::addRow("the user's, one leftover")
            << "" << 1 << forGood + "The ticked leftover goes to the Trash, where it can be put back.";
        QTest::addRow("the user's, three leftovers")
            << "" << 3 << forGood + "The 3 ticked leftovers go to the Trash, where they can be put back.";
        // A named installation is quoted in the message, in curly quotes.
        QTest::addRow("the computer's")
            << "system" << 2
            << QString::fromUtf8("Flatpak removes Paint from the \u201Csystem\u201D installation for good: it cannot be put "
                                 "back from the Trash. The 2 ticked leftovers go to the Trash, where they can be put back.");
    }
    void flatpakQuestion()
    {
        QFETCH(QString, installation);
        QFETCH(int, leftovers);
        QFETCH(QString, message);
        // The app is built by hand, with no engine or fixture, since flatpakQuestion is static.
        Engine::AppInfo app;
        app.name = "Paint";
        app.kind = AppSources::Kind::flatpak;
        app.installationName = installation;
        // The leftovers number is the count of ticked leftovers that the message reports.
        const ForGoodQuestion question = Pane::flatpakQuestion(app, leftovers);
        QCOMPARE(question.title, QString("Uninstall Paint for good?"));
        QCOMPARE(question.message, message);
        QCOMPARE(question.confirmTitle, QString("Uninstall"));
    }

    // The list's words on each system.
    void listWords_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QString>("status");
        // With no app there is nothing that removing one leaves behind.
        QTest::addRow("macOS") << Places::Table::macOS << "BUNDLE" << "0 apps";
        QTest::addRow("Linux") << Places::Table::Linux << "APP ID" << "0 apps";
    }
    void listWords()
    {
        QFETCH(Places::Table, table);
        QFETCH(QString, idColumn);
        QFETCH(QString, status);
        FixtureHome fx(table);
        // A pane with no services and no read yet, so its status line counts 0 apps.
        Pane pane;
        // Column 1 is the identifier column, whose title depends on the system.
        QCOMPARE(pane.columns().at(1).toMap().value("title").toString(), idColumn);
        // The list's figure is the app's own size, sorted so.
        QCOMPARE(pane.columns().at(2).toMap().value("title").toString(), QString("SIZE"));
        QCOMPARE(pane.sortLabel(), QString("Sorted by size"));
        QCOMPARE(pane.statusLine(), status);
    }

    // App rows and the review header show the app's icon; a leftover row has
    // its reveal button just before SIZE and the tooltip of its own kind.
    void rowsDrawIconsRevealAndTips()
    {
        Rig rig;
        // A 64-pixel red PNG, saved in the fixture and used as Notes' icon file.
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(Qt::red);
        rig.fx.makeDir("pictures");
        QVERIFY(red.save(rig.fx.path("pictures/notes.png")));
        // The desktop entry gives Notes the icon by path, through its Icon key.
        rig.fx.writeText(".local/share/applications/notes.desktop",
                         "[Desktop Entry]\nName=Notes\nExec=" + FileFacts::encode(rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage"))
                             + "\nIcon=" + FileFacts::encode(rig.fx.path("pictures/notes.png")) + "\n");
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        QTRY_VERIFY(rowItem(*qml, 2));
        // Reads the icon source that a row draws, or -1 when the row or its icon is missing.
        const auto iconOf = [](QQuickItem* row) {
            QObject* icon = row ? row->findChild<QObject*>("appIcon") : nullptr;
            return icon ? icon->property("source").toInt() : -1;
        };
        // Notes draws its icon from a file. Zoom has no such entry, so it draws from a source
        // listed after File.
        QCOMPARE(iconOf(rowItem(*qml, rig.rowOf("Notes"))), int(UninstallerAppIcon::File));
        QVERIFY(iconOf(rowItem(*qml, rig.rowOf("Zoom"))) > int(UninstallerAppIcon::File));
        qml->savePng("uninstaller-list-icons");

        rig.review("Notes");
        QTRY_VERIFY(qml->find("reviewIcon"));
        QCOMPARE(qml->find("reviewIcon")->property("source").toInt(), int(UninstallerAppIcon::File));
        // Notes has four leftovers here: its settings, cache and data, plus the desktop entry
        // written above.
        QTRY_VERIFY(rowItem(*qml, 3));
        QQuickWindow* window = qml->window();
        const auto& rows = rig.pane->leftovers()->rows();
        QStringList tips;
        for (int i = 0; i < rows.size(); ++i) {
            QQuickItem* row = rowItem(*qml, i);
            const QRectF kind = sceneRect(row->findChild<QQuickItem*>("leftoverKind"));
            const QRectF reveal = sceneRect(row->findChild<QQuickItem*>("leftoverReveal"));
            const QRectF size = sceneRect(row->findChild<QQuickItem*>("leftoverSize"));
            // Each row places the kind, then the reveal button, then the size, left to right.
            QVERIFY(kind.right() <= reveal.left() && reveal.right() <= size.left());
            QObject* tip = row->findChild<QObject*>("leftoverTip");
            QVERIFY(tip);
            QCOMPARE(tip->property("text").toString(), UninstallerLeftoversModel::tip(rows[i].category));
            tips << tip->property("text").toString();
            // Hovering the kind opens the row's tooltip.
            QTest::mouseMove(window, kind.center().toPoint());
            QTRY_VERIFY(tip->property("opened").toBool());
            if (i == 0)
                qml->savePng("uninstaller-leftover-tip");
            // Over the reveal button only its own tooltip shows.
            QTest::mouseMove(window, reveal.center().toPoint());
            // Moving over the reveal button hides the row's tooltip.
            QTRY_VERIFY(!tip->property("visible").toBool());
        }
        tips.removeDuplicates();
        QCOMPARE(tips.size(), 4); // Settings, Caches, App data, Launchers
        qml->savePng("uninstaller-review-icon");
    }

    void drawsNoApps()
    {
        Rig rig;
        // Both AppImage folders go before the pane reads, so it finds no apps.
        QVERIFY(QDir(rig.fx.path("Applications")).removeRecursively());
        QVERIFY(QDir(rig.fx.path(".local/bin")).removeRecursively());
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        // Nothing was searched: it says there are none, not that none match.
        QCOMPARE(rig.pane->placeholderTitle(), QString("No apps"));
        QCOMPARE(rig.pane->placeholderIcon(), QString("square.dashed"));
        // The placeholder's icon name must be a symbol the UI knows.
        QVERIFY(Symbols::contains(rig.pane->placeholderIcon()));
        QCOMPARE(rig.pane->placeholderDetail(), QString("No Flatpak apps or AppImages found."));
        QTRY_VERIFY(qml->find("placeholder"));
        QTRY_COMPARE(placeholderTitle(*qml), QString("No apps"));
        qml->savePng("uninstaller-no-apps");
    }

    // From the list to the Trash through the pane's own controls, mouse and keys.
    void endToEndThroughTheControls()
    {
        Rig rig;
        auto qml = loadPane(rig);
        QVERIFY(qml);
        QTRY_VERIFY(rig.loaded());
        QQuickWindow* window = qml->window();
        // Row 1 is Notes, which is clicked below.
        QTRY_VERIFY(rowItem(*qml, 1));
        {
            // Tab alone reaches every control of the list of applications, and each draws its ring.
            window->requestActivate();
            QTRY_VERIFY(window->isActive());
            const KeyboardWalk walk = KeyboardWalk::run(window);
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(rowItem(*qml, 1))); // Notes
        QTRY_VERIFY(rig.pane->isReviewing() && !rig.pane->isFindingResiduals());
        {
            // Tab alone reaches every control of an application's review, and each draws its ring.
            window->requestActivate();
            QTRY_VERIFY(window->isActive());
            const KeyboardWalk walk = KeyboardWalk::run(window);
            QVERIFY2(walk.ok(), qPrintable(walk.report()));
        }
        QCOMPARE(rig.pane->headerTitle().left(5), QString("Notes"));

        // Escape goes back; Enter on the focused row opens it again.
        QQuickItem* list = qml->find("rows");
        // The list takes the focus, so Escape reaches it.
        list->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!rig.pane->isReviewing());
        QTRY_VERIFY(qml->find("rows"));
        list = qml->find("rows");
        list->forceActiveFocus();
        // Row 1 is Notes again, which Enter reopens.
        list->setProperty("currentIndex", 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(rig.pane->isReviewing() && !rig.pane->isFindingResiduals());

        // Space toggles the focused leftover; the check box toggles by mouse.
        QTRY_VERIFY(rowItem(*qml, 2));
        list = qml->find("rows");
        list->forceActiveFocus();
        // In the review, row 1 is an unticked leftover, which Space then ticks.
        list->setProperty("currentIndex", 1);
        // Counts the preselected leftovers, here the cache alone.
        const int before = rig.pane->selectedResiduals().size();
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(rig.pane->selectedResiduals().size(), before + 1);
        QTest::keyClick(window, Qt::Key_Return); // ticks nothing, removes nothing
        QCOMPARE(rig.pane->selectedResiduals().size(), before + 1);
        QVERIFY(rig.pane->isReviewing());
        // The current row holds the focus and draws the ring; Up and Down move it.
        const QString rowKeys = KeyboardWalk::currentRowKeys(window, list);
        QVERIFY2(rowKeys.isEmpty(), qPrintable(rowKeys));
        QQuickItem* box = rowItem(*qml, 2)->findChild<QQuickItem*>("leftoverBox");
        QVERIFY(box);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(box));
        // The cache, the leftover ticked by Space and the one ticked by mouse make 3.
        QCOMPARE(rig.pane->selectedResiduals().size(), 3);

        QSignalSpy disk(&DiskEvents::shared(), &DiskEvents::diskChanged);
        QQuickItem* removal = qml->find("removal");
        QVERIFY(removal && removal->isEnabled());
        // An AppImage needs no for-good question, so the click starts the removal at once.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(removal));
        QTRY_VERIFY(!rig.pane->isUninstalling());
        QVERIFY(!rig.pane->isReviewing());
        QCOMPARE(disk.size(), 1);
        QCOMPARE(appNames(*rig.pane), (QStringList{"Zoom", "Sketch"}));
        QVERIFY(!FileFacts::exists(rig.fx.path("Applications/Notes-1.5.3-x86_64.AppImage")));
        QVERIFY(!FileFacts::exists(rig.fx.path(".config/notes")));
        QVERIFY(FileFacts::exists(rig.fx.trashFiles() + "/Notes-1.5.3-x86_64.AppImage"));
        // The AppImage and its 3 leftovers make 4 entries in the Trash.
        QCOMPARE(QDir(rig.fx.trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);
    }
};

MORVANE_TEST_MAIN(UninstallerPaneTest)
#include "tst_uninstallerpane.moc"
