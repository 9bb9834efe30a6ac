/*
 * Unit tests for the pure rules behind the tool-pane kit, the Texts path helpers and MenuRules.
 * Most checks come as a pair of slots: a _data slot fills a QTest table row by row, and the slot
 * with the same name fetches each column and compares, so QtTest runs the check once per row.
 * Several checks call a static C++ rule and then the same rule through a PaneKit instance's
 * QML-facing overload, which takes QVariant or JS values, so both entry points must agree. The
 * reveal check swaps the global Workspace handler and puts it back before its captured list goes
 * out of scope.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "ViewTestTools.h"

#include "platform/Texts.h"
#include "platform/Workspace.h"
#include "ui/components/MenuRules.h"
#include "ui/components/Palette.h"
#include "ui/components/PaneKit.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QUrl>

using Progress = DeletionProgress;
using OptProgress = std::optional<Progress>;
// Q_DECLARE_METATYPE gives std::optional<Progress> a Qt meta-type, which QVariant needs before it
// can hold that type.
Q_DECLARE_METATYPE(OptProgress)

// The texts and rules of the tool-pane kit.
class PaneKitTest : public QObject {
    Q_OBJECT
private slots:
    // Every row only balances if 12 is taken for each gap between neighbouring columns. For
    // example, 600 minus 16, 90 and 120 leaves 374, and three gaps of 12 bring the sharing column
    // to 338. Likewise 524 minus 100 leaves 424, and one gap of 24 between three columns leaves
    // 400, split as 200 each.
    void columnWidths_data()
    {
        QTest::addColumn<QVariantList>("columns");
        QTest::addColumn<qreal>("contentWidth");
        QTest::addColumn<QList<qreal>>("widths");
        // Each column is a map with a dummy title, so only its width varies between rows.
        const auto col = [](QVariant width) { return QVariantMap{{"title", "T"}, {"width", width}}; };
        // A default-constructed QVariant is invalid; the kit must read it as having no width, so
        // the column shares what is left.
        const QVariant sharing; // no width
        QTest::addRow("no columns") << QVariantList{} << 500.0 << QList<qreal>{};
        QTest::addRow("one sharing column takes everything") << QVariantList{col(sharing)} << 500.0 << QList<qreal>{500};
        QTest::addRow("fixed columns keep their widths, one shares the rest")
            << QVariantList{col(16), col(sharing), col(90), col(120)} << 600.0 << QList<qreal>{16, 338, 90, 120};
        QTest::addRow("two sharing columns split the rest equally")
            << QVariantList{col(sharing), col(100), col(sharing)} << 524.0 << QList<qreal>{200, 100, 200};
        QTest::addRow("an empty-titled fixed column still takes its width")
            << QVariantList{QVariantMap{{"title", ""}, {"width", 16}}, col(sharing)} << 100.0 << QList<qreal>{16, 72};
        // Here 500 minus 600 minus two gaps of 12 is negative, and the expected widths require the
        // share to be clamped at 0, not made negative.
        QTest::addRow("fixed columns wider than the row leave sharing ones at 0")
            << QVariantList{col(300), col(sharing), col(300)} << 500.0 << QList<qreal>{300, 0, 300};
        // With a null width the row works out as 112 minus 50 minus one gap of 12, which is 50.
        QTest::addRow("null width counts as sharing") << QVariantList{col(QVariant::fromValue(nullptr)), col(50)} << 112.0
                                                     << QList<qreal>{50, 50};
        // The -20 is treated as 0, so the sharing column gets 112 minus 12, which is 100.
        QTest::addRow("negative width counts as 0") << QVariantList{col(-20), col(sharing)} << 112.0 << QList<qreal>{0, 100};
        QTest::addRow("only fixed columns") << QVariantList{col(40), col(60)} << 1000.0 << QList<qreal>{40, 60};
    }
    // The static path turns the variants into ColumnSpec values before computing. The instance
    // overload takes the raw QVariant and returns a QVariantList, so the expected qreal list is
    // rebuilt as variants for the second comparison.
    void columnWidths()
    {
        QFETCH(QVariantList, columns);
        QFETCH(qreal, contentWidth);
        QFETCH(QList<qreal>, widths);
        QCOMPARE(PaneKit::columnWidths(PaneKit::columnsFrom(columns), contentWidth), widths);
        // The same through QML's entry point, as plain numbers.
        PaneKit kit;
        QVariantList fromQml;
        for (qreal w : widths)
            fromQml << w;
        QCOMPARE(kit.columnWidths(QVariant(columns), contentWidth), fromQml);
    }

    void columnsFromQml()
    {
        // Columns written in QML arrive as JS values; titles and alignment are read from them.
        QJSEngine js;
        // The alignment is spliced in as a plain integer, because Qt::AlignRight has no name
        // inside the JS engine.
        const QJSValue list = js.evaluate(QStringLiteral("[{title: 'NAME'}, {title: 'SIZE', width: 90, alignment: %1}]")
                                              .arg(int(Qt::AlignRight)));
        const QList<ColumnSpec> specs = PaneKit::columnsFrom(QVariant::fromValue(list));
        QCOMPARE(specs.size(), 2);
        QCOMPARE(specs[0].title, QStringLiteral("NAME"));
        // A column with no width key yields an empty optional, which is what marks it as sharing.
        QVERIFY(!specs[0].width);
        QCOMPARE(specs[1].width.value_or(-1), 90.0);
        PaneKit kit;
        QCOMPARE(kit.columnAlignment(QVariantMap{{"alignment", int(Qt::AlignRight)}}), int(Qt::AlignRight));
        // Only the horizontal part of the flags counts: trailing combined with vertical centring
        // must come back as plain AlignRight.
        QCOMPARE(kit.columnAlignment(QVariantMap{{"alignment", int(Qt::AlignTrailing | Qt::AlignVCenter)}}),
                 int(Qt::AlignRight));
        // A column with no alignment key falls back to left alignment.
        QCOMPARE(kit.columnAlignment(QVariantMap{{"title", "X"}}), int(Qt::AlignLeft));
    }

    // The state depends only on how the selected count compares with the total. Zero is None,
    // anything short of the total is Partial, and reaching or passing the total is All. An empty
    // group is None, not All.
    void selectionStates_data()
    {
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("filled");
        QTest::addRow("nothing selected") << qint64(0) << qint64(4) << int(SelectionState::None) << "" << false;
        QTest::addRow("some selected") << qint64(1) << qint64(4) << int(SelectionState::Partial) << "minus" << true;
        QTest::addRow("all but one") << qint64(3) << qint64(4) << int(SelectionState::Partial) << "minus" << true;
        QTest::addRow("all selected") << qint64(4) << qint64(4) << int(SelectionState::All) << "checkmark" << true;
        QTest::addRow("empty group") << qint64(0) << qint64(0) << int(SelectionState::None) << "" << false;
        QTest::addRow("more selected than members") << qint64(5) << qint64(4) << int(SelectionState::All) << "checkmark"
                                                    << true;
    }
    // The symbol and fill are looked up from the state number, so they follow the state, not the
    // counts. Partial shows "minus", All shows "checkmark", and None shows an empty symbol and no
    // fill.
    void selectionStates()
    {
        QFETCH(qint64, selected);
        QFETCH(qint64, total);
        QFETCH(int, state);
        QFETCH(QString, symbol);
        QFETCH(bool, filled);
        QCOMPARE(int(PaneKit::selectionState(selected, total)), state);
        QCOMPARE(PaneKit::selectionSymbol(state), symbol);
        QCOMPARE(PaneKit::selectionFilled(state), filled);
    }

    // Both rows fit a corner radius of a quarter of the box size: 14 gives 3.5 and 16 gives 4. The
    // glyph is 0.62 of the size: 14 × 0.62 is 8.68. Exact QCOMPARE on qreal relies on QtTest's
    // fuzzy comparison for floating-point values.
    void selectionBoxGeometry()
    {
        QCOMPARE(PaneKit::selectionCornerRadius(14), 3.5);
        QCOMPARE(PaneKit::selectionGlyphSize(14), 8.68);
        QCOMPARE(PaneKit::selectionCornerRadius(16), 4.0);
    }

    void tagTexts()
    {
        // safetyText accepts both the SafetyLevel enum and the integer of a Safety value, so QML
        // can pass either one.
        QCOMPARE(PaneKit::safetyText(SafetyLevel::safe), QStringLiteral("Safe"));
        QCOMPARE(PaneKit::safetyText(SafetyLevel::caution), QStringLiteral("Review"));
        QCOMPARE(PaneKit::safetyText(int(Safety::Safe)), QStringLiteral("Safe"));
        QCOMPARE(PaneKit::safetyText(int(Safety::Caution)), QStringLiteral("Review"));
        QCOMPARE(PaneKit::fateText(Fate::Keep), QStringLiteral("KEEP"));
        QCOMPARE(PaneKit::fateText(Fate::Delete), QStringLiteral("DELETE"));
        QCOMPARE(PaneKit::fateText(int(Fate::Locked)), QStringLiteral("LOCKED"));
        QCOMPARE(PaneKit::fateColor(int(Fate::Locked)).rgba(), Palette::textTertiary().rgba());
        // A zero size reads "Zero KB". A negative 1500 bytes rounds to whole kilobytes with its
        // sign kept, giving "-2 KB".
        QCOMPARE(PaneKit::byteText(0), QStringLiteral("Zero KB"));
        QCOMPARE(PaneKit::byteText(-1500), QStringLiteral("-2 KB"));
        // The chevron points down when its argument is true and right when it is false.
        QCOMPARE(PaneKit::chevronSymbol(true), QStringLiteral("chevron.down"));
        QCOMPARE(PaneKit::chevronSymbol(false), QStringLiteral("chevron.right"));
    }

    // The "taken" column says whether the disclosure claims the key at all. Space and Down stay
    // unclaimed, so they reach the selection box and the list's own navigation.
    void disclosureKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("isExpanded");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("toggles");
        // Right only opens and Left only closes. Pressed on a group already in that state, the key
        // is still taken but toggles nothing, so it does not fall through to other handlers.
        QTest::addRow("right opens a closed group") << int(Qt::Key_Right) << false << true << true;
        QTest::addRow("right leaves an open group") << int(Qt::Key_Right) << true << true << false;
        QTest::addRow("left closes an open group") << int(Qt::Key_Left) << true << true << true;
        QTest::addRow("left leaves a closed group") << int(Qt::Key_Left) << false << true << false;
        QTest::addRow("return toggles") << int(Qt::Key_Return) << true << true << true;
        QTest::addRow("enter toggles") << int(Qt::Key_Enter) << false << true << true;
        QTest::addRow("space is the box's") << int(Qt::Key_Space) << false << false << false;
        QTest::addRow("down moves on") << int(Qt::Key_Down) << true << false << false;
    }
    void disclosureKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, isExpanded);
        QFETCH(bool, taken);
        QFETCH(bool, toggles);
        QCOMPARE(PaneKit::isDisclosureKey(key), taken);
        QCOMPARE(PaneKit::togglesDisclosure(key, isExpanded), toggles);
    }

    // The shown text is the folder holding the path, always ending in a slash. Home is replaced by
    // "~" only when it matches whole leading components with matching case. A path equal to home
    // shows its parent, "/home/".
    void displayPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        QTest::addRow("file directly in home") << "/home/al/notes.txt" << "/home/al" << "~/";
        QTest::addRow("file in a subfolder of home") << "/home/al/docs/a/b.pdf" << "/home/al" << "~/docs/a/";
        QTest::addRow("file outside home") << "/var/log/system.log" << "/home/al" << "/var/log/";
        // "/home/al" is a string prefix of "/home/alice", but not on a component boundary, so no
        // tilde may appear.
        QTest::addRow("home's name is a prefix of another folder") << "/home/alice/docs/x" << "/home/al"
                                                                   << "/home/alice/docs/";
        // A match in the middle of the path does not count; only a leading match is replaced.
        QTest::addRow("home's path appears later in the path") << "/mnt/home/al/x" << "/home/al" << "/mnt/home/al/";
        QTest::addRow("file in the root folder") << "/vmlinuz" << "/home/al" << "/";
        QTest::addRow("the home folder itself") << "/home/al" << "/home/al" << "/home/";
        // A trailing slash is dropped first, so "/home/al/docs/" is treated as the item "docs"
        // inside home, giving "~/".
        QTest::addRow("a folder with a trailing slash") << "/home/al/docs/" << "/home/al" << "~/";
        QTest::addRow("home with a trailing slash") << "/home/al/docs/x" << "/home/al/" << "~/docs/";
        QTest::addRow("case-sensitive") << "/home/AL/x" << "/home/al" << "/home/AL/";
        // Home "/" or an empty home would match every path, so neither may cause any replacement.
        QTest::addRow("home is / replaces nothing") << "/usr/bin/ls" << "/" << "/usr/bin/";
        QTest::addRow("empty home replaces nothing") << "/usr/bin/ls" << "" << "/usr/bin/";
        QTest::addRow("unicode names") << "/home/al/Fotos \u00e9t\u00e9/\u65e5\u672c.jpg" << "/home/al"
                                       << "~/Fotos \u00e9t\u00e9/";
        QTest::addRow("empty path") << "" << "/home/al" << "";
    }
    void displayPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(Texts::displayPath(path, home), shown);
    }

    // Unlike displayPath, tildePath keeps the whole path rather than its folder, and home itself
    // becomes a bare "~".
    void tildePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addRow("home") << "/home/al" << "~";
        QTest::addRow("below home") << "/home/al/Library/Caches" << "~/Library/Caches";
        QTest::addRow("sibling with home as prefix") << "/home/alice" << "/home/alice";
        QTest::addRow("outside") << "/opt/x" << "/opt/x";
        QTest::addRow("root") << "/" << "/";
    }
    void tildePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(Texts::tildePath(path, QStringLiteral("/home/al")), shown);
    }

    // The QML entry point takes paths and file URLs and reads the real home folder.
    void displayPathFromQml()
    {
        // FixtureHome supplies fx.home(), and the expectations below only hold if the kit reads
        // that folder as home.
        FixtureHome fx;
        const QString file = fx.home() + QStringLiteral("/Downloads/big file.iso");
        QCOMPARE(PaneKit::displayPath(file), QStringLiteral("~/Downloads/"));
        QCOMPARE(PaneKit::displayPath(QUrl::fromLocalFile(file)), QStringLiteral("~/Downloads/"));
        // The file URL as text must be parsed back to a local path. A URL with another scheme, or
        // an empty variant, gives an empty string instead of a path.
        QCOMPARE(PaneKit::displayPath(QUrl::fromLocalFile(file).toString()), QStringLiteral("~/Downloads/"));
        QCOMPARE(PaneKit::displayPath(QStringLiteral("/etc/hosts")), QStringLiteral("/etc/"));
        QCOMPARE(PaneKit::tildePath(QUrl::fromLocalFile(fx.home() + QStringLiteral("/Downloads"))), QStringLiteral("~/Downloads"));
        // Appending "x" makes a sibling folder whose name merely starts with home's name, so it
        // comes back unchanged.
        QCOMPARE(PaneKit::tildePath(fx.home() + QStringLiteral("x/Downloads")), fx.home() + QStringLiteral("x/Downloads"));
        QCOMPARE(PaneKit::displayPath(QUrl(QStringLiteral("https://example.com/a/b"))), QString());
        QCOMPARE(PaneKit::displayPath(QVariant()), QString());
    }

    void revealGoesThroughTheWorkspace()
    {
        QStringList calls;
        // The handler stands in for the real workspace and records each action and path it
        // receives. Returning true makes the forwarded reveals report success.
        Workspace::setHandler([&](Workspace::Action action, const QString& path) {
            calls << QStringLiteral("%1 %2").arg(int(action)).arg(path);
            return true;
        });
        QVERIFY(PaneKit::reveal(QStringLiteral("/home/al/a b.txt")));
        QVERIFY(PaneKit::reveal(QUrl::fromLocalFile(QStringLiteral("/tmp/x"))));
        // The non-file URL and the empty string must return false without reaching the handler,
        // which is why exactly two calls are expected.
        QVERIFY(!PaneKit::reveal(QUrl(QStringLiteral("https://example.com/x"))));
        QVERIFY(!PaneKit::reveal(QString()));
        // The lambda captures the local list by reference, so it must be removed before the list
        // is destroyed; a handler left installed would write to a dead object.
        Workspace::setHandler({});
        const int reveal = int(Workspace::Action::Reveal);
        QCOMPARE(calls, (QStringList{QStringLiteral("%1 /home/al/a b.txt").arg(reveal), QStringLiteral("%1 /tmp/x").arg(reveal)}));
        // The tooltip names the system's file manager.
        {
            // Each SelectedTable lives only for its own block, so the two platform selections do
            // not overlap.
            SelectedTable table(Places::Table::macOS);
            QCOMPARE(PaneKit::revealHelp(), QStringLiteral("Show in Finder"));
        }
        {
            SelectedTable table(Places::Table::Linux);
            QCOMPARE(PaneKit::revealHelp(), QStringLiteral("Show in File Manager"));
        }
    }

    // The action shows only with a non-empty title and an action to run. While busy, the title
    // reads "Stop" whether or not a title was given.
    void headerAction_data()
    {
        QTest::addColumn<QString>("actionTitle");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("isBusy");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addRow("idle with title and action") << "Scan" << true << false << true << "Scan";
        QTest::addRow("busy reads Stop") << "Scan" << true << true << true << "Stop";
        QTest::addRow("title without action") << "Scan" << false << false << false << "Scan";
        QTest::addRow("action without title") << "" << true << true << false << "Stop";
    }
    void headerAction()
    {
        QFETCH(QString, actionTitle);
        QFETCH(bool, hasAction);
        QFETCH(bool, isBusy);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        QCOMPARE(PaneKit::showsHeaderAction(actionTitle, hasAction), shown);
        QCOMPARE(PaneKit::headerActionTitle(isBusy, actionTitle), title);
    }

    // The bar shows only when the first argument is true and the second false; every other
    // combination hides it.
    void busyBar()
    {
        QVERIFY(PaneKit::showsBusyBar(true, false));
        QVERIFY(!PaneKit::showsBusyBar(true, true));
        QVERIFY(!PaneKit::showsBusyBar(false, false));
        QVERIFY(!PaneKit::showsBusyBar(false, true));
    }

    // A list the keys walk keeps a current row while it has rows; a
    // removal that left the index past the end gives the last row.
    void currentRow_data()
    {
        // The current row is clamped into 0 to count minus 1. A current row of -1 with rows
        // becomes 0, and a count of 0 gives -1 whatever the current row was.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("within");
        QTest::addRow("inside stays") << 2 << 5 << 2;
        QTest::addRow("past the end after a removal: the last row") << 3 << 1 << 0;
        QTest::addRow("none while there are rows: the first") << -1 << 4 << 0;
        QTest::addRow("no rows: none") << 3 << 0 << -1;
    }
    void currentRow()
    {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, within);
        QCOMPARE(PaneKit::currentRowWithin(current, count), within);
    }

    // A menu's entries read as texts or maps; it opens on the current entry,
    // else on the first that is no divider.
    void menuRules_data()
    {
        // A divider is a map whose id and title are both empty. Unlike currentRowWithin, an index
        // past the end restarts at the first usable entry rather than clamping to the last.
        QTest::addColumn<QVariantList>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("start");
        const QVariantMap divider{{"id", ""}, {"title", ""}};
        const QVariantMap about{{"id", "about"}, {"title", "About"}};
        const QVariantList rules{"Newest copy", "Oldest copy", "Shallowest path"};
        QTest::addRow("the current entry") << rules << 1 << 1;
        QTest::addRow("none current: the first") << rules << -1 << 0;
        QTest::addRow("past the end: the first") << rules << 7 << 0;
        // The divider at 0 is skipped, so the menu opens on "About" at index 1.
        QTest::addRow("a divider current: the first entry") << QVariantList{divider, about} << 0 << 1;
        QTest::addRow("only dividers: none") << QVariantList{divider} << 0 << -1;
        QTest::addRow("no entries: none") << QVariantList{} << 0 << -1;
    }
    void menuRules()
    {
        QFETCH(QVariantList, entries);
        QFETCH(int, current);
        QFETCH(int, start);
        QCOMPARE(MenuRules::startIndex(current, entries), start);
    }

    // Entries are either plain strings or maps. A plain string is its own title and has no
    // shortcut.
    void menuEntries()
    {
        const QVariantMap command{{"id", "settings"}, {"title", "Settings\u2026"}, {"shortcut", "Ctrl+,"}};
        QCOMPARE(MenuRules::title(command), QString("Settings\u2026"));
        QCOMPARE(MenuRules::shortcut(command), QString("Ctrl+,"));
        // The object name is the prefix plus the id when there is one. The threshold map has no
        // id, so its title is used instead.
        QCOMPARE(MenuRules::objectName("command.", command), QString("command.settings"));
        QVERIFY(!MenuRules::isDivider(command));
        QVERIFY(MenuRules::isDivider(QVariantMap{{"id", ""}, {"title", ""}}));
        const QVariantMap threshold{{"title", "50 MB"}, {"value", 50.0}};
        QCOMPARE(MenuRules::objectName("threshold ", threshold), QString("threshold 50 MB"));
        QCOMPARE(MenuRules::title(QString("Oldest copy")), QString("Oldest copy"));
        QCOMPARE(MenuRules::shortcut(QString("Oldest copy")), QString());
        QCOMPARE(MenuRules::objectName("keepRule ", QString("Oldest copy")), QString("keepRule Oldest copy"));
    }

    // Progress fields run completed, total, current name and bytes freed, the same order as the JS
    // object further down. The line shows completed plus one, capped at total: 2 of 4 reads "3 of
    // 4" and 7 of 5 reads "5 of 5". The bar is completed over total, capped at 1, and 0 when total
    // is 0.
    void footerProgress_data()
    {
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<QString>("line");
        QTest::addColumn<qreal>("bar");
        QTest::addColumn<QString>("name");
        QTest::addRow("start of a batch of five") << Progress{0, 5, "", 0} << "Removing 1 of 5 \u00b7 Zero KB so far" << 0.0
                                                  << "Starting\u2026";
        // Byte counts use steps of 1000: 1,500,000 reads "1.5 MB" and 10 reads "10 bytes".
        QTest::addRow("half way") << Progress{2, 4, "cache.db", 1'500'000} << "Removing 3 of 4 \u00b7 1.5 MB so far" << 0.5
                                  << "cache.db";
        QTest::addRow("last item finished") << Progress{5, 5, "e.bin", 5'000'000} << "Removing 5 of 5 \u00b7 5 MB so far"
                                            << 1.0 << "e.bin";
        // With a total of 0 the line keeps "0 of 0", since the capped count can't exceed the
        // total. The bar stays at 0 rather than dividing by zero.
        QTest::addRow("empty batch") << Progress{0, 0, "", 0} << "Removing 0 of 0 \u00b7 Zero KB so far" << 0.0
                                     << "Starting\u2026";
        QTest::addRow("more completed than total") << Progress{7, 5, "x", 10} << "Removing 5 of 5 \u00b7 10 bytes so far"
                                                   << 1.0 << "x";
    }
    void footerProgress()
    {
        QFETCH(Progress, progress);
        QFETCH(QString, line);
        QFETCH(qreal, bar);
        QFETCH(QString, name);
        QCOMPARE(PaneKit::footerProgressLine(progress), line);
        QCOMPARE(PaneKit::footerBarValue(progress), bar);
        QCOMPARE(PaneKit::footerNameLine(progress), name);
        // The same through the QML form of a progress value.
        PaneKit kit;
        // progressValue turns the struct into the variant form QML holds. The instance overloads
        // must read it back to the same texts and bar value.
        const QVariant value = PaneKit::progressValue(progress);
        QCOMPARE(kit.footerProgressLine(value), line);
        QCOMPARE(kit.footerBarValue(value), bar);
        QCOMPARE(kit.footerNameLine(value), name);
    }

    // The look depends only on being busy and on having progress. Progress while not busy is stale
    // and ignored, so it stays Resting. The button reads "Working…" and is disabled while busy.
    // Stop shows only while busy and when one is offered.
    void footerLooks_data()
    {
        QTest::addColumn<bool>("isBusy");
        QTest::addColumn<bool>("hasProgress");
        QTest::addColumn<bool>("isEnabled");
        QTest::addColumn<bool>("hasStop");
        QTest::addColumn<int>("look");
        QTest::addColumn<QString>("buttonTitle");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<bool>("stop");
        QTest::addRow("resting, enabled") << false << false << true << true << int(PaneKit::Resting) << "Move to Trash"
                                          << true << false;
        QTest::addRow("resting, disabled") << false << false << false << false << int(PaneKit::Resting)
                                           << "Move to Trash" << false << false;
        QTest::addRow("resting with a stale progress") << false << true << true << true << int(PaneKit::Resting)
                                                       << "Move to Trash" << true << false;
        QTest::addRow("busy without progress, with Stop") << true << false << true << true << int(PaneKit::BusyResting)
                                                          << "Working\u2026" << false << true;
        QTest::addRow("busy without progress, no Stop") << true << false << true << false << int(PaneKit::BusyResting)
                                                        << "Working\u2026" << false << false;
        QTest::addRow("removing") << true << true << true << true << int(PaneKit::Removing) << "Working\u2026" << false
                                  << true;
    }
    void footerLooks()
    {
        QFETCH(bool, isBusy);
        QFETCH(bool, hasProgress);
        QFETCH(bool, isEnabled);
        QFETCH(bool, hasStop);
        QFETCH(int, look);
        QFETCH(QString, buttonTitle);
        QFETCH(bool, buttonEnabled);
        QFETCH(bool, stop);
        // Every row with progress uses the same value, because only its presence matters to the
        // look.
        const OptProgress progress = hasProgress ? OptProgress(Progress{1, 3, "a", 1}) : std::nullopt;
        QCOMPARE(int(PaneKit::footerLook(isBusy, progress)), look);
        PaneKit kit;
        QCOMPARE(kit.footerLook(isBusy, progress ? QVariant(PaneKit::progressValue(*progress)) : QVariant()), look);
        QCOMPARE(PaneKit::footerButtonTitle(isBusy, QStringLiteral("Move to Trash")), buttonTitle);
        QCOMPARE(PaneKit::footerButtonEnabled(isBusy, isEnabled), buttonEnabled);
        QCOMPARE(PaneKit::footerShowsStop(isBusy, hasStop), stop);
    }

    void progressFromQmlValues()
    {
        PaneKit kit;
        // An invalid variant and a C++ nullptr both convert to no progress.
        QVERIFY(!PaneKit::progressFrom(QVariant()));
        QVERIFY(!PaneKit::progressFrom(QVariant::fromValue(nullptr)));
        QJSEngine js;
        const QJSValue object = js.evaluate(QStringLiteral("({completed: 1, total: 2, currentName: 'a', freed: 3000})"));
        const auto p = PaneKit::progressFrom(QVariant::fromValue(object));
        QVERIFY(p);
        QCOMPARE(*p, (Progress{1, 2, "a", 3000}));
        // JS null and undefined arrive wrapped in a QJSValue, and must also count as no progress,
        // so a busy footer stays BusyResting rather than Removing.
        QCOMPARE(kit.footerLook(true, QVariant::fromValue(js.evaluate("null"))), int(PaneKit::BusyResting));
        QCOMPARE(kit.footerLook(true, QVariant::fromValue(js.evaluate("undefined"))), int(PaneKit::BusyResting));
    }

    // A dashed chip ignores selection: it has a transparent fill, an outline of white at alpha
    // 0.25, and the subtitle colour. Other chips use white fill at 0.04, or 0.10 when selected,
    // with a fully transparent white outline.
    void chipStyles_data()
    {
        QTest::addColumn<bool>("isSelected");
        QTest::addColumn<bool>("isDashed");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<QColor>("title");
        // The helper builds white with a given alpha, so the colours compare exactly, alpha
        // included.
        const auto white = [](float a) { QColor c = Qt::white; c.setAlphaF(a); return c; };
        const QColor primary = Palette::textPrimary();
        const QColor subtitle = Palette::textSubtitle();
        QTest::addRow("plain") << false << false << white(0.04f) << white(0) << false << primary;
        QTest::addRow("selected") << true << false << white(0.10f) << white(0) << false << primary;
        QTest::addRow("dashed") << false << true << QColor(Qt::transparent) << white(0.25f) << true << subtitle;
        QTest::addRow("dashed ignores selection") << true << true << QColor(Qt::transparent) << white(0.25f) << true
                                                  << subtitle;
    }
    void chipStyles()
    {
        QFETCH(bool, isSelected);
        QFETCH(bool, isDashed);
        QFETCH(QColor, fill);
        QFETCH(QColor, outline);
        QFETCH(bool, dashed);
        QFETCH(QColor, title);
        const ChipStyle style = PaneKit::chipStyle(isSelected, isDashed);
        QCOMPARE(style.fill, fill);
        QCOMPARE(style.outline, outline);
        QCOMPARE(style.dashed, dashed);
        QCOMPARE(style.title, title);
    }

    // Any finite progress number shows the bar, whether busy or not. Without one, busy shows the
    // loader and idle shows the symbol. The value is capped at 1 and is 0 when there is no
    // progress.
    void placeholderIndicator_data()
    {
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<bool>("isBusy");
        QTest::addColumn<int>("indicator");
        QTest::addColumn<qreal>("value");
        QTest::addRow("progress while busy shows the bar") << QVariant(0.4) << true << int(PaneKit::ProgressIndicator)
                                                           << 0.4;
        QTest::addRow("progress of 0 shows an empty bar") << QVariant(0.0) << false << int(PaneKit::ProgressIndicator)
                                                          << 0.0;
        QTest::addRow("progress above 1 is capped") << QVariant(1.7) << false << int(PaneKit::ProgressIndicator) << 1.0;
        QTest::addRow("busy without progress shows the loader") << QVariant() << true << int(PaneKit::LoaderIndicator)
                                                                << 0.0;
        QTest::addRow("null progress counts as none") << QVariant::fromValue(nullptr) << true
                                                      << int(PaneKit::LoaderIndicator) << 0.0;
        // NaN is treated like missing progress, so an idle placeholder falls back to the symbol,
        // and the value reads 0.
        QTest::addRow("NaN counts as none") << QVariant(qQNaN()) << false << int(PaneKit::SymbolIndicator) << 0.0;
        QTest::addRow("idle shows the symbol") << QVariant() << false << int(PaneKit::SymbolIndicator) << 0.0;
    }
    void placeholderIndicator()
    {
        QFETCH(QVariant, progress);
        QFETCH(bool, isBusy);
        QFETCH(int, indicator);
        QFETCH(qreal, value);
        PaneKit kit;
        QCOMPARE(int(kit.placeholderIndicator(progress, isBusy)), indicator);
        QCOMPARE(PaneKit::placeholderProgress(progress), value);
    }

    // The action shows only with a non-empty title and a true second argument.
    void placeholderAction()
    {
        QVERIFY(PaneKit::showsPlaceholderAction(QStringLiteral("Scan Again"), true));
        QVERIFY(!PaneKit::showsPlaceholderAction(QStringLiteral("Scan Again"), false));
        QVERIFY(!PaneKit::showsPlaceholderAction(QString(), true));
    }
};

MORVANE_TEST_MAIN(PaneKitTest)
#include "tst_panekit.moc"
