/*
 * Checks that the symbol table behind the icon component covers every symbol name the application
 * uses, both from the fixed list below and from name literals found in the QML sources. It also
 * checks that each table entry maps to a ligature the icon font shapes into exactly one real
 * glyph. The helper shape() lays text out in the icon family and returns its glyph indexes, or an
 * empty list when any run falls back to another font, so a misspelled ligature shows up as zero or
 * several glyphs. Further slots check the table's byte order and uniqueness, the size and weight
 * mapping, the single warning for an unknown name, and a rendered SymbolIcon.
 */
#include "TestMain.h"
#include "TestPaths.h"

#include "QmlHarness.h"

#include "ui/components/Fonts.h"
#include "ui/components/Symbols.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace {

// Every system-symbol name that the application's screens and models use:
// smart-scan categories, sidebar sections and rows, table cells and rows,
// banners, placeholders, the System Data subcategories, the tool panes, the
// menu-bar popover, the update settings and the Full Disk Access sheet.
const QStringList kUsedNames = {
    "app.badge.fill", "archivebox.fill", "arrow.clockwise", "arrow.down.circle.fill",
    "arrow.triangle.2.circlepath", "arrow.uturn.backward", "bookmark.fill", "building.columns.fill",
    "chart.bar.fill", "checkmark", "checkmark.circle", "checkmark.circle.fill", "checkmark.shield.fill",
    "chevron.down", "chevron.left", "chevron.right", "circle.dashed", "clock.arrow.2.circlepath",
    "cpu.fill", "cylinder.fill", "doc.badge.clock.fill", "doc.on.doc", "doc.text.fill",
    "doc.text.magnifyingglass", "envelope.fill", "exclamationmark.triangle.fill", "externaldrive",
    "externaldrive.fill", "folder", "folder.fill", "gear", "gearshape", "gearshape.fill", "globe",
    "hammer.fill", "icloud.and.arrow.up.fill", "icloud.fill", "iphone", "lock.shield.fill", "macwindow",
    "magnifyingglass", "memorychip", "memorychip.fill", "minus", "mug.fill", "safari.fill", "shield",
    "shippingbox.and.arrow.backward.fill", "shippingbox.fill", "square.dashed", "square.stack.3d.up.fill",
    "stethoscope", "trash", "trash.fill", "wrench.and.screwdriver.fill", "xmark", "xmark.circle",
};

// The glyphs the icon font shapes a text into.
QList<quint32> shape(const QString& text)
{
    // Any pixel size serves here: only the glyph indexes are read, never their geometry.
    QFont font(Fonts::iconFamily());
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    // One line with no width limit holds the whole text, so glyphRuns() covers every character of
    // it.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // A run whose raw font is not the icon family was drawn by font fallback; returning an
        // empty list makes size() 0, which fails the one-glyph check.
        if (run.rawFont().familyName() != Fonts::iconFamily())
            return {};  // drawn by a fallback font: the icon font lacks it
        glyphs << run.glyphIndexes();
    }
    return glyphs;
}

