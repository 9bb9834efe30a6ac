// GLib first: its headers use names that Qt defines as macros.
#include <glib.h>

#include "platform/DesktopEntryReader.h"

#include "platform/FileFacts.h"
#include "platform/LinksWithin.h"
#include "platform/SmallFile.h"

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

QStringList splitCommand(const QString& command)
{
    QStringList out;
    if (command.isEmpty())
        return out;
    const QByteArray bytes = command.toUtf8();
    gint count = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(bytes.constData(), &count, &argv, nullptr))
        return out;
    for (gint i = 0; i < count; ++i)
        out << FileFacts::decode(QByteArray(argv[i]));
    g_strfreev(argv);
    return out;
}

} // namespace

std::optional<Entry> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > SmallFile::kListLimit)
        return std::nullopt;
    GKeyFile* file = g_key_file_new();
    std::optional<Entry> entry;
    if (g_key_file_load_from_data(file, data.constData(), gsize(data.size()), G_KEY_FILE_NONE, nullptr)
        && g_key_file_has_group(file, kGroup))
        entry = Entry{value(file, "Name"), splitCommand(value(file, "Exec")), value(file, "Icon")};
    g_key_file_free(file);
    return entry;
}

std::optional<Entry> read(const QString& path)
{
    const auto data = SmallFile::read(path, SmallFile::kListLimit);
    return data ? parse(*data) : std::nullopt;
}

std::optional<Entry> readWithin(const QString& root, const QString& path)
{
    const auto data = LinksWithin::read(root, path, SmallFile::kListLimit);
    return data ? parse(*data) : std::nullopt;
}

} // namespace DesktopEntryReader
