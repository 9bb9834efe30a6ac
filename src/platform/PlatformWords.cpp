#include "platform/PlatformWords.h"

namespace PlatformWords {
namespace {

QString pick(Table table, const char* onMacOS, const char* onLinux)
{
    return QString::fromUtf8(table == Table::macOS ? onMacOS : onLinux);
}

} // namespace

QString showInFileManager(Table table) { return pick(table, "Show in Finder", "Show in File Manager"); }

QString openTrashInFileManager(Table table)
{
    return pick(table, "Open the Trash in Finder", "Open the Trash in the file manager");
}

QString findsWhatTheFileManagerHides(Table table)
{
    return pick(table, "Morvane finds what the Finder hides", "Morvane finds what the file manager hides");
}

QString computer(Table table) { return pick(table, "Mac", "computer"); }

QString bootVolumeFallbackName(Table table) { return pick(table, "Macintosh HD", "Computer"); }

bool hasAccessSettings(Table table) { return table == Table::macOS; }

QString developerCacheExamples(Table table)
{
    return pick(table, "Xcode, npm, Docker", "pip, npm, yarn, Go build, Cargo, Gradle");
}

} // namespace PlatformWords
