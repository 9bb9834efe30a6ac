/*
 * Tests the tool-pane QML components by loading small inline sources into a QmlHarness. Each slot
 * then reads item properties, child items found by objectName and grabbed pixels, and drives
 * simulated mouse and key input. The anonymous-namespace helpers compare colours by channel, blend
 * a translucent colour over a backdrop the way the window shows it, and map item centres and
 * bounds into root coordinates for clicks and geometry checks. cleanup clears the Workspace
 * handler after every slot. Most slots end by asserting that the harness recorded no unexpected
 * warnings, and the last slot drives a 100,000-group model to check that the list builds only the
 * rows in view.
 */
#include "TestMain.h"

#include "FakeGroupsModel.h"
#include "FixtureHome.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"

#include "platform/Workspace.h"
#include "ui/components/PaneKit.h"
#include "ui/components/Palette.h"

#include <QJSValue>
#include <QQmlContext>
#include <QQmlProperty>

namespace {

// Prepended to every source, so each snippet sees the Quick, Layouts, labs models and application
// modules. The trailing newline lets the body start on its own line.
const QByteArray kImports = "import QtQuick\nimport QtQuick.Layouts\nimport Qt.labs.qmlmodels\nimport Morvane\n";

// The same colour, whatever form (RGB, HSV...) it is held in.
bool same(const QColor& a, const QColor& b) { return a.rgba() == b.rgba(); }

// Allows each of red, green and blue to differ by up to 4 of 255, which absorbs small rendering
// differences. Alpha is not compared at all.
bool near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// `c` at its own opacity over `under`, as the window shows it.
QColor over(const QColor& c, const QColor& under)
{
    // Blends straight alpha channel by channel and returns an opaque colour. For example, white at
    // 0.04 over black gives 0.04 in each channel, about 10 of 255.
    const qreal a = c.alphaF();
    return QColor::fromRgbF(float(c.redF() * a + under.redF() * (1 - a)), float(c.greenF() * a + under.greenF() * (1 - a)),
                            float(c.blueF() * a + under.blueF() * (1 - a)));
}

// The do/while(false) wrapper makes the macro act as one statement, even after an if. A failing
// QVERIFY2 returns from the enclosing function, so the macro belongs only in void test slots. The
// message gives the position and the #rrggbb names of the pixel found and the colour wanted.
#define QCOMPARE_PIXEL(image, x, y, want)                                                                              \
    do {                                                                                                               \
        const QColor got_ = (image).pixelColor((x), (y));                                                              \
        QVERIFY2(near(got_, (want)), qPrintable(QStringLiteral("pixel (%1, %2): got %3 want %4")                       \
                                                    .arg(x)                                                            \
                                                    .arg(y)                                                            \
                                                    .arg(got_.name(), QColor(want).name())));                          \
    } while (false)

// Returns the item's centre in root coordinates. The tests pass this point to click() as a window
// position.
QPointF centreIn(QQuickItem* item, QQuickItem* root)
{
    return item->mapToItem(root, QPointF(item->width() / 2, item->height() / 2));
}

// Sends a left press and release with no modifiers. The point is rounded to whole coordinates by
// toPoint().
void click(QmlHarness& qml, QPointF at)
{
    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, at.toPoint());
}

// Returns the item's full bounds in root coordinates, so items with different parents can be
// compared directly.
QRectF rectIn(QQuickItem* item, QQuickItem* root)
{
    return item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
}

// The visible items below `parent` in the item tree whose objectName is `name`.
QList<QQuickItem*> visibleNamed(QQuickItem* parent, const QString& name)
{
    // An invisible item is skipped along with its whole subtree. Items under a hidden parent are
    // never collected, even if their own visible flag is set.
    QList<QQuickItem*> out;
    for (QQuickItem* item : parent->childItems()) {
        if (!item->isVisible())
            continue;
        if (item->objectName() == name)
            out << item;
        out << visibleNamed(item, name);
    }
    return out;
}

} // namespace

