/*
 * A QML painted item that picks what to draw for one app: the given image, else the theme icon of
 * iconName, else the theme's generic executable icon, else a drawn tile. Each setter that changes
 * its value calls resolve(), which stores the chosen image in m_shown, reports a change of source
 * and schedules a repaint. paint() only draws m_shown, or the tile when it is null.
 */
#include "tools/uninstaller/UninstallerAppIcon.h"

#include "tools/uninstaller/UninstallerEngine.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The theme's icon for `name` at the listing's icon size; null when the
// theme has none. Cached by name.
QImage themeIcon(const QString& name)
{
    // Null images are cached too, so a name the theme lacks is not looked up again. The unlocked
    // static cache relies on main-thread-only use.
    static QHash<QString, QImage> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    const int pixels = UninstallerEngine::iconPixels();
    QImage image;
    if (QIcon::hasThemeIcon(name))
        image = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels)).toImage();
    cache.insert(name, image);
    return image;
}

} // namespace

UninstallerAppIcon::UninstallerAppIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    resolve();
}

void UninstallerAppIcon::setImage(const QVariant& value)
{
    // A QVariant holding anything but a QImage yields a null image, so the item falls back to the
    // theme.
    const QImage image = value.metaType() == QMetaType::fromType<QImage>() ? value.value<QImage>() : QImage();
    if (image == m_image)
        return;
    m_image = image;
    emit imageChanged();
    resolve();
}

void UninstallerAppIcon::setIconName(const QString& name)
{
    if (name == m_iconName)
        return;
    m_iconName = name;
    emit iconNameChanged();
    resolve();
}

void UninstallerAppIcon::resolve()
{
    Source source = Tile;
    QImage shown;
    if (!m_image.isNull()) {
        source = File;
        shown = m_image;
    } else if (!m_iconName.isEmpty() && !(shown = themeIcon(m_iconName)).isNull()) {
        source = Theme;
    } else if (!(shown = themeIcon(QStringLiteral("application-x-executable"))).isNull()) {
        source = Generic;
    }
    m_shown = shown;
    if (source != m_source) {
        m_source = source;
        emit sourceChanged();
    }
    // update() runs even when the source is unchanged, because a new image of the same source
    // still needs a repaint.
    update();
}

void UninstallerAppIcon::paint(QPainter* painter)
{
    const QRectF box = boundingRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_shown.isNull()) {
        // The image is scaled to fit and centred: a 64x32 image in a 44x44 box is drawn at 44x22,
        // 11 pixels below the box's top.
        const QSizeF size = QSizeF(m_shown.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter->drawImage(target, m_shown);
        return;
    }
    // A plain window-like tile: the generic application.
    const qreal side = std::min(box.width(), box.height());
    const QRectF tile(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x63, 0x63, 0x66));
    // The outer tile is inset by one pixel with corners of 22% of the side. The lighter inner
    // panel is inset 22% at the left, right and bottom and 30% at the top: for a side of 44, that
    // is 9.68 and 13.2 pixels.
    painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), side * 0.22, side * 0.22);
    painter->setBrush(QColor(0xd1, 0xd1, 0xd6));
    painter->drawRoundedRect(tile.adjusted(side * 0.22, side * 0.3, -side * 0.22, -side * 0.22), side * 0.06, side * 0.06);
}
