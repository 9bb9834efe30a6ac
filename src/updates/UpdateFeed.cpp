/*
 * Parses and checks the update feed JSON, and compares versions. parse() walks the items array and
 * rejects the whole feed at the first bad item. newest() picks the highest version through
 * compareVersions(). compareVersions() strips leading zeros from each dotted number with numbers()
 * and compares the pieces as texts with compareNumbers(). isFetchableAddress() checks the feed's
 * own address, which follows different rules from the item addresses.
 */
#include "updates/UpdateFeed.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace UpdateFeed {
namespace {

// Counted in UTF-16 code units, as QString::size() counts.
constexpr qsizetype maxDisplayVersion = 64;

bool isHttpsAddress(const QUrl& url)
{
    // Unlike isFetchableAddress(), this never accepts plain http, not even for the local machine.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::optional<QUrl> addressMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    // StrictMode makes QUrl reject malformed text instead of correcting it, so such text fails
    // isValid().
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!isHttpsAddress(url))
        return std::nullopt;
    return url;
}

bool isValidDisplayVersion(const QString& text)
{
    if (text.isEmpty() || text.size() > maxDisplayVersion)
        return false;
    // Rejects characters in the Cc category, such as tab or newline.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The numbers of a version without leading zeros, so that numbers of any
// length compare as texts: first by length, then digit by digit.
QStringList numbers(const QString& version)
{
    // An invalid version becomes the single number "0", so it compares equal to "0" and "0.0".
    if (!isValidVersion(version))
        return {QStringLiteral("0")};
    QStringList parts = version.split(QLatin1Char('.'));
    for (QString& part : parts) {
        qsizetype zeros = 0;
        // Stops one short of the end, so "000" keeps its last zero and becomes "0" rather than
        // empty. "007" becomes "7".
        while (zeros < part.size() - 1 && part.at(zeros) == QLatin1Char('0'))
            ++zeros;
        part.remove(0, zeros);
    }
    return parts;
}

int compareNumbers(const QString& a, const QString& b)
{
    // Without leading zeros, the longer digit string is the larger number: "10" against "9" gives
    // 1. Strings of equal length compare character by character, where digit order is code order,
    // so "12" against "19" gives a negative result. No integer conversion takes place, so long
    // numbers cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool isValidVersion(const QString& version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(version).hasMatch();
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList x = numbers(a);
    const QStringList y = numbers(b);
    // A missing piece counts as "0". For example, "1.0" against "1" compares "1" with "1", then
    // "0" with "0", and returns 0.
    const qsizetype n = std::max(x.size(), y.size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < n; ++i) {
        const int c = compareNumbers(i < x.size() ? x.at(i) : zero, i < y.size() ? y.at(i) : zero);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<QList<Item>> parse(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A syntax error, or a root that is not an object, makes the feed invalid.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue items = doc.object().value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;

    QList<Item> result;
    for (const QJsonValue& value : items.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        Item item;
        item.version = object.value(QLatin1String("version")).toString();
        // The text is trimmed before it is checked, so surrounding spaces do not count toward the
        // limit, and a blank text fails as empty. A value that is not a string reads as empty and
        // also fails.
        item.displayVersion = object.value(QLatin1String("displayVersion")).toString().trimmed();
        if (!isValidVersion(item.version) || !isValidDisplayVersion(item.displayVersion))
            return std::nullopt;
        const auto download = addressMember(object, "downloadPage");
        if (!download)
            return std::nullopt;
        item.downloadPage = *download;
        // When releaseNotes is present, a null, non-string or non-https value makes the feed
        // invalid. When it is absent, the address is left empty.
        if (object.contains(QLatin1String("releaseNotes"))) {
            const auto notes = addressMember(object, "releaseNotes");
            if (!notes)
                return std::nullopt;
            item.releaseNotes = *notes;
        }
        result.append(item);
    }
    return result;
}

std::optional<Item> newest(const QList<Item>& items)
{
    std::optional<Item> best;
    for (const Item& item : items) {
        // The strict comparison keeps the first of equal versions. For the items "1.0" and then
        // "1", "1.0" is returned.
        if (!best || compareVersions(item.version, best->version) > 0)
            best = item;
    }
    return best;
}

bool isFetchableAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    // localhost is accepted by name, in any case. Any other host must parse as an IP literal, so a
    // host name gives a null QHostAddress and is rejected.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace UpdateFeed
