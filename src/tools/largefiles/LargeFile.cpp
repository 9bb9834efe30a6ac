#include "tools/largefiles/LargeFile.h"

#include "platform/Texts.h"

#include <QHash>

#include <atomic>

// The counter starts at 0 and each call returns the value after adding 1, so the first id is 1 and
// the default id 0 is never issued.
LargeFile::Id LargeFile::nextId()
{
    static std::atomic<Id> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QString LargeFile::name() const
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    // A path without a slash is its own name; a path ending in "/" gives an empty name.
    return slash < 0 ? url : url.mid(slash + 1);
}

QString LargeFile::kindOf(const QString& path, bool isDirectory)
{
    static const QHash<QString, QString> kinds = [] {
        const std::pair<const char*, QStringList> table[] = {
            {"Video", {"mp4", "mov", "avi", "mkv", "m4v"}},
            {"Audio", {"m4a", "mp3", "wav", "aiff", "flac"}},
            {"Archive", {"zip", "tar", "gz", "rar", "7z"}},
            {"Disk image", {"dmg", "iso", "pkg", "sparsebundle"}},
            {"Developer", {"xcarchive", "ipa", "dsym"}},
            {"Document", {"pdf", "doc", "docx", "xls", "xlsx", "key", "pages"}},
            {"Design", {"psd", "ai", "sketch", "fig"}},
        };
        QHash<QString, QString> map;
        for (const auto& [kind, extensions] : table) {
            for (const QString& extension : extensions)
                map.insert(extension, QString::fromLatin1(kind));
        }
        return map;
    }();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash, so "/a.b/c" has no extension and gives "Other",
    // while "/x/.zip" gives "Archive". The extension is lower-cased, so "A.MOV" is "Video".
    if (dot > slash) {
        const auto found = kinds.constFind(path.mid(dot + 1).toLower());
        if (found != kinds.cend())
            return *found;
    }
    return isDirectory ? QStringLiteral("Folder") : QStringLiteral("Other");
}

QString LargeFile::lastOpenedText(const QDateTime& now) const
{
    if (!lastOpened)
        return QStringLiteral("never");
    return Texts::relativeDate(*lastOpened, now);
}

bool LargeFile::isLongUnopened(const QDateTime& now) const
{
    // More than 31,536,000,000 ms is required, so exactly 365 days is not long; a date after now
    // gives a negative span and is not long.
    return !lastOpened || lastOpened->msecsTo(now) > longUnopenedSeconds * 1000;
}
