/*
 * Converts paths between Qt text and the bytes that system calls take, reads lstat facts into an
 * Entry, sorts folder names by extension and holds a replaceable system root. encode() uses plain
 * UTF-8 unless the text holds a surrogate, and only then does it run encodeEscaped(). decode() in
 * the same way uses Qt's decoder and falls back to decodeEscaped() only when a U+FFFD appears.
 * Each stat helper makes one lstat call and turns a failure into nullopt, false or 0.
 * systemRoot(), setSystemRoot() and systemPath() share one string guarded by a mutex.
 */
#include "platform/FileFacts.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

namespace FileFacts {

namespace {

// A byte b from 0x80 to 0xFF is kept as U+DC00+b. Bytes below 0x80 are always valid ASCII, so only
// this upper half of the surrogate range is ever produced.
bool isEscapedByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// UTF-8 of `text` where an escaped byte (U+DC80..U+DCFF) gives the byte back.
QByteArray encodeEscaped(QStringView text)
{
    QByteArray out;
    // Three bytes per UTF-16 unit is the most any unit needs, since a surrogate pair gives four
    // bytes for two units.
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Only a well-formed pair is combined. For example, U+D83D U+DE00 gives U+1F600, which
            // is written as the four bytes F0 9F 98 80.
            cp = QChar::surrogateToUcs4(c, text[++i].unicode());
        } else if (isEscapedByte(c)) {
            // For example, U+DCE9 gives back the byte 0xE9.
            out += char(c - 0xDC00);
            continue;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate outside the escape range has no byte to give back, so it is written
            // as the three bytes of U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Length of the valid UTF-8 sequence at `s` (at most `n` bytes), 0 when invalid.
int validSequence(const unsigned char* s, qsizetype n, char32_t* cp)
{
    const unsigned char b = s[0];
    int len = 0;
    char32_t v = 0;
    // The lead bytes C0 and C1 could only start overlong two-byte forms, and F5 to FF would go
    // past U+10FFFF, so all of them fall to the invalid branch.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        v = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        v = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        v = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the buffer is invalid, so each of its bytes is escaped on
    // its own.
    if (n < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (s[k] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not valid.
    if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *cp = v;
    return len;
}

QString decodeEscaped(const char* bytes, qsizetype n)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            out += QChar(char16_t(s[i]));
            ++i;
            continue;
        }
        char32_t cp = 0;
        // Worked example: in 66 E9 6F, the byte E9 leads a three-byte form but 6F is not a
        // continuation byte. So E9 becomes U+DCE9 and decoding resumes at 6F.
        if (const int len = validSequence(s + i, n - i, &cp)) {
            out += QString::fromUcs4(&cp, 1);
            i += len;
        } else {
            out += QChar(char16_t(0xDC00 + s[i]));
            ++i;
        }
    }
    return out;
}

} // namespace

QByteArray encode(const QString& path)
{
    QStringView p(path);
    if (p.contains(QChar(0)))
        return {};
    // "a/", "a/." and "a/./" name what "a" leads to: drop those endings.
    while (p.size() > 1) {
        if (p.endsWith(QLatin1Char('/')))
            p.chop(1);
        else if (p.endsWith(QLatin1String("/.")))
            p.chop(p.size() == 2 ? 1 : 2);
        else
            break;
    }
    // Only a path that holds a surrogate takes the slower encoder that gives escaped bytes back.
    for (const QChar c : p) {
        if (c.isSurrogate())
            return encodeEscaped(p);
    }
    return p.toUtf8();
}

QString decode(const char* name) { return decode(QByteArray::fromRawData(name, qsizetype(qstrlen(name)))); }

QString decode(const QByteArray& name)
{
    QString text = QString::fromUtf8(name);
    // U+FFFD marks invalid input (or, rarely, a real U+FFFD): decode byte by byte then.
    if (text.contains(QChar(QChar::ReplacementCharacter)))
        return decodeEscaped(name.constData(), name.size());
    return text;
}

std::optional<Entry> stat(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct ::stat st {};
    // A path holding NUL encodes to empty, so lstat fails and the result is nullopt.
    if (::lstat(encode(path).constData(), &st) != 0)
        return std::nullopt;
    Entry e;
    e.isLink = S_ISLNK(st.st_mode);
    e.isDir = S_ISDIR(st.st_mode);
    // st_blocks counts 512-byte units whatever the file system's block size, so this is the space
    // actually used, which can be less than logicalSize for sparse files.
    e.allocated = qint64(st.st_blocks) * 512;
    e.logicalSize = qint64(st.st_size);
    // UTC: a local date would look up the time zone on every call; callers
    // convert for display.
    e.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                Qt::UTC);
    e.id = {st.st_dev, st.st_ino};
    return e;
}

bool exists(const QString& path) { return stat(path).has_value(); }

bool isLink(const QString& path)
{
    const auto e = stat(path);
    return e && e->isLink;
}

bool isDir(const QString& path)
{
    const auto e = stat(path);
    return e && e->isDir;
}

qint64 allocatedSize(const QString& path)
{
    const auto e = stat(path);
    return e ? e->allocated : 0;
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    const auto e = stat(path);
    if (!e)
        return std::nullopt;
    return e->modified;
}

bool isPackageName(const QString& name)
{
    static const QSet<QString> extensions = {
        QStringLiteral("app"),          QStringLiteral("bundle"),       QStringLiteral("framework"),
        QStringLiteral("plugin"),       QStringLiteral("kext"),         QStringLiteral("photoslibrary"),
        QStringLiteral("musiclibrary"), QStringLiteral("tvlibrary"),    QStringLiteral("aplibrary"),
        QStringLiteral("photolibrary"), QStringLiteral("imovielibrary"), QStringLiteral("logicx"),
        QStringLiteral("band"),         QStringLiteral("xcarchive"),    QStringLiteral("pkg"),
        QStringLiteral("mpkg"),         QStringLiteral("prefPane"),     QStringLiteral("qlgenerator"),
        QStringLiteral("appex"),        QStringLiteral("xpc"),          QStringLiteral("theater"),
        QStringLiteral("rtfd"),         QStringLiteral("playground"),   QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),  QStringLiteral("fcpbundle"),    QStringLiteral("key"),
        QStringLiteral("pages"),        QStringLiteral("numbers"),
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Rejects names with no dot, names whose only dot comes first (such as ".app") and names
    // ending in a dot. The match is case-sensitive, so "APP" is not a package.
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    return extensions.contains(name.mid(dot + 1));
}

namespace {
QMutex g_rootMutex;
// The default root "/" makes systemPath() return its argument unchanged.
QString g_root = QStringLiteral("/");
} // namespace

QString systemRoot()
{
    QMutexLocker lock(&g_rootMutex);
    return g_root;
}

void setSystemRoot(const QString& root)
{
    QMutexLocker lock(&g_rootMutex);
    // An empty root resets the root to "/" instead of storing an empty one.
    g_root = root.isEmpty() ? QStringLiteral("/") : root;
}

QString systemPath(const QString& absolute)
{
    const QString root = systemRoot();
    if (root == QLatin1String("/"))
        return absolute;
    QString r = root;
    // For example, the root "/tmp/fix/" with "/var/log" gives "/tmp/fix/var/log", and with "etc"
    // it gives "/tmp/fix/etc".
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return absolute.startsWith(QLatin1Char('/')) ? r + absolute : r + QLatin1Char('/') + absolute;
}

} // namespace FileFacts
