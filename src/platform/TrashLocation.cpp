#include "platform/TrashLocation.h"

#include "platform/Beneath.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/RemovalRights.h"
#include "platform/Trash.h"
#include "platform/TrashPlaces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrashLocation {

namespace {

// What the folder at `path` really is (its links followed), as the kernel
// names it; empty when it cannot be opened.
QByteArray realFolder(const QByteArray& path)
{
    if (path.isEmpty())
        return {};
    const Beneath::Fd fd(::open(path.constData(), Beneath::kFolderRef | O_CLOEXEC));
    if (!fd)
        return {};
    QByteArray real = Mounts::pathOf(fd.get());
    if (real.isEmpty()) {
        if (char* resolved = ::realpath(path.constData(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    return real;
}

// Where the entry at `path` really is: the deepest of its folders that
// exists resolved, the names below it kept (a link at the end is the link
// itself; an entry gone is judged where it was). Empty when no folder on the
// way can be reached or a ".." follows one that is missing.
QByteArray realEntry(const QByteArray& path)
{
    QByteArray folder = path;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    if (!folder.startsWith('/'))
        return {};
    const qsizetype last = folder.lastIndexOf('/');
    const QByteArray name = folder.mid(last + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return realFolder(folder);
    QByteArray rest = name;
    folder = last == 0 ? QByteArray("/") : folder.left(last);
    for (;;) {
        if (const QByteArray real = realFolder(folder); !real.isEmpty())
            return (real == "/" ? QByteArray() : real) + '/' + rest;
        if (folder == "/")
            return {};
        const qsizetype slash = folder.lastIndexOf('/');
        const QByteArray piece = folder.mid(slash + 1);
        if (piece == "..")
            return {}; // what it leads to above a missing folder cannot be told
        if (!piece.isEmpty() && piece != ".")
            rest = piece + '/' + rest;
        folder = slash == 0 ? QByteArray("/") : folder.left(slash);
    }
}

bool isTrashName(const char* name)
{
    if (std::strncmp(name, ".Trash", 6) != 0)
        return false;
    if (name[6] == 0)
        return true;
    if (name[6] != '-' || name[7] == 0)
        return false;
    for (const char* c = name + 7; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

bool isDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the folder `real` (a real path) is the top of a mounted volume.
bool isTop(const QByteArray& real) { return real == "/" || Mounts::isMountPoint(FileFacts::decode(real)); }

// The component of `real` that starts after the "/" at `at`, and where it ends.
QByteArray componentAt(const QByteArray& real, qsizetype at, qsizetype* end)
{
    qsizetype next = real.indexOf('/', at + 1);
    if (next < 0)
        next = real.size();
    *end = next;
    return real.mid(at + 1, next - at - 1);
}

// `standing` for the trash whose own folder is `root` (a prefix of `real`).
Standing placed(const QByteArray& real, const QByteArray& root, const QString& shownRoot, bool own, bool isHome)
{
    Standing s;
    s.kind = real == root ? Standing::trash : Standing::inside;
    s.own = own;
    s.isHome = isHome;
    s.root = shownRoot;
    const QByteArray rest = real.mid(root.size());
    if (own && rest.startsWith("/files/") && rest.size() > 7)
        s.inFiles = rest.mid(7);
    return s;
}

// The home trash's real path (RemovalRights::realFolder: one stat where a
// batch asks for every item).
QByteArray realHomeTrash(const QString& homeTrash)
{
    return FileFacts::encode(RemovalRights::realFolder(homeTrash).value_or(QString()));
}

// Where the entry at the real path `real` stands.
Standing classify(const QByteArray& real)
{
    if (real.isEmpty())
        return {};
    const QString homeTrash = Trash::homeTrashPath();
    const QByteArray home = realHomeTrash(homeTrash);
    if (!home.isEmpty() && (real == home || real.startsWith(home + '/')))
        return placed(real, home, homeTrash, true, true);
    // A volume's trash lies right below its top folder: only a component
    // named so is looked at, and then whether the folder above it is a top.
    static const QByteArray uid = QByteArray::number(::getuid());
    for (qsizetype at = 0; at < real.size();) {
        qsizetype end = 0;
        const QByteArray piece = componentAt(real, at, &end);
        if (isTrashName(piece.constData())) {
            const QByteArray top = at == 0 ? QByteArray("/") : real.left(at);
            if (isTop(top)) {
                QByteArray root = real.left(end);
                bool own = false;
                if (piece == ".Trash") {
                    // The admin's trash folder holds one trash per user.
                    qsizetype userEnd = 0;
                    const QByteArray user = end < real.size() ? componentAt(real, end, &userEnd) : QByteArray();
                    if (isDigits(user)) {
                        root = real.left(userEnd);
                        own = user == uid && TrashPlaces::adminTrash(FileFacts::decode(top))
                              && TrashPlaces::isOwnFolder(root);
                    }
                } else {
                    own = piece == ".Trash-" + uid && TrashPlaces::isOwnFolder(root);
                }
                return placed(real, root, FileFacts::decode(root), own, false);
            }
        }
        at = end;
    }
    return {};
}

} // namespace

Standing of(const QString& path) { return classify(realEntry(FileFacts::encode(path))); }

Standing asReached(const QString& path)
{
    const QString base = Beneath::baseOf(path);
    const bool fromRoot = base == QLatin1String("/");
    const std::optional<QString> realBase = fromRoot ? std::optional<QString>() : RemovalRights::realFolder(base);
    if (!fromRoot && !realBase)
        return of(path);
    const QString prefix = realBase && *realBase != QLatin1String("/") ? *realBase : QString();
    const QString rest = fromRoot ? path : path.mid(base.size());
    if (rest.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return of(path);
    return classify(FileFacts::encode(prefix + rest));
}

bool isTrashOrInOne(const QString& path) { return of(path).kind != Standing::outside; }

bool liesInOwnTrash(const QString& path)
{
    const Standing s = of(path);
    return s.own && !s.inFiles.isEmpty();
}

std::optional<FileFacts::FileId> homeTrash()
{
    struct stat st {};
    if (::stat(FileFacts::encode(Trash::homeTrashPath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FileFacts::FileId{st.st_dev, st.st_ino};
}

QList<FileFacts::FileId> metBelow(const QString& path)
{
    QList<FileFacts::FileId> out;
    if (const auto home = homeTrash())
        out << *home;
    const QByteArray folder = FileFacts::encode(path);
    if (folder != "/" && !Mounts::isMountPoint(path))
        return out;
    for (const QString& name : FolderListing::names(path).value_or(QStringList())) {
        const QByteArray n = FileFacts::encode(name);
        struct stat st {};
        if (isTrashName(n.constData())
            && ::lstat(((folder == "/" ? QByteArray() : folder) + '/' + n).constData(), &st) == 0
            && S_ISDIR(st.st_mode))
            out << FileFacts::FileId{st.st_dev, st.st_ino};
    }
    return out;
}

WalkFilter::WalkFilter() : m_home(homeTrash())
{
    const QByteArray real = realHomeTrash(Trash::homeTrashPath());
    m_homeName = real.mid(real.lastIndexOf('/') + 1);
}

bool WalkFilter::leavesOut(int dir, const char* name) const
{
    const bool trashName = isTrashName(name);
    const bool homeName = m_home && !m_homeName.isEmpty() && m_homeName == name;
    if (!trashName && !homeName)
        return false;
    struct stat st {};
    bool mountPoint = false;
    if (!Mounts::statAt(dir, name, st, &mountPoint) || !S_ISDIR(st.st_mode))
        return false;
    if (homeName && st.st_dev == m_home->device && st.st_ino == m_home->inode)
        return true;
    // A volume's trash lies in its top folder: the folder walked is one.
    struct stat self {};
    bool top = false;
    return trashName && Mounts::statAt(dir, ".", self, &top) && top;
}

} // namespace TrashLocation
