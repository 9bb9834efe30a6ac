/*
 * Maps each privacy category to its display text and back: all() fixes the list and its order,
 * rawValue() gives a category's text, and fromRawValue() walks all() comparing each category's
 * text with the one given.
 */
#include "tools/privacy/PrivacyItem.h"

namespace PrivacyCategories {

const QList<PrivacyCategory>& all()
{
    // Built once on the first call and returned by reference, so every caller shares this one list
    // in the enum's declared order.
    static const QList<PrivacyCategory> list = {
        PrivacyCategory::browserHistory, PrivacyCategory::browserCookies, PrivacyCategory::browserCache,
        PrivacyCategory::recentFiles,    PrivacyCategory::recentApps,     PrivacyCategory::downloadsList,
        PrivacyCategory::clipboard,      PrivacyCategory::quarantine,     PrivacyCategory::trashHistory,
        PrivacyCategory::locationHistory,
    };
    return list;
}

QString rawValue(PrivacyCategory category)
{
    switch (category) {
    case PrivacyCategory::browserHistory: return QStringLiteral("Browser History");
    case PrivacyCategory::browserCookies: return QStringLiteral("Browser Cookies");
    case PrivacyCategory::browserCache: return QStringLiteral("Browser Cache");
    case PrivacyCategory::recentFiles: return QStringLiteral("Recent Files");
    case PrivacyCategory::recentApps: return QStringLiteral("Recent Apps");
    case PrivacyCategory::downloadsList: return QStringLiteral("Downloads List");
    case PrivacyCategory::clipboard: return QStringLiteral("Clipboard");
    case PrivacyCategory::quarantine: return QStringLiteral("Quarantine DB");
    case PrivacyCategory::trashHistory: return QStringLiteral("Trash History");
    // The text here differs from the enumerator's name, so stored texts must be read back through
    // fromRawValue, not the enum name.
    case PrivacyCategory::locationHistory: return QStringLiteral("Location Cache");
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it yields an empty
    // string.
    return {};
}

std::optional<PrivacyCategory> fromRawValue(const QString& text)
{
    // The comparison is exact and case-sensitive, so "browser history" or "Location History" gives
    // nullopt.
    for (PrivacyCategory category : all()) {
        if (rawValue(category) == text)
            return category;
    }
    return std::nullopt;
}

} // namespace PrivacyCategories
