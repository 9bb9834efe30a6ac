#include "platform/AppSources.h"

#include "platform/BundleInfo.h"
#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/Places.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppSources {

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");

QString below(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The folder entry at `path` when it is a real folder (not a link).
std::optional<FileFacts::Entry> realFolder(const QString& path)
{
    auto entry = FileFacts::stat(path);
    if (!entry || entry->isLink || !entry->isDir)
        return std::nullopt;
    return entry;
}

// What a user's desktop entry tells of the program it runs.
struct EntryFacts {
    QString id;   // the entry's file name less ".desktop"
    QString name; // its Name
    QString icon; // its Icon
};

// The user's desktop entries by the program they run.
QHash<QString, EntryFacts> entriesByProgram()
{
    QHash<QString, EntryFacts> out;
    for (const QString& folder : Places::paths(Places::Key::uninstallerDesktopEntries)) {
        for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
            if (!name.endsWith(kDesktopSuffix) || name.startsWith(QLatin1Char('.')))
                continue;
            const auto entry = DesktopEntryReader::read(below(folder, name));
            if (!entry || entry->exec.isEmpty() || out.contains(entry->exec.first()))
                continue;
            out.insert(entry->exec.first(), {name.chopped(kDesktopSuffix.size()), entry->name, entry->icon});
        }
    }
    return out;
}

} // namespace

bool isFlatpakId(const QString& id)
{
    if (id.isEmpty() || id.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : id) {
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'))))
            return false;
    }
    return true;
}

bool hasAppImageMagic(const QByteArray& head)
{
    return head.size() >= 11 && head.startsWith("\x7f" "ELF") && head[8] == 'A' && head[9] == 'I'
           && (head[10] == 1 || head[10] == 2);
}

bool isAppImage(const QString& path)
{
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray head(16, '\0');
    bool magic = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t n = ::read(fd, head.data(), size_t(head.size()));
        magic = n >= 11 && hasAppImageMagic(head.left(n));
    }
    ::close(fd);
    return magic;
}

QString appImageName(const QString& fileName)
{
    QString name = fileName;
    const QString suffix = QStringLiteral(".AppImage");
    if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
        name.chop(suffix.size());
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if ((name[i] == QLatin1Char('-') || name[i] == QLatin1Char('_')) && name[i + 1].isDigit())
            return name.left(i);
    }
    return name;
}

bool runs(const DesktopEntryReader::Entry& entry, const Source& source)
{
    if (entry.exec.isEmpty())
        return false;
    switch (source.kind) {
    case Kind::appImage:
    case Kind::bundle:
        return entry.exec.first() == source.path;
    case Kind::flatpak: {
        const QString program = entry.exec.first();
        const QString base = program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
        return base == QLatin1String("flatpak") && entry.exec.contains(QLatin1String("run"))
               && entry.exec.contains(source.id);
    }
    }
    return false;
}

QList<Source> bundles()
{
    QList<Source> out;
    for (const QString& root : Places::paths(Places::Key::uninstallerAppFolders)) {
        for (const QString& name : FolderListing::names(root).value_or(QStringList())) {
            if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".app")) || name.size() <= 4)
                continue;
            const QString path = below(root, name);
            const auto folder = realFolder(path);
            if (!folder)
                continue;
            const BundleInfo::Keys keys = BundleInfo::read(path);
            if (!keys.identifier || keys.identifier->isEmpty())
                continue;
            const QString display = keys.displayName ? *keys.displayName : keys.name ? *keys.name : name.chopped(4);
            out << Source{Kind::bundle, path, *keys.identifier, display, folder->id, {}};
        }
    }
    return out;
}

