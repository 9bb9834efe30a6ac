/*
 * Describes the eleven categories from one table of rows, indexed by the enum's value, giving each
 * its stored key, symbol, colour, safety and description. When the Linux places are selected,
 * titles and subtitles consult a second, smaller table. Views therefore show platform text while
 * history keeps the fixed stored key. JunkItem and CleanCategory are built through make, which
 * gives each a fresh random id, and a category's size is the sum of its items.
 */
#include "core/ScanModel.h"

#include "platform/Places.h"
#include "platform/Texts.h"

namespace Category {
namespace {

struct Row {
    CategoryType type;
    const char* name;
    const char* symbol;
    QRgb color;
    SafetyLevel safety;
    const char* subtitle;
};

// Colours are the dark-appearance standard system colours.
const Row rows[count] = {
    {CategoryType::xcodeCache, "Xcode Cache", "hammer.fill", 0xFF0A84FF, SafetyLevel::safe,
     "Build artifacts & derived data. Regenerated automatically."},
    {CategoryType::simulators, "iOS Simulators", "iphone", 0xFFBF5AF2, SafetyLevel::safe,
     "Old iOS/iPadOS simulator runtimes no longer in use."},
    {CategoryType::xcodeArchives, "Xcode Archives", "archivebox.fill", 0xFF5E5CE6, SafetyLevel::caution,
     "Old app archives. Keep recent ones for re-submission."},
    {CategoryType::appCaches, "App Caches", "memorychip", 0xFFFF9F0A, SafetyLevel::safe,
     "Temporary files created by apps. 100% safe to remove."},
    {CategoryType::systemLogs, "System Logs", "doc.text.fill", 0xFFFFD60A, SafetyLevel::safe,
     "macOS diagnostic and crash logs."},
    {CategoryType::iosBackups, "iPhone Backups", "icloud.and.arrow.up.fill", 0xFF30D158, SafetyLevel::caution,
     "iPhone/iPad backups stored locally on your Mac."},
    {CategoryType::trashBin, "Trash", "trash.fill", 0xFFFF453A, SafetyLevel::safe, "Files waiting in Trash."},
    {CategoryType::browserCaches, "Browser Caches", "safari.fill", 0xFF64D2FF, SafetyLevel::safe,
     "Cached web data from browsers."},
    {CategoryType::dockerData, "Docker", "shippingbox.fill", 0xFF63E6E2, SafetyLevel::caution,
     "Unused Docker images and containers."},
    {CategoryType::timeMachine, "Time Machine", "clock.arrow.2.circlepath", 0xFF40C8E0, SafetyLevel::caution,
     "Local Time Machine snapshots stored on this Mac."},
    {CategoryType::systemData, "Leftovers", "externaldrive.fill", 0xFF98989D, SafetyLevel::caution,
     "Hidden files macOS counts as System Data \u2014 iOS firmware, VM swap, Mail attachments, Homebrew."},
};

// Lookup is by the enum's value, so rows must list the categories in the enum's order, one each,
// for every lookup to find its own row.
const Row& row(CategoryType type) { return rows[int(type)]; }

// Where the Linux places differ, their own name and description.
struct LinuxText {
    CategoryType type;
    const char* title; // null: the stored key
    const char* subtitle;
};
// Categories absent here use rows for both texts. A null title keeps the stored key while the
// subtitle still changes.
const LinuxText linuxTexts[] = {
    {CategoryType::xcodeCache, "Developer Caches",
     "Package and build caches of developer tools. Downloaded or rebuilt when needed."},
    {CategoryType::systemLogs, nullptr, "Logs of your desktop session and of the system."},
    {CategoryType::systemData, nullptr, "Large remains \u2014 the Homebrew download cache and crash reports."},
};

const LinuxText* linuxText(CategoryType type)
{
    // Checked on every call, so the texts follow the places table selected at that moment.
    if (Places::selected() != Places::Table::Linux)
        return nullptr;
    for (const LinuxText& t : linuxTexts) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

} // namespace

const std::array<CategoryType, count>& allCases()
{
    // Built once from rows, so its order is the rows' order.
    static const std::array<CategoryType, count> all = [] {
        std::array<CategoryType, count> a{};
        for (int i = 0; i < count; ++i)
            a[size_t(i)] = rows[i].type;
        return a;
    }();
    return all;
}

QString rawValue(CategoryType type) { return QString::fromUtf8(row(type).name); }
QString symbol(CategoryType type) { return QString::fromLatin1(row(type).symbol); }
QColor color(CategoryType type) { return QColor::fromRgba(row(type).color); }

QString title(CategoryType type)
{
    const LinuxText* text = linuxText(type);
    // On Linux, xcodeCache gives "Developer Caches", while systemLogs has a null title and gives
    // "System Logs".
    return text && text->title ? QString::fromUtf8(text->title) : rawValue(type);
}

QString subtitle(CategoryType type)
{
    const LinuxText* text = linuxText(type);
    // No Linux entry has a null subtitle, so only the entry's presence decides which text is used.
    return QString::fromUtf8(text ? text->subtitle : row(type).subtitle);
}

QString titleOfStored(const QString& storedName)
{
    const std::optional<CategoryType> type = fromRawValue(storedName);
    // Only stored keys are recognised, not Linux titles, so "Developer Caches" comes back
    // unchanged.
    return type ? title(*type) : storedName;
}
SafetyLevel safety(CategoryType type) { return row(type).safety; }

bool removedForGood(CategoryType type) { return type == CategoryType::trashBin || type == CategoryType::timeMachine; }

std::optional<CategoryType> fromRawValue(const QString& name)
{
    for (const Row& r : rows) {
        if (name == QString::fromUtf8(r.name))
            return r.type;
    }
    return std::nullopt;
}

} // namespace Category

JunkItem JunkItem::make(QString name, QString path, qint64 size, std::optional<QDateTime> modified)
{
    // The fresh id makes two items with the same path and size unequal under operator==.
    return JunkItem{QUuid::createUuid(), std::move(name), std::move(path), size, std::move(modified)};
}

size_t qHash(const JunkItem& item, size_t seed) noexcept
{
    // Hashes all five fields that operator== compares, so equal items hash alike; an absent date
    // hashes as -1.
    return qHashMulti(seed, item.id, item.name, item.path, item.size,
                      item.modifiedDate ? item.modifiedDate->toMSecsSinceEpoch() : -1);
}

CleanCategory CleanCategory::make(CategoryType type, QList<JunkItem> items)
{
    return CleanCategory{QUuid::createUuid(), type, std::move(items)};
}

qint64 CleanCategory::totalSize() const
{
    qint64 sum = 0;
    // An empty category sums to 0.
    for (const JunkItem& i : items)
        sum += i.size;
    return sum;
}

QString CleanCategory::formattedSize() const { return Texts::byteCount(totalSize()); }
