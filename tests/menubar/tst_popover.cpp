/*
 * Exercises the menu-bar popover window on its own and with the real menu-bar view. A scratch QML
 * file is written once, before any test runs. Its implicit size depends on a rows property, so the
 * tests can check that the window takes the content's size at each opening and follows later
 * changes. Each test builds its own engine and popover, opens it with initial properties and an
 * anchor rectangle, and watches the dismissed signal. In these tests, that signal's argument is
 * true only for a focus loss. The last test drives the full view by keyboard, over a rig state and
 * a Trash monitor holding one file.
 */
#include "TestMain.h"

#include "KeyboardWalk.h"
#include "StateRig.h"

#include "core/ForGoodGate.h"
#include "core/TrashMonitor.h"
#include "menubar/MenuBarPopover.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

// The popover window on its own: a fresh content item at every opening, its
// size following the content, closing on focus loss and on Escape.
class PopoverTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // URL of the scratch Content.qml, set once by initTestCase and used by the three tests that
    // need simple content.
    QUrl m_content;

private slots:
    // Runs once before any test, so the content file exists for all of them; the temporary
    // directory keeps it until the test object is destroyed.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("Content.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Height is 20 per row: the default 2 rows give 40, so the first opening measures 260 by
        // 40. The label has no default, so only open's property map fills it.
        file.write("import QtQuick\nRectangle { property int rows: 2\n"
                   "    property string label\n"
                   "    implicitWidth: 260; implicitHeight: 20 * rows; color: \"steelblue\" }\n");
        file.close();
        m_content = QUrl::fromLocalFile(file.fileName());
    }

    void eachOpeningBuildsFreshContentSizedToIt()
    {
        QQmlEngine engine;
        // The engine is declared first, so it is destroyed after the popover built on it.
        MenuBarPopover popover(engine, m_content);
        QVERIFY(!popover.isShown());
        QVERIFY(!popover.content());

        // The map sets initial properties on the newly built content item; the rectangle is the
        // anchor that place uses for the window's position.
        QVERIFY(popover.open({{QStringLiteral("label"), QStringLiteral("first")}}, QRect(100, 0, 24, 24)));
        QVERIFY(popover.isShown());
        QPointer<QQuickItem> first = popover.content();
        QVERIFY(first);
        QCOMPARE(first->property("label").toString(), QStringLiteral("first"));
        QCOMPARE(popover.size(), QSize(260, 40));
        const QRect area = popover.screen()->availableGeometry();
        // Compared with the static place over the same anchor, size and available area, so the
        // popover must position itself through place.
        QCOMPARE(popover.position(), MenuBarPopover::place(QRect(100, 0, 24, 24), QSize(260, 40), area));

        // The content grows (categories arrive): the window follows.
        first->setProperty("rows", 5);
        // Worked: rows 5 times 20 gives 100 while the width stays 260, without reopening.
        QCOMPARE(popover.size(), QSize(260, 100));

        // Spy attached only now, so the count covers just the dismissals below.
        QSignalSpy dismissed(&popover, &MenuBarPopover::dismissed);
        popover.dismiss();
        QVERIFY(!popover.isShown());
        QVERIFY(!popover.content());
        QCOMPARE(dismissed.count(), 1);
        // A dismissal by direct call reports false.
        QCOMPARE(dismissed.at(0).at(0).toBool(), false);
        // The QPointer nulls itself when the item is destroyed; QTRY_VERIFY spins the event loop
        // until that happens.
        QTRY_VERIFY(!first); // deleted on a later pass
        popover.dismiss();   // closed already: nothing
        QCOMPARE(dismissed.count(), 1);

        QVERIFY(popover.open({{QStringLiteral("label"), QStringLiteral("second")}}, QRect(100, 0, 24, 24)));
        QCOMPARE(popover.content()->property("label").toString(), QStringLiteral("second"));
        // Back to 40 rather than 100: the rows value set on the old item did not carry over to the
        // new one.
        QCOMPARE(popover.size(), QSize(260, 40)); // fresh content, fresh state
    }

    void losingTheFocusClosesIt()
    {
        QQmlEngine engine;
        MenuBarPopover popover(engine, m_content);
        // A second visible window gives the focus somewhere to go; it must be exposed before it
        // can be activated.
        QWindow other;
        other.resize(50, 50);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        QVERIFY(!popover.lastFocusLoss().isValid());
        QVERIFY(popover.open({}, QRect(10, 10, 1, 1)));
        // The popover has to hold the activation before another window can take it away.
        QTRY_VERIFY(popover.isActive());
        QSignalSpy dismissed(&popover, &MenuBarPopover::dismissed);
        other.requestActivate();
        // Activation changes arrive from the window system asynchronously, hence the retrying
        // check.
        QTRY_VERIFY(!popover.isShown());
        QCOMPARE(dismissed.count(), 1);
        // True marks a dismissal caused by losing the focus, and lastFocusLoss becomes valid with
        // it.
        QCOMPARE(dismissed.at(0).at(0).toBool(), true);
        QVERIFY(popover.lastFocusLoss().isValid());
    }

    void escapeClosesIt()
    {
        QQmlEngine engine;
        MenuBarPopover popover(engine, m_content);
        QVERIFY(popover.open({}, QRect(10, 10, 1, 1)));
        QTRY_VERIFY(popover.isActive());
        QSignalSpy dismissed(&popover, &MenuBarPopover::dismissed);
        QTest::keyClick(&popover, Qt::Key_Escape);
        // No retry needed: the Escape handling closes the window within keyClick.
        QVERIFY(!popover.isShown());
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(dismissed.at(0).at(0).toBool(), false);
        // Escape is not a focus loss, so nothing is recorded.
        QVERIFY(!popover.lastFocusLoss().isValid());
    }

    void contentWithErrorsShowsNothing()
    {
        QFile broken(m_dir.filePath(QStringLiteral("Broken.qml")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Rectangle has no notAProperty, so the component cannot be created.
        broken.write("import QtQuick\nRectangle { notAProperty: 1 }\n");
        broken.close();
        QQmlEngine engine;
        MenuBarPopover popover(engine, QUrl::fromLocalFile(broken.fileName()));
        // Declared before open, which logs the error with the "Menu-bar popover:" prefix.
        MorvaneTest::expectWarning(QRegularExpression(QStringLiteral("Menu-bar popover:.*notAProperty")));
        // open reports failure and the window stays hidden when the content cannot be built.
        QVERIFY(!popover.open({}, QRect(10, 10, 1, 1)));
        QVERIFY(!popover.isShown());
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
    }

    // The popover's content by keys: Tab walks its rows with the ring drawn,
    // Return presses only the focused row (the Trash row asks first, and the
    // question takes the next Escape), Escape then closes the popover, and
    // the window that had the keys has them back.
    void theContentByKeys()
    {
        StateRig rig;
        TrashMonitor trash(nullptr);
        // One 4000-byte file in the fixture Trash makes the Trash row enabled, since that needs a
        // readable Trash with items.
        rig.fx.writeFile(QStringLiteral(".local/share/Trash/files/old.bin"), 4000);
        trash.refresh(true);
        // Waits up to 30 s until the monitor has counted the file and finished reading and
        // measuring.
        QTRY_VERIFY_WITH_TIMEOUT(trash.itemCount() == 1 && !trash.isReading() && !trash.isMeasuring(), 30000);
        QQmlEngine engine;
        // The view's QML imports resolve from the resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        // An active main window first, so the end of the test can check that it gets the keys
        // back.
        QQuickWindow main;
        main.resize(300, 200);
        main.show();
        main.requestActivate();
        QTRY_VERIFY(main.isActive());

        MenuBarPopover popover(engine, QUrl(QStringLiteral("qrc:/Morvane/menubar/MenuBarView.qml")));
        QVERIFY(popover.open({{QStringLiteral("appState"), QVariant::fromValue(rig.state.get())},
                              {QStringLiteral("trash"), QVariant::fromValue(&trash)}},
                             QRect(10, 10, 1, 1)));
        QTRY_VERIFY(popover.isActive());
        // The walk's report is printed if any of the five named rows was not reached by keyboard.
        const KeyboardWalk walk = KeyboardWalk::run(&popover);
        QVERIFY2(walk.ok() && walk.reachedName(QStringLiteral("scanNow")) && walk.reachedName(QStringLiteral("openMain"))
                     && walk.reachedName(QStringLiteral("trayTrashRow"))
                     && walk.reachedName(QStringLiteral("preferences")) && walk.reachedName(QStringLiteral("quit")),
                 qPrintable(walk.report()));
        // Tab until the Trash row holds the focus, capped at 10 presses so that a missing row
        // fails the check below instead of looping.
        for (int i = 0; i < 10 && (!popover.activeFocusItem()
                                   || popover.activeFocusItem()->objectName() != QLatin1String("trayTrashRow"));
             ++i)
            QTest::keyClick(&popover, Qt::Key_Tab);
        QQuickItem* row = popover.activeFocusItem();
        QVERIFY(row && row->objectName() == QLatin1String("trayTrashRow"));
        QVERIFY(KeyboardWalk::drawnRing(row));

        // Return on the focused row opens the question; nothing is emptied yet.
        QTest::keyClick(&popover, Qt::Key_Return);
        auto* question = popover.content()->findChild<QObject*>(QStringLiteral("popoverEmptyTrashDialog"));
        QVERIFY(question);
        QTRY_VERIFY(question->property("opened").toBool());
        // The shared gate records that the question came from the tray popover.
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::TrayPopover);
        QVERIFY(!trash.isEmptying());
        QVERIFY(QFile::exists(rig.fx.trashFiles() + QStringLiteral("/old.bin")));

        // The first Escape goes to the question and leaves the popover open; the gate's asker
        // returns to None.
        QTest::keyClick(&popover, Qt::Key_Escape);
        QTRY_VERIFY(!question->property("visible").toBool());
        QVERIFY(popover.isShown());
        QCOMPARE(ForGoodGate::shared().askedBy(), ForGoodGate::None);
        // Only the second Escape reaches the popover and closes it.
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(!popover.isShown());
        QTRY_VERIFY(main.isActive());
        // The file is still in place: the cancelled question never started an emptying.
        QVERIFY(QFile::exists(rig.fx.trashFiles() + QStringLiteral("/old.bin")));
    }
};

MORVANE_TEST_MAIN(PopoverTest)
#include "tst_popover.moc"
