#include "TestMain.h"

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
    QUrl m_content;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("Content.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nRectangle { property int rows: 2\n"
                   "    property string label\n"
                   "    implicitWidth: 260; implicitHeight: 20 * rows; color: \"steelblue\" }\n");
        file.close();
        m_content = QUrl::fromLocalFile(file.fileName());
    }

    void eachOpeningBuildsFreshContentSizedToIt()
    {
        QQmlEngine engine;
        MenuBarPopover popover(engine, m_content);
        QVERIFY(!popover.isShown());
        QVERIFY(!popover.content());

        QVERIFY(popover.open({{QStringLiteral("label"), QStringLiteral("first")}}, QRect(100, 0, 24, 24)));
        QVERIFY(popover.isShown());
        QPointer<QQuickItem> first = popover.content();
        QVERIFY(first);
        QCOMPARE(first->property("label").toString(), QStringLiteral("first"));
        QCOMPARE(popover.size(), QSize(260, 40));
        const QRect area = popover.screen()->availableGeometry();
        QCOMPARE(popover.position(), MenuBarPopover::place(QRect(100, 0, 24, 24), QSize(260, 40), area));

        // The content grows (categories arrive): the window follows.
        first->setProperty("rows", 5);
        QCOMPARE(popover.size(), QSize(260, 100));

        QSignalSpy dismissed(&popover, &MenuBarPopover::dismissed);
        popover.dismiss();
        QVERIFY(!popover.isShown());
        QVERIFY(!popover.content());
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(dismissed.at(0).at(0).toBool(), false);
        QTRY_VERIFY(!first); // deleted on a later pass
        popover.dismiss();   // closed already: nothing
        QCOMPARE(dismissed.count(), 1);

        QVERIFY(popover.open({{QStringLiteral("label"), QStringLiteral("second")}}, QRect(100, 0, 24, 24)));
        QCOMPARE(popover.content()->property("label").toString(), QStringLiteral("second"));
        QCOMPARE(popover.size(), QSize(260, 40)); // fresh content, fresh state
    }

    void losingTheFocusClosesIt()
    {
        QQmlEngine engine;
        MenuBarPopover popover(engine, m_content);
        QWindow other;
        other.resize(50, 50);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        QVERIFY(!popover.lastFocusLoss().isValid());
        QVERIFY(popover.open({}, QRect(10, 10, 1, 1)));
        QTRY_VERIFY(popover.isActive());
        QSignalSpy dismissed(&popover, &MenuBarPopover::dismissed);
        other.requestActivate();
        QTRY_VERIFY(!popover.isShown());
        QCOMPARE(dismissed.count(), 1);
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
        QVERIFY(!popover.isShown());
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(dismissed.at(0).at(0).toBool(), false);
        QVERIFY(!popover.lastFocusLoss().isValid());
    }

    void contentWithErrorsShowsNothing()
    {
        QFile broken(m_dir.filePath(QStringLiteral("Broken.qml")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("import QtQuick\nRectangle { notAProperty: 1 }\n");
        broken.close();
        QQmlEngine engine;
        MenuBarPopover popover(engine, QUrl::fromLocalFile(broken.fileName()));
        MorvaneTest::expectWarning(QRegularExpression(QStringLiteral("Menu-bar popover:.*notAProperty")));
        QVERIFY(!popover.open({}, QRect(10, 10, 1, 1)));
        QVERIFY(!popover.isShown());
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
    }
};

MORVANE_TEST_MAIN(PopoverTest)
#include "tst_popover.moc"
