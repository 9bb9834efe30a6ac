/*
 * Finds the bundled font files in the first folder that has them, loads them, and builds QFonts at
 * pixel sizes that may be fractional. install loads the files only once, keeping the outcome in
 * statics, and then makes text() at the default size the application font. text and mono both size
 * their fonts through setSize.
 */
#include "ui/components/Fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace {

// Each path is relative to every folder locate tries; the loaded families must match textFamily,
// monoFamily and iconFamily.
constexpr const char* kFontFiles[] = {
    "truetype/lato/Lato-Regular.ttf",
    "truetype/lato/Lato-Light.ttf",
    "truetype/lato/Lato-Medium.ttf",
    "truetype/lato/Lato-Semibold.ttf",
    "truetype/lato/Lato-Bold.ttf",
    "truetype/noto/NotoSansMono-Regular.ttf",
    "truetype/noto/NotoSansMono-Bold.ttf",
    "truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

} // namespace

QString Fonts::textFamily() { return QStringLiteral("Lato"); }
QString Fonts::monoFamily() { return QStringLiteral("Noto Sans Mono"); }
QString Fonts::iconFamily() { return QStringLiteral("Material Icons"); }

QString Fonts::locate(const QString& relativePath)
{
    QStringList folders;
    // applicationDirPath needs the application object; without it only the system folders are
    // searched.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/morvane/fonts");
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/fonts");
    folders << QStringLiteral("/usr/local/share/fonts") << QStringLiteral("/usr/share/fonts");
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + relativePath;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool Fonts::install()
{
    // A repeated call returns the first call's result without loading the files again.
    static bool installed = false;
    static bool complete = false;
    if (installed)
        return complete;
    installed = true;
    complete = true;
    for (const char* file : kFontFiles) {
        const QString path = locate(QString::fromLatin1(file));
        // A missing or rejected file marks the set incomplete, but the loop still loads the rest.
        if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0) {
            qWarning("Fonts: could not load %s", file);
            complete = false;
        }
    }
    QGuiApplication::setFont(text(defaultPixelSize));
    return complete;
}

void Fonts::setSize(QFont& font, qreal pixelSize)
{
    // Example: 13.0 gives setPixelSize(13). A size of 13.5, or any size of 0 or less, takes the
    // point path, where sizes below 0.5 are raised to 0.5.
    const int whole = qRound(pixelSize);
    if (qFuzzyCompare(pixelSize, qreal(whole)) && whole > 0) {
        font.setPixelSize(whole);
        return;
    }
    // Qt resolves a point size with the primary screen's logical resolution
    // (rounded), as here.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no screen or the resolution is not positive. Example: 13.5 px
    // at 96 dpi gives 13.5 × 72 / 96 = 10.125 pt.
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    font.setPointSizeF(std::max(pixelSize, qreal(0.5)) * 72.0 / (dpi > 0 ? dpi : 96));
}

QFont Fonts::text(qreal pixelSize, int weight)
{
    QFont font(textFamily());
    setSize(font, pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont Fonts::mono(qreal pixelSize, int weight)
{
    QFont font(monoFamily());
    font.setStyleHint(QFont::Monospace);
    setSize(font, pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// lineSpacing already includes the font's leading; `spacing` is added once per line.
qreal Fonts::lineHeight(const QFont& font, qreal spacing) { return QFontMetricsF(font).lineSpacing() + spacing; }
