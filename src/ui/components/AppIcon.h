#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>

// The application's icon, drawn from the product mark: the mark centred on a
// dark rounded tile. Main thread (or any thread, for image()).
namespace AppIcon {

// The tile in 1024-unit design space: 100 units in from each edge, radius 185.
QRectF tileRect();
qreal tileRadius();
// The tile's vertical gradient, top and bottom colours.
QColor tileTop();
QColor tileBottom();
// How far down the mark is moved so that its slabs and squares sit in the
// tile's middle, in design units.
qreal markOffset();

// The icon drawn at `pixels` square (transparent outside the tile).
QImage image(int pixels);
// The icon at the sizes desktops ask for (16 to 512 pixels).
QIcon icon();

} // namespace AppIcon
