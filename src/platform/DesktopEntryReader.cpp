// GLib first: its headers use names that Qt defines as macros.
#include <glib.h>

#include "platform/DesktopEntryReader.h"

#include "platform/FileFacts.h"
#include "platform/LinksWithin.h"
#include "platform/SmallFile.h"

#include <QFileInfo>

namespace DesktopEntryReader {

namespace {

constexpr const char* kGroup = "Desktop Entry";

// A value of the group as UTF-8 text; empty when missing.
QString value(GKeyFile* file, const char* key)
{
    gchar* raw = g_key_file_get_string(file, kGroup, key, nullptr);
    if (!raw)
        return {};
    QString text = QString::fromUtf8(raw);
    g_free(raw);
    return text;
}

// `exec` split at spaces outside quotes; nullopt when a quote is left open.
std::optional<QStringList> splitQuoted(const QString& exec)
{
    QStringList out;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                out << current;
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= exec.size())
                    return std::nullopt;
                const QChar q = exec[i];
                if (q == QLatin1Char('"'))
                    break;
                if (q == QLatin1Char('\\') && i + 1 < exec.size()
                    && QStringView(u"\"`$\\").contains(exec[i + 1]))
                    ++i;
                current += exec[i];
            }
        } else if (c == QLatin1Char('\'')) {
            const qsizetype close = exec.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            current += exec.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current += exec[++i];
        } else {
            current += c;
        }
    }
    if (inArgument)
        out << current;
    return out;
}

bool isFieldCode(QChar c) { return QStringView(u"fFuUdDnNickvm").contains(c); }

// The argument with its field codes dropped and %% read as %; nullopt when it
// was one field code alone (the desktop then passes nothing in its place).
std::optional<QString> withoutFieldCodes(const QString& argument)
{
    if (argument.size() == 2 && argument[0] == QLatin1Char('%') && isFieldCode(argument[1]))
        return std::nullopt;
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar next = argument[i + 1];
            if (next == QLatin1Char('%') || isFieldCode(next)) {
                if (next == QLatin1Char('%'))
                    out += next;
                ++i;
                continue;
            }
        }
        out += argument[i];
    }
    return out;
}

// The command after a leading `env` and its settings; `arguments` as they
// are when env's options cannot be read (it then runs no program this code
// would recognise).
QStringList withoutEnv(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first().section(QLatin1Char('/'), -1) != QLatin1String("env"))
        return arguments;
    qsizetype i = 1;
    for (; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        if (a == QLatin1String("-") || a == QLatin1String("-i") || a == QLatin1String("--ignore-environment")
            || a == QLatin1String("-0") || a == QLatin1String("--null") || a.startsWith(QLatin1String("--unset=")))
            continue;
        if (a == QLatin1String("-u") || a == QLatin1String("--unset")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            return arguments; // -S, -C and the like: not read here
        if (!a.contains(QLatin1Char('=')))
            break;
    }
    return arguments.mid(i);
}

} // namespace

QStringList splitExec(const QString& exec)
{
    const auto split = splitQuoted(exec);
    if (!split)
        return {};
    QStringList out;
    for (const QString& argument : *split) {
        if (auto kept = withoutFieldCodes(argument))
            out << *kept;
    }
    return withoutEnv(out);
}

std::optional<Entry> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > SmallFile::kListLimit)
        return std::nullopt;
    GKeyFile* file = g_key_file_new();
    std::optional<Entry> entry;
    if (g_key_file_load_from_data(file, data.constData(), gsize(data.size()), G_KEY_FILE_NONE, nullptr)
        && g_key_file_has_group(file, kGroup))
        entry = Entry{value(file, "Name"), splitExec(value(file, "Exec")), value(file, "Icon")};
    g_key_file_free(file);
    return entry;
}

std::optional<Entry> read(const QString& path)
{
    const auto data = SmallFile::read(path, SmallFile::kListLimit);
    return data ? parse(*data) : std::nullopt;
}

std::optional<Entry> readThrough(const QString& path)
{
    const auto facts = FileFacts::stat(path);
    if (!facts || !facts->isLink)
        return read(path);
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? std::nullopt : read(target);
}

std::optional<Entry> readWithin(const QString& root, const QString& path)
{
    const auto data = LinksWithin::read(root, path, SmallFile::kListLimit);
    return data ? parse(*data) : std::nullopt;
}

} // namespace DesktopEntryReader
