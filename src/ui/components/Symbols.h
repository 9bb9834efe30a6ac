#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The icon table: every system-symbol name the application's screens use,
// mapped to an icon of the Material Icons font (Fonts::iconFamily()), which
// draws an icon for its ligature name ("delete", "check_circle"...).
//
// Filled names (".fill") map to the font's filled icons; outline names map to
// an outline icon where the font has one ("trash" -> "delete_outline",
// "checkmark.circle" -> "check_circle_outline") and to the filled icon where
// it has not. The font has one weight: SymbolIcon emboldens the icon for bold
// weights and draws lighter weights at the regular weight.
//
// A name that is not in the table has no icon: ligature() answers an empty
// text and warns once per name. Add new names to the table in Symbols.cpp;
// the icon test fails for a name whose ligature the font does not draw.
//
// QML: the `Symbols` singleton (used by SymbolIcon).
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    using QObject::QObject;

    // The icon font's ligature for a symbol name; empty when the name is
    // unknown (with one warning per name).
    Q_INVOKABLE static QString ligature(const QString& name);
    Q_INVOKABLE static bool contains(const QString& name);
    // Every symbol name of the table, sorted.
    static QStringList names();

    // The icon font's pixel size for a symbol drawn at `points`: an icon
    // occupies 20/24 of the font's em square, so the em is 1.2 times the size
    // (rounded, at least 1: a font cannot be smaller; SymbolIcon hides a
    // symbol of size 0).
    Q_INVOKABLE static int pixelSize(qreal points);

    // The font weight to draw a symbol of `weight` (a QFont::Weight value)
    // with: Bold for semibold and heavier, which the single-weight icon font
    // gets by emboldening, else Normal.
    Q_INVOKABLE static int fontWeight(int weight);

    static constexpr qreal emPerPoint = 1.2;
};
