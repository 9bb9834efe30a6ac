/*
 * Reads menu entries that are either plain strings or maps. Every accessor tests for a string
 * first, so a string entry has a title but no shortcut or id.
 */
#include "MenuRules.h"

#include <QVariantMap>

namespace {

QVariantMap fields(const QVariant& entry) { return entry.toMap(); }

// Only an exact QString counts as text; any other type goes through toMap, and a non-map gives an
// empty title, making it a divider.
bool isText(const QVariant& entry) { return entry.metaType().id() == QMetaType::QString; }

} // namespace

QString MenuRules::title(const QVariant& entry)
{
    return isText(entry) ? entry.toString() : fields(entry).value(QStringLiteral("title")).toString();
}

QString MenuRules::shortcut(const QVariant& entry)
{
    return isText(entry) ? QString() : fields(entry).value(QStringLiteral("shortcut")).toString();
}

QString MenuRules::objectName(const QString& prefix, const QVariant& entry)
{
    const QString id = isText(entry) ? QString() : fields(entry).value(QStringLiteral("id")).toString();
    // For prefix "menu_" and the entry {title: "Open"}, the result is "menu_Open".
    return prefix + (id.isEmpty() ? title(entry) : id);
}

int MenuRules::startIndex(int current, const QVariantList& entries)
{
    // A current of -1 or one past the end falls through to the scan; for entries ["", "A"] with
    // current 0, the result is 1.
    if (current >= 0 && current < entries.size() && !isDivider(entries.at(current)))
        return current;
    for (int i = 0; i < entries.size(); ++i) {
        if (!isDivider(entries.at(i)))
            return i;
    }
    return -1;
}
