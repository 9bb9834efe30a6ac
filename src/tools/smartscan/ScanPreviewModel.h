#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The scan preview's rows in their two columns, its heading and its note
// (which follows the Trash setting), and the texts of the empty result.
// Main thread only.
class ScanPreviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One object per row: name, level (a Safety value).
    Q_PROPERTY(QVariantList leftRows READ leftRows CONSTANT)
    Q_PROPERTY(QVariantList rightRows READ rightRows CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(QString nothingFoundSymbol READ nothingFoundSymbol CONSTANT)
    Q_PROPERTY(QString nothingFoundTitle READ nothingFoundTitle CONSTANT)
    Q_PROPERTY(QString nothingFoundLine READ nothingFoundLine CONSTANT)

public:
    explicit ScanPreviewModel(QObject* parent = nullptr);

    static QVariantList leftRows();
    static QVariantList rightRows();
    static QString heading();
    QString note() const;
    static QString nothingFoundSymbol();
    static QString nothingFoundTitle();
    static QString nothingFoundLine();

signals:
    void noteChanged();
};
