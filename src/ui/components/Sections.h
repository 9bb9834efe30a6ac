#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The seven tools of the main window, in sidebar order. A section's key is the
// tool key the whole application names a tool by (activity states, totals,
// the scan turn); its title and its sidebar symbol go with it.
//
// QML: the `Sections` singleton, e.g. Sections.Storage, Sections.title(s).
class Sections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<int> all READ allForQml CONSTANT)
    Q_PROPERTY(QList<int> storageGroup READ storageGroupForQml CONSTANT)
    Q_PROPERTY(QList<int> appsGroup READ appsGroupForQml CONSTANT)
    Q_PROPERTY(QString storageHeader READ storageHeader CONSTANT)
    Q_PROPERTY(QString appsHeader READ appsHeader CONSTANT)
public:
    enum Section { SmartScan, Storage, Duplicates, LargeFiles, SystemData, Uninstaller, Privacy };
    Q_ENUM(Section)

    using QObject::QObject;

    // Every section in declaration order (the sidebar's and the detail area's).
    static QList<Section> all();
    // The two fixed groups below the Smart Scan row.
    static QList<Section> storageGroup();
    static QList<Section> appsGroup();
    static QString storageHeader(); // "STORAGE"
    static QString appsHeader();    // "APPS"

    // The tool key: "smartScan", "storage", … .
    static QString key(Section section);
    // The section of exactly one of the seven keys (case and spacing count);
    // nothing for any other text.
    static std::optional<Section> fromKey(const QString& key);
    // The display title: "Smart Scan", "Storage", … .
    static QString title(Section section);
    // The sidebar's symbol name; empty for the Smart Scan, which shows the
    // product glyph instead.
    static QString symbol(Section section);

    Q_INVOKABLE static QString keyOf(int section);
    Q_INVOKABLE static QString titleOf(int section);
    Q_INVOKABLE static QString symbolOf(int section);
    // The section of a key, or -1.
    Q_INVOKABLE static int sectionOfKey(const QString& key);

private:
    static QList<int> allForQml();
    static QList<int> storageGroupForQml();
    static QList<int> appsGroupForQml();
};
