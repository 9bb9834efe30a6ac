/*
 * Reads installed applications from the file system without running anything: bundles from app
 * folders, Flatpak apps from each installation's app folder, and AppImages from AppImage folders
 * plus those the user's desktop entries run from the home. Program lists come from desktop-entry
 * and program folders, read folder by folder through readPrograms until a limit or deadline stops
 * them. appImages first resolves each user entry's Exec program to a file identity (device,
 * inode), then matches AppImage files against those identities to take their names and icons.
 * stamp hashes the same folders' identities, times and names, so callers can tell when a relisting
 * is due.
 */
#include "platform/AppSources.h"

#include "platform/BundleInfo.h"
#include "platform/ChildProcess.h"
#include "platform/FolderListing.h"
#include "platform/Places.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppSources {

namespace {

// Files with this suffix are desktop entries; their id is the file name with it chopped.
const QString kDesktopSuffix = QStringLiteral(".desktop");

QString below(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The folder entry at `path` when it is a real folder (not a link).
std::optional<FileFacts::Entry> realFolder(const QString& path)
{
    auto entry = FileFacts::stat(path);
    // A link is refused even when it leads to a folder, so the returned id is the folder's own.
    if (!entry || entry->isLink || !entry->isDir)
        return std::nullopt;
    return entry;
}

// The identity of the file `path` leads to (links followed); nullopt when
// nothing readable lies there.
std::optional<FileFacts::FileId> followedId(const QString& path)
{
    // ::stat follows links, unlike FileFacts::stat, so a link, a PATH name and a hard link to one
    // file all give the same identity.
    struct stat st {};
    if (::stat(FileFacts::encode(path).constData(), &st) != 0)
        return std::nullopt;
    return FileFacts::FileId{st.st_dev, st.st_ino};
}

// Where an Exec program lies: an absolute path as it is, or a bare name in
// the first folder of PATH that has it; empty when nothing lies there.
QString programPath(const QString& program)
{
    // An absolute path is returned without checking it; callers pass it to followedId, which
    // decides whether anything lies there.
    if (program.startsWith(QLatin1Char('/')))
        return program;
    // A relative path with a slash ("bin/tool") is neither absolute nor a bare name, so it gives
    // empty.
    if (program.isEmpty() || program.contains(QLatin1Char('/')))
        return {};
    // The first folder in table order that has the name wins: with /usr/local/bin before /usr/bin
    // and "foo" in both, the answer is /usr/local/bin/foo.
    for (const QString& folder : Places::paths(Places::Key::uninstallerPrograms)) {
        const QString path = below(folder, program);
        if (followedId(path))
            return path;
    }
    return {};
}

// A folder inside a Flatpak installation: the installation
// (Places::Key::uninstallerFlatpakInstallations) and the folder's path
// below it, however the folder was named (XDG_DATA_DIRS may reach an
// installation's exports through another spelling or a link).
struct InInstallation {
    QString installation;
    QString folder;
};

std::optional<InInstallation> installationOf(const QString& folder)
{
    // Empty when the folder does not exist; then only the literal prefix test below can match.
    const QString real = QFileInfo(folder).canonicalFilePath();
    for (const Installation& known : flatpakInstallations()) {
        const QString& installation = known.path;
        if (folder.startsWith(installation + QLatin1Char('/')))
            return InInstallation{installation, folder};
        const QString realInstallation = QFileInfo(installation).canonicalFilePath();
        // Else the resolved paths are compared and the folder is respelled below the installation:
        // installation ~/.local/share/flatpak resolving to /data/flatpak and folder resolving to
        // /data/flatpak/exports/share/applications give
        // ~/.local/share/flatpak/exports/share/applications.
        if (!real.isEmpty() && !realInstallation.isEmpty() && real.startsWith(realInstallation + QLatin1Char('/')))
            return InInstallation{installation, installation + real.mid(realInstallation.size())};
    }
    return std::nullopt;
}

// The desktop entries and programs of one folder, appended to `out` in
// listing order (hidden names left out); false once `full()` stopped it.
template <typename Full>
bool readPrograms(const QString& folder, bool entries, QList<Program>& out, const Full& full)
{
    // Found once per folder, so every entry of a folder inside an installation is read with links
    // confined to it.
    const auto inside = installationOf(folder);
    for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
        // The check runs before each name: with limit 3 and a folder of exactly 3 names, this call
        // returns true and the next folder's first name stops the listing.
        if (full())
            return false;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // Fields in Program order; the id starts as the file name, which is all a plain program
        // gets.
        Program program{name, {}, {}, below(folder, name), {}, inside ? inside->installation : QString(), {}};
        if (entries) {
            // Other files in an entry folder are skipped, not listed as programs.
            if (!name.endsWith(kDesktopSuffix))
                continue;
            program.id.chop(kDesktopSuffix.size());
            // readWithin gets the folder under the installation's own spelling, matching the
            // installation path it confines links to.
            const auto entry = inside ? DesktopEntryReader::readWithin(inside->installation, below(inside->folder, name))
                                      : DesktopEntryReader::readThrough(program.path);
            // An unreadable entry is still listed, with its id and path only.
            if (entry) {
                program.name = entry->name;
                program.exec = entry->exec;
                program.icon = entry->icon;
                if (!entry->exec.isEmpty())
                    program.program = entry->exec.first().section(QLatin1Char('/'), -1);
            }
        }
        out << program;
    }
    return true;
}

// Lists programs from the folders of `keys` (entries: desktop entries) until
// `deadline` has passed or `limit` are listed.
QList<Program> listPrograms(std::initializer_list<std::pair<Places::Key, bool>> keys, const QDeadlineTimer& deadline,
                            qsizetype limit, bool* whole)
{
    QList<Program> out;
    // The limit counts the whole result across all keys and folders, not each folder.
    const auto full = [&] { return out.size() >= limit || deadline.hasExpired(); };
    for (const auto& [key, entries] : keys) {
        for (const QString& folder : Places::paths(key)) {
            // The first stop ends the listing; `whole` is only ever cleared here, so a caller sets
            // it to true beforehand.
            if (!readPrograms(folder, entries, out, full)) {
                if (whole)
                    *whole = false;
                return out;
            }
        }
    }
    return out;
}

} // namespace

