#include "TestMain.h"
#include "TestPaths.h"

#include "KeyboardWalk.h"
#include "QmlHarness.h"
#include "ShellRig.h"

#include "app/MorvaneApp.h"
#include "core/AppState.h"
#include "core/ScanCoordinator.h"
#include "core/TrashMonitor.h"
#include "core/ToolActivity.h"
#include "tools/duplicates/DuplicateFinderModel.h"
#include "tools/largefiles/LargeFileFinderModel.h"
#include "ui/components/Palette.h"
#include "ui/shell/WindowOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <functional>

namespace {

const QStringList kKeys = {"smartScan", "storage", "duplicates", "largeFiles", "systemData", "uninstaller", "privacy"};

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The first item named `name` in the item tree below `item` (Repeater rows
// are not QObject children of their repeater).
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool isInside(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item && ancestor; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The item a popup draws in (its content's parent).
QQuickItem* popupItem(QObject* popup)
{
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    return content ? content->parentItem() : nullptr;
}

// The item named `name` drawn in `root` (or `root` itself); nullptr when none.
QQuickItem* drawnIn(QQuickItem* root, const QString& name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = drawnIn(child, name))
            return found;
    }
    return nullptr;
}

bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

#define QCOMPARE_PIXEL(image, x, y, want)                                                                   \
    do {                                                                                                    \
        const QColor got_ = (image).pixelColor((x), (y));                                                   \
        QVERIFY2(near(got_, (want)), qPrintable(QStringLiteral("got %1 want %2").arg(got_.name(), (want).name()))); \
    } while (false)

// The pane a slot holds (its Loader's item); nullptr while not made.
QQuickItem* paneIn(QQuickItem* slot)
{
    return slot ? slot->property("item").value<QQuickItem*>() : nullptr;
}

// The application's main window, as main() loads it, over the shared services.
struct MainWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    MainWindow()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/shell/MainWindow.qml")));
        if (component.isError())
            qWarning().noquote() << component.errorString();
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (window)
            window->show();
    }
    ~MainWindow() { window.reset(); }

    QQuickItem* find(const QString& name) const { return findItem(window->contentItem(), name); }
    QQuickItem* slot(const QString& key) const { return find(QStringLiteral("pane.") + key); }
    // The tool's pane; nullptr until its slot has made it.
    QQuickItem* pane(const QString& key) const { return paneIn(slot(key)); }
    void save(const QString& name) const
    {
        const QString dir = MorvaneTest::artifactsDir();
        QDir().mkpath(dir);
        QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

// A test item that counts the clicks it takes and the ticks of a timer in it.
const char* const kProbeQml = R"(
import QtQuick
Item {
    id: probe
    anchors.fill: parent
    z: 1
    property int clicks: 0
    property int ticks: 0
    MouseArea { anchors.fill: parent; onClicked: probe.clicks++ }
    Timer { interval: 5; repeat: true; running: true; onTriggered: probe.ticks++ }
}
)";

} // namespace