// Symbol names written as literals in the QML sources: the `name:` binding of
// every SymbolIcon block (all quoted texts in it, so that conditional names
// count too).
QStringList namesInQmlSources()
{
    QStringList names;
    // The body pattern admits no braces, so only SymbolIcon blocks without a nested object match,
    // and their names are the only ones collected.
    const QRegularExpression block(QStringLiteral("SymbolIcon\\s*\\{([^{}]*)\\}"));
    // Everything after `name:` up to a newline or semicolon is kept, so for `cond ? "a" : "b"` the
    // literal pattern below yields both "a" and "b".
    const QRegularExpression nameLine(QStringLiteral("\\bname\\s*:\\s*([^\\n;]*)"));
    const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
    // Every .qml file under src is walked recursively; a file that cannot be opened is skipped
    // rather than failing the test.
    QDirIterator it(MorvaneTest::sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& b : block.globalMatch(text)) {
            for (const auto& n : nameLine.globalMatch(b.captured(1))) {
                for (const auto& l : literal.globalMatch(n.captured(1)))
                    names << l.captured(1);
            }
        }
    }
    return names;
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void everyUsedNameHasAnIcon()
    {
        for (const QString& name : kUsedNames)
            QVERIFY2(Symbols::contains(name), qPrintable(name + " has no icon"));
    }

    // One data row per table entry, named after the symbol, so a failing row names the broken
    // symbol.
    void everyIconIsOneGlyphOfTheFont_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : Symbols::names())
            QTest::addRow("%s", qPrintable(name)) << name;
    }

    void everyIconIsOneGlyphOfTheFont()
    {
        QFETCH(QString, name);
        const QString ligature = Symbols::ligature(name);
        QVERIFY(!ligature.isEmpty());
        const QList<quint32> glyphs = shape(ligature);
        QVERIFY2(glyphs.size() == 1, qPrintable(QStringLiteral("\"%1\" shapes into %2 glyphs").arg(ligature).arg(glyphs.size())));
        // Glyph index 0 is the font's missing-glyph (notdef) shape, which would pass the count
        // check but draw nothing useful.
        QVERIFY2(glyphs.first() != 0, qPrintable(ligature + " is the missing glyph"));
    }

    void misspelledLigatureIsCaught()
    {
        // The check above fails for a name the font does not know.
        QVERIFY(shape(QStringLiteral("delete_outlines")).size() != 1);
        // The correct spelling must shape into one glyph, so the failure above comes from the
        // misspelling and not from shape() itself.
        QVERIFY(shape(QStringLiteral("delete_outline")).size() == 1);
    }

    void tableIsSortedAndUnique()
    {
        const QStringList names = Symbols::names();
        // Order is by UTF-8 bytes rather than by QString comparison, so the table must be sorted
        // bytewise, for example "chevron.down" before "chevron.left".
        QVERIFY(std::is_sorted(names.begin(), names.end(),
                               [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); }));
        // The set drops duplicates, so equal sizes mean no name appears twice.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    }

    void filledAndOutlineVariants_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("filled");
        QTest::addRow("trash") << "trash" << "trash.fill";
        QTest::addRow("checkmark.circle") << "checkmark.circle" << "checkmark.circle.fill";
        QTest::addRow("folder") << "folder" << "folder.fill";
    }

    void filledAndOutlineVariants()
    {
        QFETCH(QString, outline);
        QFETCH(QString, filled);
        // An outline name and its ".fill" name must map to different ligatures, or both would draw
        // the same icon.
        QVERIFY(Symbols::ligature(outline) != Symbols::ligature(filled));
    }

    void unknownNameDrawsNothingAndWarnsOnce()
    {
        // Both lookups of the same unknown name fall under this one expected warning, which is how
        // the once-only rule is checked.
        MorvaneTest::expectWarning(QRegularExpression(QStringLiteral("no icon for the symbol \"no.such.symbol\"")));
        QCOMPARE(Symbols::ligature(QStringLiteral("no.such.symbol")), QString());
        QCOMPARE(Symbols::ligature(QStringLiteral("no.such.symbol")), QString());
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
        // An empty name also gives an empty ligature.
        QCOMPARE(Symbols::ligature(QString()), QString());
    }

    void sizesAndWeights()
    {
        // The expected sizes fit a factor of 1.2 with rounding (13 → 15.6 → 16, 30 → 36), and 0
        // still gives at least 1.
        QCOMPARE(Symbols::pixelSize(13), 16);
        QCOMPARE(Symbols::pixelSize(10), 12);
        QCOMPARE(Symbols::pixelSize(30), 36);
        QCOMPARE(Symbols::pixelSize(0), 1);
        // In the cases checked, weights below DemiBold map to Normal and DemiBold or heavier map
        // to Bold.
        QCOMPARE(Symbols::fontWeight(QFont::Light), int(QFont::Normal));
        QCOMPARE(Symbols::fontWeight(QFont::Medium), int(QFont::Normal));
        QCOMPARE(Symbols::fontWeight(QFont::DemiBold), int(QFont::Bold));
        QCOMPARE(Symbols::fontWeight(QFont::Bold), int(QFont::Bold));
    }

    void namesWrittenInQmlHaveIcons()
    {
        const QStringList names = namesInQmlSources();
        for (const QString& name : names)
            QVERIFY2(Symbols::contains(name), qPrintable(name + " is used in QML but has no icon"));
    }

    void symbolIconDrawsTheIcon()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource(R"(
import Morvane
import QtQuick
Item {
    SymbolIcon { objectName: "icon"; name: "checkmark.circle.fill"; size: 30; color: "white" }
    SymbolIcon { objectName: "none"; x: 50; name: "" }
}
)",
                                          {}, QSize(100, 40));
        QVERIFY(root);
        QQuickItem* icon = qml.find(QStringLiteral("icon"));
        // Size 30 becomes an implicit 36 × 36 through the same mapping as pixelSize(30).
        QCOMPARE(icon->implicitWidth(), 36.0);
        QCOMPARE(icon->implicitHeight(), 36.0);
        const QImage image = qml.grab();
        qml.savePng(QStringLiteral("symbol-icon"));
        // check_circle: a filled disc around a cut-out tick; the corner of the
        // em square is empty.
        QVERIFY(image.pixelColor(18, 7).lightness() > 230);
        // The corner stays the black background, not the white icon colour.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::black));
        // An empty name gives the item no implicit width, so it takes no room in a layout.
        QCOMPARE(qml.find(QStringLiteral("none"))->implicitWidth(), 0.0);
    }
};

MORVANE_TEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