bool isFlatpakId(const QString& id)
{
    // An id beginning with "-" would read as an option where it is passed on a command line.
    if (id.isEmpty() || id.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : id) {
        // isLetterOrNumber alone would accept non-ASCII letters; together with the ASCII test only
        // A-Z, a-z and 0-9 pass.
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'))))
            return false;
    }
    return true;
}

bool hasAppImageMagic(const QByteArray& head)
{
    // Bytes 0-3 are the ELF magic, 8-9 "AI" and byte 10 the AppImage type; 11 bytes are the fewest
    // that hold them.
    return head.size() >= 11 && head.startsWith("\x7f" "ELF") && head[8] == 'A' && head[9] == 'I'
           && (head[10] == 1 || head[10] == 2);
}

bool isAppImage(const QString& path)
{
    // O_NOFOLLOW makes a link fail to open, O_NONBLOCK keeps a FIFO from blocking the open,
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray head(16, '\0');
    bool magic = false;
    // fstat checks the opened file itself, so only a regular file is read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t n = ::read(fd, head.data(), size_t(head.size()));
        // A short read leaves zeros at the end of head; left(n) passes only the bytes read.
        magic = n >= 11 && hasAppImageMagic(head.left(n));
    }
    ::close(fd);
    return magic;
}

QString appImageName(const QString& fileName)
{
    QString name = fileName;
    const QString suffix = QStringLiteral(".AppImage");
    // The size test leaves a file named just ".AppImage" whole.
    if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
        name.chop(suffix.size());
    // Starting at 1 keeps at least one character: "my-app-2.0" gives "my-app", since the first "-"
    // is followed by "a"; "-5" stays "-5".
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if ((name[i] == QLatin1Char('-') || name[i] == QLatin1Char('_')) && name[i + 1].isDigit())
            return name.left(i);
    }
    return name;
}

std::optional<FileFacts::FileId> programFile(const QString& program)
{
    const QString path = programPath(program);
    return path.isEmpty() ? std::nullopt : followedId(path);
}

bool leadsTo(const QString& program, const FileFacts::FileId& file)
{
    const auto id = programFile(program);
    // A program that leads nowhere never matches.
    return id && *id == file;
}

bool runs(const DesktopEntryReader::Entry& entry, const Source& source)
{
    if (entry.exec.isEmpty())
        return false;
    // Only the first word of Exec is compared; the arguments do not matter.
    const QString program = entry.exec.first();
    switch (source.kind) {
    case Kind::appImage:
    case Kind::bundle:
        // The path comparison is by exact spelling; leadsTo catches a link, a PATH name or a hard
        // link reaching the same (device, inode).
        return program == source.path || leadsTo(program, source.entry);
    case Kind::flatpak:
        return runsFlatpak(entry.exec, source);
    }
    return false;
}

QStringList homeLinksTo(const FileFacts::FileId& file)
{
    QStringList out;
    const QString home = Places::home();
    for (const QString& folder : Places::paths(Places::Key::uninstallerPrograms)) {
        // Only PATH folders inside the home are searched, so links in system folders are never
        // returned.
        if (!folder.startsWith(home + QLatin1Char('/')))
            continue;
        for (const QString& name : FolderListing::names(folder).value_or(QStringList())) {
            const QString path = below(folder, name);
            const auto facts = FileFacts::stat(path);
            // The name must itself be a link (a hard link is not) whose target is `file`;
            // contains() keeps a folder listed twice in PATH from giving a path twice.
            if (facts && facts->isLink && followedId(path) == file && !out.contains(path))
                out << path;
        }
    }
    return out;
}

