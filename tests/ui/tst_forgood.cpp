#include "TestMain.h"

#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "ShellRig.h"
#include "TestPaths.h"

#include "core/ForGoodGate.h"
#include "core/TrashMonitor.h"
#include "platform/Texts.h"
#include "tools/systemdata/SystemDataPaneModel.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ForGoodGate::Control)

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
    EmptyTrashDialog { from: ForGoodGate.TrashRow }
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
    case ForGoodGate::None:
        break;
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
        case ForGoodGate::None:
            break;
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
        QQuickItem* cancel = rig.find(QStringLiteral("cancelEmptyTrash"));
        QVERIFY(cancel);
        QCOMPARE(rig.window()->activeFocusItem(), cancel);
        QVERIFY(KeyboardWalk::drawnRing(cancel));
        // The count and size; the banner also says the Trash holds more than
        // its clean moved there.
        const QString size = Texts::byteCount(TrashMonitor::shared().bytes());
        QCOMPARE(rig.find(QStringLiteral("emptyTrashMessage"))->property("text").toString(),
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
        QQuickItem* confirm = rig.find(QStringLiteral("confirmEmptyTrash"));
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
};

MORVANE_TEST_MAIN(ForGoodTest)
#include "tst_forgood.moc"
