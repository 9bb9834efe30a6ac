/*
 * Keeps two newest-first lists, one of past scans and one of cleans, each capped at limit entries.
 * Every change is written back to the user defaults as compact JSON. The constructor decodes both
 * lists once. recordScan and recordClean then prepend a fresh entry, trim the list, emit the
 * matching signal and rewrite the whole list under its key. decode refuses the entire stored value
 * when any part is unreadable, so loading gives an empty list rather than a partial one.
 */
#include "core/ScanHistory.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

const QString kId = QStringLiteral("id");
const QString kDate = QStringLiteral("date");
const QString kTotal = QStringLiteral("totalJunk");
const QString kCategories = QStringLiteral("categories");

// An integral JSON number that fits 64 bits (5 and 5.0 do, 5.5 does not).
std::optional<qint64> integerOf(const QJsonValue& value)
{
    // Every JSON number reports isDouble, whole or not.
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = value.toInteger(sentinel);
    if (n == sentinel && value.toDouble() != double(sentinel))
        return std::nullopt;
    return n;
}

std::optional<QUuid> uuidOf(const QJsonValue& value)
{
    // Only the exact hyphenated 8-4-4-4-12 hex form, in either case, passes, so braced text is
    // refused here. encode writes this form.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<ScanHistoryEntry> entryOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = uuidOf(o.value(kId));
    const QJsonValue date = o.value(kDate);
    const auto total = integerOf(o.value(kTotal));
    const QJsonValue categories = o.value(kCategories);
    // A date far outside what a clock can show (or not a number) is no date.
    const bool dateReadable = date.isDouble() && std::abs(date.toDouble()) < 9.0e12;
    // Any missing or mistyped field rejects the entry, and keys other than these four are ignored.
    if (!id || !dateReadable || !total || !categories.isObject())
        return std::nullopt;
    ScanHistoryEntry entry;
    entry.id = *id;
    // Seconds with a fraction become rounded whole milliseconds, so 1.5 becomes 1500 ms after the
    // reference date. The bound checked above keeps the product well inside what llround can
    // return.
    entry.date = ScanHistory::referenceDate().addMSecs(qint64(std::llround(date.toDouble() * 1000.0)));
    entry.totalJunk = *total;
    const QJsonObject byName = categories.toObject();
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        const auto bytes = integerOf(it.value());
        // One non-integral category value rejects the whole entry. An empty categories object is
        // accepted and leaves the map empty.
        if (!bytes)
            return std::nullopt;
        entry.categories.insert(it.key(), *bytes);
    }
    return entry;
}

} // namespace

// This is looked up on every call, so a null pointer follows whichever shared store exists at the
// time of each load or save.
Defaults& ScanHistory::defaults() const { return m_defaults ? *m_defaults : Defaults::shared(); }

QString ScanHistory::scansKey() { return QString::fromLatin1(Defaults::scanHistory); }
QString ScanHistory::cleansKey() { return QString::fromLatin1(Defaults::cleanHistory); }