QList<Source> flatpakApps()
{
    QList<Source> out;
    const QStringList exports = Places::paths(Places::Key::uninstallerFlatpakEntries);
    for (const QString& root : Places::paths(Places::Key::uninstallerFlatpakApps)) {
        for (const QString& id : FolderListing::names(root).value_or(QStringList())) {
            if (!isFlatpakId(id))
                continue;
            const QString path = below(root, id);
            const auto folder = realFolder(path);
            if (!folder || !FileFacts::stat(below(path, QStringLiteral("current"))))
                continue;
            QString name = id;
            QString icon;
            for (const QString& folderOfEntries : exports) {
                const auto entry = DesktopEntryReader::read(below(folderOfEntries, id + kDesktopSuffix));
                if (entry && !entry->name.isEmpty()) {
                    name = entry->name;
                    icon = entry->icon;
                    break;
                }
            }
            out << Source{Kind::flatpak, path, id, name, folder->id, icon};
        }
    }
    return out;
}

QList<Source> appImages()
{
    QList<Source> out;
    std::optional<QHash<QString, EntryFacts>> entries; // read on the first AppImage
    for (const QString& root : Places::paths(Places::Key::uninstallerAppImageFolders)) {
        for (const QString& name : FolderListing::names(root).value_or(QStringList())) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = below(root, name);
            if (!isAppImage(path))
                continue;
            const auto facts = FileFacts::stat(path);
            if (!facts || facts->isLink || facts->isDir)
                continue;
            if (!entries)
                entries = entriesByProgram();
            QString id = appImageName(name);
            QString display = id;
            QString icon;
            if (const auto it = entries->constFind(path); it != entries->constEnd()) {
                id = it->id;
                display = it->name.isEmpty() ? it->id : it->name;
                icon = it->icon;
            }
            out << Source{Kind::appImage, path, id, display, facts->id, icon};
        }
    }
    return out;
}

QList<Source> all() { return bundles() + flatpakApps() + appImages(); }

QStringList installedFlatpakIds(std::chrono::milliseconds bound, qsizetype limit)
{
    QStringList ids;
    QSet<QString> seen;
    const auto add = [&ids, &seen, limit](const QString& id) {
        if (ids.size() < limit && isFlatpakId(id) && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    };
    for (const Places::Key key : {Places::Key::uninstallerFlatpakApps, Places::Key::uninstallerSystemFlatpakApps}) {
        for (const QString& root : Places::paths(key)) {
            for (const QString& id : FolderListing::names(root).value_or(QStringList()))
                add(id);
        }
    }
    const ChildProcess::Result listed = ChildProcess::run(
        QStringLiteral("flatpak"), {QStringLiteral("list"), QStringLiteral("--app"), QStringLiteral("--columns=application")},
        bound);
    if (listed.exitCode == 0) {
        for (const QByteArray& line : listed.output.split('\n'))
            add(QString::fromUtf8(line.trimmed()));
    }
    return ids;
}

QList<Program> systemPrograms(std::chrono::milliseconds bound, qsizetype limit)
{
    const QDeadlineTimer deadline(bound);
    QList<Program> out;
    const auto full = [&] { return out.size() >= limit || deadline.hasExpired(); };
    for (const QString& folder : Places::paths(Places::Key::uninstallerSystemEntries)) {
        for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
            if (full())
                return out;
            if (!name.endsWith(kDesktopSuffix) || name.startsWith(QLatin1Char('.')))
                continue;
            Program program{name.chopped(kDesktopSuffix.size()), {}, {}, below(folder, name), {}};
            if (const auto entry = DesktopEntryReader::read(program.path)) {
                program.name = entry->name;
                program.exec = entry->exec;
                if (!entry->exec.isEmpty())
                    program.program = entry->exec.first().section(QLatin1Char('/'), -1);
            }
            out << program;
        }
    }
    for (const QString& folder : Places::paths(Places::Key::uninstallerPrograms)) {
        for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
            if (full())
                return out;
            if (!name.startsWith(QLatin1Char('.')))
                out << Program{name, {}, {}, below(folder, name), {}};
        }
    }
    return out;
}

} // namespace AppSources
