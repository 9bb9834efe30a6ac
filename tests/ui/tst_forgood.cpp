#include "TestMain.h"

#include "FakeTools.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "ShellRig.h"
#include "TestPaths.h"

#include "../privacy/PrivacyFixtures.h"
#include "../uninstaller/UninstallerFixtures.h"

#include "core/DiskEvents.h"
#include "core/ForGoodGate.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/Texts.h"
#include "tools/privacy/PrivacyPaneModel.h"
#include "tools/systemdata/SystemDataPaneModel.h"
#include "tools/uninstaller/UninstallerPaneModel.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QRegularExpression>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ForGoodGate::Control)

// The tools' controls that delete for good (or, an AppImage's Uninstall, do not).
enum class ToolControl { PrivacyClear, FlatpakUninstall, AppImageUninstall };
Q_DECLARE_METATYPE(ToolControl)

namespace {

// Every control that empties the Trash, each in a window of its own over the
// shared Trash monitor, as the application shows it.
const QByteArray kTrashRowQml = R"(
import Morvane
import QtQuick
Rectangle {
    id: holder
    required property AppShellModel shell
    color: Theme.sidebar
    TrashRow { y: 10; width: 232; shell: holder.shell }
    ForGoodDialog { objectName: "emptyTrashDialog"; from: ForGoodGate.TrashRow }
}
)";
const QByteArray kCleanedBannerQml = R"(
import Morvane
import QtQuick
Rectangle {
    id: holder
    required property AppState appState
    color: Theme.background
    CleanedBanner { width: parent.width; appState: holder.appState }
}
)";
const QByteArray kSystemDataQml = "import Morvane\nSystemDataPane { launchTurn: false }\n";
const QUrl kPopoverUrl(QStringLiteral("qrc:/Morvane/menubar/MenuBarView.qml"));

struct ControlFacts {
    QString control; // the button that empties
    QString dialog;  // its question
};

ControlFacts factsOf(ForGoodGate::Control control)
{
    switch (control) {
    case ForGoodGate::TrashRow:
        return {QStringLiteral("emptyButton"), QStringLiteral("emptyTrashDialog")};
    case ForGoodGate::CleanedBanner:
        return {QStringLiteral("emptyTrash"), QStringLiteral("bannerEmptyTrashDialog")};
    case ForGoodGate::SystemDataBanner:
        return {QStringLiteral("emptyTrash"), QStringLiteral("systemDataEmptyTrashDialog")};
    case ForGoodGate::TrayPopover:
        return {QStringLiteral("trayTrashRow"), QStringLiteral("popoverEmptyTrashDialog")};
    case ForGoodGate::PrivacyClear:
    case ForGoodGate::FlatpakUninstall:
    case ForGoodGate::None:
        break; // not the Trash's
    }
    return {};
}

// The item named `name` drawn in the window (its popups included) and shown.
QQuickItem* drawn(QQuickItem* root, const QString& name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = drawn(child, name))
            return found;
    }
    return nullptr;
}

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// One control that empties the Trash, shown in a window over a fixture home
// whose Trash holds three files the shared monitor has counted.
struct ControlRig {
    ShellRig shell;
    std::unique_ptr<AppShellModel> shellModel;
    SystemDataPaneModel* systemData = nullptr;
    QmlHarness qml;
    QQuickItem* root = nullptr;
    ForGoodGate::Control control;

