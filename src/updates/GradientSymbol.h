#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One system symbol filled with a linear gradient from its leading to its
// trailing edge (or, `diagonal`, from its top-leading to its bottom-trailing
// corner), drawn from the icon font like SymbolIcon (same table, same
// measures). The Updates tab's header and the Full Disk Access view draw
// their symbols with it.
//
//   name        system-symbol name (see Symbols)
//   size        point size, as for SymbolIcon (default 13)
//   startColor  leading colour, default Palette::accent() (the system blue
//               of the dark appearance)
//   endColor    trailing colour, default systemCyan()
//   diagonal    false (default): leading to trailing edge; true: top-leading
//               to bottom-trailing corner
//
// The item is a square of Symbols::pixelSize(size), the icon centred in it.
class GradientSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY colorsChanged)
    Q_PROPERTY(bool diagonal READ isDiagonal WRITE setDiagonal NOTIFY colorsChanged)
public:
    explicit GradientSymbol(QQuickItem* parent = nullptr);

    // The system cyan of the dark appearance, sRGB (0.392, 0.824, 1.0).
    static QColor systemCyan();

    QString name() const { return m_name; }
    void setName(const QString& name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor startColor() const { return m_start; }
    void setStartColor(const QColor& color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor& color);
    bool isDiagonal() const { return m_diagonal; }
    void setDiagonal(bool diagonal);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void sizeChanged();
    void colorsChanged();

private:
    void updateImplicitSize();

    QString m_name;
    QString m_ligature;
    qreal m_size = 13;
    QColor m_start;
    QColor m_end;
    bool m_diagonal = false;
};
