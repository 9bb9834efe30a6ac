#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// An application's icon in the uninstaller: the image the listing read from
// the icon's file; else the icon theme's icon of that name; else the theme's
// generic application icon; else a plain drawn tile. Theme icons are looked up
// here, on the main thread, once per name. Main thread only.
class UninstallerAppIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A QImage; anything else (a row standing over another model) counts as none.
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconNameChanged)
    Q_PROPERTY(Source source READ source NOTIFY sourceChanged)

public:
    // What is drawn.
    enum Source { File, Theme, Generic, Tile };
    Q_ENUM(Source)

    explicit UninstallerAppIcon(QQuickItem* parent = nullptr);

    QVariant image() const { return m_image; }
    void setImage(const QVariant& image);
    QString iconName() const { return m_iconName; }
    void setIconName(const QString& name);
    Source source() const { return m_source; }

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void iconNameChanged();
    void sourceChanged();

private:
    void resolve();

    QImage m_image;
    QString m_iconName;
    QImage m_shown;
    Source m_source = Tile;
};
