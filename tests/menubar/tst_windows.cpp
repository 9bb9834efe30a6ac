#include "TestMain.h"

#include "menubar/MenuBarPopover.h"
#include "ui/shell/WindowOpener.h"

#include <QWindow>

#include <memory>

namespace {

// The offscreen platform has no stacking order and says so at every raise().
void expectRaise() { MorvaneTest::expectWarning(QRegularExpression(QStringLiteral("does not support raise"))); }

} // namespace

// Bringing a window forward by its id, the open-window hook, and where the
// popover window goes next to its anchor.
class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowOpener::set({}); }

    void anExistingWindowComesForwardInsteadOfASecond()
    {
        QStringList opened;
        WindowOpener::set([&](const QString& id) { opened << id; });

        QWindow other;
        other.setObjectName(QStringLiteral("settings"));
        other.resize(100, 100);
        other.show();
        QWindow main;
        main.setObjectName(QStringLiteral("main"));
        main.resize(100, 100);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        other.requestActivate();
        QTRY_VERIFY(other.isActive());

        expectRaise();
        showWindow(QStringLiteral("main"));
        QTRY_VERIFY(main.isActive());
        QVERIFY(opened.isEmpty());

        // A closed (hidden) window is shown again, not opened a second time.
        main.hide();
        other.requestActivate();
        QTRY_VERIFY(other.isActive());
        expectRaise();
        showWindow(QStringLiteral("main"));
        QVERIFY(main.isVisible());
        QTRY_VERIFY(main.isActive());
        QVERIFY(opened.isEmpty());

        // Without a matching window the hook opens the scene.
        showWindow(QStringLiteral("onboarding"));
        QCOMPARE(opened, QStringList{QStringLiteral("onboarding")});
        QVERIFY(main.isActive());
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
    }

    void windowsMatchByIdContainingTheGivenOne_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QVariant>("windowId");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("matches");
        QTest::addRow("same name") << "main" << QVariant() << "main" << true;
        QTest::addRow("name contains the id") << "main-window-1" << QVariant() << "main" << true;
        QTest::addRow("id contains the name, not the reverse") << "main" << QVariant() << "mainly" << false;
        QTest::addRow("other name") << "settings" << QVariant() << "main" << false;
        QTest::addRow("windowId wins over the name") << "main" << QVariant(QStringLiteral("settings"))
                                                     << "settings" << true;
        QTest::addRow("windowId hides the name") << "main" << QVariant(QStringLiteral("settings")) << "main"
                                                 << false;
        QTest::addRow("empty windowId falls back to the name") << "main" << QVariant(QString()) << "main" << true;
        QTest::addRow("non-text windowId falls back to the name") << "main" << QVariant(7) << "main" << true;
        QTest::addRow("empty id matches nothing") << "main" << QVariant() << "" << false;
    }

    void windowsMatchByIdContainingTheGivenOne()
    {
        QFETCH(QString, objectName);
        QFETCH(QVariant, windowId);
        QFETCH(QString, asked);
        QFETCH(bool, matches);

        QWindow window;
        window.setObjectName(objectName);
        if (windowId.isValid())
            window.setProperty("windowId", windowId);
        QCOMPARE(WindowOpener::find(asked) == &window, matches);

        // Without a match and without a hook, nothing happens; with a hook,
        // it is asked for the id (never for an empty one).
        QStringList opened;
        if (matches)
            expectRaise();
        showWindow(asked);
        WindowOpener::set([&](const QString& id) { opened << id; });
        QVERIFY(WindowOpener::isSet());
        if (matches)
            expectRaise();
        showWindow(asked);
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
        QCOMPARE(opened, matches || asked.isEmpty() ? QStringList() : QStringList{asked});
    }

    void firstWindowInOrderWins()
    {
        QWindow first;
        first.setObjectName(QStringLiteral("main-a"));
        QWindow second;
        second.setObjectName(QStringLiteral("main-b"));
        const QWindowList order = QGuiApplication::topLevelWindows();
        const QWindow* expected = order.indexOf(&first) < order.indexOf(&second) ? &first : &second;
        QCOMPARE(WindowOpener::find(QStringLiteral("main")), expected);
    }

    void theHookMayReplaceItselfWhileItRuns()
    {
        int calls = 0;
        WindowOpener::set([&](const QString&) {
            ++calls;
            WindowOpener::set({}); // destroys the stored function while it runs
        });
        QVERIFY(WindowOpener::open(QStringLiteral("main")));
        QCOMPARE(calls, 1);
        QVERIFY(!WindowOpener::isSet());
        QVERIFY(!WindowOpener::open(QStringLiteral("main")));
    }

    void popoverGoesNextToItsAnchor_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1440, 900);
        const QSize size(260, 300);
        // Centred on the anchor, 4 px below it.
        QTest::addRow("tray at the top") << QRect(700, 0, 24, 24) << size << screen << QPoint(582, 28);
        // No room below: 4 px above it.
        QTest::addRow("tray at the bottom") << QRect(700, 876, 24, 24) << size << screen << QPoint(582, 572);
        // Kept inside the screen at the right and left edges.
        QTest::addRow("right corner") << QRect(1416, 0, 24, 24) << size << screen << QPoint(1180, 28);
        QTest::addRow("left corner") << QRect(0, 876, 24, 24) << size << screen << QPoint(0, 572);
        // A screen that does not start at the origin (a second monitor, a panel).
        QTest::addRow("offset screen") << QRect(1500, 30, 20, 20) << size << QRect(1440, 30, 1024, 738)
                                       << QPoint(1440, 54);
        // Room neither above nor below: the side with more room, moved inside.
        QTest::addRow("too tall, more room below") << QRect(700, 300, 24, 24) << QSize(260, 700) << screen
                                                   << QPoint(582, 200);
        QTest::addRow("too tall, more room above") << QRect(700, 700, 24, 24) << QSize(260, 800) << screen
                                                   << QPoint(582, 0);
        // The pointer as anchor (a tray that gives no place).
        QTest::addRow("pointer") << QRect(400, 10, 1, 1) << size << screen << QPoint(271, 15);
    }

    void popoverGoesNextToItsAnchor()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        const QPoint at = MenuBarPopover::place(anchor, size, screen);
        QCOMPARE(at, expected);
        QVERIFY(screen.contains(QRect(at, size)));
    }
};

MORVANE_TEST_MAIN(WindowsTest)
#include "tst_windows.moc"
