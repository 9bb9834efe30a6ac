#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The rules of the application's one menu (PopupMenu): how an entry reads
// and which entry is highlighted when the menu opens. An entry is a text
// (its title) or a map with `title` and optionally `id` and `shortcut`; an
// empty title makes it a divider. QML: the `MenuRules` singleton.
class MenuRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString title(const QVariant& entry);
    Q_INVOKABLE static QString shortcut(const QVariant& entry);
    Q_INVOKABLE static bool isDivider(const QVariant& entry) { return title(entry).isEmpty(); }
    // `prefix` followed by the entry's id, or its title when it has none.
    Q_INVOKABLE static QString objectName(const QString& prefix, const QVariant& entry);
    // The entry highlighted when the menu opens: `current` when it names an
    // entry that is no divider, else the first that is none; -1 when every
    // entry is a divider (or there is none).
    Q_INVOKABLE static int startIndex(int current, const QVariantList& entries);
};