QList<Source> bundles()
{
    QList<Source> out;
    for (const QString& root : Places::paths(Places::Key::uninstallerAppFolders)) {
        for (const QString& name : FolderListing::names(root).value_or(QStringList())) {
            // The extension is compared with case, so "Notes.APP" is skipped.
            if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".app")) || name.size() <= 4)
                continue;
            const QString path = below(root, name);
            const auto folder = realFolder(path);
            if (!folder)
                continue;
            const BundleInfo::Keys keys = BundleInfo::read(path);
            // A bundle with no identifier, or an empty one, is not listed.
            if (!keys.identifier || keys.identifier->isEmpty())
                continue;
            // chopped(4) drops ".app": "Notes.app" is shown as "Notes".
            const QString display = keys.displayName ? *keys.displayName : keys.name ? *keys.name : name.chopped(4);
            out << Source{Kind::bundle, path, *keys.identifier, display, folder->id, {}, {}, {}, {}};
        }
    }
    return out;
}

QList<Source> flatpakApps()
{
    QList<Source> out;
    for (const Installation& installation : flatpakInstallations()) {
        const QString root = below(installation.path, QStringLiteral("app"));
        const QString exports = installation.path + QStringLiteral("/exports/share/applications");
        // Computed once per installation and shared by all its apps.
        const QString installationShown = installationName(installation);
        for (const QString& id : FolderListing::names(root).value_or(QStringList())) {
            if (!isFlatpakId(id))
                continue;
            const QString path = below(root, id);
            const auto folder = realFolder(path);
            // An app folder without "current" is not listed.
            if (!folder || !FileFacts::stat(below(path, QStringLiteral("current"))))
                continue;
            // As the desktop reads it: the exported entry, a link into the
            // deployment; else the deployed entry itself.
            const QStringList entries = {
                below(exports, id + kDesktopSuffix),
                path + QStringLiteral("/current/active/export/share/applications/") + id + kDesktopSuffix};
            QString name = id;
            QString icon;
            // An entry that is read but has an empty Name falls through to the next; when both
            // fail the name stays the id and the icon empty.
            for (const QString& entryPath : entries) {
                const auto entry = DesktopEntryReader::readWithin(installation.path, entryPath);
                if (entry && !entry->name.isEmpty()) {
                    name = entry->name;
                    icon = entry->icon;
                    break;
                }
            }
            out << Source{Kind::flatpak, path, id, name, folder->id, icon, installation.path, installationShown, {}};
        }
    }
    return out;
}

