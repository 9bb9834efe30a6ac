#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A system symbol filled with a linear gradient from its top-leading corner
// (startColor) to its bottom-trailing corner (endColor). Drawn from the icon
// font like SymbolIcon, as large as a symbol set in the system font of `size`
// points, centred in the item.
//
//   GradientSymbol { name: "lock.shield.fill"; size: 40; startColor: "orange"; endColor: "yellow" }
class GradientSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)
public:
    explicit GradientSymbol(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor& color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void refreshLook();

    QString m_name;
    qreal m_size = 13;
    QColor m_start = Qt::white;
    QColor m_end = Qt::white;
};