// The whole window: the frame over the shared services in a fixture home,
// navigation through the seven kept-alive panes, and the access sheet's cycle.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureHome> m_home;
    const QStringList kTrashFiles = {"Archive", "old-report.pdf", "screenshot.png"};

    void fillTrash()
    {
        for (const QString& name : kTrashFiles)
            m_home->writeFile(QStringLiteral(".local/share/Trash/files/") + name, 1'200'000);
    }
    QStringList trashFiles() const
    {
        return QDir(m_home->path(QStringLiteral(".local/share/Trash/files"))).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // The shared services are made on first use, inside this home.
        m_home = std::make_unique<FixtureHome>();
        // A later launch: the main view, no access offer, no launch scan.
        Defaults& defaults = m_home->defaults();
        defaults.setBool(Defaults::onboardingComplete, true);
        defaults.setBool(Defaults::fdaPromptShown, true);
        defaults.setBool(Defaults::backgroundScanOnLaunch, false);
        fillTrash();
        ShellRig::setVolume(494'384'795'648, 81'230'000'000);
    }

    void cleanupTestCase() { Volume::setReader({}); }

    void init()
    {
        Navigator::shared().setSection(Sections::SmartScan);
        WindowOpener::set({});
    }

    // The order at start, over the shared services as main() sets them up
    // (first, so that this window makes them): while the window is made and
    // its event loop turns but nothing is on screen, and in the first frame
    // it swaps, there is the shown tool's pane only; the Trash is not read
    // and the launch sequence has not run. Both come after that swap, and
    // every other pane is made then.
    void nothingBeforeTheFirstFrame()
    {
        TrashMonitor::holdFirstReading(true);
        auto release = qScopeGuard([] { TrashMonitor::holdFirstReading(false); });
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/shell/MainWindow.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        TrashMonitor::holdFirstReading(false);
        const auto find = [&](const QString& name) { return findItem(window->contentItem(), name); };
        TrashMonitor& trash = TrashMonitor::shared();

        // What has happened, in order; "frame" is the first swap. The
        // connections end with this test (the services live on).
        QObject scope;
        QStringList happened;
        const auto madePanes = [&] {
            QStringList made;
            for (const QString& key : kKeys) {
                if (paneIn(find(QStringLiteral("pane.") + key)))
                    made << key;
            }
            return made;
        };
        QStringList panesAtFrame;
        bool frameOnMainThread = false;
        QMetaObject::Connection swapped = connect(
            window.get(), &QQuickWindow::frameSwapped, &scope,
            [&] {
                disconnect(swapped);
                // The offscreen software loop swaps on the main thread.
                frameOnMainThread = QThread::currentThread() == scope.thread();
                if (frameOnMainThread)
                    panesAtFrame = madePanes();
                happened << QStringLiteral("frame");
            },
            Qt::DirectConnection);
        connect(&trash, &TrashMonitor::itemCountChanged, &scope, [&] { happened << QStringLiteral("trash read"); });
        connect(&MorvaneApp::shared(), &MorvaneApp::launchFinished, &scope,
                [&] { happened << QStringLiteral("launched"); });

        // Made, with its event loop turning, but not on screen.
        int turns = 0;
        std::function<void()> turn = [&] {
            if (++turns < 50)
                QMetaObject::invokeMethod(&scope, turn, Qt::QueuedConnection);
        };
        turn();
        QTRY_COMPARE(turns, 50);
        QCOMPARE(happened, QStringList());
        QCOMPARE(madePanes(), QStringList{"smartScan"});
        QVERIFY(trash.isMeasuring());
        QCOMPARE(trash.itemCount(), 0);
        QVERIFY(!WindowOpener::isSet());

        window->show();
        QTRY_VERIFY(happened.contains("launched") && happened.contains("trash read"));
        QCOMPARE(happened.first(), QStringLiteral("frame"));
        QVERIFY(frameOnMainThread);
        QCOMPARE(panesAtFrame, QStringList{"smartScan"});
        QCOMPARE(trash.itemCount(), int(kTrashFiles.size()));
        QVERIFY(WindowOpener::isSet());
        QTRY_COMPARE(madePanes(), kKeys);
        QCOMPARE(find("pane.smartScan")->opacity(), 1.0);
    }

    // Every row click shows its pane at once; the six others stay, laid out
    // and alive but transparent and disabled; no pane is ever rebuilt. The
    // window is dark even under a light desktop palette.
    void everySectionThroughTheSidebar()
    {
        const QPalette before = QGuiApplication::palette();
        QPalette light(Qt::white);
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QGuiApplication::setPalette(light);

        MainWindow main;
        QVERIFY(main.window);
        // The main view is at least 920 × 640 under the menu strip.
        const int menu = main.window->property("menuHeight").toInt();
        QVERIFY(menu > 0);
        QCOMPARE(main.window->minimumSize(), QSize(920, 640 + menu));
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QVERIFY(main.window->width() >= 920 && main.window->height() >= 640);

        // Sizes and activities beside the rows, as the tools record them.
        ScanCoordinator& totals = ScanCoordinator::shared();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        totals.setTotal("smartScan", {3'400'000'000, 1812, now});
        totals.setTotal("storage", {400'000'000'000, 12, now});
        totals.setTotal("duplicates", {812'000'000, 40, now});
        totals.setTotal("privacy", {48'000'000, 9, now});
        ToolActivity::shared().writeProgress("largeFiles", 0.416);
        ToolActivity::shared().finish("uninstaller", "64 apps");

        // Every pane is made after the first frame, and kept.
        QList<QPointer<QQuickItem>> panes;
        for (const QString& key : kKeys) {
            QVERIFY2(main.slot(key), qPrintable(key));
            QTRY_VERIFY2(main.pane(key), qPrintable(key));
            panes.append(main.pane(key));
        }

        for (int shown = 0; shown < kKeys.size(); ++shown) {
            QQuickItem* row = main.find(QStringLiteral("row.") + kKeys[shown]);
            QVERIFY(row);
            QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, centreOf(row));
            QCOMPARE(int(Navigator::shared().section()), shown);
            QCOMPARE(row->findChild<QQuickItem*>("rowBackground")->property("color").value<QColor>().rgba(),
                     Palette::accent().rgba());
            if (shown == 1)
                panes[1]->setProperty("marker", 42);
            for (int i = 0; i < kKeys.size(); ++i) {
                QQuickItem* slot = main.slot(kKeys[i]);
                QCOMPARE(slot->opacity(), i == shown ? 1.0 : 0.0);
                QCOMPARE(slot->isEnabled(), i == shown);
                QVERIFY(slot->isVisible());
                QVERIFY(slot->width() > 600 && slot->height() >= 640);
                QVERIFY2(panes[i] && main.pane(kKeys[i]) == panes[i], "a pane was rebuilt");
                QCOMPARE(panes[i]->size(), slot->size());
            }
            const QImage image = main.window->grabWindow();
            QCOMPARE_PIXEL(image, 116, 520, Palette::sidebar());
            QCOMPARE_PIXEL(image, 1000, 30, Palette::background()); // above every pane's header
            main.save(QStringLiteral("mainwindow-") + kKeys[shown]);
        }

        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, centreOf(main.find("row.smartScan")));
        QCOMPARE(panes[1]->property("marker").toInt(), 42);
        QGuiApplication::setPalette(before);
    }

    // Only the shown pane takes a click; a hidden pane's work keeps running.
    void hiddenPanesTakeNoInputAndKeepRunning()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QQmlComponent probe(&main.engine);
        probe.setData(kProbeQml, QUrl());
        auto add = [&](const QString& key) {
            auto* item = qobject_cast<QQuickItem*>(probe.create());
            item->setParentItem(main.slot(key));
            item->setParent(main.slot(key));
            return item;
        };
        QQuickItem* scan = add("smartScan");
        QQuickItem* storage = add("storage");
        const QPoint middle = centreOf(main.find("detailArea"));

        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(scan->property("clicks").toInt(), 1);
        QCOMPARE(storage->property("clicks").toInt(), 0);
        const int ticks = storage->property("ticks").toInt();
        QTRY_VERIFY(storage->property("ticks").toInt() > ticks + 2);

        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, centreOf(main.find("row.storage")));
        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(storage->property("clicks").toInt(), 1);
        QCOMPARE(scan->property("clicks").toInt(), 1);
        const int scanTicks = scan->property("ticks").toInt();
        QTRY_VERIFY(scan->property("ticks").toInt() > scanTicks + 2);
    }

    // With each tool shown, Tab alone reaches every control of the window
    // (the menu strip, the sidebar's rows, the Trash row and its Empty, the
    // gear and the pane's own controls) and each draws its focus ring.
    void keyboardReachesEveryControl_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString& key : kKeys)
            QTest::addRow("%s", qPrintable(key)) << key;
    }

    void keyboardReachesEveryControl()
    {
        QFETCH(QString, key);
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        Navigator::shared().setSection(*Sections::fromKey(key));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());

        const KeyboardWalk walk = KeyboardWalk::run(main.window.get());
        QVERIFY2(walk.ok(), qPrintable(walk.report()));
        QStringList shell = {"appMenuTitle", "settingsCommand", "trashRow", "emptyButton", "settingsButton"};
        for (const QString& row : kKeys)
            shell << QStringLiteral("row.") + row;
        for (const QString& name : std::as_const(shell))
            QVERIFY2(walk.reachedName(name), qPrintable(name + QStringLiteral(" not reached\n") + walk.report()));

        // Focus on the pane's first control, its ring as a user sees it.
        for (int i = 0; i < 40 && !isInside(main.window->activeFocusItem(), main.slot(key)); ++i)
            QTest::keyClick(main.window.get(), Qt::Key_Tab);
        if (isInside(main.window->activeFocusItem(), main.slot(key)))
            main.save(QStringLiteral("mainwindow-focus-") + key);
    }

    // The sidebar by keys: Down and Up move through the tool rows, their
    // ring drawn, and show each row's tool as a click would, stopping at the
    // last and the first; Return, Enter and Space show the focused row's tool.
    void sidebarByKeys()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        const auto at = [&](int shown) {
            QQuickItem* focused = window->activeFocusItem();
            return focused && focused->objectName() == QStringLiteral("row.") + kKeys[shown]
                   && KeyboardWalk::drawnRing(focused) && int(Navigator::shared().section()) == shown;
        };
        for (int i = 0; i < 40 && window->activeFocusItem() != main.find("row.smartScan"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(at(0));
        for (int shown = 1; shown < kKeys.size(); ++shown) {
            QTest::keyClick(window, Qt::Key_Down);
            QVERIFY2(at(shown), qPrintable(kKeys[shown]));
        }
        main.save(QStringLiteral("mainwindow-sidebar-keys"));
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(at(kKeys.size() - 1));
        for (int shown = kKeys.size() - 2; shown >= 0; --shown) {
            QTest::keyClick(window, Qt::Key_Up);
            QVERIFY2(at(shown), qPrintable(kKeys[shown]));
        }
        QTest::keyClick(window, Qt::Key_Up);
        QVERIFY(at(0));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            Navigator::shared().setSection(Sections::Section::Storage);
            QTest::keyClick(window, key);
            QVERIFY2(at(0), qPrintable(QKeySequence(key).toString()));
        }
    }

    // A start with the onboarding done: the window opens with the smart
    // scan's Scan button focused, its ring drawn, so the first Space scans
    // without a Tab first.
    void theFirstControlHasTheFocusAtStart()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        QTRY_VERIFY2(window->activeFocusItem() && window->activeFocusItem()->objectName() == "scan",
                     qPrintable(KeyboardWalk::describe(window->activeFocusItem())));
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        QVERIFY(KeyboardWalk::notDrawn(window, window->activeFocusItem()).isEmpty());
        main.save(QStringLiteral("mainwindow-first-focus"));
        QSignalSpy changed(&AppState::shared(), &AppState::scanStateChanged);
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!changed.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(AppState::shared().scanState().kind == AppState::Done, 30000);
    }

    // A click on a sidebar row takes the keyboard focus: with the ring when
    // the control that had the focus drew it (on another row, on the
    // pane's Scan), without it after a click elsewhere; no ring stays on the
    // control left behind.
    void aClickOnARowTakesTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("ringed");
        QTest::addRow("from a row reached by Tab") << "row.storage" << true;
        QTest::addRow("from Scan at start") << "scan" << true;
        QTest::addRow("from Scan, focused by a click") << "scan" << false;
    }
    void aClickOnARowTakesTheFocus()
    {
        QFETCH(QString, from);
        QFETCH(bool, ringed);
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        QQuickItem* before = main.find(from);
        for (int i = 0; i < 40 && window->activeFocusItem() != before; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), before);
        if (!ringed) // the focus as a click gives it: no ring
            before->setProperty("focusReason", QVariant::fromValue(Qt::MouseFocusReason));
        QCOMPARE(bool(KeyboardWalk::drawnRing(before)), ringed);
        QQuickItem* row = main.find("row.largeFiles");
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(row));
        QCOMPARE(int(Navigator::shared().section()), int(Sections::LargeFiles));
        QTRY_COMPARE(window->activeFocusItem(), row);
        QCOMPARE(bool(KeyboardWalk::drawnRing(row)), ringed);
        QVERIFY(!KeyboardWalk::drawnRing(before));
        if (ringed)
            main.save(QStringLiteral("mainwindow-click-row-ring"));
        // The keys go on from the row clicked.
        if (ringed) {
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(window->activeFocusItem(), main.find("row.systemData"));
        }
    }

    // About picked from the application menu by keys: the sheet opens once
    // the menu has closed, and closed it gives the focus back to the menu's
    // title, its ring drawn.
    void aboutFromTheMenuByKeys()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        QQuickItem* title = main.find("appMenuTitle");
        for (int i = 0; i < 40 && window->activeFocusItem() != title; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), title);
        QTest::keyClick(window, Qt::Key_Return);
        QObject* menu = window->findChild<QObject*>(QStringLiteral("appMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("command.about"));
        main.save(QStringLiteral("mainwindow-app-menu-keys"));
        QTest::keyClick(window, Qt::Key_Return);
        auto* about = window->findChild<QObject*>(QStringLiteral("aboutSheet"));
        QTRY_VERIFY(about->property("opened").toBool());
        QVERIFY(!menu->property("visible").toBool());
        QVERIFY(KeyboardWalk::within(window->activeFocusItem(), popupItem(about)));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!about->property("visible").toBool());
        QTRY_VERIFY2(window->activeFocusItem() == title, qPrintable(KeyboardWalk::describe(window->activeFocusItem())));
        QVERIFY(KeyboardWalk::drawnRing(title));
    }

    // The onboarding left by keys ("Later"): the main view's Scan button
    // takes the focus, its ring drawn, as the onboarding's button had it.
    void onboardingLeftByKeys()
    {
        // The window's size limits change with its content: the offscreen
        // platform only notes them.
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support propagateSizeHints")));
        MorvaneApp& app = MorvaneApp::shared();
        app.setOnboardingComplete(false);
        auto restore = qScopeGuard([&] { app.setOnboardingComplete(true); });
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->objectName() == "primaryButton");
        QTest::keyClick(window, Qt::Key_Return); // Continue
        QTest::keyClick(window, Qt::Key_Return); // Continue: access is granted on Linux
        QQuickItem* later = main.find("laterButton");
        QTRY_VERIFY(later && later->isVisible());
        QTest::keyClick(window, Qt::Key_Backtab);
        QCOMPARE(window->activeFocusItem(), later);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(app.onboardingComplete() && main.pane("smartScan"));
        QTRY_VERIFY2(window->activeFocusItem() && window->activeFocusItem()->objectName() == "scan",
                     qPrintable(KeyboardWalk::describe(window->activeFocusItem())));
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        main.save(QStringLiteral("mainwindow-after-onboarding-later"));
    }

    // The About sheet and the Trash's confirmation by keyboard alone: Tab
    // stays in the open dialog and reaches its buttons; Return presses the
    // focused one.
    void dialogsByKeyboard()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        auto* about = main.window->findChild<QObject*>(QStringLiteral("aboutSheet"));
        QVERIFY(about);
        // It opens with its button focused and ringed: Return presses it.
        MorvaneApp::shared().run(QStringLiteral("about"));
        QTRY_VERIFY(about->property("opened").toBool());
        QQuickItem* ok = main.window->findChild<QQuickItem*>(QStringLiteral("aboutOk"));
        QTRY_COMPARE(main.window->activeFocusItem(), ok);
        QVERIFY(KeyboardWalk::drawnRing(ok));
        QTest::keyClick(main.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!about->property("visible").toBool());
        MorvaneApp::shared().run(QStringLiteral("about"));
        QTRY_VERIFY(about->property("opened").toBool());
        KeyboardWalk walk = KeyboardWalk::run(main.window.get(), popupItem(about));
        QVERIFY2(walk.ok() && walk.reachedName("aboutOk"), qPrintable(walk.report()));
        main.save(QStringLiteral("mainwindow-about-focus"));
        // The ring as drawn: the accent colour, 2 px, just outside the button.
        QCOMPARE(main.window->activeFocusItem(), ok);
        const QPointF left = ok->mapToScene(QPointF(0, ok->height() / 2));
        const QImage shot = main.window->grabWindow();
        QCOMPARE_PIXEL(shot, int(left.x()) - 2, int(left.y()), Palette::accent());
        QVERIFY(!near(shot.pixelColor(int(left.x()) - 5, int(left.y())), Palette::accent(), 30));
        QTest::keyClick(main.window.get(), Qt::Key_Return);
        QTRY_VERIFY(!about->property("visible").toBool());

        // Empty, reached by Tab and pressed by Space, asks first.
        auto* confirm = main.window->findChild<QObject*>(QStringLiteral("emptyTrashDialog"));
        QVERIFY(confirm);
        for (int i = 0; i < 40 && main.window->activeFocusItem() != main.find("emptyButton"); ++i)
            QTest::keyClick(main.window.get(), Qt::Key_Tab);
        QCOMPARE(main.window->activeFocusItem(), main.find("emptyButton"));
        QTest::keyClick(main.window.get(), Qt::Key_Space);
        QTRY_VERIFY(confirm->property("opened").toBool());
        walk = KeyboardWalk::run(main.window.get(), popupItem(confirm));
        QVERIFY2(walk.ok() && walk.reachedName("cancelForGood") && walk.reachedName("confirmForGood"),
                 qPrintable(walk.report()));
        QTest::keyClick(main.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!confirm->property("visible").toBool());
        QCOMPARE(trashFiles(), kTrashFiles);
    }

    // The Trash's confirmation by keys: it opens with the focus and its ring
    // on Cancel, so Return alone cancels; every key does what the focused
    // button says, and only a focused "Empty Trash" empties the Trash. Closed
    // without emptying, it gives the focus back to Empty.
    void emptyTrashConfirmationByKeys_data()
    {
        QTest::addColumn<Qt::Key>("opener");
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("emptied");
        using Keys = QList<Qt::Key>;
        QTest::addRow("opened, Return") << Qt::Key_Space << Keys{Qt::Key_Return} << "cancelForGood" << false;
        QTest::addRow("opened by Return, Enter") << Qt::Key_Return << Keys{Qt::Key_Enter} << "cancelForGood" << false;
        QTest::addRow("Tab round to Cancel, Return")
            << Qt::Key_Space << Keys{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << "cancelForGood" << false;
        QTest::addRow("Shift+Tab round to Cancel, Space")
            << Qt::Key_Space << Keys{Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space} << "cancelForGood" << false;
        QTest::addRow("Escape") << Qt::Key_Space << Keys{Qt::Key_Escape} << QString() << false;
        QTest::addRow("Tab to Empty Trash, Return")
            << Qt::Key_Space << Keys{Qt::Key_Tab, Qt::Key_Return} << "confirmForGood" << true;
    }

    void emptyTrashConfirmationByKeys()
    {
        QFETCH(Qt::Key, opener);
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(QString, pressed);
        QFETCH(bool, emptied);
        QCOMPARE(trashFiles(), kTrashFiles);
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        auto* confirm = main.window->findChild<QObject*>(QStringLiteral("emptyTrashDialog"));
        QVERIFY(confirm);
        QQuickItem* empty = main.find("emptyButton");
        for (int i = 0; i < 40 && main.window->activeFocusItem() != empty; ++i)
            QTest::keyClick(main.window.get(), Qt::Key_Tab);
        QCOMPARE(main.window->activeFocusItem(), empty);
        QTest::keyClick(main.window.get(), opener);
        QTRY_VERIFY(confirm->property("opened").toBool());
        QQuickItem* cancel = drawnIn(popupItem(confirm), QStringLiteral("cancelForGood"));
        QVERIFY(cancel);
        QCOMPARE(main.window->activeFocusItem(), cancel);
        QVERIFY(KeyboardWalk::drawnRing(cancel));
        if (keys.size() == 1 && keys.first() == Qt::Key_Return)
            main.save(QStringLiteral("mainwindow-empty-trash-focus"));

        for (qsizetype i = 0; i + 1 < keys.size(); ++i)
            QTest::keyClick(main.window.get(), keys[i]);
        if (!pressed.isEmpty()) {
            QQuickItem* focused = main.window->activeFocusItem();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), pressed);
            QVERIFY(KeyboardWalk::drawnRing(focused));
        }
        QSignalSpy emptying(&TrashMonitor::shared(), &TrashMonitor::isEmptyingChanged);
        QTest::keyClick(main.window.get(), keys.last());
        QTRY_VERIFY(!confirm->property("visible").toBool());
        if (emptied) {
            QTRY_VERIFY(trashFiles().isEmpty());
            QTRY_VERIFY(!TrashMonitor::shared().isEmptying());
            fillTrash();
            TrashMonitor::shared().refresh(true);
            QTRY_COMPARE_WITH_TIMEOUT(TrashMonitor::shared().itemCount(), kTrashFiles.size(), 30000);
        } else {
            QCOMPARE(emptying.count(), 0);
            QCOMPARE(trashFiles(), kTrashFiles);
            // The focus is back on Empty, its ring drawn.
            QCOMPARE(main.window->activeFocusItem(), empty);
            QVERIFY(KeyboardWalk::drawnRing(empty));
        }
    }

    void settingsGearOpensTheSettingsWindow()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        QStringList opened;
        WindowOpener::set([&](const QString& id) { opened << id; });
        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, centreOf(main.find("settingsButton")));
        QCOMPARE(opened, QStringList{"settings"});
    }

    // A pane asks for another tool by its key (the smart scan's strip of the
    // other tools' findings does); the frame shows that tool. A key that names
    // no tool changes nothing.
    void aPaneAsksForAnotherTool()
    {
        ShellRig rig;
        QmlHarness qml;
        QVERIFY(qml.loadUrl(QUrl(QStringLiteral("qrc:/Morvane/ui/shell/AppShell.qml")),
                            {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(1100, 720)));
        QQuickItem* pane = paneIn(qml.find("pane.smartScan"));
        QVERIFY(pane);
        QVERIFY(QMetaObject::invokeMethod(pane, "openTool", Q_ARG(QString, QStringLiteral("nothing"))));
        QCOMPARE(rig.model->section(), Sections::SmartScan);
        QVERIFY(QMetaObject::invokeMethod(pane, "openTool", Q_ARG(QString, QStringLiteral("largeFiles"))));
        QCOMPARE(rig.model->section(), Sections::LargeFiles);
        QCOMPARE(qml.find("pane.largeFiles")->opacity(), 1.0);
        QVERIFY(paneIn(qml.find("pane.largeFiles")));
    }

    // A slot makes its pane the first time its tool is shown, within that
    // change (so the pane is in the next frame), and keeps it from then on;
    // asked early, it makes its pane in the background, unshown.
    void aSlotMakesItsPaneWhenFirstShown()
    {
        QmlHarness qml;
        QVERIFY(qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    id: holder
    property int shown: Sections.SmartScan
    property bool early: false
    PaneSlot {
        objectName: "privacy"
        section: Sections.Privacy
        shownSection: holder.shown
        anchors.fill: parent
        sourceComponent: Rectangle { color: "red" }
    }
    PaneSlot {
        objectName: "storage"
        section: Sections.Storage
        shownSection: holder.shown
        early: holder.early
        anchors.fill: parent
        sourceComponent: Rectangle { color: "blue" }
    }
}
)",
                               {}, QSize(400, 300)));
        QSignalSpy frames(qml.window(), &QQuickWindow::frameSwapped);
        for (int i = 0; i < 3; ++i) {
            qml.window()->update();
            QVERIFY(frames.wait());
        }
        QVERIFY(!paneIn(qml.find("privacy")) && !paneIn(qml.find("storage")));

        qml.root()->setProperty("shown", int(Sections::Privacy));
        const QPointer<QQuickItem> privacy = paneIn(qml.find("privacy"));
        QVERIFY(privacy);
        QCOMPARE(privacy->size(), QSizeF(400, 300));
        QCOMPARE(qml.find("privacy")->opacity(), 1.0);

        qml.root()->setProperty("early", true);
        QTRY_VERIFY(paneIn(qml.find("storage")));
        QCOMPARE(qml.find("storage")->opacity(), 0.0);
        qml.root()->setProperty("shown", int(Sections::Storage));
        QCOMPARE(paneIn(qml.find("privacy")), privacy.data());
        QCOMPARE(qml.find("privacy")->opacity(), 0.0);
        QCOMPARE(qml.find("storage")->opacity(), 1.0);
    }

    // With the tools' automatic scans of the launch off, too, the detail area
    // makes every pane once its first frame is on screen, shown or not; the
    // shown one stays the only opaque one.
    void everyPaneIsMadeAfterTheFirstFrame()
    {
        FixtureHome home;
        home.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        QmlHarness qml;
        QVERIFY(qml.loadUrl(QUrl(QStringLiteral("qrc:/Morvane/ui/shell/DetailArea.qml")),
                            {{"shownSection", int(Sections::Uninstaller)}}, QSize(900, 720)));
        for (const QString& key : kKeys) {
            QQuickItem* slot = qml.find(QStringLiteral("pane.") + key);
            QTRY_VERIFY2(paneIn(slot), qPrintable(key));
            QCOMPARE(slot->opacity(), key == "uninstaller" ? 1.0 : 0.0);
        }
    }

    // The launch-time access sheet and the About sheet over the main view,
    // each closed by Escape; the application menu lists its commands.
    void launchSheetAboutAndMenu()
    {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        MorvaneApp& app = MorvaneApp::shared();
        QObject* sheet = main.window->findChild<QObject*>(QStringLiteral("launchAccessSheet"));
        QObject* about = main.window->findChild<QObject*>(QStringLiteral("aboutSheet"));
        QVERIFY(sheet && about);

        app.setShowPermissionSetup(true);
        QTRY_VERIFY(sheet->property("opened").toBool());
        main.save(QStringLiteral("mainwindow-launch-sheet"));
        QTest::keyClick(main.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(!app.showPermissionSetup());

        QCOMPARE(main.window->title(), QStringLiteral("Morvane"));
        QCOMPARE(main.find("appMenuName")->property("text").toString(), QStringLiteral("Morvane"));
        app.run(QStringLiteral("about"));
        QTRY_VERIFY(about->property("opened").toBool());
        QCOMPARE(main.window->findChild<QQuickItem*>(QStringLiteral("aboutName"))->property("text").toString(),
                 QStringLiteral("Morvane"));
        QCOMPARE(main.window->findChild<QQuickItem*>(QStringLiteral("aboutOk"))->property("title").toString(),
                 QStringLiteral("OK"));
        main.save(QStringLiteral("mainwindow-about"));
        QTest::keyClick(main.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!about->property("visible").toBool());

        QTest::mouseClick(main.window.get(), Qt::LeftButton, {}, centreOf(main.find("appMenuTitle")));
        QObject* menu = main.window->findChild<QObject*>(QStringLiteral("appMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("count").toInt(), int(MorvaneApp::commandTable().size()));
        main.save(QStringLiteral("mainwindow-app-menu"));
        QTest::keyClick(main.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // The sheet opens over whichever tool is shown when a tool parks work; it
    // runs that work exactly once however it is closed.
    void accessSheetCycle_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addRow("the sheet's button") << "button";
        QTest::addRow("Escape") << "escape";
        QTest::addRow("the window closing") << "window";
    }

    void accessSheetCycle()
    {
        QFETCH(QString, way);
        ShellRig rig;
        rig.withoutAccess();
        rig.model->select(Sections::Duplicates);
        QmlHarness qml;
        QVERIFY(qml.loadUrl(QUrl(QStringLiteral("qrc:/Morvane/ui/shell/AppShell.qml")),
                            {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(1100, 720)));
        QObject* sheet = qml.root()->findChild<QObject*>("accessSheet");
        QVERIFY(sheet);
        QVERIFY(!sheet->property("visible").toBool());

        int runs = 0;
        rig.permissions->requestAccess([&] { ++runs; });
        QVERIFY(rig.permissions->isRequestingAccess());
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(qml.find("pane.duplicates")->opacity(), 1.0);
        QCOMPARE(runs, 0);

        // A second request in the same launch runs at once, without the sheet.
        int second = 0;
        rig.permissions->requestAccess([&] { ++second; });
        QCOMPARE(second, 1);
        QCOMPARE(runs, 0);
        if (way == "button")
            qml.savePng("mainwindow-access-sheet");

        if (way == "button") {
            QQuickItem* dismiss = findItem(qml.window()->contentItem(), "dismissButton");
            QVERIFY(dismiss && dismiss->isVisible());
            QCOMPARE(dismiss->property("title").toString(), "Skip for now");
            QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(dismiss));
        } else if (way == "escape") {
            QTest::keyClick(qml.window(), Qt::Key_Escape);
        } else {
            qml.window()->close();
        }
        QTRY_COMPARE(runs, 1);
        QVERIFY(!rig.permissions->isRequestingAccess());
        QVERIFY(!rig.permissions->hasPendingWork());
        if (way != "window")
            QTRY_VERIFY(!sheet->property("visible").toBool());
        rig.model->accessSheetClosed();
        QTest::qWait(20);
        QCOMPARE(runs, 1);
    }

    // Each job by keys alone, in the window as the user has it, over files
    // of the fixture home: the files are laid out, then the steps run:
    //   go <tool>       Tab to the tool's sidebar row and press Space
    //   wait <name>     until the control so named shows ("rows": the list, with
    //                   rows), in the tool's pane or, before any, in the window
    //   tab <name>      Tab until the focus is on that control ("rows": in the list)
    //   key <key>       press Space, Return, Tab, Up, Down, Left or Right
    //   focus <name>    the focus comes to that control by itself
    //   trashed <path>  the home's item went to the Trash
    //   gone <path>     the home's item is no more
    //   home <path>     the home's item is there
    //   idle            the pane's footer is at rest (no removal runs)
    //   current <path>  the list's current row shows the home's file
    //   ticked <path>   the tool's removal takes the home's file, and a row
    //                   drawn for it shows so
    //   unticked <path> the tool's removal leaves the home's file, and no
    //                   row drawn for it shows a tick
    //   settled         the list draws its rows and nothing else (no row
    //                   still leaving)
    //   drawn           every row drawn in the list stands apart from the
    //                   others, one per file, and shows its file's tick as
    //                   the tool holds it
    //   keeps <name>    the focus comes to that control and stays there while
    //                   the event loop turns (no keeper hands it on later)
    //   shows <name> <text>  the control so named (in the tool's pane, else
    //                   in the window) shows that text (or title)
    //   closed <name>   the popup so named is closed
    // Every focus a key brings, by itself or later, is a control drawn with
    // its ring: never nothing, the window, or a control not shown.
    void jobsByKeysAlone_data()
    {
        // "<path> <bytes> [<year modified>]", "<path> appimage <bytes>", or
        // "<path> absent": an item an earlier row left is removed first
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("steps");
        QTest::addRow("scan clean restore")
            << QStringList{".cache/org.example.editor/cache.db 3000000", ".cache/org.example.player/blobs.bin 2000000"}
            << QStringList{"go smartScan", "tab scan", "key Space", "wait review", "tab clean", "key Space", "focus rows",
                           "trashed .cache/org.example.editor", "trashed .cache/org.example.player", "tab restore",
                           "key Space", "focus rows", "home .cache/org.example.editor/cache.db",
                           "home .cache/org.example.player/blobs.bin"};
        QTest::addRow("move a large file")
            << QStringList{"Downloads/installer.iso 300000000", "Videos/holiday.mkv 200000000"}
            << QStringList{"go largeFiles", "tab headerAction", "key Space", "wait rows", "tab rows", "key Down",
                           "key Space", "key Return", "tab removal", "key Space", "focus rows",
                           "trashed Videos/holiday.mkv", "home Downloads/installer.iso"};
        QTest::addRow("move a large file, then tick the one in its place")
            << QStringList{"Downloads/installer.iso 300000000", "Videos/holiday.mkv 200000000",
                           "Music/album.flac 150000000"}
            << QStringList{"go largeFiles", "tab headerAction", "key Space", "wait rows", "tab rows", "key Down",
                           "key Space", "ticked Videos/holiday.mkv", "tab removal", "key Space", "focus rows",
                           "trashed Videos/holiday.mkv", "idle", "drawn", "current Music/album.flac", "key Space",
                           "ticked Music/album.flac", "unticked Downloads/installer.iso", "drawn"};
        QTest::addRow("move a large file and the last one, then rescan")
            << QStringList{"Downloads/installer.iso 300000000", "Videos/holiday.mkv 200000000",
                           "Music/album.flac 150000000", "Videos/trip.mp4 120000000"}
            << QStringList{"go largeFiles", "tab headerAction", "key Space", "wait rows", "tab rows", "key Down",
                           "key Space", "tab removal", "key Space", "trashed Videos/holiday.mkv", "idle", "settled",
                           "focus rows", "key Down", "current Videos/trip.mp4", "key Space", "tab removal",
                           "key Space", "trashed Videos/trip.mp4", "idle", "settled", "tab headerAction", "key Space",
                           "wait rows", "settled", "drawn", "unticked Downloads/installer.iso",
                           "unticked Music/album.flac"};
        QTest::addRow("remove a duplicate copy")
            << QStringList{"Documents/report.pdf 2500000 2022", "Downloads/report-copy.pdf 2500000 2024"}
            << QStringList{"go duplicates", "tab headerAction", "key Space", "wait rows", "tab rows", "key Right",
                           "key Down", "key Down", "key Space", "tab removal", "key Space",
                           "trashed Downloads/report-copy.pdf", "home Documents/report.pdf"};
        QTest::addRow("duplicates: a group left out stays out")
            << QStringList{"Documents/report.pdf 2500000 2022", "Downloads/report-copy.pdf 2500000 2024",
                           "Documents/notes.txt 1500000 2022", "Desktop/notes.txt 1500000 2024"}
            << QStringList{"go duplicates", "tab headerAction", "key Space", "wait rows", "tab rows", "key Space",
                           "unticked Documents/report.pdf", "ticked Documents/notes.txt", "tab removal",
                           "key Return", "trashed Documents/notes.txt", "idle", "unticked Documents/report.pdf",
                           "key Return", "idle", "home Documents/report.pdf", "home Downloads/report-copy.pdf",
                           "unticked Documents/report.pdf"};
        QTest::addRow("uninstall an app")
            << QStringList{"Applications/Notes.AppImage appimage 3000", "Applications/Zoom.AppImage appimage 9000",
                           ".config/notes/settings.json 120", ".cache/notes/index 4000"}
            << QStringList{"go uninstaller", "wait rows", "tab rows", "key Down", "key Space", "wait rows", "wait removal",
                           "tab removal", "key Space", "focus rows", "trashed Applications/Notes.AppImage",
                           "gone .cache/notes", "home .config/notes/settings.json", "home Applications/Zoom.AppImage"};
        // Clearing deletes for good: it asks first, Cancel focused.
        QTest::addRow("clear a trail")
            << QStringList{".mozilla/firefox/idle.default/prefs.js 10",
                           ".mozilla/firefox/idle.default/cookies.sqlite 3000"}
            << QStringList{"go privacy", "tab headerAction", "key Space", "wait rows", "tab trail Browser Cookies",
                           "key Space", "tab removal", "key Space", "focus cancelForGood", "key Tab",
                           "focus confirmForGood", "key Space", "gone .mozilla/firefox/idle.default/cookies.sqlite",
                           "home .mozilla/firefox/idle.default/prefs.js"};
        // Confirmed, the emptying hides Empty: the focus goes on to the
        // gear, never left on the hidden button for the next Return.
        QTest::addRow("empty the trash")
            << QStringList{".local/share/Trash/files/old-report.pdf 1200000", ".local/share/Trash/files/notes.txt 4000"}
            << QStringList{"wait emptyButton", "tab emptyButton", "key Space", "focus cancelForGood", "key Tab",
                           "focus confirmForGood", "key Return", "focus settingsButton",
                           "gone .local/share/Trash/files/old-report.pdf", "gone .local/share/Trash/files/notes.txt",
                           "focus settingsButton"};
        // A group opened by Right, then Tab from it round the whole window:
        // every stop of the rows, those below the fold too, comes into sight.
        QTest::addRow("system data, tab below the fold")
            << QStringList{".cache/org.example.editor/cache.db 9000000", ".cache/org.example.player/blobs.bin 8500000",
                           ".cache/org.example.viewer/thumbs.db 8000000", ".cache/org.example.mail/index.db 7500000",
                           ".cache/org.example.chat/media.bin 7000000", ".cache/org.example.maps/tiles.bin 6500000",
                           ".cache/org.example.notes/cache.db 6000000"}
            << QStringList{"go systemData", "tab headerPrimary", "key Space", "wait groupLabel", "tab groupLabel",
                           "key Right", "wait itemName", "tab headerSecondary"};
        // The first group unticked, the other's copy deleted: the list takes
        // the focus, never the Delete button that pressed it.
        QTest::addRow("delete a duplicate copy, the list takes the focus")
            << QStringList{"Documents/report.pdf 2500000 2022", "Downloads/report-copy.pdf 2500000 2024",
                           "Documents/photo.jpg 1800000 2022", "Downloads/photo-copy.jpg 1800000 2024"}
            << QStringList{"go duplicates", "tab headerAction", "key Space", "wait rows", "tab rows", "key Space",
                           "tab removal", "key Space", "focus rows", "trashed Documents/photo.jpg",
                           "home Downloads/photo-copy.jpg", "home Documents/report.pdf",
                           "home Downloads/report-copy.pdf", "focus rows"};
        // The Trash left out of a clean, then Restore: the new scan keeps the
        // Trash's own items unticked (the user's choice, not the defaults)
        // and the focus goes to the list, not to Clean; Return on Clean
        // moves the cache again and deletes nothing for good. The Trash's
        // category then lists what the Trash holds; ticked, Return on Clean
        // asks before anything is deleted for good, with the focus on Cancel.
        QTest::addRow("smart scan: a restore keeps the Trash left out")
            << QStringList{".cache/org.example.editor/cache.db 3000000", ".local/share/Trash/files/old-report.pdf 1200000"}
            << QStringList{"go smartScan", "tab scan", "key Space", "wait review", "tab category Trash", "key Space",
                           "tab clean", "key Space", "trashed .cache/org.example.editor", "focus rows", "tab restore",
                           "key Return", "home .cache/org.example.editor/cache.db", "focus rows", "tab clean",
                           "key Return", "trashed .cache/org.example.editor", "focus rows",
                           "home .local/share/Trash/files/old-report.pdf", "tab category Trash", "key Space",
                           "tab clean", "key Return", "focus cancelClean", "key Return", "focus clean",
                           "home .local/share/Trash/files/old-report.pdf"};
        // The same with "Ask before deleting for good" off: the restore's
        // scan leaves the Trash unticked, so Return on Clean cannot delete
        // the Trash's own files for good.
        QTest::addRow("smart scan: questions off, a restore keeps the Trash left out")
            << QStringList{".cache/org.example.editor/cache.db 3000000", ".local/share/Trash/files/old-report.pdf 1200000"}
            << QStringList{"setting confirmDelete false", "go smartScan", "tab scan", "key Space", "wait review",
                           "tab category Trash", "key Space", "tab clean", "key Space",
                           "trashed .cache/org.example.editor", "focus rows", "tab restore", "key Return",
                           "home .cache/org.example.editor/cache.db", "focus rows", "tab clean", "key Return",
                           "trashed .cache/org.example.editor", "focus rows",
                           "home .local/share/Trash/files/old-report.pdf"};
        // A clean that deleted the Trash's own item for good: the list shows
        // the Trash's category with what the clean moved there, unticked,
        // and the focus goes to it.
        QTest::addRow("smart scan: after a clean the Trash lists what moved there")
            << QStringList{".cache/org.example.editor/cache.db 3000000", ".local/share/Trash/files/old-report.pdf 1200000"}
            << QStringList{"setting confirmDelete false", "go smartScan", "tab scan", "key Space", "wait review",
                           "tab clean", "key Space", "trashed .cache/org.example.editor",
                           "gone .local/share/Trash/files/old-report.pdf", "shows statusLine 1 category \u00B7 1 item",
                           "focus rows", "shows clean Clean Zero KB"};
        // The banner's Empty Trash deletes the whole Trash for good: it asks
        // first (Cancel focused), and confirmed it empties; the focus then
        // goes on to Scan, never left on a hidden control.
        QTest::addRow("smart scan: the banner's Empty Trash asks")
            << QStringList{".cache/org.example.editor/cache.db 3000000", ".local/share/Trash/files/old-report.pdf 1200000"}
            << QStringList{"go smartScan", "tab scan", "key Space", "wait review", "tab category Trash", "key Space",
                           "tab clean", "key Space", "trashed .cache/org.example.editor", "tab emptyTrash", "key Space",
                           "focus cancelForGood", "key Return", "focus emptyTrash",
                           "home .local/share/Trash/files/old-report.pdf", "key Space", "focus cancelForGood",
                           "key Tab", "focus confirmForGood", "key Return",
                           "gone .local/share/Trash/files/old-report.pdf",
                           "gone .local/share/Trash/files/org.example.editor", "focus scan"};
        // Return opens an app's review with its leftovers focused: Return
        // again removes nothing, Uninstall is one Tab away.
        QTest::addRow("uninstaller: Return opens the leftovers, not Uninstall")
            << QStringList{"Applications/Notes.AppImage appimage 3000", "Applications/Zoom.AppImage appimage 9000",
                           ".config/notes/settings.json 120", ".cache/notes/index 4000"}
            << QStringList{"go uninstaller", "wait rows", "tab rows", "key Down", "key Return", "keeps rows",
                           "shows removal Uninstall Notes", "key Return", "keeps rows", "key Return",
                           "home Applications/Notes.AppImage", "home .cache/notes/index", "key Tab", "focus removal",
                           "key Escape", "keeps rows", "home Applications/Notes.AppImage"};
        // An app without leftovers opens with "All apps" focused, Uninstall
        // one Tab away. The last app gone, the focus stays in the pane (the
        // search field), and the list says there are no apps.
        QTest::addRow("uninstaller: the last app goes, the focus stays in the pane")
            << QStringList{"Applications/Zoom.AppImage absent", "Applications/Notes.AppImage appimage 3000",
                           ".config/notes absent", ".cache/notes absent"}
            << QStringList{"go uninstaller", "wait rows", "tab rows", "key Return", "keeps backButton", "key Tab",
                           "focus removal", "key Space", "trashed Applications/Notes.AppImage", "keeps searchField",
                           "shows placeholder No apps"};
        // Every menu by keys: it opens on the current entry, Up and Down
        // move, Return picks, Escape and Tab close it; the focus is back on
        // the button that opened it, with its ring.
        QTest::addRow("duplicates: the Keep menu by keys")
            << QStringList{"Documents/report.pdf 2500000 2022", "Downloads/report-copy.pdf 2500000 2024"}
            << QStringList{"go duplicates", "tab headerAction", "key Space", "wait rows", "ticked Documents/report.pdf",
                           "tab keepMenu", "key Space", "keeps keepRule Newest copy", "key Down",
                           "focus keepRule Oldest copy", "key Down", "focus keepRule Shallowest path", "key Up",
                           "focus keepRule Oldest copy", "key Return", "closed keepRules", "keeps keepMenu",
                           "shows keepMenu Oldest copy", "ticked Downloads/report-copy.pdf",
                           "unticked Documents/report.pdf", "key Return", "keeps keepRule Oldest copy", "key Escape",
                           "closed keepRules", "keeps keepMenu", "key Space", "focus keepRule Oldest copy", "key Tab",
                           "closed keepRules", "keeps keepMenu", "shows keepMenu Oldest copy"};
        QTest::addRow("the application menu by keys")
            << QStringList{}
            << QStringList{"tab appMenuTitle", "key Space", "keeps command.about", "key Down",
                           "focus command.checkForUpdates", "key Down", "focus command.settings", "key Up", "key Up",
                           "focus command.about", "key Escape", "closed appMenu", "keeps appMenuTitle", "key Return",
                           "keeps command.about", "key Tab", "closed appMenu", "keeps appMenuTitle"};
        QTest::addRow("large files: the threshold menu by keys")
            << QStringList{"Downloads/installer.iso 300000000", "Videos/holiday.mkv 200000000"}
            << QStringList{"go largeFiles", "tab headerAction", "key Space", "wait rows", "tab thresholdMenu",
                           "key Return", "keeps threshold 100 MB", "key Down", "focus threshold 250 MB", "key Return",
                           "closed thresholdMenuPopup", "keeps thresholdMenu", "shows thresholdMenu 250 MB"};
        // The current row far down an open group when Delete takes the rows
        // above it: the list still has a current row, and Space ticks it.
        QTest::addRow("duplicates: after Delete the list has a current row")
            << QStringList{"Documents/report.pdf 2500000 2022", "Downloads/report-copy.pdf 2500000 2024",
                           "Documents/photo.jpg 1800000 2022", "Downloads/photo-copy.jpg 1800000 2024"}
            << QStringList{"go duplicates", "tab headerAction", "key Space", "wait rows", "tab rows", "key Down",
                           "key Down", "key Down", "key Space", "unticked Documents/photo.jpg", "tab removal",
                           "key Space", "trashed Documents/report.pdf", "idle", "keeps rows", "key Space",
                           "ticked Documents/photo.jpg", "home Documents/photo.jpg"};
        // A removal confirmed by keys, then a new analysis: the focus goes to
        // the list, never to a button that removes (the footer's, or the
        // banner's Empty Trash); with nothing left, to the header's button,
        // in the pane.
        QTest::addRow("system data: a removal takes every finding, the focus stays in the pane")
            << QStringList{".cache/org.example.editor/cache.db 9000000", ".cache/org.example.player/blobs.bin 8500000"}
            << QStringList{"go systemData", "tab headerPrimary", "key Space", "wait groupLabel", "tab groupBox",
                           "key Space", "tab removal", "key Space", "focus cancelRemoval", "key Tab",
                           "focus confirmRemoval", "key Space", "trashed .cache/org.example.editor",
                           "trashed .cache/org.example.player", "idle", "keeps headerSecondary", "key Space",
                           "shows headerSecondary Re-analyse", "keeps headerSecondary"};
        QTest::addRow("system data: after a removal and a rescan the list has the focus")
            << QStringList{".cache/org.example.editor/cache.db 9000000", ".npm/_cacache/content-v2/blob 12000000"}
            << QStringList{"go systemData", "tab headerPrimary", "key Space", "wait groupLabel", "tab groupBox",
                           "key Space", "tab removal", "key Space", "focus cancelRemoval", "key Tab",
                           "focus confirmRemoval", "key Space", "gone .npm/_cacache/content-v2/blob", "idle",
                           "home .cache/org.example.editor/cache.db", "keeps rows", "tab headerSecondary",
                           "key Space", "wait groupLabel", "keeps headerSecondary"};
        // A folder goes by its chip's own remove button; the focus goes on
        // to the remove button now in its place.
        QTest::addRow("duplicates: a folder goes by its own button")
            << QStringList{}
            << QStringList{"go duplicates", "tab removeButton", "key Tab", "keeps removeButton",
                           "shows folderChip1 Downloads", "key Space", "shows folderChip1 Desktop",
                           "shows folderChip0 Documents", "keeps removeButton", "key Space", "shows folderChip0 Documents",
                           "keeps addFolderChip"};
    }

    void jobsByKeysAlone()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, steps);
        // The application reads this home's settings (a fixture home made and
        // gone in an earlier test leaves none shared); a setting a row
        // changes lasts for the row only.
        Defaults::setShared(&m_home->defaults());
        QStringList settings;
        auto restoreSettings = qScopeGuard([&] {
            for (const QString& key : std::as_const(settings))
                m_home->defaults().remove(key);
        });
        // An empty Trash: what a job moves there is all it holds, and a clean
        // has nothing to delete for good (which leaves nothing to restore).
        for (const QString& folder : {m_home->trashFiles(), m_home->trashInfo()}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        for (const QString& file : std::as_const(files)) {
            const QStringList parts = file.split(u' ');
            if (parts.value(1) == QLatin1String("absent")) {
                const QString path = m_home->path(parts[0]);
                QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path) || !QFileInfo::exists(path));
                continue;
            }
            if (parts.value(1) == QLatin1String("appimage")) {
                QByteArray head("\x7f" "ELF\x02\x01\x01\x00" "AI\x02", 11);
                m_home->writeText(parts[0], head + QByteArray(parts[2].toInt() - head.size(), 'x'));
                continue;
            }
            // Large files are sparse; small ones take their room (a scan counts allocated sizes).
            const qint64 bytes = parts[1].toLongLong();
            const QString path = m_home->writeFile(parts[0], bytes, bytes >= 100'000'000);
            if (parts.size() > 2)
                FixtureHome::setModified(path, QDateTime(QDate(parts[2].toInt(), 1, 1), QTime(12, 0)));
        }
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(main.window.get()));
        main.window->requestActivate();
        QTRY_VERIFY(main.window->isActive());
        QQuickWindow* window = main.window.get();
        QString tool;
        // What is left in the Trash is what the row shows (read on a worker;
        // the smart scan's Trash category follows it).
        TrashMonitor::shared().refresh(true);
        QTRY_VERIFY_WITH_TIMEOUT(!TrashMonitor::shared().isReading(), 30000);
        const auto list = [&]() -> QQuickItem* {
            QQuickItem* pane = main.pane(tool);
            return pane ? findItem(pane, QStringLiteral("rows")) : nullptr;
        };
        const auto focusIs = [&](const QString& name) {
            QQuickItem* item = window->activeFocusItem();
            if (!item)
                return false;
            if (name == QLatin1String("rows"))
                return list() && KeyboardWalk::within(item, list());
            return item->objectName() == name;
        };
        // Empty when the focus is a control drawn with its ring.
        const auto undrawn = [&]() -> QString {
            QQuickItem* item = window->activeFocusItem();
            if (const QString why = KeyboardWalk::notDrawn(window, item); !why.isEmpty())
                return KeyboardWalk::describe(item) + QStringLiteral(": ") + why;
            return KeyboardWalk::drawnRing(item) ? QString() : KeyboardWalk::describe(item) + QStringLiteral(": no ring");
        };
        // The files the tool's removal takes now.
        const auto picked = [&] {
            QStringList paths;
            QObject* pane = main.pane(tool);
            if (auto* finder = pane ? pane->property("finder").value<DuplicateFinderModel*>() : nullptr) {
                for (const DuplicateFile& copy : finder->filesToDelete())
                    paths << copy.url;
            }
            if (auto* large = pane ? pane->property("model").value<LargeFileFinderModel*>() : nullptr) {
                for (const LargeFile& file : large->selectedFiles())
                    paths << file.url;
            }
            return paths;
        };
        // The rows the list draws now, top to bottom: shown, not set aside for
        // reuse, not faded out, in the list's sight (not the list's own
        // highlight item, which draws nothing here).
        const auto drawnRows = [&] {
            QList<QQuickItem*> rows;
            QQuickItem* view = list();
            QQuickItem* content = view ? view->property("contentItem").value<QQuickItem*>() : nullptr;
            if (!content)
                return rows;
            const QRectF sight = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
            const QQuickItem* highlight = view->property("highlightItem").value<QQuickItem*>();
            for (QQuickItem* row : content->childItems()) {
                if (row != highlight && row->isVisible() && row->opacity() > 0 && row->height() > 0
                    && row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).intersects(sight))
                    rows << row;
            }
            std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
            return rows;
        };
        const auto showsTick = [](const QQuickItem* row) {
            return row->property("selected").toBool() || row->property("deletes").toBool();
        };
        // Empty when every drawn row stands apart, one per file, its tick as the tool holds it.
        const auto untidy = [&]() -> QString {
            const QList<QQuickItem*> rows = drawnRows();
            const QStringList ticked = picked();
            QSet<QString> files;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QString file = rows[i]->property("path").toString();
                if (i > 0 && rows[i]->y() < rows[i - 1]->y() + rows[i - 1]->height() - 0.5)
                    return file + QStringLiteral(" drawn over ") + rows[i - 1]->property("path").toString();
                if (file.isEmpty())
                    continue; // a group row
                if (files.contains(file))
                    return file + QStringLiteral(" drawn twice");
                files.insert(file);
                if (showsTick(rows[i]) != ticked.contains(file))
                    return file + (showsTick(rows[i]) ? QStringLiteral(" drawn ticked") : QStringLiteral(" drawn unticked"));
            }
            return {};
        };
        const QMap<QString, int> keys = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},
                                         {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},
                                         {"Right", Qt::Key_Right}, {"Escape", Qt::Key_Escape}};
        for (const QString& step : std::as_const(steps)) {
            const QString verb = step.section(u' ', 0, 0);
            const QString what = step.section(u' ', 1);
            const QByteArray where = (QStringLiteral("at \"") + step + QStringLiteral("\"")).toUtf8();
            if (verb == QLatin1String("setting")) {
                const QString key = what.section(u' ', 0, 0);
                settings << key;
                m_home->defaults().setBool(key, what.section(u' ', 1) == QLatin1String("true"));
            } else if (verb == QLatin1String("go") || verb == QLatin1String("tab")) {
                const QString target = verb == QLatin1String("go") ? QStringLiteral("row.") + what : what;
                for (int i = 0; i < 120 && !focusIs(target); ++i) {
                    QTest::keyClick(window, Qt::Key_Tab);
                    // A row that goes while it has the focus (the Trash read
                    // again) hands it on at the next turn of the event loop.
                    QTRY_VERIFY2_WITH_TIMEOUT(undrawn().isEmpty(), qPrintable(where + ' ' + undrawn()), 10000);
                }
                QVERIFY2(focusIs(target), where.constData());
                if (verb == QLatin1String("go")) {
                    tool = what;
                    QTest::keyClick(window, Qt::Key_Space);
                    QTRY_VERIFY(main.pane(tool) && main.slot(tool)->opacity() == 1.0);
                    QVERIFY2(undrawn().isEmpty(), qPrintable(where + ' ' + undrawn()));
                }
            } else if (verb == QLatin1String("wait")) {
                QQuickItem* within = tool.isEmpty() ? window->contentItem() : main.pane(tool);
                const auto title = [&] {
                    QQuickItem* item = findItem(within, QStringLiteral("title"));
                    return where + " title: " + (item ? item->property("text").toString().toUtf8() : QByteArray());
                };
                QTRY_VERIFY2_WITH_TIMEOUT(what == QLatin1String("rows")
                                              ? list() && list()->isVisible() && list()->property("count").toInt() > 0
                                              : findItem(within, what) && findItem(within, what)->isVisible(),
                                          title().constData(), 30000);
            } else if (verb == QLatin1String("key")) {
                QVERIFY2(keys.contains(what), where.constData());
                QTest::keyClick(window, Qt::Key(keys[what]));
                QTRY_VERIFY2_WITH_TIMEOUT(undrawn().isEmpty(), qPrintable(where + ' ' + undrawn()), 30000);
            } else if (verb == QLatin1String("focus")) {
                QTRY_VERIFY2_WITH_TIMEOUT(focusIs(what), qPrintable(where + ' ' + KeyboardWalk::describe(window->activeFocusItem())), 30000);
                QVERIFY2(undrawn().isEmpty(), qPrintable(where + ' ' + undrawn()));
            } else if (verb == QLatin1String("keeps")) {
                QTRY_VERIFY2_WITH_TIMEOUT(focusIs(what), qPrintable(where + ' ' + KeyboardWalk::describe(window->activeFocusItem())), 30000);
                // Longer than any keeper's wait before it hands the focus on.
                QTest::qWait(250);
                QVERIFY2(focusIs(what), qPrintable(where + " later: " + KeyboardWalk::describe(window->activeFocusItem())));
                QVERIFY2(undrawn().isEmpty(), qPrintable(where + ' ' + undrawn()));
            } else if (verb == QLatin1String("shows")) {
                const QString name = what.section(u' ', 0, 0);
                const QString text = what.section(u' ', 1);
                const auto shown = [&] {
                    QQuickItem* item = main.pane(tool) ? findItem(main.pane(tool), name) : nullptr;
                    if (!item)
                        item = main.find(name);
                    if (QQuickItem* loaded = item ? item->property("item").value<QQuickItem*>() : nullptr)
                        item = loaded; // a loader: what it made
                    if (!item || !item->isVisible())
                        return QStringLiteral("<not shown>");
                    const QString own = item->property("text").toString();
                    return own.isEmpty() ? item->property("title").toString() : own;
                };
                QTRY_VERIFY2_WITH_TIMEOUT(shown() == text, qPrintable(where + " shows " + shown()), 30000);
            } else if (verb == QLatin1String("closed")) {
                QObject* popup = window->findChild<QObject*>(what);
                QVERIFY2(popup, where.constData());
                QTRY_VERIFY2_WITH_TIMEOUT(!popup->property("visible").toBool(), where.constData(), 30000);
            } else if (verb == QLatin1String("trashed")) {
                const QString trashed = m_home->trashFiles() + u'/' + QFileInfo(what).fileName();
                QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(m_home->path(what)) && QFileInfo::exists(trashed),
                                          where.constData(), 30000);
            } else if (verb == QLatin1String("gone")) {
                QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(m_home->path(what)), where.constData(), 30000);
            } else if (verb == QLatin1String("home")) {
                QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(m_home->path(what)), where.constData(), 30000);
            } else if (verb == QLatin1String("idle")) {
                const auto busy = [&] {
                    QQuickItem* footer = findItem(main.pane(tool), QStringLiteral("footer"));
                    QQuickItem* bar = footer ? footer->property("item").value<QQuickItem*>() : nullptr;
                    return bar && bar->property("isBusy").toBool();
                };
                QTRY_VERIFY2_WITH_TIMEOUT(!busy(), where.constData(), 30000);
            } else if (verb == QLatin1String("current")) {
                QQuickItem* row = list() ? list()->property("currentItem").value<QQuickItem*>() : nullptr;
                QVERIFY2(row, where.constData());
                QCOMPARE(row->property("path").toString(), m_home->path(what));
            } else if (verb == QLatin1String("ticked") || verb == QLatin1String("unticked")) {
                const bool want = verb == QLatin1String("ticked");
                const QString path = m_home->path(what);
                QVERIFY2(picked().contains(path) == want, where.constData());
                for (QQuickItem* row : drawnRows()) {
                    if (row->property("path").toString() == path)
                        QVERIFY2(showsTick(row) == want, where.constData());
                }
            } else if (verb == QLatin1String("settled")) {
                const auto rowCount = [&] { return list() ? list()->property("count").toInt() : -1; };
                QTRY_VERIFY2_WITH_TIMEOUT(drawnRows().size() == rowCount(), where.constData(), 30000);
            } else if (verb == QLatin1String("drawn")) {
                QTRY_VERIFY2_WITH_TIMEOUT(untidy().isEmpty(), qPrintable(where + ' ' + untidy()), 30000);
            } else {
                QFAIL(where.constData());
            }
        }
        main.save(QStringLiteral("mainwindow-keys-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // Work parked before the window shows finds the sheet open at once.
    void accessRequestedBeforeTheWindowOpens()
    {
        ShellRig rig;
        rig.withoutAccess();
        int runs = 0;
        rig.permissions->requestAccess([&] { ++runs; });
        QmlHarness qml;
        QVERIFY(qml.loadUrl(QUrl(QStringLiteral("qrc:/Morvane/ui/shell/AppShell.qml")),
                            {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(1100, 720)));
        QObject* sheet = qml.root()->findChild<QObject*>("accessSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        rig.model->dismissAccessSheet();
        QCOMPARE(runs, 1);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(runs, 1);
    }
};

MORVANE_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