QDateTime ScanHistory::referenceDate()
{
    static const QDateTime origin(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return origin;
}

ScanHistory::ScanHistory(Defaults& defaults, QObject* parent) : ScanHistory(&defaults)
{
    setParent(parent);
}

ScanHistory::ScanHistory(Defaults* defaults) : m_defaults(defaults)
{
    m_scans = loadEntries(scansKey());
    m_cleans = loadEntries(cleansKey());
}

ScanHistory& ScanHistory::shared()
{
    // Made once on the heap, with no parent, and never deleted.
    static ScanHistory* instance = new ScanHistory(nullptr);
    return *instance;
}

ScanHistory* ScanHistory::create(QQmlEngine*, QJSEngine*)
{
    ScanHistory* history = &shared();
    // The QML engine must not delete this object, because C++ callers keep using the same instance
    // through shared().
    QQmlEngine::setObjectOwnership(history, QQmlEngine::CppOwnership);
    return history;
}

void ScanHistory::recordScan(const QList<CleanCategory>& categories)
{
    if (categories.isEmpty())
        return;
    QMap<QString, qint64> byName;
    qint64 total = 0;
    for (const CleanCategory& c : categories) {
        const qint64 bytes = c.totalSize();
        byName[Category::rawValue(c.type)] += bytes; // one name per type; a repeat adds up
        total += bytes;
    }
    pushFront(m_scans, makeEntry(total, std::move(byName)));
    // Listeners run before the store is rewritten, but the in-memory list they read is already
    // updated.
    emit scansChanged();
    saveEntries(m_scans, scansKey());
}

void ScanHistory::recordClean(qint64 freed, const QMap<CategoryType, qint64>& byCategory)
{
    if (freed < 1)
        return;
    QMap<QString, qint64> byName;
    for (const auto& [name, bytes] : categoryTotals(byCategory))
        byName.insert(name, bytes);
    // The stored total is freed itself, not the sum of byCategory, so the two can differ within
    // one entry.
    pushFront(m_cleans, makeEntry(freed, std::move(byName)));
    emit cleansChanged();
    saveEntries(m_cleans, cleansKey());
}

QList<QPair<QString, qint64>> ScanHistory::categoryTotals(const QMap<CategoryType, qint64>& byCategory)
{
    QList<QPair<QString, qint64>> pairs;
    // QMap iterates by key, so the pairs come in the enum's order, not by size.
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        pairs.append({Category::rawValue(it.key()), it.value()});
    return pairs;
}

QList<ScanHistoryEntry> ScanHistory::loadEntries(const QString& key) const
{
    // A missing, malformed or partly unreadable value gives an empty list, and nothing is written
    // back here.
    return decode(defaults().data(key)).value_or(QList<ScanHistoryEntry>{});
}

void ScanHistory::saveEntries(const QList<ScanHistoryEntry>& entries, const QString& key)
{
    defaults().setData(key, encode(entries));
}

QByteArray ScanHistory::encode(const QList<ScanHistoryEntry>& entries)
{
    QJsonArray array;
    for (const ScanHistoryEntry& e : entries) {
        QJsonObject categories;
        for (auto it = e.categories.cbegin(); it != e.categories.cend(); ++it)
            categories.insert(it.key(), it.value());
        // The id text matches what uuidOf accepts, and the date goes out as seconds from
        // referenceDate, so decode reads back what was written.
        array.append(QJsonObject{
            {kId, e.id.toString(QUuid::WithoutBraces).toUpper()},
            {kDate, double(referenceDate().msecsTo(e.date)) / 1000.0},
            {kTotal, e.totalJunk},
            {kCategories, categories},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ScanHistoryEntry>> ScanHistory::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<ScanHistoryEntry> entries;
    const QJsonArray array = doc.array();
    entries.reserve(array.size());
    for (const QJsonValue& v : array) {
        auto entry = entryOf(v);
        if (!entry)
            return std::nullopt; // one unreadable entry makes the whole value unreadable
        entries.append(std::move(*entry));
    }
    return entries;
}

ScanHistoryEntry ScanHistory::makeEntry(qint64 total, QMap<QString, qint64> categories)
{
    return ScanHistoryEntry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), total, std::move(categories)};
}

void ScanHistory::pushFront(QList<ScanHistoryEntry>& list, ScanHistoryEntry entry)
{
    list.prepend(std::move(entry));
    // Trimming from the end drops the oldest: with 30 stored, a 31st prepended entry pushes the
    // previous last one out.
    if (list.size() > limit)
        list.resize(limit);
}

QVariantList ScanHistory::toVariant(const QList<ScanHistoryEntry>& entries)
{
    QVariantList list;
    list.reserve(entries.size());
    for (const ScanHistoryEntry& e : entries) {
        QVariantMap categories;
        for (auto it = e.categories.cbegin(); it != e.categories.cend(); ++it)
            categories.insert(it.key(), it.value());
        // These are the same keys as the stored form, but the date stays a QDateTime for QML
        // instead of seconds.
        list.append(QVariantMap{{kId, e.id.toString(QUuid::WithoutBraces).toUpper()},
                                {kDate, e.date},
                                {kTotal, e.totalJunk},
                                {kCategories, categories}});
    }
    return list;
}