// Every component of the tool-pane kit loads offscreen without a warning,
// lays out and draws as it should, and a pane of 100,000 rows builds only
// the rows on screen.
class PaneComponentsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot. revealButton installs a handler that captures a local list by
    // reference, and leaving it in place would keep a dangling capture for later slots.
    void cleanup() { Workspace::setHandler({}); }

    // A focused control that goes away hands the focus on, its ring drawn:
    // to the first heir shown, else to the control after it; a control the
    // window gives the focus back to after another window had the keys
    // draws its ring again.
    //   hide, disable, unload  the focused control goes so
    //   popup                  it opens a popup, is hidden meanwhile, and the
    //                          closing popup hands the focus back to it
    //   leave                  another window is activated, then this one
    //   leaveYielding          the same for a control that yields and is
    //                          an heir (the smart scan's Scan): the window
    //                          leaving is no control going away
    //   blink, blinkKeep       disabled and enabled again in one turn (a
    //                          removal that ends at once); it yields the
    //                          focus to the heirs, or not
    //   work, workKeep         disabled while the keeper is not ready (the
    //                          pane's work runs over many turns of the event
    //                          loop), then enabled again as it becomes ready;
    //                          it yields the focus to the heirs, or not
    //   yieldingNext           hidden, the control after it yields: the
    //                          one before it takes the focus
    //   yieldingHeir           hidden, the heir named yields: it still
    //                          takes the focus, as the heir
    //   lastInScope            unloaded, nothing after it in the scope: the
    //                          scope's first control, not one outside
    //   listAfterWork          disabled while the work runs; the work ends
    //                          with a list shown whose rows the next frame
    //                          lays out: its first row, not the heir after it
    void focusKeeper_data()
    {
        // `change` picks a branch below. `heirs` becomes the keeper's heirs through the root
        // alias. `focused` is the objectName expected to hold the focus at the end.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("heirs");
        QTest::addColumn<QString>("focused");
        QTest::addRow("hidden: the next control") << "hide" << QStringList() << "next";
        QTest::addRow("disabled: the next control") << "disable" << QStringList() << "next";
        QTest::addRow("unloaded: the next control") << "unload" << QStringList() << "next";
        QTest::addRow("hidden: the first heir shown") << "hide" << QStringList{"gone", "first"} << "first";
        QTest::addRow("given back hidden by a closing popup") << "popup" << QStringList() << "next";
        QTest::addRow("back from another window: its ring") << "leave" << QStringList() << "box";
        QTest::addRow("back from another window, it yields: its ring")
            << "leaveYielding" << QStringList{"box", "first"} << "box";
        QTest::addRow("enabled again at once, yields: the first heir") << "blink" << QStringList{"first"} << "first";
        QTest::addRow("enabled again at once: it keeps it") << "blinkKeep" << QStringList{"first"} << "box";
        QTest::addRow("enabled again after its work, yields: the first heir") << "work" << QStringList{"first"} << "first";
        QTest::addRow("enabled again after its work: it keeps it") << "workKeep" << QStringList{"first"} << "box";
        QTest::addRow("hidden, the next yields: the one before") << "yieldingNext" << QStringList() << "first";
        QTest::addRow("hidden, the heir yields: it takes its rank") << "yieldingHeir" << QStringList{"next"} << "next";
        QTest::addRow("unloaded, last in its scope: the scope's first") << "lastInScope" << QStringList() << "first";
        QTest::addRow("the work ends with a list: its first row, a frame later")
            << "listAfterWork" << QStringList{"list", "first"} << "row0";
    }
    void focusKeeper()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, heirs);
        QFETCH(QString, focused);
        QmlHarness qml;
        // boxShown, boxEnabled and boxLoaded each take the box away in a different way; the Loader
        // destroys it on unload. boxLast hides next and last, which leaves box as the final shown
        // control of the Column. listShown appends two rows when it turns true. The aliases let
        // setProperty from C++ reach the keeper's heirs, yields and ready.
        QVERIFY(qml.loadSource(kImports + R"(
import QtQuick.Controls.Basic as C
Item {
    id: root
    property bool boxShown: true
    property bool boxEnabled: true
    property bool boxLoaded: true
    property bool boxLast: false
    property bool listShown: false
    onListShownChanged: { rows.append({}); rows.append({}) }
    property alias heirs: keeper.heirs
    property alias yields: keeper.yields
    property alias ready: keeper.ready
    Column {
        id: scope
        SecondaryButton { objectName: "first"; title: "First" }
        Loader {
            active: root.boxLoaded
            sourceComponent: SecondaryButton {
                objectName: "box"; title: "Box"
                visible: root.boxShown; enabled: root.boxEnabled
                onClicked: popup.open()
            }
        }
        SecondaryButton { objectName: "next"; title: "Next"; visible: !root.boxLast }
        SecondaryButton { objectName: "last"; title: "Last"; visible: !root.boxLast }
        // Rows the work brings at its end: the list lays them out in its
        // polish, in the window's next frame.
        ListView {
            objectName: "list"
            width: 200
            height: 60
            model: ListModel { id: rows }
            delegate: SecondaryButton { required property int index; objectName: "row" + index; title: "Row" }
        }
    }
    // Outside the keeper's scope: the window's next control after it.
    SecondaryButton { objectName: "outside"; title: "Outside"; y: 150 }
    C.Popup {
        id: popup
        objectName: "popup"
        focus: true
        SecondaryButton { objectName: "inPopup"; title: "Close"; onClicked: popup.close() }
    }
    FocusKeeper { id: keeper; scope: scope }
}
)",
                               {{"heirs", heirs}}, QSize(300, 200)));
        // The window must be active so that focus and key events reach its items. The leave cases
        // also need this window to have been active before they switch away.
        QQuickWindow* window = qml.window();
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QQuickItem* box = qml.find("box");
        // Set before the focus is forced, so that when box goes away nothing shown follows it
        // inside the scope. Only "outside", which lies outside the scope, would come next.
        if (change == "lastInScope")
            qml.root()->setProperty("boxLast", true);
        // Forced with a tab reason, as keyboard navigation would do it. The next line confirms
        // that its ring is drawn.
        box->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(KeyboardWalk::drawnRing(box));

        // Declared here so it outlives the branch below. It is destroyed at the slot's end, after
        // the focus checks; only the leave cases show it.
        QWindow other;
        if (change == "hide") {
            qml.root()->setProperty("boxShown", false);
        } else if (change == "disable") {
            qml.root()->setProperty("boxEnabled", false);
        } else if (change == "unload") {
            qml.root()->setProperty("boxLoaded", false);
        } else if (change == "popup") {
            // Space clicks the focused box, and the box's onClicked opens the popup.
            QTest::keyClick(window, Qt::Key_Space);
            QObject* popup = qml.root()->findChild<QObject*>("popup");
            QTRY_VERIFY(popup->property("opened").toBool());
            // Hidden while the popup holds the focus. The closing popup then hands the focus back
            // to a control that is no longer shown.
            qml.root()->setProperty("boxShown", false);
            QVERIFY(QMetaObject::invokeMethod(popup, "close"));
            QTRY_VERIFY(!popup->property("visible").toBool());
        } else if (change.startsWith("blink")) {
            // Only the yielding variant names box in yields. That makes the keeper pass the focus
            // to the heirs instead of leaving it on box.
            if (change == "blink")
                qml.root()->setProperty("yields", QStringList{"box"});
            // Disabled and then enabled again before the event loop turns, so the removal ends at
            // once.
            qml.root()->setProperty("boxEnabled", false);
            qml.root()->setProperty("boxEnabled", true);
        } else if (change.startsWith("work")) {
            if (change == "work")
                qml.root()->setProperty("yields", QStringList{"box"});
            // Not ready before the box is disabled, so the keeper has to wait instead of moving
            // the focus.
            qml.root()->setProperty("ready", false);
            qml.root()->setProperty("boxEnabled", false);
            // Many turns of the event loop (and of the keeper's retries):
            // the focus waits, handed to no one.
            QTest::qWait(200);
            // After 200 ms of waiting, either nothing holds the focus or something other than the
            // heir "first" does.
            QVERIFY(!window->activeFocusItem() || window->activeFocusItem()->objectName() != "first");
            qml.root()->setProperty("boxEnabled", true);
            QCOMPARE(window->activeFocusItem(), box); // given back by Qt as it is enabled
            // Once ready, "work" moves the focus to "first" because box yields, while "workKeep"
            // leaves it on box.
            qml.root()->setProperty("ready", true);
        } else if (change == "yieldingNext" || change == "yieldingHeir") {
            // "next" yields. With no heirs, the keeper skips it and takes "first", the control
            // before box. With "next" named as the heir, "next" still takes the focus.
            qml.root()->setProperty("yields", QStringList{"next"});
            qml.root()->setProperty("boxShown", false);
        } else if (change == "lastInScope") {
            qml.root()->setProperty("boxLoaded", false);
        } else if (change == "listAfterWork") {
            qml.root()->setProperty("ready", false);
            qml.root()->setProperty("boxEnabled", false);
            // About 50 ms pass with the keeper not ready and box disabled.
            QTest::qWait(50);
            // The work's end: the list's rows and the keeper's go in one turn.
            qml.root()->setProperty("listShown", true);
            // Readiness arrives before the new rows are laid out. The expected row0 shows that the
            // keeper waits a frame for them instead of going to the heir "first".
            qml.root()->setProperty("ready", true);

        } else if (change.startsWith("leave")) {
            if (change == "leaveYielding")
                qml.root()->setProperty("yields", QStringList{"box"});
            // Another window takes activation and then gives it back. In the yielding variant box
            // yields and is also an heir, yet it keeps the focus.
            other.resize(100, 100);
            other.show();
            other.requestActivate();
            QTRY_VERIFY(other.isActive() && !window->isActive());
            window->requestActivate();
            QTRY_VERIFY(window->isActive());
        }
        // Polled, because the keeper may act one or more turns after the change. On failure,
        // describe() prints the item that holds the focus at that point.
        QTRY_VERIFY2(window->activeFocusItem() && window->activeFocusItem()->objectName() == focused,
                     qPrintable(KeyboardWalk::describe(window->activeFocusItem())));
        // The new focus holder must also show its ring.
        QTRY_VERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        if (change == "hide" || change == "popup") {
            // Shown again, the control that went away has no claim left.
            qml.root()->setProperty("boxShown", true);
            QCOMPARE(window->activeFocusItem()->objectName(), focused);
        }
    }

    void everyComponentLoads_data()
    {
        // Each body is a minimal instance of one component. Properties that take actions get an
        // empty arrow function.
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("ColumnHeader") << QByteArray(R"(ColumnHeader { width: 400; columns: [{ title: "NAME" }] })");
        QTest::addRow("SelectionBox") << QByteArray(R"(SelectionBox { selection: SelectionState.Partial })");
        QTest::addRow("SafetyTag") << QByteArray(R"(SafetyTag { level: Safety.Caution })");
        QTest::addRow("FateTag") << QByteArray(R"(FateTag { fate: Fate.Delete })");
        QTest::addRow("ByteText") << QByteArray(R"(ByteText { bytes: 1500000 })");
        QTest::addRow("RevealButton") << QByteArray(R"(RevealButton { url: "/tmp/x" })");
        QTest::addRow("IndeterminateBar") << QByteArray(R"(IndeterminateBar { width: 300 })");
        QTest::addRow("ToolPane") << QByteArray(R"(ToolPane { width: 600; height: 400; title: "T" })");
        QTest::addRow("ToolFooter") << QByteArray(R"(ToolFooter { width: 600; buttonTitle: "Go"; action: () => {} })");
        QTest::addRow("FilterBar") << QByteArray(R"(FilterBar { width: 600; FilterLabel { text: "Show" } FilterDivider {} FilterChip { title: "All" } })");
        QTest::addRow("ToolGroupRow") << QByteArray(R"(ToolGroupRow { width: 600; title: "Group" })");
        QTest::addRow("ToolDetailRow") << QByteArray(R"(ToolDetailRow { width: 600; name: "a.txt"; path: "/tmp/a.txt" })");
        QTest::addRow("ToolPlaceholder") << QByteArray(R"(ToolPlaceholder { width: 600; height: 400; icon: "magnifyingglass"; title: "T" })");
        QTest::addRow("LinearProgressBar") << QByteArray(R"(LinearProgressBar { width: 200; value: 0.5 })");
    }
    void everyComponentLoads()
    {
        QFETCH(QByteArray, body);
        QmlHarness qml;
        // The body is wrapped in an Item in a 640 × 420 window. grab() renders a frame, so
        // warnings raised while drawing are counted too.
        QVERIFY(qml.loadSource(kImports + "Item { " + body + " }", {}, QSize(640, 420)));
        qml.grab();
        // Loading and the first frame together must have logged no warning outside the expected
        // ones.
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    // The titles sit where PaneKit.columnWidths puts them, so rows that use the
    // same function line up with them.
    void columnHeaderLinesUp()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Column {
    width: 640
    ColumnHeader {
        objectName: "header"; width: parent.width
        columns: [{ title: "", width: 16 }, { title: "NAME" }, { title: "SIZE", width: 90, alignment: Qt.AlignRight },
                  { title: "MODIFIED", width: 120 }]
    }
    ColumnHeader { objectName: "empty"; width: parent.width; columns: [] }
})",
                                          {}, QSize(640, 80));
        QVERIFY(root);
        QQuickItem* header = qml.find("header");
        QList<QQuickItem*> titles;
        // The titles are the Text children of the header's first child item. Other child types
        // there, such as lines, are skipped.
        for (QQuickItem* child : header->childItems().first()->childItems()) {
            if (child->inherits("QQuickText"))
                titles << child;
        }
        QCOMPARE(titles.size(), 4);
        // NAME gets whatever is left over. 640 minus 48 of side padding, minus 36 for three gaps
        // of 12, minus the fixed widths 16, 90 and 120, gives 330.
        const QList<qreal> widths{16, 640 - 48 - 36 - 16 - 90 - 120, 90, 120};
        // Starting at 24, the titles sit at x = 24, 52, 394 and 496. The last one ends at 616,
        // which is 24 short of 640.
        qreal x = 24;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(titles[i]->mapToItem(header, QPointF(0, 0)).x(), x);
            QCOMPARE(titles[i]->width(), widths[i]);
            x += widths[i] + 12;
        }
        // SIZE takes its alignment from its column entry, while NAME, which gives none, ends up
        // left-aligned.
        QCOMPARE(titles[2]->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
        QCOMPARE(titles[1]->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        // The header exposes the same widths list, so rows can size their cells from it.
        const QVariantList shared = header->property("widths").toList();
        QCOMPARE(shared.size(), widths.size());
        for (int i = 0; i < widths.size(); ++i)
            QCOMPARE(shared[i].toDouble(), widths[i]);
        // The band stays with no columns: its paddings, fill and lines.
        QCOMPARE(qml.find("empty")->height(), 16.0);
        const QImage image = qml.grab();
        const QColor under = Qt::black;
        const int band = int(header->height()); // the empty band starts here
        // The panel fill composited over the black window.
        const QColor fill = over(Palette::panelFill(), under);
        // The header's first pixel row is its separator drawn over the fill.
        QCOMPARE_PIXEL(image, 300, 0, over(Palette::separator(), fill));
        // The bottom pixel row of the first header is the fainter row separator.
        QCOMPARE_PIXEL(image, 300, band - 1, over(Palette::rowSeparator(), fill));
        // The top line of the empty header comes right after it. At band + 8, halfway down its
        // 16-point band, only the fill shows over black.
        QCOMPARE_PIXEL(image, 300, band, over(Palette::separator(), fill));
        QCOMPARE_PIXEL(image, 300, band + 8, over(Palette::panelFill(), under));
        // Saves the grabbed frame as a PNG under the given name.
        qml.savePng("kit-column-header");
    }

    void selectionBox()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Rectangle {
    color: "#1c1c1e"
    property int clicks: 0
    Row {
        x: 20; y: 20; spacing: 30
        SelectionBox { objectName: "none"; size: 14; selection: SelectionState.None; onClicked: clicks++ }
        SelectionBox { objectName: "partial"; size: 14; selection: SelectionState.Partial }
        SelectionBox { objectName: "all"; size: 14; selection: SelectionState.All }
        SelectionBox { size: 40; selection: SelectionState.None }
        SelectionBox { size: 40; selection: SelectionState.Partial }
        SelectionBox { size: 40; selection: SelectionState.All }
    }
})",
                                          {}, QSize(320, 80));
        QVERIFY(root);
        QQuickItem* none = qml.find("none");
        // size sets both the width and the height.
        QCOMPARE(none->width(), 14.0);
        QCOMPARE(none->height(), 14.0);
        const QImage image = qml.grab();
        const QColor background(0x1c, 0x1c, 0x1e);
        // None: no fill, the background shows through; Partial and All: filled with the accent.
        QCOMPARE_PIXEL(image, 27, 27, background);
        // The second box starts at 20 + 14 + 30 = 64 and the third at 108. Each is sampled two
        // points in from its top-left corner.
        QCOMPARE_PIXEL(image, 20 + 44 + 2, 22, Palette::accent());
        QCOMPARE_PIXEL(image, 20 + 88 + 2, 22, Palette::accent());
        qml.savePng("kit-selection-box");

        // Presses count 6 points beyond each edge, not further.
        const QPointF topLeft = none->mapToItem(root, QPointF(0, 0));
        // Five points outside the top-left and bottom-right corners are inside the margin, so both
        // clicks count.
        click(qml, topLeft + QPointF(-5, -5));
        click(qml, topLeft + QPointF(14 + 5, 14 + 5));
        QCOMPARE(root->property("clicks").toInt(), 2);
        // Eight points left of the box is beyond the margin, so the count stays at 2.
        click(qml, topLeft + QPointF(-8, 7));
        QCOMPARE(root->property("clicks").toInt(), 2);
    }

    void tagsAndByteText()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Column {
    x: 10; y: 10; spacing: 6
    SafetyTag { objectName: "safe"; level: Safety.Safe }
    SafetyTag { objectName: "review"; level: Safety.Caution }
    FateTag { objectName: "keep"; fate: Fate.Keep }
    FateTag { objectName: "delete"; fate: Fate.Delete }
    ByteText { objectName: "zero"; bytes: 0 }
    ByteText { objectName: "negative"; bytes: -1500; size: 12; weight: Font.Medium; color: Theme.warning }
    ByteText { objectName: "big"; bytes: 1234567890 }
})",
                                          {}, QSize(200, 200));
        QVERIFY(root);
        // A Safe level shows as "Safe" in the success colour, and Caution shows as "Review" in the
        // warning colour.
        QCOMPARE(qml.find("safe")->property("text").toString(), QStringLiteral("Safe"));
        QVERIFY(same(qml.find("safe")->property("color").value<QColor>(), Palette::success()));
        QCOMPARE(qml.find("review")->property("text").toString(), QStringLiteral("Review"));
        QVERIFY(same(qml.find("review")->property("color").value<QColor>(), Palette::warning()));
        // Both fate tags are 46 points wide, whichever word they show.
        QCOMPARE(qml.find("keep")->width(), 46.0);
        QCOMPARE(qml.find("delete")->width(), 46.0);
        // A zero byte count shows as a word, not as a number.
        QCOMPARE(qml.find("zero")->property("text").toString(), QStringLiteral("Zero KB"));
        // -1500 bytes is -1.5 KB, rounded in this case to -2 KB.
        QCOMPARE(qml.find("negative")->property("text").toString(), QStringLiteral("-2 KB"));
        // 1,234,567,890 bytes shows as 1.23 GB, so the units here step by 1000.
        QCOMPARE(qml.find("big")->property("text").toString(), QStringLiteral("1.23 GB"));
        qml.savePng("kit-tags");
    }

    // Hovering lights the glyph and leaving returns it; a press reveals the
    // item through the platform layer.
    void revealButton()
    {
        QStringList revealed;
        // Records the path of each Reveal action and reports success for every action.
        Workspace::setHandler([&](Workspace::Action action, const QString& path) {
            if (action == Workspace::Action::Reveal)
                revealed << path;
            return true;
        });
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Item {
    RevealButton { objectName: "reveal"; x: 40; y: 40; url: "/home/al/notes.txt" }
})",
                                          {}, QSize(120, 120));
        QVERIFY(root);
        QQuickItem* button = qml.find("reveal");
        // The button is 20 points wide, so it spans 40 to 60 on each axis.
        QCOMPARE(button->width(), 20.0);
        // The glyph is the button's contentItem, whose color property changes on hover.
        QQuickItem* glyph = qvariant_cast<QQuickItem*>(button->property("contentItem"));
        QVERIFY(glyph);
        QVERIFY(same(glyph->property("color").value<QColor>(), Palette::textTertiary()));
        // (50, 50) is the button's centre. The colour change is polled because hover arrives
        // through the event loop.
        QTest::mouseMove(qml.window(), QPoint(50, 50));
        QTRY_VERIFY(same(glyph->property("color").value<QColor>(), Palette::accent()));
        // (100, 100) lies outside the button, so the glyph returns to its resting colour.
        QTest::mouseMove(qml.window(), QPoint(100, 100));
        QTRY_VERIFY(same(glyph->property("color").value<QColor>(), Palette::textTertiary()));
        click(qml, QPointF(41, 41)); // the corner of the 20-point frame counts
        // Exactly one Reveal, carrying the button's url as a plain path.
        QCOMPARE(revealed, QStringList{QStringLiteral("/home/al/notes.txt")});
    }

    void indeterminateBar()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Item {
    IndeterminateBar { objectName: "bar"; width: 400 }
})",
                                          {}, QSize(400, 10));
        QVERIFY(root);
        QQuickItem* bar = qml.find("bar");
        // The bar is 2 points tall and sweeps by default.
        QCOMPARE(bar->height(), 2.0);
        QVERIFY(bar->property("sweep").toBool());
        QQuickItem* segment = bar->findChild<QQuickItem*>("segment");
        // The moving segment is 120 points wide.
        QCOMPARE(segment->width(), 120.0);
        // The segment travels: it is seen at different places over time, always
        // between its hidden ends.
        const qreal first = segment->x();
        // Polled until the segment has moved more than 10 points from where it was first seen.
        QTRY_VERIFY(qAbs(segment->x() - first) > 10);
        // The segment's x stays between -120, just off the left edge, and 400, the bar's width.
        QVERIFY(segment->x() >= -120 && segment->x() <= 400);
        bar->setVisible(false);
        // Hiding the bar puts the segment straight back at its left-hand start.
        QCOMPARE(segment->x(), -120.0);
    }

    // The header button's rules, the busy bar's conditions and delay, the
    // filter slot, the empty column band and a placeholder centred in the
    // list area.
    void toolPane()
    {
        FixtureHome fx;
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Item {
    property int actions: 0
    property bool busy: false
    property bool loaderRows: false
    property bool withAction: true
    property bool empty: true
    ToolPane {
        id: pane
        objectName: "pane"
        anchors.fill: parent
        title: "Duplicates"
        subtitle: "Files with the same contents in the folders you choose."
        actionTitle: "Scan"
        action: withAction ? (() => actions++) : null
        isBusy: busy
        rowsShowLoader: loaderRows
        busyBarDelay: 30
        columns: []
        filters: FilterBar {
            FilterLabel { text: "Keep" }
            FilterChip { title: "Newest"; isSelected: true; action: () => {} }
            FilterChip { title: "Oldest"; action: () => {} }
            FilterDivider {}
            FilterChip { title: "Add Folder…"; isDashed: true; action: () => {} }
        }
        placeholder: empty ? emptyState : null
        footer: ToolFooter {
            selectionSummary: "3 files selected · 1.5 GB"
            explanation: "Selected copies move to the Trash."
            buttonTitle: "Move to Trash"
            action: () => {}
        }
    }
    Component {
        id: emptyState
        ToolPlaceholder {
            objectName: "emptyState"
            icon: "doc.on.doc"
            title: "No duplicates yet"
            detail: "Choose folders and scan them for files with the same contents."
            actionTitle: "Scan"
            action: () => actions++
        }
    }
})",
                                          {}, QSize(720, 560));
        QVERIFY(root);
        QQuickItem* pane = qml.find("pane");
        // The header button takes actionTitle while the pane is idle.
        QQuickItem* button = pane->findChild<QQuickItem*>("headerAction");
        QVERIFY(button->isVisible());
        QCOMPARE(button->property("title").toString(), QStringLiteral("Scan"));

        // The placeholder fills the list area and centres its block there.
        QQuickItem* area = pane->findChild<QQuickItem*>("listArea");
        QQuickItem* placeholder = qml.find("emptyState");
        QVERIFY(placeholder);
        // The placeholder's bounds equal the list area's bounds exactly.
        QCOMPARE(rectIn(placeholder, root), rectIn(area, root));
        QQuickItem* title = placeholder->findChild<QQuickItem*>("title");
        QQuickItem* symbol = placeholder->findChild<QQuickItem*>("symbol");
        QQuickItem* action = placeholder->findChild<QQuickItem*>("action");
        const qreal blockTop = rectIn(symbol, root).top();
        const qreal blockBottom = rectIn(action, root).bottom();
        // The midpoint between the top of the symbol and the bottom of the action must be within 1
        // point of the list area's centre.
        QVERIFY2(qAbs((blockTop + blockBottom) / 2 - rectIn(area, root).center().y()) <= 1,
                 qPrintable(QStringLiteral("block %1..%2 in area %3..%4")
                                .arg(blockTop)
                                .arg(blockBottom)
                                .arg(rectIn(area, root).top())
                                .arg(rectIn(area, root).bottom())));
        QVERIFY(title->isVisible());
        // An empty column list still shows its band.
        QCOMPARE(pane->findChild<QQuickItem*>("columnHeader")->height(), 16.0);
        // The filter slot is taller than 14, the height filterBar shows for an empty bar, so the
        // chips in it have been laid out.
        QVERIFY(pane->findChild<QQuickItem*>("filters")->height() > 14);
        qml.savePng("kit-tool-pane-placeholder");

        // Busy: "Stop", the same action; the bar after its delay.
        QQuickItem* bar = pane->findChild<QQuickItem*>("busyBar");
        QQuickItem* drawing = pane->findChild<QQuickItem*>("busyBarDrawing");
        QVERIFY(!bar->isVisible());
        // busyBarDelay is 30 ms. The bar shows at once at its 2-point height, while its drawing
        // stays inactive until the delay runs out.
        root->setProperty("busy", true);
        QCOMPARE(button->property("title").toString(), QStringLiteral("Stop"));
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->height(), 2.0);
        QVERIFY(!drawing->property("active").toBool());
        QTRY_VERIFY(drawing->property("active").toBool());
        QTRY_VERIFY(drawing->findChild<QQuickItem*>("segment"));
        // Clicking the button labelled "Stop" calls the same action.
        click(qml, centreIn(button, root));
        QCOMPARE(root->property("actions").toInt(), 1);
        qml.savePng("kit-tool-pane-busy");

        // Rows with their own loader: no bar; when they clear it while still
        // busy, the bar comes back after a new delay.
        root->setProperty("loaderRows", true);
        QVERIFY(!bar->isVisible());
        QVERIFY(!drawing->property("active").toBool());
        // Clearing loaderRows while still busy shows the bar again. Its drawing waits for a fresh
        // delay.
        root->setProperty("loaderRows", false);
        QVERIFY(bar->isVisible());
        QVERIFY(!drawing->property("active").toBool());
        QTRY_VERIFY(drawing->property("active").toBool());
        root->setProperty("busy", false);
        QVERIFY(!bar->isVisible());

        // No action: no button, busy or not.
        root->setProperty("withAction", false);
        QVERIFY(!button->isVisible());
        root->setProperty("busy", true);
        QVERIFY(!button->isVisible());
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    // A long subtitle wraps, pushes what follows down and keeps 12 points
    // between the text column and the button.
    void toolPaneLongSubtitle()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
