#include "platform/Places.h"

#include "platform/FileFacts.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/places/PlaceRows.h"

#include <QDir>
#include <QHash>
#include <QMetaEnum>
#include <QMutex>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Places {

namespace {

std::atomic<int> g_selected{-1}; // -1: buildTable()

constexpr int kKeyCount = int(Key::endOfKeys);

// Every section's rows, and per key the first row naming it and how many do.
struct Index {
    QList<Row> all;
    std::array<qsizetype, kKeyCount> first;
    std::array<int, kKeyCount> counts{};
};

const Index& index()
{
    static const Index built = [] {
        Index ix;
        ix.first.fill(-1);
        for (QList<Row> (*section)() : {userFolderRows, smartScanRows, accessProbeRows, guardRows, storageRows,
                                        systemDataRows, duplicatesRows, largeFilesRows, uninstallerRows,
                                        privacyRows})
            ix.all += section();
        for (qsizetype i = 0; i < ix.all.size(); ++i) {
            const int k = int(ix.all[i].key);
            if (k < 0 || k >= kKeyCount)
                continue;
            if (ix.counts[size_t(k)]++ == 0)
                ix.first[size_t(k)] = i;
        }
        return ix;
    }();
    return built;
}

// "/a//b/./c/" -> "/a/b/c"; ".." pieces are kept, so callers can refuse them.
QString clean(const QString& path)
{
    if (path.isEmpty())
        return path;
    QStringList kept;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece != QLatin1String("."))
            kept << piece;
    }
    const QString joined = kept.join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

// `folder` and a name below it ("/" and "x" give "/x").
QString below(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool holdsParentPiece(const QString& path)
{
    return path.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

QString environment(const char* name) { return FileFacts::decode(qgetenv(name)); }

struct Base {
    XdgBase base;
    const char* variable;
    const char* fallback; // below the home folder
};
constexpr Base kBases[] = {
    {XdgBase::cache, "XDG_CACHE_HOME", "/.cache"},
    {XdgBase::data, "XDG_DATA_HOME", "/.local/share"},
    {XdgBase::config, "XDG_CONFIG_HOME", "/.config"},
    {XdgBase::state, "XDG_STATE_HOME", "/.local/state"},
};

// Variables that hold a list of system folders, and the list used when one
// is unset or empty.
struct FolderList {
    const char* variable;
    const char* fallback;
};
constexpr FolderList kFolderLists[] = {
    {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
    {"PATH", "/usr/local/bin:/usr/bin:/bin"},
};

// The absolute folders of a list variable, cleaned, in order; relative
// entries and entries holding ".." are passed over.
QStringList folderList(const FolderList& list)
{
    QString value = environment(list.variable);
    if (value.isEmpty())
        value = QLatin1String(list.fallback);
    QStringList out;
    for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString folder = clean(entry);
        if (folder.startsWith(QLatin1Char('/')) && !holdsParentPiece(folder) && !out.contains(folder))
            out << folder;
    }
    return out;
}

// Variables that name one system folder for a program that reads them as
// they are (Flatpak's), and the folder below the system root used when one is
// unset, relative or holds "..".
struct SystemFolder {
    const char* variable;
    const char* fallback;
};
constexpr SystemFolder kSystemFolders[] = {
    {"FLATPAK_SYSTEM_DIR", "/var/lib/flatpak"},
    {"FLATPAK_CONFIG_DIR", "/etc/flatpak"},
};

const Base& baseOf(XdgBase base)
{
    for (const Base& b : kBases) {
        if (b.base == base)
            return b;
    }
    return kBases[0];
}

// --- user-dirs.dirs -----------------------------------------------------------

struct UserDirDefault {
    const char* name;
    const char* folder;
};
constexpr UserDirDefault kUserDirs[] = {
    {"DESKTOP", "Desktop"}, {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},     {"MUSIC", "Music"},
    {"PICTURES", "Pictures"}, {"VIDEOS", "Videos"},     {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"},
};

// The file's bytes; empty when it is missing, not a plain file or too large
// to be a list of folders.
QByteArray readSmallFile(const QString& path)
{
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray data;
    struct stat st {};
    constexpr qint64 kLimit = 1 << 16;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLimit) {
        data.resize(qsizetype(kLimit));
        qsizetype used = 0;
        while (used < data.size()) {
            const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (n <= 0)
                break;
            used += n;
        }
        data.resize(used);
    }
    ::close(fd);
    return data;
}

// The value of one line `XDG_NAME_DIR="$HOME/Folder"`, as an absolute path;
// nullopt when the line is not of that form.
std::optional<std::pair<QString, QString>> parseUserDirLine(const QByteArray& rawLine, const QString& home)
{
    const QByteArray line = rawLine.trimmed();
    if (!line.startsWith("XDG_"))
        return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0 || !line.left(eq).endsWith("_DIR"))
        return std::nullopt;
    const QByteArray name = line.mid(4, eq - 4 - 4);
    const QByteArray quoted = line.mid(eq + 1);
    if (quoted.size() < 2 || !quoted.startsWith('"') || !quoted.endsWith('"'))
        return std::nullopt;
    QByteArray value;
    const QByteArray inner = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size())
            value += inner[++i];
        else if (inner[i] == '"')
            return std::nullopt;
        else
            value += inner[i];
    }
    QString path;
    if (value == "$HOME" || value.startsWith("$HOME/"))
        path = home + FileFacts::decode(value.mid(5));
    else if (value.startsWith('/'))
        path = FileFacts::decode(value);
    else
        return std::nullopt;
    path = clean(path);
    if (holdsParentPiece(path))
        return std::nullopt;
    return std::pair{QString::fromLatin1(name), path};
}

