#pragma once

#include "ui/shell/SidebarRowModel.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour choices of the main window's frame (sidebar rows, disk card,
// Trash row and the window's dialogs), as functions of the state
// they depend on. QML: the `ShellStyle` singleton.
class ShellStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int sidebarWidth READ sidebarWidth CONSTANT)
    Q_PROPERTY(int minimumWidth READ minimumWidth CONSTANT)
    Q_PROPERTY(int minimumHeight READ minimumHeight CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor diskTrack READ diskTrack CONSTANT)
    Q_PROPERTY(QColor dialogFill READ dialogFill CONSTANT)
    Q_PROPERTY(QColor dialogOutline READ dialogOutline CONSTANT)
    Q_PROPERTY(QColor dimming READ dimming CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive CONSTANT)
public:
    using QObject::QObject;

    static int sidebarWidth() { return 232; }
    static int minimumWidth() { return 920; }
    static int minimumHeight() { return 640; }
    static QColor hoverFill();      // white at 0.06: an unselected row under the pointer
    static QColor diskTrack();      // white at 0.12: the usage bar's track
    static QColor dialogFill();     // the window's sheets and confirmations
    static QColor dialogOutline();
    static QColor dimming();        // over the window while a sheet shows
    static QColor destructive();    // the title of a destructive button

    // A tool row's background: accent when selected (hovered or not), the
    // faint hover fill when hovered, else transparent.
    Q_INVOKABLE static QColor rowFill(bool selected, bool hovering);
    // The icon and loader: white when selected, else the secondary text colour.
    Q_INVOKABLE static QColor rowIcon(bool selected);
    // The title: white when selected, else the primary text colour.
    Q_INVOKABLE static QColor rowTitle(bool selected);
    // The title's weight: medium when selected, else regular (QFont::Weight).
    Q_INVOKABLE static int rowTitleWeight(bool selected);
    // The right side by what it shows (SidebarRowModel::TrailingKind).
    Q_INVOKABLE static QColor rowTrailing(bool selected, int trailingKind);
};