ToolPane {
    title: "Large Files"
    subtitle: "The largest files of your home folder, biggest first. Review each one before you remove it: nothing here is known to be safe, and the Trash keeps what you remove until you empty it."
    actionTitle: "Scan"; action: () => {}
    columns: [{ title: "NAME" }, { title: "SIZE", width: 90, alignment: Qt.AlignRight }]
})",
                                          {}, QSize(420, 400));
        QVERIFY(root);
        QQuickItem* subtitle = root->findChild<QQuickItem*>("subtitle");
        QQuickItem* button = root->findChild<QQuickItem*>("headerAction");
        // Taller than three lines of 14 points, so the subtitle has wrapped.
        QVERIFY(subtitle->height() > 3 * 14);
        // At least 12 points separate the subtitle's right edge from the button's left edge.
        QVERIFY(rectIn(button, root).left() - rectIn(subtitle, root).right() >= 12);
        // The column header starts below the wrapped subtitle.
        QVERIFY(rectIn(root->findChild<QQuickItem*>("columnHeader"), root).top() > rectIn(subtitle, root).bottom());
        qml.savePng("kit-tool-pane-long-subtitle");
    }

    void toolFooterLooks()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Item {
    property int removals: 0
    property int stops: 0
    ToolFooter {
        objectName: "footer"
        width: parent.width
        selectionSummary: "12 files selected · 2.4 GB"
        explanation: "Selected files move to the Trash. You can put them back from there."
        buttonTitle: "Move to Trash"
        stopAction: () => stops++
        action: () => removals++
    }
})",
                                          {}, QSize(640, 70));
        QVERIFY(root);
        QQuickItem* footer = qml.find("footer");
        QQuickItem* resting = footer->findChild<QQuickItem*>("resting");
        QQuickItem* removing = footer->findChild<QQuickItem*>("removing");
        QQuickItem* stop = footer->findChild<QQuickItem*>("stop");
        QQuickItem* removal = footer->findChild<QQuickItem*>("removal");

        // At rest: the two lines, the enabled button, no Stop even though one is given.
        QVERIFY(resting->isVisible() && !removing->isVisible() && !stop->isVisible());
        QCOMPARE(removal->property("title").toString(), QStringLiteral("Move to Trash"));
        QVERIFY(removal->isEnabled());
        click(qml, centreIn(removal, root));
        QCOMPARE(root->property("removals").toInt(), 1);
        qml.savePng("kit-footer-resting");

        // With isEnabled false the button is disabled, and the click below leaves the count at 1.
        footer->setProperty("isEnabled", false);
        QVERIFY(!removal->isEnabled());
        click(qml, centreIn(removal, root));
        QCOMPARE(root->property("removals").toInt(), 1);

        // Busy without progress: resting lines, "Working…" disabled, Stop.
        footer->setProperty("isEnabled", true);
        // Busy with no progress set.
        footer->setProperty("isBusy", true);
        QVERIFY(resting->isVisible() && !removing->isVisible() && stop->isVisible());
        QCOMPARE(removal->property("title").toString(), QStringLiteral("Working\u2026"));
        QVERIFY(!removal->isEnabled());
        click(qml, centreIn(stop, root));
        QCOMPARE(root->property("stops").toInt(), 1);

        // Busy with progress: the progress line, bar and name line.
        footer->setProperty("progress", PaneKit::progressValue({2, 5, QStringLiteral("Xcode_14.3.xip"), 3'400'000'000}));
        QVERIFY(!resting->isVisible() && removing->isVisible() && stop->isVisible());
        QCOMPARE(footer->findChild<QQuickItem*>("progressLine")->property("text").toString(),
                 QStringLiteral("Removing 3 of 5 \u00b7 3.4 GB so far"));
        QCOMPARE(footer->findChild<QQuickItem*>("nameLine")->property("text").toString(), QStringLiteral("Xcode_14.3.xip"));
        QQuickItem* progressBar = footer->findChild<QQuickItem*>("progressBar");
        // Polled until the layout settles at 320 points. 128 is 320 × 2 / 5.
        QTRY_COMPARE(progressBar->width(), 320.0);
        QCOMPARE(progressBar->findChild<QQuickItem*>("progressFill")->width(), 128.0);
        qml.savePng("kit-footer-removing");

        // Without a Stop action there is no Stop.
        footer->setProperty("stopAction", QVariant::fromValue(nullptr));
        QVERIFY(!stop->isVisible());
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    void filterBar()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Rectangle {
    color: Theme.background
    property int presses: 0
    property bool selected: false
    property bool dashed: false
    Column {
        width: parent.width
        y: 10
        FilterBar {
            width: parent.width
            FilterLabel { text: "Minimum size" }
            FilterChip { objectName: "chip"; title: "100 MB"; isSelected: selected; isDashed: dashed; action: () => presses++ }
            FilterChip { objectName: "selected"; title: "1 GB"; isSelected: true }
            FilterDivider { objectName: "divider" }
            FilterChip { objectName: "dashed"; title: "Add Folder…"; isDashed: true; action: () => presses++ }
            FilterChip { objectName: "label"; title: "Kind: Any" }
        }
        FilterBar { objectName: "emptyBar"; width: parent.width }
    }
})",
                                          {}, QSize(640, 80));
        QVERIFY(root);
        QQuickItem* chip = qml.find("chip");
        const QSizeF size(chip->width(), chip->height());
        const QPointF at = chip->mapToItem(root, QPointF(0, 0));
        // From the left, 24 points in, 10 points apart, centred vertically.
        const QList<QQuickItem*> strip = chip->parentItem()->childItems();
        QCOMPARE(strip.size(), 6);
        // The first child starts 24 points in from the bar, which is the strip's parent.
        QCOMPARE(strip[0]->mapToItem(chip->parentItem()->parentItem(), QPointF(0, 0)).x(), 24.0);
        for (int i = 1; i < strip.size(); ++i) {
            // Each child starts 10 points after the previous one ends, and all share the first
            // child's vertical centre.
            QCOMPARE(strip[i]->x(), strip[i - 1]->x() + strip[i - 1]->width() + 10);
            QCOMPARE(strip[i]->y() + strip[i]->height() / 2, strip[0]->y() + strip[0]->height() / 2);
        }
        // The divider is 18 points tall. A bar with no children keeps a height of 14.
        QCOMPARE(qml.find("divider")->height(), 18.0);
        QCOMPARE(qml.find("emptyBar")->height(), 14.0);
        qml.savePng("kit-filter-bar");

        // The flags change colours only.
        for (auto [selected, dashed] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
            root->setProperty("selected", selected);
            root->setProperty("dashed", dashed);
            QCOMPARE(QSizeF(chip->width(), chip->height()), size);
            QCOMPARE(chip->mapToItem(root, QPointF(0, 0)), at);
        }
        // Only the two chips that have actions add to the count.
        click(qml, centreIn(chip, root));
        click(qml, centreIn(qml.find("dashed"), root));
        QCOMPARE(root->property("presses").toInt(), 2);
        // A chip without an action takes no click (and shows no pressed state).
        QTest::mousePress(qml.window(), Qt::LeftButton, {}, centreIn(qml.find("label"), root).toPoint());
        QCOMPARE(qml.find("label")->opacity(), 1.0);
        QTest::mouseRelease(qml.window(), Qt::LeftButton, {}, centreIn(qml.find("label"), root).toPoint());
        QCOMPARE(root->property("presses").toInt(), 2);
    }

    // The group row reports clicks through its two actions only; the box's
    // press never expands. The detail row's folder line uses the home rule.
    void groupAndDetailRows()
    {
        FixtureHome fx;
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Rectangle {
    color: Theme.background
    property int toggles: 0
    property int expansions: 0
    property string home
    Column {
        width: parent.width
        ToolGroupRow {
            objectName: "group"; width: parent.width
            selection: SelectionState.Partial; isExpanded: true
            title: "IMG_2041.HEIC — 4 copies"
            selectionAction: () => toggles++
            expandAction: () => expansions++
            ByteText { objectName: "groupBytes"; bytes: 14800000; size: 12; color: Theme.textSecondary }
        }
        ToolDetailRow {
            objectName: "detail"; width: parent.width
            name: "IMG_2041.HEIC"; path: home + "/Pictures/Trip/IMG_2041.HEIC"
            leading: FateTag { objectName: "fate"; fate: Fate.Keep }
            ByteText { bytes: 3700000; size: 12 }
        }
        ToolDetailRow {
            objectName: "dimmed"; width: parent.width
            name: "IMG_2041 copy.HEIC"; path: "/media/backup/IMG_2041 copy.HEIC"; dimmed: true
            leading: FateTag { fate: Fate.Delete }
            ByteText { bytes: 3700000; size: 12 }
        }
        ToolDetailRow { objectName: "bare"; width: parent.width; name: "No location" }
        ToolGroupRow { objectName: "inert"; width: parent.width; title: "Collapsed group"; selection: SelectionState.None }
        ToolGroupRow { objectName: "allSelected"; width: parent.width; title: "All selected"; selection: SelectionState.All }
    }
})",
                                          {{"home", fx.home()}}, QSize(640, 330));
        QVERIFY(root);
        QQuickItem* group = qml.find("group");
        QQuickItem* box = group->findChild<QQuickItem*>("selectionBox");
        // A press on the box calls only selectionAction, never expandAction.
        click(qml, centreIn(box, root));
        QCOMPARE(root->property("toggles").toInt(), 1);
        QCOMPARE(root->property("expansions").toInt(), 0);
        // Clicks on the title and on the byte text each call expandAction, so expansions reaches
        // 2.
        click(qml, centreIn(group->findChild<QQuickItem*>("title"), root));
        click(qml, centreIn(qml.find("groupBytes"), root));
        QCOMPARE(root->property("expansions").toInt(), 2);
        QCOMPARE(root->property("toggles").toInt(), 1);
        // An expanded group shows the down chevron.
        QCOMPARE(group->findChild<QQuickItem*>("chevron")->property("name").toString(), QStringLiteral("chevron.down"));

        // A row without actions ignores clicks on the row and on its box.
        QQuickItem* inert = qml.find("inert");
        // The row and its box both ignore clicks. The collapsed group shows the right chevron.
        click(qml, centreIn(inert, root));
        click(qml, centreIn(inert->findChild<QQuickItem*>("selectionBox"), root));
        QCOMPARE(inert->findChild<QQuickItem*>("chevron")->property("name").toString(), QStringLiteral("chevron.right"));

        // Hover fill.
        QQuickItem* fill = group->findChild<QQuickItem*>("hoverFill");
        // The hover fill is fully transparent until the pointer rests on the row.
        QCOMPARE(fill->property("color").value<QColor>().alpha(), 0);
        QTest::mouseMove(qml.window(), centreIn(group->findChild<QQuickItem*>("title"), root).toPoint());
        QTRY_VERIFY(fill->property("color").value<QColor>().alpha() > 0);

        // Detail rows: the leading tag starts where the group's chevron starts.
        QQuickItem* detail = qml.find("detail");
        // The leading tag of a detail row lines up with the group's chevron at x = 52.
        QCOMPARE(rectIn(qml.find("fate"), root).left(), rectIn(group->findChild<QQuickItem*>("chevron"), root).left());
        QCOMPARE(rectIn(qml.find("fate"), root).left(), 52.0);
        // The home prefix becomes "~". The file name is dropped and the folder keeps its trailing
        // slash.
        QCOMPARE(detail->findChild<QQuickItem*>("folderLine")->property("text").toString(), QStringLiteral("~/Pictures/Trip/"));
        QVERIFY(detail->findChild<QQuickItem*>("reveal")->isVisible());
        // A path outside home stays absolute.
        QCOMPARE(qml.find("dimmed")->findChild<QQuickItem*>("folderLine")->property("text").toString(),
                 QStringLiteral("/media/backup/"));
        // A dimmed row draws its name in the secondary text colour, and a normal row in the
        // primary one.
        QVERIFY(same(qml.find("dimmed")->findChild<QQuickItem*>("name")->property("color").value<QColor>(),
                     Palette::textSecondary()));
        QVERIFY(same(detail->findChild<QQuickItem*>("name")->property("color").value<QColor>(), Palette::textPrimary()));
        QQuickItem* bare = qml.find("bare");
        // With no path, the row shows neither the folder line nor the reveal button, and it is
        // shorter than a row with a path.
        QVERIFY(!bare->findChild<QQuickItem*>("folderLine")->isVisible());
        QVERIFY(!bare->findChild<QQuickItem*>("reveal")->isVisible());
        QVERIFY(bare->height() < detail->height());
        QTest::mouseMove(qml.window(), QPoint(630, 320));
        qml.savePng("kit-rows");
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    void placeholderIndicators()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Rectangle {
    color: Theme.background
    property var progress: null
    property bool busy: false
    property bool withAction: false
    ToolPlaceholder {
        objectName: "placeholder"
        anchors.fill: parent
        icon: "magnifyingglass"
        title: "Nothing found"
        detail: "No file of 100 MB or more in your home folder. Lower the minimum size in the filter above to see smaller files, or choose another folder to look in."
        progress: parent.progress
        isBusy: busy
        actionTitle: "Scan Again"
        action: withAction ? (() => {}) : null
        loaderDelay: 30
    }
})",
                                          {}, QSize(600, 360));
        QVERIFY(root);
        QQuickItem* placeholder = qml.find("placeholder");
        QQuickItem* bar = placeholder->findChild<QQuickItem*>("progressBar");
        QQuickItem* slot = placeholder->findChild<QQuickItem*>("loaderSlot");
        QQuickItem* symbol = placeholder->findChild<QQuickItem*>("symbol");
        QQuickItem* detail = placeholder->findChild<QQuickItem*>("detail");
        QQuickItem* action = placeholder->findChild<QQuickItem*>("action");
        // At first only the symbol shows. With a null action there is no action button.
        QVERIFY(symbol->isVisible() && !bar->isVisible() && !slot->isVisible());
        QVERIFY(!action->isVisible());
        // The detail text is at most 380 points wide, wraps onto more lines and is centred at x =
        // 300 in the 600-point window.
        QVERIFY(detail->width() <= 380);
        QVERIFY(detail->height() > 30); // wrapped, not cut
        QCOMPARE(rectIn(detail, root).center().x(), 300.0);
        qml.savePng("kit-placeholder-symbol");

        root->setProperty("withAction", true);
        QVERIFY(action->isVisible());

        // Busy: the loader slot keeps its 44 points; the loader shows after the delay.
        root->setProperty("busy", true);
        // Busy swaps the symbol for the loader slot, and the slot keeps its height before the
        // loader appears.
        QVERIFY(slot->isVisible() && !symbol->isVisible());
        QTRY_COMPARE(slot->height(), 44.0);
        // The loaderDelay child appears only once loaderDelay, 30 ms here, has passed.
        QQuickItem* delayed = slot->findChild<QQuickItem*>("loaderDelay");
        QVERIFY(delayed);
        QVERIFY(!delayed->property("shown").toBool());
        QTRY_VERIFY(delayed->property("shown").toBool());
        qml.savePng("kit-placeholder-busy");

        // Progress wins over busy; 0 is an empty bar of full width.
        root->setProperty("progress", 0.0);
        QVERIFY(bar->isVisible() && !slot->isVisible() && !symbol->isVisible());
        // At 0 the bar already has its full 220-point width with an empty fill.
        QTRY_COMPARE(bar->width(), 220.0);
        QCOMPARE(bar->findChild<QQuickItem*>("progressFill")->width(), 0.0);
        root->setProperty("progress", 0.5);
        // 0.5 fills half of the bar, which is 110 of 220 points.
        QCOMPARE(bar->findChild<QQuickItem*>("progressFill")->width(), 110.0);
        qml.savePng("kit-placeholder-progress");
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }

    // A pane of 100,000 rows over a TwoLevelModel loads, scrolls and expands
    // while only the rows on screen (and a few reused ones) are ever built.
    void hundredThousandRowPane()
    {
        FakeGroupsModel model;
        // 100,000 groups with three details each. Expanding one group adds exactly three rows.
        model.reset(FakeGroupsModel::make(100'000, 3));
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(kImports + R"(
Item {
    id: testRoot
    property var rows
    property int groupsBuilt: 0
    property int detailsBuilt: 0
    ToolPane {
        id: pane
        objectName: "pane"
        anchors.fill: parent
        title: "Duplicates"
        subtitle: "100,000 groups"
        columns: [{ title: "GROUP" }, { title: "SIZE", width: 90, alignment: Qt.AlignRight }]
        model: testRoot.rows
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: TwoLevelModel.Group
                ToolGroupRow {
                    required property var model
                    objectName: "groupRow"
                    width: ListView.view.width
                    title: model.title
                    isExpanded: model.isExpanded
                    expandAction: () => pane.model.toggleExpanded(model.groupIndex)
                    ByteText { bytes: model.bytes; size: 12; color: Theme.textSecondary }
                    Component.onCompleted: testRoot.groupsBuilt++
                }
            }
            DelegateChoice {
                roleValue: TwoLevelModel.Detail
                ToolDetailRow {
                    required property var model
                    objectName: "detailRow"
                    width: ListView.view.width
                    name: model.name
                    path: model.path
                    ByteText { bytes: model.bytes; size: 12 }
                    Component.onCompleted: testRoot.detailsBuilt++
                }
            }
        }
    }
})",
                                          {{"rows", QVariant::fromValue<QObject*>(&model)}}, QSize(800, 600));
        QVERIFY(root);
        // The pane's ListView, found by objectName "rows".
        QQuickItem* list = qml.find("pane")->findChild<QQuickItem*>("rows");
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 100'000);
        const auto built = [&] { return root->property("groupsBuilt").toInt() + root->property("detailsBuilt").toInt(); };
        // Estimates the rows in view as 30-point rows plus two partly shown ones. For example, a
        // list 500 points tall gives 16 + 2 = 18.
        const int onScreen = int(list->height() / 30) + 2;
        // Polled until at least the rows in view have been built. This proves the counters work
        // before the upper bound is tested.
        QTRY_VERIFY(root->property("groupsBuilt").toInt() >= onScreen - 2); // the counting works
        QVERIFY2(built() <= 2 * onScreen, qPrintable(QString::number(built())));
        // Every group starts collapsed, so no detail row exists yet.
        QCOMPARE(root->property("detailsBuilt").toInt(), 0);

        // Scroll to the middle and to the end: rows are reused, not rebuilt.
        for (int i = 0; i < 40; ++i) {
            // Forty jumps of 37 rows each, from 50,000 to 51,443. grab() renders a frame at each
            // position.
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 50'000 + 37 * i), Q_ARG(int, 0));
            qml.grab();
        }
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        qml.grab();
        // Even after the jumps and the move to the end, the total built stays within four screens
        // of rows.
        QVERIFY2(built() <= 4 * onScreen, qPrintable(QString::number(built())));

        // Expand the group at the top of the view by clicking it.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 70'000), Q_ARG(int, 0));
        qml.grab();
        // (300, 15) is the middle of the first 30-point row at the top of the view, which is group
        // 70,000.
        click(qml, list->mapToItem(root, QPointF(300, 15)));
        QVERIFY(model.isExpanded(70'000));
        // The three detail rows of group 70,000 are inserted after it.
        QCOMPARE(list->property("count").toInt(), 100'003);
        qml.grab();
        const QList<QQuickItem*> details = visibleNamed(list, QStringLiteral("detailRow"));
        // Exactly three visible detail rows, the first named after group 70,000 and detail 0.
        QCOMPARE(details.size(), 3);
        QCOMPARE(details.first()->property("name").toString(), QStringLiteral("file-70000-0.bin"));
        // Expanding builds at most the three new detail rows on top of the earlier bound.
        QVERIFY(built() <= 4 * onScreen + 3);
        qml.savePng("kit-long-list");

        // Collapse it again.
        click(qml, list->mapToItem(root, QPointF(300, 15)));
        QCOMPARE(list->property("count").toInt(), 100'000);
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }
};

// Supplies main() for this test class. The moc include is needed because the Q_OBJECT class is
// defined in this file.
MORVANE_TEST_MAIN(PaneComponentsTest)
#include "tst_panecomponents.moc"
