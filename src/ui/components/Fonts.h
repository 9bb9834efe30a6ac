#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The application's three fonts, loaded explicitly at start so that every
// machine renders alike:
//   - text: Lato (Regular, Light, Medium, Semibold, Bold). Its digits all have
//     the same width at every weight, which gives the "monospaced digits" that
//     sizes and counts need without a font feature;
//   - monospaced: Noto Sans Mono (Regular, Bold);
//   - icons: Material Icons, drawn by ligature name (see Symbols).
//
// install() loads the font files and makes the text font at 13 px the
// application's default font. Call it once after the application object
// exists, before any window is made (main() and the shared test main do).
// In QML the `Fonts` singleton gives the family names and fonts:
//   Text { font.family: Fonts.monoFamily }
class Fonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
public:
    using QObject::QObject;

    // Loads every font file once (later calls do nothing) and sets the
    // application font. Returns false, with a warning per missing file, when a
    // file could not be found or loaded; the fonts that loaded are used.
    static bool install();

    // Where install() looks for a font file given relative to a fonts folder
    // ("truetype/lato/Lato-Regular.ttf"): the application's own fonts folder
    // (<app>/../share/morvane/fonts), then every system data folder's fonts
    // folder. Empty when none has it.
    static QString locate(const QString& relativePath);

    static QString textFamily();  // "Lato"
    static QString monoFamily();  // "Noto Sans Mono"
    static QString iconFamily();  // "Material Icons"

    // The text font at a pixel size and weight (a QFont::Weight value; in
    // QML Font.Normal, Font.DemiBold...): Text { font: Fonts.text(12, Font.Medium) }
    // A fractional size is drawn as written (13.5 px lies between 13 and 14):
    // QFont takes only whole pixel sizes, so it is given as a point size at
    // the screen's logical resolution, which Qt turns back into that many
    // pixels.
    Q_INVOKABLE static QFont text(qreal pixelSize, int weight = QFont::Normal);
    // The monospaced font at a pixel size and weight, fractional sizes alike.
    Q_INVOKABLE static QFont mono(qreal pixelSize, int weight = QFont::Normal);
    // Sets `font`'s size to `pixelSize` pixels, whole or fractional.
    static void setSize(QFont& font, qreal pixelSize);

    // The height of one line of `font` with `spacing` pixels added between
    // lines, for a Text that wants extra line spacing:
    //   Text { lineHeightMode: Text.FixedHeight; lineHeight: Fonts.lineHeight(font, 2) }
    Q_INVOKABLE static qreal lineHeight(const QFont& font, qreal spacing);

    // Size of the application's default font, in pixels.
    static constexpr int defaultPixelSize = 13;
};
