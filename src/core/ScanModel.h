#pragma once

#include "core/SharedTypes.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// The value types of the smart scan: the eleven junk categories, one finding
// (JunkItem) and one scanned category (CleanCategory).

// The eleven categories, in the scan's fixed order.
enum class CategoryType {
    xcodeCache,
    simulators,
    xcodeArchives,
    appCaches,
    systemLogs,
    iosBackups,
    trashBin,
    browserCaches,
    dockerData,
    timeMachine,
    systemData,
};

namespace Category {

constexpr int count = 11;
const std::array<CategoryType, count>& allCases();

// The stored key of the category, e.g. "Xcode Cache": what the scan history
// and the developer list keep, the same on every system.
QString rawValue(CategoryType type);
// What every view shows: the name and the one-line description for the
// selected places table ("Developer Caches" on Linux for the key
// "Xcode Cache").
QString title(CategoryType type);
QString subtitle(CategoryType type);
// The title of a category stored by its key; any other text as it is.
QString titleOfStored(const QString& storedName);
QString symbol(CategoryType type);   // system symbol name, e.g. "hammer.fill"
QColor color(CategoryType type);     // the standard system colour of the category
SafetyLevel safety(CategoryType type);
// Its items are deleted for good by a clean even while removals go to the
// Trash: the Trash's own items and local snapshots.
bool removedForGood(CategoryType type);
// The category whose stored key is exactly `name` (case-sensitive).
std::optional<CategoryType> fromRawValue(const QString& name);

} // namespace Category

// One removable finding. All fields are fixed once made; equal when all five are.
struct JunkItem {
    QUuid id;
    QString name;
    QString path; // absolute
    qint64 size = 0;
    std::optional<QDateTime> modifiedDate;

    // A new item with a fresh id.
    static JunkItem make(QString name, QString path, qint64 size, std::optional<QDateTime> modified = std::nullopt);

    friend bool operator==(const JunkItem&, const JunkItem&) = default;
};
size_t qHash(const JunkItem& item, size_t seed = 0) noexcept;

// One scanned category with its findings.
struct CleanCategory {
    QUuid id;
    CategoryType type = CategoryType::xcodeCache;
    QList<JunkItem> items;

    // A new category with a fresh id.
    static CleanCategory make(CategoryType type, QList<JunkItem> items = {});

    qint64 totalSize() const;
    QString formattedSize() const;

    friend bool operator==(const CleanCategory&, const CleanCategory&) = default;
};

Q_DECLARE_METATYPE(JunkItem)
Q_DECLARE_METATYPE(CleanCategory)