namespace {

// The AppImages, named by the user's desktop entries `readEntries` gives
// (asked once).
template <typename ReadEntries>
QList<Source> appImagesNamedBy(const ReadEntries& readEntries)
{
    QList<Source> out;
    // The user's desktop entries with the files their programs lead to.
    struct UserEntry {
        QString id;
        QString name;
        QString icon;
        QString program; // where the Exec program lies (programPath)
        std::optional<FileFacts::FileId> file;
    };
    QList<UserEntry> entries;
    // readEntries is called once, and its list walked once.
    for (const Program& program : readEntries()) {
        if (program.exec.isEmpty())
            continue;
        const QString path = programPath(program.exec.first());
        // An entry whose program is not found keeps file empty and never matches an AppImage.
        entries << UserEntry{program.id, program.name, program.icon, path,
                             path.isEmpty() ? std::nullopt : followedId(path)};
    }
    // Both passes below call add, so the file may already be listed by the first.
    const auto add = [&](const QString& path, const FileFacts::Entry& facts, const QString& fileName) {
        // A file listed already under another name (a hard link): one row.
        for (Source& listed : out) {
            // Same (device, inode): the new path becomes an alias unless it is the listed path or
            // already an alias.
            if (listed.entry == facts.id) {
                if (listed.path != path && !listed.aliases.contains(path))
                    listed.aliases << path;
                return;
            }
        }
        QString id = appImageName(fileName);
        QString display = id;
        QString icon;
        // Of the entries that run it, the one named as its file is, else the
        // first by name.
        const auto rank = [&id](const UserEntry& e) { return std::pair{e.id.compare(id, Qt::CaseInsensitive) != 0, e.id}; };
        const UserEntry* own = nullptr;
        for (const UserEntry& e : entries) {
            if (e.file && *e.file == facts.id && (!own || rank(e) < rank(*own)))
                own = &e;
        }
        if (own) {
            id = own->id;
            // An entry without a Name is shown by its id.
            display = own->name.isEmpty() ? own->id : own->name;
            icon = own->icon;
        }
        out << Source{Kind::appImage, path, id, display, facts.id, icon, {}, {}, {}};
    };
    for (const QString& root : Places::paths(Places::Key::uninstallerAppImageFolders)) {
        for (const QString& name : FolderListing::names(root).value_or(QStringList())) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = below(root, name);
            if (!isAppImage(path))
                continue;
            const auto facts = FileFacts::stat(path);
            if (facts && !facts->isLink && !facts->isDir)
                add(path, *facts, name);
        }
    }
    // An AppImage a desktop entry runs from anywhere else in the home
    // (~/Downloads, ~/AppImages), reached through links as the entry reaches it.
    const QString home = Places::home();
    // Empty when the home does not resolve; the second pass then adds nothing.
    const QString realHome = QFileInfo(home).canonicalFilePath();
    for (const UserEntry& entry : std::as_const(entries)) {
        if (!entry.file || entry.program.isEmpty() || realHome.isEmpty())
            continue;
        const QString real = QFileInfo(entry.program).canonicalFilePath();
        // Compared on resolved paths: a program reached through a link from outside that lands in
        // the home counts; one in the home leading outside does not.
        if (!real.startsWith(realHome + QLatin1Char('/')))
            continue;
        // Named below the home as the rest of the program names it; never
        // one thrown away already.
        const QString path = home + real.mid(realHome.size());
        const QStringList trash = Places::paths(Places::Key::trashFiles);
        const bool inTrash = std::any_of(trash.begin(), trash.end(), [&](const QString& t) {
            return path.startsWith(t + QLatin1Char('/'));
        });
        // The path's last part is a resolved file name, so isAppImage's O_NOFOLLOW does not refuse
        // it.
        if (inTrash || !isAppImage(path))
            continue;
        const auto facts = FileFacts::stat(path);
        // The file found here must still be the one the entry's program led to.
        if (facts && !facts->isLink && !facts->isDir && facts->id == *entry.file)
            add(path, *facts, path.section(QLatin1Char('/'), -1));
    }
    return out;
}

} // namespace

QList<Source> appImages()
{
    // All the user's entries, with no deadline and no limit.
    return appImagesNamedBy(
        [] { return userPrograms(QDeadlineTimer::Forever, std::numeric_limits<qsizetype>::max()); });
}

QList<Source> appImages(const QList<Program>& userEntries)
{
    return appImagesNamedBy([&userEntries]() -> const QList<Program>& { return userEntries; });
}

// Each of the three reads the file system anew.
QList<Source> all() { return bundles() + flatpakApps() + appImages(); }

QByteArray stamp()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList folders;
    for (const Places::Key key : {Places::Key::uninstallerAppFolders, Places::Key::uninstallerAppImageFolders,
                                  Places::Key::uninstallerDesktopEntries, Places::Key::uninstallerFlatpakConfigs})
        folders << Places::paths(key);
    for (const Installation& installation : flatpakInstallations())
        folders << below(installation.path, QStringLiteral("app")) << installation.path + QStringLiteral("/exports/share/applications");
    for (const QString& folder : std::as_const(folders)) {
        struct stat st {};
        // lstat: a folder that is a link is described by the link, not its target.
        const bool there = ::lstat(FileFacts::encode(folder).constData(), &st) == 0;
        // The path is hashed even when missing, so a folder appearing or vanishing changes the
        // stamp; the NUL keeps "a"+"bc" apart from "ab"+"c".
        hash.addData(FileFacts::encode(folder) + '\0');
        if (!there)
            continue;
        const qint64 facts[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_mtim.tv_sec),
                                qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
        // The six numbers are hashed as raw bytes, so the stamp depends on native byte order.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(facts), sizeof facts));
        // Names too: a change within the file system's clock tick keeps the times.
        QStringList names = FolderListing::names(folder).value_or(QStringList());
        // Sorted, so a different listing order of the same names gives the same stamp.
        names.sort();
        hash.addData(names.join(QLatin1Char('/')).toUtf8());
    }
    return hash.result();
}

QList<Program> systemPrograms(const QDeadlineTimer& deadline, qsizetype limit, bool* whole)
{
    // System entries first, then the program folders read as plain files (no entry parsing).
    return listPrograms({{Places::Key::uninstallerSystemEntries, true}, {Places::Key::uninstallerPrograms, false}},
                        deadline, limit, whole);
}

QList<Program> userPrograms(const QDeadlineTimer& deadline, qsizetype limit, bool* whole)
{
    return listPrograms({{Places::Key::uninstallerDesktopEntries, true}}, deadline, limit, whole);
}

} // namespace AppSources