// `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(below(folder, QString()));
}

// Whether a user folder the file names may be used: a folder below the home
// folder, or one on another mount than the system's and the home's whose root
// this user owns (a second disk at /media/<user>/<disk>), and never a folder
// the deletion guard keeps (system folders, other users' homes). The home
// folder itself and the folders above it never are.
bool isUsersFolder(const QString& path, const QString& home)
{
    if (within(home, path))
        return false;
    if (within(path, home))
        return true;
    const auto guarded = [&](Key key, bool exact) {
        for (const QString& text : texts(key)) {
            if (exact ? path == text : within(path, clean(text)))
                return true;
        }
        return false;
    };
    if (guarded(Key::guardSystemRoots, true) || guarded(Key::guardProtected, false)
        || guarded(Key::guardOtherUsers, false) || guarded(Key::guardManaged, false))
        return false;
    const QString root = Mounts::mountRoot(path);
    if (root.isEmpty() || root == QLatin1String("/") || root == Mounts::mountRoot(home))
        return false;
    struct stat st {};
    return ::stat(FileFacts::encode(root).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

QHash<QString, QString> readUserDirs(const QString& home, const QString& configHome)
{
    QHash<QString, QString> dirs;
    for (const UserDirDefault& d : kUserDirs)
        dirs.insert(QLatin1String(d.name), below(home, QLatin1String(d.folder)));
    const QByteArray text = readSmallFile(configHome + QStringLiteral("/user-dirs.dirs"));
    for (const QByteArray& line : text.split('\n')) {
        const auto parsed = parseUserDirLine(line, home);
        if (!parsed || !dirs.contains(parsed->first))
            continue;
        // The home folder itself is how the file turns a folder off; a folder
        // that is not the user's is passed over as if the line were not there.
        if (parsed->second == home)
            dirs.insert(parsed->first, QString());
        else if (isUsersFolder(parsed->second, home))
            dirs.insert(parsed->first, parsed->second);
    }
    return dirs;
}

QMutex g_userDirsMutex;

// --- "*" pieces ------------------------------------------------------------

void expand(const QString& prefix, const QStringList& pieces, qsizetype from, QStringList& out)
{
    QString path = prefix;
    for (qsizetype i = from; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (!piece.contains(QLatin1Char('*'))) {
            path = below(path, piece);
            continue;
        }
        // A link at the folder itself is listed through (~/.cache on
        // another disk); the entries that are links are skipped below.
        QStringList names = FolderListing::names(path, true).value_or(QStringList());
        std::sort(names.begin(), names.end());
        for (const QString& name : std::as_const(names)) {
            if (!matchesPiece(piece, name))
                continue;
            const QString entry = below(path, name);
            const auto facts = FileFacts::stat(entry);
            if (!facts || facts->isLink)
                continue; // gone meanwhile, or a link: never followed
            if (i + 1 < pieces.size() && !facts->isDir)
                continue; // nothing can lie below it
            expand(entry, pieces, i + 1, out);
        }
        return;
    }
    out << path;
}

} // namespace

Table buildTable()
{
#ifdef Q_OS_MACOS
    return Table::macOS;
#else
    return Table::Linux;
#endif
}

void select(Table table) { g_selected.store(int(table)); }

Table selected()
{
    const int table = g_selected.load();
    return table < 0 ? buildTable() : Table(table);
}

QString keyName(Key key)
{
    return QString::fromLatin1(QMetaEnum::fromType<Key>().valueToKey(int(key)));
}

int rowCount(Key key)
{
    const int k = int(key);
    return k >= 0 && k < kKeyCount ? index().counts[size_t(k)] : 0;
}

const QStringList& texts(Key key, Table table)
{
    static const QStringList none;
    const int k = int(key);
    if (k < 0 || k >= kKeyCount)
        return none;
    const Index& ix = index();
    const qsizetype at = ix.first[size_t(k)];
    if (at < 0)
        return none;
    const Row& row = ix.all[at];
    return table == Table::macOS ? row.macOS : row.Linux;
}

const QStringList& texts(Key key) { return texts(key, selected()); }

bool has(Key key) { return !texts(key).isEmpty(); }

namespace {

// What an EnvironmentPin keeps on its thread.
struct Pinned {
    int depth = 0;
    std::optional<QString> home;
    std::array<std::optional<QString>, std::size(kBases)> bases;
};
thread_local Pinned t_pinned;

// The pinned answer in `slot`, read by `read` the first time.
template <typename Read>
QString pinnedOr(std::optional<QString>& slot, const Read& read)
{
    if (t_pinned.depth == 0)
        return read();
    if (!slot)
        slot = read();
    return *slot;
}

QString readXdgHome(XdgBase base);

} // namespace

EnvironmentPin::EnvironmentPin() { ++t_pinned.depth; }

EnvironmentPin::~EnvironmentPin()
{
    if (--t_pinned.depth == 0)
        t_pinned = Pinned{};
}

QString home()
{
    return pinnedOr(t_pinned.home, [] { return clean(QDir::homePath()); });
}

QString xdgHome(XdgBase base)
{
    return pinnedOr(t_pinned.bases[size_t(base)], [base] { return readXdgHome(base); });
}

namespace {

QString readXdgHome(XdgBase base)
{
    const QString h = home();
    const Base& b = baseOf(base);
    const QString value = clean(environment(b.variable));
    // `value` is `folder` or a folder above it.
    const auto holds = [&](const QString& folder) {
        return !folder.isEmpty() && (folder == value || folder.startsWith(below(value, QString())));
    };
    const auto isBogus = [&] {
        if (value.isEmpty() || !value.startsWith(QLatin1Char('/')) || holdsParentPiece(value))
            return true;
        if (holds(h))
            return true;
        for (const Base& other : kBases) {
            if (other.base == base)
                continue;
            if (holds(below(h, QLatin1String(other.fallback).mid(1))) || holds(clean(environment(other.variable))))
                return true;
        }
        for (const UserDirDefault& d : kUserDirs) {
            if (holds(below(h, QLatin1String(d.folder))))
                return true;
        }
        return false;
    };
    return isBogus() ? below(h, QLatin1String(b.fallback).mid(1)) : value;
}

} // namespace

QString userDir(const QString& name)
{
    const QString h = home();
    const QString config = xdgHome(XdgBase::config);
    const QString cacheKey = h + QLatin1Char('\n') + config;
    QMutexLocker lock(&g_userDirsMutex);
    static QHash<QString, QHash<QString, QString>> read;
    auto it = read.find(cacheKey);
    if (it == read.end())
        it = read.insert(cacheKey, readUserDirs(h, config));
    return it->value(name);
}

bool matchesPiece(QStringView pattern, QStringView name)
{
    const qsizetype star = pattern.indexOf(QLatin1Char('*'));
    if (star < 0)
        return pattern == name;
    const QStringView head = pattern.left(star);
    if (!name.startsWith(head))
        return false;
    const QStringView rest = pattern.mid(star + 1);
    // Any split of the remainder may match the rest of the pattern.
    for (qsizetype at = head.size(); at <= name.size(); ++at) {
        if (matchesPiece(rest, name.mid(at)))
            return true;
    }
    return false;
}

QStringList resolve(const QString& location)
{
    QString base;
    QString rest;
    if (location.startsWith(QLatin1String("xdg:"))) {
        const QString dir = userDir(location.mid(4));
        return dir.isEmpty() ? QStringList() : QStringList{dir};
    }
    if (location == QLatin1String("~") || location.startsWith(QLatin1String("~/"))) {
        base = home();
        rest = location.mid(1);
    } else if (location.startsWith(QLatin1Char('$'))) {
        for (const FolderList& list : kFolderLists) {
            const QString variable = QLatin1Char('$') + QLatin1String(list.variable);
            if (location != variable && !location.startsWith(variable + QLatin1Char('/')))
                continue;
            // Each folder of the list is a base: only the table's pieces are patterns.
            const QStringList rest = location.mid(variable.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            QStringList out;
            const QString h = home();
            for (const QString& folder : folderList(list)) {
                // The system root stands for the system's folders; one of the
                // home (~/.local/bin on PATH) is the home's own.
                const bool ofTheHome = h != QLatin1String("/") && within(folder, h);
                QString joined = ofTheHome ? folder : clean(FileFacts::systemPath(folder));
                if (joined == QLatin1String("/"))
                    joined.clear();
                QStringList found;
                expand(joined, rest, 0, found);
                for (QString& path : found) {
                    if (path.isEmpty())
                        path = QStringLiteral("/");
                    if (!out.contains(path))
                        out << path;
                }
            }
            return out;
        }
        for (const SystemFolder& f : kSystemFolders) {
            const QString variable = QLatin1Char('$') + QLatin1String(f.variable);
            if (location != variable && !location.startsWith(variable + QLatin1Char('/')))
                continue;
            const QString value = clean(environment(f.variable));
            base = value.startsWith(QLatin1Char('/')) && !holdsParentPiece(value)
                       ? value
                       : clean(FileFacts::systemPath(QLatin1String(f.fallback)));
            rest = location.mid(variable.size());
        }
        for (const Base& b : kBases) {
            const QString variable = QLatin1Char('$') + QLatin1String(b.variable);
            if (location == variable || location.startsWith(variable + QLatin1Char('/'))) {
                base = xdgHome(b.base);
                rest = location.mid(variable.size());
            }
        }
        if (base.isEmpty())
            return {};
    } else if (location.startsWith(QLatin1Char('/'))) {
        base = clean(FileFacts::systemPath(QStringLiteral("/")));
        if (base == QLatin1String("/"))
            base.clear();
        rest = location;
    } else {
        return {};
    }
    // Only the table's own pieces are patterns: a "*" in the home folder's
    // name is a plain character.
    QStringList out;
    expand(base, rest.split(QLatin1Char('/'), Qt::SkipEmptyParts), 0, out);
    if (out.size() == 1 && out.first().isEmpty())
        out.first() = QStringLiteral("/");
    return out;
}

QStringList paths(Key key)
{
    QStringList out;
    for (const QString& location : texts(key)) {
        for (const QString& path : resolve(location)) {
            if (!out.contains(path))
                out << path;
        }
    }
    return out;
}

} // namespace Places

// The meta-object compiled with its class, so that a program using it alone
// (a benchmark of one engine) does not link every other class.
#include "moc_Places.cpp"
