#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's named colours, fonts and chart animation, for the dark
// appearance only. Every view draws with these entries: C++ through the
// static functions (Palette::accent()), QML through the singleton named
// `Theme` (Theme.accent, Theme.rowTitleFont, ...), since QtQuick has a type
// named Palette of its own. Entries are constants: nothing writes them.
//
// Colours are sRGB with opacity 1, except the white ones, which are pure white
// at an opacity. Fonts are the text font (Fonts::textFamily()) at a pixel
// size (1 point = 1 logical pixel) and weight.
class Palette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor sidebar READ sidebar CONSTANT)
    Q_PROPERTY(QColor panelFill READ panelFill CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)
    Q_PROPERTY(QColor rowSeparator READ rowSeparator CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textSubtitle READ textSubtitle CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor chart1 READ chart1 CONSTANT)
    Q_PROPERTY(QColor chart2 READ chart2 CONSTANT)
    Q_PROPERTY(QColor chart3 READ chart3 CONSTANT)
    Q_PROPERTY(QColor chart4 READ chart4 CONSTANT)
    Q_PROPERTY(QColor chart5 READ chart5 CONSTANT)
    Q_PROPERTY(QColor chart6 READ chart6 CONSTANT)
    Q_PROPERTY(QColor chart7 READ chart7 CONSTANT)
    Q_PROPERTY(QColor chart8 READ chart8 CONSTANT)
    Q_PROPERTY(QColor chart9 READ chart9 CONSTANT)
    Q_PROPERTY(QColor chart10 READ chart10 CONSTANT)
    Q_PROPERTY(QColor markDeep READ markDeep CONSTANT)
    Q_PROPERTY(QColor markBlue READ markBlue CONSTANT)
    Q_PROPERTY(QColor markLight READ markLight CONSTANT)
    Q_PROPERTY(QColor sweepBase READ sweepBase CONSTANT)
    Q_PROPERTY(QColor sweepGlow READ sweepGlow CONSTANT)
    Q_PROPERTY(QFont rowTitleFont READ rowTitleFont CONSTANT)
    Q_PROPERTY(QFont paneTitleFont READ paneTitleFont CONSTANT)
    Q_PROPERTY(int chartAnimationDuration READ chartAnimationDuration CONSTANT)
    Q_PROPERTY(QEasingCurve chartAnimationEasing READ chartAnimationEasing CONSTANT)
    Q_PROPERTY(QList<QColor> chartColors READ chartColors CONSTANT)
public:
    using QObject::QObject;

    // Pure white at `opacity` (0 to 1).
    static QColor white(qreal opacity);
    static QColor background();  // background of the detail area, every tool pane, the onboarding and settings windows
    static QColor sidebar();  // sidebar column; tab bar of the settings window
    static QColor panelFill();  // fill of column headers, footers, cards and strips
    static QColor separator();  // 1-point dividers between regions
    static QColor rowSeparator();  // hairline under list rows
    static QColor textPrimary();  // titles, row names, values
    static QColor textSecondary();  // secondary labels, unselected sidebar labels and icons, dimmed names
    static QColor textSubtitle();  // pane subtitles, status lines, notes
    static QColor textTertiary();  // captions, column titles, paths, group headers, filter labels
    static QColor accent();  // primary buttons, progress fills, selection boxes, reveal hover
    static QColor success();  // Safe and Keep tags, granted permission, finished marks
    static QColor warning();  // Review and Delete tags, nearly full disk, missing permission
    static QColor chart1();
    static QColor chart2();
    static QColor chart3();
    static QColor chart4();
    static QColor chart5();
    static QColor chart6();
    static QColor chart7();
    static QColor chart8();
    static QColor chart9();
    static QColor chart10();
    static QColor markDeep();  // lowest slab of the mark and of the lifting loader
    static QColor markBlue();  // middle slab; the three squares above the mark
    static QColor markLight();  // top (tilted) slab
    static QColor sweepBase();  // silhouette fill of the sweep loader
    static QColor sweepGlow();  // light band of the sweep loader; its still overlay

    // The chart colours in their order of use (chart1 first).
    static QList<QColor> chartColors();

    static QFont rowTitleFont();   // 13 px medium: titles of group rows and list rows
    static QFont paneTitleFont();  // 17 px semibold: title in every tool pane's header

    // The drawing-in animation of the ring chart and the storage charts: an
    // ease-out curve over 1.6 s. In QML:
    //   NumberAnimation { duration: Theme.chartAnimationDuration; easing: Theme.chartAnimationEasing }
    static int chartAnimationDuration();         // milliseconds
    static QEasingCurve chartAnimationEasing();
};