    explicit ControlRig(ForGoodGate::Control which) : control(which)
    {
        TrashMonitor& trash = TrashMonitor::shared();
        for (const char* name : {"old-report.pdf", "copy.jpg", "Tool.AppImage"})
            shell.home.writeFile(QStringLiteral(".local/share/Trash/files/") + QLatin1String(name), 100'000);
        trash.refresh(true);
        AppState& state = *shell.state.state;
        switch (which) {
        case ForGoodGate::TrashRow:
            shellModel = std::make_unique<AppShellModel>(
                AppShellModel::Services{*shell.navigator, *shell.disk, trash, *shell.permissions,
                                        shell.state.activity, shell.state.coordinator, state},
                nullptr);
            root = qml.loadSource(kTrashRowQml, {{"shell", QVariant::fromValue(shellModel.get())}}, {360, 260});
            break;
        case ForGoodGate::CleanedBanner: {
            // A clean that moved its items to the Trash shows the banner.
            FakeScanPlan plan;
            plan.categories = {fakeCategory(CategoryType::appCaches, {4000, 4000})};
            shell.state.script->scans = {plan};
            state.startSmartScan();
            if (!QTest::qWaitFor([&] { return state.scanState().kind == AppState::Done; }, 30'000))
                return;
            state.requestClean();
            if (!QTest::qWaitFor([&] { return state.lastClean().has_value(); }, 30'000))
                return;
            root = qml.loadSource(kCleanedBannerQml, {{"appState", QVariant::fromValue(&state)}}, {900, 300});
            break;
        }
        case ForGoodGate::SystemDataBanner: {
            root = qml.loadSource(kSystemDataQml, {}, {1000, 760});
            systemData = root ? root->property("model").value<SystemDataPaneModel*>() : nullptr;
            if (!systemData)
                return;
            systemData->setServices(&shell.state.activity, &shell.state.coordinator, &trash);
            SystemDataItem item;
            item.id = QUuid::createUuid();
            item.name = QStringLiteral("someapp");
            item.path = shell.home.writeFile(QStringLiteral(".cache/someapp/blob"), 4096);
            item.size = 4096;
            item.subCategory = SystemDataSubCategory::caches;
            systemData->applyResult({item}, 0);
            systemData->applyRemoval({item}, {{item.path, item.size, true}});
            break;
        }
        case ForGoodGate::TrayPopover:
            root = qml.loadUrl(kPopoverUrl,
                               {{"appState", QVariant::fromValue(&state)}, {"trash", QVariant::fromValue(&trash)}},
                               {260, 420});
            break;
        case ForGoodGate::PrivacyClear:
        case ForGoodGate::FlatpakUninstall:
        case ForGoodGate::None:
            break; // not the Trash's: ToolRig shows them
        }
    }
    ~ControlRig() { ForGoodGate::shared().cancel(); }

    QQuickWindow* window() const { return qml.window(); }
    QQuickItem* find(const QString& name) const { return drawn(window()->contentItem(), name); }
    QObject* dialog() const { return root->findChild<QObject*>(factsOf(control).dialog); }
    QStringList trashed() const
    {
        return QDir(shell.home.trashFiles()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                                                       QDir::Name);
    }
    bool counted() const
    {
        const TrashMonitor& trash = TrashMonitor::shared();
        return !trash.isReading() && !trash.isMeasuring() && trash.itemCount() == 3;
    }
    // Presses the control by the mouse or by Return with its ring drawn.
    void press(QQuickItem* item, bool byKey)
    {
        if (!byKey) {
            qml.grab(); // lays the window out, so the click lands where the item is drawn
            QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item));
            return;
        }
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(KeyboardWalk::drawnRing(item));
        QTest::keyClick(window(), Qt::Key_Return);
    }
};

// A tool's pane over a fixture home whose files its removal would take:
// Privacy over a Firefox profile's cache and the recently-used list (real
// scan, real clear); the Uninstaller over a Flatpak app with its sandbox (a
// fake flatpak that logs its runs and undeploys the app) or an AppImage with
// its cache. Each reviewed and ready for its footer's button.
struct ToolRig {
    FixtureHome fx{Places::Table::Linux};
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    DiskEvents events;
    FakeTools tools;
    QString flatpakLog;
    std::unique_ptr<PrivacyPaneModel> privacy;
    std::unique_ptr<UninstallerPaneModel> uninstaller;
    QmlHarness qml;
    QQuickItem* root = nullptr;
    ToolControl control;
    QMap<QString, QByteArray> before; // the home's files once ready (takeStock)

    explicit ToolRig(ToolControl which) : control(which)
    {
        fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        if (which == ToolControl::PrivacyClear) {
            QGuiApplication::clipboard()->clear();
            PrivacyFixtures::firefoxProfile(fx, "idle.default");
            fx.writeFile(".mozilla/firefox/idle.default/cookies.sqlite", 3000);
            fx.writeFile(".cache/mozilla/firefox/idle.default/cache2/entries/a", 60000);
            fx.writeText(".local/share/recently-used.xbel", QByteArray(2000, ' '));
            privacy = std::make_unique<PrivacyPaneModel>(PrivacyPaneModel::Services{activity, coordinator, events});
            QSignalSpy scanned(privacy.get(), &PrivacyPaneModel::scanFinished);
            privacy->startScan();
            if (!scanned.wait(20000))
                return;
            root = qml.loadSource("import Morvane\nPrivacyCleanerView {}\n",
                                  {{"model", QVariant::fromValue(privacy.get())}}, {900, 600});
        } else {
            flatpakLog = tools.binDir() + "/flatpak.log";
            const QString app = fx.path(".local/share/flatpak/app/org.example.Paint");
            tools.add("flatpak", "echo \"$*\" >> '" + FileFacts::encode(flatpakLog) + "'\n"
                                 "[ \"$1\" = uninstall ] || exit 0\n"
                                 "rm -f '" + FileFacts::encode(app) + "/current' '" + FileFacts::encode(app)
                                 + "/x86_64/stable/active'\n");
            UninstallerFixtures::makeFlatpak(fx, "org.example.Paint", 1000, true, "Paint");
            fx.writeFile(".var/app/org.example.Paint/config/settings", 10);
            UninstallerFixtures::makeElf(fx, "Applications/Notes-1.5.3-x86_64.AppImage", 3000);
            fx.writeFile(".cache/notes/index", 4000);
            uninstaller = std::make_unique<UninstallerPaneModel>();
            uninstaller->setServices(&coordinator, &activity);
            QQmlEngine::setObjectOwnership(uninstaller.get(), QQmlEngine::CppOwnership);
            root = qml.loadSource("import Morvane\nAppUninstallerView { shown: false }",
                                  {{"vm", QVariant::fromValue<QObject*>(uninstaller.get())}}, {900, 620});
            if (!root || !QTest::qWaitFor([this] { return uninstaller->hasLoaded() && !uninstaller->isLoading(); }, 30'000))
                return;
            const QString name = which == ToolControl::FlatpakUninstall ? "Paint" : "Notes";
            const auto& rows = uninstaller->apps()->rows();
            for (int row = 0; row < rows.size(); ++row) {
                if (rows[row].name == name)
                    uninstaller->selectApp(row);
            }
            if (!QTest::qWaitFor([this] { return uninstaller->isReviewing() && !uninstaller->isFindingResiduals(); },
                                 30'000)) {
                root = nullptr;
                return;
            }
            // Every leftover ticked: all of them go with the app.
            for (int row = 0; row < uninstaller->leftovers()->rowCount(); ++row) {
                if (!uninstaller->selectedResiduals().contains(uninstaller->leftovers()->rows()[row].id))
                    uninstaller->toggleLeftover(row);
            }
        }
        takeStock();
    }
    ~ToolRig() { ForGoodGate::shared().cancel(); }

    QQuickWindow* window() const { return qml.window(); }
    QQuickItem* find(const QString& name) const { return drawn(window()->contentItem(), name); }
    QObject* dialog() const
    {
        return root->findChild<QObject*>(control == ToolControl::PrivacyClear ? QStringLiteral("privacyClearDialog")
                                                                              : QStringLiteral("flatpakUninstallDialog"));
    }
    void takeStock() { before = UninstallerFixtures::checksums(fx.home()); }
    // Nothing of the home changed since takeStock(), and flatpak was not
    // asked to uninstall.
    bool untouched() const
    {
        return UninstallerFixtures::checksums(fx.home()) == before && !flatpakRan();
    }
    bool flatpakRan() const
    {
        if (flatpakLog.isEmpty())
            return false;
        QFile log(flatpakLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("uninstall");
    }
    bool busy() const { return privacy ? privacy->isCleaning() : uninstaller->isUninstalling(); }
    // What the removal takes is gone: the cache entry (Privacy); the app
    // (flatpak ran) and its leftovers, in the Trash.
    bool removed() const
    {
        if (busy())
            return false;
        switch (control) {
        case ToolControl::PrivacyClear:
            return !FileFacts::exists(fx.path(".cache/mozilla/firefox/idle.default/cache2/entries/a"));
        case ToolControl::FlatpakUninstall:
            return flatpakRan() && !FileFacts::exists(fx.path(".var/app/org.example.Paint"))
                   && FileFacts::exists(fx.trashFiles() + "/org.example.Paint");
        case ToolControl::AppImageUninstall:
            return !FileFacts::exists(fx.path("Applications/Notes-1.5.3-x86_64.AppImage"))
                   && FileFacts::exists(fx.trashFiles() + "/Notes-1.5.3-x86_64.AppImage");
        }
        return false;
    }
    // The question the control asks about what it would remove now.
    ForGoodQuestion expected() const
    {
        if (privacy)
            return PrivacyTexts::clearQuestion(privacy->selectedItems());
        const auto& apps = uninstaller->allApps();
        const auto app = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.name == "Paint"; });
        return UninstallerPaneModel::flatpakQuestion(*app, uninstaller->selectedResiduals().size());
    }
    void press(QQuickItem* item, bool byKey)
    {
        if (!byKey) {
            qml.grab();
            QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(item));
            return;
        }
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(KeyboardWalk::drawnRing(item));
        QTest::keyClick(window(), Qt::Key_Return);
    }
};

// A line of code, without its comment: "// …" in C++ and QML.
QString codeOf(const QString& line)
{
    const qsizetype comment = line.indexOf(QStringLiteral("//"));
    return comment < 0 ? line : line.left(comment);
}

} // namespace

// Nothing is deleted for good without the question: every control that
// empties the Trash asks ForGoodGate's question, by mouse and by Return, and
// the Trash is as it was until the answer; the question's setting applies
// to each alike; and the code holds no other way to the emptying and to the
// removals for good than the ones driven here.
class ForGoodTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(ForGoodGate::shared().askedBy() == ForGoodGate::None);
    }

    // Every call of an operation that deletes for good, in the whole source,
    // is in a file named here with the control or path that reaches it; a
    // new caller fails this census until it is driven below (and gated).
    void everyWayToDeleteForGoodIsKnown_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("files");
        // The Trash monitor's emptying: only the gate starts it.
        QTest::addRow("TrashMonitor::empty()")
            << R"((?i)(\w*(trash|monitor)\w*|TrashMonitor::shared\(\))\s*(->|\.)\s*(empty|startEmptying)\s*\()"
            << QStringList{"core/ForGoodGate.cpp"};
        QTest::addRow("startEmptying") << R"(\bstartEmptying\s*\()"
                                       << QStringList{"core/TrashMonitor.cpp", "core/TrashMonitor.h"};
        // The engine's emptying: the monitor's own job.
        QTest::addRow("ScannerEngine::emptyTrash")
            << R"(ScannerEngine\(\)\s*\.\s*emptyTrash(es)?\s*\(|engine\w*\s*(->|\.)\s*emptyTrash(es)?\s*\()"
            << QStringList{"core/TrashMonitor.cpp"};
        // The controls that ask the gate: each is driven below.
        QTest::addRow("requestEmptyTrash")
            << R"(\brequestEmptyTrash\s*\()"
            << QStringList{"core/ForGoodGate.cpp",          "core/ForGoodGate.h",
                           "menubar/MenuBarViewModel.cpp",  "tools/smartscan/CleanedBannerModel.cpp",
                           "tools/systemdata/SystemDataPaneModel.cpp", "ui/shell/AppShellModel.cpp",
                           "ui/shell/AppShellModel.h",      "ui/shell/TrashRow.qml"};
        // The smart scan's clean: requestClean asks by the gate's rule, and
        // the question's answer cleans.
        QTest::addRow("performClean")
            << R"(\bperformClean\s*\()"
            << QStringList{"core/AppState.h", "core/AppStateClean.cpp", "tools/smartscan/SmartScanPaneModel.cpp"};
        QTest::addRow("deleteItems")
            << R"(\bdeleteItems\s*\()"
            << QStringList{"core/AppStateClean.cpp", "core/BatchRemoval.cpp", "core/ScannerEngine.h",
                           "core/SmartScanEngine.cpp", "core/SmartScanEngine.h",
                           "core/TrashEmptying.cpp"}; // the emptying's own removal, started only by the monitor
        // Privacy's clear: the footer's Clear asks the gate (clearSelected),
        // whose confirm clears (clearAsked) through the scanner's clean,
        // which removes, edits and replaces trails and empties the clipboard.
        QTest::addRow("Privacy's Clear") << R"(\bclearSelected\s*\()"
                                         << QStringList{"tools/privacy/PrivacyCleanerView.qml",
                                                        "tools/privacy/PrivacyPaneModel.cpp",
                                                        "tools/privacy/PrivacyPaneModel.h"};
        QTest::addRow("Privacy's clear after the question")
            << R"(\bclearAsked\s*\()"
            << QStringList{"tools/privacy/PrivacyPaneModel.cpp", "tools/privacy/PrivacyPaneModel.h"};
        QTest::addRow("PrivacyScanner::clean")
            << R"(PrivacyScanner(\(\)\s*\.\s*|::)clean\s*\()"
            << QStringList{"tools/privacy/PrivacyClean.cpp", "tools/privacy/PrivacyPaneModel.cpp"};
        QTest::addRow("FileOps::removeAt") << R"(\bFileOps::removeAt\s*\()"
                                           << QStringList{"platform/Trash.cpp", "tools/privacy/PrivacyClean.cpp"};
        QTest::addRow("FirefoxHistory::clear") << R"(\bFirefoxHistory::clear\s*\()"
                                               << QStringList{"tools/privacy/PrivacyClean.cpp"};
        QTest::addRow("replaceWithEmptyList") << R"(\breplaceWithEmptyList\s*\()"
                                              << QStringList{"tools/privacy/PrivacyClean.cpp"};
        QTest::addRow("Clipboard::clear") << R"(\bClipboard::clear\s*\()"
                                          << QStringList{"tools/privacy/PrivacyClean.cpp"};
        // Flatpak's uninstall: the pane's Uninstall asks the gate for a
        // Flatpak app (uninstall()), whose confirm starts it
        // (startUninstall); the engine runs `flatpak uninstall`.
        QTest::addRow("Uninstall") << R"((->|\.)\s*uninstall\s*\()"
                                   << QStringList{"tools/uninstaller/AppUninstallerView.qml",
                                                  "tools/uninstaller/UninstallerPaneModel.cpp"};
        QTest::addRow("Uninstall after the question")
            << R"(\bstartUninstall\s*\()"
            << QStringList{"tools/uninstaller/UninstallerPaneModel.cpp", "tools/uninstaller/UninstallerPaneModel.h"};
        QTest::addRow("removeFlatpak") << R"(\bremoveFlatpak\s*\()"
                                       << QStringList{"tools/uninstaller/UninstallerEngine.h",
                                                      "tools/uninstaller/UninstallerRemoval.cpp"};
        QTest::addRow("flatpak uninstall") << R"("uninstall")"
                                           << QStringList{"tools/uninstaller/UninstallerRemoval.cpp"};
        // A single removal for good: the batch's step and the Trash's own.
        QTest::addRow("removeForGood")
            << R"(\bremoveForGood\s*\()"
            << QStringList{"core/Removal.cpp", "platform/FileOps.cpp", "platform/FileOps.h", "platform/Trash.cpp",
                           "platform/Trash.h"};
    }
    void everyWayToDeleteForGoodIsKnown()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, files);
        const QRegularExpression call(pattern);
        QVERIFY(call.isValid());
        const QString src = MorvaneTest::sourceDir() + QStringLiteral("/src");
        QStringList found;
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (call.match(codeOf(line)).hasMatch()) {
                    found << QDir(src).relativeFilePath(path);
                    break;
                }
            }
        }
        found.sort();
        files.sort();
        QCOMPARE(found, files);
    }

    // Each control by mouse and by Return: the question opens with Cancel
    // focused and the Trash unchanged; Cancel leaves it so; "Empty Trash"
    // empties it.
    void eachControlAsksFirst_data()
    {
        QTest::addColumn<ForGoodGate::Control>("control");
        QTest::addColumn<bool>("byKey");
        const std::pair<ForGoodGate::Control, const char*> controls[] = {
            {ForGoodGate::TrashRow, "sidebar Trash row"},
            {ForGoodGate::CleanedBanner, "smart scan's cleaned banner"},
            {ForGoodGate::SystemDataBanner, "System Data's banner"},
            {ForGoodGate::TrayPopover, "tray popover"},
        };
        for (const auto& [control, name] : controls) {
            QTest::addRow("%s, mouse", name) << control << false;
            QTest::addRow("%s, Return", name) << control << true;
        }
    }
    void eachControlAsksFirst()
    {
        QFETCH(ForGoodGate::Control, control);
        QFETCH(bool, byKey);
        ControlRig rig(control);
        QVERIFY(rig.root);
        QTRY_VERIFY_WITH_TIMEOUT(rig.counted(), 30'000);
        const QStringList before = rig.trashed();
        QCOMPARE(before.size(), 3);
        rig.window()->requestActivate();
        QTRY_VERIFY(rig.window()->isActive());
        QObject* dialog = rig.dialog();
        QVERIFY(dialog);
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = rig.find(factsOf(control).control)) && button->isEnabled());

        // Asked, then cancelled: nothing goes.
        rig.press(button, byKey);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), control);
        QQuickItem* cancel = rig.find(QStringLiteral("cancelForGood"));
        QVERIFY(cancel);
        QCOMPARE(rig.window()->activeFocusItem(), cancel);
        QVERIFY(KeyboardWalk::drawnRing(cancel));
        // The count and size; the banner also says the Trash holds more than
        // its clean moved there.
        const QString size = Texts::byteCount(TrashMonitor::shared().bytes());
        QCOMPARE(rig.find(QStringLiteral("forGoodMessage"))->property("text").toString(),
                 control == ForGoodGate::CleanedBanner
                     ? QStringLiteral("3 items \u00B7 %1, not only the 2 this clean moved there. This cannot be "
                                      "undone.").arg(size)
                     : QStringLiteral("3 items \u00B7 %1. This cannot be undone.").arg(size));
        QVERIFY(!TrashMonitor::shared().isEmptying());
        QCOMPARE(rig.trashed(), before);
        if (byKey)
            QTest::keyClick(rig.window(), Qt::Key_Return); // Cancel has the focus
        else
            QTest::mouseClick(rig.window(), Qt::LeftButton, {}, centreOf(cancel));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        QTest::qWait(20);
        QVERIFY(!TrashMonitor::shared().isEmptying());
        QCOMPARE(rig.trashed(), before);

        // Asked again, then confirmed: the Trash is emptied.
        QTRY_VERIFY((button = rig.find(factsOf(control).control)) && button->isEnabled());
        rig.press(button, byKey);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(rig.trashed(), before);
        QQuickItem* confirm = rig.find(QStringLiteral("confirmForGood"));
        QVERIFY(confirm);
        if (byKey) {
            QTest::keyClick(rig.window(), Qt::Key_Tab);
            QCOMPARE(rig.window()->activeFocusItem(), confirm);
            QTest::keyClick(rig.window(), Qt::Key_Return);
        } else {
            QTest::mouseClick(rig.window(), Qt::LeftButton, {}, centreOf(confirm));
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.trashed().isEmpty(), 30'000);
        QTRY_VERIFY(!TrashMonitor::shared().isEmptying());
    }

    // The user who turned the questions off is asked nothing, by any control:
    // the Trash is emptied at once.
    void questionsOffApplyAlike_data()
    {
        QTest::addColumn<ForGoodGate::Control>("control");
        QTest::addRow("sidebar Trash row") << ForGoodGate::TrashRow;
        QTest::addRow("smart scan's cleaned banner") << ForGoodGate::CleanedBanner;
        QTest::addRow("System Data's banner") << ForGoodGate::SystemDataBanner;
        QTest::addRow("tray popover") << ForGoodGate::TrayPopover;
    }
    void questionsOffApplyAlike()
    {
        QFETCH(ForGoodGate::Control, control);
        ControlRig rig(control);
        QVERIFY(rig.root);
        rig.shell.home.defaults().setBool(Defaults::confirmDelete, false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.counted(), 30'000);
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = rig.find(factsOf(control).control)) && button->isEnabled());
        rig.press(button, false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.trashed().isEmpty(), 30'000);
        QVERIFY(!rig.dialog()->property("visible").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        QTRY_VERIFY(!TrashMonitor::shared().isEmptying());
    }

    // One question at a time: the popover asking while the Trash row's
    // question is open takes it over; a Trash emptied meanwhile withdraws it.
    void oneQuestionAtATime()
    {
        ControlRig rig(ForGoodGate::TrashRow);
        QVERIFY(rig.root);
        QTRY_VERIFY_WITH_TIMEOUT(rig.counted(), 30'000);
        TrashMonitor& trash = TrashMonitor::shared();
        ForGoodGate& gate = ForGoodGate::shared();
        gate.requestEmptyTrash(trash, ForGoodGate::TrashRow);
        QObject* dialog = rig.dialog();
        QTRY_VERIFY(dialog->property("opened").toBool());
        gate.requestEmptyTrash(trash, ForGoodGate::TrayPopover);
        QCOMPARE(gate.askedBy(), ForGoodGate::TrayPopover);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        gate.cancel(ForGoodGate::TrashRow); // not its question any more
        QCOMPARE(gate.askedBy(), ForGoodGate::TrayPopover);
        // The Trash emptied from elsewhere: nothing is left to ask about.
        for (const QString& name : rig.trashed())
            QVERIFY(QFile::remove(rig.shell.home.trashFiles() + QLatin1Char('/') + name));
        trash.refresh(true);
        QTRY_COMPARE_WITH_TIMEOUT(gate.askedBy(), ForGoodGate::None, 30'000);
        gate.requestEmptyTrash(trash, ForGoodGate::TrashRow);
        QCOMPARE(gate.askedBy(), ForGoodGate::None);
    }

    // The smart scan's clean with Move to Trash off deletes for good: by
    // mouse and by Return it asks first (the question names what goes for
    // good, Cancel focused), and nothing is removed until the answer.
    void cleanWithoutTheTrashAsksFirst_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addRow("mouse") << false;
        QTest::addRow("Return") << true;
    }
    void cleanWithoutTheTrashAsksFirst()
    {
        QFETCH(bool, byKey);
        StateRig rig;
        rig.fx.defaults().setBool(Defaults::useTrash, false);
        FakeScanPlan plan;
        plan.categories = {fakeCategory(CategoryType::appCaches, {4000, 4000})};
        rig.script->scans = {plan};
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nSmartScanPane {}\n", {{"appState", QVariant::fromValue(rig.state.get())}},
                               {1100, 760}));
        QQuickWindow* window = qml.window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        rig.state->startSmartScan();
        QTRY_COMPARE_WITH_TIMEOUT(rig.state->scanState().kind, AppState::Done, 30'000);
        QObject* alert = qml.root()->findChild<QObject*>(QStringLiteral("reviewAlert"));
        QVERIFY(alert);
        const auto press = [&](const QString& name) {
            QQuickItem* item = nullptr;
            QTRY_VERIFY((item = drawn(window->contentItem(), name)) && item->isEnabled());
            if (byKey) {
                item->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(window, Qt::Key_Return);
            } else {
                qml.grab();
                QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
            }
        };
        press(QStringLiteral("clean"));
        QTRY_VERIFY(alert->property("opened").toBool());
        QCOMPARE(window->activeFocusItem(), drawn(window->contentItem(), QStringLiteral("cancelClean")));
        QCOMPARE(rig.script->deleteCalls.load(), 0);
        press(QStringLiteral("cancelClean"));
        QTRY_VERIFY(!alert->property("visible").toBool());
        QTest::qWait(20);
        QCOMPARE(rig.script->deleteCalls.load(), 0);
        QCOMPARE(rig.state->scanState().kind, AppState::Done);

        press(QStringLiteral("clean"));
        QTRY_VERIFY(alert->property("opened").toBool());
        QCOMPARE(rig.script->deleteCalls.load(), 0);
        press(QStringLiteral("cleanAnyway"));
        QTRY_COMPARE(rig.script->deleteCalls.load(), 1);
        QVERIFY(!rig.script->lastUseTrash.load());
        QTRY_COMPARE(rig.state->scanState().kind, AppState::CleanDone);
    }

    // Privacy's Clear and the Uninstaller's Uninstall of a Flatpak app delete
    // for good: by mouse and by Return each asks first (naming what goes,
    // Cancel focused) and nothing is touched until the answer; Cancel leaves
    // all as it was; the confirm removes. With the questions off nothing is
    // asked; an AppImage, which goes to the Trash, is never asked about.
    void toolsAskFirst_data()
    {
        QTest::addColumn<ToolControl>("control");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("questionsOn");
        const std::pair<ToolControl, const char*> controls[] = {
            {ToolControl::PrivacyClear, "Privacy's Clear"},
            {ToolControl::FlatpakUninstall, "Uninstall of a Flatpak app"},
        };
        for (const auto& [control, name] : controls) {
            QTest::addRow("%s, mouse", name) << control << false << true;
            QTest::addRow("%s, Return", name) << control << true << true;
            QTest::addRow("%s, questions off", name) << control << false << false;
        }
        QTest::addRow("Uninstall of an AppImage") << ToolControl::AppImageUninstall << false << true;
    }
    void toolsAskFirst()
    {
        QFETCH(ToolControl, control);
        QFETCH(bool, byKey);
        QFETCH(bool, questionsOn);
        ToolRig rig(control);
        QVERIFY(rig.root);
        rig.fx.defaults().setBool(Defaults::confirmDelete, questionsOn);
        rig.takeStock(); // the setting is written in the home
        rig.window()->requestActivate();
        QTRY_VERIFY(rig.window()->isActive());
        QObject* dialog = rig.dialog();
        QVERIFY(dialog);
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = rig.find(QStringLiteral("removal"))) && button->isEnabled());
        if (!questionsOn || control == ToolControl::AppImageUninstall) {
            rig.press(button, byKey);
            QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
            QTRY_VERIFY_WITH_TIMEOUT(rig.removed(), 30'000);
            QVERIFY(!dialog->property("visible").toBool());
            return;
        }
        const ForGoodGate::Control asks =
            control == ToolControl::PrivacyClear ? ForGoodGate::PrivacyClear : ForGoodGate::FlatpakUninstall;
        const ForGoodQuestion question = rig.expected();

        // Asked, then cancelled: nothing goes.
        rig.press(button, byKey);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), asks);
        QQuickItem* cancel = rig.find(QStringLiteral("cancelForGood"));
        QVERIFY(cancel);
        QCOMPARE(rig.window()->activeFocusItem(), cancel);
        QVERIFY(KeyboardWalk::drawnRing(cancel));
        QCOMPARE(rig.find(QStringLiteral("forGoodTitle"))->property("text").toString(), question.title);
        QCOMPARE(rig.find(QStringLiteral("forGoodMessage"))->property("text").toString(), question.message);
        QCOMPARE(rig.find(QStringLiteral("confirmForGood"))->property("title").toString(), question.confirmTitle);
        QVERIFY(question.message.contains(control == ToolControl::PrivacyClear ? QStringLiteral("(Firefox)")
                                                                               : QStringLiteral("Paint")));
        QVERIFY(question.message.contains(QStringLiteral("cannot be put back")));
        rig.qml.savePng(control == ToolControl::PrivacyClear ? "forgood-privacy-question" : "forgood-flatpak-question");
        QVERIFY(!rig.busy());
        QVERIFY(rig.untouched());
        if (byKey)
            QTest::keyClick(rig.window(), Qt::Key_Return); // Cancel has the focus
        else
            QTest::mouseClick(rig.window(), Qt::LeftButton, {}, centreOf(cancel));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        QTest::qWait(20);
        QVERIFY(!rig.busy());
        QVERIFY(rig.untouched());

        // Asked again, then confirmed: it goes.
        QTRY_VERIFY((button = rig.find(QStringLiteral("removal"))) && button->isEnabled());
        rig.press(button, byKey);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(rig.untouched());
        QQuickItem* confirm = rig.find(QStringLiteral("confirmForGood"));
        QVERIFY(confirm);
        if (byKey) {
            QTest::keyClick(rig.window(), Qt::Key_Tab);
            QCOMPARE(rig.window()->activeFocusItem(), confirm);
            QTest::keyClick(rig.window(), Qt::Key_Return);
        } else {
            QTest::mouseClick(rig.window(), Qt::LeftButton, {}, centreOf(confirm));
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.removed(), 30'000);
        QVERIFY(!dialog->property("visible").toBool());
    }

    // Escape closes the question unanswered; a scan started meanwhile (the
    // trails asked about leave the list) withdraws it, and so does its asker
    // going: nothing goes either way.
    void escapeOrAWithdrawnQuestionRemovesNothing()
    {
        ToolRig rig(ToolControl::PrivacyClear);
        QVERIFY(rig.root);
        rig.window()->requestActivate();
        QTRY_VERIFY(rig.window()->isActive());
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = rig.find(QStringLiteral("removal"))) && button->isEnabled());
        rig.press(button, true);
        QObject* dialog = rig.dialog();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(rig.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        QVERIFY(rig.untouched());

        rig.privacy->clearSelected();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QSignalSpy scanned(rig.privacy.get(), &PrivacyPaneModel::scanFinished);
        rig.privacy->startScan();
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(scanned.wait(20000));
        ForGoodGate::shared().confirm(); // nothing open: nothing runs
        QVERIFY(!rig.privacy->isCleaning());
        QVERIFY(rig.untouched());

        bool ran = false;
        auto asker = std::make_unique<QObject>();
        ForGoodGate::shared().ask(ForGoodGate::PrivacyClear, rig.expected(), asker.get(), [&ran] { ran = true; });
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::PrivacyClear);
        asker.reset();
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        ForGoodGate::shared().confirm();
        QVERIFY(!ran);
    }
};

MORVANE_TEST_MAIN(ForGoodTest)
#include "tst_forgood.moc"
